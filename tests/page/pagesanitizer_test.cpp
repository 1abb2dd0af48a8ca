/*
 * Tests the sanitiser that turns entry HTML into the page litehtml draws. SanitizedPage parses the
 * entry and keeps only allowed elements and attributes. It gathers style text into one <style>
 * block outside the body. It also bounds nesting depth, table depth, element count, floats, font
 * growth and page size, putting CutPageNote before the closing tags when it cuts.
 * SanitizedStyleSheet keeps selectors within a SelectorBudget, SanitizedDeclarations clamps
 * property values, and Body, StyleSheet and Occurrences pick results apart by plain string search.
 */
#include "page/pagesanitizer.h"

#include <string>

#include <gtest/gtest.h>

#include "page/pagestyle_p.h"

namespace vombra {
namespace {

QString Repeated(const std::string& text, int times) {
    return QString::fromStdString(text).repeated(times);
}

// Returns what lies between <body> and the last </body>, 6 being the length of <body>; both tags
// must be present.
std::string Body(const std::string& page) {
    const std::size_t start = page.find("<body>");
    const std::size_t end = page.rfind("</body>");
    return page.substr(start + 6, end - start - 6);
}

// Returns the text of the first <style> block, 7 being its tag's length, or an empty string when
// there is none.
std::string StyleSheet(const std::string& page) {
    const std::size_t start = page.find("<style>");
    return start == std::string::npos ? std::string()
                                      : page.substr(start + 7, page.find("</style>") - start - 7);
}

// Counts matches that may overlap, since each search restarts one byte after the last hit: aaa
// holds aa twice.
int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The note that SanitizedPage appends when it cuts a page.
const std::string kCutNote = CutPageNote().toStdString();

// Style moves into the stylesheet, with a bare 999999 becoming #999999. Tags are lower-cased,
// attributes quoted, the table gains a tbody, and a bare nowrap becomes nowrap="". An onclick
// holding only a pod_cat call is kept.
TEST(SanitizedPage, KeepsWhatADictionaryPageShowsWith) {
    const std::string page = SanitizedPage(QStringLiteral(
        "<style>.zag{color:999999}</style><B>head</B><div class=zag id=x title=t>a</div>"
        "<span class=\"line\" onclick=\"pod_cat('id1')\">fold</span>"
        "<div id=\"id1\" style=\"display:none\">b<br>c</div>"
        "<table border=1><tr><td colspan=2 nowrap>d</td></tr></table>"));
    EXPECT_EQ(StyleSheet(page), ".zag{color:#999999}");
    EXPECT_EQ(Body(page),
              "<b>head</b><div class=\"zag\" id=\"x\" title=\"t\">a</div>"
              "<span class=\"line\" onclick=\"pod_cat('id1')\">fold</span>"
              "<div id=\"id1\" style=\"display:none\">b<br>c</div>"
              "<table border=\"1\"><tbody><tr><td colspan=\"2\" nowrap=\"\">d</td></tr></tbody>"
              "</table>");
}

struct Removed {
    const char* name;
    const char* entry;
    const char* body;
};

class RemovedParts : public testing::TestWithParam<Removed> {};

TEST_P(RemovedParts, GoAndTheirTextStaysWhereItIsText) {
    EXPECT_EQ(Body(SanitizedPage(QString::fromUtf8(GetParam().entry))), GetParam().body);
}

// Scripts, frames and foreign content go together with their text. Unknown or disallowed elements,
// such as the form's button, leave their text behind. An onclick doing more than a pod_cat call
// goes whole, and an image leaves its alt text. The xmp element becomes pre with its content
// escaped. The parser drops the first newline after <pre>, so <pre>\n\nx keeps one newline, and
// the output writes a leading one back so that parsing it again keeps the same text.
INSTANTIATE_TEST_SUITE_P(
    SanitizedPage, RemovedParts,
    testing::Values(
        Removed{"scripts", "a<script>document.write('x')</script>b", "ab"},
        Removed{"handlers", "<p onclick=\"location='x'\" onmouseover=f()>a</p>", "<p>a</p>"},
        Removed{"other calls", "<p onclick=\"pod_cat('a');alert(1)\">a</p>", "<p>a</p>"},
        Removed{"images", "<img src=x alt='alt &amp; text'><img src=y>", "alt &amp; text"},
        Removed{"links' addresses", "<a href='http://x/'>link</a>", "<a>link</a>"},
        Removed{"frames", "<iframe src=x>inner</iframe>after", "after"},
        Removed{"forms", "<form action=x><input value=v><button>send</button></form>", "send"},
        Removed{"foreign content", "<svg><text>drawn</text></svg><math>m</math>x", "x"},
        Removed{"unknown elements", "<custom-tag a=b>text</custom-tag>", "text"},
        Removed{"comments", "a<!-- hidden -->b", "ab"},
        Removed{"markup in text", "&lt;script&gt;x", "&lt;script&gt;x"},
        Removed{"preformatted", "<xmp><b>\n</xmp>", "<pre>&lt;b&gt;\n</pre>"},
        Removed{"a leading line break of pre", "<pre>\n\nx</pre>", "<pre>\n\nx</pre>"}),
    [](const testing::TestParamInfo<Removed>& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes _.
        std::string name = info.param.name;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// Spans are held between 1 and 100: 2147483647 gives 100, -1 and 0 give 1, and a colspan that is
// not a number becomes 1.
TEST(SanitizedPage, KeepsSpansWhereLitehtmlsCellArraysReach) {
    const std::string page = SanitizedPage(QStringLiteral(
        "<table><tr><td colspan=2147483647 rowspan=2147483647>x<td colspan=-1 rowspan=0>y"
        "<td colspan=abc>z</table>"));
    EXPECT_NE(page.find("<td colspan=\"100\" rowspan=\"100\">x</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td colspan=\"1\" rowspan=\"1\">y</td>"), std::string::npos) << page;
    EXPECT_NE(page.find("<td colspan=\"1\">z</td>"), std::string::npos) << page;
}

// Of twenty nested tables only maxTableDepth <table> tags remain, and the innermost text still
// shows.
TEST(SanitizedPage, ShowsTablesNestedTooDeeplyAsBlocks) {
    const std::string page =
        SanitizedPage(Repeated("<table><tr><td>", 20) + QStringLiteral("inside"));
    EXPECT_EQ(Occurrences(page, "<table>"), EntryPageBounds().maxTableDepth);
    EXPECT_NE(page.find("inside"), std::string::npos);
}

// Of 200 nested divs only maxDepth remain and the text stays. Flattening is not a cut, so no note
// is added.
TEST(SanitizedPage, FlattensNestingBeyondTheDepthBound) {
    const std::string page =
        SanitizedPage(Repeated("<div>", 200) + QStringLiteral("inside") + Repeated("</div>", 200));
    EXPECT_EQ(Occurrences(page, "<div>"), EntryPageBounds().maxDepth);
    EXPECT_NE(page.find("inside"), std::string::npos);
    EXPECT_EQ(page.find(kCutNote), std::string::npos);
}

TEST(SanitizedPage, BoundsElementsThatMisnestingMakesTheParserRebuild) {
    // 120 open <b>s, rebuilt by the parser in each of 5,000 paragraphs: 600,000 elements.
    QString entry = QStringLiteral("<p>");
    for (int i = 0; i < 120; ++i) {
        entry += QStringLiteral("<b id=b%1>").arg(i);
    }
    entry += QStringLiteral("x</p>") + Repeated("<p>x</p>", 5000);
    const std::string page = SanitizedPage(entry);
    // Fewer than maxBoxes matches of <b may remain, a count that also includes <body> and any
    // <br>, and the cut note must show that the page was cut.
    EXPECT_LT(Occurrences(page, "<b"), EntryPageBounds().maxBoxes);
    EXPECT_NE(page.find(kCutNote), std::string::npos);
}

TEST(SanitizedPage, CutsAtTheBoundsAndSaysSoAtTheEnd) {
    // Long text, many breaks, many divs and many tables each hit a bound. The note must sit just
    // before the closing </div></body></html>, and the page must stay under 64 KiB.
    for (const QString& entry :
         {Repeated("word ", 100000), Repeated("x<br>", 15000), Repeated("<div>x</div>", 5000),
          Repeated("<table><tr><td>c</td></tr></table>", 3000)}) {
        const std::string page = SanitizedPage(entry);
        EXPECT_NE(page.find(kCutNote + "</div></body></html>"), std::string::npos)
            << page.substr(0, 100);
        EXPECT_LT(page.size(), 64u * 1024u);
    }
}

TEST(SanitizedPage, BoundsFloats) {
    // 500 floating divs leave exactly maxFloats float:left declarations.
    const std::string page = SanitizedPage(Repeated("<div style='float:left'>f</div>", 500));
    EXPECT_EQ(Occurrences(page, "float:left"), EntryPageBounds().maxFloats);
}

TEST(SanitizedPage, IsTheSamePageWhenParsedAgain) {
    // litehtml parses the page once more: the rebuilt page must say what was counted.
    for (const QString& entry :
         {QStringLiteral("<p><b>a<p>b</b>c<table>d<tr><td>e</table>f"),
          QStringLiteral("<ul><li>a<li>b<ol><li>c</ul>d<dl><dt>e<dd>f</dl>"),
          QStringLiteral("<p><object><p>in an object</object></p>"),
          QStringLiteral("<h1><div><h1><div><h1><div><h1>deep headings</h1>"),
          QStringLiteral("<pre>\nline</pre><textarea>\n<b>t</b></textarea>"),
          Repeated("<table><tr><td>", 8) + QStringLiteral("x"),
          QStringLiteral("<p>") + Repeated("<b id=1>", 30) + Repeated("<p>x", 30)}) {
        // Sanitising the output again must give the same bytes. The cases cover misnested
        // formatting, implied list and paragraph ends, pre and textarea with leading newlines,
        // nested tables and formatting elements the parser rebuilds.
        const std::string page = SanitizedPage(entry);
        EXPECT_EQ(SanitizedPage(QString::fromStdString(page)), page) << entry.toStdString();
    }
}

TEST(SanitizedPage, KeepsFontsFromGrowingWithoutBound) {
    // Thirty nested 2em spans lose their growth, and of ten big and ten h1 levels only two tags
    // remain in all.
    const std::string page = SanitizedPage(
        Repeated("<span style='font-size:2em;margin-left:2em'>", 30) + QStringLiteral("x") +
        Repeated("<big>", 10) + Repeated("<h1><div>", 10) + QStringLiteral("y"));
    EXPECT_EQ(page.find("font-size:2em"), std::string::npos);
    EXPECT_EQ(Occurrences(page, "<big>") + Occurrences(page, "<h1>"), 2) << page;
}

TEST(SanitizedPage, OfNothingIsAnEmptyPage) {
    // An empty entry gives the bare page, with no stylesheet and no cut note.
    EXPECT_EQ(SanitizedPage(QString()), "<html><head></head><body></body></html>");
}

TEST(SanitizedStyleSheet, KeepsSelectorsThatMatchInLinearTime) {
    // With 100 elements ten deep, the dropped rules are the at-rules, the sibling combinators,
    // :not(a b) and the chain of five descendant combinators. A comment holding } is skipped
    // whole, so b{} follows. Kept selectors lose the space after commas, and property names are
    // lower-cased.
    const SelectorBudget budget{.elements = 100, .depth = 10, .maxCost = 6400, .maxSelectors = 8};
    EXPECT_EQ(SanitizedStyleSheet("@import 'x.css'; @media print { p { color: red } }"
                                  "a div div div div span{color:red} a ~ p{color:red}"
                                  "p + p{color:red} :not(a b){color:red}"
                                  "div > p, .zag span, A:link {COLOR: 666666}"
                                  "li:nth-child(2n + 1){color:red} /* } */ b{}",
                                  budget),
              "div > p,.zag span,A:link{color:#666666}li:nth-child(2n + 1){color:red}b{}");
}

TEST(SanitizedStyleSheet, KeepsSelectorsWithinTheBudget) {
    // On a page 50 deep, each descendant combinator costs 50 visits of every element.
    const SelectorBudget budget{.elements = 100, .depth = 50, .maxCost = 6400, .maxSelectors = 3};
    // Each descendant combinator costs 50 × 100 = 5000, so a b fits in 6400 and a b c does not.
    // maxSelectors 3 then stops after a b, a and b, dropping i and u.
    EXPECT_EQ(SanitizedStyleSheet("a b c{color:red} a b{color:red} a{color:red} b{color:red} "
                                  "i{color:red} u{color:red}",
                                  budget),
              "a b{color:red}a{color:red}b{color:red}");
}

struct Declarations {
    const char* given;
    const char* kept;
};

class SanitizedDeclarationsTest : public testing::TestWithParam<Declarations> {};

TEST_P(SanitizedDeclarationsTest, KeepValuesInRange) {
    EXPECT_EQ(SanitizedDeclarations(GetParam().given), GetParam().kept);
}

// Bare six-digit hex colours gain #, and fffx is left alone. Lengths are clamped to ±10000px, 50em
// and ±100%, while -5000pt passes. Font sizes stop at 1em, 100% and 200px, larger becomes medium,
// and line-height stops at 10. The font shorthand's size is clamped but its 2em line height is
// kept. Font families stop at eight names, and declarations without a colon go, as do comments. A
// < in a url becomes a space, and z-index and border widths stop at 10000.
INSTANTIATE_TEST_SUITE_P(
    Values, SanitizedDeclarationsTest,
    testing::Values(Declarations{"COLOR: 000000; BACKGROUND: FFFFFF",
                                 "color:#000000;background:#FFFFFF"},
                    Declarations{"color: fffx; width: 10px", "color:fffx;width:10px"},
                    Declarations{"width:99999999999px;height:1e12em", "width:10000px;height:50em"},
                    Declarations{"margin:1e9px -1e9px;padding:-5000pt",
                                 "margin:10000px -10000px;padding:-5000pt"},
                    Declarations{"width:1000%;left:-500%", "width:100%;left:-100%"},
                    Declarations{"font-size:2em", "font-size:1em"},
                    Declarations{"font-size:300%;line-height:1e9", "font-size:100%;line-height:10"},
                    Declarations{"font-size:larger", "font-size:medium"},
                    Declarations{"font-size:1e30px", "font-size:200px"},
                    Declarations{"font:bold 3em/2em Arial", "font:bold 1em/2em Arial"},
                    Declarations{"font-family:a,b,c,d,e,f,g,h,i,j", "font-family:a,b,c,d,e,f,g,h"},
                    Declarations{"margin=\"10\";  FONT-WEIGHT: normal", "font-weight:normal"},
                    Declarations{"display:none;/* a comment */color:red", "display:none;color:red"},
                    Declarations{"background:url('x<y.png')", "background:url('x y.png')"},
                    Declarations{"z-index:2147483647;border:2147483647px solid red",
                                 "z-index:10000;border:10000px solid red"}));

TEST(SanitizedDeclarations, DropFloatsWhenAsked) {
    // Floats::Dropped removes float declarations. Floating tells whether the result still floats:
    // it reads FLOAT: Right regardless of case and float:none as not floating.
    EXPECT_EQ(SanitizedDeclarations("float:left;color:red", Floats::Dropped), "color:red");
    EXPECT_TRUE(Floating(SanitizedDeclarations("FLOAT: Right")));
    EXPECT_FALSE(Floating(SanitizedDeclarations("float:none")));
}

}  // namespace
}  // namespace vombra
