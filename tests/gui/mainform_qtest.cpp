#include <unistd.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QtTest>

#include "dictionary/codepage.h"
#include "tests/gui/formfixture.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {

namespace {

// Row 2 is Cyrillic: "АБВ" in Windows-1251.
const std::vector<std::string> kHeadwords = [] {
    std::vector<std::string> words = {"ABANDON", "ABC", "\xC0\xC1\xC2"};
    for (int i = 3; i < 60; ++i) {
        words.push_back("W" + std::to_string(i));
    }
    return words;
}();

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
        entries.push_back(word + "<div>entry of " + word);
    }
    return entries;
}

FormFixture::Files Dictionary() {
    FormFixture::Files files;
    files.headwords = Lines(kHeadwords, kHeadwords.size());
    files.entries = Lines(EntryLines(), kHeadwords.size());
    files.history = "ONE\r\nTWO\r\n";
    files.writeHistory = true;
    return files;
}

QString Decoded(const std::string& bytes) {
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
        form.ComboBox1->setEditText("kept");
        fixture.Start();

        QVERIFY(fixture.reports.empty());
        TStringGrid& grid = *form.StringGrid1;
        QCOMPARE(grid.Model().RowCount(), static_cast<int>(kHeadwords.size()));
        for (int row = 0; row < grid.Model().RowCount(); ++row) {
            QCOMPARE(grid.Model().Cell(row), kHeadwords[row]);
        }
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(grid.Model().TopRow(), 0);
        QCOMPARE(CurrentHeadword, std::string("ABANDON"));
        QVERIFY(FormShown);
        QCOMPARE(fixture.PageText(), QString("ABANDON\nentry of ABANDON"));
        // Neither selection of the start-up touches the search text.
        QCOMPARE(form.ComboBox1->currentText(), QString("kept"));
        QCOMPARE(form.ComboBox1->count(), 2);
        QCOMPARE(form.ComboBox1->itemText(1), QString("TWO"));
        QVERIFY(form.ComboBox1->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == form.ComboBox1);
    }

    void FirstRunCreatesAnEmptyHistory() {
        FormFixture::Files files = Dictionary();
        files.writeHistory = false;
        FormFixture fixture(files);
        fixture.Start();
        QVERIFY(std::filesystem::exists("CFiles/history.trv"));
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
        QCOMPARE(CurrentHeadword, kHeadwords[2]);
        QCOMPARE(form.ComboBox1->currentText(), QString());
        QVERIFY(fixture.PageText().startsWith(Decoded(kHeadwords[2])));

        // A click on the current row shows its entry again and clears the text again.
        form.ComboBox1->setEditText("abc");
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
        QWheelEvent wheel(QPointF(20, 20), grid.viewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        QCOMPARE(grid.Row(), 4);
        QCOMPARE(CurrentHeadword, kHeadwords[4]);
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

        QTest::newRow("no CFiles") << 0
                                   << "Cannot create file \"%1/CFiles/history.trv\". No such "
                                      "file or directory."
                                   << 1 << false << 0;
        QTest::newRow("no headword file")
            << 1 << "Cannot open file \"%1/Synonyms/Synonyms.ogl\". No such file or directory." << 1
            << true << 0;
        QTest::newRow("no entry file")
            << 2 << "Cannot open file \"%1/Synonyms/Synonyms.uvs\". No such file or directory." << 1
            << true << 60;
        QTest::newRow("one headword") << 3 << "Grid index out of range." << 1 << true << 1;
        QTest::newRow("one entry") << 4 << "List index out of bounds (1)" << 60 << true << 60;
    }

    void StartUpFailures() {
        QFETCH(int, failure);
        QFETCH(QString, message);
        QFETCH(int, gridRows);
        QFETCH(bool, emptyPageWritten);
        QFETCH(int, headwordCount);

        FormFixture::Files files = Dictionary();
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
        fixture.MarkPage();
        fixture.Form().ShowMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&fixture.Form()));

        QCOMPARE(fixture.reports.size(), std::size_t(1));
        const QString expected =
            message.contains("%1") ? message.arg(QDir::currentPath()) : message;
        QCOMPARE(fixture.reports[0], expected);
        QVERIFY(fixture.Form().isVisible());
        QVERIFY(!FormShown);
        QCOMPARE(fixture.Form().StringGrid1->Model().RowCount(), gridRows);
        QCOMPARE(fixture.PageMarked(), !emptyPageWritten);
        QVERIFY(emptyPageWritten == fixture.PageText().isEmpty());
        QCOMPARE(Headwords ? Headwords->Count() : 0, headwordCount);
        QCOMPARE(fixture.Form().StringGrid1->Row(), 0);
    }

    void AShortEntryFileFailsOnItsMissingRow() {
        FormFixture::Files files = Dictionary();
        files.entries = Lines(EntryLines(), kHeadwords.size() - 1);
        FormFixture fixture(files);
        fixture.Start();
        TStringGrid& grid = *fixture.Form().StringGrid1;
        const int last = grid.Model().RowCount() - 1;
        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(fixture.reports.size(), std::size_t(1));
        QCOMPARE(fixture.reports[0], QString("List index out of bounds (%1)").arg(last));
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(CurrentHeadword, kHeadwords[last]);
    }

    void CloseSavesTheHistory() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        fixture.Form().ComboBox1->InsertItemBytes(0, "\xC0\xC1\xC2");
        QVERIFY(fixture.Form().close());
        QVERIFY(fixture.reports.empty());
        QCOMPARE(fixture.Read("CFiles/history.trv"), std::string("\xC0\xC1\xC2\r\nONE\r\nTWO\r\n"));
        QVERIFY(!Headwords);
        QVERIFY(!fixture.Form().TimerHookMouse->Enabled());
        QVERIFY(!fixture.Form().TimerFocusWB->Enabled());
    }

    void AHistoryThatCannotBeSavedIsReportedAndTheWindowClosesAllTheSame() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        std::filesystem::remove("CFiles/history.trv");
        std::filesystem::create_directory("CFiles/history.trv");
        QVERIFY(fixture.Form().close());
        QCOMPARE(fixture.reports.size(), std::size_t(1));
        QVERIFY(fixture.reports[0].startsWith("Cannot create file \""));
        QVERIFY(!fixture.Form().isVisible());
    }

    void AnUnreadableHistoryIsNotOverwritten() {
        if (::geteuid() == 0) {
            QSKIP("root reads every file");
        }
        FormFixture fixture(Dictionary());
        std::filesystem::permissions("CFiles/history.trv", std::filesystem::perms::owner_write);
        fixture.Form().ShowMainWindow();
        QCOMPARE(fixture.reports.size(), std::size_t(1));
        QVERIFY(fixture.Form().close());
        std::filesystem::permissions("CFiles/history.trv", std::filesystem::perms::owner_all);
        QCOMPARE(fixture.Read("CFiles/history.trv"), std::string("ONE\r\nTWO\r\n"));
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
            if (row != grid.Row()) {
                QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.RowRect(row).center());
            }
            QCOMPARE(fixture.PageText(), Decoded(kHeadwords[row]) + "\nadj");
            QVERIFY(fixture.TextRect("more").isEmpty());
            const QRect line = fixture.TextRect("adj");
            QVERIFY(!line.isEmpty());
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
                         caption = dialog->windowTitle();
                         dialog->close();
                     }),
                 "the About box did not open");
        QCOMPARE(caption, QString("About Vombra"));
        QVERIFY(fixture.reports.empty());
    }

    void LayoutAtTheDesignSize() {
        FormFixture fixture(Dictionary());
        fixture.Start();
        TForm1& form = fixture.Form();
        QCOMPARE(form.size(), QSize(772, 496));
        QCOMPARE(form.StringGrid1->height(), 441);
        QCOMPARE(form.StringGrid1->Model().VisibleRowCount(), 22);
        QCOMPARE(form.ComboBox1->geometry(), QRect(0, 0, 201, 21));
        QCOMPARE(form.SpeedButtonHelp->geometry(), QRect(208, 0, 23, 22));
        QCOMPARE(form.StringGrid1->geometry(), QRect(0, 32, 233, 441));
        QCOMPARE(form.Emb->width(), 525);

        // The splitter keeps 150 pixels on either side.
        form.Splitter1->setSizes({50, 711});
        QCOMPARE(form.Panel1->width(), 150);
        form.Splitter1->setSizes({700, 61});
        QCOMPARE(form.Emb->width(), 150);

        form.resize(100, 100);
        QVERIFY(form.width() >= 400 - (form.frameGeometry().width() - form.width()));
        QVERIFY(form.height() >= 300 - (form.frameGeometry().height() - form.height()));
    }
};

}  // namespace vombra

QTEST_MAIN(vombra::MainFormTest)
#include "mainform_qtest.moc"
