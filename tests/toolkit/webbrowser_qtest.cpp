#include "toolkit/webbrowser.h"

#include <memory>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include "toolkit/application.h"

namespace vombra {

namespace {

// The entries' script function, as the page header declares it.
constexpr char kPodCat[] =
    "<script> function pod_cat(id){"
    "if(document.getElementById(id).style.display == \"none\") {"
    "document.getElementById(id).style.display = 'block';return;}"
    "document.getElementById(id).style.display = 'none';}"
    "</script>";

QVariant Evaluate(QWebEngineView& view, const QString& script) {
    QVariant result;
    QEventLoop loop;
    view.page()->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        loop.quit();
    });
    loop.exec();
    return result;
}

}  // namespace

class WebBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void WritingAPageReplacesTheWholeDocument();
    void WrittenTextReachesThePageUnchanged_data();
    void WrittenTextReachesThePageUnchanged();
    void ThePagesScriptFunctionWorksAfterEachWrite();
    void SelectedTextIsTheSelectionOfThePage();
    void AWrittenPageIsRendered();
    void ANewViewHasNoDocumentAndRefusesWrites();
    void WaitingWithoutALoadEndsWithTheStartError();
    void ATerminatedPageProcessIsReportedAndTheDocumentReloaded();
    void ThePopupMenuIsTheViewsOwnAndForgottenWhenDeleted();

private:
    void Write(const QString& html);
    QString BodyText();
    // The engine reports a selection a little after making it.
    void WaitForSelection(QSignalSpy& changed, const QString& text);

    std::unique_ptr<TWebBrowser> view_;
    std::vector<QString> reports_;
};

void WebBrowserTest::initTestCase() {
    view_ = std::make_unique<TWebBrowser>();
    view_->resize(400, 300);
    view_->show();
    view_->OpenDocument();
    QVERIFY(view_->HasDocument());
}

void WebBrowserTest::cleanupTestCase() {
    view_.reset();
}

void WebBrowserTest::init() {
    reports_.clear();
    Application::SetReportSink(
        [this](const QString&, const QString& text) { reports_.push_back(text); });
}

void WebBrowserTest::cleanup() {
    Application::SetReportSink({});
    QVERIFY(reports_.empty());
}

void WebBrowserTest::Write(const QString& html) {
    QSignalSpy written(view_.get(), &TWebBrowser::pageWritten);
    view_->WritePage(html);
    QVERIFY(written.wait());
}

QString WebBrowserTest::BodyText() {
    return Evaluate(*view_, QStringLiteral("document.body ? document.body.textContent : null"))
        .toString();
}

void WebBrowserTest::WaitForSelection(QSignalSpy& changed, const QString& text) {
    for (int wait = 0; wait < 20 && view_->SelectedText() != text; ++wait) {
        changed.wait(250);
    }
}

void WebBrowserTest::WritingAPageReplacesTheWholeDocument() {
    Write(QStringLiteral("<html><body><p id='first'>one</p></body></html>"));
    QCOMPARE(BodyText(), QStringLiteral("one"));
    Write(QStringLiteral("<html><body><p id='second'>two</p></body></html>"));
    QCOMPARE(BodyText(), QStringLiteral("two"));
    QCOMPARE(Evaluate(*view_, QStringLiteral("document.getElementById('first') === null")),
             QVariant(true));
    QCOMPARE(view_->url(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(!view_->history()->canGoBack());
    Write(QString());
    QCOMPARE(BodyText(), QString());
}

void WebBrowserTest::WrittenTextReachesThePageUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes and backslashes") << QStringLiteral("\"it's\" \\ \\\\ \\n");
    QTest::newRow("script end tag in text") << QStringLiteral("a&lt;/script&gt;b');alert(1);//");
    QTest::newRow("line breaks and tabs") << QStringLiteral("a\r\nb\tc\rd");
    QTest::newRow("line and paragraph separators") << QString::fromUtf8("a\u2028b\u2029c");
    QTest::newRow("Cyrillic") << QString::fromUtf8("синоним");
}

