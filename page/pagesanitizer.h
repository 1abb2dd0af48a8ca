#pragma once

#include <string>

#include <QString>

namespace vombra {

// What of an entry's page is laid out at most. Beyond these a page is cut, and its end says so;
// within them any page lays out in a time of the order of the longest real entry's.
struct PageBounds {
    // Characters of the page's HTML text that are parsed.
    int maxCharacters = 0;
    // Nodes the parser may build from them: a misnested page can make the parser build far
    // more elements than it has tags.
    int maxParsedNodes = 0;
    // Elements of the page rebuilt for layout.
    int maxElements = 0;
    // Elements open within one another; deeper ones are left out, their content kept.
    int maxDepth = 0;
    // Tables open within one another; deeper ones are shown as blocks.
    int maxTableDepth = 0;
    // Selectors of the page's own style sheets that are kept.
    int maxStyleSelectors = 0;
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
