/*
 * Drives a TStringGrid inside a plain window with real key, mouse and wheel events, and checks its
 * geometry, painting, current row, scrolling and select-cell handler. init builds a new window and
 * grid for each test and hooks the model's handler so that each call is appended to selections_,
 * together with whether the grid held the focus at that moment. Fill and ShowLines give the grid a
 * source that reads lines_ by index when asked, so lines_ has to outlive every paint and query.
 * Failures thrown from handlers are compared against recorder_, which init creates and cleanup
 * destroys after the window.
 */
#include "toolkit/stringgrid.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPicture>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include "dictionary/errors.h"
#include "tests/support/reportrecorder.h"
#include "toolkit/application.h"
#include "toolkit/shownline.h"

namespace vombra {
namespace {

// The size the grid gets in init. Its viewport is 4 pixels shorter, 437, and the visible row count
// is (437 - 5) / 19, rounded down.
constexpr int kDesignWidth = 233;
constexpr int kDesignHeight = 441;  // 22 whole rows
// Distance between the tops of neighbouring rows. Each row is 24 pixels tall, so it reaches 5
// pixels into the next row's place, and the next row is painted over that strip.
constexpr int kPitch = 19;

// One call of the select-cell handler, as the hook in init records it.
struct Selection {
    int column;
    int row;
    // Whether the grid had the keyboard focus when the handler ran. A click must take the focus
    // before it selects.
    bool gridHadFocus;
};

}  // namespace

class StringGridTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rowsAreNineteenPixelsApartAndTwentyTwoFitAtTheDesignHeight();
    void paintsEachRowOverTheLowerPartOfTheOneBefore();
    void drawsOnlyTheShownPartOfALongLine();
    void clickSelectsTheRowUnderThePointerAfterTakingTheFocus();
    void clickBelowTheLastRowOnlyTakesTheFocus();
    void keysMoveTheRowAndTheScrollBarFollows_data();
    void keysMoveTheRowAndTheScrollBarFollows();
    void wheelMovesOneRowPerNotch();
    void scrollBarMovesTheViewOnly();
    void resizeChangesThePage();
    void dragAboveTheTopScrollsUpWhileTheButtonIsDown();
    void failingHandlerIsReportedAndTheGridStays();
    void failureDuringADragEndsTheDrag();
    void losingTheFocusEndsTheDrag();

private:
    void Fill(int rows);
    void ShowLines();
    void SendWheel(QWidget* target, int delta);
    void SendMouse(QEvent::Type type, int y, Qt::MouseButtons buttons);
    void WaitForRowAtMost(int row);

    std::unique_ptr<QWidget> window_;
    TStringGrid* grid_ = nullptr;     // a child, so that a resize reaches it at once
    std::vector<std::string> lines_;  // the grid's rows
    // Every select-cell call since init, in order. Tests count its size to see how often the
    // handler ran, including repeat calls for the same row.
    std::vector<Selection> selections_;
    // Optional, so that each test gets a new recorder in init and loses it in cleanup. Its texts
    // are the reports that the failure tests compare.
    std::optional<ReportRecorder> recorder_;
};

void StringGridTest::init() {
    recorder_.emplace();
    window_ = std::make_unique<QWidget>();
    // The window is 100 pixels taller than the grid, so the grid, placed 32 pixels down, fits
    // whole.
    window_->resize(kDesignWidth, kDesignHeight + 100);
    grid_ = new TStringGrid(window_.get());
    grid_->setGeometry(0, 32, kDesignWidth, kDesignHeight);
    window_->show();
    window_->activateWindow();
    // Tests read hasFocus, so the window must be active before the grid is given the focus.
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    grid_->setFocus();
    selections_.clear();
    // The hook reads hasFocus while the handler runs. gridHadFocus therefore shows whether the
    // focus was taken before the selection or after it.
    grid_->Model().SetOnSelectCell([this](int column, int row, bool&) {
        selections_.push_back({column, row, grid_->hasFocus()});
    });
}

void StringGridTest::cleanup() {
    // The window owns the grid as its child, so resetting the window destroys the grid too. grid_
    // is cleared so that no test reaches the deleted widget. The recorder goes last.
    window_.reset();
    grid_ = nullptr;
    recorder_.reset();
}

