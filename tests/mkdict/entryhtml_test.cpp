/*
 * Checks that EntryComposer turns a headword and its meaning groups into one line of entry HTML in
 * the ANSI code page. Labels lose their brackets and show in zag blocks, similar terms gather
 * inline, and related terms and antonyms fold behind pod_cat spans. Groups after the third shown
 * one fold whole. gtest builds the fixture anew for each test, so each test gets its own composer
 * over a CodePageFitter; the parameterised cases check escaping, numeric references and
 * transliteration.
 */
#include "tools/mkdict/entryhtml.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "dictionary/codepage.h"
#include "tests/support/occurrences.h"

namespace vombra {
namespace {

using Meanings = std::vector<MeaningGroup>;

class EntryComposerTest : public testing::Test {
protected:
    std::string Compose(std::string_view headword, const Meanings& meanings) {
        return composer_.Compose(headword, meanings);
    }

    // composer_ is initialised from fitter_, and members are built in declaration order, so the
    // fitter must stay declared above the composer.
    CodePageFitter fitter_;
    EntryComposer composer_{fitter_};
};

// One group traced: the plain word full comes first, and the similar terms ample and solid join
// one line in input order. The related term and the antonym then each fold behind a numbered
// pod_cat span, related before antonym although bad comes earlier in the input. The div opened
// after GOOD stays open.
TEST_F(EntryComposerTest, ShowsLabelsAndWordsAndFoldsAntonyms) {
    EXPECT_EQ(Compose("GOOD", {{u"(adj)",
                                {u"full", u"ample (similar term)", u"bad (antonym)",
                                 u"better (related term)", u"solid (similar term)"}}}),
              "GOOD<div><div class=\"zag\">adj</div><div>full</div>"
              "<div><span class=\"zag\">similar term:</span> ample, solid</div>"
              "<div><span class=\"line\" onclick=\"pod_cat('id1')\">related term</span></div>"
              "<div id=\"id1\" style=\"display:none\">better</div>"
              "<div><span class=\"line\" onclick=\"pod_cat('id2')\">antonym</span></div>"
              "<div id=\"id2\" style=\"display:none\">bad</div>");
}

// Russian labels for antonym and related term fold whole groups. The shown zag blocks are three:
// the first synonym group, the fourth and the fifth. The sixth comes after the third shown, so it
// folds under id3 with its first word in the label.
TEST_F(EntryComposerTest, FoldsRussianAntonymLinesAndGroupsAfterTheThird) {
    const std::string entry = Compose(Utf16ToAnsi(u"ПЛОХОЙ"), {{u"(синоним)", {u"дурной"}},
                                                               {u"(антоним)", {u"хороший"}},
                                                               {u"(связанный термин)", {u"зло"}},
                                                               {u"(синоним)", {u"скверный"}},
                                                               {u"(сходный термин)", {u"худой"}},
                                                               {u"(синоним)", {u"негодный"}}});
    // Builds the text running from a fold span's label to the start of the hidden block with the
    // given id.
    const auto folded = [](const std::u16string& label, int id) {
        return "pod_cat('id" + std::to_string(id) + "')\">" + Utf16ToAnsi(label) +
               "</span></div><div id=\"id" + std::to_string(id) + "\" style=\"display:none\">";
    };
    EXPECT_EQ(Occurrences(entry, "<div class=\"zag\">"), 3);
    EXPECT_NE(entry.find(folded(u"антоним", 1) + "<div>" + Utf16ToAnsi(u"хороший")),
              std::string::npos);
    EXPECT_NE(entry.find(folded(u"связанный термин", 2)), std::string::npos);
    EXPECT_NE(entry.find(folded(u"синоним: негодный", 3) + "<div>" + Utf16ToAnsi(u"негодный")),
              std::string::npos);
}

// One case: a single meaning group, and a piece of UTF-16 text that the entry must contain once
// converted to the code page.
struct TextCase {
    const char* name;
    MeaningGroup meaning;
    std::u16string expected;  // a part of the entry
};

class EntryTextTest : public EntryComposerTest, public testing::WithParamInterface<TextCase> {};

TEST_P(EntryTextTest, WritesTheTextSoThePageShowsIt) {
    const std::string entry = Compose("W", {GetParam().meaning});
    EXPECT_NE(entry.find(Utf16ToAnsi(GetParam().expected)), std::string::npos) << entry;
}

// In labels and words, <, & and > become entities. Characters outside the code page become decimal
// references, U+1F600 as the single reference &#128512; for its surrogate pair. The word naïve
// café is transliterated, and an unrecognised bracket such as (прост.) stays in the word. A label
// without brackets shows as it is, and an empty label adds no zag block.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryTextTest,
    testing::Values(
        TextCase{"Escaped",
                 {u"(a<b)", {u"x&y", u"<i>"}},
                 u"<div class=\"zag\">a&lt;b</div><div>x&amp;y, &lt;i&gt;</div>"},
        TextCase{"OutsideTheCodePage",
                 {u"(noun)", {u"日本", u"\U0001F600"}},
                 u"<div>&#26085;&#26412;, &#128512;</div>"},
        TextCase{"Transliterated", {u"(noun)", {u"naïve café"}}, u"<div>naive cafe</div>"},
        TextCase{"UnknownBracketStays",
                 {u"(синоним)", {u"брать (прост.)"}},
                 u"<div>брать (прост.)</div>"},
        TextCase{"LabelWithoutBrackets", {u"-", {u"fit"}}, u"<div class=\"zag\">-</div><div>fit"},
        TextCase{"NoLabel", {u"", {u"fit"}}, u"W<div><div>fit</div>"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Folded groups after the third show their first words, so that a list of "adj" labels
// still tells the meanings apart.
TEST_F(EntryComposerTest, LabelsFoldedGroupsWithTheirFirstWords) {
    // Groups one, two and four are shown; the third has a label but no words.
    const MeaningGroup shown{u"(adj)", {u"a"}};
    const std::string entry = Compose(
        "W", {shown,
              shown,
              {u"(adj)", {}},
              shown,
              {u"(adj)", {u"bad (antonym)", u"b", u"c (similar term)", u"d (generic term)", u"e"}},
              {u"(adj)", {u"x (related term)", u"y", u"z"}},
              {u"", {u"only (antonym)"}}});
    // The label without words neither shows nor counts among the three shown groups.
    EXPECT_EQ(Occurrences(entry, "<div class=\"zag\">adj</div><div>a</div>"), 3) << entry;
    // The fifth group's fold label lists b, e, c (its two plain words, then the similar term),
    // followed by the byte \x85. Ids count up through the entry, so the fold nested in this group
    // takes id2 and the one in the sixth takes id4.
    EXPECT_NE(entry.find("pod_cat('id1')\">adj: b, e, c\x85</span>"), std::string::npos) << entry;
    // The sixth group's label lists only y and z; the related term x has its own fold.
    EXPECT_NE(entry.find("pod_cat('id3')\">adj: y, z</span>"), std::string::npos) << entry;
    // A group with no label whose only word is an antonym gets a fold label of \x85 alone.
    EXPECT_NE(entry.find("pod_cat('id5')\">\x85</span>"), std::string::npos) << entry;
}

TEST_F(EntryComposerTest, CountsTransliteratedWords) {
    Compose("W", {{u"(adjé)", {u"café", u"cafe", u"tag (similar term)", u"Straße (antonym)"}}});
    // The label adjé, café and Straße need transliteration while cafe and tag do not, which gives
    // three.
    EXPECT_EQ(composer_.TransliteratedWords(), 3);
}

// Whatever the meanings, the page footer's </div> must close the entry: one div stays open,
// every block has its own id, and the headword comes first.
TEST_F(EntryComposerTest, KeepsOneDivOpenAndIdsUniqueInEveryEntry) {
    // A group with a plain word and one word of each marked kind, so every block type appears.
    const MeaningGroup rich{
        u"(adj)",
        {u"a", u"b (similar term)", u"c (generic term)", u"d (related term)", u"e (antonym)"}};
    // Cases: no meanings, one group, five groups so that two fold whole, and a Russian antonym
    // group holding an antonym word.
    const std::vector<Meanings> cases{
        {}, {rich}, {rich, rich, rich, rich, rich}, {{u"(антоним)", {u"x (antonym)"}}}};
    for (const Meanings& meanings : cases) {
        const std::string entry = Compose("HEAD", meanings);
        EXPECT_TRUE(entry.starts_with("HEAD<div>")) << entry;
        // Counts <div openings, with or without attributes, against closings: exactly one must be
        // left for the footer.
        EXPECT_EQ(Occurrences(entry, "<div") - Occurrences(entry, "</div>"), 1) << entry;
        std::set<std::string> ids;
        // Collects each id attribute; each must be new to the set and have a pod_cat call naming
        // it.
        const std::regex idPattern("id=\"(id[0-9]+)\"");
        for (std::sregex_iterator match(entry.begin(), entry.end(), idPattern), end; match != end;
             ++match) {
            EXPECT_TRUE(ids.insert((*match)[1]).second) << entry;
            EXPECT_NE(entry.find("pod_cat('" + (*match)[1].str() + "')"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace vombra
