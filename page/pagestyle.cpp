/*
 * Rewrites a page's CSS, both style attributes and style sheets, into a form whose values and
 * selectors are bounded. Text first loses its comments and its '<' characters, then is split at
 * ';' outside strings and brackets. Each declaration with a readable name has its value rewritten
 * by SanitizedValue: colours gain '#', font family lists are cut, "larger" becomes "medium", and
 * every number is clamped to a range that RangeOf picks from the property and unit. A FontChoices
 * passed by pointer can refuse font declarations, and it keeps its count across calls. For sheets,
 * at-rules are skipped and each selector is shaped by ShapeOf, then charged CostOf against a
 * SelectorBudget in the order it appears.
 */
#include "page/pagestyle_p.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace vombra {
namespace {

// A font-family list keeps only its first eight entries, cut at commas outside strings.
constexpr int kMaxFontFamilies = 8;
constexpr int kMaxCombinators = 2;
// A selector longer than this, after trimming, is dropped whole.
constexpr std::size_t kMaxSelectorLength = 256;

// Lengths are kept within these, in CSS pixels at the default font size. With fonts of at most
// a few thousand pixels and the page's bounded elements, no sum of boxes reaches 2^31.
constexpr double kMaxLength = 10000;
// RangeOf divides these by the unit's pixels, so a font size in pt may reach 200 / (96/72) =
// 150pt.
constexpr double kMaxFontSize = 200;
constexpr double kMaxLineHeight = 2000;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes of 0x80 and above count as name characters, so a UTF-8 name is read whole rather than
// split at its non-ASCII letters.
bool IsNameCharacter(char c) {
    return IsLetter(c) || IsDigit(c) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The position after the string that starts at `at` (a quote), escapes included.
std::size_t StringEnd(std::string_view text, std::size_t at) {
    // Precondition: text[at] is a quote. A backslash skips the character after it, and a string
    // with no closing quote runs to the end of the text.
    const char quote = text[at];
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        }
    }
    return text.size();
}

// The text without comments and without '<', which could end the <style> element the sheet is
// written into.
std::string WithoutComments(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"' || text[i] == '\'') {
            const std::size_t end = StringEnd(text, i);
            for (const char c : text.substr(i, end - i)) {
                plain += c == '<' ? ' ' : c;
            }
            i = end;
        } else if (text.substr(i, 2) == "/*") {
            const std::size_t end = text.find("*/", i + 2);
            i = end == std::string_view::npos ? text.size() : end + 2;
            plain += ' ';
        } else {
            plain += text[i] == '<' ? ' ' : text[i];
            ++i;
        }
    }
    return plain;
}

// Splits at `delimiter` where it stands outside strings, brackets and parentheses.
std::vector<std::string_view> SplitTopLevel(std::string_view text, char delimiter) {
    // Parentheses and brackets share one nesting count, and closers with nothing open are ignored.
    // The result always has at least one part: "a(b;c);d" split at ';' gives "a(b;c)" and "d", and
    // empty text gives one empty part.
    std::vector<std::string_view> parts;
    int nesting = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            i = StringEnd(text, i);
            continue;
        }
        if (c == '(' || c == '[') {
            ++nesting;
        } else if ((c == ')' || c == ']') && nesting > 0) {
            --nesting;
        } else if (c == delimiter && nesting == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    parts.push_back(text.substr(start));
    return parts;
}

enum class ValueKind { Length, FontSize, LineHeight };

// Pixels per unit at the default font size, for the units whose values grow a layout.
double PixelsPer(const std::string& unit) {
    struct Unit {
        const char* name;
        double pixels;
    };
    // A unitless number counts as pixels. Font-relative units assume a 16 px em and an 8 px ex or
    // ch, and viewport units assume 20 px. A unit not in the table gives 0, which makes RangeOf
    // fall back to ±kMaxLength.
    static const Unit units[] = {
        {"", 1},    {"px", 1},           {"pt", 96.0 / 72},   {"pc", 16},
        {"in", 96}, {"cm", 96.0 / 2.54}, {"mm", 96.0 / 25.4}, {"q", 96.0 / 101.6},
        {"em", 16}, {"rem", 16},         {"ex", 8},           {"ch", 8},
        {"vw", 20}, {"vh", 20},          {"vmin", 20},        {"vmax", 20}};
    for (const Unit& known : units) {
        if (unit == known.name) {
            return known.pixels;
        }
    }
    return 0;
}

