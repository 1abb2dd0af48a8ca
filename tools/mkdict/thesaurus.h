#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dictionary/errors.h"

namespace vombra {

// One meaning line of a thesaurus: "(adj)|full|ample (similar term)" has the label "(adj)" and
// the words "full" and "ample (similar term)", each trimmed, empty ones left out.
struct MeaningGroup {
    std::u16string label;
    std::vector<std::u16string> words;

    bool operator==(const MeaningGroup&) const = default;
};

struct ThesaurusEntry {
    std::u16string headword;
    std::vector<MeaningGroup> meanings;
};

// A MyThes thesaurus (.dat): the encoding name on the first line, then per entry a line
// "word|N" followed by N meaning lines "label|word|word|...". Entries keep the file's order.
struct Thesaurus {
    std::string encoding;
    std::vector<ThesaurusEntry> entries;
};

// Malformed thesaurus text. The text names the file and the line:
// "th.dat", line 3: the entry "able" promises 2 meaning lines, but the file ends after 1
class ThesaurusError : public Error {
public:
    ThesaurusError(const std::string& fileName, int lineNumber, const std::string& problem);
    const char* ClassName() const override;
};

inline constexpr std::size_t kMaxThesaurusLineBytes = 1024 * 1024;

// Reads a thesaurus file. FileOpenError when it cannot be read; ThesaurusError for an unknown
// encoding, bytes that are not text in that encoding, a line over kMaxThesaurusLineBytes, an
// entry line that is not "word|N", or a count that promises more meaning lines than follow.
Thesaurus ReadThesaurus(const std::string& path);

// The same for text already in memory; fileName only names it in errors.
Thesaurus ParseThesaurus(std::string_view bytes, const std::string& fileName);

}  // namespace vombra
