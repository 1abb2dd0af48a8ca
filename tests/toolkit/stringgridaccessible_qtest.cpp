/*
 * Checks the accessibility interface installed for TStringGrid. The grid must appear as a
 * one-column list whose row interfaces are made on demand, kept once made, and read their text
 * only when asked. init builds 146,000 named rows and a source that records each row index it
 * reads into rowsRead_. It clears that set after the first paint, so a test sees only what its own
 * queries read.
 */
#include "toolkit/stringgridaccessible.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAccessible>
#include <QtTest>

#include "toolkit/stringgrid.h"

namespace vombra {
namespace {

constexpr int kRows = 146000;  // as many as a real dictionary's headwords

// "R0", "R1", ...: the rows of a long list, each read from the source when asked for.
std::string RowName(int row) {
    return "R" + std::to_string(row);
}

}  // namespace

// The grid as a screen reader's list of one column. The factory is installed once; each test
// makes a grid of its own.
class StringGridAccessibleTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallStringGridAccessibility(); }

    void init() {
        names_.clear();
        for (int row = 0; row < kRows; ++row) {
            names_.push_back(RowName(row));
        }
        rowsRead_.clear();
        // A top-level grid with no parent, deleted in cleanup.
        grid_ = std::make_unique<TStringGrid>();
        grid_->resize(233, 441);
        grid_->SetCellSource(kRows, [this](int row) -> std::string_view {
            rowsRead_.insert(row);
            return names_[row];
        });
        grid_->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid_.get()));
        rowsRead_.clear();  // what the paint read
    }

    void cleanup() { grid_.reset(); }

    void isAListOfOneColumnThatReadsOnlyTheRowsAskedFor() {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid_.get());
        QVERIFY(list != nullptr);
        QCOMPARE(list->role(), QAccessible::List);
        // The child count equals the row count even though only one row will have been read.
        QCOMPARE(list->childCount(), kRows);
        QAccessibleTableInterface* table = list->tableInterface();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), kRows);
        QCOMPARE(table->columnCount(), 1);

        QAccessibleInterface* last = list->child(kRows - 1);
        QVERIFY(last != nullptr);
        QCOMPARE(last->role(), QAccessible::ListItem);
        QCOMPARE(last->text(QAccessible::Name), QStringLiteral("R145999"));
        QCOMPARE(last->parent(), list);
        QCOMPARE(list->indexOfChild(last), kRows - 1);
        QCOMPARE(table->cellAt(kRows - 1, 0), last);
        // Asking again returns the same pointer.
        QCOMPARE(list->child(kRows - 1), last);  // one interface per row, kept

        // Of 146,000 rows, only the one whose name was asked for was read from the source.
        QCOMPARE(rowsRead_, std::set<int>{kRows - 1});
    }

    void rowsOutsideTheListHaveNoInterface_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("before the first") << -1 << 0;
        // One past the last row, and column 1, are both out of range for a one-column list.
        QTest::newRow("after the last") << kRows << 0;
        QTest::newRow("a second column") << 0 << 1;
    }

    void rowsOutsideTheListHaveNoInterface() {
        QFETCH(int, row);
        QFETCH(int, column);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid_.get());
        QCOMPARE(list->tableInterface()->cellAt(row, column), nullptr);
        // child takes a row index, so it is checked only where the column is 0.
        if (column == 0) {
            QCOMPARE(list->child(row), nullptr);
        }
    }

    void theCurrentRowIsTheSelectedOne() {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid_.get());
        QAccessibleTableInterface* table = list->tableInterface();
        // Row 0 is current from the start and is the only selected row.
        QCOMPARE(table->selectedRows(), QList<int>{0});
        // The Down key must reach the grid, so its window is made active and the grid is given the
        // focus first.
        grid_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid_.get()));
        grid_->setFocus();
        QTest::keyClick(grid_.get(), Qt::Key_Down);

        QCOMPARE(table->selectedRows(), QList<int>{1});
        QVERIFY(table->isRowSelected(1));
        QVERIFY(!table->isRowSelected(0));
        QCOMPARE(table->selectedCells(), QList<QAccessibleInterface*>{list->child(1)});
        QVERIFY(list->child(1)->state().selected);
        QVERIFY(list->child(1)->tableCellInterface()->isSelected());
        QVERIFY(!list->child(0)->state().selected);
        QCOMPARE(list->focusChild(), list->child(1));
    }

    void aPointFindsTheRowDrawnThere() {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid_.get());
        grid_->SetRow(100);  // scrolled: the top row is no longer row 0
        const int top = grid_->Model().TopRow();
        // Rows overlap by five pixels: the lower row is drawn over the upper one's bottom.
        const QPoint lowerRowsTop = grid_->RowRect(top + 3).topLeft() + QPoint(10, 1);
        const QPoint global = grid_->viewport()->mapToGlobal(lowerRowsTop);
        // Here the bottom 5 pixels of row top + 2 lie under row top + 3. The lower row, drawn
        // last, is the one found.
        QCOMPARE(list->childAt(global.x(), global.y()), list->child(top + 3));
        QCOMPARE(list->child(top + 3)->rect().topLeft(),
                 grid_->viewport()->mapToGlobal(grid_->RowRect(top + 3).topLeft()));
        // Row 0 is scrolled out of view, so its rectangle is empty and its state is offscreen.
        QVERIFY(list->child(0)->rect().isEmpty());
        QVERIFY(list->child(0)->state().offscreen);
    }

    void rowsReadTheirTextAfterTheRowsAreReplaced() {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid_.get());
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("R1"));
        const std::vector<std::string> fewer{"CAT", "DOG"};
        // The interface for row 1, made before the swap, now answers with the new source's text,
        // and the child count follows the new source.
        grid_->SetCellSource(2, [&fewer](int row) -> std::string_view { return fewer[row]; });

        QCOMPARE(list->childCount(), 2);
        QCOMPARE(list->child(1)->text(QAccessible::Name), QStringLiteral("DOG"));
        QCOMPARE(list->child(2), nullptr);
    }

private:
    std::vector<std::string> names_;
    std::set<int> rowsRead_;
    std::unique_ptr<TStringGrid> grid_;
};

}  // namespace vombra

QTEST_MAIN(vombra::StringGridAccessibleTest)
#include "stringgridaccessible_qtest.moc"
