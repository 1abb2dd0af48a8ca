/*
 * Drives the main form through its search box, using a fixture dictionary of 304 headwords, and
 * checks where the grid's current row and top row land, which headword is current and whether the
 * entry page is shown again. Each test builds a fresh FormFixture from Dictionary() and starts it.
 * Type feeds characters as key events, so the box sees them as typing; pastes, list picks, wheel
 * turns and program calls reach the box by other paths. MarkPage before an action and PageMarked
 * after it tell whether the action showed a page, and PageText tells which page.
 */
#include <QAbstractItemView>
#include <QClipboard>
#include <QLineEdit>
#include <QtTest>

#include "tests/gui/formfixture.h"

namespace vombra {

namespace {

// 300 headwords "A000" to "A299", then "B", "BA", "BB" and, last, the Cyrillic "ЯК".
FormFixture::Files Dictionary() {
    FormFixture::Files files;
    // Both files get one CRLF-ended line per word, in the same order; an entry line begins with
    // its headword, which is what the PageText().startsWith checks below rely on.
    auto add = [&files](const std::string& word) {
        files.headwords += word + "\r\n";
        files.entries += word + "<div>entry</div>\r\n";
    };
    for (int i = 0; i < 300; ++i) {
        char word[8];
        // %03d pads to three digits, so i = 7 gives "A007"; the four characters and the terminator
        // fit in the 8-byte buffer, and the zero padding keeps the A rows sorted.
        std::snprintf(word, sizeof word, "A%03d", i);
        add(word);
    }
    // These follow the A rows as row 300 (B), 301 (BA), 302 (BB) and 303; the last is given as raw
    // code-page bytes.
    for (const char* word : {"B", "BA", "BB", "\xDF\xCA"}) {
        add(word);
    }
    // The box's list shows this history, which is why index 1 of the list is BA and the box holds
    // two items.
    files.history = "A250\r\nBA\r\n";
    files.writeHistory = true;
    return files;
}

// The A rows fill rows 0 to 299, and the four words after them take rows 300 to 303.
constexpr int kLastRow = 303;

}  // namespace

class SearchTest : public QObject {
    Q_OBJECT

private:
    // Key presses that carry their characters, Cyrillic ones too.
    void Type(FormFixture& fixture, const QString& text) {
        QLineEdit* edit = fixture.Form().ComboBox1->lineEdit();
        for (const QChar character : text) {
            // Qt::Key_unknown with the character as the event's text makes the line edit insert
            // the text itself, so characters that no key code names, Cyrillic ones among them,
            // arrive too.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, character);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, character);
            QApplication::sendEvent(edit, &press);
            QApplication::sendEvent(edit, &release);
        }
    }

private slots:
    void TypingSelectsAndCentresTheFirstMatch() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        TStringGrid& grid = *form.StringGrid1;

        // The row becomes the first headword beginning with the typed text regardless of case,
        // here A200, while the box keeps the text as typed.
        Type(fixture, "a2");
        QCOMPARE(grid.Row(), 200);
        QCOMPARE(grid.Model().TopRow(), 200 - 12);  // the 13th of 22 visible rows
        QCOMPARE(form.CurrentHeadword, std::string("A200"));
        QCOMPARE(form.ComboBox1->currentText(), QString("a2"));
        QVERIFY(fixture.PageText().startsWith("A200"));

        // Further letters of the current match show no page again.
        fixture.MarkPage();
        // The text is now "a20", which still leads to A200, so the row stays and the page is not
        // drawn again.
        Type(fixture, "0");
        QVERIFY(fixture.PageMarked());
        QCOMPARE(grid.Row(), 200);

        // Pasted, the whole text is one change: a jump far up.
        form.ComboBox1->lineEdit()->clear();
        QApplication::clipboard()->setText("a05");
        // Ctrl+V inserts "a05" at once, so the search sees a05 and never the a and a0 in between.
        QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(grid.Row(), 50);
        QCOMPARE(grid.Model().TopRow(), 50 - 9);  // the 10th
        QVERIFY(fixture.PageText().startsWith("A050"));

        form.ComboBox1->lineEdit()->clear();
        Type(fixture, QString::fromUtf8("як"));
        // Row 303 cannot be centred: the top stops at 282, so the last row fills the 22nd visible
        // line.
        QCOMPARE(grid.Row(), kLastRow);
        QCOMPARE(grid.Model().TopRow(), kLastRow - 21);

        form.ComboBox1->lineEdit()->clear();
        Type(fixture, "a000");
        // At the other end the top cannot go below 0, whatever centring would ask for.
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(grid.Model().TopRow(), 0);
    }

    void NoMatchAndBlankTextsChangeNothing() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        Type(fixture, "b");
        const int top = form.StringGrid1->Model().TopRow();
        fixture.MarkPage();

