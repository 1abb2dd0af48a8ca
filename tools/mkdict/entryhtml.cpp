#include "tools/mkdict/entryhtml.h"

#include <unicode/utf16.h>

#include <array>

#include "dictionary/codepage.h"

namespace vombra {

namespace {

constexpr int kShownGroups = 3;
constexpr int kPreviewWords = 3;
constexpr std::u16string_view kLabelOfUnlabelledFold = u"\u2026";

// The order in which a group lists its kinds of terms.
enum class TermKind { Synonym, Similar, Generic, Related, Antonym, Count };

struct KnownTag {
    std::u16string_view text;
    TermKind kind;
};

// The tags of the Debian thesauri: English ones on words ("bad (antonym)"), Russian ones as
// whole meaning lines ("(антоним)|плохой").
constexpr std::array<KnownTag, 9> kKnownTags{{
    {u"synonym", TermKind::Synonym},
    {u"синоним", TermKind::Synonym},
    {u"similar term", TermKind::Similar},
    {u"сходный термин", TermKind::Similar},
    {u"generic term", TermKind::Generic},
    {u"related term", TermKind::Related},
    {u"связанный термин", TermKind::Related},
    {u"antonym", TermKind::Antonym},
    {u"антоним", TermKind::Antonym},
}};

bool IsFoldedKind(TermKind kind) {
    return kind == TermKind::Related || kind == TermKind::Antonym;
}

const KnownTag* FindTag(std::u16string_view text) {
    for (const KnownTag& tag : kKnownTags) {
        if (tag.text == text) {
            return &tag;
        }
    }
    return nullptr;
}

// "(adj)" -> "adj"; a label without both brackets stays as it is.
std::u16string_view WithoutBrackets(std::u16string_view label) {
    if (label.size() >= 2 && label.front() == u'(' && label.back() == u')') {
        label = label.substr(1, label.size() - 2);
    }
    return label;
}

void AppendAscii(std::u16string& html, std::string_view ascii) {
    html.append(ascii.begin(), ascii.end());
}

}  // namespace

struct EntryComposer::Group {
    struct Section {
        std::u16string tag;
        std::vector<std::u16string> words;
    };

