/*
 * Drives the real main window through FormFixture with a small dictionary whose entries put each
 * word on its own line, and checks the entry pane. A double-click on a word arms the
 * TimerHookMouse lookup, which looks the word up, selects its headword in the grid and puts the
 * previous headword at the front of the history combo box. Further tests check the pane's screen
 * rectangle and its excluded border, copying a selection, the right-click menu, and the 300 ms
 * timer that focuses the pane when the pointer rests over it while the grid has focus.
 */
#include <QClipboard>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>

#include "dictionary/codepage.h"
#include "mainform/entrypane.h"
#include "tests/gui/formfixture.h"
#include "tests/support/waiting.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {

namespace {

// The 130-character word is looked up and the 131-character one is not, so the two lengths stand
// on either side of the longest word a double-click takes.
const std::string kLongWord130(130, 'L');
const std::string kLongWord131(131, 'M');

// Each entry's words stand on lines of their own below the headword, so that the test finds
// each where the pane shows it; the first entry ends in empty space.
FormFixture::Files Dictionary() {
    FormFixture::Files files;
    auto add = [&files](const std::string& word, const std::string& synonyms) {
        files.headwords += word + "\r\n";
        files.entries += word + "<div><br><br><br><br>" + synonyms + "</div>\r\n";
    };
    auto line = [](const std::string& text) { return text + "<br>"; };
    // CAT, the entry shown at start, holds every word the tests click, and its closing 40-pixel
    // paragraph is the empty space clicked 30 pixels below the last word.
    add("CAT", line("dog") + line("feline") + line("zebra") + line(kLongWord130) +
                   line(kLongWord131) + "<p style=\"height:40px\"></p>");
    add("DOG", line("cat") + line("hound"));
    add("FELINE", line("cat"));
    add(kLongWord130, "long");
    add(kLongWord131, "longer");
    return files;
}

}  // namespace

class EntryPaneTest : public QObject {
    Q_OBJECT

private:
    // A double-click as the mouse makes it, with the pointer resting there.
    void DoubleClick(FormFixture& fixture, const QPoint& pointInWindow) {
        TForm1& form = fixture.Form();
        // QTest does not move the real cursor, so it is moved first to the point of the click.
        QCursor::setPos(form.mapToGlobal(pointInWindow));
        QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {}, pointInWindow);
    }

    // A drag with the left button from one point of the window to another.
    void Drag(FormFixture& fixture, const QPoint& from, const QPoint& to) {
        QWindow* window = fixture.Form().windowHandle();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        // The halfway move makes the drag pass over the text between its ends instead of jumping
        // from press to release.
        QTest::mouseMove(window, (from + to) / 2);
        QTest::mouseMove(window, to);
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
    }

    // Waits for the lookup that a double-click arms, or for its timer to give up.
    void WaitForTheLookup(FormFixture& fixture) {
        TTimer& timer = *fixture.Form().TimerHookMouse;
        // The double-click enables TimerHookMouse and the lookup disables it; QTRY_VERIFY2 polls
        // until then or fails after its timeout.
        QTRY_VERIFY2(!timer.Enabled(), "the lookup timer never ran");
    }

    // The history as raw bytes, item 0 first.
    std::vector<std::string> History(FormFixture& fixture) {
        std::vector<std::string> items;
        for (int i = 0; i < fixture.Form().ComboBox1->count(); ++i) {
            items.push_back(fixture.Form().ComboBox1->ItemBytes(i));
        }
        return items;
    }

