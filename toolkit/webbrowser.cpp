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

#include "page/pagecontainer.h"
#include "page/pagedocument.h"
#include "page/pagesanitizer.h"
#include "page/pagetextmap.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {
namespace {

constexpr int kScrollStep = 20;

}  // namespace

struct TWebBrowser::Page {
    PageContainer container;
    litehtml::document::ptr document;
    PageTextMap text;
    int laidOutWidth = -1;

    // The selection runs from the anchor to the focus; empty when they meet.
    TextPoint anchor;
    TextPoint focus;

    QString foldingFunction;
    QRegularExpression foldCall;
    // The style attribute each folded element had when it was written.
    std::unordered_map<const litehtml::element*, std::string> writtenStyles;

    QPointer<QMenu> popupMenu;

    bool selecting = false;
    QPoint pressPoint;
    bool dragged = false;
    QPoint doubleClickPoint;
    qint64 doubleClickTime = -1;
};

TWebBrowser::TWebBrowser(QWidget* parent)
    : QAbstractScrollArea(parent)
    , page_(new Page) {
    InstallWebBrowserAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(kScrollStep);
    horizontalScrollBar()->setSingleStep(kScrollStep);
    SetFoldingFunction(QString());
    WritePage(QString());
}

TWebBrowser::~TWebBrowser() = default;

void TWebBrowser::WritePage(const QString& html) {
    const QString before = PageText();
    page_->text.Clear();
    page_->writtenStyles.clear();
    page_->anchor = page_->focus = TextPoint();
    page_->selecting = false;
    page_->document = CreatePageDocument(html, page_->container);
    page_->laidOutWidth = -1;
    LayOut();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    NotifyTextChanged(before);
}

int TWebBrowser::MostCharactersLaidOut() {
    return EntryPageBounds().maxCharacters;
}

void TWebBrowser::SetFoldingFunction(const QString& name) {
    page_->foldingFunction = name;
    page_->foldCall = QRegularExpression(QStringLiteral("^\\s*%1\\('([A-Za-z0-9_-]*)'\\);?\\s*$")
                                             .arg(QRegularExpression::escape(name)));
}

QString TWebBrowser::SelectedText() const {
    const auto [from, to] = SelectionRange();
    return page_->text.Text().mid(from, to - from);
}

QString TWebBrowser::PageText() const {
    return page_->text.Text();
}

void TWebBrowser::SelectAll() {
    const int length = static_cast<int>(page_->text.Text().size());
    Select(0, length);
}

QRect TWebBrowser::ElementRect(const QString& id) const {
    litehtml::element* element = FindElement(id);
    if (element == nullptr) {
        return {};
    }
    long long x = 0;
    long long y = 0;
    for (litehtml::element* shown = element; shown != nullptr; shown = shown->parent().get()) {
        if (shown->get_display() == litehtml::display_none) {
            return {};
        }
        const litehtml::position& position = shown->get_position();
        x += position.x;
        y += position.y;
    }
    const litehtml::position& own = element->get_position();
    if (element->get_display() == litehtml::display_inline) {
        // Inline elements have no box of their own: their text has.
        QRect text;
        for (const PageTextMap::Run& run : page_->text.Runs()) {
            for (const litehtml::element* up = run.element; up != nullptr;
                 up = up->parent().get()) {
                if (up == element) {
                    text |= run.box;
                    break;
                }
            }
        }
        return text.translated(-ScrollOffset());
    }
    const QPoint offset = ScrollOffset();
    return PageRect(x - offset.x(), y - offset.y(), own.width, own.height);
}

QRect TWebBrowser::TextRect(const QString& text, int occurrence) const {
    if (text.isEmpty() || occurrence < 0) {
        return {};
    }
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i) {
        at = page_->text.Text().indexOf(text, at + 1);
        if (at < 0) {
            return {};
        }
    }
    return RangeRect(static_cast<int>(at), static_cast<int>(at + text.size()));
}

QRect TWebBrowser::RangeRect(int from, int to) const {
    const QRect box = page_->text.TextBox(from, to);
    return box.isEmpty() ? QRect() : box.translated(-ScrollOffset());
}

int TWebBrowser::CharacterAt(const QPoint& viewportPoint) const {
    return page_->text.CharacterAt(PagePoint(viewportPoint));
}

int TWebBrowser::CaretOffset() const {
    return std::max(page_->text.IndexOf(page_->focus), 0);
}