        // No headword begins with "bx"; the box keeps that text, but the row, top and current
        // headword stay those of B.
        Type(fixture, "x");
        QCOMPARE(form.ComboBox1->currentText(), QString("bx"));
        form.ComboBox1->lineEdit()->clear();
        // Spaces alone count as blank text and, like the clear before them, show no page.
        Type(fixture, "   ");
        QVERIFY(fixture.PageMarked());
        // Row 300 is B, found by the first Type.
        QCOMPARE(form.StringGrid1->Row(), 300);
        QCOMPARE(form.StringGrid1->Model().TopRow(), top);
        QCOMPARE(form.CurrentHeadword, std::string("B"));
    }

    void AResizedWindowCentresWithItsOwnHalf() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        form.resize(772, 496 - 191);  // the grid 250 high: 12 whole rows, a half of 5
        QCOMPARE(form.StringGrid1->height(), 250);
        Type(fixture, "a2");
        // With the shorter grid, A200 lands 6 rows below a top of 194 instead of 12 rows below as
        // at full height.
        QCOMPARE(form.StringGrid1->Model().TopRow(), 200 + 5 - 11);
    }

    void APickFromTheListSearchesOnce() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        fixture.MarkPage();
        // The list may not be visible at once; QTRY_VERIFY2 keeps processing events until it is,
        // or until time runs out.
        form.ComboBox1->showPopup();
        QAbstractItemView* list = form.ComboBox1->view();
        QTRY_VERIFY2(list->isVisible(), "the list never opened");
        // Index 1 of the list is BA, from the history file.
        const QModelIndex second = list->model()->index(1, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(second).center());
        QCOMPARE(form.ComboBox1->currentText(), QString("BA"));
        QVERIFY(fixture.PageText().startsWith("BA"));
        QCOMPARE(form.StringGrid1->Row(), 301);
    }

    void ProgramChangesOfTheBoxRunNoSearch() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        fixture.MarkPage();
        // Setting the text and inserting or removing list items from code must not search: the
        // page stays marked and the row stays 0.
        form.ComboBox1->SetTextBytes("A100");
        form.ComboBox1->InsertItemBytes(0, "A150");
        form.ComboBox1->DeleteItem(0);
        QVERIFY(fixture.PageMarked());
        QCOMPARE(form.StringGrid1->Row(), 0);

        // Called directly after such a change, the search runs once.
        form.ComboBox1Change();
        QVERIFY(fixture.PageText().startsWith("A100"));
        QCOMPARE(form.StringGrid1->Row(), 100);
    }

    void UpDownAndReturnNeverReachTheClosedBox() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        Type(fixture, "a1");
        fixture.MarkPage();
        // Up, Down and Return, each plain and with Alt, go to the line edit; none may open the
        // list, change the text or show a page.
        for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::AltModifier}) {
            for (int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Return}) {
                // Cast back to Qt::Key because the list was built of ints.
                QTest::keyClick(form.ComboBox1->lineEdit(), static_cast<Qt::Key>(key), modifiers);
            }
        }
        QCOMPARE(form.ComboBox1->currentText(), QString("a1"));
        // The two history items, unchanged.
        QCOMPARE(form.ComboBox1->count(), 2);
        QVERIFY(!form.ComboBox1->view()->isVisible());
        QVERIFY(fixture.PageMarked());
        QCOMPARE(form.StringGrid1->Row(), 100);
    }

    void AWheelTurnInTheBoxHandsTheFocusToTheEntryPane() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        form.activateWindow();
        form.ComboBox1->setFocus();
        fixture.MarkPage();
        // A turn over the box's edit and a turn over the grid's viewport both happen while the box
        // has focus.
        for (QWidget* target : {static_cast<QWidget*>(form.ComboBox1->lineEdit()),
                                static_cast<QWidget*>(form.StringGrid1->viewport())}) {
            // Focus goes back to the box on each round, since the previous turn moved it to Emb.
            form.ComboBox1->setFocus();
            FormFixture::TurnWheelTowardsTheUser(target);
            QCOMPARE(ActiveControl(&form), static_cast<QWidget*>(form.Emb));
        }
        QCOMPARE(form.ComboBox1->currentText(), QString());
        // The turn moves focus only: no row moves and no page is shown.
        QCOMPARE(form.StringGrid1->Row(), 0);
        QCOMPARE(form.StringGrid1->Model().TopRow(), 0);
        QVERIFY(fixture.PageMarked());
    }

    void AWheelTurnOverTheBoxMovesTheFocusedGrid() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        form.activateWindow();
        form.StringGrid1->setFocus();
        QWidget* edit = form.ComboBox1->lineEdit();
        // With the grid focused, a turn towards the user over the box steps the grid one row down,
        // from 0 to 1, and shows A001.
        FormFixture::TurnWheelTowardsTheUser(edit);
        QCOMPARE(form.StringGrid1->Row(), 1);
        QVERIFY(fixture.PageText().startsWith("A001"));
        QCOMPARE(ActiveControl(&form), static_cast<QWidget*>(form.StringGrid1));
        QCOMPARE(form.ComboBox1->currentText(), QString());
    }

    void TheUsersRowChangesAfterASearchShowPagesAgain() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        Type(fixture, "a2");
        form.StringGrid1->setFocus();
        // Down moves from A200 to A201; a row the user moves to shows its page and empties the
        // box.
        QTest::keyClick(form.StringGrid1, Qt::Key_Down);
        QCOMPARE(form.CurrentHeadword, std::string("A201"));
        QVERIFY(fixture.PageText().startsWith("A201"));
        QCOMPARE(form.ComboBox1->currentText(), QString());
    }
};

}  // namespace vombra

QTEST_MAIN(vombra::SearchTest)
#include "search_qtest.moc"
