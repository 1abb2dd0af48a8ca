// The entries of the four bundled dictionaries look exactly the same rebuilt as they would as
// their own HTML: the page's cleaning changes nothing a real entry shows.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "dictionary/codepage.h"
#include "dictionary/entrypage.h"
#include "page/pagecontainer_p.h"
#include "page/pagedocument_p.h"
#include "page/pagesanitizer.h"

namespace vombra {
namespace {

// Both drawings are laid out and drawn at this one width, so the rebuilt page and its own HTML can
// only differ in what they show, never in how wide they are.
constexpr int kWidth = 600;
// Caps the image height; the clamp in Drawn also keeps it at least 1, so a very long entry gives a
// 4000-pixel image and an empty document still gives an image.
constexpr int kMostHeight = 4000;

// Reads in binary and drops a trailing '\r', so CRLF and LF files give the same lines; a file that
// cannot be opened gives no lines, which the QVERIFY2 in LookAsTheirOwnHtml_data then fails.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Renders the page with a PageContainer and paints it onto a white RGB32 image clipped to that
// image, so two pages that draw the same give equal images pixel for pixel.
QImage Drawn(const std::string& page) {
    PageContainer container;
    container.SetClientWidth(kWidth);
    const litehtml::document::ptr document =
        litehtml::document::createFromUTF8(page.c_str(), &container, &MasterContext());
    document->render(kWidth);
    QImage image(kWidth, std::clamp(document->height(), 1, kMostHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const litehtml::position clip(0, 0, image.width(), image.height());
    document->draw(DrawingContext(painter), 0, 0, &clip);
    return image;
}

}  // namespace

class RealEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void LookAsTheirOwnHtml_data();
    void LookAsTheirOwnHtml();
};

void RealEntriesTest::LookAsTheirOwnHtml_data() {
    QTest::addColumn<QString>("page");
    for (const char* code : {"ru", "uk", "bg", "en"}) {
        const std::string folder = std::string(VOMBRA_DICTIONARIES_FOLDER "/") + code;
        const std::vector<std::string> headwords = Lines(folder + "/Synonyms.ogl");
        const std::vector<std::string> entries = Lines(folder + "/Synonyms.uvs");
        // Headword and entry are taken from the same row of the two files, so both files must hold
        // the same number of lines.
        QVERIFY2(!entries.empty() && entries.size() == headwords.size(), code);
        // The three longest entries, and every few hundredth.
        std::vector<std::size_t> rows(entries.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i] = i;
        }
        // Sorts only the first three indices, longest entry first by byte length; resize then
        // keeps just those three. The step is a twentieth of the count: 1000 entries give rows 0,
        // 50, ..., 950, so 3 + 20 = 23 rows.
        std::partial_sort(rows.begin(), rows.begin() + 3, rows.end(),
                          [&](auto a, auto b) { return entries[a].size() > entries[b].size(); });
        rows.resize(3);
        for (std::size_t row = 0; row < entries.size(); row += entries.size() / 20) {
            rows.push_back(row);
        }
        for (const std::size_t row : rows) {
            const std::string page =
                ComposeEntryPage(PageHeaderText(), entries[row], headwords[row], PageFooterText());
            // The page is converted from the code page to UTF-16 so it can be stored as a QString;
            // a row is named by language and index, such as "ru 1234".
            QTest::addRow("%s %zu", code, row) << QString::fromStdU16String(AnsiToUtf16(page));
        }
    }
}

void RealEntriesTest::LookAsTheirOwnHtml() {
    QFETCH(QString, page);
    const std::string rebuilt = SanitizedPage(page);
    // The rebuilt page must not carry the note that CutPageNote gives.
    QVERIFY(rebuilt.find(CutPageNote().toStdString()) == std::string::npos);
    const QImage own = Drawn(page.toStdString());
    const QImage shown = Drawn(rebuilt);
    // The sizes are compared first, so a change in height fails with a clear message before the
    // pixel comparison.
    QCOMPARE(shown.size(), own.size());
    QVERIFY(shown == own);
}

}  // namespace vombra

QTEST_MAIN(vombra::RealEntriesTest)
#include "realentries_qtest.moc"