bool IsRelativeToFont(const std::string& unit) {
    return unit == "em" || unit == "ex" || unit == "ch" || unit == "%";
}

// The range of a number with `unit` in a value of `kind`: [low, high].
std::pair<double, double> RangeOf(ValueKind kind, const std::string& unit) {
    switch (kind) {
        case ValueKind::FontSize:
            // A child's font never grows from its parent's: nested relative sizes cannot
            // multiply.
            if (IsRelativeToFont(unit)) {
                // Each bound comes to one parent size at 16 px an em: 100%, 1em, and 2ex = 2ch =
                // 16 px.
                const double most = unit == "%" ? 100 : unit == "em" ? 1 : 2;
                return {0, most};
            }
            if (const double pixels = PixelsPer(unit); pixels > 0) {
                return {0, kMaxFontSize / pixels};
            }
            break;
        case ValueKind::LineHeight:
            // A unitless line height is a multiplier of the font size.
            if (unit.empty()) {
                return {0, 10};
            }
            if (unit == "%") {
                return {0, 1000};
            }
            if (const double pixels = PixelsPer(unit); pixels > 0) {
                return {0, kMaxLineHeight / pixels};
            }
            break;
        case ValueKind::Length:
            if (unit == "%") {
                return {-100, 100};
            }
            if (unit == "em" || unit == "ex" || unit == "ch") {
                return {-50, 50};
            }
            if (const double pixels = PixelsPer(unit); pixels > 0) {
                return {-kMaxLength / pixels, kMaxLength / pixels};
            }
            break;
    }
    // Used for units that PixelsPer does not know, such as "deg" or "s", whatever the kind.
    return {-kMaxLength, kMaxLength};
}

