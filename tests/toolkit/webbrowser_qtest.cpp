/*
 * Tests TWebBrowser through its public calls and real mouse, key and wheel events. It covers
 * writing pages, folding blocks through the folding function, selecting and copying, scrolling,
 * the accessible text interface, and hostile or costly entries. One view is made in initTestCase
 * and shared by every test, and init only restores its size, since some tests resize it. Pages are
 * built from the program's own header and footer, and text positions come from TextRect. Hostile
 * entries are checked against a loopback listener and an inotify watch on a temporary folder, and
 * neither may see anything.
 */
#include "toolkit/webbrowser.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QWheelEvent>
#include <QWindow>

#include "dictionary/entrypage.h"
#include "page/pagedocument_p.h"
#include "page/pagesanitizer.h"
#include "tests/support/showntext.h"
#include "toolkit/webbrowseraccessible.h"

namespace vombra {

namespace {

QString Header() {
    const std::string_view header = PageHeaderText();
    // Widens each byte of the header into one character.
    return QString::fromLatin1(header.data(), static_cast<qsizetype>(header.size()));
}

QString Footer() {
    const std::string_view footer = PageFooterText();
    return QString::fromLatin1(footer.data(), static_cast<qsizetype>(footer.size()));
}

// An entry page as the program writes it: the header, the entry with its headword in bold and
// the footer.
QString EntryPage(const QString& headword, const QString& rest) {
    // The headword is bold and sits between the program's header and footer, so tests see the
    // page's own styles.
    return Header() + QStringLiteral("<B>") + headword + QStringLiteral("</B>") + rest + Footer();
}

// A fold as the dictionary builder writes it: the clickable label, then the hidden block.
QString Fold(const QString& id, const QString& label, const QString& body) {
    // %1 is both the id in the folding call and the hidden block's id, so a click on the label
    // toggles that block.
    return QStringLiteral(
               "<div><span class=\"line\" onclick=\"pod_cat('%1')\">%2</span></div>"
               "<div id=\"%1\" style=\"display:none\">%3</div>")
        .arg(id, label, body);
}

// A div of class zag, which the styles test finds painted grey and smaller than plain divs.
QString Zag(const QString& label) {
    return QStringLiteral("<div class=\"zag\">%1</div>").arg(label);
}

QString Words(const QString& words) {
    return QStringLiteral("<div>%1</div>").arg(words);
}

// A TCP listener on the loopback address, where an entry's requests would go: no one should
// ever connect to it.
class LoopbackListener {
public:
    LoopbackListener()
        : descriptor_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // True only if bind, listen and getsockname all succeeded. initTestCase refuses to go on
        // otherwise.
        listening_ =
            ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(descriptor_, 16) == 0 &&
            ::getsockname(descriptor_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        port_ = ntohs(address.sin_port);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener() { ::close(descriptor_); }

    bool Listening() const { return listening_; }
    int Port() const { return port_; }

    // Takes the connections that wait, and answers how many there were.
    int TakeConnections() {
        int connections = 0;
        // Accepts until accept fails, which on this nonblocking socket happens once the queue is
        // empty.
        for (int connection; (connection = ::accept(descriptor_, nullptr, nullptr)) >= 0;) {
            ::close(connection);
            ++connections;
        }
        return connections;
    }

private:
    int descriptor_;
    bool listening_ = false;
    int port_ = 0;
};

// Files opened in a folder, as inotify reports them.
class OpenWatch {
public:
    explicit OpenWatch(const QString& folder)
        : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (descriptor_ >= 0) {
            inotify_add_watch(descriptor_, folder.toLocal8Bit().constData(), IN_OPEN | IN_ACCESS);
        }
    }
    ~OpenWatch() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    bool Valid() const { return descriptor_ >= 0; }
    // The events since the last call.
    int Events() const {
        int events = 0;
        alignas(inotify_event) char buffer[4096];
        // Reads until read returns no more data, which ends the loop on the nonblocking
        // descriptor. Each record is an inotify_event header followed by len bytes of name, so the
        // walk steps over both.
        for (ssize_t got = read(descriptor_, buffer, sizeof buffer); got > 0;
             got = read(descriptor_, buffer, sizeof buffer)) {
            for (char* at = buffer; at < buffer + got;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                ++events;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return events;
    }

private:
    int descriptor_;
};

// Counts the pixels inside area, clipped to the image, that pass test. The callback may also
// gather something else, as the styles test does.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            count += test(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class WebBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void WritingAPageReplacesTheWholeDocument();
    void WrittenTextReachesThePageUnchanged_data();
    void WrittenTextReachesThePageUnchanged();
    void AWrittenPageIsRendered();
    void RealEntriesShowTheirTextAndFold_data();
    void RealEntriesShowTheirTextAndFold();
    void OnlyTheFoldingCallFolds_data();
    void OnlyTheFoldingCallFolds();
    void DoubleClickSelectsAWord_data();
    void DoubleClickSelectsAWord();
    void WrappedLinesKeepTheirSpaces_data();
    void WrappedLinesKeepTheirSpaces();
    void DraggingSelectsAcrossBlocks();
    void DraggingPastTheEdgeScrolls();
    void TripleClickSelectsAParagraph();
    void ShiftClickExtendsTheSelection();
    void RightClickKeepsTheSelection();
    void SelectAllAndCopyFromTheKeyboard();
    void ThePageHeadersStylesApply();
    void TheCursorFollowsThePagesStyle();
    void KeysAndTheWheelScroll();
    void APageWrittenOverIsNeverParsed();
    void TheAccessibleTextHoldsThePageAndTheSelection();
    void AccessibleOffsetsAndBoxesCountAsInQtsTextWidgets();
    void HostileEntriesStayInTheirPage_data();
    void HostileEntriesStayInTheirPage();
    void AHugePageIsCutAndSaysSo();
    void DeepNestingIsLaidOut();
    void CostlyEntriesAreCleanedOrCut_data();
    void CostlyEntriesAreCleanedOrCut();
    void AbsurdStylesAreLaidOutAndPainted_data();
    void AbsurdStylesAreLaidOutAndPainted();
    void CompoundedRelativeSizesStayInRange_data();
    void CompoundedRelativeSizesStayInRange();
    void ThePopupMenuIsTheViewsOwnAndForgottenWhenDeleted();

private:
    // Where the view shows the n-th occurrence of a text, in the viewport's coordinates.
    QRect TextRect(const QString& text, int occurrence = 0) const;
    void Click(const QRect& box, Qt::KeyboardModifiers modifiers = {});
    void DoubleClick(const QRect& box);
    QString CopiedByKeys();

    std::unique_ptr<TWebBrowser> view_;
    LoopbackListener server_;
    QTemporaryDir files_;
};

void WebBrowserTest::initTestCase() {
    InstallWebBrowserAccessibility();
    QVERIFY(server_.Listening());
    // The picture and the style sheet exist so that hostile entries have real local files to point
    // at. The sheet would hide the whole body if it were ever applied.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(files_.filePath(QStringLiteral("picture.png"))));
    QFile sheet(files_.filePath(QStringLiteral("sheet.css")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("body { display: none; }");
    sheet.close();
    view_ = std::make_unique<TWebBrowser>();
    // Fold tests click onclick handlers that call pod_cat, the function named here.
    view_->SetFoldingFunction(QStringLiteral("pod_cat"));
    view_->resize(400, 300);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
}

void WebBrowserTest::init() {
    // The view is shared, so a test that resized it would otherwise change the next test's layout.
    view_->resize(400, 300);
}

QRect WebBrowserTest::TextRect(const QString& text, int occurrence) const {
    return ShownTextRect(view_.get(), view_->viewport(), text, occurrence);
}

void WebBrowserTest::Click(const QRect& box, Qt::KeyboardModifiers modifiers) {
    // QVERIFY2 returns only from this helper. A failed check records the failure, but the caller
    // goes on.
    QVERIFY2(!box.isEmpty(), "nothing to click");
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, modifiers, box.center());
}

void WebBrowserTest::DoubleClick(const QRect& box) {
    QVERIFY2(!box.isEmpty(), "nothing to double-click");
    // As a user does it: press, release, then a press that the system reports as a double
    // click, and its release.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, box.center());
    QTest::mouseDClick(view_->viewport(), Qt::LeftButton, {}, box.center());
}

QString WebBrowserTest::CopiedByKeys() {
    view_->setFocus();
    // Cleared first, so the returned text can only come from this copy.
    QApplication::clipboard()->clear();
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
    return QApplication::clipboard()->text();
}

void WebBrowserTest::WritingAPageReplacesTheWholeDocument() {
    view_->WritePage(QStringLiteral("<html><body><p id='first'>one</p>") +
                     QStringLiteral("<p>line</p>").repeated(100) +
                     QStringLiteral("</body></html>"));
    QCOMPARE(view_->PageText().left(3), QStringLiteral("one"));
    QVERIFY(!TextRect(QStringLiteral("one")).isEmpty());
    // A selection and a scrolled position are set up so the next write can be seen to clear both.
    view_->SelectAll();
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    QVERIFY(view_->verticalScrollBar()->value() > 0);

    view_->WritePage(QStringLiteral("<html><body><p id='second'>two</p></body></html>"));
    QCOMPARE(view_->PageText(), QStringLiteral("two"));
    QVERIFY(TextRect(QStringLiteral("one")).isEmpty());
    QVERIFY(!TextRect(QStringLiteral("two")).isEmpty());
    QCOMPARE(view_->SelectedText(), QString());
    QCOMPARE(view_->verticalScrollBar()->value(), 0);

    // An empty page has empty text, and Select All then selects nothing.
    view_->WritePage(QString());
    QCOMPARE(view_->PageText(), QString());
    view_->SelectAll();
    QCOMPARE(view_->SelectedText(), QString());
}

void WebBrowserTest::WrittenTextReachesThePageUnchanged_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes and backslashes")
        << QStringLiteral("\"it's\" \\ \\\\ \\n") << QStringLiteral("\"it's\" \\ \\\\ \\n");
    // Entities are decoded, and the end tag written as entities stays as text.
    QTest::newRow("entities") << QStringLiteral("a&lt;/script&gt;b&amp;c&nbsp;d&#1089;&#x44F;")
                              << QString::fromUtf8("a</script>b&c\u00a0dся");
    // Each run of spaces, tabs and line breaks collapses to a single space.
    QTest::newRow("white space collapses")
        << QStringLiteral("a \r\n b\t\tc\rd") << QStringLiteral("a b c d");
    QTest::newRow("Cyrillic") << QString::fromUtf8("синоним, дом")
                              << QString::fromUtf8("синоним, дом");
    // U+2028 and U+2029 are kept in the text rather than collapsed as white space.
    QTest::newRow("line and paragraph separators")
        << QString::fromUtf8("a\u2028b\u2029c") << QString::fromUtf8("a\u2028b\u2029c");
}

void WebBrowserTest::WrittenTextReachesThePageUnchanged() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    view_->WritePage(EntryPage(QStringLiteral("word"),
                               QStringLiteral("<div>") + html + QStringLiteral("</div>")));
    // The headword is a line of its own, followed by the entry's text.
    QCOMPARE(view_->PageText(), QStringLiteral("word\n") + text);
}

void WebBrowserTest::AWrittenPageIsRendered() {
    view_->WritePage(EntryPage(QStringLiteral("run"), Words(QStringLiteral("move fast"))));
    const QRect word = TextRect(QStringLiteral("fast"));
    QVERIFY(!word.isEmpty());
    const QImage shown = view_->viewport()->grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    // Text rectangles are in logical pixels while the grab is in device pixels, so the box is
    // scaled.
    const QRect box(word.topLeft() * scale, word.size() * scale);
    // Dark pixels inside the word show that it was drawn. An area three box heights lower is all
    // white.
    QVERIFY(CountPixels(shown, box, [](QColor c) { return c.lightness() < 100; }) > 0);
    QVERIFY(CountPixels(shown, box.translated(0, box.height() * 3),
                        [](QColor c) { return c != Qt::white; }) == 0);
}

void WebBrowserTest::RealEntriesShowTheirTextAndFold_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("label");   // of the fold
    QTest::addColumn<QString>("inside");  // a word inside it
    QTest::addColumn<QString>("shut");    // the page's text
    QTest::addColumn<QString>("open");
    QTest::newRow("English")
        << EntryPage(QStringLiteral("happy"),
                     QStringLiteral("<div>") + Zag(QStringLiteral("adj")) +
                         Words(QStringLiteral("blessed, blissful, bright")) +
                         Fold(QStringLiteral("id1"), QStringLiteral("related term"),
                              Words(QStringLiteral("cheerful, contented, glad"))) +
                         Fold(QStringLiteral("id2"), QStringLiteral("antonym"),
                              Words(QStringLiteral("unhappy"))) +
                         QStringLiteral("<br>") + Zag(QStringLiteral("adj")) +
                         Words(QStringLiteral("felicitous, fortunate")))
        << QStringLiteral("related term") << QStringLiteral("cheerful")
        << QStringLiteral(
               "happy\nadj\nblessed, blissful, bright\nrelated term\nantonym\n\nadj\n"
               "felicitous, fortunate")
        << QStringLiteral(
               "happy\nadj\nblessed, blissful, bright\nrelated term\ncheerful, "
               "contented, glad\nantonym\n\nadj\nfelicitous, fortunate");
    QTest::newRow("Russian")
        << EntryPage(QString::fromUtf8("дом"),
                     QStringLiteral("<div>") + Zag(QString::fromUtf8("синоним")) +
                         Words(QString::fromUtf8("здание, дворец, изба, хата")) +
                         QStringLiteral("<br>") +
                         Fold(QStringLiteral("id1"), QString::fromUtf8("синоним: барак, балаган…"),
                              Words(QString::fromUtf8("барак, балаган, беседка"))))
        << QString::fromUtf8("синоним: барак") << QString::fromUtf8("беседка")
        << QString::fromUtf8("дом\nсиноним\nздание, дворец, изба, хата\n\nсиноним: барак, балаган…")
        << QString::fromUtf8(
               "дом\nсиноним\nздание, дворец, изба, хата\n\nсиноним: барак, "
               "балаган…\nбарак, балаган, беседка");
    QTest::newRow("Ukrainian")
        << EntryPage(QString::fromUtf8("хата"),
                     QStringLiteral("<div>") +
                         Words(QString::fromUtf8("(міського типу) дім, (невеличка) хатина, "
                                                 "(знев.) халупа")) +
                         Fold(QStringLiteral("id1"), QString::fromUtf8("…"),
                              Words(QString::fromUtf8("(з каменю) кам’яниця"))))
        << QString::fromUtf8("…") << QString::fromUtf8("кам’яниця")
        << QString::fromUtf8("хата\n(міського типу) дім, (невеличка) хатина, (знев.) халупа\n…")
        << QString::fromUtf8(
               "хата\n(міського типу) дім, (невеличка) хатина, (знев.) халупа\n…\n"
               "(з каменю) кам’яниця");
    QTest::newRow("Bulgarian")
        << EntryPage(QString::fromUtf8("къща"),
                     QStringLiteral("<div>") + Zag(QString::fromUtf8("същ.")) +
                         Words(QString::fromUtf8("жилище, огнище, дом")) +
                         QStringLiteral("<div><span class=\"zag\">") + QString::fromUtf8("същ.") +
                         QStringLiteral(":</span> ") + QString::fromUtf8("помещение, заведение") +
                         QStringLiteral("</div>") +
                         Fold(QStringLiteral("id1"), QString::fromUtf8("същ.: покрив"),
                              Words(QString::fromUtf8("покрив, стряха, сграда"))))
        << QString::fromUtf8("същ.: покрив") << QString::fromUtf8("стряха")
        << QString::fromUtf8(
               "къща\nсъщ.\nжилище, огнище, дом\nсъщ.: помещение, заведение\n"
               "същ.: покрив")
        << QString::fromUtf8(
               "къща\nсъщ.\nжилище, огнище, дом\nсъщ.: помещение, заведение\n"
               "същ.: покрив\nпокрив, стряха, сграда");
}

void WebBrowserTest::RealEntriesShowTheirTextAndFold() {
    QFETCH(QString, page);
    QFETCH(QString, label);
    QFETCH(QString, inside);
    QFETCH(QString, shut);
    QFETCH(QString, open);
    view_->WritePage(page);
    // The fold starts shut, so its inner word has no box. A click on the label opens it and a
    // second click shuts it, and each click changes the page's text.
    QCOMPARE(view_->PageText(), shut);
    QVERIFY(TextRect(inside).isEmpty());
    Click(TextRect(label));
    QCOMPARE(view_->PageText(), open);
    QVERIFY(!TextRect(inside).isEmpty());
    Click(TextRect(label));
    QCOMPARE(view_->PageText(), shut);
}

void WebBrowserTest::OnlyTheFoldingCallFolds_data() {
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("id");  // of the folded block
    QTest::addColumn<bool>("folds");
    // A single call of the folding function folds. It takes a single-quoted id made of letters,
    // digits, - and _, and may have spaces around it and a trailing semicolon. Ids match
    // case-sensitively.
    QTest::newRow("the call") << "pod_cat('more')"
                              << "more" << true;
    QTest::newRow("with a semicolon and spaces") << "  pod_cat('more'); "
                                                 << "more" << true;
    QTest::newRow("an id of digits, letters, - and _") << "pod_cat('1-More_x')"
                                                       << "1-More_x" << true;
    QTest::newRow("an id in other letter case") << "pod_cat('MORE')"
                                                << "more" << false;
    // Anything more leaves the block hidden: a selector list, a second statement, another
    // function, double quotes or a javascript: prefix.
    QTest::newRow("a selector list") << "pod_cat('x, #more')"
                                     << "more" << false;
    QTest::newRow("another call after it") << "pod_cat('more');alert(1)"
                                           << "more" << false;
    QTest::newRow("another function") << "pod_dog('more')"
                                      << "more" << false;
    QTest::newRow("double quotes") << "pod_cat(&quot;more&quot;)"
                                   << "more" << false;
    QTest::newRow("javascript address") << "javascript:pod_cat('more')"
                                        << "more" << false;
}

void WebBrowserTest::OnlyTheFoldingCallFolds() {
    QFETCH(QString, handler);
    QFETCH(QString, id);
    QFETCH(bool, folds);
    // The block is hidden by its inline style, so the page's text gains "more" only if the click
    // opened it.
    view_->WritePage(QStringLiteral("<div><span onclick=\"%1\"><b>label</b></span></div>"
                                    "<div id='%2' style='display:none'>more</div>")
                         .arg(handler, id));
    Click(TextRect(QStringLiteral("label")));
    QCOMPARE(view_->PageText(), folds ? QStringLiteral("label\nmore") : QStringLiteral("label"));
}

void WebBrowserTest::DoubleClickSelectsAWord_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QString>("clicked");  // the text that is double-clicked
    QTest::addColumn<QString>("selected");
    // The clicked text is only part of the word, so the selection must grow to the whole word in
    // both directions.
    QTest::newRow("Latin") << "blessed, blissful, bright"
                           << "lissf"
                           << "blissful";
    QTest::newRow("Cyrillic") << QString::fromUtf8("здание, дворец, изба")
                              << QString::fromUtf8("ворец") << QString::fromUtf8("дворец");
    QTest::newRow("at a line end") << "first line<br>second"
                                   << "line"
                                   << "line";
    QTest::newRow("before punctuation") << "glad, willing."
                                        << "willing"
                                        << "willing";
    // The U+2019 apostrophe inside the word counts as part of it.
    QTest::newRow("apostrophe inside")
        << QString::fromUtf8("кам’яниця, дім") << QString::fromUtf8("яниц")
        << QString::fromUtf8("кам’яниця");
}

