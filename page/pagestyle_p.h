#pragma once

// The page library's own: included by the library alone (and its tests).

#include <set>
#include <string>
#include <string_view>

namespace vombra {

// An entry's styles in a form that lays out in bounded time and space.

// A declaration list (a style attribute, or the body of a rule) with its values kept in a range
// that no layout sum can overflow: lengths within some ten thousand pixels, percentages within
// 100, font sizes that never grow from parent to child (relative sizes at most 1em), and at most
// a few font families. Colours without a number sign are read as hexadecimal, as old pages
// expect of browsers. Declarations that cannot be read go.
// The font declarations of a page (font, font-family, font-size, font-weight, font-style):
// each kind of font a page asks for costs the container a font of its own, so a page keeps at
// most a few dozen different ones, and the declarations beyond go.
class FontChoices final {
public:
    explicit FontChoices(int most)
        : most_(most) {}

    // Whether the declaration may stay: its value was seen before, or there is room for one
    // more. Declarations of other properties always may.
    bool Admit(const std::string& property, const std::string& value);

private:
    std::set<std::string> seen_;
    std::size_t most_;
};

// Floats cost litehtml time in the square of their number: without `floats`, they go. With
// `fonts`, font declarations beyond its bound go.
// SanitizedDeclarations("color:fff; width:1e9px; font-size:2em") ==
//     "color:#fff;width:10000px;font-size:1em"
enum class Floats { Kept, Dropped };
std::string SanitizedDeclarations(std::string_view declarations, Floats floats = Floats::Kept,
                                  FontChoices* fonts = nullptr);

// Whether sanitized declarations make their element float.
bool Floating(std::string_view sanitized);

// What matching a page's own selectors may cost. litehtml matches every selector against every
// element, and a descendant combinator against each ancestor in turn, recursively: one
// selector can cost the elements times the depth to the power of its descendant combinators.
struct SelectorBudget {
    // Of the page the sheet applies to.
    long long elements = 0;
    int depth = 0;
    // The sum of the selectors' costs, in element visits.
    long long maxCost = 0;
    int maxSelectors = 0;
};

// A style sheet reduced to rules whose selectors fit `budget`, taken in order: no at-rules, no
// sibling combinators, at most two combinators a selector, and each kept rule's declarations
// sanitized as above, without floats: a rule could make any number of elements float.
// SanitizedStyleSheet("@import 'x'; a ~ p{color:red} div p, b{color:red}", budget) ==
//     "div p,b{color:red}"
std::string SanitizedStyleSheet(std::string_view css, const SelectorBudget& budget,
                                FontChoices* fonts = nullptr);

}  // namespace vombra
