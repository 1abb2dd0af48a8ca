#pragma once

#include <functional>
#include <string>

#include <QAbstractScrollArea>
#include <QRect>
#include <QTimer>

#include "toolkit/controls.h"
#include "toolkit/gridmodel.h"

namespace vombra {

// The headword grid: one column of Windows-1251 texts over a GridModel, which holds the
// rows and every rule of moving through them; this widget paints the model and hands it
// the user's keys, wheel and mouse. Rows are 24 pixels high at a pitch of 19, each painted
// over the lower 5 pixels of the one before, inside a sunken frame of 2 pixels: at a
// height of 441 it shows 22 whole rows; a row draws at most the first kShownLineLength
// characters of its text. The selection handler is the model's
// (Model().SetOnSelectCell); an exception that it raises during the user's input is
// reported by the application and the grid stays on its row. The model's change handler
// is the widget's own: it repaints, keeps the scroll bar in step and tells screen readers
// of a new current row (see stringgridaccessible.h).
class TStringGrid final : public QAbstractScrollArea, public WheelNotificationTarget {
    Q_OBJECT

public:
    static constexpr int kColumnWidth = 600;        // wider than the grid: cut off at the right
    static constexpr int kAutoScrollInterval = 60;  // ms per row while dragging outside
    static constexpr int kTextOffset = 2;           // text to the right of and below the corner

    explicit TStringGrid(QWidget* parent = nullptr);

    GridModel& Model() { return model_; }
    const GridModel& Model() const { return model_; }

    // The model's SetCellSource; screen readers are told that the rows were replaced.
    void SetCellSource(int count, GridModel::CellSource source);
    int Row() const { return model_.Row(); }
    // The program's move of the current row: throws GridIndexError out of range, and what
    // the selection handler throws.
    void SetRow(int row) { model_.SetRow(row); }
    int DefaultRowHeight() const { return model_.DefaultRowHeight(); }

    // The cell of a row in viewport coordinates, 24 high, whether it is shown or not:
    // the top row's is (0, 0, 600, 24), the next one's starts at y = 19.
    QRect RowRect(int row) const;

    // While the grid has the focus, its window's wheel routing hands it the turns made over
    // the window's other controls too.
    bool WheelNotification(const QWheelEvent& event) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ModelChanged();
    void AnnounceCurrentRow();
    void AnnounceFocusedRow();
    void SyncScrollBar();
    void PressAt(int y);
    void RunInput(const std::function<void()>& input);
    void EndDrag();
    void PaintRows(QPainter& painter) const;
    void PaintCell(QPainter& painter, int row, const QRect& cell) const;
    void PaintFocusRect(QPainter& painter) const;

    GridModel model_;
    QTimer autoScrollTimer_;
    bool syncingScrollBar_ = false;
    int announcedRow_ = 0;  // the current row that screen readers were last told of
};

}  // namespace vombra
