#pragma once

#include <chrono>
#include <memory>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include "dictionary/errors.h"

class QMenu;
class QTimer;
class QWebEngineProfile;

namespace vombra {

// Raised when the web view does not come up with a document.
class BrowserError : public Error {
public:
    using Error::Error;
    const char* ClassName() const override;
};

// Prepares the web engine; called before the application object is created.
void InitializeWebEngine();

// Raises BrowserError when the web engine would refuse to start: run as root with its sandbox
// on (neither QTWEBENGINE_DISABLE_SANDBOX set nor --no-sandbox among
// QTWEBENGINE_CHROMIUM_FLAGS), the engine ends the process with only a line on standard error.
// Called once the application object exists and before the first view is created.
void CheckWebEngineCanStart();

// Starts the web engine's helper processes now, so that they come up while the windows are
// built; called after CheckWebEngineCanStart.
void StartWebEngine();

// The web browser control: a web view that shows pages of its own and nothing else. It has a
// document once its own empty page has loaded, takes whole pages written into that document,
// tells the text selected in it, and carries a popup menu of its own (shown by whoever handles
// its right clicks).
//
// Pages are untrusted: the view never leaves its own document (every navigation is refused),
// no request leaves it (the view's own profile blocks every URL request), and it opens no window
// and no script dialog. The pages' own inline scripts run; a page that could run any script but
// the trusted one (TrustPageScript) is followed by a fresh document, so that nothing it left
// running acts on the next page. A script that never returns holds the page process: when a
// write gets no answer in time (kAnswerLimit), the process is stopped and restarted.
//
// Typical use, whatever state the view is in:
//     view->ShowPage(html);  // raises BrowserError after 30 s without a document
class TWebBrowser : public QWebEngineView {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDocumentWaitLimit{30'000};
    // How long a short page's write may go without an answer before the page process, held by
    // a script that never returns, is stopped and restarted.
    static constexpr std::chrono::milliseconds kAnswerLimit{10'000};

    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // Whether the view's own empty page has loaded, so that there is a document to write into.
    bool HasDocument() const;

    // Loads the view's own empty page unless there is a document or the load has started
    // already, and returns at once: other work can run while the engine loads.
    void StartDocument();

    // StartDocument, then waits for the document (WaitForDocument).
    void OpenDocument(std::chrono::milliseconds limit = kDocumentWaitLimit);

    // Processes events until the view has a document, for at most `limit`. Raises
    // BrowserError("The entry pane did not start") when there is still none then, or when the
    // view is destroyed meanwhile. Returns at once when there is a document already.
    void WaitForDocument(std::chrono::milliseconds limit = kDocumentWaitLimit);

    // Replaces the whole page with `html`, written into the loaded document the way a page
    // writes itself (document.open, write, close): no navigation, no history entry, no size
    // limit. The page may declare only `var` and `function` at its top level, since every
    // page shares the document's script globals. Raises BrowserError without a document.
    // The write completes asynchronously; pageWritten() follows when it has. A write still
    // pending when the view is destroyed or its page process dies is dropped.
    void WritePage(const QString& html);

    // OpenDocument, then WritePage: shows `html` whatever state the view is in.
    void ShowPage(const QString& html);

    // Pages may carry `script` (the text of a script element) and event handlers that call
    // `function` with one quoted name of letters, digits, '_' and '-': such pages share one
    // document.
    void TrustPageScript(const QString& script, const QString& function);

    // The text selected in the page; the engine fills it a few milliseconds after a selection
    // is made. Empty without a document or selection.
    QString SelectedText() const;

    // The view's own popup menu (not owned); none by default.
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);

signals:
    // A page passed to WritePage is now the document's content.
    void pageWritten();

private:
    void LoadBlankPage();
    void RenewDocument();
    void OnLoadFinished(bool ok);
    void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                   int exitCode);
    void OnNoAnswer();
    static std::chrono::milliseconds AnswerLimit(qsizetype pageLength);

    bool hasDocument_ = false;
    bool loadingBlankPage_ = false;
    static constexpr int kBlankPageAttempts = 3;
    int blankPageAttempts_ = 0;
    // The last page written, shown again once a restarted page process has a document.
    QString shownPage_;
    bool hasShownPage_ = false;
    QString trustedScript_;
    // A pattern (JavaScript's) of the trusted event handlers; none without a trusted script.
    QString trustedHandler_ = QStringLiteral("(?!)");
    // Answers to writes carry a weak copy: it expires when the document they were meant for
    // is gone (renewed, or its page process died) or the view is being destroyed.
    std::shared_ptr<int> documentToken_;
    // Writes to the current document not answered yet, watched by answerWatch_; and how many
    // times in a row the page process was stopped for want of an answer.
    int unansweredWrites_ = 0;
    QTimer* answerWatch_;
    int stopsWithoutAnswer_ = 0;
    QWebEngineProfile* profile_;
    QPointer<QMenu> popupMenu_;
};

}  // namespace vombra
