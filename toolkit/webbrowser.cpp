/*
 * Shows one HTML page at a time, with all of its state in a private Page struct. WritePage only
 * stores the HTML. Prepare later parses it with CreatePageDocument and lays it out for the
 * viewport's width, building the PageTextMap through which every text, selection and geometry
 * query goes. The selection is held as two TextPoints and turned into offsets through that map.
 * Mouse events update the gesture state, and a left click without a drag looks for folding calls
 * through FoldAt, which rewrites inline styles and lays the page out again. Accessibility events
 * are sent only while QAccessible is active.
 */
#include "toolkit/webbrowser.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>

#include "page/pagecontainer_p.h"
#include "page/pagedocument_p.h"
#include "page/pagesanitizer.h"
#include "page/pagetextmap_p.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {
namespace {

// Pixels that one single step of either scroll bar moves.
constexpr int kScrollStep = 20;

// The ids that a folding call may name: letters, digits, '-' and '_', so that "#" and the id is
// a CSS selector of that id alone.
constexpr QLatin1String kFoldId("[A-Za-z0-9_-]*");

// The first element whose id is exactly `id`, or nullptr. litehtml's id selector matches ids of
// any letter case: of the elements it finds, the first with the very id counts.
litehtml::element::ptr ElementWithId(litehtml::element& root, const std::string& id) {
    // The id has only kFoldId's characters, so "#" plus the id selects by that id alone. If the id
    // is "Sec1", the search may also return an element whose id is "sec1", and the loop skips that
    // one.
    for (const litehtml::element::ptr& element : root.select_all("#" + id)) {
        const char* own = element->get_attr("id");
        if (own != nullptr && id == own) {
            return element;
        }
    }
    return nullptr;
}

}  // namespace

// Reached through a pointer, so const methods such as Prepare and LayOut can still parse and lay
// out the page.
struct TWebBrowser::Page {
    PageContainer container;
    // A written page waits in `written` until it is first painted or asked about; a page
    // written over before that is never parsed.
    QString written;
    // Set by WritePage and cleared by Prepare, so an empty written page still gets parsed once.
    bool parsePending = false;
    // Keeps at most one queued Prepare pending, so a burst of writes posts only one.
    bool preparePosted = false;
    // Null while a page waits to be parsed, and every user checks for that.
    litehtml::document::ptr document;
    PageTextMap text;
    // -1 means the page is laid out for no width. LayOut uses a width of at least 1, so -1 never
    // counts as current.
    int laidOutWidth = -1;

    // The selection runs from the anchor to the focus; empty when they meet.
    TextPoint anchor;
    TextPoint focus;

    // An empty name turns folding off in FoldAt.
    QString foldingFunction;
    // Rebuilt by SetFoldingFunction, and its first capture is the id.
    QRegularExpression foldCall;
    // The style attribute each folded element had when it was written.
    std::unordered_map<const litehtml::element*, std::string> writtenStyles;

    // Becomes null by itself if the menu is deleted elsewhere, since the view does not own it.
    QPointer<QMenu> popupMenu;

    // What the left button has done so far.
    struct Gesture {
        // From a press that selects until its release.
        bool selecting = false;
        QPoint pressPoint;
        bool dragged = false;
        // The last double click: a click soon after it, at the same place, is a triple click.
        QPoint doubleClickPoint;
        // -1 when no double click is pending. Every left press resets it, so only the press right
        // after a double click can count as a triple click.
        qint64 doubleClickTime = -1;
    };
    Gesture gesture;
};

// Starts with an empty page waiting to be parsed and a folding pattern built for the empty name.
// The background is not auto-filled because paintEvent fills it white itself.
TWebBrowser::TWebBrowser(QWidget* parent)
    : QAbstractScrollArea(parent)
    , page_(new Page) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    SetFoldingFunction(QString());
    WritePage(QString());
}

// Defined here, where Page is complete, as the unique_ptr of it needs.
TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::WritePage(const QString& html) {
    // A screen reader is told the text that went and the text that came, which costs the parse.
    const bool announce = QAccessible::isActive();
    // Read before anything is cleared, because PageText may still parse the old pending page.
    const QString before = announce ? PageText() : QString();
    page_->text.Clear();
    page_->writtenStyles.clear();
    page_->anchor = page_->focus = TextPoint();
    page_->gesture.selecting = false;
    page_->document = nullptr;
    page_->written = html;
    page_->parsePending = true;
    page_->laidOutWidth = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    if (announce) {
        // NotifyTextChanged reads PageText and so parses the new page at once, which is why no
        // Prepare is queued on this path. A hidden view queues none either, and showEvent prepares
        // it.
        NotifyTextChanged(before);
    } else if (isVisible() && !page_->preparePosted) {
        // Parsed after the events already queued, such as the rest of a held-down key's
        // repeats, and before the paint, so that the scroll bars settle before anything is
        // drawn.
        page_->preparePosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                page_->preparePosted = false;
                Prepare();
            },
            Qt::QueuedConnection);
    }
}

