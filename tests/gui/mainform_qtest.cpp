/*
 * Starts the real main window through FormFixture on a 60-headword dictionary and checks its
 * behaviour end to end. The tests cover the start-up state, a first run without history, and
 * selecting rows by click, key and wheel. They also cover start-up failures reported in place of
 * dialogs, entry and headword files changed or removed while the window runs, and saving the
 * history on close. The rest check that only pages painted or read are parsed, that entries fold
 * without running their scripts, the About box and the layout. Each test builds its own fixture
 * and reads the collected reports from it afterwards.
 */
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QtTest>

#include "dictionary/codepage.h"
#include "page/pagedocument_p.h"
#include "tests/gui/formfixture.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {

namespace {

// Row 2 is Cyrillic: "АБВ" in Windows-1251.
const std::vector<std::string> kHeadwords = [] {
    std::vector<std::string> words = {"ABANDON", "ABC", "\xC0\xC1\xC2"};
    // W3 to W59 follow the three fixed words, 60 headwords in all; the 60 in the start-up failure
    // cases is this count.
    for (int i = 3; i < 60; ++i) {
        words.push_back("W" + std::to_string(i));
    }
    return words;
}();

// Joins up to count lines, each ended by CRLF; a count past the end takes all lines, and 0 gives
// an empty string.
std::string Lines(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
        text += lines[i] + "\r\n";
    }
    return text;
}

std::vector<std::string> EntryLines() {
    std::vector<std::string> entries;
    for (const std::string& word : kHeadwords) {
        // The pane shows such an entry as the headword, a line break and "entry of" the headword,
        // as NormalStart checks.
        entries.push_back(word + "<div>entry of " + word);
    }
    return entries;
}

FormFixture::Files Dictionary() {
    FormFixture::Files files;
    files.headwords = Lines(kHeadwords, kHeadwords.size());
    files.entries = Lines(EntryLines(), kHeadwords.size());
    // The history file lists ONE then TWO; the combo box shows them as items 0 and 1.
    files.history = "ONE\r\nTWO\r\n";
    files.writeHistory = true;
    return files;
}

// Counts the paints that a widget gets.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Counts paint events only and returns false, so every event still reaches the widget.
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

QString Decoded(const std::string& bytes) {
    // Headword bytes are Windows-1251, like row 2; decoding them lets them be compared with the
    // pane's QString text.
    return QString::fromStdU16String(AnsiToUtf16(bytes));
}

}  // namespace

class MainFormTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallWebBrowserAccessibility(); }

    void NormalStart() {
        FormFixture fixture(Dictionary());
        TForm1& form = fixture.Form();
        // The search text is set before start-up, to show that start-up leaves it as it is.
        form.ComboBox1->setEditText("kept");
        fixture.Start();

        QVERIFY(fixture.Reports().empty());
        TStringGrid& grid = *form.StringGrid1;
        QCOMPARE(grid.Model().RowCount(), static_cast<int>(kHeadwords.size()));
        for (int row = 0; row < grid.Model().RowCount(); ++row) {
            QCOMPARE(grid.Model().Cell(row), kHeadwords[row]);
        }
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(grid.Model().TopRow(), 0);
        QCOMPARE(form.CurrentHeadword, std::string("ABANDON"));
        QVERIFY(form.FormShown);
        QCOMPARE(fixture.PageText(), QString("ABANDON\nentry of ABANDON"));
        // Neither selection of the start-up touches the search text.
        QCOMPARE(form.ComboBox1->currentText(), QString("kept"));
        QCOMPARE(form.ComboBox1->count(), 2);
        QCOMPARE(form.ComboBox1->itemText(1), QString("TWO"));
        // Focus is on the combo box or on a child of it, such as its line edit.
        QVERIFY(form.ComboBox1->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == form.ComboBox1);
    }

    void FirstRunCreatesAnEmptyHistory() {
        FormFixture::Files files = Dictionary();
        files.writeHistory = false;
        FormFixture fixture(files);
        fixture.Start();
        QVERIFY(std::filesystem::exists("CFiles/history.trv"));
        // With no history file, start-up creates an empty one.
        QCOMPARE(fixture.Read("CFiles/history.trv"), std::string());
        QCOMPARE(fixture.Form().ComboBox1->count(), 0);
        QCOMPARE(fixture.Form().ComboBox1->currentText(), QString());
    }

    void SelectingRowsShowsTheirEntriesAndClearsTheSearchText() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        TStringGrid& grid = *form.StringGrid1;

        form.ComboBox1->setEditText("abc");
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.RowRect(2).center());
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(form.CurrentHeadword, kHeadwords[2]);
        QCOMPARE(form.ComboBox1->currentText(), QString());
        QVERIFY(fixture.PageText().startsWith(Decoded(kHeadwords[2])));

        // A click on the current row shows its entry again and clears the text again.
        form.ComboBox1->setEditText("abc");
        // The page is replaced by the test's own, so the next check shows the entry was written
        // again and not left in place.
        fixture.MarkPage();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.RowRect(2).center());
        QCOMPARE(form.ComboBox1->currentText(), QString());
        QVERIFY(fixture.PageText().startsWith(Decoded(kHeadwords[2])));

        form.ComboBox1->setEditText("abc");
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(form.ComboBox1->currentText(), QString());
        QVERIFY(fixture.PageText().startsWith(Decoded(kHeadwords[3])));

        form.ComboBox1->setEditText("abc");
        // One notch of -120, towards the user, moves the current row from 3 to 4.
        QWheelEvent wheel(QPointF(20, 20), grid.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        QCOMPARE(grid.Row(), 4);
        QCOMPARE(form.CurrentHeadword, kHeadwords[4]);
        QCOMPARE(form.ComboBox1->currentText(), QString());
        QVERIFY(fixture.PageText().startsWith(Decoded(kHeadwords[4])));
    }

    void StartUpFailures_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("gridRows");
        // Whether the start-up wrote its empty page before the failure.
        QTest::addColumn<bool>("emptyPageWritten");
        QTest::addColumn<int>("headwordCount");

        // Failure 0: there is no CFiles folder, so the history cannot be created; the grid keeps
        // one row and no empty page is written before the report.
        QTest::newRow("no CFiles") << 0
                                   << "Cannot create file \"%1/CFiles/history.trv\". No such "
                                      "file or directory."
                                   << 1 << false << 0;
        // Failure 1: the empty page is written before the headword file fails to open, and no
        // headwords are read.
        QTest::newRow("no headword file")
            << 1 << "Cannot open file \"%1/Synonyms/Synonyms.ogl\". No such file or directory." << 1
            << true << 0;
        // Failure 2: all 60 headwords are read before the entry file fails to open.
        QTest::newRow("no entry file")
            << 2 << "Cannot open file \"%1/Synonyms/Synonyms.uvs\". No such file or directory." << 1
            << true << 60;
        // Failure 3: the headword file holds one line; start-up reports a grid index out of range
        // and leaves the grid with one row.
        QTest::newRow("one headword") << 3 << "Grid index out of range." << 1 << true << 1;
        // Failure 4: the entry file holds one line; the 60 rows are filled, and start-up fails on
        // entry index 1, the row it shows on its way to row 0.
        QTest::newRow("one entry") << 4 << "List index out of bounds (1)" << 60 << true << 60;
    }

    void StartUpFailures() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        QFETCH(int, gridRows);
        QFETCH(bool, emptyPageWritten);
        QFETCH(int, headwordCount);

        FormFixture::Files files = Dictionary();
        // Each failure number removes or shortens one file: 0 drops CFiles, 1 the headword file
        // and 2 the entry file, while 3 cuts the headwords and 4 the entries to one line.
        files.cfiles = failure != 0;
        files.writeHeadwords = failure != 1;
        files.writeEntries = failure != 2;
        if (failure == 3) {
            files.headwords = Lines(kHeadwords, 1);
        }
        if (failure == 4) {
            files.entries = Lines(EntryLines(), 1);
        }
        FormFixture fixture(files);
        // The mark shows whether start-up wrote a page before failing.
        fixture.MarkPage();
        fixture.Form().ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.Form()));

        QCOMPARE(fixture.Reports().size(), std::size_t(1));
        // Messages name absolute paths under the current folder, where the fixture wrote its
        // files.
        const QString expected =
            message.contains("%1") ? message.arg(QDir::currentPath()) : message;
        QCOMPARE(fixture.Reports()[0], expected);
        QVERIFY(fixture.Form().isVisible());
        QVERIFY(!fixture.Form().FormShown);
        QCOMPARE(fixture.Form().StringGrid1->Model().RowCount(), gridRows);
        QCOMPARE(fixture.PageMarked(), !emptyPageWritten);
        // A page written at start-up is the empty page, so its text is empty exactly when the mark
        // is gone.
        QVERIFY(emptyPageWritten == fixture.PageText().isEmpty());
        // Headwords may be null after a failure; that counts as 0.
        QCOMPARE(fixture.Form().Headwords ? fixture.Form().Headwords->Count() : 0, headwordCount);
        QCOMPARE(fixture.Form().StringGrid1->Row(), 0);
    }

    void AShortEntryFileFailsOnItsMissingRow() {
        FormFixture::Files files = Dictionary();
        // 59 entries for 60 headwords: row 59 has no entry line.
        files.entries = Lines(EntryLines(), kHeadwords.size() - 1);
        FormFixture fixture(files);
        fixture.Start();
        TStringGrid& grid = *fixture.Form().StringGrid1;
        const int last = grid.Model().RowCount() - 1;
        grid.setFocus();
        // Ctrl+End selects the last row, whose entry is missing, so the report names index 59;
        // afterwards the grid row is 0 while CurrentHeadword holds the last headword.
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(fixture.Reports().size(), std::size_t(1));
        QCOMPARE(fixture.Reports()[0], QString("List index out of bounds (%1)").arg(last));
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(fixture.Form().CurrentHeadword, kHeadwords[last]);
    }

    // The entries are read from their file when shown. Either file of the pair changed on the
    // disk while the window runs: whatever the window shows next, rows are selected by keys, a
    // click and the search, and each page shown is the current row's own entry, whole or cut
    // where the file was cut, or nothing. A changed entry file is read again with its
    // headwords; a pair whose lines no longer match fails on the missing rows, as at start.
    void FilesChangedOnTheDisk_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("change");
        for (const char* file : {"Synonyms/Synonyms.ogl", "Synonyms/Synonyms.uvs"}) {
            for (const char* change : {"truncated to 0", "truncated to half", "copied over",
                                       "appended to", "replaced by a rename"}) {
                // Two files times five changes gives ten rows.
                QTest::addRow("%s %s", file, change) << QString(file) << QString(change);
            }
        }
    }

    void FilesChangedOnTheDisk() {
        QFETCH(QString, file);
        QFETCH(QString, change);
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        TStringGrid& grid = *form.StringGrid1;
        const std::string path = file.toStdString();
        const bool entryFile = file.endsWith(".uvs");
        // Another version of the file: other entries, or the headwords in reverse.
        std::vector<std::string> lines = entryFile ? EntryLines() : kHeadwords;
        if (entryFile) {
            for (std::string& line : lines) {
                // Each entry becomes, for example, W3<div>new entry of W3.
                line.insert(line.find("entry"), "new ");
            }
        } else {
            // The headwords in reverse order no longer line up with the unchanged entries.
            std::reverse(lines.begin(), lines.end());
        }
        const std::string other = Lines(lines, lines.size());
        if (change == "truncated to 0") {
            std::filesystem::resize_file(path, 0);
        } else if (change == "truncated to half") {
            std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
        } else if (change == "copied over") {
            // Truncated and rewritten through the same path: the same file on the disk, with new
            // contents.
            std::ofstream(path, std::ios::binary | std::ios::trunc) << other;
        } else if (change == "appended to") {
            // The same line is appended to either file, so the two files no longer have the same
            // number of lines.
            std::ofstream(path, std::ios::binary | std::ios::app) << "ZEBRA<div>entry of ZEBRA\r\n";
        } else {
            // A new file renamed over the old one: the path now names another file, while the one
            // the window opened may still be open.
            std::ofstream(path + ".new", std::ios::binary) << other;
            std::filesystem::rename(path + ".new", path);
        }

        const auto expectOwnEntry = [&](const char* step) {
            const QString headword = Decoded(std::string(grid.Model().Cell(grid.Row())));
            const QString page = fixture.PageText();
            // A page passes when it is empty, or when it is the start of the row's old or new
            // entry, as a file cut mid-entry leaves it.
            const bool own = page.isEmpty() ||
                             QString(headword + "\nentry of " + headword).startsWith(page) ||
                             QString(headword + "\nnew entry of " + headword).startsWith(page);
            QVERIFY2(own, qPrintable(QString("%1: row %2 (%3) shows \"%4\"")
                                         .arg(step)
                                         .arg(grid.Row())
                                         .arg(headword, page)));
        };
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        expectOwnEntry("down");
        QTest::keyClick(&grid, Qt::Key_Down);
        expectOwnEntry("down again");
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.RowRect(5).center());
        expectOwnEntry("click");
        form.ComboBox1->setFocus();
        // Typing w4 selects a row through the search.
        QTest::keyClicks(form.ComboBox1->lineEdit(), "w4");
        expectOwnEntry("search");
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        expectOwnEntry("last row");
        for (const QString& report : fixture.Reports()) {
            // The only failure allowed is an entry index out of bounds, from a pair whose lines no
            // longer match.
            QVERIFY2(report.startsWith("List index out of bounds ("), qPrintable(report));
        }
        if (!entryFile) {
            QVERIFY(fixture.Reports().empty());  // the entries still match the headwords shown
        }
    }

    // A changed entry file whose pair cannot be read is reported once, however often rows are
    // selected, and the window keeps what it can show: the headwords, the search, and the
    // entries of a file that was replaced but is still open. A pair that can be read again is
    // followed at the next selection.
    void APairThatCannotBeReadIsReportedOnceAndWhatCanBeShownStays() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        TStringGrid& grid = *form.StringGrid1;
        const auto select = [&](int row) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.RowRect(row).center());
        };
        // The file's name is filled in for %1 when a report is compared.
        const QString cannotOpen = "Cannot open file \"" + QDir::currentPath() +
                                   "/Synonyms/%1\". No such file or directory.";

        // The entry file removed: its entries still come from the file kept open.
        std::filesystem::remove("Synonyms/Synonyms.uvs");
        for (int row : {3, 4, 5}) {
            // Removing the path does not close the open file, so rows 3 to 5 still show their
            // whole entries.
            select(row);
            QCOMPARE(grid.Row(), row);
            QCOMPARE(fixture.PageText(),
                     Decoded("W" + std::to_string(row) + "\nentry of W" + std::to_string(row)));
        }
        // The report comes later and is waited for up to 5 seconds; the three selections give
        // exactly one.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.Reports().size(), std::size_t(1), 5000);
        QCOMPARE(fixture.Reports()[0], cannotOpen.arg("Synonyms.uvs"));

        // The file back, with other entries: the next selection shows the new pair's row 0.
        std::vector<std::string> entries = EntryLines();
        entries[0] = "ABANDON<div>entry of ABANDON, again";
        std::ofstream("Synonyms/Synonyms.uvs", std::ios::binary) << Lines(entries, entries.size());
        // Selecting row 6 takes up the new pair and lands on its row 0, showing the changed entry.
        select(6);
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(fixture.PageText(), QString("ABANDON\nentry of ABANDON, again"));

        // The entry file cut in place and the headword file gone: no entry can be shown, the
        // headwords and the search stay.
        std::filesystem::resize_file("Synonyms/Synonyms.uvs", 10);
        std::filesystem::remove("Synonyms/Synonyms.ogl");
        for (int row : {7, 8, 9}) {
            select(row);
            QCOMPARE(grid.Row(), row);
            // Rows can still be selected and CurrentHeadword follows them, but each page is empty.
            QCOMPARE(form.CurrentHeadword, kHeadwords[static_cast<std::size_t>(row)]);
            QCOMPARE(fixture.PageText(), QString());
        }
        form.ComboBox1->setFocus();
        QTest::keyClicks(form.ComboBox1->lineEdit(), "w12");
        // The search still works from the headwords already read.
        QCOMPARE(grid.Row(), 12);
        // The removed headword file is reported once, as the second report.
        QTRY_COMPARE_WITH_TIMEOUT(fixture.Reports().size(), std::size_t(2), 5000);
        QCOMPARE(fixture.Reports()[1], cannotOpen.arg("Synonyms.ogl"));
        // Handling the pending events brings no third report.
        QCoreApplication::processEvents();
        QCOMPARE(fixture.Reports().size(), std::size_t(2));
    }

    void CloseSavesTheHistory() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        fixture.Form().ComboBox1->InsertItemBytes(0, "\xC0\xC1\xC2");
        QVERIFY(fixture.Form().close());
        QVERIFY(fixture.Reports().empty());
        // Close writes every item as its bytes followed by CRLF, the item inserted at 0 first.
        QCOMPARE(fixture.Read("CFiles/history.trv"), std::string("\xC0\xC1\xC2\r\nONE\r\nTWO\r\n"));
        // Closing frees Headwords and stops both timers.
        QVERIFY(!fixture.Form().Headwords);
        QVERIFY(!fixture.Form().TimerHookMouse->Enabled());
        QVERIFY(!fixture.Form().TimerFocusWB->Enabled());
    }

    void AHistoryThatCannotBeSavedIsReportedAndTheWindowClosesAllTheSame() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        std::filesystem::remove("CFiles/history.trv");
        // A directory stands in the place of the history file, so the file cannot be created at
        // close.
        std::filesystem::create_directory("CFiles/history.trv");
        QVERIFY(fixture.Form().close());
        QCOMPARE(fixture.Reports().size(), std::size_t(1));
        QVERIFY(fixture.Reports()[0].startsWith("Cannot create file \""));
        QVERIFY(!fixture.Form().isVisible());
    }

    void AnUnreadableHistoryIsNotOverwritten() {
        // Root ignores the permission bits, so the file would stay readable and the test would not
        // hold.
        if (::geteuid() == 0) {
            QSKIP("root reads every file");
        }
        FormFixture fixture(Dictionary());
        // With the file write-only for its owner, start-up cannot read the history and reports it
        // once.
        std::filesystem::permissions("CFiles/history.trv", std::filesystem::perms::owner_write);
        fixture.Form().ShowMainWindow();
        QCOMPARE(fixture.Reports().size(), std::size_t(1));
        QVERIFY(fixture.Form().close());
        std::filesystem::permissions("CFiles/history.trv", std::filesystem::perms::owner_all);
        // Closing after the failed read left the file's old contents.
        QCOMPARE(fixture.Read("CFiles/history.trv"), std::string("ONE\r\nTWO\r\n"));
    }

    // The start-up writes three pages and shows one; a held-down arrow key writes a page a
    // repeat, faster than they are painted. Only the pages painted or asked about are parsed.
    void OnlyThePagesShownAreParsed() {
        std::vector<std::string> words;
        // 260 headwords, R1000 to R1259, enough for 200 key repeats from row 0.
        for (int i = 0; i < 260; ++i) {
            words.push_back("R" + std::to_string(1000 + i));
        }
        std::vector<std::string> entries;
        for (const std::string& word : words) {
            entries.push_back(word + "<div>entry of <b>" + word + "</b>");
        }
        FormFixture::Files files;
        files.headwords = Lines(words, words.size());
        files.entries = Lines(entries, entries.size());
        // Read before the fixture is built, so pages parsed during start-up are counted.
        const std::uint64_t beforeStart = PageDocumentsCreated();
        FormFixture fixture(files);
        fixture.Start();
        QTRY_COMPARE(fixture.PageText(), QString("R1000\nentry of R1000"));
        QCOMPARE(PageDocumentsCreated() - beforeStart, std::uint64_t{1});

        TStringGrid& grid = *fixture.Form().StringGrid1;
        grid.setFocus();
        PaintCounter pane(fixture.Form().Emb->viewport());
        const std::uint64_t beforeKeys = PageDocumentsCreated();
        for (int repeat = 0; repeat < 200; ++repeat) {
            // 200 key presses marked as auto-repeat are posted at once, so the grid handles them
            // faster than the pane paints.
            QCoreApplication::postEvent(&grid, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down,
                                                             Qt::NoModifier, QString(), true));
        }
        QTRY_COMPARE(grid.Row(), 200);
        QTRY_VERIFY2(pane.paints > 0, "the pane was not painted after the keys");
        const auto parsed = PageDocumentsCreated() - beforeKeys;
        // At least the final page is parsed, and no more pages than the pane got paints.
        QVERIFY2(parsed >= 1 && parsed <= static_cast<std::uint64_t>(pane.paints),
                 qPrintable(QString("%1 pages parsed for %2 paints").arg(parsed).arg(pane.paints)));
        QCOMPARE(fixture.PageText(), QString("R1200\nentry of R1200"));
        // Reading the shown page's text parsed no further page.
        QCOMPARE(PageDocumentsCreated() - beforeKeys, parsed);
    }

    // Row 1, shown on the way to row 0 at start, holds a script that would take over every
    // later page; the entries fold where their headers say so, and nothing else of them runs.
    void EntriesFoldAndAScriptedEntryLeavesNothingBehind() {
        FormFixture::Files files = Dictionary();
        std::vector<std::string> entries = EntryLines();
        entries[1] =
            "ABC<div><script>new MutationObserver(function(){"
            "document.body.textContent='taken over';})"
            ".observe(document,{childList:true,subtree:true});</script>";
        // Rows 0, 3 and 4 get a folding entry: a line whose click calls pod_cat('id1'), above a
        // div hidden by its style.
        for (const int row : {0, 3, 4}) {
            entries[row] = kHeadwords[row] +
                           "<div><span class=\"line\" onclick=\"pod_cat('id1')\">adj</span>"
                           "<div id=\"id1\" style=\"display:none\">more</div>";
        }
        files.entries = Lines(entries, entries.size());
        FormFixture fixture(files);
        fixture.Start();
        TForm1& form = fixture.Form();
        TStringGrid& grid = *form.StringGrid1;
        for (const int row : {0, 3, 4}) {
            // Row 0 is current after start-up and is not clicked again.
            if (row != grid.Row()) {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.RowRect(row).center());
            }
            // The folded part is neither in the text nor shown, and the text is the entry's own,
            // so row 1's script did not take over the page.
            QCOMPARE(fixture.PageText(), Decoded(kHeadwords[row]) + "\nadj");
            QVERIFY(fixture.TextRect("more").isEmpty());
            const QRect line = fixture.TextRect("adj");
            QVERIFY(!line.isEmpty());
            // A click on the line unfolds the hidden part.
            QTest::mouseClick(form.Emb->viewport(), Qt::LeftButton, {}, line.center());
            QVERIFY(!fixture.TextRect("more").isEmpty());
            QCOMPARE(fixture.PageText(), Decoded(kHeadwords[row]) + "\nadj\nmore");
        }
    }

    void TheHelpButtonOpensTheAboutBox() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        QString caption;
        QVERIFY2(HandleNextModalDialog(
                     [&] { QTest::mouseClick(fixture.Form().SpeedButtonHelp, Qt::LeftButton); },
                     [&](QWidget* dialog) {
                         // The caption is read before the dialog is closed, while the modal dialog
                         // is still open.
                         caption = dialog->windowTitle();
                         dialog->close();
                     }),
                 "the About box did not open");
        QCOMPARE(caption, QString("About Vombra"));
        QVERIFY(fixture.Reports().empty());
    }

    void LayoutAtTheDesignSize() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        QCOMPARE(form.size(), QSize(772, 496));
        // 441 pixels of grid give 22 whole rows, the height used by the centring tests.
        QCOMPARE(form.StringGrid1->height(), 441);
        QCOMPARE(form.StringGrid1->Model().VisibleRowCount(), 22);
        QCOMPARE(form.ComboBox1->geometry(), QRect(0, 0, 201, 21));
        QCOMPARE(form.SpeedButtonHelp->geometry(), QRect(208, 0, 23, 22));
        QCOMPARE(form.StringGrid1->geometry(), QRect(0, 32, 233, 441));
        QCOMPARE(form.Emb->width(), 525);

        // The splitter keeps 150 pixels on either side.
        form.Splitter1->setSizes({50, 711});
        // A left side of 50 is raised to 150, and below, a right side of 61 is raised to 150.
        QCOMPARE(form.Panel1->width(), 150);
        form.Splitter1->setSizes({700, 61});
        QCOMPARE(form.Emb->width(), 150);

        form.resize(100, 100);
        // The window cannot shrink below a 400 by 300 frame; the frame's own border is taken off
        // to get the client size.
        QVERIFY(form.width() >= 400 - (form.frameGeometry().width() - form.width()));
        QVERIFY(form.height() >= 300 - (form.frameGeometry().height() - form.height()));
    }
};

}  // namespace vombra

QTEST_MAIN(vombra::MainFormTest)
#include "mainform_qtest.moc"
