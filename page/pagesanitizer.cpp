#include "page/pagesanitizer.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QCoreApplication>

#include "page/boundedparse_p.h"
#include "page/pagestyle_p.h"

namespace vombra {
namespace {

constexpr std::size_t kMaxAttributeLength = 1024;
constexpr int kMaxSpan = 100;
constexpr double kMaxTableLength = 10000;
constexpr int kMaxTableSpacing = 100;
constexpr int kMaxListNumber = 100000;
// Elements whose master style makes their font larger than their parent's, nested at most this
// often along a path: beyond it their font sizes would multiply without bound.
constexpr int kMaxGrowingFonts = 2;
// A node costs the parser two or three allocations: the parse may build somewhat more than is
// laid out, since the rebuilt page drops some of it.
constexpr int kAllocationsPerBox = 8;
// Tries of a longer text after a parse of half the text fitted where the whole did not.
constexpr int kLongerTries = 3;
constexpr int kBoxesPerElement = 2;
// Kinds of font a page may ask for: each costs the container a font of its own.
constexpr int kMaxFontChoices = 32;
// Tables cost litehtml about twice as much as other elements.
constexpr int kBoxesPerTablePart = 4;

// What becomes of an element of the parsed tree.
enum class Treatment {
    Keep,          // kept with its allowed attributes
    Unwrap,        // the tag goes, its content stays
    Drop,          // goes with its content: it only runs or loads something, or is never shown
    AltText,       // an image: its alternative text
    StyleSheet,    // its text joins the page's style sheet
    Preformatted,  // kept as <pre>
};

struct ElementRule {
    Treatment treatment;
    // Font larger than the parent's, by the master style.
    bool growsFont = false;
    // Part of a table, shown as a block in tables nested too deeply.
    bool tablePart = false;
};

const std::unordered_map<std::string_view, ElementRule>& ElementRules() {
    static const auto* const rules = [] {
        auto* made = new std::unordered_map<std::string_view, ElementRule>;
        for (const char* name :
             {"div",     "p",       "span",    "br",         "hr",    "center",  "blockquote",
              "pre",     "address", "section", "article",    "aside", "header",  "footer",
              "nav",     "main",    "figure",  "figcaption", "h4",    "h5",      "h6",
              "ul",      "ol",      "li",      "dl",         "dt",    "dd",      "dir",
              "menu",    "a",       "b",       "i",          "u",     "s",       "strike",
              "em",      "strong",  "small",   "sub",        "sup",   "font",    "tt",
              "code",    "kbd",     "samp",    "var",        "cite",  "dfn",     "abbr",
              "acronym", "q",       "mark",    "ins",        "del",   "nobr",    "wbr",
              "bdi",     "bdo",     "ruby",    "rt",         "rp",    "details", "summary",
              "label"}) {
            made->emplace(name, ElementRule{Treatment::Keep});
        }
        for (const char* name : {"h1", "h2", "h3", "big"}) {
            made->emplace(name, ElementRule{Treatment::Keep, true});
        }
        for (const char* name :
             {"table", "caption", "thead", "tbody", "tfoot", "tr", "td", "th", "col", "colgroup"}) {
            made->emplace(name, ElementRule{Treatment::Keep, false, true});
        }
        for (const char* name : {"xmp", "listing", "plaintext"}) {
            made->emplace(name, ElementRule{Treatment::Preformatted});
        }
        for (const char* name :
             {"script", "template", "iframe",   "noembed", "noframes", "title", "base",
              "link",   "meta",     "frameset", "frame",   "input",    "svg",   "math",
              "canvas", "param",    "source",   "track",   "area",     "map",   "embed",
              "keygen", "basefont", "bgsound",  "image"}) {
            made->emplace(name, ElementRule{Treatment::Drop});
        }
        made->emplace("img", ElementRule{Treatment::AltText});
        made->emplace("style", ElementRule{Treatment::StyleSheet});
        return made;
    }();
    return *rules;
}

// Elements not named above (html, body, forms, objects, media, unknown tags) lose their tag
// and keep their content.
ElementRule RuleOf(std::string_view name) {
    const auto found = ElementRules().find(name);
    return found != ElementRules().end() ? found->second : ElementRule{Treatment::Unwrap};
}

// Elements whose start tag ends an open <p>: written inside one, the parse of the rebuilt page
// would end it where the first parse did not.
bool EndsParagraph(std::string_view name) {
    static constexpr std::string_view names[] = {
        "address", "article", "aside", "blockquote", "center", "details", "dir",     "div",
        "dl",      "dd",      "dt",    "figcaption", "figure", "footer",  "header",  "main",
        "menu",    "nav",     "ol",    "ul",         "li",     "p",       "section", "summary",
        "h1",      "h2",      "h3",    "h4",         "h5",     "h6",      "pre",     "hr"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool IsVoid(std::string_view name) {
    return name == "br" || name == "hr" || name == "wbr" || name == "col";
}

void AppendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                out += c;
        }
    }
}

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// litehtml lays a text out as one box for each word and each run of space.
int LayoutBoxesOf(std::string_view text) {
    int boxes = 0;
    bool inSpace = false;
    bool first = true;
    for (const char c : text) {
        const bool space = IsAsciiSpace(c);
        if (first || space != inSpace) {
            ++boxes;
        }
        inSpace = space;
        first = false;
    }
    return boxes;
}

// A length attribute ("120", "50%") in range; empty when it is no length.
std::string LengthValue(std::string_view value) {
    const std::string text(value.substr(0, 32));
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(parsed >= 0)) {
        return {};
    }
    const bool percent = *end == '%';
    const double kept = std::min(parsed, percent ? 100.0 : kMaxTableLength);
    return std::to_string(static_cast<long>(kept)) + (percent ? "%" : "");
}

