#include "page/pagesanitizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QRegularExpression>
#include <QSet>

namespace vombra {
namespace {

// Numbers in styles and layout attributes: beyond these a length only makes a huge layout.
constexpr double kMaxStyleNumber = 10000;
constexpr double kMaxSpan = 100;
constexpr int kMaxAttributes = 32;

bool IsAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

QSet<QString> Names(std::initializer_list<const char*> names) {
    QSet<QString> set;
    for (const char* name : names) {
        set.insert(QString::fromLatin1(name));
    }
    return set;
}

// Elements without content or end tag.
const QSet<QString>& VoidElements() {
    static const QSet<QString> names =
        Names({"area",  "base",  "basefont", "bgsound", "br",    "col",    "embed",
               "frame", "hr",    "image",    "img",     "input", "keygen", "link",
               "meta",  "param", "source",   "track",   "wbr",   "isindex"});
    return names;
}

// Elements whose content is text up to their end tag.
const QSet<QString>& RawTextElements() {
    static const QSet<QString> names =
        Names({"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
    return names;
}

// Elements left out with their content: they only run or load something.
const QSet<QString>& DroppedWithContent() {
    static const QSet<QString> names = Names({"script", "iframe", "noembed", "noframes"});
    return names;
}

// Tags left out, their content kept (as a browser shows it when the thing is not loaded).
const QSet<QString>& DroppedTags() {
    static const QSet<QString> names =
        Names({"base", "basefont", "bgsound", "embed", "frame", "frameset", "link", "meta", "param",
               "source", "track", "object", "applet", "html", "head", "body"});
    return names;
}

// The parser reconstructs these after the elements around them end.
const QSet<QString>& FormattingElements() {
    static const QSet<QString> names = Names({"a", "b", "big", "code", "em", "font", "i", "nobr",
                                              "s", "small", "strike", "strong", "tt", "u"});
    return names;
}

// An end tag does not reach past these.
const QSet<QString>& ScopeElements() {
    static const QSet<QString> names = Names({"applet", "caption", "html", "table", "td", "th",
                                              "marquee", "object", "template", "select"});
    return names;
}

// The start tag of these ends an open one of the same kind.
const QSet<QString>& SelfClosingSiblings() {
    static const QSet<QString> names =
        Names({"p", "li", "dt", "dd", "tr", "td", "th", "option", "optgroup"});
    return names;
}

const QSet<QString>& KeptAttributes() {
    static const QSet<QString> names = Names(
        {"id",      "class",       "style",       "onclick", "href",    "title", "width", "height",
         "border",  "cellpadding", "cellspacing", "colspan", "rowspan", "span",  "align", "valign",
         "bgcolor", "color",       "face",        "size",    "nowrap",  "start", "type",  "value",
         "dir",     "lang",        "hidden",      "clear",   "name"});
    return names;
}

const QSet<QString>& NumericAttributes() {
    static const QSet<QString> names = Names(
        {"width", "height", "border", "cellpadding", "cellspacing", "size", "start", "value"});
    return names;
}

QString ClampNumbers(const QString& text, double limit) {
    static const QRegularExpression number(
        QStringLiteral("(?<![#\\w.\\-])([-+]?)(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    QString result;
    qsizetype last = 0;
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const double value = match.captured(0).toDouble();
        result += QStringView(text).mid(last, match.capturedStart() - last);
        if (std::isfinite(value) && std::abs(value) <= limit && match.capturedLength(2) <= 12 &&
            match.capturedLength(3) == 0) {
            result += match.captured(0);
        } else {
            const double clamped = std::isfinite(value) ? std::clamp(value, -limit, limit) : 0;
            result += QString::number(static_cast<long long>(clamped));
        }
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result;
}

// Style text with colours without a number sign read as hexadecimal, as old pages expect of
// browsers, and with numbers in range.
QString BoundStyle(const QString& css) {
    static const QRegularExpression bareColour(
        QStringLiteral("((?:^|[{;\\s\"'])(?:color|background|background-color|border-color|"
                       "border-(?:top|right|bottom|left)-color)\\s*:\\s*)"
                       "((?:[0-9a-f]{3}){1,2})(?![\\w-])"),
        QRegularExpression::CaseInsensitiveOption);
    QString fixed = css;
    fixed.replace(bareColour, QStringLiteral("\\1#\\2"));
    return ClampNumbers(fixed, kMaxStyleNumber);
}

QString EscapedText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    return escaped;
}

struct Attribute {
    QString name;
    QString value;
};

struct Tag {
    QString name;
    std::vector<Attribute> attributes;
    bool end = false;
};

// Reads a tag that starts at `at` (after "<" or "</") as the HTML tokenizer does; answers the
// position after it, or -1 when the text ends inside the tag (the parser drops such a tag).
qsizetype ReadTag(const QString& html, qsizetype at, Tag& tag) {
    const qsizetype size = html.size();
    qsizetype i = at;
    while (i < size && !IsSpace(html[i]) && html[i] != QLatin1Char('/') &&
           html[i] != QLatin1Char('>')) {
        ++i;
    }
    tag.name = html.mid(at, i - at).toLower();
    while (i < size) {
        while (i < size && (IsSpace(html[i]) || html[i] == QLatin1Char('/'))) {
            ++i;
        }
        if (i >= size) {
            break;
        }
        if (html[i] == QLatin1Char('>')) {
            return i + 1;
        }
        const qsizetype nameStart = i;
        ++i;  // a name may start with '='
        while (i < size && !IsSpace(html[i]) && html[i] != QLatin1Char('/') &&
               html[i] != QLatin1Char('>') && html[i] != QLatin1Char('=')) {
            ++i;
        }
        Attribute attribute{html.mid(nameStart, i - nameStart).toLower(), QString()};
        while (i < size && IsSpace(html[i])) {
            ++i;
        }
        if (i < size && html[i] == QLatin1Char('=')) {
            ++i;
            while (i < size && IsSpace(html[i])) {
                ++i;
            }
            if (i < size && (html[i] == QLatin1Char('"') || html[i] == QLatin1Char('\''))) {
                const QChar quote = html[i];
                const qsizetype end = html.indexOf(quote, i + 1);
                const qsizetype stop = end < 0 ? size : end;
                attribute.value = html.mid(i + 1, stop - i - 1);
                i = end < 0 ? size : end + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < size && !IsSpace(html[i]) && html[i] != QLatin1Char('>')) {
                    ++i;
                }
                attribute.value = html.mid(valueStart, i - valueStart);
            }
        }
        tag.attributes.push_back(std::move(attribute));
    }
    return -1;
}

class Bounder {
public:
    explicit Bounder(const PageBounds& bounds)
        : bounds_(bounds) {}

    QString Bound(const QString& html, bool cut) {
        const qsizetype size = html.size();
        qsizetype i = 0;
        while (i < size && !cut_) {
            const qsizetype open = html.indexOf(QLatin1Char('<'), i);
            if (open < 0) {
                out_ += QStringView(html).mid(i);
                break;
            }
            out_ += QStringView(html).mid(i, open - i);
            i = Markup(html, open);
        }
        if (cut || cut_) {
            // The note goes after everything still open, at the end of the body.
            out_ +=
                QStringLiteral("<div style=\"display:block;color:#000;font:10pt sans-serif\">") +
                CutPageNote() + QStringLiteral("</div>");
        }
        return out_;
    }

private:
    struct Open {
        QString name;
        bool emitted;
    };

    // Handles the markup at `at` (a '<'); answers where the text goes on.
    qsizetype Markup(const QString& html, qsizetype at) {
        const qsizetype size = html.size();
        const QStringView rest = QStringView(html).mid(at);
        if (rest.startsWith(QLatin1String("<!--"))) {
            if (rest.startsWith(QLatin1String("<!-->"))) {
                return at + 5;
            }
            if (rest.startsWith(QLatin1String("<!--->"))) {
                return at + 6;
            }
            const qsizetype end = html.indexOf(QLatin1String("-->"), at + 4);
            return end < 0 ? size : end + 3;
        }
        if (rest.startsWith(QLatin1String("<!")) || rest.startsWith(QLatin1String("<?")) ||
            (rest.startsWith(QLatin1String("</")) && rest.size() > 2 && !IsAsciiLetter(rest[2]) &&
             rest[2] != QLatin1Char('>'))) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), at + 2);
            return end < 0 ? size : end + 1;
        }
        if (rest.startsWith(QLatin1String("</>"))) {
            return at + 3;
        }
        const bool end = rest.startsWith(QLatin1String("</"));
        const qsizetype nameAt = at + (end ? 2 : 1);
        if (nameAt >= size || !IsAsciiLetter(html[nameAt])) {
            out_ += QStringLiteral("&lt;");
            return at + 1;
        }
        Tag tag;
        tag.end = end;
        const qsizetype after = ReadTag(html, nameAt, tag);
        if (after < 0) {
            return size;
        }
        if (tag.end) {
            EndTag(tag.name);
            return after;
        }
        return StartTag(html, tag, after);
    }

