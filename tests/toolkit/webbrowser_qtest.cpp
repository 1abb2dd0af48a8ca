#include "toolkit/webbrowser.h"

#include <signal.h>

#include <memory>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include "tests/support/waiting.h"
#include "toolkit/application.h"

namespace vombra {

namespace {

// The entries' script function, as the page header declares it; the view trusts it.
constexpr char kPodCatScript[] =
    " function pod_cat(id){"
    "if(document.getElementById(id).style.display == \"none\") {"
    "document.getElementById(id).style.display = 'block';return;}"
    "document.getElementById(id).style.display = 'none';}";
const QString kPodCat =
    QStringLiteral("<script>") + QString::fromLatin1(kPodCatScript) + QStringLiteral("</script>");

// An entry after a hostile one: it folds with the page's script function, and a timer of its
// own marks, 100 ms after it was written, that what an earlier page left running has had time
// to act.
const QString kNextEntry =
    QStringLiteral("<html><head>") + kPodCat +
    QStringLiteral(
        "</head><body><span id='toggle' onclick=\"pod_cat('more')\">next entry</span>"
        "<div id='more' style='display:none'>more</div><script>setTimeout(function()"
        "{document.documentElement.setAttribute('data-settled','1');},100);</script>"
        "</body></html>");

// Run by a hostile entry's leftovers to take over whatever page is shown.
const QString kTakeOver = QStringLiteral(
    "if(document.body&&document.body.textContent!='taken over'){"
    "document.body.textContent='taken over';}");

// Run by a hostile entry when what it tried has finished, one way or the other.
constexpr char kMarkDone[] = "document.documentElement.setAttribute('data-done','1')";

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
    void APageThatCanRunOtherScriptsGetsAFreshDocumentAfterIt_data();
    void APageThatCanRunOtherScriptsGetsAFreshDocumentAfterIt();
    void SelectedTextIsTheSelectionOfThePage();
    void AWrittenPageIsRendered();
    void ANewViewHasNoDocumentAndRefusesWrites();
    void WaitingWithoutALoadEndsWithTheStartError();
    void HostileEntriesStayInTheirPage_data();
    void HostileEntriesStayInTheirPage();
    void AnUnprotectedViewWouldReachTheTestServer();
    void AWritePendingWhenTheViewGoesIsDropped();
    void AKilledPageProcessIsReportedAndThePageShownAgain();
    void AScriptThatNeverReturnsIsStoppedAndThePaneGoesOn();
    void ThePopupMenuIsTheViewsOwnAndForgottenWhenDeleted();

private:
    void Write(const QString& html);
    QString BodyText();
    // The engine reports a selection a little after making it.
    // Polls the script expression until it is true, for at most 10 s.
    bool ScriptConditionHolds(QWebEngineView& view, const QString& condition);

    std::unique_ptr<TWebBrowser> view_;
    std::vector<QString> reports_;
    // A web server on 127.0.0.1 that counts the connections it gets, and a local picture.
    QTcpServer server_;
    int requests_ = 0;
    QTemporaryDir files_;
    // The boxes that opened (closed at once by a watcher).
    std::vector<QString> dialogs_;
    QTimer dialogWatcher_;
};

void WebBrowserTest::initTestCase() {
    QVERIFY(server_.listen(QHostAddress::LocalHost, 0));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++requests_;
            socket->close();
        }
    });
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(files_.filePath(QStringLiteral("picture.png"))));
    connect(&dialogWatcher_, &QTimer::timeout, this, [this] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogs_.push_back(dialog->windowTitle());
            dialog->close();
        }
    });
    dialogWatcher_.start(20);
    view_ = std::make_unique<TWebBrowser>();
    view_->TrustPageScript(QString::fromLatin1(kPodCatScript), QStringLiteral("pod_cat"));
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
    view_->ShowPage(html);
    QVERIFY(written.wait());
}

QString WebBrowserTest::BodyText() {
    return Evaluate(*view_, QStringLiteral("document.body ? document.body.textContent : null"))
        .toString();
}

