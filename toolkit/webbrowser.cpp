#include "toolkit/webbrowser.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

#include "toolkit/application.h"

namespace vombra {

namespace {

constexpr char kBlankPage[] = "about:blank";
constexpr char kDidNotStartText[] = "The entry pane did not start";
constexpr char kNoDocumentText[] = "The entry pane has no document to write into";
constexpr char kWriteFailedText[] = "The page could not be written into the entry pane";
constexpr char kRootWithSandboxText[] =
    "The entry pane's web engine refuses to run as root with its sandbox on. Run Vombra as an "
    "ordinary user, or start it as root through the vombra launcher or with "
    "QTWEBENGINE_DISABLE_SANDBOX=1 set";

// Runs in the view's own script world, which the pages' scripts cannot reach or change. It
// cancels the timers and animation frames that the document's scripts started since the last
// write (both are numbered upwards from 1 in a document), so that none of them acts on the next
// page; document.open then removes every event listener of the document and the window.
constexpr char kWriteScriptStart[] =
    "(function(page){"
    "var lastTimer=setTimeout(function(){},0);"
    "for(var id=(window.timersCancelled||0)+1;id<=lastTimer;++id){clearTimeout(id);}"
    "window.timersCancelled=lastTimer;"
    "var lastFrame=requestAnimationFrame(function(){});"
    "for(id=(window.framesCancelled||0)+1;id<=lastFrame;++id){cancelAnimationFrame(id);}"
    "window.framesCancelled=lastFrame;"
    "document.open();document.write(page);document.close();return true;})(";

QUrl BlankPage() {
    return QUrl(QString::fromLatin1(kBlankPage));
}

// The text as a script string literal: JSON's string form is one, with every quote, backslash,
// line break and control character escaped, so the page is data to the script, never code.
QString ScriptStringLiteral(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));  // without "[" and "]"
}

// Nothing the pages ask for is fetched: neither the network nor local files. The view's own
// empty page needs no request.
class RequestBlocker : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        info.block(info.requestUrl() != BlankPage());
    }
};

// A page that stays the view's own document: it goes nowhere but to the empty page the view
// loads itself, and shows no script dialog.
class OwnDocumentPage : public QWebEnginePage {
public:
    OwnDocumentPage(QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent) {
        QWebEngineSettings& settings = *this->settings();
        settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return type == NavigationTypeTyped && isMainFrame && url == BlankPage();
    }
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
};

bool HasArgument(const QByteArray& arguments, const QByteArray& argument) {
    return arguments.split(' ').contains(argument);
}

}  // namespace

// The engine's views and the widgets' windows share one graphics context.
void InitializeWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void CheckWebEngineCanStart() {
    const bool sandboxOff = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX") ||
                            HasArgument(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), "--no-sandbox");
    if (::geteuid() == 0 && !sandboxOff) {
        throw BrowserError(kRootWithSandboxText);
    }
}

const char* BrowserError::ClassName() const {
    return "BrowserError";
}

TWebBrowser::TWebBrowser(QWidget* parent)
    : QWebEngineView(parent)
    , documentToken_(std::make_shared<int>())
    , profile_(new QWebEngineProfile(this)) {
    profile_->setUrlRequestInterceptor(new RequestBlocker(profile_));
    setPage(new OwnDocumentPage(profile_, this));
    connect(this, &QWebEngineView::loadFinished, this, &TWebBrowser::OnLoadFinished);
    connect(this, &QWebEngineView::renderProcessTerminated, this,
            &TWebBrowser::OnRenderProcessTerminated);
}

// Answers to writes still pending are dropped from here on; the page goes before the profile
// it lives in.
TWebBrowser::~TWebBrowser() {
    documentToken_.reset();
    delete page();
}

bool TWebBrowser::HasDocument() const {
    return hasDocument_;
}

void TWebBrowser::OpenDocument(std::chrono::milliseconds limit) {
    if (!hasDocument_ && !loadingBlankPage_) {
        LoadBlankPage();
    }
    WaitForDocument(limit);
}

void TWebBrowser::WaitForDocument(std::chrono::milliseconds limit) {
    if (hasDocument_) {
        return;
    }
    const QPointer<TWebBrowser> self(this);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Refused navigations finish too, without a document.
    connect(this, &QWebEngineView::loadFinished, &loop, [this, &loop] {
        if (hasDocument_) {
            loop.quit();
        }
    });
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    deadline.start(limit);
    loop.exec();
    if (self == nullptr || !self->hasDocument_) {
        throw BrowserError(kDidNotStartText);
    }
}

void TWebBrowser::WritePage(const QString& html) {
    if (!hasDocument_) {
        throw BrowserError(kNoDocumentText);
    }
    shownPage_ = html;
    hasShownPage_ = true;
    const QString script =
        QString::fromLatin1(kWriteScriptStart) + ScriptStringLiteral(html) + QStringLiteral(")");
    const std::weak_ptr<int> document = documentToken_;
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [this, document](const QVariant& result) {
                              if (document.expired()) {
                                  return;
                              }
                              Guarded([&] {
                                  if (result != QVariant(true)) {
                                      throw BrowserError(kWriteFailedText);
                                  }
                                  emit pageWritten();
                              });
                          });
}

void TWebBrowser::ShowPage(const QString& html) {
    OpenDocument();
    WritePage(html);
}

QString TWebBrowser::SelectedText() const {
    return hasDocument_ ? selectedText() : QString();
}

QMenu* TWebBrowser::PopupMenu() const {
    return popupMenu_;
}

void TWebBrowser::SetPopupMenu(QMenu* menu) {
    popupMenu_ = menu;
}

void TWebBrowser::LoadBlankPage() {
    loadingBlankPage_ = true;
    load(BlankPage());
}

// Only the view's own page loads (every other navigation is refused). After a restart of the
// page process, the page shown before comes back.
void TWebBrowser::OnLoadFinished(bool ok) {
    if (!ok || !loadingBlankPage_) {
        return;
    }
    loadingBlankPage_ = false;
    hasDocument_ = true;
    if (hasShownPage_) {
        Guarded([this] { WritePage(shownPage_); });
    }
}

// The page's process died (crash, killed, out of memory): the view would stay blank and take no
// writes. Writes still pending are dropped, the view gets a fresh empty document and the page
// shown comes back into it; the failure is reported once the engine's signal has returned.
void TWebBrowser::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                            int exitCode) {
    if (status == QWebEnginePage::NormalTerminationStatus) {
        return;
    }
    hasDocument_ = false;
    documentToken_ = std::make_shared<int>();
    LoadBlankPage();
    const std::string text = "The entry pane stopped unexpectedly (exit code " +
                             std::to_string(exitCode) + ") and was restarted";
    QTimer::singleShot(0, this, [text] { Application::ShowException(BrowserError(text)); });
}

}  // namespace vombra