    qsizetype StartTag(const QString& html, Tag& tag, qsizetype after) {
        QString& name = tag.name;
        if (RawTextElements().contains(name)) {
            const qsizetype close = RawTextEnd(html, name, after);
            const QString content = html.mid(after, close - after);
            const qsizetype next = close >= html.size() ? close : SkipEndTag(html, close);
            if (!DroppedWithContent().contains(name) && Count()) {
                out_ += TagText(tag) +
                        (name == QLatin1String("style") ? BoundStyle(content) : content) +
                        QStringLiteral("</") + name + QLatin1Char('>');
            }
            return next;
        }
        if (name == QLatin1String("plaintext")) {
            if (Count()) {
                out_ += QStringLiteral("<pre>") + EscapedText(html.mid(after)) +
                        QStringLiteral("</pre>");
            }
            return html.size();
        }
        if (name == QLatin1String("img") || name == QLatin1String("image")) {
            for (const Attribute& attribute : tag.attributes) {
                if (attribute.name == QLatin1String("alt")) {
                    out_ += EscapedText(attribute.value);
                    break;
                }
            }
            return after;
        }
        if (DroppedTags().contains(name)) {
            return after;
        }
        if (name == QLatin1String("svg") || name == QLatin1String("math")) {
            // Kept out of the parser's foreign content, which nests by rules of its own.
            name = QStringLiteral("span");
            tag.attributes = {{QStringLiteral("style"), QStringLiteral("display:none")}};
        }
        if (VoidElements().contains(name)) {
            if (Count()) {
                out_ += TagText(tag);
            }
            return after;
        }
        if (!open_.empty() && SelfClosingSiblings().contains(name) &&
            (open_.back().name == name || (IsCell(name) && IsCell(open_.back().name)) ||
             (IsDefinition(name) && IsDefinition(open_.back().name)))) {
            if (open_.back().emitted) {
                --depth_;
            }
            open_.pop_back();
        }
        const bool emitted = depth_ < bounds_.maxDepth && Count();
        if (cut_) {
            return html.size();
        }
        open_.push_back({name, emitted});
        if (emitted) {
            ++depth_;
            out_ += TagText(tag);
        }
        return after;
    }