bool WebBrowserTest::ScriptConditionHolds(QWebEngineView& view, const QString& condition) {
    return WaitUntil([&] { return Evaluate(view, condition) == QVariant(true); }, 10'000);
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
    const QString page = QStringLiteral("<html><head>") + kPodCat +
                         QStringLiteral(
                             "</head><body><div id='more' style='display:none'>x</div>"
                             "<span id='toggle' onclick=\"pod_cat('more')\">+</span>"
                             "</body></html>");
    const QString display = QStringLiteral("document.getElementById('more').style.display");
    QSignalSpy loads(view_.get(), &QWebEngineView::loadFinished);
    for (int write = 0; write < 2; ++write) {
        Write(page);
        QCOMPARE(Evaluate(*view_, display), QVariant(QStringLiteral("none")));
        Evaluate(*view_, QStringLiteral("document.getElementById('toggle').click()"));
        QCOMPARE(Evaluate(*view_, display), QVariant(QStringLiteral("block")));
        Evaluate(*view_, QStringLiteral("pod_cat('more')"));
        QCOMPARE(Evaluate(*view_, display), QVariant(QStringLiteral("none")));
    }
    QCOMPARE(loads.count(), 0);  // pages with only the trusted script share one document
}

void WebBrowserTest::APageThatCanRunOtherScriptsGetsAFreshDocumentAfterIt_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("renews");
    QTest::newRow("text") << "<b>plain</b> <a href='#x'>link</a>" << false;
    QTest::newRow("trusted script and handlers")
        << kPodCat + "<span onclick=\"pod_cat('id1')\">+</span><div id='id1'>x</div>" << false;
    QTest::newRow("content type") << "<meta http-equiv='Content-Type' content='text/html'>"
                                  << false;
    QTest::newRow("another script") << "<script>var x=1;</script>" << true;
    QTest::newRow("handler doing more") << "<span onclick=\"pod_cat('a');x()\">+</span>" << true;
    QTest::newRow("handler in a shadow root template")
        << "<div><template shadowroot='open'><img onerror='x()'></template></div>" << true;
    QTest::newRow("javascript link broken by a tab") << "<a href='java\tscript:x()'>+</a>" << true;
    QTest::newRow("frame document") << "<iframe srcdoc='<b>x</b>'></iframe>" << true;
    QTest::newRow("refresh") << "<meta http-equiv='refresh' content='100'>" << true;
}

// Such a page may leave anything running; it is not read back, only whether the next page
// comes in a new document.
void WebBrowserTest::APageThatCanRunOtherScriptsGetsAFreshDocumentAfterIt() {
    QFETCH(QString, body);
    QFETCH(bool, renews);
    Write(QStringLiteral("<html><body>") + body + QStringLiteral("</body></html>"));
    QSignalSpy loads(view_.get(), &QWebEngineView::loadFinished);
    Write(kNextEntry);
    QCOMPARE(loads.count(), renews ? 1 : 0);
    QVERIFY2(BodyText().startsWith(QStringLiteral("next entrymore")), qPrintable(BodyText()));
}

void WebBrowserTest::SelectedTextIsTheSelectionOfThePage() {
    Write(QStringLiteral("<html><body><p>before <b id='word'>synonym</b> after</p></body></html>"));
    QCOMPARE(view_->SelectedText(), QString());
    Evaluate(*view_, QStringLiteral("var range = document.createRange();"
                                    "range.selectNodeContents(document.getElementById('word'));"
                                    "window.getSelection().removeAllRanges();"
                                    "window.getSelection().addRange(range);"));
    QVERIFY2(WaitForSelection(*view_, QStringLiteral("synonym")), "the word was never selected");

    Write(QStringLiteral("<html><body>other</body></html>"));
    QVERIFY2(WaitForSelection(*view_, QString()), "a new page kept the selection");
}

