#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/mkdict/codepagefitter.h"
#include "tools/mkdict/thesaurus.h"

namespace vombra {

// Composes the entry lines of a dictionary from a thesaurus' meaning lines.
//
// An entry is the headword's bytes, then HTML that opens one <div>, which the page footer
// closes. Each meaning line becomes a group: its label, without brackets, in class "zag", then
// its words separated by ", ". Words tagged " (similar term)" or " (generic term)" follow under
// that tag as a "zag" label; words tagged " (related term)" or " (antonym)", whole lines of
// such terms ("(антоним)|..."), and every ordinary group after the first three are folded away
// behind a "line" label that shows them through pod_cat (the label of a folded ordinary group
// adds its first words: "adj: estimable, honorable, respectable…"):
//   "ABLE" + "<div><div class=\"zag\">adj</div><div>capable</div>"
//            "<div><span class=\"line\" onclick=\"pod_cat('id1')\">antonym</span></div>"
//            "<div id=\"id1\" style=\"display:none\">unable</div>"
// Text is HTML-escaped; characters the code page lacks are transliterated first, and what
// still does not fit is written as a numeric character reference.
class EntryComposer final {
public:
    explicit EntryComposer(CodePageFitter& fitter);

    // headword: already in the code page. The result is in the code page.
    std::string Compose(std::string_view headword, const std::vector<MeaningGroup>& meanings);

    // Words, labels and tags changed by transliteration so far.
    int TransliteratedWords() const { return transliteratedWords_; }

private:
    struct Group;

    Group Classify(const MeaningGroup& meaning);
    std::u16string Fitted(std::u16string_view text);
    static std::u16string LabelWithPreview(const Group& group);
    void AppendGroupBody(const Group& group);
    void OpenFold(std::u16string_view label);
    void AppendWords(const std::vector<std::u16string>& words);
    void AppendText(std::u16string_view text);

    CodePageFitter& fitter_;
    int transliteratedWords_ = 0;
    int nextId_ = 1;
    std::u16string html_;
};

}  // namespace vombra
