/*
 * Answers litehtml's container callbacks with Qt. Fonts become PageFont objects whose addresses
 * serve litehtml as handles, and they are cached by clamped face, size, weight, style and
 * decoration. The hdc of each draw call is the address of the QPainter that DrawingContext wraps.
 * Each draw callback clamps its page coordinates, skips work outside the painter's window, and
 * applies the clip stack that set_clip and del_clip keep. Images, imported style sheets, links and
 * custom elements are left out, and layout sees only the width given through SetClientWidth, with
 * a height of 0.
 */
#include "page/pagecontainer_p.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

namespace vombra {
namespace {

// Font sizes a page may ask for, in pixels: beyond them text is unreadable or a single glyph
// fills many screens.
constexpr int kMinFontPixels = 1;
constexpr int kMaxFontPixels = 200;
// Returned by get_default_font_size for text that names no size.
constexpr int kDefaultFontPixels = 16;
// Once this many fonts are cached, each new key gets a fresh font that is not kept, and
// delete_font frees it.
constexpr std::size_t kMaxKeptFonts = 64;
// A font's width cache is cleared whole when it reaches this size, not trimmed entry by entry.
constexpr std::size_t kMaxKeptWidths = 2048;

// What may be drawn reaches a little past the painter's window at most: a box of a huge page
// never becomes a huge fill.
constexpr int kDrawMargin = 16;

// 2^28 = 268435456: a clamped point plus a clamped size is at most 2^29, still far inside int.
constexpr long long kCoordinateLimit = 1LL << 28;

// Turns a CSS font-family list into Qt family names. Generic names map to Qt's generic families,
// and the hint comes from the first generic name met. For example, "Times New Roman", serif,
// monospace gives [Times New Roman, Serif, Monospace] with the Serif hint.
QStringList FontFamilies(const QString& faceList, QFont::StyleHint& hint) {
    QStringList families;
    hint = QFont::AnyStyle;
    for (QString family : faceList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        family = family.trimmed();
        if (family.size() >= 2 &&
            (family.front() == QLatin1Char('"') || family.front() == QLatin1Char('\''))) {
            // A leading quote drops the first and last characters; a bare pair of quotes leaves an
            // empty name, which is then skipped.
            family = family.mid(1, family.size() - 2).trimmed();
        }
        const QString generic = family.toLower();
        if (generic == QLatin1String("sans-serif")) {
            hint = hint == QFont::AnyStyle ? QFont::SansSerif : hint;
            families << QStringLiteral("Sans Serif");
        } else if (generic == QLatin1String("serif")) {
            hint = hint == QFont::AnyStyle ? QFont::Serif : hint;
            families << QStringLiteral("Serif");
        } else if (generic == QLatin1String("monospace")) {
            hint = hint == QFont::AnyStyle ? QFont::Monospace : hint;
            families << QStringLiteral("Monospace");
        } else if (!family.isEmpty()) {
            families << family;
        }
    }
    return families;
}

// Undoes DrawingContext: litehtml's hdc is the address of the caller's QPainter.
QPainter& PainterOf(litehtml::uint_ptr hdc) {
    return *reinterpret_cast<QPainter*>(hdc);
}

}  // namespace

// The handle is the PageFont's address. It is valid while fonts_ holds the font, or until
// delete_font frees a font that is not kept.
PageFont& PageFont::From(litehtml::uint_ptr handle) {
    return *reinterpret_cast<PageFont*>(handle);
}

litehtml::uint_ptr PageFont::Handle() {
    return reinterpret_cast<litehtml::uint_ptr>(this);
}

// Pass the result as the hdc of litehtml's draw; the painter must outlive that call.
litehtml::uint_ptr DrawingContext(QPainter& painter) {
    return reinterpret_cast<litehtml::uint_ptr>(&painter);
}

// The painter of one draw call, clipped to the clips that litehtml has set, and as it was
// before once the call is done.
class PageContainer::ClippedPainter {
public:
    // Each clip narrows the painter's clip in turn. An axis the clip does not bound spans the
    // whole window: over a window of 800x600, a clip valid only in x with box (10,20,100,5)
    // becomes (10,0,100,600).
    ClippedPainter(litehtml::uint_ptr hdc, const std::vector<Clip>& clips)
        : painter_(PainterOf(hdc))
        , clipped_(!clips.empty()) {
        if (!clipped_) {
            return;
        }
        painter_.save();
        const QRect window = painter_.window();
        for (const Clip& clip : clips) {
            QRect box = clip.box;
            if (!clip.horizontal) {
                box.setLeft(window.left());
                box.setRight(window.right());
            }
            if (!clip.vertical) {
                box.setTop(window.top());
                box.setBottom(window.bottom());
            }
            painter_.setClipRect(box.intersected(window), Qt::IntersectClip);
        }
    }
    // Restores only when the constructor saved, keeping save and restore paired.
    ~ClippedPainter() {
        if (clipped_) {
            painter_.restore();
        }
    }
    ClippedPainter(const ClippedPainter&) = delete;
    ClippedPainter& operator=(const ClippedPainter&) = delete;

