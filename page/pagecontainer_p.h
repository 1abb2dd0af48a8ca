#pragma once

// The page library's own: included by the library and the entry pane (toolkit/webbrowser*)
// alone (and their tests).

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <litehtml.h>

class QPainter;

namespace vombra {

// A font made for a page: the font, its metrics, the decorations drawn with its text, and the
// widths of words measured with it. litehtml holds it as a handle; a font that the container keeps
// for later pages is the container's, any other is the document's that asked for it, which deletes
// it through the container.
struct PageFont {
    PageFont(const QFont& shape, unsigned decorations, bool keptByContainer)
        : font(shape)
        , metrics(shape)
        , decoration(decorations)
        , kept(keptByContainer) {}

    // The font that a handle from PageContainer::create_font stands for.
    static PageFont& From(litehtml::uint_ptr handle);
    litehtml::uint_ptr Handle();

    QFont font;
    QFontMetricsF metrics;
    unsigned decoration = litehtml::font_decoration_none;
    bool kept = false;
    // Widths of words measured with this font: shaping a word costs more than laying it out,
    // and entries repeat their words.
    std::unordered_map<std::string, int> widths;
};

// The drawing context that a document draws into through PageContainer: the painter.
//     document->draw(DrawingContext(painter), -scrollX, -scrollY, &clip);
litehtml::uint_ptr DrawingContext(QPainter& painter);

// Draws litehtml's page with a QPainter, the drawing context that litehtml hands to each draw
// call (DrawingContext), in device-independent pixels. It loads nothing: style sheets, images
// and fonts a page names answer with nothing. Values the page gives are kept in a sane range
// here (font sizes, what is drawn) so that no page can ask for an absurd amount of work.
class PageContainer : public litehtml::document_container {
public:
    PageContainer();
    virtual ~PageContainer();

    void SetClientWidth(int width);
    // The cursor the page asked for last, as its CSS name ("auto" by default).
    const QString& Cursor() const;

    // Draws `text` with a page's font and its decorations, with its top left at `topLeft`.
    static void DrawText(QPainter& painter, const PageFont& font, const QString& text,
                         const QPointF& topLeft, const QColor& color);

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr hFont,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                    bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                        litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                      const litehtml::position& draw_pos, bool root) override;
    void set_caption(const litehtml::tchar_t* caption) override;
    void set_base_url(const litehtml::tchar_t* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc,
              const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t* url, const litehtml::element::ptr& el) override;
    void set_cursor(const litehtml::tchar_t* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url,
                    litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius,
                  bool valid_x, bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(
        const litehtml::tchar_t* tag_name, const litehtml::string_map& attributes,
        const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    litehtml::tstring resolve_color(const litehtml::tstring& color) const override;

private:
    using FontKey = std::tuple<QString, int, int, int, unsigned>;

    // Fonts outlive the documents that made them, so that a new page finds them made: they are
    // costly to make. A page asking for very many kinds gets the ones beyond the bound made
    // for it alone.
    std::map<FontKey, std::unique_ptr<PageFont>> fonts_;

    // A clip that litehtml set for what it draws next, until it deletes it again.
    struct Clip {
        QRect box;
        bool horizontal = true;  // false: the clip spans the painter's window across
        bool vertical = true;    // false: and from top to bottom
    };
    class ClippedPainter;

    // litehtml sets and deletes clips between draw calls, which alone carry the painter: each
    // draw applies the clips set.
    std::vector<Clip> clips_;
    int clientWidth_ = 0;
    QString cursor_;
};

// The colour of a litehtml colour value.
QColor ToQColor(const litehtml::web_color& color);

// litehtml's coordinates kept in a range where the sums that QRect and QPoint make of them
// cannot overflow: absurd sizes in a page can make litehtml's own sums wrap around.
QPoint PagePoint(long long x, long long y);
QSize PageSize(long long width, long long height);
QRect PageRect(long long x, long long y, long long width, long long height);
QRect PageRect(const litehtml::position& position);

}  // namespace vombra