void WebBrowserTest::DoubleClickSelectsAWord() {
    QFETCH(QString, words);
    QFETCH(QString, clicked);
    QFETCH(QString, selected);
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(words)));
    DoubleClick(TextRect(clicked));
    QCOMPARE(view_->SelectedText(), selected);
}

void WebBrowserTest::WrappedLinesKeepTheirSpaces_data() {
    QTest::addColumn<QString>("words");  // repeated until the entry wraps into many lines
    QTest::newRow("Latin") << QStringLiteral("alpha beta");
    QTest::newRow("Cyrillic") << QString::fromUtf8("здание дворец");
    QTest::newRow("Korean and Thai") << QString::fromUtf8("한국어 ไทย");
    QTest::newRow("Latin and Cyrillic") << QString::fromUtf8("word слово");
}

void WebBrowserTest::WrappedLinesKeepTheirSpaces() {
    QFETCH(QString, words);
    // 60 copies of the pair give 120 tokens. Splitting and joining again leaves single spaces and
    // no trailing space in entry.
    const QStringList tokens =
        (words + QLatin1Char(' ')).repeated(60).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString entry = tokens.join(QLatin1Char(' '));
    // The page ends with a space after the last word, and neither the copied text nor the
    // accessible text may carry it.
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(entry + QLatin1Char(' '))));
    for (const int width : {170, 260, 400, 650}) {
        view_->resize(width, 300);
        const QString context = QStringLiteral("at width %1").arg(width);
        // At each width the copied text and the accessible text stay the same, so wrapping adds no
        // line breaks and drops no spaces.
        QCOMPARE(CopiedByKeys(), QStringLiteral("head\n") + entry);
        QAccessibleTextInterface* text =
            QAccessible::queryAccessibleInterface(view_.get())->textInterface();
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("head\n") + entry);

        // Each word that ends a line shown whole, and the word after it, is a word of its own.
        std::map<QString, int> occurrences;
        QRect before;
        QString wordBefore;
        int lineEnds = 0;
        for (const QString& word : tokens) {
            const QRect box = TextRect(word, occurrences[word]++);
            QVERIFY2(!box.isEmpty(), qPrintable(context));
            // A box lower than the previous one marks a wrap. Only wraps whose box lies whole
            // inside the viewport are clicked.
            if (!before.isEmpty() && box.top() > before.bottom() &&
                view_->viewport()->rect().contains(box)) {
                ++lineEnds;
                DoubleClick(before);
                QCOMPARE(view_->SelectedText(), wordBefore);
                DoubleClick(box);
                QCOMPARE(view_->SelectedText(), word);
            }
            before = box;
            wordBefore = word;
        }
        // Each width must have wrapped at least twice inside the view, or the check proved
        // nothing.
        QVERIFY2(lineEnds >= 2, qPrintable(context));
    }
}