std::string NumberValue(std::string_view value, long low, long high) {
    const long parsed = std::strtol(std::string(value.substr(0, 12)).c_str(), nullptr, 10);
    return std::to_string(std::clamp(parsed, low, high));
}

// A folding call: name('id'), the one script a page may carry out. The view checks the name.
bool IsFoldingCall(std::string_view value) {
    while (!value.empty() && IsAsciiSpace(value.front())) {
        value.remove_prefix(1);
    }
    std::size_t i = 0;
    const auto isNameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$';
    };
    while (i < value.size() && isNameCharacter(value[i])) {
        ++i;
    }
    if (i == 0 || value.substr(i, 2) != "('") {
        return false;
    }
    i += 2;
    while (i < value.size() && (isNameCharacter(value[i]) || value[i] == '-')) {
        ++i;
    }
    if (value.substr(i, 2) != "')") {
        return false;
    }
    i += 2;
    if (i < value.size() && value[i] == ';') {
        ++i;
    }
    return std::all_of(value.begin() + static_cast<std::ptrdiff_t>(i), value.end(), IsAsciiSpace);
}

// The attribute as the rebuilt page carries it; none when it goes.
std::optional<std::string> AttributeValue(std::string_view element, std::string_view name,
                                          std::string_view value, Floats floats,
                                          FontChoices& fonts) {
    if (value.size() > kMaxAttributeLength) {
        return std::nullopt;
    }
    if (name == "id" || name == "class" || name == "title" || name == "dir" || name == "lang" ||
        name == "align" || name == "valign" || name == "nowrap" || name == "bgcolor" ||
        name == "type") {
        return std::string(value);
    }
    if (name == "style") {
        return SanitizedDeclarations(value, floats, &fonts);
    }
    if (name == "onclick") {
        return IsFoldingCall(value) ? std::optional<std::string>(value) : std::nullopt;
    }
    if (name == "colspan" || name == "rowspan" || name == "span") {
        // litehtml reads 0 and negative spans outside its cell arrays.
        return NumberValue(value, 1, kMaxSpan);
    }
    if (name == "width" || name == "height") {
        const std::string length = LengthValue(value);
        return length.empty() ? std::nullopt : std::optional<std::string>(length);
    }
    if (name == "border" || name == "cellpadding" || name == "cellspacing") {
        return NumberValue(value, 0, kMaxTableSpacing);
    }
    if (name == "start" || name == "value") {
        return NumberValue(value, -kMaxListNumber, kMaxListNumber);
    }
    if (element == "font" && name == "color") {
        return std::string(value);
    }
    if (element == "font" && name == "face" && fonts.Admit("font-family", std::string(value))) {
        return std::string(value);
    }
    if (element == "font" && name == "size") {
        return NumberValue(value, -7, 7).insert(0, value.starts_with('+') ? "+" : "");
    }
    return std::nullopt;
}

std::string_view TagName(const GumboNode& node) {
    const GumboElement& element = node.v.element;
    if (element.tag_namespace != GUMBO_NAMESPACE_HTML) {
        return "svg";  // foreign content goes whole
    }
    return element.tag == GUMBO_TAG_UNKNOWN ? std::string_view()
                                            : gumbo_normalized_tagname(element.tag);
}