    void EndTag(const QString& name) {
        if (DroppedTags().contains(name) || DroppedWithContent().contains(name) ||
            name == QLatin1String("img")) {
            return;
        }
        bool emitted = true;
        for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
            if (it->name == name) {
                emitted = it->emitted;
                const auto newSize = static_cast<std::size_t>(open_.rend() - it) - 1;
                for (std::size_t k = newSize; k < open_.size(); ++k) {
                    depth_ -= open_[k].emitted ? 1 : 0;
                }
                open_.resize(newSize);
                break;
            }
            if (it != open_.rbegin() &&
                (FormattingElements().contains(it->name) || ScopeElements().contains(it->name))) {
                break;
            }
            if (it == open_.rbegin() && FormattingElements().contains(it->name)) {
                break;
            }
        }
        if (emitted) {
            out_ += QStringLiteral("</") + name + QLatin1Char('>');
        }
    }

    static bool IsCell(const QString& name) {
        return name == QLatin1String("td") || name == QLatin1String("th");
    }

    static bool IsDefinition(const QString& name) {
        return name == QLatin1String("dt") || name == QLatin1String("dd");
    }

    // Counts an element to be written; false, and the page cut, past the bound.
    bool Count() {
        if (elements_ >= bounds_.maxElements) {
            cut_ = true;
            return false;
        }
        ++elements_;
        return true;
    }