    QPainter& operator*() const { return painter_; }
    QPainter* operator->() const { return &painter_; }

private:
    QPainter& painter_;
    const bool clipped_;
};

// Clamps each coordinate to ±kCoordinateLimit before narrowing it to int.
QPoint PagePoint(long long x, long long y) {
    return {static_cast<int>(std::clamp(x, -kCoordinateLimit, kCoordinateLimit)),
            static_cast<int>(std::clamp(y, -kCoordinateLimit, kCoordinateLimit))};
}

// Negative sizes become 0, so a rect with a width of -5 is empty rather than flipped.
QSize PageSize(long long width, long long height) {
    return {static_cast<int>(std::clamp(width, 0LL, kCoordinateLimit)),
            static_cast<int>(std::clamp(height, 0LL, kCoordinateLimit))};
}

QRect PageRect(long long x, long long y, long long width, long long height) {
    return {PagePoint(x, y), PageSize(width, height)};
}

QRect PageRect(const litehtml::position& position) {
    return PageRect(position.x, position.y, position.width, position.height);
}

// Alpha is kept, so a transparent colour draws nothing.
QColor ToQColor(const litehtml::web_color& color) {
    return QColor(color.red, color.green, color.blue, color.alpha);
}

// The cursor reads "auto" until litehtml calls set_cursor.
PageContainer::PageContainer()
    : cursor_(QStringLiteral("auto")) {}

PageContainer::~PageContainer() = default;

// Feeds get_client_rect and get_media_features, so a new width only takes effect at litehtml's
// next layout.
void PageContainer::SetClientWidth(int width) {
    clientWidth_ = width;
}

const QString& PageContainer::Cursor() const {
    return cursor_;
}

// topLeft is the top of the text, and the baseline lies one ascent below it. The decoration lines
// are filled bands. For example, with a top of 100, an ascent of 12, an underlinePos of 2 and a
// thickness of 1, the baseline is 112 and the underline band starts at 113.5.
void PageContainer::DrawText(QPainter& painter, const PageFont& font, const QString& text,
                             const QPointF& topLeft, const QColor& color) {
    const qreal baseline = topLeft.y() + font.metrics.ascent();
    painter.setFont(font.font);
    painter.setPen(color);
    painter.drawText(QPointF(topLeft.x(), baseline), text);
    if (font.decoration == litehtml::font_decoration_none) {
        return;
    }
    // Drawn here rather than by QFont's own decorations: litehtml draws the spaces between
    // words as texts of their own, which Qt leaves undecorated, and Qt's lines come out
    // thinner and elsewhere than the metrics' own.
    const qreal width = font.metrics.horizontalAdvance(text);
    const qreal thickness = std::max<qreal>(1.0, font.metrics.lineWidth());
    const auto line = [&](qreal y) {
        painter.fillRect(QRectF(topLeft.x(), y, width, thickness), color);
    };
    if ((font.decoration & litehtml::font_decoration_underline) != 0) {
        line(baseline + std::max<qreal>(1.0, font.metrics.underlinePos()) - thickness / 2);
    }
    if ((font.decoration & litehtml::font_decoration_linethrough) != 0) {
        line(baseline - font.metrics.strikeOutPos() - thickness / 2);
    }
    if ((font.decoration & litehtml::font_decoration_overline) != 0) {
        line(topLeft.y());
    }
}

// Sizes are clamped to 1..200 and weights to 100..900 before they form the key, so sizes 300 and
// 500 share one font. A cached font is returned as is, with no new object.
litehtml::uint_ptr PageContainer::create_font(const litehtml::tchar_t* faceName, int size,
                                              int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
    const FontKey key{QString::fromUtf8(faceName), std::clamp(size, kMinFontPixels, kMaxFontPixels),
                      std::clamp(weight, 100, 900), italic == litehtml::fontStyleItalic ? 1 : 0,
                      decoration};
    PageFont* made = nullptr;
    if (const auto known = fonts_.find(key); known != fonts_.end()) {
        made = known->second.get();
    } else {
        QFont font;
        QFont::StyleHint hint = QFont::AnyStyle;
        const QStringList families = FontFamilies(std::get<0>(key), hint);
        if (!families.isEmpty()) {
            font.setFamilies(families);
        }
        font.setStyleHint(hint);
        font.setPixelSize(std::get<1>(key));
        font.setWeight(static_cast<QFont::Weight>(std::get<2>(key)));
        font.setItalic(std::get<3>(key) != 0);
        // A font that is not kept still gets its own handle; the document owns it until
        // delete_font.
        const bool kept = fonts_.size() < kMaxKeptFonts;
        auto owned = std::make_unique<PageFont>(font, decoration, kept);
        made = owned.get();
        if (kept) {
            fonts_.emplace(key, std::move(owned));
        } else {
            owned.release();  // the document's own: delete_font deletes it
        }
    }
    if (fm != nullptr) {
        fm->ascent = static_cast<int>(std::ceil(made->metrics.ascent()));
        fm->descent = static_cast<int>(std::ceil(made->metrics.descent()));
        fm->height = std::max(fm->ascent + fm->descent,
                              static_cast<int>(std::lround(made->metrics.lineSpacing())));
        fm->x_height = static_cast<int>(std::lround(made->metrics.xHeight()));
        // A decorated font asks litehtml to draw the spaces too, so that DrawText can underline or
        // strike them.
        fm->draw_spaces = (decoration & (litehtml::font_decoration_underline |
                                         litehtml::font_decoration_linethrough |
                                         litehtml::font_decoration_overline)) != 0;
    }
    return made->Handle();
}

// Kept fonts stay owned by fonts_ and are reused by later create_font calls, so only the ones that
// are not kept are deleted here.
void PageContainer::delete_font(litehtml::uint_ptr hFont) {
    PageFont& font = PageFont::From(hFont);
    if (!font.kept) {
        delete &font;
    }
}

// Widths are cached per font, keyed by the UTF-8 text, and rounded up so that laid-out boxes never
// clip a glyph.
int PageContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) {
    PageFont& font = PageFont::From(hFont);
    const std::string word(text);
    if (const auto known = font.widths.find(word); known != font.widths.end()) {
        return known->second;
    }
    if (font.widths.size() >= kMaxKeptWidths) {
        font.widths.clear();
    }
    const int width =
        static_cast<int>(std::ceil(font.metrics.horizontalAdvance(QString::fromUtf8(text))));
    font.widths.emplace(word, width);
    return width;
}

