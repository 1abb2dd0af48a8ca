#pragma once

// The main window's components keep the names the form description gives them:
//   Form1            the main window (TForm1)
//   Panel1           the left panel: the search row above the headword grid
//   ComboBox1        the search box, whose drop-down list is the history
//   SpeedButtonHelp  the "?" button that opens the About box
//   StringGrid1      the headword grid, one headword a row
//   Emb              the entry pane, the embedded browser that shows the selected entry
//   PopupMenu1       the entry pane's context menu, holding Copy1 ("Copy" the selection)
//   Splitter1        the bar between the left panel and the entry pane
//   Label3           (in the About box) the link to the web site

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include "dictionary/history.h"
#include "dictionary/indexedlinefile.h"
#include "dictionary/linelist.h"
#include "mainform/combobox.h"
#include "toolkit/mousehooks.h"
#include "toolkit/stringgrid.h"
#include "toolkit/timer.h"
#include "toolkit/webbrowser.h"

namespace Ui {
class TForm1;
}

namespace vombra {

class TAbout;

// Both dictionary files, with the error that stopped the reading (what was read until then is
// kept, as loading them would keep it).
struct DictionaryFiles {
    LineList headwords;
    IndexedLineFile entries;
    std::exception_ptr error;
};
DictionaryFiles ReadDictionaryFiles();

// The main window: the search box and the headword grid on the left, the entry of the
// selected headword on the right. Its components come from mainform.ui and are reached by
// their names (form.StringGrid1, form.Emb, ...); besides them it holds the window's state.
class TForm1 : public QWidget {
    Q_OBJECT

    // Made first: the components below are its widgets.
    std::unique_ptr<Ui::TForm1> ui_;

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Runs the start-up (FormShow), then centres the window on the primary screen and shows
    // it; a start-up failure is reported and the window is shown all the same.
    void ShowMainWindow();

    void FormShow();
    void FormClose();
    void StringGrid1SelectCell(int column, int row, bool& canSelect);
    void ComboBox1Change();
    void Copy1Click();
    void TimerHookMouseTimer();
    void TimerFocusWBTimer();
    // Looks the text (Windows-1251 bytes) up as a double-click in the pane does: trimmed; an
    // empty text or one of more than kLongestLookup bytes changes nothing; otherwise the
    // current headword is recorded in the history (unless told not to), the text goes into
    // the search box and the search runs once; then a history that changed is saved.
    void LookUp(std::string_view text, bool recordCurrentHeadword = true);
    // Reads the dictionary's files again, once they have been replaced, and shows row 0 as
    // after a start, with an empty search box; the history stays. A pair that cannot be read
    // raises the start-up's error, and the window goes on with the dictionary it had.
    void ReloadDictionary();
    // Indexes the rest of the entry file a block at a time while the window is idle, so that
    // no later selection waits for it.
    void IndexEntriesAhead();
    void SpeedButtonHelpClick();

    // The components of the form description.
    QWidget* BasePanel;
    QSplitter* Splitter1;
    QWidget* Panel1;
    TComboBox* ComboBox1;
    QToolButton* SpeedButtonHelp;
    TStringGrid* StringGrid1;
    TWebBrowser* Emb;

    // The components that the form description cannot hold.
    QMenu* PopupMenu1;
    QAction* Copy1;
    TTimer* TimerHookMouse;
    TTimer* TimerFocusWB;

    // The window's state.
    std::unique_ptr<LineList> Headwords;
    // The entries stay in their file, read when shown.
    std::unique_ptr<IndexedLineFile> Entries;
    std::string PageHeader;
    std::string PageFooter;
    std::string CurrentHeadword;
    bool FormShown = false;
    MouseHookHandle DblClickHook;
    // The About box of the latest press of "?"; empty again once it is released.
    QPointer<TAbout> About;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CentreOnScreen();
    void SaveHistoryOnQuit();
    void SaveChangedHistory();
    void DetachHandlers();
    bool FollowChangedDictionary();
    void ShowReadDictionary(DictionaryFiles files);
    // Makes the files read the dictionary (Headwords, Entries) and raises the reading's error
    // if there was one; else fills the grid and shows the entry of row 0.
    void LoadDictionary(DictionaryFiles files);
    // Puts DblClickMouseProc at the head of the mouse hook chain, for as long as the window
    // lives; true when it is installed.
    bool InstallDblClickHook();
    // A left-button double-click with the pointer inside the entry pane arms TimerHookMouse,
    // which looks the selected word up once the browser has selected it. Every event goes on.
    bool DblClickMouseProc(MouseHookCall& call);

    bool closeHandled_ = false;
    bool followingChange_ = false;
    bool unreadablePairReported_ = false;
    QTimer* entryIndexer_;
    bool historyUnread_ = false;
    HistoryChangeSaver historySaver_;
};

// Writes a page (Windows-1251 bytes) into the browser, replacing the page shown; the page is
// shown when it returns. Of a huge page only what the browser lays out is converted.
void ShowHtml(const std::string& html, TWebBrowser& browser);

}  // namespace vombra