// Parses at most once per write. LayOut then returns early if the page is already laid out for the
// current width, so calling this again is cheap.
void TWebBrowser::Prepare() const {
    if (page_->parsePending) {
        page_->parsePending = false;
        page_->document = CreatePageDocument(page_->written, page_->container);
        // The document now holds the page, so the source text is dropped.
        page_->written.clear();
    }
    LayOut();
}

const PageTextMap& TWebBrowser::TextMap() const {
    Prepare();
    return page_->text;
}

int TWebBrowser::MostCharactersLaidOut() {
    return EntryPageBounds().maxCharacters;
}

// For the name "pod_cat", the pattern matches "pod_cat('x1');" with optional surrounding spaces
// and an optional semicolon, capturing x1. The name is escaped so that its characters match
// literally, and only single-quoted ids are accepted.
void TWebBrowser::SetFoldingFunction(const QString& name) {
    page_->foldingFunction = name;
    page_->foldCall = QRegularExpression(QStringLiteral("^\\s*%1\\('(%2)'\\);?\\s*$")
                                             .arg(QRegularExpression::escape(name), kFoldId));
}

QString TWebBrowser::SelectedText() const {
    const auto [from, to] = SelectionRange();
    return TextMap().Text().mid(from, to - from);
}

QString TWebBrowser::PageText() const {
    return TextMap().Text();
}

void TWebBrowser::SelectAll() {
    const int length = static_cast<int>(TextMap().Text().size());
    Select(0, length);
}

// An empty box gives a null rectangle. Any other box is moved from page coordinates to viewport
// coordinates by the scroll offset.
QRect TWebBrowser::RangeRect(int from, int to) const {
    const QRect box = TextMap().TextBox(from, to);
    return box.isEmpty() ? QRect() : box.translated(-ScrollOffset());
}

int TWebBrowser::CharacterAt(const QPoint& viewportPoint) const {
    return TextMap().CharacterAt(PagePoint(viewportPoint));
}

// IndexOf is negative when the focus point is not in the map, for example after WritePage resets
// it, and that case gives 0.
int TWebBrowser::CaretOffset() const {
    return std::max(TextMap().IndexOf(page_->focus), 0);
}

// Brings the box's top to the top of the viewport. The horizontal bar stays at 0 if the box starts
// within one viewport width: in a 400-pixel viewport, a box at x 350 scrolls to 0, and one at x
// 900 scrolls to 900.
void TWebBrowser::ScrollToRange(int from, int to) {
    const QRect box = TextMap().TextBox(from, to);
    if (!box.isEmpty()) {
        verticalScrollBar()->setValue(box.top());
        horizontalScrollBar()->setValue(box.left() < viewport()->width() ? 0 : box.left());
    }
}

QMenu* TWebBrowser::PopupMenu() const {
    return page_->popupMenu;
}

void TWebBrowser::SetPopupMenu(QMenu* menu) {
    page_->popupMenu = menu;
}

// If either end is not in the current map, the range is empty. Otherwise the ends are put in
// order, so an anchor of 8 and a focus of 3 give [3, 8).
std::pair<int, int> TWebBrowser::SelectionRange() const {
    const PageTextMap& text = TextMap();
    const int anchor = text.IndexOf(page_->anchor);
    const int focus = text.IndexOf(page_->focus);
    if (anchor < 0 || focus < 0) {
        return {0, 0};
    }
    return {std::min(anchor, focus), std::max(anchor, focus)};
}

// Only the ordered range is compared. Select(5, 2) after Select(2, 5) swaps the caret's end but
// causes no repaint and no event.
void TWebBrowser::Select(int anchor, int focus) {
    const auto before = SelectionRange();
    const PageTextMap& text = TextMap();
    page_->anchor = text.PointOf(anchor);
    page_->focus = text.PointOf(focus);
    const auto after = SelectionRange();
    if (after != before) {
        viewport()->update();
        NotifySelectionChanged();
    }
}