std::string NumberText(double value) {
    std::string text = std::to_string(value);  // fixed, six decimals
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

// Reads a number with its unit at `at`; answers the position after it.
std::size_t ClampedNumber(std::string_view value, std::size_t at, ValueKind kind,
                          std::string& out) {
    std::size_t i = at;
    if (value[i] == '+' || value[i] == '-') {
        ++i;
    }
    while (i < value.size() && IsDigit(value[i])) {
        ++i;
    }
    if (i < value.size() && value[i] == '.') {
        ++i;
        while (i < value.size() && IsDigit(value[i])) {
            ++i;
        }
    }
    bool exponent = false;
    // An exponent needs a digit after the 'e' and its optional sign. So in "1em" the 'e' is read
    // as the start of the unit, while "1e9px" has an exponent.
    if (i + 1 < value.size() && (value[i] == 'e' || value[i] == 'E')) {
        std::size_t digits = i + 1;
        if (value[digits] == '+' || value[digits] == '-') {
            ++digits;
        }
        if (digits < value.size() && IsDigit(value[digits])) {
            exponent = true;
            i = digits;
            while (i < value.size() && IsDigit(value[i])) {
                ++i;
            }
        }
    }
    const std::string number(value.substr(at, i - at));
    const std::size_t unitStart = i;
    if (i < value.size() && value[i] == '%') {
        ++i;
    } else {
        while (i < value.size() && IsLetter(value[i])) {
            ++i;
        }
    }
    const std::string unit = Lower(value.substr(unitStart, i - unitStart));
    // strtod sees only the number's own text, not its unit.
    const double parsed = std::strtod(number.c_str(), nullptr);
    const auto [low, high] = RangeOf(kind, unit);
    // Text is copied as written only when it is short, has no exponent and is in range. Anything
    // else is written back clamped, with the unit lowercased: "1e9px" in a length becomes
    // "10000px", and a non-finite number becomes 0.
    if (!exponent && number.size() <= 12 && std::isfinite(parsed) && parsed >= low &&
        parsed <= high) {
        out.append(value.substr(at, i - at));
    } else {
        out += NumberText(std::isfinite(parsed) ? std::clamp(parsed, low, high) : 0) + unit;
    }
    return i;
}

// The value with every number kept in its range. In a font shorthand the size comes before a
// '/' and the line height after it.
std::string ClampedNumbers(std::string_view value, ValueKind kind, bool fontShorthand) {
    // Strings, hex colours, names and function names are copied whole, so the digits in "#f00" or
    // "h1" are never read as numbers. Only digits that start a token are clamped. A leading sign
    // is checked before names because '-' is also a name character: "-1px" is a number, while
    // "-webkit-x" is a name.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        const char c = value[i];
        const bool signedNumber =
            (c == '+' || c == '-') && i + 1 < value.size() &&
            (IsDigit(value[i + 1]) ||
             (value[i + 1] == '.' && i + 2 < value.size() && IsDigit(value[i + 2])));
        const bool number =
            IsDigit(c) || (c == '.' && i + 1 < value.size() && IsDigit(value[i + 1]));
        if (c == '"' || c == '\'') {
            const std::size_t end = StringEnd(value, i);
            out.append(value.substr(i, end - i));
            i = end;
        } else if (signedNumber || number) {
            i = ClampedNumber(value, i, kind, out);
        } else if (c == '#' || IsNameCharacter(c) || c == '\\') {
            // Colours, names and functions: nothing in them is a length.
            std::size_t end = i + 1;
            while (end < value.size() && (IsNameCharacter(value[end]) || value[end] == '\\')) {
                // An escape skips the character after it. This can step one past the end, which
                // the min below corrects.
                end += value[end] == '\\' ? 2 : 1;
            }
            end = std::min(end, value.size());
            out.append(value.substr(i, end - i));
            i = end;
        } else {
            // From the '/' on, numbers are line heights. For example, "2em/30px serif" becomes
            // "1em/30px serif": 2em is over the font-size bound of 1em, while 30px is within the
            // line-height bound.
            if (c == '/' && fontShorthand) {
                kind = ValueKind::LineHeight;
            }
            out += c;
            ++i;
        }
    }
    return out;
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsColourProperty(const std::string& name) {
    return name == "color" || name == "background" || name == "background-color" ||
           name == "border-color" || name == "border-top-color" || name == "border-right-color" ||
           name == "border-bottom-color" || name == "border-left-color";
}

// "FFFFFF" as "#FFFFFF", as old pages expect of browsers.
std::string WithNumberSign(std::string_view value) {
    std::size_t digits = 0;
    while (digits < value.size() && IsHexDigit(value[digits])) {
        ++digits;
    }
    // Only a value that starts with exactly three or six hex digits followed by its end or a
    // non-name character gains a '#'. "fff" becomes "#fff", while "fade" and "red" stay as they
    // are.
    const bool colour =
        (digits == 3 || digits == 6) && (digits == value.size() || !IsNameCharacter(value[digits]));
    return colour ? "#" + std::string(value) : std::string(value);
}

std::string FirstFamilies(std::string_view value) {
    const std::vector<std::string_view> families = SplitTopLevel(value, ',');
    std::string kept;
    for (std::size_t i = 0; i < families.size() && i < kMaxFontFamilies; ++i) {
        kept += (i == 0 ? "" : ",");
        kept.append(families[i]);
    }
    return kept;
}

// "larger" grows a font from its parent's, as relative sizes above 1em would.
std::string WithoutGrowingKeywords(std::string value) {
    const std::string lower = Lower(value);
    // The search runs on a lowercase copy, and the replacement has the same length. The positions
    // found in the copy therefore stay valid in `value`.
    for (std::size_t at = lower.find("larger"); at != std::string::npos;
         at = lower.find("larger", at + 1)) {
        value.replace(at, 6, "medium");
    }
    return value;
}

std::string SanitizedValue(const std::string& name, std::string_view value) {
    // The value is colour-fixed first, then cut to its families, then freed of growing keywords,
    // and its numbers are clamped last. Every property other than the font ones and line-height is
    // clamped as a length.
    std::string kept = IsColourProperty(name) ? WithNumberSign(value) : std::string(value);
    if (name == "font-family" || name == "font") {
        kept = FirstFamilies(kept);
    }
    if (name == "font-size" || name == "font") {
        kept = WithoutGrowingKeywords(kept);
    }
    const ValueKind kind = name == "font-size" || name == "font" ? ValueKind::FontSize
                           : name == "line-height"               ? ValueKind::LineHeight
                                                                 : ValueKind::Length;
    return ClampedNumbers(kept, kind, name == "font");
}

bool IsPropertyName(std::string_view name) {
    // Names are 1 to 64 letters or hyphens, which admits vendor prefixes and "--x" but no name
    // with digits.
    if (name.empty() || name.size() > 64) {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) { return IsLetter(c) || c == '-'; });
}

