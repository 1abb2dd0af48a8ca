/*
 * Parses the bytes of a MyThes thesaurus into headword entries with their meaning groups.
 * ThesaurusParser pulls raw lines from LineReader and takes the first as the encoding name. It
 * then opens a LineDecoder for that encoding and converts each later line to UTF-16 before
 * splitting it on '|'. A non-blank line starts an entry "word|N", and the next N lines, blank or
 * not, are its meanings. Each problem throws ThesaurusError with the file name and a 1-based line
 * number; reader, decoder and parser all refer to one file name string, and the line views point
 * into the caller's bytes.
 */
#include "tools/mkdict/thesaurus.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ustring.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>

#include "dictionary/codepage.h"
#include "dictionary/converter.h"
#include "dictionary/translation.h"
#include "dictionary/wholefile.h"

namespace vombra {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kQuotedTextLimit = 60;

// A file's bytes inside a message: control bytes are written as \xHH, as a NUL would end the
// message early and other control bytes would act on the terminal that shows it.
std::string Quoted(std::string_view text) {
    std::string_view shown = text;
    if (text.size() > kQuotedTextLimit) {
        std::size_t cut = kQuotedTextLimit;
        // This steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on a
        // character's first byte: with a two-byte letter at bytes 59-60, text[60] is a
        // continuation byte and cut becomes 59. If every byte up to 60 is a continuation byte, cut
        // reaches 0 and only "..." is shown.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;  // not inside a UTF-8 character
        }
        shown = text.substr(0, cut);
    }
    std::string quoted = "\"";
    for (const char byte : shown) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 || code == 0x7F) {
            constexpr std::string_view kHexDigits = "0123456789ABCDEF";
            // A tab (0x09) becomes \x09 and DEL becomes \x7F; bytes from 0x80 up are copied
            // unchanged.
            quoted.append("\\x").append(1, kHexDigits[code >> 4]).append(1, kHexDigits[code & 0xF]);
        } else {
            quoted += byte;
        }
    }
    if (shown.size() < text.size()) {
        quoted.append("...");
    }
    return quoted + "\"";
}

std::string ToUtf8(std::u16string_view text) {
    std::string utf8;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no buffer, the first call only measures the needed length and reports an overflow
    // status, which is cleared before the real call. Unpaired surrogates become U+FFFD.
    u_strToUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
                       nullptr, &status);
    utf8.resize(static_cast<std::size_t>(length));
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(utf8.data(), length, nullptr, text.data(), static_cast<int32_t>(text.size()),
                       0xFFFD, nullptr, &status);
    return utf8;
}

// Hands out the lines of a text one by one: LF ends a line, a CR before it is dropped.
class LineReader {
public:
    LineReader(std::string_view bytes, const std::string& fileName)
        : bytes_(bytes)
        , fileName_(fileName) {}

    int LineNumber() const { return lineNumber_; }

    std::optional<std::string_view> Next() {
        if (position_ >= bytes_.size()) {
            return std::nullopt;
        }
        // Without a further LF, the line runs to the end of the bytes. position_ then passes the
        // size, so a file ending in LF yields no empty last line.
        const std::size_t end = std::min(bytes_.find('\n', position_), bytes_.size());
        std::string_view line = bytes_.substr(position_, end - position_);
        position_ = end + 1;
        ++lineNumber_;
        // The CR is removed before the length check, so CRLF and LF files share the same limit.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.size() > kMaxThesaurusLineBytes) {
            throw ThesaurusError(
                fileName_, lineNumber_,
                FormatText(Translate("the line is longer than 1 MB (%zu bytes)"), line.size()));
        }
        return line;
    }

private:
    std::string_view bytes_;
    const std::string& fileName_;
    std::size_t position_ = 0;
    int lineNumber_ = 0;
};

// Turns the lines of the thesaurus' own encoding into UTF-16, refusing bytes that are not
// text in it instead of guessing.
class LineDecoder {
public:
    LineDecoder(std::string_view encoding, const std::string& fileName)
        : encoding_(encoding)
        , fileName_(fileName) {
        UErrorCode status = U_ZERO_ERROR;
        converter_.reset(ucnv_open(encoding_.c_str(), &status));
        // ICU reads the name up to a NUL, which would open another encoding than the one named.
        if (U_FAILURE(status) || encoding_.empty() || encoding_.find('\0') != std::string::npos) {
            throw ThesaurusError(
                fileName, 1,
                FormatText(Translate("unknown encoding %s"), Quoted(encoding_).c_str()));
        }
        // Lines are cut at the byte LF, which only encodings of one byte per ASCII letter keep.
        if (ucnv_getMinCharSize(converter_.get()) != 1) {
            throw ThesaurusError(
                fileName, 1,
                FormatText(Translate("unsupported encoding %s"), Quoted(encoding_).c_str()));
        }
        // With the stop callback, bytes that are not text in the encoding make ucnv_toUChars fail
        // instead of being substituted, and Decode turns that failure into an error.
        ucnv_setToUCallBack(converter_.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
    }

    std::u16string Decode(std::string_view line, int lineNumber) {
        // The buffer has room for two UTF-16 units per byte plus a terminating NUL, so a 3-byte
        // line gets 7 units; the string is shrunk to the real length afterwards.
        std::u16string text(line.size() * 2 + 1, u'\0');
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            ucnv_toUChars(converter_.get(), text.data(), static_cast<int32_t>(text.size()),
                          line.data(), static_cast<int32_t>(line.size()), &status);
        if (U_FAILURE(status)) {
            throw ThesaurusError(
                fileName_, lineNumber,
                FormatText(Translate("the line is not valid %s text"), encoding_.c_str()));
        }
        text.resize(static_cast<std::size_t>(length));
        // Line breaks and NUL inside a word would split or cut the dictionary's lines.
        for (char16_t& unit : text) {
            // This works on decoded units, so tabs also become spaces.
            if (unit < u' ' || unit == u'\x7F') {
                unit = u' ';
            }
        }
        return text;
    }

private:
    std::string encoding_;
    const std::string& fileName_;
    ConverterPointer converter_;
};

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// "(adj)|full|ample" -> label "(adj)", words "full", "ample".
MeaningGroup ParseMeaning(std::u16string_view line) {
    MeaningGroup meaning;
    std::size_t start = 0;
    bool isLabel = true;
    // The <= lets the loop run once more after a final '|', so "(adj)|full|" ends with an empty
    // field that is dropped. An empty line gives an empty label and no words.
    while (start <= line.size()) {
        const std::size_t end = std::min(line.find(u'|', start), line.size());
        const std::u16string_view field = TrimText(line.substr(start, end - start));
        if (isLabel) {
            // The first field is always the label, even when it is empty: "|full" has the label ""
            // and the word "full".
            meaning.label = field;
            isLabel = false;
        } else if (!field.empty()) {
            meaning.words.emplace_back(field);
        }
        start = end + 1;
    }
    return meaning;
}

class ThesaurusParser {
public:
    ThesaurusParser(std::string_view bytes, const std::string& fileName)
        : fileName_(fileName)
        , lines_(bytes, fileName_) {}