std::string_view TextOf(const GumboNode& node) {
    return node.v.text.text != nullptr ? std::string_view(node.v.text.text) : std::string_view();
}

// Counts what a page's tree lays out, to check a rebuilt page as litehtml will parse it.
struct TreeSize {
    long long boxes = 0;
    int depth = 0;
    int tableDepth = 0;
};

TreeSize SizeOf(const GumboNode& root) {
    TreeSize size;
    struct Visit {
        const GumboNode* node;
        int depth;
        int tableDepth;
    };
    std::vector<Visit> stack{{&root, 1, 0}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (visit.node->type != GUMBO_NODE_ELEMENT) {
            size.boxes += LayoutBoxesOf(TextOf(*visit.node));
            continue;
        }
        const int tableDepth = visit.tableDepth + (visit.node->v.element.tag == GUMBO_TAG_TABLE);
        ++size.boxes;
        size.depth = std::max(size.depth, visit.depth);
        size.tableDepth = std::max(size.tableDepth, tableDepth);
        const GumboVector& children = visit.node->v.element.children;
        for (unsigned int i = 0; i < children.length; ++i) {
            stack.push_back(
                {static_cast<const GumboNode*>(children.data[i]), visit.depth + 1, tableDepth});
        }
    }
    return size;
}

// Rebuilds a page from the parser's tree: the body's elements as their rules say, within the
// bounds, and the style sheets gathered in order into one, applied to what was kept.
class PageBuilder {
public:
    explicit PageBuilder(const PageBounds& bounds)
        : bounds_(bounds) {}

    // The rebuilt page; `cut` when the text given was already a cut one.
    std::string Build(const GumboNode& root, bool cut) {
        Walk(root);
        cut_ = cut_ || cut;
        const SelectorBudget budget{
            .elements = boxes_,
            .depth = deepest_,
            .maxCost = static_cast<long long>(bounds_.maxStyleCost) * std::max(boxes_, 1LL),
            .maxSelectors = bounds_.maxStyleSelectors,
        };
        std::string page = "<html><head><style>" + SanitizedStyleSheet(styles_, budget, &fonts_) +
                           "</style></head><body>" + body_;
        if (cut_) {
            page += CutNote();
        }
        return page + "</body></html>";
    }

    // The text of what was kept, for a page of text alone.
    const std::string& Text() const { return text_; }

    static std::string CutNote() {
        std::string note = "<div style=\"display:block;color:#000;font:10pt sans-serif\">";
        AppendEscaped(note, CutPageNote().toStdString(), false);
        return note + "</div>";
    }

private:
    struct Open {
        const GumboNode* node = nullptr;
        unsigned int nextChild = 0;
        // The tag written for it, empty when none was.
        std::string_view tag;
        bool growsFont = false;
        bool table = false;
        // Inside a table nested too deeply, whose parts are shown as blocks.
        bool blockTable = false;
        // Inside a <p>, not within a table cell.
        bool inParagraph = false;
    };

    void Walk(const GumboNode& root) {
        Enter(root);
        while (!open_.empty() && !cut_) {
            Open& top = open_.back();
            const GumboVector& children = top.node->v.element.children;
            if (top.nextChild == children.length) {
                Leave();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children.data[top.nextChild++]);
            switch (child->type) {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_CDATA:
                case GUMBO_NODE_WHITESPACE:
                    AddText(TextOf(*child));
                    break;
                case GUMBO_NODE_ELEMENT:
                    Enter(*child);
                    break;
                default:
                    break;  // comments, and templates, which are never shown
            }
        }
        // Whatever is still open when the page is cut.
        while (!open_.empty()) {
            Leave();
        }
    }