// Expects text already stripped of comments and '<'. A declaration is split at its first colon, so
// "background:url(a:b)" keeps its whole value. The fonts are checked on the sanitized value, and
// the result is written as name:value pairs joined by ';' with lowercase names.
std::string DeclarationsWithoutComments(std::string_view plain, Floats floats, FontChoices* fonts) {
    std::string kept;
    for (std::string_view declaration : SplitTopLevel(plain, ';')) {
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string name = Lower(Trimmed(declaration.substr(0, colon)));
        const std::string_view value = Trimmed(declaration.substr(colon + 1));
        if (!IsPropertyName(name) || value.empty() ||
            (name == "float" && floats == Floats::Dropped)) {
            continue;
        }
        const std::string sanitized = SanitizedValue(name, value);
        if (fonts != nullptr && !fonts->Admit(name, sanitized)) {
            continue;
        }
        kept += (kept.empty() ? "" : ";") + name + ":" + sanitized;
    }
    return kept;
}

// An argument of a functional pseudo-class that is matched in constant time: an nth formula
// ("2n + 1", "odd") or one name (":not(p)", ":lang(en)").
bool IsSimpleArgument(std::string_view argument) {
    // An empty argument passes as a formula.
    const bool formula = std::all_of(argument.begin(), argument.end(), [](char a) {
        return IsDigit(a) || a == 'n' || a == 'N' || a == '+' || a == '-' || a == ' ';
    });
    const bool name = !argument.empty() &&
                      std::all_of(argument.begin(), argument.end(),
                                  [](char a) { return IsLetter(a) || IsDigit(a) || a == '-'; });
    return formula || name;
}

// A selector that is kept, with the number of its descendant combinators.
struct SelectorShape {
    bool kept = false;
    int descendantCombinators = 0;
};

// Sibling combinators, more than kMaxCombinators combinators, functional pseudo-classes with
// anything but an nth argument, and whatever does not read as a selector are not kept.
SelectorShape ShapeOf(std::string_view selector) {
    // "div > p a" reads as: '>' pending, then p counts one combinator, then a space pending, then
    // a counts a second, descendant, combinator. It is kept with one descendant combinator. "a b c
    // d" has three combinators and is dropped.
    selector = Trimmed(selector);
    if (selector.empty() || selector.size() > kMaxSelectorLength) {
        return {};
    }
    int combinators = 0;
    int descendants = 0;
    bool inCompound = false;
    char pending = 0;  // the combinator read since the last compound selector
    for (std::size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        if (IsSpace(c)) {
            // A space sets a descendant combinator only straight after a compound selector, so '>'
            // may replace it: "div > p" counts a child combinator, not a descendant one.
            pending = inCompound && pending == 0 ? ' ' : pending;
            inCompound = false;
            continue;
        }
        if (c == '>') {
            // A '>' before any compound selector, or right after another '>', rejects the
            // selector, and so does one at the end.
            if (combinators + descendants == 0 && pending == 0 && !inCompound) {
                return {};
            }
            if (pending == '>') {
                return {};
            }
            pending = '>';
            inCompound = false;
            continue;
        }
        if (c == '+' || c == '~' || c == '{' || c == '}' || c == '"' || c == '\'' || c == ',') {
            return {};
        }
        if (pending != 0) {
            ++combinators;
            descendants += pending == ' ' ? 1 : 0;
            pending = 0;
        }
        inCompound = true;
        if (c == '[' || c == '(') {
            // The first closer ends the group, with no nesting: ":not(:has(x))" leaves ":has(x" as
            // its argument and is dropped. Quotes inside brackets are not looked at.
            const std::size_t end = selector.find(c == '[' ? ']' : ')', i);
            if (end == std::string_view::npos) {
                return {};
            }
            const std::string_view inside = selector.substr(i + 1, end - i - 1);
            if (c == '(' && !IsSimpleArgument(inside)) {
                return {};
            }
            i = end;
        }
    }
    if (pending == '>' || combinators > kMaxCombinators) {
        return {};
    }
    return {true, descendants};
}

long long CostOf(const SelectorShape& shape, const SelectorBudget& budget) {
    // With at most kMaxCombinators combinators, depth is multiplied in at most twice. With 500
    // elements and depth 20, "div p a" costs 500 × 20 × 20 = 200000 visits.
    long long cost = std::max(budget.elements, 1LL);
    for (int i = 0; i < shape.descendantCombinators; ++i) {
        cost *= std::max(budget.depth, 1);
    }
    return cost;
}

