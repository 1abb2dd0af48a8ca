#pragma once

#include <string>

#include <QString>

namespace vombra {

// What of an entry's page is laid out at most. Beyond these a page is cut, and its end says so;
// within them any page lays out in a time of the order of the longest real entry's.
struct PageBounds {
    // Characters of the page's HTML text that are parsed, and tags among them (counted as the
    // '<' that could open one): the parser checks each tag against the elements open, so that
    // its time grows with the tags times the nesting.
    int maxCharacters = 0;
    int maxTags = 0;
    // Boxes laid out: the words and runs of space of the text, each of which litehtml lays out
    // as an element of its own, and the elements, which count as two since litehtml also
    // styles them. The parser may build a few times as many nodes before the page is rebuilt;
    // beyond that the text parsed is shortened.
    int maxBoxes = 0;
    // Elements that float: litehtml places each against all the others.
    int maxFloats = 0;
    // Elements open within one another; deeper ones are left out, their content kept.
    int maxDepth = 0;
    // Tables open within one another; deeper ones are shown as blocks.
    int maxTableDepth = 0;
    // Selectors of the page's own style sheets that are kept.
    int maxStyleSelectors = 0;
    // What matching them may cost, in visits of every box of the page.
    int maxStyleCost = 0;
};

// The bounds the entry pane uses.
const PageBounds& EntryPageBounds();

// The text that a page cut at a bound ends with.
QString CutPageNote();

// The page rebuilt from the tree that the HTML parser builds of `html`, as UTF-8 that litehtml's
// own parse turns into the same tree:
// - only the elements and attributes that a dictionary page shows with (allow-list in the
//   .cpp); the text of the others stays where it is text, images become their alternative text;
// - numbers in spans, sizes and style lengths in a range that no layout sum can overflow;
// - style sheets only in a form whose selectors match in time linear in the elements;
// - within `bounds`, with CutPageNote() at its end where it was cut.
// SanitizedPage("<p onclick=x()>a<script>s</script><img alt=b>") ==
//     "<html><head></head><body><p>ab</p></body></html>"
std::string SanitizedPage(const QString& html, const PageBounds& bounds = EntryPageBounds());

}  // namespace vombra