    void Enter(const GumboNode& node) {
        const std::string_view name = TagName(node);
        const ElementRule rule = RuleOf(name);
        switch (rule.treatment) {
            case Treatment::Drop:
                return;
            case Treatment::StyleSheet:
                for (unsigned int i = 0; i < node.v.element.children.length; ++i) {
                    styles_ +=
                        TextOf(*static_cast<const GumboNode*>(node.v.element.children.data[i]));
                    styles_ += '\n';
                }
                return;
            case Treatment::AltText:
                if (const GumboAttribute* alt =
                        gumbo_get_attribute(&node.v.element.attributes, "alt")) {
                    AddText(alt->value);
                }
                return;
            default:
                break;
        }
        Open entered;
        entered.node = &node;
        entered.blockTable = !open_.empty() && open_.back().blockTable;
        entered.inParagraph = !open_.empty() && open_.back().inParagraph;
        if (rule.treatment != Treatment::Unwrap) {
            entered.tag = WrittenTag(name, rule, entered);
            const bool tablePart = rule.tablePart && entered.tag == name;
            if (!entered.tag.empty() && !Count(tablePart ? kBoxesPerTablePart : kBoxesPerElement)) {
                return;
            }
        }
        if (!entered.tag.empty()) {
            WriteStartTag(node, name, entered.tag);
            if (IsVoid(entered.tag)) {
                text_ += ' ';
                return;
            }
            entered.growsFont = rule.growsFont && entered.tag == name;
            entered.inParagraph = (entered.inParagraph || entered.tag == "p") &&
                                  entered.tag != "td" && entered.tag != "th" &&
                                  entered.tag != "caption" && entered.tag != "table";
            entered.table = entered.tag == "table";
            ++writtenDepth_;
            deepest_ = std::max(deepest_, writtenDepth_);
            tablesOpen_ += entered.table ? 1 : 0;
            growingFontsOpen_ += entered.growsFont ? 1 : 0;
            if (entered.tag == "pre" && StartsWithLineBreak(node)) {
                // The parser drops a line break right after <pre>: the text's own must be
                // written twice to stay.
                body_ += '\n';
            }
        }
        open_.push_back(entered);
    }

    // The tag that an element kept is written with: empty when it is flattened.
    std::string_view WrittenTag(std::string_view name, const ElementRule& rule, Open& entered) {
        if (writtenDepth_ >= bounds_.maxDepth) {
            return {};  // flattened: the content stays
        }
        if (rule.treatment == Treatment::Preformatted) {
            return "pre";
        }
        if (name == "table" && tablesOpen_ >= bounds_.maxTableDepth) {
            entered.blockTable = true;
        }
        std::string_view tag = name;
        if (rule.tablePart && entered.blockTable) {
            tag = name == "col" || name == "colgroup" ? std::string_view() : "div";
        } else if (rule.growsFont && growingFontsOpen_ >= kMaxGrowingFonts) {
            tag = name == "big" ? "span" : "div";
        }
        if (entered.inParagraph && EndsParagraph(tag)) {
            return {};  // where the parser moved it out of the paragraph: kept as its content
        }
        return tag;
    }

    static bool StartsWithLineBreak(const GumboNode& node) {
        const GumboVector& children = node.v.element.children;
        return children.length > 0 &&
               TextOf(*static_cast<const GumboNode*>(children.data[0])).starts_with('\n');
    }

    void Leave() {
        const Open& element = open_.back();
        if (!element.tag.empty()) {
            body_ += "</";
            body_ += element.tag;
            body_ += '>';
            text_ += ' ';
            --writtenDepth_;
            tablesOpen_ -= element.table ? 1 : 0;
            growingFontsOpen_ -= element.growsFont ? 1 : 0;
        }
        open_.pop_back();
    }

    void WriteStartTag(const GumboNode& node, std::string_view name, std::string_view tag) {
        body_ += '<';
        body_ += tag;
        const GumboVector& attributes = node.v.element.attributes;
        for (unsigned int i = 0; i < attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(attributes.data[i]);
            const Floats floats = floats_ < bounds_.maxFloats ? Floats::Kept : Floats::Dropped;
            const std::optional<std::string> value =
                AttributeValue(name, attribute->name, attribute->value, floats, fonts_);
            if (!value) {
                continue;
            }
            if (std::string_view(attribute->name) == "style" && Floating(*value)) {
                ++floats_;
            }
            body_ += ' ';
            body_ += attribute->name;
            body_ += "=\"";
            AppendEscaped(body_, *value, true);
            body_ += '"';
        }
        body_ += '>';
    }

    void AddText(std::string_view text) {
        if (text.empty()) {
            return;
        }
        const int boxes = LayoutBoxesOf(text);
        if (!Count(boxes)) {
            // As much of the text as fits, to a word's end.
            long long room = bounds_.maxBoxes - boxes_;
            std::size_t end = 0;
            for (bool inSpace = IsAsciiSpace(text[0]); end < text.size(); ++end) {
                if (IsAsciiSpace(text[end]) != inSpace) {
                    inSpace = !inSpace;
                    if (--room <= 0) {
                        break;
                    }
                }
            }
            text = text.substr(0, end);
            boxes_ = bounds_.maxBoxes;
        }
        AppendEscaped(body_, text, false);
        text_ += text;
    }