// Counts braces from `open`, skipping strings, and answers the position after the brace that
// closes the first one. An unclosed block runs to the end.
std::size_t BlockEnd(std::string_view css, std::size_t open) {
    int nesting = 0;
    for (std::size_t i = open; i < css.size();) {
        if (css[i] == '"' || css[i] == '\'') {
            i = StringEnd(css, i);
            continue;
        }
        if (css[i] == '{') {
            ++nesting;
        } else if (css[i] == '}' && --nesting == 0) {
            return i + 1;
        }
        ++i;
    }
    return css.size();
}

// Where the next '{' or ';' outside strings is, or the end.
std::size_t NextOf(std::string_view css, std::size_t from, std::string_view stops) {
    for (std::size_t i = from; i < css.size();) {
        if (css[i] == '"' || css[i] == '\'') {
            i = StringEnd(css, i);
            continue;
        }
        if (stops.find(css[i]) != std::string_view::npos) {
            return i;
        }
        ++i;
    }
    return css.size();
}

}  // namespace

// Only the five font properties are counted, each value keyed with its property and lowercased. A
// choice seen before costs nothing, and a new one is refused once `most_` choices are held.
bool FontChoices::Admit(const std::string& property, const std::string& value) {
    if (property != "font" && property != "font-family" && property != "font-size" &&
        property != "font-weight" && property != "font-style") {
        return true;
    }
    const std::string choice = property + ":" + Lower(value);
    if (seen_.contains(choice)) {
        return true;
    }
    if (seen_.size() == most_) {
        return false;
    }
    seen_.insert(choice);
    return true;
}

std::string SanitizedDeclarations(std::string_view declarations, Floats floats,
                                  FontChoices* fonts) {
    return DeclarationsWithoutComments(WithoutComments(declarations), floats, fonts);
}

// Expects the "name:value" form that DeclarationsWithoutComments writes, and answers from the
// first float declaration alone: "float:none" does not float.
bool Floating(std::string_view sanitized) {
    for (std::string_view declaration : SplitTopLevel(sanitized, ';')) {
        if (declaration.starts_with("float:")) {
            const std::string value = Lower(Trimmed(declaration.substr(6)));
            return value.starts_with("left") || value.starts_with("right");
        }
    }
    return false;
}

std::string SanitizedStyleSheet(std::string_view css, const SelectorBudget& budget,
                                FontChoices* fonts) {
    const std::string plain = WithoutComments(css);
    const std::string_view sheet(plain);
    std::string kept;
    long long cost = 0;
    int selectors = 0;
    for (std::size_t i = 0; i < sheet.size();) {
        if (IsSpace(sheet[i])) {
            ++i;
            continue;
        }
        if (sheet[i] == '@') {
            const std::size_t stop = NextOf(sheet, i, "{;");
            // An at-rule is skipped up to its ';', or past its whole block, contents included. A
            // position past the end ends the loop.
            i = stop < sheet.size() && sheet[stop] == '{' ? BlockEnd(sheet, stop) : stop + 1;
            continue;
        }
        const std::size_t open = NextOf(sheet, i, "{}");
        if (open >= sheet.size()) {
            break;
        }
        const std::size_t end = BlockEnd(sheet, open);
        // A stray '}' outside any rule is stepped over.
        if (sheet[open] == '}') {
            i = open + 1;
            continue;
        }
        const std::string_view prelude = sheet.substr(i, open - i);
        // The body is the text between the braces. The guard keeps its length from wrapping below
        // zero.
        const std::string_view body = sheet.substr(open + 1, end > open + 1 ? end - open - 2 : 0);
        i = end;
        std::string selectorList;
        for (std::string_view selector : SplitTopLevel(prelude, ',')) {
            const SelectorShape shape = ShapeOf(selector);
            // A selector that does not fit is skipped, but later ones may still fit. With 100
            // elements, depth 10 and maxCost 1000, "a" costs 100; "div a" would bring the total to
            // 1100 and is dropped, while "b" after it still fits at 200.
            if (!shape.kept || selectors == budget.maxSelectors ||
                cost + CostOf(shape, budget) > budget.maxCost) {
                continue;
            }
            cost += CostOf(shape, budget);
            ++selectors;
            selectorList += (selectorList.empty() ? "" : ",") + std::string(Trimmed(selector));
        }
        // A rule with no selector left, or with a nested block in its body, is dropped whole.
        // Floats always go here, since one rule could make any number of elements float.
        if (!selectorList.empty() && body.find('{') == std::string_view::npos) {
            kept += selectorList + "{" + DeclarationsWithoutComments(body, Floats::Dropped, fonts) +
                    "}";
        }
    }
    return kept;
}

}  // namespace vombra