    Thesaurus Parse() {
        Thesaurus thesaurus;
        // The encoding line is read as raw bytes before any decoder exists, because the decoder
        // needs its name.
        thesaurus.encoding = ReadEncodingName();
        LineDecoder decoder(thesaurus.encoding, fileName_);
        while (const auto line = lines_.Next()) {
            // Blank lines are skipped only where an entry may start; inside an entry they count as
            // meanings.
            if (!IsBlank(*line)) {
                thesaurus.entries.push_back(ParseEntry(decoder, *line));
            }
        }
        return thesaurus;
    }

private:
    std::string ReadEncodingName() {
        auto line = lines_.Next();
        if (!line) {
            throw ThesaurusError(fileName_, 1, Translate("the file is empty: no encoding name"));
        }
        if (line->starts_with(kUtf8ByteOrderMark)) {
            line->remove_prefix(kUtf8ByteOrderMark.size());
        }
        return std::string(TrimText(*line));
    }

    ThesaurusEntry ParseEntry(LineDecoder& decoder, std::string_view headerLine) {
        // The number is kept before the meaning lines are read, so each error of the entry names
        // its header line.
        const int headerNumber = lines_.LineNumber();
        const std::u16string header = decoder.Decode(headerLine, headerNumber);
        // The split is at the last '|', so a headword may itself contain one: "a|b|2" gives
        // headword "a|b" and count 2. A count of 0 gives an entry with no meanings.
        const std::size_t bar = header.rfind(u'|');
        std::size_t count = 0;
        if (bar == std::u16string::npos ||
            !ParseCount(TrimText(std::u16string_view(header).substr(bar + 1)), count)) {
            throw ThesaurusError(
                fileName_, headerNumber,
                FormatText(Translate("expected an entry line \"word|count\", found %s"),
                           Quoted(ToUtf8(header)).c_str()));
        }
        ThesaurusEntry entry;
        entry.headword = TrimText(std::u16string_view(header).substr(0, bar));
        while (entry.meanings.size() < count) {
            const auto line = lines_.Next();
            if (!line) {
                throw ThesaurusError(
                    fileName_, headerNumber,
                    FormatText(Translate("the entry %s promises %zu meaning lines, but the file "
                                         "ends after %zu"),
                               Quoted(ToUtf8(entry.headword)).c_str(), count,
                               entry.meanings.size()));
            }
            entry.meanings.push_back(ParseMeaning(decoder.Decode(*line, lines_.LineNumber())));
        }
        return entry;
    }

    // "12" -> 12; nothing but decimal digits, few enough to fit.
    static bool ParseCount(std::u16string_view digits, std::size_t& count) {
        // Nine digits stay below 10^9, which fits std::size_t even at 32 bits, so the unchecked
        // from_chars cannot overflow. Leading zeros are accepted: "007" gives 7.
        if (digits.empty() || digits.size() > 9) {
            return false;
        }
        std::string ascii;
        for (const char16_t unit : digits) {
            if (unit < u'0' || unit > u'9') {
                return false;
            }
            ascii += static_cast<char>(unit);
        }
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), count);
        return true;
    }

    const std::string& fileName_;
    LineReader lines_;
};

}  // namespace

ThesaurusError::ThesaurusError(const std::string& fileName, int lineNumber,
                               const std::string& problem)
    : Error(FormatText(Translate("\"%s\", line %d: %s"), fileName.c_str(), lineNumber,
                       problem.c_str())) {}

const char* ThesaurusError::ClassName() const {
    return "ThesaurusError";
}

Thesaurus ReadThesaurus(const std::string& path) {
    // Only the file's name, without its folders, appears in error messages. The bytes stay alive
    // until the parse has copied all text into the result.
    const LargeBytes bytes = ReadWholeFile(path);
    return ParseThesaurus(bytes, std::filesystem::path(path).filename().string());
}

Thesaurus ParseThesaurus(std::string_view bytes, const std::string& fileName) {
    // The parser is a temporary, so its references to fileName and bytes stay valid for the whole
    // call.
    return ThesaurusParser(bytes, fileName).Parse();
}

}  // namespace vombra