void WebBrowserTest::DraggingSelectsAcrossBlocks() {
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(QStringLiteral("alpha beta")) +
                                                           Words(QStringLiteral("gamma delta"))));
    const QRect from = TextRect(QStringLiteral("beta"));
    const QRect to = TextRect(QStringLiteral("delta"));
    // The press is at beta's left edge and the release at delta's left edge. The moves in between
    // make it a drag.
    QTest::mousePress(view_->viewport(), Qt::LeftButton, {},
                      QPoint(from.left(), from.center().y()));
    QTest::mouseMove(view_->viewport(), from.center());
    QTest::mouseMove(view_->viewport(), QPoint(to.left() + 1, to.center().y()));
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, QPoint(to.left(), to.center().y()));
    // The selection stops before delta and takes the space after gamma. The boundary between the
    // blocks becomes a line break.
    QCOMPARE(view_->SelectedText(), QStringLiteral("beta\ngamma "));
}

void WebBrowserTest::DraggingPastTheEdgeScrolls() {
    view_->WritePage(QStringLiteral("<p>first</p>") + QStringLiteral("<p>line</p>").repeated(100));
    const QRect from = TextRect(QStringLiteral("first"));
    // 40 pixels below the viewport's bottom.
    const QPoint below(from.left(), view_->viewport()->height() + 40);
    QTest::mousePress(view_->viewport(), Qt::LeftButton, {}, from.topLeft());
    QTest::mouseMove(view_->viewport(), from.center());
    QTest::mouseMove(view_->viewport(), below);
    QTest::mouseRelease(view_->viewport(), Qt::LeftButton, {}, below);
    QVERIFY(view_->verticalScrollBar()->value() > 0);
    // The view scrolled, and the selection reaches down past the first lines.
    QVERIFY(view_->SelectedText().startsWith(QStringLiteral("first\nline\nline")));
}

