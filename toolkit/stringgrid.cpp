#include "toolkit/stringgrid.h"

#include <utility>

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QWheelEvent>

#include "toolkit/application.h"
#include "toolkit/shownline.h"

namespace vombra {

namespace {

// The grid's key for a Qt key, with whether Ctrl is held; false for a key the grid leaves
// to others (Alt and Meta combinations belong to menus and the window).
bool GridKeyFor(const QKeyEvent& event, GridKey& key, bool& control) {
    if (event.modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    switch (event.key()) {
        case Qt::Key_Up:
            key = GridKey::Up;
            break;
        case Qt::Key_Down:
            key = GridKey::Down;
            break;
        case Qt::Key_PageUp:
            key = GridKey::PageUp;
            break;
        case Qt::Key_PageDown:
            key = GridKey::PageDown;
            break;
        case Qt::Key_Home:
            key = GridKey::Home;
            break;
        case Qt::Key_End:
            key = GridKey::End;
            break;
        case Qt::Key_Left:
            key = GridKey::Left;
            break;
        case Qt::Key_Right:
            key = GridKey::Right;
            break;
        default:
            return false;
    }
    control = (event.modifiers() & Qt::ControlModifier) != 0;
    return true;
}

}  // namespace

TStringGrid::TStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(GridModel::kBorderWidth);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);

    // The scroll bar moves the view only; a wheel turn over it moves the current row, as
    // anywhere else over the grid.
    verticalScrollBar()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncingScrollBar_) {
            model_.SetTopRow(value);
        }
    });

    autoScrollTimer_.setInterval(kAutoScrollInterval);
    connect(&autoScrollTimer_, &QTimer::timeout, this,
            [this] { RunInput([this] { model_.AutoScrollStep(); }); });

    model_.SetOnChange([this] { ModelChanged(); });
    model_.SetHeight(height());
}

void TStringGrid::SetCellSource(int count, GridModel::CellSource source) {
    model_.SetCellSource(count, std::move(source));
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent replaced(this,
                                                  QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&replaced);
    }
}

QRect TStringGrid::RowRect(int row) const {
    return QRect(0, (row - model_.TopRow()) * model_.RowPitch(), kColumnWidth,
                 model_.DefaultRowHeight());
}

void TStringGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    // Decoding a text can fail only when the code page's converter is missing.
    GuardedWithDeferredReport([this, &painter] { PaintRows(painter); });
    if (hasFocus()) {
        PaintFocusRect(painter);
    }
}

// Top to bottom, so that each row covers the lower part of the one before.
void TStringGrid::PaintRows(QPainter& painter) const {
    const int viewportHeight = viewport()->height();
    for (int row = model_.TopRow(); row <= model_.LastRow(); ++row) {
        const QRect cell = RowRect(row);
        if (cell.top() >= viewportHeight) {
            break;
        }
        PaintCell(painter, row, cell);
    }
}

void TStringGrid::PaintCell(QPainter& painter, int row, const QRect& cell) const {
    const bool current = row == model_.Row();
    painter.fillRect(cell, palette().color(current ? QPalette::Highlight : QPalette::Base));
    painter.setPen(palette().color(current ? QPalette::HighlightedText : QPalette::Text));
    painter.setClipRect(cell);
    const QString text = ShownLine(model_.CellView(row));
    painter.drawText(cell.adjusted(kTextOffset, kTextOffset, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.setClipping(false);
}

// Around the part of the current cell that the next row leaves visible.
void TStringGrid::PaintFocusRect(QPainter& painter) const {
    QRect cell = RowRect(model_.Row());
    if (model_.Row() < model_.LastRow()) {
        cell.setHeight(model_.RowPitch());
    }
    painter.setPen(QPen(palette().color(QPalette::HighlightedText), 1, Qt::DotLine));
    painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

void TStringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    model_.SetHeight(height());
}

void TStringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    // Qt tells screen readers of the grid's own focus once this handler has returned; the
    // current row's is told after it, so that readers end on the row.
    QMetaObject::invokeMethod(
        this, [this] { AnnounceFocusedRow(); }, Qt::QueuedConnection);
}

// A dialog that opens during a drag takes the focus and the button's release with it.
void TStringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    EndDrag();
    viewport()->update();
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    GridKey key;
    bool control = false;
    if (!GridKeyFor(*event, key, control)) {
        event->ignore();
        return;
    }
    event->accept();
    RunInput([this, key, control] { model_.PressKey(key, control); });
}

void TStringGrid::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    RunInput([this, delta] { model_.Wheel(delta); });
}

bool TStringGrid::WheelNotification(const QWheelEvent& event) {
    const int delta = event.angleDelta().y();
    if (delta == 0) {
        return false;
    }
    RunInput([this, delta] { model_.Wheel(delta); });
    return true;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    PressAt(event->position().toPoint().y());
}

// A double click's second press selects like the first.
void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!model_.Dragging()) {
        return;
    }
    if (!(event->buttons() & Qt::LeftButton)) {
        EndDrag();  // the release went elsewhere
        return;
    }
    const int y = event->position().toPoint().y();
    RunInput([this, y] { model_.MouseDrag(y); });
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        EndDrag();
    }
}

bool TStringGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// The focus comes first: the selection handler may ask which control is active.
void TStringGrid::PressAt(int y) {
    setFocus(Qt::MouseFocusReason);
    RunInput([this, y] { model_.MousePress(y); });
    if (model_.Dragging()) {
        autoScrollTimer_.start();
    }
}

// A failure ends the drag before it is reported: the report's message box takes the
// button's release, and the grid must not go on selecting behind it.
void TStringGrid::RunInput(const std::function<void()>& input) {
    Guarded([this, &input] {
        try {
            input();
        } catch (...) {
            EndDrag();
            throw;
        }
    });
}

void TStringGrid::EndDrag() {
    autoScrollTimer_.stop();
    model_.MouseRelease();
}

void TStringGrid::ModelChanged() {
    SyncScrollBar();
    viewport()->update();
    AnnounceCurrentRow();
}

// A screen reader hears of a new current row as the selection moving to it and, while the
// grid has the focus, as the focus moving to it. A child of the grid's accessible interface
// is the row of the same number.
void TStringGrid::AnnounceCurrentRow() {
    const int previous = std::exchange(announcedRow_, model_.Row());
    if (previous == announcedRow_ || !QAccessible::isActive()) {
        return;
    }
    if (previous <= model_.LastRow()) {
        QAccessibleEvent left(this, QAccessible::SelectionRemove);
        left.setChild(previous);
        QAccessible::updateAccessibility(&left);
    }
    QAccessibleEvent reached(this, QAccessible::SelectionAdd);
    reached.setChild(announcedRow_);
    QAccessible::updateAccessibility(&reached);
    AnnounceFocusedRow();
}

void TStringGrid::AnnounceFocusedRow() {
    if (hasFocus() && QAccessible::isActive()) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(model_.Row());
        QAccessible::updateAccessibility(&focused);
    }
}

void TStringGrid::SyncScrollBar() {
    QScrollBar* bar = verticalScrollBar();
    syncingScrollBar_ = true;
    bar->setRange(0, model_.MaxTopRow());
    bar->setPageStep(model_.VisibleRowCount());
    bar->setSingleStep(1);
    bar->setValue(model_.TopRow());
    syncingScrollBar_ = false;
}

}  // namespace vombra