void TWebBrowser::CopySelection() const {
    const QString selected = SelectedText();
    if (!selected.isEmpty()) {
        QApplication::clipboard()->setText(selected);
    }
}

QPoint TWebBrowser::ScrollOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The sum is made in long long so that a far viewport point plus the scroll offset cannot overflow
// int before the free PagePoint receives it.
QPoint TWebBrowser::PagePoint(const QPoint& viewportPoint) const {
    const QPoint offset = ScrollOffset();
    return vombra::PagePoint(static_cast<long long>(viewportPoint.x()) + offset.x(),
                             static_cast<long long>(viewportPoint.y()) + offset.y());
}

// Order matters here: the container learns the width before render, the text map is rebuilt from
// the boxes just laid out, and only then are the scroll bars sized.
void TWebBrowser::LayOut() const {
    const int width = std::max(viewport()->width(), 1);
    if (page_->document == nullptr || width == page_->laidOutWidth) {
        return;
    }
    page_->laidOutWidth = width;
    page_->container.SetClientWidth(width);
    page_->document->render(width);
    page_->text.Build(page_->document->root());
    UpdateScrollBars();
}

// Used after styles change at the same width, as folding and hovering do, since LayOut alone would
// return early.
void TWebBrowser::ReLayOut() {
    page_->laidOutWidth = -1;
    LayOut();
    viewport()->update();
}

void TWebBrowser::UpdateScrollBars() const {
    const QSize shown = viewport()->size();
    // litehtml's own sums can make a page's size absurd: it is kept in the range of the boxes,
    // so that scrolling by it moves no box out of int.
    const QSize size = page_->document != nullptr
                           ? PageSize(page_->document->width(), page_->document->height())
                           : QSize(0, 0);
    // A page 1500 pixels tall in a 400-pixel viewport scrolls over 0 to 1100, and a page shorter
    // than the viewport does not scroll.
    verticalScrollBar()->setRange(0, std::max(0, size.height() - shown.height()));
    verticalScrollBar()->setPageStep(std::max(shown.height(), 1));
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - shown.width()));
    horizontalScrollBar()->setPageStep(std::max(shown.width(), 1));
}

// Toggles one element between hidden and shown without laying the page out, so FoldAt can fold
// several ids and lay out once.
void TWebBrowser::Fold(const QString& id) {
    // Only an id of the folding call's form reaches the selector.
    static const QRegularExpression foldId(QRegularExpression::anchoredPattern(QString(kFoldId)));
    Prepare();
    if (page_->document == nullptr || id.isEmpty() || !foldId.match(id).hasMatch()) {
        return;
    }
    const litehtml::element::ptr found = ElementWithId(*page_->document->root(), id.toStdString());
    if (found == nullptr) {
        return;
    }
    litehtml::element* element = found.get();
    auto written = page_->writtenStyles.find(element);
    // The style as written is recorded on the first fold only, so later folds build on it rather
    // than on their own output.
    if (written == page_->writtenStyles.end()) {
        const char* style = element->get_attr("style");
        written = page_->writtenStyles.emplace(element, style != nullptr ? style : "").first;
    }
    litehtml::style inlineStyle;
    const char* style = element->get_attr("style");
    inlineStyle.add(style != nullptr ? style : "", nullptr, element);
    const char* display = inlineStyle.get_property("display");
    // Only the inline style is read, so an element hidden by a style sheet alone counts as shown
    // and its first fold writes display:none.
    const bool hidden = display != nullptr && std::string(display) == "none";
    // With a written style of "color:red", the first fold gives "color:red;display:none" and the
    // next gives "color:red;display:block". The attribute never grows.
    const std::string changed = written->second + (hidden ? ";display:block" : ";display:none");
    element->set_attr("style", changed.c_str());
    element->refresh_styles();
    element->parse_styles(true);
}