void WebBrowserTest::TripleClickSelectsAParagraph() {
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(QStringLiteral("alpha beta")) +
                                                           Words(QStringLiteral("gamma delta"))));
    const QRect word = TextRect(QStringLiteral("delta"));
    DoubleClick(word);
    QCOMPARE(view_->SelectedText(), QStringLiteral("delta"));
    // A click on the same spot right after a double click counts as the third click and selects
    // the whole block.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, word.center());
    QCOMPARE(view_->SelectedText(), QStringLiteral("gamma delta"));
}

void WebBrowserTest::ShiftClickExtendsTheSelection() {
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(QStringLiteral("alpha beta")) +
                                                           Words(QStringLiteral("gamma delta"))));
    const QRect from = TextRect(QStringLiteral("beta"));
    const QRect to = TextRect(QStringLiteral("delta"));
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {},
                      QPoint(from.left(), from.center().y()));
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      QPoint(to.right() + 1, to.center().y()));
    QCOMPARE(view_->SelectedText(), QStringLiteral("beta\ngamma delta"));
}

void WebBrowserTest::RightClickKeepsTheSelection() {
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(QStringLiteral("alpha beta"))));
    DoubleClick(TextRect(QStringLiteral("beta")));
    // A right click elsewhere must neither move nor clear the selection.
    QTest::mouseClick(view_->viewport(), Qt::RightButton, {},
                      TextRect(QStringLiteral("alpha")).center());
    QCOMPARE(view_->SelectedText(), QStringLiteral("beta"));
}

void WebBrowserTest::SelectAllAndCopyFromTheKeyboard() {
    view_->WritePage(EntryPage(QStringLiteral("head"), Words(QStringLiteral("alpha beta")) +
                                                           Words(QStringLiteral("gamma"))));
    view_->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view_->SelectedText(), QStringLiteral("head\nalpha beta\ngamma"));
    QTest::keyClick(view_.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("head\nalpha beta\ngamma"));
    // Line breaks of their own, first or after a space, are selected too.
    view_->WritePage(QStringLiteral("<br>alpha <br><br>beta"));
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view_->SelectedText(), QStringLiteral("\nalpha\n\nbeta"));
}