void PageContainer::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text,
                              litehtml::uint_ptr hFont, litehtml::web_color color,
                              const litehtml::position& pos) {
    // The size is at least 1x1 so that even an empty box is tested against the window.
    const QRect box = PageRect(pos.x, pos.y, std::max(pos.width, 1), std::max(pos.height, 1));
    if (!box.intersects(PainterOf(hdc).window())) {
        return;
    }
    const PageFont& font = PageFont::From(hFont);
    // Puts the baseline one descent above the box's bottom edge. With y 100, height 20, descent
    // 3.2 (rounded up to 4) and ascent 12.5, the top is 103.5 and the baseline is 116.
    const QPointF topLeft(box.left(), box.top() + box.height() - std::ceil(font.metrics.descent()) -
                                          font.metrics.ascent());
    const ClippedPainter painter(hdc, clips_);
    DrawText(*painter, font, QString::fromUtf8(text), topLeft, ToQColor(color));
}

// 96 pixels to 72 points, so 12pt gives 16px; the clamp keeps the product inside int.
int PageContainer::pt_to_px(int pt) const {
    return static_cast<int>(std::lround(std::clamp(pt, -100000, 100000) * 96.0 / 72.0));
}

int PageContainer::get_default_font_size() const {
    return kDefaultFontPixels;
}