void TWebBrowser::ScrollToRange(int from, int to) {
    const QRect box = page_->text.TextBox(from, to);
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

std::pair<int, int> TWebBrowser::SelectionRange() const {
    const int anchor = page_->text.IndexOf(page_->anchor);
    const int focus = page_->text.IndexOf(page_->focus);
    if (anchor < 0 || focus < 0) {
        return {0, 0};
    }
    return {std::min(anchor, focus), std::max(anchor, focus)};
}

void TWebBrowser::Select(int anchor, int focus) {
    const auto before = SelectionRange();
    page_->anchor = page_->text.PointOf(anchor);
    page_->focus = page_->text.PointOf(focus);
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

QPoint TWebBrowser::PagePoint(const QPoint& viewportPoint) const {
    const QPoint offset = ScrollOffset();
    return vombra::PagePoint(static_cast<long long>(viewportPoint.x()) + offset.x(),
                             static_cast<long long>(viewportPoint.y()) + offset.y());
}

void TWebBrowser::LayOut() {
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

void TWebBrowser::ReLayOut() {
    page_->laidOutWidth = -1;
    LayOut();
    viewport()->update();
}

void TWebBrowser::UpdateScrollBars() {
    const QSize shown = viewport()->size();
    // litehtml's own sums can make a page's size absurd: it is kept in the range of the boxes,
    // so that scrolling by it moves no box out of int.
    const QSize size = page_->document != nullptr
                           ? PageSize(page_->document->width(), page_->document->height())
                           : QSize(0, 0);
    verticalScrollBar()->setRange(0, std::max(0, size.height() - shown.height()));
    verticalScrollBar()->setPageStep(std::max(shown.height(), 1));
    horizontalScrollBar()->setRange(0, std::max(0, size.width() - shown.width()));
    horizontalScrollBar()->setPageStep(std::max(shown.width(), 1));
}

litehtml::element* TWebBrowser::FindElement(const QString& id) const {
    if (page_->document == nullptr || id.isEmpty()) {
        return nullptr;
    }
    const std::string wanted = id.toStdString();
    std::vector<litehtml::element*> stack{page_->document->root().get()};
    while (!stack.empty()) {
        litehtml::element* element = stack.back();
        stack.pop_back();
        const char* elementId = element->get_attr("id");
        if (elementId != nullptr && wanted == elementId) {
            return element;
        }
        for (int i = static_cast<int>(element->get_children_count()) - 1; i >= 0; --i) {
            stack.push_back(element->get_child(i).get());
        }
    }
    return nullptr;
}

void TWebBrowser::Fold(const QString& id) {
    litehtml::element* element = FindElement(id);
    if (element == nullptr) {
        return;
    }
    auto written = page_->writtenStyles.find(element);
    if (written == page_->writtenStyles.end()) {
        const char* style = element->get_attr("style");
        written = page_->writtenStyles.emplace(element, style != nullptr ? style : "").first;
    }
    litehtml::style inlineStyle;
    const char* style = element->get_attr("style");
    inlineStyle.add(style != nullptr ? style : "", nullptr, element);
    const char* display = inlineStyle.get_property("display");
    const bool hidden = display != nullptr && std::string(display) == "none";
    const std::string changed = written->second + (hidden ? ";display:block" : ";display:none");
    element->set_attr("style", changed.c_str());
    element->refresh_styles();
    element->parse_styles(true);
}

bool TWebBrowser::FoldAt(const QPoint& pagePoint, const QPoint& viewportPoint) {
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
    const auto selectedBefore = SelectionRange();
    const QString textBefore = PageText();
    ReLayOut();
    if (SelectionRange() != selectedBefore) {
        NotifySelectionChanged();
    }
    NotifyTextChanged(textBefore);
    return true;
}

void TWebBrowser::UpdateCursor(const QPoint& viewportPoint) {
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

void TWebBrowser::paintEvent(QPaintEvent* /*event*/) {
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
        PageContainer::DrawText(painter, PageFont::From(run.font), run.text,
                                run.box.topLeft() - offset, highlightedText);
        painter.restore();
    }
}

void TWebBrowser::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    LayOut();
    UpdateScrollBars();
}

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
    const int index = page_->text.IndexAt(PagePoint(point));
    page_->pressPoint = point;
    page_->dragged = false;
    const bool tripleClick =
        page_->doubleClickTime >= 0 &&
        event->timestamp() - static_cast<quint64>(page_->doubleClickTime) <=
            static_cast<quint64>(QApplication::doubleClickInterval()) &&
        (point - page_->doubleClickPoint).manhattanLength() <= QApplication::startDragDistance();
    page_->doubleClickTime = -1;
    if (tripleClick) {
        const auto [from, to] = page_->text.ParagraphAt(index);
        Select(from, to);
        page_->selecting = false;
        return;
    }
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        const int anchor = page_->text.IndexOf(page_->anchor);
        Select(anchor < 0 ? index : anchor, index);
    } else {
        Select(index, index);
    }
    page_->selecting = true;
}

void TWebBrowser::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    if (page_->selecting && (event->buttons() & Qt::LeftButton) != 0) {
        if ((point - page_->pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            page_->dragged = true;
        }
        if (page_->dragged) {
            // Dragging past an edge scrolls the page on.
            const int height = viewport()->height();
            if (point.y() < 0 || point.y() >= height) {
                const long long past = point.y() < 0 ? point.y() : point.y() - height + 1LL;
                verticalScrollBar()->setValue(static_cast<int>(
                    std::clamp(verticalScrollBar()->value() + past,
                               static_cast<long long>(verticalScrollBar()->minimum()),
                               static_cast<long long>(verticalScrollBar()->maximum()))));
            }
            const int anchor = page_->text.IndexOf(page_->anchor);
            Select(anchor, page_->text.IndexAt(PagePoint(point)));
        }
    }
    UpdateCursor(point);
}

void TWebBrowser::mouseReleaseEvent(QMouseEvent* event) {
    // The page takes every button: other ones do nothing on it.
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool click = page_->selecting ? !page_->dragged : true;
    page_->selecting = false;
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
    const auto [from, to] = page_->text.WordAt(page_->text.IndexAt(PagePoint(point), false));
    Select(from, to);
    page_->selecting = false;
    page_->doubleClickPoint = point;
    page_->doubleClickTime = static_cast<qint64>(event->timestamp());
}

void TWebBrowser::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::SelectAll) {
        SelectAll();
    } else if (event == QKeySequence::Copy) {
        CopySelection();
    } else if (event->key() == Qt::Key_Home) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event->key() == Qt::Key_End) {
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TWebBrowser::NotifyTextChanged(const QString& before) {
    if (QAccessible::isActive() && before != PageText()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, PageText());
        QAccessible::updateAccessibility(&changed);
    }
}

void TWebBrowser::NotifySelectionChanged() {
    if (QAccessible::isActive()) {
        const auto [from, to] = SelectionRange();
        QAccessibleTextSelectionEvent changed(this, from, to);
        changed.setCursorPosition(CaretOffset());
        QAccessible::updateAccessibility(&changed);
    }
}

}  // namespace vombra