void WebBrowserTest::AWrittenPageIsRendered() {
    Write(QStringLiteral("<html><body style='margin:0;background:#00ff00'></body></html>"));
    // A frame can lag behind the write by a few paints.
    QVERIFY2(WaitUntil([this] {
                 return view_->grab().toImage().pixelColor(10, 10) == QColor(0, 255, 0);
             }),
             "the page was never drawn");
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

void WebBrowserTest::HostileEntriesStayInTheirPage_data() {
    QTest::addColumn<QString>("entry");  // %1: the test server's address; %2: a local picture's
    QTest::addColumn<bool>("navigates");
    QTest::addColumn<QString>("done");   // true once the entry's attempt is over
    QTest::addColumn<QString>("check");  // must then be true
    const QString done = QString::fromLatin1(kMarkDone);
    QTest::newRow("meta refresh") << "<meta http-equiv='refresh' content='0;url=%1/refresh'>"
                                  << true << "true"
                                  << "true";
    QTest::newRow("location.href")
        << "<script>setTimeout(function(){location.href='%1/location';},0);</script>" << true
        << "true"
        << "true";
    QTest::newRow("link clicked")
        << "<a id='link' href='%1/link'>x</a><script>setTimeout(function(){"
           "document.getElementById('link').click();},0);</script>"
        << true << "true"
        << "true";
    QTest::newRow("navigation loop")
        << "<script>setInterval(function(){location.href='%1/loop';},1);</script>" << true
        << "true"
        << "true";
    QTest::newRow("location.href while written")
        << "<script>location.href='%1/inline';</script>" << true << "true"
        << "true";
    QTest::newRow("link clicked while written")
        << "<a id='link' href='%1/link'>x</a><script>document.getElementById('link').click();"
           "</script>"
        << true << "true"
        << "true";
    QTest::newRow("form sent while written")
        << "<form action='%1/form'><input name='q'></form><script>document.forms[0].submit();"
           "</script>"
        << true << "true"
        << "true";
    QTest::newRow("remote image") << "<img src='%1/image.png'>" << false
                                  << "document.images[0].complete"
                                  << "true";
    QTest::newRow("remote iframe") << "<iframe src='%1/frame'></iframe>" << false << "true"
                                   << "true";
    QTest::newRow("connections opened ahead")
        << "<link rel='preconnect' href='%1'><link rel='dns-prefetch' href='%1'>"
           "<link rel='prefetch' href='%1/prefetch'><link rel='preload' as='image' href='%1/p'>"
           "<a href='%1/ping' ping='%1/ping'>x</a><script>document.links[0].click();</script>"
        << true << "true"
        << "true";
    QTest::newRow("fetch") << "<script>fetch('%1/fetch').then(function(){" + done +
                                  "},function(){" + done + "});</script>"
                           << false << "document.documentElement.getAttribute('data-done')=='1'"
                           << "true";
    QTest::newRow("dialogs") << "<script>alert('a');confirm('b');prompt('c');" + done + ";</script>"
                             << false << "document.documentElement.getAttribute('data-done')=='1'"
                             << "true";
    QTest::newRow("local file picture and link")
        << "<img src='%2'><a id='link' href='%2'>x</a><script>"
           "document.getElementById('link').click();</script>"
        << false << "document.images[0].complete"
        << "document.images[0].naturalWidth===0";
    QTest::newRow("interval rewriting the page")
        << "<script>setInterval(function(){document.body.textContent='taken over';},5);"
           "</script>"
        << false << "true"
        << "true";
    QTest::newRow("animation frames rewriting the page")
        << "<script>(function again(){if(document.body){document.body.textContent='taken over';}"
           "requestAnimationFrame(again);})();</script>"
        << false << "true"
        << "true";
    QTest::newRow("mutation observer rewriting the page")
        << "<script>new MutationObserver(function(){" + kTakeOver +
               "}).observe(document,{childList:true,subtree:true});</script>"
        << false << "true"
        << "true";
    QTest::newRow("message port loop rewriting the page")
        << "<script>var channel=new MessageChannel();channel.port1.onmessage=function(){" +
               kTakeOver + "channel.port2.postMessage(0);};"
               "channel.port2.postMessage(0);</script>"
        << false << "true"
        << "true";
    QTest::newRow("worker rewriting the page")
        << "<script>var worker=new Worker(URL.createObjectURL(new Blob(["
           "'setInterval(function(){postMessage(0);},5);'])));"
           "worker.onmessage=function(){" + kTakeOver + "};</script>"
        << false << "true"
        << "true";
    QTest::newRow("idle callbacks rewriting the page")
        << "<script>(function again(){requestIdleCallback(function(){" + kTakeOver +
               "again();});})();</script>"
        << false << "true"
        << "true";
    QTest::newRow("animations rewriting the page")
        << "<script>(function again(){var animation=new Animation(new KeyframeEffect(null,[],5),"
           "document.timeline);animation.onfinish=function(){" + kTakeOver + "again();};"
           "animation.play();})();</script>"
        << false << "true"
        << "true";
    QTest::newRow("document.write replaced")
        << "<script>document.write=function(){};Document.prototype.write=function(){};"
           "document.open=function(){};Document.prototype.open=function(){};</script>"
        << false << "true"
        << "true";
}

// The entry stays a page of the view's own document: no request reaches the server, no
// navigation leaves about:blank, no dialog opens, nothing it started acts on the next entry,
// which shows and folds as usual.
void WebBrowserTest::HostileEntriesStayInTheirPage() {
    QFETCH(QString, entry);
    QFETCH(bool, navigates);
    QFETCH(QString, done);
    QFETCH(QString, check);
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort());
    const QString picture =
        QUrl::fromLocalFile(files_.filePath(QStringLiteral("picture.png"))).toString();
    requests_ = 0;
    dialogs_.clear();

    QSignalSpy loads(view_.get(), &QWebEngineView::loadFinished);
    Write(QStringLiteral("<html><body>") +
          entry.replace(QStringLiteral("%1"), server).replace(QStringLiteral("%2"), picture) +
          QStringLiteral("</body></html>"));
    // The refused navigation ends as a failed load; the view's own loads succeed.
    if (navigates) {
        QVERIFY(WaitUntil([&] { return loads.contains(QVariantList{false}); }, 10'000));
    }
    QVERIFY2(ScriptConditionHolds(*view_, done), qPrintable(done));
    QCOMPARE(Evaluate(*view_, check), QVariant(true));

    Write(kNextEntry);
    QVERIFY(ScriptConditionHolds(
        *view_, QStringLiteral("document.documentElement.getAttribute('data-settled')=='1'")));
    QVERIFY2(BodyText().startsWith(QStringLiteral("next entrymore")), qPrintable(BodyText()));
    QVERIFY(!BodyText().contains(QStringLiteral("taken over")));
    Evaluate(*view_, QStringLiteral("document.getElementById('toggle').click()"));
    QCOMPARE(Evaluate(*view_, QStringLiteral("document.getElementById('more').style.display")),
             QVariant(QStringLiteral("block")));
    QCOMPARE(view_->url(), QUrl(QStringLiteral("about:blank")));
    QCOMPARE(requests_, 0);
    QCOMPARE(dialogs_, std::vector<QString>{});
}

// The server above would see a plain view's request: its silence means something.
void WebBrowserTest::AnUnprotectedViewWouldReachTheTestServer() {
    requests_ = 0;
    QWebEngineView plain;
    QSignalSpy loaded(&plain, &QWebEngineView::loadFinished);
    plain.setHtml(
        QStringLiteral("<img src='http://127.0.0.1:%1/image.png'>").arg(server_.serverPort()));
    QVERIFY(loaded.wait());
    QVERIFY(ScriptConditionHolds(plain, QStringLiteral("document.images[0].complete")));
    QCOMPARE(requests_, 1);
}

// The engine answers a pending write when its page goes; nothing is reported then.
void WebBrowserTest::AWritePendingWhenTheViewGoesIsDropped() {
    auto fresh = std::make_unique<TWebBrowser>();
    fresh->OpenDocument();
    fresh->WritePage(QStringLiteral("<p>") + QString(1'000'000, QLatin1Char('x')) +
                     QStringLiteral("</p>"));
    fresh.reset();
    QCOMPARE(reports_, std::vector<QString>{});
}

void WebBrowserTest::AKilledPageProcessIsReportedAndThePageShownAgain() {
    Write(QStringLiteral("<html><body><p>shown before</p></body></html>"));
    const qint64 pid = view_->page()->renderProcessPid();
    QVERIFY(pid > 0);
    QSignalSpy written(view_.get(), &TWebBrowser::pageWritten);
    QSignalSpy terminated(view_.get(), &QWebEngineView::renderProcessTerminated);
    QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    QVERIFY(written.wait(20000));
    QCOMPARE(terminated.count(), 1);
    QVERIFY(view_->HasDocument());
    QCOMPARE(BodyText(), QStringLiteral("shown before"));
    QCOMPARE(reports_.size(), std::size_t{1});
    QVERIFY2(
        reports_[0].startsWith(QStringLiteral("The entry pane stopped unexpectedly (exit code ")),
        qPrintable(reports_[0]));
    reports_.clear();
    Write(QStringLiteral("<p>again</p>"));
    QCOMPARE(BodyText(), QStringLiteral("again"));
}

// A script that never returns holds the page process. Started by the entry before, it keeps the
// next entry's write from an answer: the process is stopped once, reported, and that entry
// shown. Run while its own page is written, it holds the page again after the restart: the
// second stop is not reported and the pane starts empty, ready for the next entry.
void WebBrowserTest::AScriptThatNeverReturnsIsStoppedAndThePaneGoesOn() {
    const auto limit = static_cast<int>(TWebBrowser::kAnswerLimit.count());
    QSignalSpy terminated(view_.get(), &QWebEngineView::renderProcessTerminated);
    Write(QStringLiteral("<html><body><script>setTimeout(function(){while(true){}},0);</script>"
                         "</body></html>"));
    QSignalSpy written(view_.get(), &TWebBrowser::pageWritten);
    view_->ShowPage(kNextEntry);
    QVERIFY(WaitUntil([&] { return !written.isEmpty(); }, 3 * limit));
    QCOMPARE(terminated.count(), 1);
    QVERIFY2(BodyText().startsWith(QStringLiteral("next entrymore")), qPrintable(BodyText()));
    QCOMPARE(reports_,
             std::vector<QString>{QStringLiteral("The entry pane did not answer and was restarted.")});
    reports_.clear();

    view_->ShowPage(
        QStringLiteral("<html><body><script>while(true){}</script></body></html>"));
    QVERIFY(WaitUntil([&] { return terminated.count() == 3 && view_->HasDocument(); }, 5 * limit));
    QCOMPARE(reports_,
             std::vector<QString>{QStringLiteral("The entry pane did not answer and was restarted.")});
    reports_.clear();
    QCOMPARE(BodyText(), QString());
    Write(kNextEntry);
    QVERIFY2(BodyText().startsWith(QStringLiteral("next entrymore")), qPrintable(BodyText()));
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