private slots:
    void initTestCase() { InstallWebBrowserAccessibility(); }

    void DoubleClickingAWordLooksItUp() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        DoubleClick(fixture, fixture.CentreOf("feline"));
        WaitForTheLookup(fixture);
        QCOMPARE(form.ComboBox1->currentText(), QString("feline"));
        // The lookup put CAT, the headword shown before it, into the history, and selected FELINE,
        // row 2 after CAT and DOG.
        QCOMPARE(History(fixture), std::vector<std::string>{"CAT"});
        QCOMPARE(form.StringGrid1->Row(), 2);
        QCOMPARE(form.CurrentHeadword, std::string("FELINE"));
        QVERIFY(fixture.PageText().startsWith("FELINE"));

        // Back again: the history keeps one entry a headword.
        DoubleClick(fixture, fixture.CentreOf("cat"));
        WaitForTheLookup(fixture);
        DoubleClick(fixture, fixture.CentreOf("feline"));
        WaitForTheLookup(fixture);
        // Looking up cat recorded FELINE, and looking up feline recorded CAT again; CAT stands
        // once, at the front, ahead of FELINE.
        QCOMPARE(History(fixture), (std::vector<std::string>{"CAT", "FELINE"}));
        QCOMPARE(form.ComboBox1->currentText(), QString("feline"));
    }

    void AWordWithoutAHeadwordIsRecordedButShowsNothingNew() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        DoubleClick(fixture, fixture.CentreOf("zebra"));
        WaitForTheLookup(fixture);
        QCOMPARE(form.ComboBox1->currentText(), QString("zebra"));
        QCOMPARE(History(fixture), std::vector<std::string>{"CAT"});
        QCOMPARE(form.StringGrid1->Row(), 0);
        QVERIFY(fixture.PageText().startsWith("CAT"));
    }

    void EmptySpaceAndOverlongWordsLookNothingUp() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        // The empty paragraph below the last line, and the overlong word.
        const QRect last = fixture.TextRect(QString::fromStdString(kLongWord131));
        // 20 pixels right of the long word's start and 30 below it, inside the 40-pixel empty
        // paragraph that closes CAT's entry.
        const QPoint empty =
            form.Emb->viewport()->mapTo(&form, QPoint(last.left() + 20, last.bottom() + 30));
        const QPoint overlong = fixture.CentreOf(QString::fromStdString(kLongWord131));
        for (const QPoint& point : {empty, overlong}) {
            DoubleClick(fixture, point);
            WaitForTheLookup(fixture);
            // Neither point records a headword, fills the search text or moves the row.
            QVERIFY(History(fixture).empty());
            QCOMPARE(form.ComboBox1->currentText(), QString());
            QCOMPARE(form.StringGrid1->Row(), 0);
        }
        DoubleClick(fixture, fixture.CentreOf(QString::fromStdString(kLongWord130)));
        WaitForTheLookup(fixture);
        QCOMPARE(form.CurrentHeadword, kLongWord130);
    }

    void TwoDoubleClicksInOneIntervalLookUpOnce() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        // OLD gives the history an item, so one lookup shows as exactly one item put before it.
        form.ComboBox1->InsertItemBytes(0, "OLD");
        const QPoint dog = fixture.CentreOf("dog");
        DoubleClick(fixture, dog);
        DoubleClick(fixture, dog);
        WaitForTheLookup(fixture);
        // The second double-click came before the timer ran, so CAT was recorded once.
        QCOMPARE(History(fixture), (std::vector<std::string>{"CAT", "OLD"}));
        QCOMPARE(form.CurrentHeadword, std::string("DOG"));
    }

    void AFullHistoryStaysAt24() {
        FormFixture::Files files = Dictionary();
        for (int i = 0; i < 24; ++i) {
            files.history += "H" + std::to_string(i) + "\r\n";
        }
        files.writeHistory = true;
        FormFixture fixture(files);
        fixture.Start();
        DoubleClick(fixture, fixture.CentreOf("dog"));
        WaitForTheLookup(fixture);
        const std::vector<std::string> history = History(fixture);
        // The 24 items H0 to H23 plus CAT: the list keeps 24, so H23 falls off the end and H22 is
        // last.
        QCOMPARE(history.size(), std::size_t(24));
        QCOMPARE(history.front(), std::string("CAT"));
        QCOMPARE(history.back(), std::string("H22"));
    }

    void DoubleClicksOutsideThePaneArmNothing() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        // The timer is turned off first, so a double-click that armed it would leave it on.
        form.TimerHookMouse->SetEnabled(false);
        const QPoint onGrid =
            form.StringGrid1->mapTo(&form, QPoint(20, form.StringGrid1->RowRect(1).center().y()));
        DoubleClick(fixture, onGrid);
        QVERIFY(!form.TimerHookMouse->Enabled());
    }

    void TheRectangleFollowsTheWindowAndTheSplitterAndExcludesItsBorder() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        const QRect frame = form.frameGeometry();
        QRect pane = EntryPaneRect(form);
        // At the design size, 233 is the splitter's left side and 525 the pane's width, as
        // LayoutAtTheDesignSize checks; the 14 and 40 stay the same after the move and resize
        // below.
        QCOMPARE(pane, QRect(frame.x() + 233 + 14, frame.y() + 40, 525, 473));
        const int right = pane.left() + pane.width();
        const int bottom = pane.top() + pane.height();
        QVERIFY(InEntryPane(form, pane.topLeft() + QPoint(1, 1)));
        QVERIFY(InEntryPane(form, QPoint(right - 1, bottom - 1)));
        for (const QPoint& border :
             {pane.topLeft(), QPoint(pane.left(), pane.top() + 10), QPoint(right, pane.top() + 10),
              QPoint(pane.left() + 10, bottom)}) {
            // The top-left corner, a point on the left edge, and points one past the right and
            // bottom edges are all outside the pane.
            QVERIFY(!InEntryPane(form, border));
        }

        form.Splitter1->setSizes({300, 458});
        form.move(form.pos() + QPoint(30, 20));
        // Moving a top-level window completes asynchronously, so the new frame position is waited
        // for.
        QTRY_COMPARE(form.frameGeometry().topLeft(), frame.topLeft() + QPoint(30, 20));
        pane = EntryPaneRect(form);
        // The rectangle follows both changes: x gains the 30-pixel move and the new left size 300,
        // and the width becomes the right size 458.
        QCOMPARE(pane, QRect(frame.x() + 30 + 300 + 14, frame.y() + 20 + 40, 458, 473));
    }

    void CopyPutsTheSelectionOnTheClipboard() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        QGuiApplication::clipboard()->setText("before");
        form.Copy1Click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        const QRect feline = fixture.TextRect("feline");
        QVERIFY(!feline.isEmpty());
        const auto inWindow = [&](int x) {
            return form.Emb->viewport()->mapTo(&form, QPoint(x, feline.center().y()));
        };
        // Dragging across the word's rectangle along its centre line selects exactly that word.
        Drag(fixture, inWindow(feline.left()), inWindow(feline.left() + feline.width()));
        QCOMPARE(form.Emb->SelectedText(), QString("feline"));
        form.Copy1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("feline"));
    }

    void ARightClickOverThePaneShowsTheWindowsOwnMenu() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        const QPoint point = fixture.CentreOf("dog");
        QString shownActions;
        QVERIFY2(HandleNextPopup(
                     [&] { QTest::mouseClick(form.windowHandle(), Qt::RightButton, {}, point); },
                     [&](QWidget* menu) {
                         for (QAction* action : menu->actions()) {
                             shownActions += action->text();
                         }
                         menu->close();
                     }),
                 "no menu came");
        // The actions' texts together read just Copy.
        QCOMPARE(shownActions, QString("Copy"));
    }

    void RestingOverThePaneFocusesItWhileTheGridIsActive() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        QVERIFY(form.TimerFocusWB->Enabled());
        QCOMPARE(form.TimerFocusWB->Interval(), 300);
        const QPoint inside = EntryPaneRect(form).center();

        form.ComboBox1->setFocus();
        QCursor::setPos(inside);
        // The timer's handler is called directly instead of being waited for; with the combo box
        // focused, it leaves focus alone.
        form.TimerFocusWBTimer();
        QCOMPARE(ActiveControl(&form), static_cast<QWidget*>(form.ComboBox1));

        form.StringGrid1->setFocus();
        // The top-left corner lies on the excluded border, so the pointer there does not count as
        // over the pane.
        QCursor::setPos(EntryPaneRect(form).topLeft());
        form.TimerFocusWBTimer();
        QCOMPARE(ActiveControl(&form), static_cast<QWidget*>(form.StringGrid1));

        QCursor::setPos(inside);
        form.TimerFocusWBTimer();
        // Only with the grid focused and the pointer inside does the handler move focus to the
        // pane.
        QCOMPARE(ActiveControl(&form), static_cast<QWidget*>(form.Emb));
    }
};

}  // namespace vombra

// The .moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(vombra::EntryPaneTest)
#include "entrypane_qtest.moc"
