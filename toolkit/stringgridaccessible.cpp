#include "toolkit/stringgridaccessible.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "toolkit/accessiblefactory.h"
#include "toolkit/application.h"
#include "toolkit/shownline.h"
#include "toolkit/stringgrid.h"

namespace vombra {
namespace {

// A row as the grid draws it. Decoding fails only when the code page's converter is missing;
// a reader asks at any time, so the report waits for the event loop.
QString RowText(const TStringGrid& grid, int row) {
    QString text;
    GuardedWithDeferredReport([&] { text = ShownLine(grid.Model().CellView(row)); });
    return text;
}

// One row of the grid: a list item holding the row's text. It reads the grid each time it is
// asked, so it is never out of date while its row exists.
class StringGridRowAccessible final : public QAccessibleInterface,
                                      public QAccessibleTableCellInterface {
public:
    StringGridRowAccessible(TStringGrid* grid, int row)
        : grid_(grid)
        , row_(row) {}

    int Row() const { return row_; }

    bool isValid() const override { return grid_ && row_ < grid_->Model().RowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return parent() ? parent()->window() : nullptr; }

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(grid_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? RowText(*grid_, row_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    // The part of the row's cell that the grid shows, in screen coordinates; empty out of view.
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QWidget* viewport = grid_->viewport();
        const QRect shown = grid_->RowRect(row_).intersected(viewport->rect());
        return shown.isEmpty() ? QRect()
                               : QRect(viewport->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        state.focused = state.selected && grid_->hasFocus();
        state.invisible = rect().isEmpty();
        state.offscreen = state.invisible;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        return nullptr;
    }

    bool isSelected() const override { return isValid() && row_ == grid_->Row(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<TStringGrid> grid_;
    const int row_;
};

}  // namespace

// The grid as a list whose children are its rows, with the table interface of one column
// through which readers find the current row without walking the list. A row's interface is
// made when a reader first asks for it and kept until the grid's rows are replaced.
class StringGridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit StringGridAccessible(TStringGrid* grid)
        : QAccessibleWidget(grid, QAccessible::List) {}

    ~StringGridAccessible() override { ForgetRows(); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return Grid()->Model().RowCount(); }
    QAccessibleInterface* child(int index) const override { return RowItem(index); }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* row = dynamic_cast<const StringGridRowAccessible*>(child);
        return row != nullptr && row->parent() == this ? row->Row() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const TStringGrid* grid = Grid();
        const QPoint point = grid->viewport()->mapFromGlobal(QPoint(x, y));
        if (!grid->viewport()->rect().contains(point)) {
            return nullptr;
        }
        // Rows overlap: the lower one is drawn over the one above, so it is the one seen.
        const GridModel& model = grid->Model();
        for (int row = model.LastFullyVisibleRow() + 1; row >= model.TopRow(); --row) {
            if (row <= model.LastRow() && grid->RowRect(row).contains(point)) {
                return RowItem(row);
            }
        }
        return nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        return Grid()->hasFocus() ? RowItem(Grid()->Row()) : nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        return column == 0 ? RowItem(row) : nullptr;
    }
    int selectedCellCount() const override { return 1; }
    QList<QAccessibleInterface*> selectedCells() const override { return {RowItem(Grid()->Row())}; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 1; }
    int columnCount() const override { return 1; }
    int rowCount() const override { return Grid()->Model().RowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {Grid()->Row()}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row == Grid()->Row(); }
    // The current row moves only as the user moves it, through the grid's own input.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent*) override { ForgetRows(); }

private:
    TStringGrid* Grid() const { return static_cast<TStringGrid*>(widget()); }

    QAccessibleInterface* RowItem(int row) const {
        if (row < 0 || row >= Grid()->Model().RowCount()) {
            return nullptr;
        }
        if (const auto known = rows_.constFind(row); known != rows_.cend()) {
            return QAccessible::accessibleInterface(*known);
        }
        auto* item = new StringGridRowAccessible(Grid(), row);
        rows_.insert(row, QAccessible::registerAccessibleInterface(item));
        return item;
    }

    void ForgetRows() {
        for (const QAccessible::Id id : std::as_const(rows_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        rows_.clear();
    }

    mutable QHash<int, QAccessible::Id> rows_;
};

void InstallStringGridAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(AccessibleFactory<TStringGrid, StringGridAccessible>);
}

}  // namespace vombra
