// Reads any bytes as a MyThes thesaurus and builds a dictionary from it, as vombra-mkdict does.
// The reader either raises its error, naming the file and the line, or hands over entries; the
// dictionary built from them is a pair of line lists in step that survive the line file form, and
// every entry keeps the entry rule: the headword's bytes, then one <div> that stays open to the end
// of the line, with the markup inside it balanced and no markup from the thesaurus' text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/mkdict/dictionarybuilder.h"
#include "tools/mkdict/thesaurus.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The tags that the entry composer writes, by name.
bool IsComposedTag(std::string_view name) {
    return name == "div" || name == "/div" || name == "span" || name == "/span" || name == "br";
}

// html: an entry after its headword.
void CheckEntryMarkup(std::string_view html) {
    Require(html.starts_with("<div>"));
    int openDivs = 0;
    int openSpans = 0;
    for (std::size_t position = html.find_first_of("<>"); position != std::string_view::npos;
         position = html.find_first_of("<>", position)) {
        Require(html[position] == '<');  // a '>' of the text is escaped
        const std::size_t end = html.find('>', position);
        Require(end != std::string_view::npos);
        const std::string_view tag = html.substr(position + 1, end - position - 1);
        Require(tag.find('<') == std::string_view::npos);
        const std::string_view name = tag.substr(0, tag.find(' '));
        Require(IsComposedTag(name));
        if (name == "div") {
            ++openDivs;
        } else if (name == "/div") {
            Require(--openDivs >= 1);  // the entry's own <div> is never closed
        } else if (name == "span") {
            ++openSpans;
        } else if (name == "/span") {
            Require(--openSpans >= 0);
        }
        position = end + 1;
    }
    Require(openDivs == 1 && openSpans == 0);
}

void CheckSurvivesTheFileForm(const vombra::LineList& lines) {
    const vombra::LineList reread = vombra::LineList::FromText(lines.ToText());
    Require(reread.Count() == lines.Count());
    for (int index = 0; index < lines.Count(); ++index) {
        Require(reread.At(index) == lines.At(index));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vombra::Thesaurus thesaurus;
    try {
        thesaurus = vombra::ParseThesaurus(bytes, "th_fuzz.dat");
    } catch (const vombra::ThesaurusError& error) {
        // Names the file and the line, and says what is wrong there.
        const std::string_view text = error.what();
        Require(text.starts_with("\"th_fuzz.dat\", line ") && !text.ends_with(": "));
        return 0;
    }
    const vombra::BuiltDictionary dictionary = vombra::BuildDictionary(std::move(thesaurus), "");
    const vombra::LineList& headwords = dictionary.headwords;
    const vombra::LineList& entries = dictionary.entries;
    Require(headwords.Count() == entries.Count());
    Require(dictionary.statistics.headwords == headwords.Count());
    CheckSurvivesTheFileForm(headwords);
    CheckSurvivesTheFileForm(entries);
    for (int index = 0; index < headwords.Count(); ++index) {
        const std::string_view headword = headwords.At(index);
        const std::string_view entry = entries.At(index);
        Require(!headword.empty() && entry.starts_with(headword));
        CheckEntryMarkup(entry.substr(headword.size()));
    }
    return 0;
}
