#pragma once

#include <chrono>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include "dictionary/errors.h"

class QMenu;

namespace vombra {

// Raised when the web view does not come up with a document.
class BrowserError : public Error {
public:
    using Error::Error;
    const char* ClassName() const override;
};

// Prepares the web engine; called before the application object is created.
void InitializeWebEngine();

// Starts the web engine's helper processes now, so that they come up while the windows are
// built; called once the application object exists.
void StartWebEngine();

// The web browser control: a web view that has a document once its first load has finished,
// takes whole pages written into that document, tells the text selected in it, and carries a
// popup menu of its own (shown by whoever handles its right clicks).
//
// Typical use, writing a page whatever state the view is in:
//     if (!view->HasDocument()) { view->Navigate(QUrl("about:blank")); }
//     view->WaitForDocument();  // raises BrowserError after 30 s without a document
//     view->WritePage(html);
class TWebBrowser : public QWebEngineView {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kDocumentWaitLimit{30'000};

    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // Whether a first load has finished, so that there is a document to write into.
    bool HasDocument() const;

    // Starts loading the address; HasDocument() becomes true when a load has finished.
    void Navigate(const QUrl& url);

    // Processes events until the view has a document, for at most `limit`. Raises
    // BrowserError("The entry pane did not start") when there is still none then, or when the
    // view is destroyed meanwhile. Returns at once when there is a document already.
    void WaitForDocument(std::chrono::milliseconds limit = kDocumentWaitLimit);

    // Replaces the whole page with `html`, written into the loaded document the way a page
    // writes itself (document.open, write, close): no navigation, no history entry, no size
    // limit. The page may declare only `var` and `function` at its top level, since every
    // page shares the document's script globals. Raises BrowserError without a document.
    // The write completes asynchronously; pageWritten() follows when it has.
    void WritePage(const QString& html);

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
    void OnLoadFinished(bool ok);
    void OnRenderProcessTerminated(QWebEnginePage::RenderProcessTerminationStatus status,
                                   int exitCode);

    bool hasDocument_ = false;
    QPointer<QMenu> popupMenu_;
};

}  // namespace vombra