    std::u16string label;
    bool folded = false;
    std::array<Section, static_cast<std::size_t>(TermKind::Count)> sections;
};

EntryComposer::EntryComposer(CodePageFitter& fitter)
    : fitter_(fitter) {}

std::string EntryComposer::Compose(std::string_view headword,
                                   const std::vector<MeaningGroup>& meanings) {
    html_.clear();
    nextId_ = 1;
    html_ += u"<div>";
    int shownGroups = 0;
    bool first = true;
    bool previousFolded = false;
    for (const MeaningGroup& meaning : meanings) {
        if (meaning.words.empty()) {
            continue;  // a label alone says nothing
        }
        const Group group = Classify(meaning);
        const bool folded = group.folded || shownGroups == kShownGroups;
        // A blank line between groups, but folded labels stay together as a list.
        if (!first && !(folded && previousFolded)) {
            html_ += u"<br>";
        }
        first = false;
        previousFolded = folded;
        if (folded) {
            OpenFold(group.folded ? group.label : LabelWithPreview(group));
            AppendGroupBody(group);
            html_ += u"</div>";
            continue;
        }
        ++shownGroups;
        if (!group.label.empty()) {
            html_ += u"<div class=\"zag\">";
            AppendText(group.label);
            html_ += u"</div>";
        }
        AppendGroupBody(group);
    }
    return std::string(headword) + Utf16ToAnsi(html_);
}

// Groups the words of a meaning line by their tags: "ample (similar term)" goes to the similar
// terms as "ample"; an unknown bracket ("брать (прост.)") is part of the word.
EntryComposer::Group EntryComposer::Classify(const MeaningGroup& meaning) {
    Group group;
    const std::u16string_view label = WithoutBrackets(meaning.label);
    const KnownTag* labelTag = FindTag(label);
    group.label = Fitted(label);
    group.folded = labelTag != nullptr && IsFoldedKind(labelTag->kind);
    for (const std::u16string& word : meaning.words) {
        std::u16string_view text = word;
        TermKind kind = TermKind::Synonym;
        std::u16string_view tagText;
        const std::size_t open = word.rfind(u" (");
        if (open != std::u16string::npos && open > 0 && word.back() == u')') {
            tagText = std::u16string_view(word).substr(open + 2, word.size() - open - 3);
            if (const KnownTag* tag = FindTag(tagText)) {
                kind = tag->kind;
                text = std::u16string_view(word).substr(0, open);
            }
        }
        Group::Section& section = group.sections[static_cast<std::size_t>(kind)];
        if (section.words.empty() && kind != TermKind::Synonym) {
            section.tag = Fitted(tagText);
        }
        section.words.push_back(Fitted(text));
    }
    return group;
}

std::u16string EntryComposer::Fitted(std::u16string_view text) {
    std::u16string fitted(text);
    if (fitter_.Transliterate(fitted)) {
        ++transliteratedWords_;
    }
    return fitted;
}

// A folded ordinary group is told from its neighbours by its first words:
// "adj: estimable, honorable, respectable…".
std::u16string EntryComposer::LabelWithPreview(const Group& group) {
    std::u16string label = group.label;
    int previewed = 0;
    for (std::size_t index = 0; index < group.sections.size(); ++index) {
        if (IsFoldedKind(static_cast<TermKind>(index))) {
            continue;  // an antonym would read as a synonym here
        }
        for (const std::u16string& word : group.sections[index].words) {
            if (previewed == kPreviewWords) {
                return label + u"…";
            }
            label += previewed++ == 0 ? (label.empty() ? u"" : u": ") : u", ";
            label += word;
        }
    }
    return label;
}

void EntryComposer::AppendGroupBody(const Group& group) {
    for (std::size_t index = 0; index < group.sections.size(); ++index) {
        const Group::Section& section = group.sections[index];
        if (section.words.empty()) {
            continue;
        }
        const auto kind = static_cast<TermKind>(index);
        if (IsFoldedKind(kind)) {
            OpenFold(section.tag);
        } else if (kind == TermKind::Synonym) {
            html_ += u"<div>";
        } else {
            html_ += u"<div><span class=\"zag\">";
            AppendText(section.tag);
            html_ += u":</span> ";
        }
        AppendWords(section.words);
        html_ += u"</div>";
    }
}

// A clickable label, then the opened block that it shows and hides; the caller closes it.
void EntryComposer::OpenFold(std::u16string_view label) {
    if (label.empty()) {
        label = kLabelOfUnlabelledFold;
    }
    const std::string id = "id" + std::to_string(nextId_++);
    AppendAscii(html_, "<div><span class=\"line\" onclick=\"pod_cat('" + id + "')\">");
    AppendText(label);
    AppendAscii(html_, "</span></div><div id=\"" + id + "\" style=\"display:none\">");
}

void EntryComposer::AppendWords(const std::vector<std::u16string>& words) {
    for (std::size_t index = 0; index < words.size(); ++index) {
        if (index > 0) {
            html_ += u", ";
        }
        AppendText(words[index]);
    }
}

// Escapes the three characters that HTML text cannot hold as they are, and writes what the
// code page lacks as a character reference, so no character turns into '?'.
void EntryComposer::AppendText(std::u16string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char16_t unit = text[index];
        if (unit == u'&') {
            html_ += u"&amp;";
        } else if (unit == u'<') {
            html_ += u"&lt;";
        } else if (unit == u'>') {
            html_ += u"&gt;";
        } else if (fitter_.Holds(unit)) {
            html_ += unit;
        } else {
            char32_t character = unit;
            if (U16_IS_LEAD(unit) && index + 1 < text.size() && U16_IS_TRAIL(text[index + 1])) {
                character = U16_GET_SUPPLEMENTARY(unit, text[++index]);
            } else if (U16_IS_SURROGATE(unit)) {
                character = 0xFFFD;
            }
            AppendAscii(html_, "&#" + std::to_string(static_cast<unsigned long>(character)) + ";");
        }
    }
}

}  // namespace vombra
