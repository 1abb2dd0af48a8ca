#include "toolkit/webbrowser.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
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

// Runs in the view's own script world, which the pages' scripts cannot reach or change, with
// the page, the trusted script's text and a pattern of the trusted event handlers. Before the
// page is written it is parsed as an inert document (no script runs there) to learn whether it
// can run a script of its own: a script element other than the trusted one, an event handler
// other than a trusted call, a javascript: address, a frame, an embedded object or a meta
// element that acts (such as a refresh), in the page or in its templates. Such a script can
// leave observers, message loops, workers, callbacks and navigations behind that outlive
// document.open, so the next page is not written into that document: the script answers false
// and the view renews it. The mark is the document's own, in this world: a new document comes
// without it.
constexpr char kWriteScriptStart[] =
    "(function(page,trustedScript,trustedHandler){"
    "if(document.mayRunPageScripts){return false;}"
    "var parsed=new DOMParser().parseFromString(page,'text/html');"
    "var roots=[parsed],mayRun=false;"
    "while(roots.length>0&&!mayRun){"
    "var elements=roots.pop().querySelectorAll('*');"
    "for(var i=0;i<elements.length&&!mayRun;++i){"
    "var element=elements[i],name=element.localName;"
    "if(name==='template'){roots.push(element.content);}"
    "mayRun=name==='script'?element.textContent!==trustedScript:"
    "/^(iframe|frame|frameset|object|embed|applet|portal)$/.test(name)||"
    "(name==='meta'&&element.hasAttribute('http-equiv')&&"
    "element.getAttribute('http-equiv').trim().toLowerCase()!=='content-type');"
    "for(var j=0;j<element.attributes.length&&!mayRun;++j){"
    "var attribute=element.attributes[j];"
    "mayRun=/^on/i.test(attribute.name)?!trustedHandler.test(attribute.value):"
    "/javascript:/i.test(attribute.value.replace(/[\\u0000-\\u0020]/g,''));}}}"
    "document.mayRunPageScripts=mayRun;"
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

// Whether the machine has a graphics processor that OpenGL can use: on Linux, a render node
// of the kernel's graphics drivers that this user may open. Elsewhere it is taken as present.
bool HasGraphicsProcessor() {
#ifdef Q_OS_LINUX
    const QFileInfoList nodes =
        QDir(QStringLiteral("/dev/dri")).entryInfoList({QStringLiteral("renderD*")}, QDir::System);
    return std::any_of(nodes.begin(), nodes.end(), [](const QFileInfo& node) {
        return node.isReadable() && node.isWritable();
    });
#else
    return true;
#endif
}

}  // namespace

// With a graphics processor the engine's views and the widgets' windows share one OpenGL
// context. Without one, OpenGL would be drawn by the processor (Mesa's llvmpipe), which costs
// more time at start, at every frame and in memory than Qt Quick's software scene graph: the
// view is then drawn without OpenGL. A scene graph that the user chose is kept.
void InitializeWebEngine() {
    const bool chosen = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
                        qEnvironmentVariableIsSet("QSG_RHI_BACKEND");
    if (!chosen && !HasGraphicsProcessor()) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
}

void StartWebEngine() {
    QWebEngineProfile::defaultProfile();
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
    , answerWatch_(new QTimer(this))
    , profile_(new QWebEngineProfile(this)) {
    profile_->setUrlRequestInterceptor(new RequestBlocker(profile_));
    setPage(new OwnDocumentPage(profile_, this));
    answerWatch_->setSingleShot(true);
    connect(answerWatch_, &QTimer::timeout, this, &TWebBrowser::OnNoAnswer);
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

void TWebBrowser::StartDocument() {
    if (!hasDocument_ && !loadingBlankPage_) {
        blankPageAttempts_ = 0;
        LoadBlankPage();
    }
}

void TWebBrowser::OpenDocument(std::chrono::milliseconds limit) {
    StartDocument();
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
    const QString script = QString::fromLatin1(kWriteScriptStart) + ScriptStringLiteral(html) +
                           QLatin1Char(',') + ScriptStringLiteral(trustedScript_) +
                           QStringLiteral(",new RegExp(") + ScriptStringLiteral(trustedHandler_) +
                           QStringLiteral("))");
    const std::weak_ptr<int> document = documentToken_;
    ++unansweredWrites_;
    answerWatch_->start(AnswerLimit(html.size()));
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [this, document](const QVariant& result) {
                              if (document.expired()) {
                                  return;
                              }
                              if (--unansweredWrites_ == 0) {
                                  answerWatch_->stop();
                              }
                              stopsWithoutAnswer_ = 0;
                              Guarded([&] {
                                  if (result == QVariant(false)) {
                                      RenewDocument();  // the page is written into the new one
                                      return;
                                  }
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

void TWebBrowser::TrustPageScript(const QString& script, const QString& function) {
    trustedScript_ = script;
    trustedHandler_ = QStringLiteral("^\\s*%1\\('[A-Za-z0-9_-]*'\\);?\\s*$")
                          .arg(QRegularExpression::escape(function));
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
    ++blankPageAttempts_;
    load(BlankPage());
}

// The document takes no more writes: writes still pending are dropped and the page shown comes
// back into a fresh empty document.
// The load is watched like a write: it waits for the old document to go, which a script that
// never returns keeps from happening.
void TWebBrowser::RenewDocument() {
    hasDocument_ = false;
    documentToken_ = std::make_shared<int>();
    unansweredWrites_ = 0;
    blankPageAttempts_ = 0;
    LoadBlankPage();
    answerWatch_->start(kAnswerLimit);
}

// Only the view's own page loads (every other navigation is refused). After a restart of the
// page process, the page shown before comes back.
void TWebBrowser::OnLoadFinished(bool ok) {
    if (!loadingBlankPage_) {
        return;
    }
    if (!ok) {
        // A navigation that the view refused can end together with the load of its empty page.
        if (blankPageAttempts_ < kBlankPageAttempts) {
            LoadBlankPage();
        } else {
            loadingBlankPage_ = false;
        }
        return;
    }
    loadingBlankPage_ = false;
    hasDocument_ = true;
    answerWatch_->stop();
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
    RenewDocument();
    std::string text;
    if (stopsWithoutAnswer_ == 0) {
        text = "The entry pane stopped unexpectedly (exit code " + std::to_string(exitCode) +
               ") and was restarted";
    } else if (stopsWithoutAnswer_ == 1) {
        text = "The entry pane did not answer and was restarted";
    } else {
        hasShownPage_ = false;  // the page itself does not answer: the pane starts empty
        return;
    }
    QTimer::singleShot(0, this, [text] { Application::ShowException(BrowserError(text)); });
}

// A page's script that never returns (an endless loop) holds the page process, and with it every
// later write and load. A write or renewal without an answer in time stops the process; the
// restart shows the page again once, and when that write gets no answer either, the pane starts
// empty.
void TWebBrowser::OnNoAnswer() {
    const qint64 process = page()->renderProcessPid();
    if (process <= 0) {
        return;
    }
    ++stopsWithoutAnswer_;
    ::kill(static_cast<pid_t>(process), SIGKILL);
}

// Long enough for any page the engine writes: 100 KB a second is several times slower than it.
std::chrono::milliseconds TWebBrowser::AnswerLimit(qsizetype pageLength) {
    return kAnswerLimit + std::chrono::milliseconds(pageLength / 100);
}

}  // namespace vombra
