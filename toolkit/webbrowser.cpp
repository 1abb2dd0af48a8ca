#include "toolkit/webbrowser.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include "toolkit/application.h"

namespace vombra {

namespace {

constexpr char kDidNotStartText[] = "The entry pane did not start";
constexpr char kNoDocumentText[] = "The entry pane has no document to write into";
constexpr char kWriteFailedText[] = "The page could not be written into the entry pane";

// The text as a script string literal: JSON's string form is one, with every quote, backslash,
// line break and control character escaped, so the page is data to the script, never code.
QString ScriptStringLiteral(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));  // without "[" and "]"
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

const char* BrowserError::ClassName() const {
    return "BrowserError";
}

TWebBrowser::TWebBrowser(QWidget* parent)
    : QWebEngineView(parent) {
    connect(this, &QWebEngineView::loadFinished, this, &TWebBrowser::OnLoadFinished);
    connect(this, &QWebEngineView::renderProcessTerminated, this,
            &TWebBrowser::OnRenderProcessTerminated);
}

TWebBrowser::~TWebBrowser() = default;

bool TWebBrowser::HasDocument() const {
    return hasDocument_;
}

void TWebBrowser::Navigate(const QUrl& url) {
    load(url);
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
    connect(this, &QWebEngineView::loadFinished, &loop, &QEventLoop::quit);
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
    const QString script = QStringLiteral("document.open();document.write(") +
                           ScriptStringLiteral(html) + QStringLiteral(");document.close();true");
    const QPointer<TWebBrowser> self(this);
    page()->runJavaScript(script, [self](const QVariant& result) {
        if (self == nullptr) {
            return;
        }
        Guarded([&] {
            if (result != QVariant(true)) {
                throw BrowserError(kWriteFailedText);
            }
            emit self->pageWritten();
        });
    });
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

void TWebBrowser::OnLoadFinished(bool ok) {
    if (ok) {
        hasDocument_ = true;
    }
}

// The page's process died (crash, killed, out of memory): the view would stay blank and take no
// writes. It gets a fresh empty document, and the failure is reported once the engine's signal
// has returned.
void TWebBrowser::OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                            int exitCode) {
    if (status == QWebEnginePage::NormalTerminationStatus) {
        return;
    }
    hasDocument_ = false;
    Navigate(QUrl(QStringLiteral("about:blank")));
    const std::string text = "The entry pane stopped unexpectedly (exit code " +
                             std::to_string(exitCode) + ") and was restarted";
    QTimer::singleShot(0, this, [text] { Application::ShowException(BrowserError(text)); });
}

}  // namespace vombra