void WebBrowserTest::ThePageHeadersStylesApply() {
    view_->WritePage(EntryPage(QStringLiteral("head"),
                               QStringLiteral("<div>") + Zag(QStringLiteral("label")) +
                                   Words(QStringLiteral("plain")) +
                                   QStringLiteral("<div id='gone' style='display:none'>hidden"
                                                  "</div>")));
    QCOMPARE(view_->PageText(), QStringLiteral("head\nlabel\nplain"));
    const QImage shown = view_->viewport()->grab().toImage();
    const qreal scale = shown.devicePixelRatio();
    const auto area = [&](const QString& text) {
        const QRect box = TextRect(text);
        return QRect(box.topLeft() * scale, box.size() * scale);
    };
    // "COLOR: 999999" is grey, and the body's black text is black, on white.
    const auto darkest = [&](const QString& text) {
        int lightness = 255;
        CountPixels(shown, area(text), [&](QColor c) {
            lightness = std::min(lightness, c.lightness());
            return true;
        });
        return lightness;
    };
    const int label = darkest(QStringLiteral("label"));
    // A grey whose channels are all 0x99 has a lightness of 0x99. A margin of 8 allows for
    // antialiased edges.
    QVERIFY2(std::abs(label - 0x99) <= 8, qPrintable(QString::number(label)));
    QVERIFY(darkest(QStringLiteral("plain")) < 40);
    // A corner far from any text shows the white background.
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(Qt::white));
    // The headword is bold: wider than the same word in the body's weight.
    view_->WritePage(EntryPage(QStringLiteral("mmmm"), Words(QStringLiteral("mmmm"))));
    // Occurrence 0 is the headword, and occurrence 1 is the same word in the entry.
    QVERIFY(TextRect(QStringLiteral("mmmm"), 0).width() >
            TextRect(QStringLiteral("mmmm"), 1).width());
    // The classes' sizes: 9pt for .zag against the divs' 10pt.
    view_->WritePage(EntryPage(QStringLiteral("h"),
                               Zag(QStringLiteral("mmmm")) + Words(QStringLiteral("mmmm"))));
    QVERIFY(TextRect(QStringLiteral("mmmm"), 0).width() <
            TextRect(QStringLiteral("mmmm"), 1).width());
}

void WebBrowserTest::TheCursorFollowsThePagesStyle() {
    view_->WritePage(
        EntryPage(QStringLiteral("head"),
                  Fold(QStringLiteral("id1"), QStringLiteral("folded"), QStringLiteral("x")) +
                      Words(QStringLiteral("plain"))));
    // Moves the pointer through the window so that the hover reaches the viewport, then reads the
    // cursor the view set.
    const auto shapeAt = [&](const QPoint& point) {
        QWindow* window = view_->window()->windowHandle();
        QTest::mouseMove(window, view_->viewport()->mapTo(view_->window(), point));
        return view_->viewport()->cursor().shape();
    };
    QCOMPARE(shapeAt(TextRect(QStringLiteral("folded")).center()), Qt::PointingHandCursor);
    QCOMPARE(shapeAt(TextRect(QStringLiteral("plain")).center()), Qt::IBeamCursor);
    // An empty spot near the bottom right, away from any text.
    QCOMPARE(shapeAt(QPoint(view_->viewport()->width() - 5, view_->viewport()->height() - 5)),
             Qt::ArrowCursor);
}