    // Counts boxes to be laid out; false, and the page cut, past the bound.
    bool Count(int boxes) {
        if (boxes_ + boxes > bounds_.maxBoxes) {
            cut_ = true;
            return false;
        }
        boxes_ += boxes;
        return true;
    }

    const PageBounds& bounds_;
    std::vector<Open> open_;
    std::string body_;
    std::string styles_;
    std::string text_;
    long long boxes_ = 0;
    int writtenDepth_ = 0;
    int deepest_ = 0;
    int tablesOpen_ = 0;
    int growingFontsOpen_ = 0;
    int floats_ = 0;
    FontChoices fonts_{kMaxFontChoices};
    bool cut_ = false;
};

// A page of text alone, for a rebuilt page that litehtml's parse would not keep within the
// bounds.
std::string TextPage(const std::string& text) {
    std::string page = "<html><head></head><body><div>";
    AppendEscaped(page, text, false);
    return page + "</div>" + PageBuilder::CutNote() + "</body></html>";
}

// How much of `html` is parsed: at most the bounds' characters and tags.
qsizetype ParsedLength(const QString& html, const PageBounds& bounds) {
    qsizetype length = std::min<qsizetype>(html.size(), bounds.maxCharacters);
    qsizetype tag = -1;
    for (int tags = 0; tags <= bounds.maxTags; ++tags) {
        tag = html.indexOf(QLatin1Char('<'), tag + 1);
        if (tag < 0 || tag >= length) {
            break;
        }
        if (tags == bounds.maxTags) {
            length = tag;
        }
    }
    if (length < html.size() && length > 0 && html[length - 1].isHighSurrogate()) {
        --length;
    }
    return length;
}

}  // namespace

const PageBounds& EntryPageBounds() {
    // The longest entry of the bundled dictionaries has some 17,000 characters, 415 elements
    // and 900 words (2,400 boxes), nested 4 deep, with no table, and 8 kinds of font: the
    // bounds keep any page within about twice the cost of the costliest one (bench/page_bench).
    static const PageBounds bounds{
        .maxCharacters = 64 * 1024,
        .maxTags = 2048,
        .maxBoxes = 2800,
        .maxFloats = 64,
        .maxDepth = 32,
        .maxTableDepth = 3,
        .maxStyleSelectors = 256,
        .maxStyleCost = 64,
    };
    return bounds;
}

QString CutPageNote() {
    return QCoreApplication::translate("vombra::PageSanitizer",
                                       "[The entry is too long: only its beginning is shown.]");
}

std::string SanitizedPage(const QString& html, const PageBounds& bounds) {
    const int maxAllocations = kAllocationsPerBox * bounds.maxBoxes;
    const auto parse = [&](qsizetype length) {
        return std::make_unique<BoundedParse>(html.left(length).toStdString(), maxAllocations);
    };
    // A parse that builds more than the bound is tried again on half the text, and so on; then
    // a few halvings back towards the longest text that fits. Each try costs at most the bound.
    qsizetype fits = ParsedLength(html, bounds);
    qsizetype tooLong = fits + 1;
    std::unique_ptr<BoundedParse> parsed;
    for (; fits > 0; fits /= 2) {
        parsed = parse(fits);
        if (parsed->Tree() != nullptr) {
            break;
        }
        tooLong = fits;
    }
    for (int step = 0; step < kLongerTries && fits > 0 && tooLong - fits > 1; ++step) {
        const qsizetype middle = fits + (tooLong - fits) / 2;
        std::unique_ptr<BoundedParse> longer = parse(middle);
        if (longer->Tree() != nullptr) {
            parsed = std::move(longer);
            fits = middle;
        } else {
            tooLong = middle;
        }
    }
    if (fits == 0) {
        return html.isEmpty() ? std::string("<html><head></head><body></body></html>")
                              : TextPage({});
    }
    PageBuilder builder(bounds);
    std::string page = builder.Build(*parsed->Tree(), fits < html.size());
    // litehtml parses the rebuilt page again: it must build what was counted.
    const BoundedParse check(page, maxAllocations);
    if (check.Tree() != nullptr) {
        const TreeSize size = SizeOf(*check.Tree());
        if (size.boxes <= 2LL * bounds.maxBoxes && size.depth <= bounds.maxDepth + 8 &&
            size.tableDepth <= bounds.maxTableDepth) {
            return page;
        }
    }
    return TextPage(builder.Text());
}

}  // namespace vombra