// Walks from the element under the point up through every ancestor, collecting each onclick that
// matches foldCall. An id named by two of them is toggled twice and ends as it was.
bool TWebBrowser::FoldAt(const QPoint& pagePoint, const QPoint& viewportPoint) {
    Prepare();
    if (page_->document == nullptr || page_->foldingFunction.isEmpty()) {
        return false;
    }
    litehtml::element::ptr target = page_->document->root()->get_element_by_point(
        pagePoint.x(), pagePoint.y(), viewportPoint.x(), viewportPoint.y());
    if (target == nullptr) {
        return false;
    }
    QStringList ids;
    for (litehtml::element* element = target.get(); element != nullptr;
         element = element->parent().get()) {
        const char* handler = element->get_attr("onclick");
        if (handler == nullptr) {
            continue;
        }
        const QRegularExpressionMatch call = page_->foldCall.match(QString::fromUtf8(handler));
        if (call.hasMatch()) {
            ids << call.captured(1);
        }
    }
    for (const QString& id : ids) {
        Fold(id);
    }
    if (ids.isEmpty()) {
        return false;
    }
    // Taken before ReLayOut rebuilds the text map, since folded text shifts the offsets.
    const auto selectedBefore = SelectionRange();
    const QString textBefore = PageText();
    ReLayOut();
    if (SelectionRange() != selectedBefore) {
        NotifySelectionChanged();
    }
    NotifyTextChanged(textBefore);
    return true;
}

// Lets litehtml apply hover styles and lays the page out again when it reports a change. The shape
// then follows the cursor value the container last received, and "auto" shows an I-beam only over
// a non-empty text run.
void TWebBrowser::UpdateCursor(const QPoint& viewportPoint) {
    Prepare();
    if (page_->document == nullptr) {
        return;
    }
    const QPoint point = PagePoint(viewportPoint);
    litehtml::position::vector redraw;
    if (page_->document->on_mouse_over(point.x(), point.y(), viewportPoint.x(), viewportPoint.y(),
                                       redraw)) {
        ReLayOut();
    }
    const QString& cursor = page_->container.Cursor();
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (cursor == QLatin1String("pointer")) {
        shape = Qt::PointingHandCursor;
    } else if (cursor == QLatin1String("text")) {
        shape = Qt::IBeamCursor;
    } else if (cursor == QLatin1String("auto")) {
        for (const PageTextMap::Run& run : page_->text.Runs()) {
            if (run.end > run.start && run.box.contains(point)) {
                shape = Qt::IBeamCursor;
                break;
            }
        }
    }
    if (viewport()->cursor().shape() != shape) {
        viewport()->setCursor(shape);
    }
}

// Draws the page at the scroll offset, then repaints each selected run in the highlight colours
// over it. Runs outside the selection, runs with font 0 and line-break runs are skipped.
void TWebBrowser::paintEvent(QPaintEvent* /*event*/) {
    Prepare();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::white);
    if (page_->document == nullptr) {
        return;
    }
    const QPoint offset = ScrollOffset();
    const litehtml::position clip(0, 0, viewport()->width(), viewport()->height());
    page_->document->draw(DrawingContext(painter), -offset.x(), -offset.y(), &clip);

    const auto [from, to] = SelectionRange();
    if (from == to) {
        return;
    }
    const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
    const QRect shown = viewport()->rect();
    for (const PageTextMap::Run& run : page_->text.Runs()) {
        if (run.end <= from || run.start >= to || run.font == 0 ||
            run.text == QLatin1String("\n")) {
            continue;
        }
        // RangeBox takes offsets within the run: for a run over 10 to 20 and a selection over 15
        // to 30, it gets 5 to 10.
        const QRect box = page_->text
                              .RangeBox(run, std::max(from, run.start) - run.start,
                                        std::min(to, run.end) - run.start)
                              .translated(-offset);
        if (!box.intersects(shown)) {
            continue;
        }
        painter.save();
        painter.setClipRect(box.intersected(shown));
        painter.fillRect(box, highlight);
        // The whole run is drawn at its own origin but clipped to the selected part, so the glyphs
        // land where the page drew them.
        PageContainer::DrawText(painter, PageFont::From(run.font), run.text,
                                run.box.topLeft() - offset, highlightedText);
        painter.restore();
    }
}

void TWebBrowser::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // LayOut returns early if the width is unchanged, but the scroll ranges are always recomputed
    // because the height may have changed.
    LayOut();
    UpdateScrollBars();
}

void TWebBrowser::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // A page written while the view was hidden is parsed here.
    Prepare();
}

// Nothing is moved pixel by pixel: the whole viewport is repainted with the new offset.
void TWebBrowser::scrollContentsBy(int /*dx*/, int /*dy*/) {
    viewport()->update();
}