void WebBrowserTest::KeysAndTheWheelScroll() {
    view_->WritePage(QStringLiteral("<p>line</p>").repeated(200));
    QScrollBar* bar = view_->verticalScrollBar();
    // The scroll range is only known once the page is laid out, so the test waits for it.
    QTRY_VERIFY2(bar->maximum() > 0, "the page was not laid out before it was drawn");
    view_->setFocus();
    QTest::keyClick(view_.get(), Qt::Key_Down);
    const int afterDown = bar->value();
    QVERIFY(afterDown > 0);
    QTest::keyClick(view_.get(), Qt::Key_PageDown);
    QVERIFY(bar->value() > afterDown);
    QTest::keyClick(view_.get(), Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(view_.get(), Qt::Key_Up);
    QVERIFY(bar->value() < bar->maximum());
    QTest::keyClick(view_.get(), Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    const QPoint inside = view_->viewport()->rect().center();
    // One notch towards the user, sent to the viewport, scrolls down.
    QWheelEvent wheel(inside, view_->viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_->viewport(), &wheel);
    QVERIFY(bar->value() > 0);
}

void WebBrowserTest::APageWrittenOverIsNeverParsed() {
    // PageDocumentsCreated counts parsed documents. Writes alone must parse nothing, and only the
    // first call that needs the text parses.
    const std::uint64_t before = PageDocumentsCreated();
    view_->WritePage(QStringLiteral("<p>first</p>"));
    view_->WritePage(QStringLiteral("<p>second</p>"));
    view_->WritePage(QStringLiteral("<p>third <b>page</b></p>"));
    QCOMPARE(PageDocumentsCreated() - before, std::uint64_t{0});
    view_->SelectAll();
    QCOMPARE(view_->SelectedText(), QStringLiteral("third page"));
    // Only the last page written was parsed, and only once.
    QCOMPARE(PageDocumentsCreated() - before, std::uint64_t{1});
    QCoreApplication::processEvents();
    view_->grab();
    // Running the event queue and painting again reuse the parsed document.
    QCOMPARE(PageDocumentsCreated() - before, std::uint64_t{1});
}

void WebBrowserTest::TheAccessibleTextHoldsThePageAndTheSelection() {
    view_->WritePage(EntryPage(QString::fromUtf8("дом"), Words(QString::fromUtf8("здание, изба"))));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view_.get());
    QVERIFY(accessible != nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    QCOMPARE(text->text(0, text->characterCount()), QString::fromUtf8("дом\nздание, изба"));
    QCOMPARE(text->selectionCount(), 0);
    DoubleClick(TextRect(QString::fromUtf8("изба")));
    QCOMPARE(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    // The selection's offsets index the accessible text and give back the double-clicked word.
    text->selection(0, &start, &end);
    QCOMPARE(text->text(start, end), QString::fromUtf8("изба"));
    // Setting the selection through accessibility changes the view's selection: offsets 0 to 3 are
    // the headword.
    text->setSelection(0, 0, 3);
    QCOMPARE(view_->SelectedText(), QString::fromUtf8("дом"));
}

void WebBrowserTest::AccessibleOffsetsAndBoxesCountAsInQtsTextWidgets() {
    // Surrogate pairs, a skin tone modifier, combining marks, CJK: offsets count UTF-16 code
    // units, as a QTextEdit holding the same text in the same font counts them.
    const QString shown =
        QString::fromUtf8("a😀b e\u0301 中文 x👍🏽y и\u0306 😀😀中文 end");
    // The same family and pixel size go on both widgets, so box positions can be compared pixel by
    // pixel.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(24);
    view_->resize(700, 300);
    view_->WritePage(
        QStringLiteral("<div style=\"font-family:'Liberation Sans';font-size:24px\">%1</div>")
            .arg(shown));
    QCOMPARE(view_->PageText(), shown);
    // The reference widget is a read-only QTextEdit with the same text, size and font.
    QTextEdit edit;
    edit.setReadOnly(true);
    edit.setFont(font);
    edit.setPlainText(shown);
    edit.resize(700, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QAccessibleTextInterface* ours =
        QAccessible::queryAccessibleInterface(view_.get())->textInterface();
    QAccessibleTextInterface* theirs =
        QAccessible::queryAccessibleInterface(&edit)->textInterface();
    QVERIFY(ours != nullptr && theirs != nullptr);
    QCOMPARE(ours->characterCount(), theirs->characterCount());
    for (int offset = 0; offset < theirs->characterCount(); ++offset) {
        // Each offset gives the same code unit in both widgets.
        QCOMPARE(ours->text(offset, offset + 1), theirs->text(offset, offset + 1));
    }

    // The selection and the caret.
    const auto selected = [](QAccessibleTextInterface* text) {
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        return std::make_tuple(start, end, text->cursorPosition());
    };
    QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(selected(ours), selected(theirs));
    // The cases are an anchor after the caret, an anchor before it, and an empty selection. The
    // tuple holds start, end and caret.
    for (const auto& [anchor, caret] : {std::pair(12, 3), std::pair(3, 12), std::pair(17, 17)}) {
        ours->setSelection(0, anchor, caret);
        theirs->setSelection(0, anchor, caret);
        QCOMPARE(selected(ours), selected(theirs));
    }

    // Where each character is: from the start of its word, as far as in the QTextEdit; every
    // code unit of a character made of several has that character's box; the character under
    // the middle of a box is that character.
    const auto box = [](QAccessibleTextInterface* text, int offset) {
        return text->characterRect(offset);
    };
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, shown);
    int wordStart = 0;
    // Steps from one grapheme boundary to the next. toNextBoundary returns -1 after the last one,
    // which ends the loop.
    for (int start = 0, end = static_cast<int>(characters.toNextBoundary()); end > 0;
         start = end, end = static_cast<int>(characters.toNextBoundary())) {
        const QString context =
            QStringLiteral("character %1 (%2)").arg(start).arg(shown.mid(start, end - start));
        // A space starts a new word and is skipped. Lefts are measured from the word's start, so a
        // shift of the whole line does not count.
        if (shown.at(start) == QLatin1Char(' ')) {
            wordStart = end;
            continue;
        }
        const int ourLeft = box(ours, start).left() - box(ours, wordStart).left();
        const int theirLeft = box(theirs, start).left() - box(theirs, wordStart).left();
        // Must be within 2 pixels of the QTextEdit's distance from the word start.
        QVERIFY2(
            std::abs(ourLeft - theirLeft) <= 2,
            qPrintable(context + QStringLiteral(": %1 against %2").arg(ourLeft).arg(theirLeft)));
        for (int unit = start + 1; unit < end; ++unit) {
            QVERIFY2(box(ours, unit) == box(ours, start), qPrintable(context));
        }
        QVERIFY2(ours->offsetAtPoint(box(ours, start).center()) == start, qPrintable(context));
        QVERIFY2(theirs->offsetAtPoint(box(theirs, start).center()) == start, qPrintable(context));
    }
    const int last = static_cast<int>(shown.size()) - 1;
    // A point 200 pixels to the right of the last character is outside the text in both widgets.
    QCOMPARE(ours->offsetAtPoint(box(ours, last).topRight() + QPoint(200, 0)), -1);
    QCOMPARE(theirs->offsetAtPoint(box(theirs, last).topRight() + QPoint(200, 0)), -1);

    // A double click where the box of a character is selects its word.
    const int ideograph = static_cast<int>(shown.lastIndexOf(QString::fromUtf8("中")));
    // characterRect is in global coordinates, so the box is mapped back to the viewport before the
    // click.
    const QRect global = box(ours, ideograph);
    DoubleClick(QRect(view_->viewport()->mapFromGlobal(global.topLeft()), global.size()));
    QCOMPARE(view_->SelectedText(), QString::fromUtf8("中文"));
}

void WebBrowserTest::HostileEntriesStayInTheirPage_data() {
    // %1: the test server's address; %2: a local file's address; %3: its path.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");
    // Each row gives an entry and the text that must still show. Scripts, handlers, refreshes,
    // forms and loads must stay inert, while text, alt text and link labels remain.
    const auto row = [](const char* name, const QString& entry, const QString& shown) {
        QTest::newRow(name) << entry << shown;
    };
    row("script rewriting the page",
        QStringLiteral("<script>document.body.textContent='taken over';</script>"), QString());
    row("script navigating", QStringLiteral("<script>location.href='%1/location';</script>"),
        QString());
    row("script sending the text",
        QStringLiteral("<script>new Image().src='%1/?'+document.body.textContent;"
                       "fetch('%1/fetch');</script>"),
        QString());
    row("module and event scripts",
        QStringLiteral("<script type=module>import '%1/m.js';</script>"
                       "<script src='%1/s.js'></script><script defer src='%2'></script>"),
        QString());
    row("event handlers",
        QStringLiteral("<body onload=\"location='%1/load'\"><img src=x onerror=\"location="
                       "'%1/error'\" alt='alt text'><span onclick=\"location='%1/c'\" "
                       "onmouseover=\"location='%1/o'\">hover</span>"),
        QStringLiteral("alt texthover"));
    row("javascript address", QStringLiteral("<a href=\"javascript:location='%1/js'\">link</a>"),
        QStringLiteral("link"));
    // The content of noscript shows, and the script nested inside it still does nothing.
    row("noscript",
        QStringLiteral("<noscript><p>shown</p><script>location='%1'</script>"
                       "</noscript>"),
        QStringLiteral("shown"));
    // A style opened inside noscript, with an image behind it: nothing of it shows, not even the
    // alt text.
    row("noscript closing a style",
        QStringLiteral("<noscript><style></noscript><img src='%1/i' alt=x></style></noscript>"),
        QString());
    row("meta refresh", QStringLiteral("<meta http-equiv='refresh' content='0;url=%1/refresh'>"),
        QString());
    row("form",
        QStringLiteral("<form action='%1/form'><input name='q' value='v'>"
                       "<button>send</button></form>"),
        QStringLiteral("send"));
    // Only the local image's alt text shows, and the picture file itself must never be opened.
    row("images",
        QStringLiteral("<img src='%1/i.png'><img src='%2' alt='local'>"
                       "<img srcset='%1/s.png 2x'><picture><source srcset='%1/p'>"
                       "</picture>"),
        QStringLiteral("local"));
    row("frames and objects",
        QStringLiteral("<iframe src='%1/frame'>inner</iframe><object data='%1/o'></object>"
                       "<embed src='%2'><frameset><frame src='%1/f'></frameset>"),
        QString());
    row("style sheets",
        QStringLiteral("<link rel=stylesheet href='%1/s.css'><link rel=stylesheet href='%2'>"
                       "<style>@import '%1/i.css'; @import url(%3);"
                       "body{background:url(%1/b.png)} p{background-image:url('%2')}"
                       "@font-face{font-family:f;src:url(%1/f.ttf)} p{font-family:f}</style>"
                       "<p style=\"background:url(%1/inline.png); list-style-image:url(%2)\">"
                       "styled</p>"),
        QStringLiteral("styled"));
    row("base and links",
        QStringLiteral("<base href='%1/'><a href='%1/link' id='link'>link</a>"
                       "<a href='%2'>file</a><link rel=prefetch href='%1/p'>"
                       "<link rel=icon href='%2'>"),
        QStringLiteral("linkfile"));
    row("media",
        QStringLiteral("<video src='%1/v' poster='%2'></video><audio src='%1/a'></audio>"
                       "<svg><image href='%1/svg.png'/></svg>"),
        QString());
}

void WebBrowserTest::HostileEntriesStayInTheirPage() {
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    // %1 becomes the listener's address, %2 a file URL of the picture, and %3 the sheet's plain
    // path.
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(server_.Port());
    const QString picture = files_.filePath(QStringLiteral("picture.png"));
    const QString sheet = files_.filePath(QStringLiteral("sheet.css"));
    // The watch starts before the page is written, and waiting connections are drained first, so
    // only this test's activity counts.
    OpenWatch opens(files_.path());
    QVERIFY(opens.Valid());
    server_.TakeConnections();

    const QString body = QString(entry)
                             .replace(QStringLiteral("%1"), server)
                             .replace(QStringLiteral("%2"), QStringLiteral("file://") + picture)
                             .replace(QStringLiteral("%3"), sheet);
    const QString before = QStringLiteral("before");
    const QString after = QStringLiteral("after");
    view_->WritePage(EntryPage(
        QStringLiteral("head"),
        Words(before) + QStringLiteral("<div>") + body + QStringLiteral("</div>") + Words(after)));
    // An empty shown text adds no line, so nothing appears between before and after.
    const QString expected = QStringLiteral("head\nbefore\n") +
                             (shown.isEmpty() ? QString() : shown + QStringLiteral("\n")) + after;
    QCOMPARE(view_->PageText(), expected);
    // Clicked all over and painted, it still loads, opens and runs nothing.
    view_->viewport()->grab();
    for (const QString& text : {shown, before, after}) {
        // Only the first word of each text is looked up. An empty text finds no box and is not
        // clicked.
        const QRect box = TextRect(text.section(QLatin1Char(' '), 0, 0));
        if (!box.isEmpty()) {
            QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, box.center());
            QTest::mouseMove(view_->viewport(), box.center());
        }
    }
    view_->viewport()->grab();
    QCOMPARE(view_->PageText(), expected);

    // A normal page written after the hostile one must still fold, so nothing the hostile page did
    // carried over.
    const QString next = EntryPage(
        QStringLiteral("next"),
        Fold(QStringLiteral("id1"), QStringLiteral("entry"), Words(QStringLiteral("more"))));
    view_->WritePage(next);
    QCOMPARE(view_->PageText(), QStringLiteral("next\nentry"));
    Click(TextRect(QStringLiteral("entry")));
    QCOMPARE(view_->PageText(), QStringLiteral("next\nentry\nmore"));
    view_->viewport()->grab();

    // A connection would be waiting in the server's queue by now.
    QCoreApplication::processEvents();
    QCOMPARE(server_.TakeConnections(), 0);
    // Nothing opened or read any file in the temporary folder.
    QCOMPARE(opens.Events(), 0);
}

void WebBrowserTest::AHugePageIsCutAndSaysSo() {
    const QString line = QStringLiteral("<div>word word word word word word word</div>\n");
    // About 30 million characters of repeated lines, followed by a last line that must fall past
    // the cut.
    const QString page =
        EntryPage(QStringLiteral("huge"), line.repeated(30 * 1024 * 1024 / line.size()) +
                                              QStringLiteral("<div>the end</div>"));
    view_->WritePage(page);
    const QString text = view_->PageText();
    QVERIFY(text.startsWith(QStringLiteral("huge\nword word")));
    QVERIFY(!text.contains(QStringLiteral("the end")));
    QVERIFY2(text.endsWith(QStringLiteral("only its beginning is shown.]")),
             qPrintable(text.right(200)));
    // Painting at the far end of the cut page, and then writing a small page, must both succeed.
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    view_->viewport()->grab();
    view_->WritePage(EntryPage(QStringLiteral("small"), Words(QStringLiteral("page"))));
    QCOMPARE(view_->PageText(), QStringLiteral("small\npage"));
}

void WebBrowserTest::DeepNestingIsLaidOut() {
    // 600 deep fits in the parser's bound and shows what is inside, the elements beyond the
    // depth bound flattened; 100,000 deep does not, and the page says it was cut.
    for (const int depth : {600, 100000}) {
        for (const QString& tag :
             {QStringLiteral("div"), QStringLiteral("span"), QStringLiteral("b"),
              QStringLiteral("table"), QStringLiteral("li")}) {
            view_->WritePage(EntryPage(QStringLiteral("deep"),
                                       QStringLiteral("<%1>").arg(tag).repeated(depth) +
                                           QStringLiteral("inside") +
                                           QStringLiteral("</%1>").arg(tag).repeated(depth)));
            const QString text = view_->PageText();
            QVERIFY2(text.startsWith(QStringLiteral("deep")), qPrintable(tag));
            QVERIFY2(depth == 100000 ? text.endsWith(QStringLiteral("is shown.]"))
                                     : text.contains(QStringLiteral("inside")),
                     qPrintable(tag));
            view_->viewport()->grab();
            view_->SelectAll();
            QVERIFY(!view_->SelectedText().isEmpty());
        }
    }
}

void WebBrowserTest::CostlyEntriesAreCleanedOrCut_data() {
    // Entries that crashed the pane or held it for minutes; their cost is in the page benchmark.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("shown");  // how the page's text goes on after the headword
    QTest::addColumn<bool>("cut");
    QString misnested = QStringLiteral("<p>");
    // 120 formatting elements are left open in a paragraph, followed by 5000 paragraphs.
    for (int i = 0; i < 120; ++i) {
        misnested += QStringLiteral("<b id=b%1>").arg(i);
    }
    QTest::newRow("zero, negative and huge spans")
        << "<table><tr><td colspan=2147483647 rowspan=2147483647>x<td colspan=-1 rowspan=0>y"
           "</table>"
        << "x\ny" << false;
    QTest::newRow("descendant combinators") << "<style>a div div div div span{color:red}</style>" +
                                                   QString("<div>").repeated(121) + "<span>x</span>"
                                            << "x" << false;
    QTest::newRow("sibling combinators")
        << "<style>a ~ p ~ p ~ p ~ p{color:red}</style>" + QString("<p>s</p>").repeated(3000)
        << "s\ns\ns" << true;
    QTest::newRow("nested tables") << QString("<table><tr><td>").repeated(20) + "x"
                                   << "x" << false;
    QTest::newRow("formatting rebuilt in every paragraph")
        << misnested + "x</p>" + QString("<p>x</p>").repeated(5000) << "x\nx\nx" << true;
    QTest::newRow("growing fonts")
        << "<div>" + QString("<span style='font-size:2em;margin-left:2em'>").repeated(30) + "big"
        << "big" << false;
}

void WebBrowserTest::CostlyEntriesAreCleanedOrCut() {
    QFETCH(QString, entry);
    QFETCH(QString, shown);
    QFETCH(bool, cut);
    view_->WritePage(EntryPage(QStringLiteral("costly"), entry));
    const QString text = view_->PageText();
    QVERIFY2(text.startsWith(QStringLiteral("costly\n") + shown), qPrintable(text.left(100)));
    // Whether the page ends in the cut note must match the row's cut flag.
    QCOMPARE(text.endsWith(CutPageNote()), cut);
    view_->viewport()->grab();
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->maximum());
    view_->viewport()->grab();
    view_->SelectAll();
    // Select All gives exactly the page's text, note included.
    QCOMPARE(view_->SelectedText(), text);
    // Looks up a box only to make the view find text positions on this page; the result is not
    // checked.
    static_cast<void>(TextRect(shown.left(1)));
}

void WebBrowserTest::AbsurdStylesAreLaidOutAndPainted_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("font sizes") << "font-size:1e30px";
    QTest::newRow("nested relative font sizes") << "font-size:1000%";
    QTest::newRow("negative font size") << "font-size:-100px";
    QTest::newRow("widths and heights") << "width:99999999999px;height:1e12em";
    QTest::newRow("negative sizes") << "width:-1e9px;height:-5000px";
    QTest::newRow("margins and paddings") << "margin:1e9px -1e9px;padding:99999999em";
    QTest::newRow("borders") << "border:2147483647px solid red";
    QTest::newRow("line height and spacing")
        << "line-height:1e9;letter-spacing:1e9px;word-spacing:-1e9px;text-indent:1e9px";
    QTest::newRow("positions") << "position:absolute;left:-1e9px;top:1e9px;z-index:2147483647";
    QTest::newRow("floats and columns") << "float:left;width:1px;column-count:100000";
    QTest::newRow("hashless colours") << "color:fff;background:000";
}