    static qsizetype RawTextEnd(const QString& html, const QString& name, qsizetype from) {
        const QString closing = QStringLiteral("</") + name;
        for (qsizetype at = html.indexOf(closing, from, Qt::CaseInsensitive); at >= 0;
             at = html.indexOf(closing, at + 1, Qt::CaseInsensitive)) {
            const qsizetype next = at + closing.size();
            if (next >= html.size() || IsSpace(html[next]) || html[next] == QLatin1Char('/') ||
                html[next] == QLatin1Char('>')) {
                return at;
            }
        }
        return html.size();
    }

    static qsizetype SkipEndTag(const QString& html, qsizetype at) {
        Tag ignored;
        const qsizetype after = ReadTag(html, at + 2, ignored);
        return after < 0 ? html.size() : after;
    }

    static QString TagText(const Tag& tag) {
        QString text = QLatin1Char('<') + tag.name;
        int kept = 0;
        for (const Attribute& attribute : tag.attributes) {
            if (kept == kMaxAttributes || !KeptAttributes().contains(attribute.name)) {
                continue;
            }
            QString value = attribute.value;
            if (attribute.name == QLatin1String("style")) {
                if (value.contains(QLatin1Char('&'))) {
                    continue;  // character references would hide what the style says
                }
                value = BoundStyle(value);
            } else if (NumericAttributes().contains(attribute.name)) {
                if (value.contains(QLatin1Char('&'))) {
                    continue;
                }
                value = ClampNumbers(value, kMaxStyleNumber);
            } else if (attribute.name == QLatin1String("colspan") ||
                       attribute.name == QLatin1String("rowspan") ||
                       attribute.name == QLatin1String("span")) {
                if (value.contains(QLatin1Char('&'))) {
                    continue;
                }
                value = ClampNumbers(value, kMaxSpan);
            }
            value.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
            text += QLatin1Char(' ') + attribute.name + QStringLiteral("=\"") + value +
                    QLatin1Char('"');
            ++kept;
        }
        return text + QLatin1Char('>');
    }

    const PageBounds& bounds_;
    QString out_;
    std::vector<Open> open_;
    int depth_ = 0;
    int elements_ = 0;
    bool cut_ = false;
};

}  // namespace

const PageBounds& EntryPageBounds() {
    // Laying out costs litehtml about as much per character as parsing it, and both dwarf the
    // rest: 64 Ki characters (several times the longest entry of the dictionaries) lay out in
    // a fraction of a second; 128 open elements are far more than any entry nests, and keep
    // litehtml's recursion shallow.
    static const PageBounds bounds{64 * 1024, 1 << 20, 16 * 1024, 128, 8, 256};
    return bounds;
}

QString CutPageNote() {
    return QStringLiteral("[The entry is too long: only its beginning is shown.]");
}

std::string SanitizedPage(const QString& html, const PageBounds& bounds) {
    const bool cut = html.size() > bounds.maxCharacters;
    qsizetype length = cut ? bounds.maxCharacters : html.size();
    if (cut && length > 0 && html[length - 1].isHighSurrogate()) {
        --length;
    }
    return Bounder(bounds).Bound(cut ? html.left(length) : html, cut).toStdString();
}

}  // namespace vombra