void TWebBrowser::mousePressEvent(QMouseEvent* event) {
    // The page takes every button: other ones do nothing on it.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const PageTextMap& text = TextMap();
    const int index = text.IndexAt(PagePoint(point));
    page_->gesture.pressPoint = point;
    page_->gesture.dragged = false;
    // A triple click is a press within the double-click interval of the last double click and
    // within the drag distance of its point.
    const bool tripleClick =
        page_->gesture.doubleClickTime >= 0 &&
        event->timestamp() - static_cast<quint64>(page_->gesture.doubleClickTime) <=
            static_cast<quint64>(QApplication::doubleClickInterval()) &&
        (point - page_->gesture.doubleClickPoint).manhattanLength() <=
            QApplication::startDragDistance();
    page_->gesture.doubleClickTime = -1;
    if (tripleClick) {
        const auto [from, to] = text.ParagraphAt(index);
        Select(from, to);
        page_->gesture.selecting = false;
        return;
    }
    // Shift extends the selection from the existing anchor, or from the press point if there is no
    // anchor in the map.
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        const int anchor = text.IndexOf(page_->anchor);
        Select(anchor < 0 ? index : anchor, index);
    } else {
        Select(index, index);
    }
    page_->gesture.selecting = true;
}

void TWebBrowser::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (page_->gesture.selecting && (event->buttons() & Qt::LeftButton) != 0) {
        if ((point - page_->gesture.pressPoint).manhattanLength() >=
            QApplication::startDragDistance()) {
            // Once set, this stays true for the rest of the press.
            page_->gesture.dragged = true;
        }
        if (page_->gesture.dragged) {
            // Dragging past an edge scrolls the page on.
            const int height = viewport()->height();
            if (point.y() < 0 || point.y() >= height) {
                // With a 300-pixel viewport, a point at y 310 scrolls 11 pixels down, and one at y
                // -4 scrolls 4 pixels up, clamped to the bar's range.
                const long long past = point.y() < 0 ? point.y() : point.y() - height + 1LL;
                verticalScrollBar()->setValue(static_cast<int>(
                    std::clamp(verticalScrollBar()->value() + past,
                               static_cast<long long>(verticalScrollBar()->minimum()),
                               static_cast<long long>(verticalScrollBar()->maximum()))));
            }
            const PageTextMap& text = TextMap();
            Select(text.IndexOf(page_->anchor), text.IndexAt(PagePoint(point)));
        }
    }
    // Runs on every move, pressed or not, since mouse tracking is on.
    UpdateCursor(point);
}

void TWebBrowser::mouseReleaseEvent(QMouseEvent* event) {
    // The page takes every button: other ones do nothing on it.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A release after a drag ends a selection. Any other release, including one after a double or
    // triple click that cleared selecting, counts as a click and may fold.
    const bool click = page_->gesture.selecting ? !page_->gesture.dragged : true;
    page_->gesture.selecting = false;
    if (click) {
        const QPoint point = event->position().toPoint();
        FoldAt(PagePoint(point), point);
    }
}

void TWebBrowser::mouseDoubleClickEvent(QMouseEvent* event) {
    // The page takes every button: other ones do nothing on it.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint point = event->position().toPoint();
    const PageTextMap& text = TextMap();
    const auto [from, to] = text.WordAt(text.IndexAt(PagePoint(point), false));
    Select(from, to);
    page_->gesture.selecting = false;
    page_->gesture.doubleClickPoint = point;
    // Recorded so that the next press can recognise a triple click.
    page_->gesture.doubleClickTime = static_cast<qint64>(event->timestamp());
}

void TWebBrowser::keyPressEvent(QKeyEvent* event) {
    // Lays the page out first, so that the scroll ranges that the keys act on are current.
    Prepare();
    if (event == QKeySequence::SelectAll) {
        SelectAll();
    } else if (event == QKeySequence::Copy) {
        CopySelection();
    } else if (event->key() == Qt::Key_Home) {
        // Home and End move only the vertical bar.
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->key() == Qt::Key_End) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TWebBrowser::wheelEvent(QWheelEvent* event) {
    // Lays the page out first, so that the wheel scrolls over the current ranges.
    Prepare();
    QAbstractScrollArea::wheelEvent(event);
}

void TWebBrowser::NotifyTextChanged(const QString& before) {
    // PageText may parse a pending page. An event is sent only when the text really differs.
    if (QAccessible::isActive() && before != PageText()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, PageText());
        QAccessible::updateAccessibility(&changed);
    }
}

void TWebBrowser::NotifySelectionChanged() {
    if (QAccessible::isActive()) {
        const auto [from, to] = SelectionRange();
        QAccessibleTextSelectionEvent changed(this, from, to);
        // Carries the caret along with the range, so a reader knows which end moved.
        changed.setCursorPosition(CaretOffset());
        QAccessible::updateAccessibility(&changed);
    }
}

}  // namespace vombra