void WebBrowserTest::WrittenTextReachesThePageUnchanged() {
    QFETCH(QString, text);
    Write(QStringLiteral("<html><body><pre id='t'>") + text +
          QStringLiteral("</pre></body></html>"));
    QCOMPARE(Evaluate(*view_, QStringLiteral("document.getElementById('t').textContent"))
                 .toString()
                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                 .replace(QLatin1Char('\r'), QLatin1Char('\n')),
             QString(text)
                 .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
                 .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                 .replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void WebBrowserTest::ThePagesScriptFunctionWorksAfterEachWrite() {
    const QString page = QStringLiteral("<html><head>") + QString::fromLatin1(kPodCat) +
                         QStringLiteral(
                             "</head><body><div id='more' style='display:none'>x</div>"
                             "<span id='toggle' onclick=\"pod_cat('more')\">+</span>"
                             "</body></html>");
    const QString display = QStringLiteral("document.getElementById('more').style.display");
    for (int write = 0; write < 2; ++write) {
        Write(page);
        QCOMPARE(Evaluate(*view_, display), QVariant(QStringLiteral("none")));
        Evaluate(*view_, QStringLiteral("document.getElementById('toggle').click()"));
        QCOMPARE(Evaluate(*view_, display), QVariant(QStringLiteral("block")));
        Evaluate(*view_, QStringLiteral("pod_cat('more')"));
        QCOMPARE(Evaluate(*view_, display), QVariant(QStringLiteral("none")));
    }
}

void WebBrowserTest::SelectedTextIsTheSelectionOfThePage() {
    Write(QStringLiteral("<html><body><p>before <b id='word'>synonym</b> after</p></body></html>"));
    QCOMPARE(view_->SelectedText(), QString());
    QSignalSpy changed(view_->page(), &QWebEnginePage::selectionChanged);
    Evaluate(*view_, QStringLiteral("var range = document.createRange();"
                                    "range.selectNodeContents(document.getElementById('word'));"
                                    "window.getSelection().removeAllRanges();"
                                    "window.getSelection().addRange(range);"));
    WaitForSelection(changed, QStringLiteral("synonym"));
    QCOMPARE(view_->SelectedText(), QStringLiteral("synonym"));

    Write(QStringLiteral("<html><body>other</body></html>"));
    WaitForSelection(changed, QString());
    QCOMPARE(view_->SelectedText(), QString());
}

void WebBrowserTest::AWrittenPageIsRendered() {
    Write(QStringLiteral("<html><body style='margin:0;background:#00ff00'></body></html>"));
    QImage image = view_->grab().toImage();
    // A frame can lag behind the write by a few paints; each grab waits for the next one.
    for (int attempt = 0; attempt < 50 && image.pixelColor(10, 10) != QColor(0, 255, 0);
         ++attempt) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        image = view_->grab().toImage();
    }
    QCOMPARE(image.pixelColor(10, 10), QColor(0, 255, 0));
}

void WebBrowserTest::ANewViewHasNoDocumentAndRefusesWrites() {
    TWebBrowser fresh;
    QVERIFY(!fresh.HasDocument());
    QCOMPARE(fresh.SelectedText(), QString());
    try {
        fresh.WritePage(QStringLiteral("<p>x</p>"));
        QFAIL("a write without a document succeeded");
    } catch (const BrowserError& error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("The entry pane has no document to write into"));
    }
}

void WebBrowserTest::WaitingWithoutALoadEndsWithTheStartError() {
    TWebBrowser fresh;
    try {
        fresh.WaitForDocument(std::chrono::milliseconds(50));
        QFAIL("the wait returned without a document");
    } catch (const BrowserError& error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("The entry pane did not start"));
        QCOMPARE(QString::fromUtf8(error.ClassName()), QStringLiteral("BrowserError"));
    }
}

void WebBrowserTest::ATerminatedPageProcessIsReportedAndTheDocumentReloaded() {
    QSignalSpy loaded(view_.get(), &QWebEngineView::loadFinished);
    emit view_->renderProcessTerminated(QWebEnginePage::CrashedTerminationStatus, 11);
    QVERIFY(!view_->HasDocument());
    QVERIFY(loaded.wait());
    QVERIFY(view_->HasDocument());
    QCOMPARE(reports_.size(), std::size_t{1});
    QCOMPARE(reports_[0], QStringLiteral("The entry pane stopped unexpectedly (exit code 11) and "
                                         "was restarted."));
    reports_.clear();
    Write(QStringLiteral("<p>again</p>"));
    QCOMPARE(BodyText(), QStringLiteral("again"));
}

void WebBrowserTest::ThePopupMenuIsTheViewsOwnAndForgottenWhenDeleted() {
    QCOMPARE(view_->PopupMenu(), nullptr);
    auto menu = std::make_unique<QMenu>();
    view_->SetPopupMenu(menu.get());
    QCOMPARE(view_->PopupMenu(), menu.get());
    menu.reset();
    QCOMPARE(view_->PopupMenu(), nullptr);
}

}  // namespace vombra

int main(int argc, char** argv) {
    vombra::InitializeWebEngine();
    QApplication application(argc, argv);
    vombra::WebBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "webbrowser_qtest.moc"