const litehtml::tchar_t* PageContainer::get_default_font_name() const {
    // FontFamilies turns this into the family Serif with the Serif hint.
    return "serif";
}

// Only circle, disc and square markers are drawn here; other marker types draw nothing.
void PageContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    const QRect box = PageRect(marker.pos)
                          .intersected(PainterOf(hdc).window().adjusted(-kDrawMargin, -kDrawMargin,
                                                                        kDrawMargin, kDrawMargin));
    if (box.isEmpty()) {
        return;
    }
    const QColor color = ToQColor(marker.color);
    const ClippedPainter painter(hdc, clips_);
    // Its own save, since ClippedPainter saves only when clips are set, and the pen, brush and
    // hint must not leak into later calls.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (marker.marker_type) {
        case litehtml::list_style_type_circle:
            painter->setPen(color);
            painter->setBrush(Qt::NoBrush);
            // A half-pixel inset keeps the pen's stroke inside the marker box.
            painter->drawEllipse(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
            break;
        case litehtml::list_style_type_disc:
            painter->setPen(Qt::NoPen);
            painter->setBrush(color);
            painter->drawEllipse(box);
            break;
        case litehtml::list_style_type_square:
            painter->fillRect(box, color);
            break;
        default:
            break;
    }
    painter->restore();
}

// No image is ever fetched.
void PageContainer::load_image(const litehtml::tchar_t* /*src*/,
                               const litehtml::tchar_t* /*baseurl*/, bool /*redraw_on_ready*/) {}

void PageContainer::get_image_size(const litehtml::tchar_t* /*src*/,
                                   const litehtml::tchar_t* /*baseurl*/, litehtml::size& sz) {
    // Every image measures 0x0 and takes no space in the layout.
    sz.width = 0;
    sz.height = 0;
}

void PageContainer::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) {
    if (bg.color.alpha == 0) {
        return;
    }
    const QRect window =
        PainterOf(hdc).window().adjusted(-kDrawMargin, -kDrawMargin, kDrawMargin, kDrawMargin);
    // The root background fills the whole window plus the margin, wherever its clip box lies.
    const QRect box = bg.is_root ? window : PageRect(bg.clip_box).intersected(window);
    if (!box.isEmpty()) {
        const ClippedPainter painter(hdc, clips_);
        painter->fillRect(box, ToQColor(bg.color));
    }
}

// Each side is drawn as a solid band, whatever its style, and border radii are ignored. Widths are
// cut to the box, so a top width of 20 on a box 10 high fills a band 10 high.
void PageContainer::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                 const litehtml::position& draw_pos, bool /*root*/) {
    const ClippedPainter painter(hdc, clips_);
    const QRect window =
        painter->window().adjusted(-kDrawMargin, -kDrawMargin, kDrawMargin, kDrawMargin);
    const auto side = [&](const litehtml::border& border, const QRect& box) {
        if (border.width <= 0 || border.style == litehtml::border_style_none ||
            border.style == litehtml::border_style_hidden || border.color.alpha == 0) {
            return;
        }
        const QRect shown = box.intersected(window);
        if (!shown.isEmpty()) {
            painter->fillRect(shown, ToQColor(border.color));
        }
    };
    const QRect box = PageRect(draw_pos);
    const int left = std::min(borders.left.width, box.width());
    const int right = std::min(borders.right.width, box.width());
    const int top = std::min(borders.top.width, box.height());
    const int bottom = std::min(borders.bottom.width, box.height());
    side(borders.top, QRect(box.left(), box.top(), box.width(), top));
    // QRect::bottom() is top + height - 1, so adding 1 gives the outer edge.
    side(borders.bottom, QRect(box.left(), box.bottom() + 1 - bottom, box.width(), bottom));
    side(borders.left, QRect(box.left(), box.top(), left, box.height()));
    side(borders.right, QRect(box.right() + 1 - right, box.top(), right, box.height()));
}

