#pragma once

#include <string>

#include <QString>

namespace vombra {

// What of a page the entry pane lays out at most. Beyond these a page is cut, and its end says
// so.
struct PageBounds {
    // Characters of the page's HTML text.
    int maxCharacters = 0;
    // Elements open within one another.
    int maxDepth = 0;
    // Elements in all.
    int maxElements = 0;
};

// The bounds the entry pane uses.
const PageBounds& EntryPageBounds();

// The text that a page cut at a bound ends with.
QString CutPageNote();

// The page in the form the pane lays it out, as UTF-8: within `bounds`, with the note at its
// end when it was cut, without the parts that never show or would only load or run something
// (scripts, frames, objects, links and meta elements), with images as their alternative text,
// and with numbers in styles and layout attributes kept in a sane range.
std::string BoundPage(const QString& html, const PageBounds& bounds);

}  // namespace vombra