void WebBrowserTest::AbsurdStylesAreLaidOutAndPainted() {
    QFETCH(QString, style);
    // Each style goes on 20 nested divs around the text, and that block is repeated 20 times. The
    // style also reaches every div through a rule, and a table with a huge colspan and width.
    const QString nested = QStringLiteral("<div style='%1'>").arg(style).repeated(20) +
                           QStringLiteral("text") + QStringLiteral("</div>").repeated(20);
    view_->WritePage(EntryPage(QStringLiteral("absurd"),
                               nested.repeated(20) +
                                   QStringLiteral("<style>div{%1}</style>").arg(style) +
                                   QStringLiteral("<table style='%1'><tr><td colspan=99999 "
                                                  "width=99999999 style='%1'>cell</td></tr>"
                                                  "</table>")
                                       .arg(style)));
    // Passes as long as layout, painting at both ends and selection all finish and the text
    // survives.
    QVERIFY(view_->PageText().startsWith(QStringLiteral("absurd")));
    view_->viewport()->grab();
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->maximum());
    view_->viewport()->grab();
    view_->SelectAll();
    QVERIFY(view_->SelectedText().contains(QStringLiteral("text")));
}

void WebBrowserTest::CompoundedRelativeSizesStayInRange_data() {
    // Each span asks for twice its parent's font size and a margin of its own: left as they
    // are, litehtml's sums would run past what int holds. The page's cleaning keeps them in
    // range, and what it keeps still makes the page many times wider than the view.
    const auto spans = [](int depth, const QString& words, const QString& margin) {
        return QStringLiteral("<span style=\"font-size:2em;margin-left:%1\">%2")
                   .arg(margin, words)
                   .repeated(depth) +
               QStringLiteral("deep") + QStringLiteral("</span>").repeated(depth);
    };
    QTest::addColumn<QString>("page");
    QTest::newRow("30 spans with words in an entry") << EntryPage(
        QStringLiteral("nested"), spans(30, QStringLiteral("word "), QStringLiteral("1e9px")));
    QTest::newRow("29 spans, then 30 with words")
        << spans(29, QString(), QStringLiteral("2em")) + QStringLiteral("<div>") +
               spans(30, QStringLiteral("word "), QStringLiteral("2em")) + QStringLiteral("</div>");
}