void PageContainer::set_caption(const litehtml::tchar_t* /*caption*/) {}

void PageContainer::set_base_url(const litehtml::tchar_t* /*base_url*/) {}

void PageContainer::link(const std::shared_ptr<litehtml::document>& /*doc*/,
                         const litehtml::element::ptr& /*el*/) {}

void PageContainer::on_anchor_click(const litehtml::tchar_t* /*url*/,
                                    const litehtml::element::ptr& /*el*/) {}

// Stored trimmed and lowercased, and read back through Cursor().
void PageContainer::set_cursor(const litehtml::tchar_t* cursor) {
    cursor_ = QString::fromUtf8(cursor).trimmed().toLower();
}

// Capitalize uppercases only the first character of the text it is given. Transforms other than
// these three return before converting the text.
void PageContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    QString shown = QString::fromUtf8(text.c_str());
    switch (tt) {
        case litehtml::text_transform_uppercase:
            shown = shown.toUpper();
            break;
        case litehtml::text_transform_lowercase:
            shown = shown.toLower();
            break;
        case litehtml::text_transform_capitalize:
            if (!shown.isEmpty()) {
                shown = shown.left(1).toUpper() + shown.mid(1);
            }
            break;
        default:
            return;
    }
    text = shown.toStdString();
}

void PageContainer::import_css(litehtml::tstring& text, const litehtml::tstring& /*url*/,
                               litehtml::tstring& /*baseurl*/) {
    // An imported sheet becomes empty text, so @import adds no rules.
    text.clear();
}

void PageContainer::set_clip(const litehtml::position& pos,
                             const litehtml::border_radiuses& /*bdr_radius*/, bool valid_x,
                             bool valid_y) {
    // valid_x and valid_y become the clip's horizontal and vertical flags, which ClippedPainter
    // reads; the radii are dropped.
    clips_.push_back({PageRect(pos), valid_x, valid_y});
}

void PageContainer::del_clip() {
    // A del_clip with no matching set_clip is ignored.
    if (!clips_.empty()) {
        clips_.pop_back();
    }
}

void PageContainer::get_client_rect(litehtml::position& client) const {
    // A height of 0, matching the media height, so only the width steers layout.
    client = litehtml::position(0, 0, clientWidth_, 0);
}

std::shared_ptr<litehtml::element> PageContainer::create_element(
    const litehtml::tchar_t* /*tag_name*/, const litehtml::string_map& /*attributes*/,
    const std::shared_ptr<litehtml::document>& /*doc*/) {
    // Null adds no element of its own; litehtml makes every element itself.
    return nullptr;
}

// The resolution of 96 matches the 96/72 ratio of pt_to_px.
void PageContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = clientWidth_;
    media.height = 0;
    media.device_width = clientWidth_;
    media.device_height = 0;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void PageContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

litehtml::tstring PageContainer::resolve_color(const litehtml::tstring& color) const {
    // Colours written as bare hexadecimal digits are read as browsers read them in old pages.
    static const QRegularExpression bareHex(QStringLiteral("^(?:[0-9a-fA-F]{3}){1,2}$"));
    // For example, abc becomes #abc and 12ab9f becomes #12ab9f, while any other unknown name
    // yields an empty string.
    if (bareHex.match(QString::fromStdString(color)).hasMatch()) {
        return "#" + color;
    }
    return {};
}

}  // namespace vombra
