#include <QAbstractItemView>
#include <QLineEdit>
#include <QtTest>

#include <tuple>

#include "page/pagesanitizer.h"
#include "tests/gui/formfixture.h"
#include "toolkit/shownline.h"

namespace vombra {

namespace {

const std::string kHugeHeadword(100'000'000, 'B');
const std::string kHugeHistoryItem(10'000'000, 'H');
const std::string kHugeEntry = [] {
    std::string entry = "BCD<div>";
    while (entry.size() < 100'000'000) {
        entry += "cat, hound, feline, dog<br>";
    }
    return entry;
}();

// Row 1 is a headword of 100 MB, row 2's entry is 100 MB long, and the history's item 1 is
// 10 MB long; item 2 is the part of item 1 that the list shows.
FormFixture::Files HugeLines() {
    FormFixture::Files files;
    files.headwords = "AAA\r\n" + kHugeHeadword + "\r\nBCD\r\nCAT\r\n";
    files.entries = "AAA<div>a\r\nBBB<div>b\r\n" + kHugeEntry + "\r\nCAT<div>cat\r\n";
    files.history = "DOG\r\n" + kHugeHistoryItem + "\r\n" +
                    kHugeHistoryItem.substr(0, kShownLineLength) + "\r\n";
    files.writeHistory = true;
    return files;
}

}  // namespace

// Lines far longer than any control: the window starts, searches, opens its list and closes
// as with short ones, draws only the lines' beginnings and keeps the lines whole.
class HugeLinesTest : public QObject {
    Q_OBJECT

private:
    void Type(FormFixture& fixture, const QString& text) {
        QLineEdit* edit = fixture.Form().ComboBox1->lineEdit();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

private slots:
    void TheWindowWorksWithHugeLinesAndKeepsThemWhole() {
        FormFixture fixture(HugeLines());
        fixture.Start();
        TForm1& form = fixture.Form();
        QCOMPARE(form.StringGrid1->Model().Cell(1).size(), kHugeHeadword.size());
        QVERIFY(form.ComboBox1->sizeHint().width() < form.width());
        QVERIFY(form.ComboBox1->minimumSizeHint().width() < form.width());
        form.StringGrid1->viewport()->repaint();

        const std::vector<std::tuple<QString, int, QString>> searches = {
            {"bc", 2, "BCD"}, {"bb", 1, "BBB"}, {"c", 3, "CAT"}};
        for (const auto& [text, row, shown] : searches) {
            Type(fixture, text);
            QCOMPARE(form.StringGrid1->Row(), row);
            QVERIFY(fixture.PageText().startsWith(shown));
            // Only the huge entry is cut, and its end says so.
            QCOMPARE(fixture.PageText().endsWith(CutPageNote()), row == 2);
        }
        QCOMPARE(form.CurrentHeadword, std::string("CAT"));

        form.ComboBox1->showPopup();
        QAbstractItemView* list = form.ComboBox1->view();
        QTRY_VERIFY2(list->isVisible(), "the list never opened");
        QCOMPARE(form.ComboBox1->count(), 3);
        QCOMPARE(form.ComboBox1->itemText(1).size(), qsizetype(kHugeHistoryItem.size()));
        // The huge item is measured by the part that is shown.
        QCOMPARE(list->sizeHintForIndex(list->model()->index(1, 0)),
                 list->sizeHintForIndex(list->model()->index(2, 0)));
        list->viewport()->repaint();
        form.ComboBox1->hidePopup();

        form.close();
        QVERIFY(fixture.Reports().empty());
        QCOMPARE(fixture.Read("CFiles/history.trv"), HugeLines().history);
    }
};

}  // namespace vombra

QTEST_MAIN(vombra::HugeLinesTest)
#include "hugelines_qtest.moc"