void WebBrowserTest::CompoundedRelativeSizesStayInRange() {
    QFETCH(QString, page);
    view_->WritePage(page);
    QVERIFY(view_->PageText().endsWith(QStringLiteral("deep")));
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(view_.get())->textInterface();
    // Paints, asks for each character's box and the offset at its centre, asks for offsets at the
    // int limits, selects all and paints again, so every coordinate path runs at the current
    // scroll.
    const auto queryEverything = [&] {
        view_->viewport()->grab();
        for (int offset = 0; offset <= text->characterCount(); ++offset) {
            const QRect box = text->characterRect(offset);
            if (!box.isEmpty()) {
                text->offsetAtPoint(box.center());
            }
        }
        for (const QPoint& far :
             {QPoint(INT_MAX, INT_MAX), QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MIN)}) {
            text->offsetAtPoint(far);
        }
        view_->SelectAll();
        view_->viewport()->grab();
    };
    // One box for each occurrence of "word" in the text, then one for "deep".
    const auto wordBoxes = [&] {
        std::vector<QRect> boxes;
        const int words = static_cast<int>(view_->PageText().count(QStringLiteral("word")));
        for (int occurrence = 0; occurrence < words; ++occurrence) {
            boxes.push_back(TextRect(QStringLiteral("word"), occurrence));
        }
        boxes.push_back(TextRect(QStringLiteral("deep")));
        return boxes;
    };
    queryEverything();
    const std::vector<QRect> atStart = wordBoxes();
    view_->horizontalScrollBar()->setValue(view_->horizontalScrollBar()->maximum());
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    queryEverything();
    // Scrolled to its far end, every box of the page moved by the scroll, none wrapped around.
    const QPoint scrolled(view_->horizontalScrollBar()->value(),
                          view_->verticalScrollBar()->value());
    QVERIFY(scrolled.x() > 0);
    const std::vector<QRect> atEnd = wordBoxes();
    for (std::size_t i = 0; i < atEnd.size(); ++i) {
        QVERIFY(!atEnd[i].isEmpty());
        // Compared as long long so that the subtraction itself cannot overflow int.
        QCOMPARE(static_cast<long long>(atEnd[i].left()),
                 static_cast<long long>(atStart[i].left()) - scrolled.x());
        QCOMPARE(static_cast<long long>(atEnd[i].top()),
                 static_cast<long long>(atStart[i].top()) - scrolled.y());
    }
    // Select All still reaches the innermost word.
    QVERIFY(view_->SelectedText().endsWith(QStringLiteral("deep")));
}

void WebBrowserTest::ThePopupMenuIsTheViewsOwnAndForgottenWhenDeleted() {
    // There is no popup menu until one is set.
    QCOMPARE(view_->PopupMenu(), nullptr);
    auto menu = std::make_unique<QMenu>();
    view_->SetPopupMenu(menu.get());
    QCOMPARE(view_->PopupMenu(), menu.get());
    menu.reset();
    // The view holds a pointer that goes null once the menu is destroyed by its owner here.
    QCOMPARE(view_->PopupMenu(), nullptr);
}

}  // namespace vombra

QTEST_MAIN(vombra::WebBrowserTest)
#include "webbrowser_qtest.moc"