// Replaces the rows with rows lines, each ending in its own index, and hands them to the grid.
void StringGridTest::Fill(int rows) {
    lines_.clear();
    for (int row = 0; row < rows; ++row) {
        lines_.push_back("\xF1\xEB\xEE\xE2\xEE " + std::to_string(row));  // "слово N"
    }
    ShowLines();
}

void StringGridTest::ShowLines() {
    // Only the count is passed now. Text is read from lines_ by index each time the grid asks, so
    // after lines_ changes this must run again for the grid to see the new size.
    grid_->SetCellSource(static_cast<int>(lines_.size()), [this](int row) -> std::string_view {
        return lines_[static_cast<std::size_t>(row)];
    });
}

void StringGridTest::SendWheel(QWidget* target, int delta) {
    const QPointF position(20, 20);
    // The angle delta is (0, delta) in eighths of a degree, 120 per notch, with no pixel delta.
    // The position 20,20 lies inside the target.
    QWheelEvent event(position, target->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void StringGridTest::SendMouse(QEvent::Type type, int y, Qt::MouseButtons buttons) {
    QWidget* viewport = grid_->viewport();
    const QPointF position(20, y);
    // A move reports no button that changes, while a press or release reports the left one.
    // buttons is the state after the event, so a release passes NoButton.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, viewport->mapToGlobal(position), button, buttons,
                      Qt::NoModifier);
    // Sent at once to the viewport. y may be negative to put the pointer above the grid's top.
    QApplication::sendEvent(viewport, &event);
}

// Runs the event loop until the grid is at the row or above it; fails if it never gets there.
void StringGridTest::WaitForRowAtMost(int row) {
    // QTRY_VERIFY2 keeps processing events until the condition holds or its timeout passes, so
    // timed work in the grid gets to run.
    QTRY_VERIFY2(grid_->Row() <= row, "the row never came up");
}

void StringGridTest::rowsAreNineteenPixelsApartAndTwentyTwoFitAtTheDesignHeight() {
    Fill(100);
    // The viewport is 4 pixels shorter than the grid, while the model's height stays the grid's
    // own.
    QCOMPARE(grid_->viewport()->height(), kDesignHeight - 4);
    QCOMPARE(grid_->Model().Height(), kDesignHeight);
    QCOMPARE(grid_->Model().VisibleRowCount(), 22);
    // Rows are 24 pixels tall but placed 19 apart, so row 12 starts at 12 × 19 = 228.
    QCOMPARE(grid_->DefaultRowHeight(), 24);
    QCOMPARE(grid_->RowRect(0), QRect(0, 0, 600, 24));
    QCOMPARE(grid_->RowRect(1), QRect(0, kPitch, 600, 24));
    QCOMPARE(grid_->RowRect(12), QRect(0, 12 * kPitch, 600, 24));
    // Ctrl+Page Down goes to the last row that fits whole on the page, top + 21, without
    // scrolling.
    QTest::keyClick(grid_, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(grid_->Row(), 21);  // the last whole row
}

void StringGridTest::paintsEachRowOverTheLowerPartOfTheOneBefore() {
    Fill(3);  // row 0 current
    const QColor highlight = grid_->palette().color(QPalette::Highlight);
    const QColor base = grid_->palette().color(QPalette::Base);
    QVERIFY(highlight != base);
    const int x = 150;  // right of the short texts, left of the scroll bar
    const QImage first = grid_->viewport()->grab().toImage();
    // Row 0 spans y 0 to 23. Its highlight shows at 1 and at 17, both above row 1's top at 19.
    QCOMPARE(first.pixelColor(x, 1), highlight);
    QCOMPARE(first.pixelColor(x, kPitch - 2), highlight);
    QCOMPARE(first.pixelColor(x, kPitch + 1), base);  // row 1 covers row 0's last 5 pixels

    grid_->SetRow(2);  // the last row shows all its 24 pixels
    const QImage last = grid_->viewport()->grab().toImage();
    QCOMPARE(last.pixelColor(x, 1), base);
    // Row 2 starts at 38 with no row below it, so its highlight reaches 38 + 23 = 61, and y = 63
    // is background.
    QCOMPARE(last.pixelColor(x, 2 * kPitch + 1), highlight);
    QCOMPARE(last.pixelColor(x, 2 * kPitch + 22), highlight);
    QCOMPARE(last.pixelColor(x, 2 * kPitch + 25), base);
}

// The paint of a row records the same drawing for a line of 10 MB as for its shown part, so
// it costs the same.
void StringGridTest::drawsOnlyTheShownPartOfALongLine() {
    const std::string line(10'000'000, 'W');
    const auto drawing = [this] {
        QPicture picture;
        grid_->viewport()->render(&picture);
        return QByteArray(picture.data(), picture.size());
    };
    // Row 0 is empty, and row 1 is first cut to kShownLineLength and then replaced by the 10 MB
    // line. Equal recordings show that the paint uses no more than the shown prefix, while Cell
    // still returns the whole line.
    lines_ = {std::string(), line.substr(0, kShownLineLength)};
    ShowLines();
    const QByteArray shown = drawing();
    lines_[1] = line;
    ShowLines();
    QCOMPARE(drawing(), shown);
    QCOMPARE(grid_->Model().Cell(1).size(), line.size());
}

void StringGridTest::clickSelectsTheRowUnderThePointerAfterTakingTheFocus() {
    Fill(100);
    grid_->clearFocus();
    // y = 3 × 19 + 2 = 59 falls in row 3's 19-pixel band, 57 to 75.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(30, 3 * kPitch + 2));
    QCOMPARE(grid_->Row(), 3);
    QVERIFY(grid_->hasFocus());
    QCOMPARE(selections_.size(), std::size_t{1});
    QCOMPARE(selections_[0].column, 0);
    QCOMPARE(selections_[0].row, 3);
    QVERIFY(selections_[0].gridHadFocus);

    // The current row again: the handler runs once more.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(30, 4 * kPitch - 1));
    QCOMPARE(grid_->Row(), 3);
    QCOMPARE(selections_.size(), std::size_t{2});
    QCOMPARE(selections_[1].row, 3);

    // The row shown only in part scrolls in.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(30, 22 * kPitch + 2));
    QCOMPARE(grid_->Row(), 22);
    QCOMPARE(grid_->Model().TopRow(), 1);
}

void StringGridTest::clickBelowTheLastRowOnlyTakesTheFocus() {
    Fill(5);
    grid_->clearFocus();
    // Five rows take the bands up to 5 × 19 = 95. y = 98 lies past them even though row 4 is drawn
    // down to 99, so the click takes the focus and selects nothing.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(30, 5 * kPitch + 3));
    QVERIFY(grid_->hasFocus());
    QCOMPARE(grid_->Row(), 0);
    QVERIFY(selections_.empty());
}

void StringGridTest::keysMoveTheRowAndTheScrollBarFollows_data() {
    // Each entry packs a key code and its modifier flags into one int. The test splits them again
    // with KeyboardModifierMask.
    QTest::addColumn<QList<int>>("keys");  // key codes with their modifiers
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("Down") << QList<int>{Qt::Key_Down} << 1 << 0;
    QTest::newRow("Down, Up, Up") << QList<int>{Qt::Key_Down, Qt::Key_Up, Qt::Key_Up} << 0 << 0;
    // Page Down moves both the row and the top by 21, one less than a page: 0 to 21, then 21 to
    // 42.
    QTest::newRow("Page Down twice") << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << 42 << 42;
    // Ctrl+End goes to the last of 100 rows and scrolls it to the bottom, so the top is 100 - 22 =
    // 78. Page Up then moves both back by 21.
    QTest::newRow("Ctrl+End") << QList<int>{ctrl | Qt::Key_End} << 99 << 78;
    QTest::newRow("Ctrl+End, Page Up")
        << QList<int>{ctrl | Qt::Key_End, Qt::Key_PageUp} << 78 << 57;
    QTest::newRow("Ctrl+Page Down") << QList<int>{ctrl | Qt::Key_PageDown} << 21 << 0;
    // Ctrl+Down scrolls the view by one row and leaves the current row where it was.
    QTest::newRow("Ctrl+Down twice")
        << QList<int>{ctrl | Qt::Key_Down, ctrl | Qt::Key_Down} << 0 << 2;
    QTest::newRow("Ctrl+End, Ctrl+Home")
        << QList<int>{ctrl | Qt::Key_End, ctrl | Qt::Key_Home} << 0 << 0;
    // The grid has one column, so Right and End change neither the row nor the top.
    QTest::newRow("Right, End") << QList<int>{Qt::Key_Right, Qt::Key_End} << 0 << 0;
}

void StringGridTest::keysMoveTheRowAndTheScrollBarFollows() {
    QFETCH(QList<int>, keys);
    QFETCH(int, row);
    QFETCH(int, top);
    Fill(100);
    grid_->setFocus();
    for (int key : keys) {
        QTest::keyClick(grid_, static_cast<Qt::Key>(key & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
    }
    QCOMPARE(grid_->Row(), row);
    QCOMPARE(grid_->Model().TopRow(), top);
    QScrollBar* bar = grid_->verticalScrollBar();
    // Whatever keys were pressed, the scroll range is 0 to 100 - 22 and the page step is the
    // visible row count.
    QCOMPARE(bar->maximum(), 78);
    QCOMPARE(bar->pageStep(), 22);
    QCOMPARE(bar->value(), top);
}

void StringGridTest::wheelMovesOneRowPerNotch() {
    Fill(100);
    grid_->setFocus();
    // A negative angle delta moves down. Half notches add up until a whole 120 moves one row.
    SendWheel(grid_->viewport(), -120);  // towards the user: down the list
    QCOMPARE(grid_->Row(), 1);
    SendWheel(grid_->viewport(), -60);
    QCOMPARE(grid_->Row(), 1);
    SendWheel(grid_->viewport(), -60);
    QCOMPARE(grid_->Row(), 2);
    // 25 notches in one event move 25 rows, with one handler call each, so the row goes from 2 to
    // 27. The top follows to 27 - 21 = 6, which keeps the current row as the last whole one.
    SendWheel(grid_->verticalScrollBar(), -120 * 25);  // over the scroll bar: the same
    QCOMPARE(grid_->Row(), 27);
    QCOMPARE(grid_->Model().TopRow(), 6);
    QCOMPARE(grid_->verticalScrollBar()->value(), 6);
    SendWheel(grid_->viewport(), 120);
    QCOMPARE(grid_->Row(), 26);
    // One call per row moved: 1 + 1 + 25 + 1 = 28.
    QCOMPARE(selections_.size(), std::size_t{28});
}

void StringGridTest::scrollBarMovesTheViewOnly() {
    Fill(100);
    grid_->SetRow(5);
    // Moving the scroll bar sets only the top row. The current row and the handler are left alone,
    // and rows are then placed relative to the new top.
    grid_->verticalScrollBar()->setValue(40);
    QCOMPARE(grid_->Model().TopRow(), 40);
    QCOMPARE(grid_->Row(), 5);
    QCOMPARE(grid_->RowRect(41).top(), kPitch);
    QCOMPARE(selections_.size(), std::size_t{1});
}

void StringGridTest::resizeChangesThePage() {
    Fill(100);
    // Three pitches taller, the inner height is 494, which gives (494 - 5) / 19 = 25 rows. The
    // scroll range shrinks to 100 - 25.
    grid_->resize(kDesignWidth, kDesignHeight + 3 * kPitch);
    QCOMPARE(grid_->Model().Height(), kDesignHeight + 3 * kPitch);
    QCOMPARE(grid_->Model().VisibleRowCount(), 25);
    QCOMPARE(grid_->verticalScrollBar()->maximum(), 75);
    QCOMPARE(grid_->verticalScrollBar()->pageStep(), 25);

    grid_->resize(kDesignWidth, 100);  // inner 96: (96 - 5) / 19 = 4 rows
    QCOMPARE(grid_->Model().VisibleRowCount(), 4);
    // With 4 visible rows, Page Down moves by 3.
    QTest::keyClick(grid_, Qt::Key_PageDown);
    QCOMPARE(grid_->Row(), 3);
    QCOMPARE(grid_->Model().TopRow(), 3);
}

void StringGridTest::dragAboveTheTopScrollsUpWhileTheButtonIsDown() {
    Fill(100);
    grid_->Model().SetTopRow(10);
    // Rows are placed from top row 10, so y = 2 × 19 + 3 = 41 hits row 12.
    SendMouse(QEvent::MouseButtonPress, 2 * kPitch + 3, Qt::LeftButton);
    QCOMPARE(grid_->Row(), 12);
    SendMouse(QEvent::MouseMove, 4 * kPitch + 3, Qt::LeftButton);
    QCOMPARE(grid_->Row(), 14);
    // y = -4 is above the viewport. While the button is held, the grid keeps moving up one row at
    // a time until the wait sees row 8 or less.
    SendMouse(QEvent::MouseMove, -4, Qt::LeftButton);
    WaitForRowAtMost(8);
    SendMouse(QEvent::MouseButtonRelease, -4, Qt::NoButton);
    // Scrolling up keeps the current row as the top row.
    QCOMPARE(grid_->Model().TopRow(), grid_->Row());
    // Entries 0 and 1 are the press and the move to 14. Each later entry is one step up.
    for (std::size_t i = 2; i < selections_.size(); ++i) {
        QCOMPARE(selections_[i].row, selections_[i - 1].row - 1);  // one row per tick
    }
}

void StringGridTest::failingHandlerIsReportedAndTheGridStays() {
    Fill(100);
    // From here every selection throws. The grid must report each failure and must not move.
    grid_->Model().SetOnSelectCell([](int, int row, bool&) { throw ListIndexError(row); });
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, {}, QPoint(30, 3 * kPitch + 2));
    QTest::keyClick(grid_, Qt::Key_PageDown);
    // The click on row 3 and the Page Down to row 21 both reached the handler and were reported,
    // yet neither the row nor the top changed.
    QCOMPARE(recorder_->texts, (std::vector<QString>{"List index out of bounds (3)",
                                                     "List index out of bounds (21)"}));
    QCOMPARE(grid_->Row(), 0);
    QCOMPARE(grid_->Model().TopRow(), 0);
    QVERIFY(!grid_->Model().Dragging());
}

void StringGridTest::failureDuringADragEndsTheDrag() {
    Fill(100);
    SendMouse(QEvent::MouseButtonPress, 2 * kPitch + 3, Qt::LeftButton);
    QCOMPARE(grid_->Row(), 2);
    // The handler is replaced after the press, so the press succeeds and the move to row 5 is the
    // first call to fail.
    grid_->Model().SetOnSelectCell([](int, int row, bool&) { throw ListIndexError(row); });
    SendMouse(QEvent::MouseMove, 5 * kPitch + 3, Qt::LeftButton);
    QCOMPARE(recorder_->texts, std::vector<QString>{"List index out of bounds (5)"});
    QVERIFY(!grid_->Model().Dragging());
    // The drag has ended, so a later move with the button still down selects nothing and reports
    // nothing.
    SendMouse(QEvent::MouseMove, 7 * kPitch + 3, Qt::LeftButton);
    QCOMPARE(recorder_->texts.size(), 1u);
    QCOMPARE(grid_->Row(), 2);
}

void StringGridTest::losingTheFocusEndsTheDrag() {
    Fill(100);
    // Parented to the window, which deletes it in cleanup. It gives the focus somewhere to go.
    auto* other = new QLineEdit(window_.get());
    other->show();
    SendMouse(QEvent::MouseButtonPress, 2 * kPitch + 3, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, -4, Qt::LeftButton);
    QVERIFY(grid_->Model().Dragging());
    // Moving the focus away ends the drag without any release, and the row is still the one
    // pressed.
    other->setFocus();
    QVERIFY(!grid_->Model().Dragging());
    QCOMPARE(grid_->Row(), 2);
}

}  // namespace vombra

QTEST_MAIN(vombra::StringGridTest)
#include "stringgrid_qtest.moc"
