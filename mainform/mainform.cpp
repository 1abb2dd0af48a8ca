#include "mainform/mainform.h"

#include <optional>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>

#include "about/formabout.h"
#include "dictionary/codepage.h"
#include "dictionary/entrypage.h"
#include "dictionary/errors.h"
#include "dictionary/headwords.h"
#include "dictionary/history.h"
#include "mainform/entrypane.h"
#include "mainform/search.h"
#include "resources/appicon.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/layoutfont.h"
#include "ui_mainform.h"

namespace vombra {

namespace {

constexpr int kLeftPanelWidth = 233;
constexpr int kEntryPaneWidth = 525;
constexpr QSize kSmallestOuterSize(400, 300);

// Each byte of the code page is one character: of a longer page the pane lays out nothing, but
// it needs to see that there is more, to say that the page was cut.
std::size_t ShownPageBytes() {
    return static_cast<std::size_t>(TWebBrowser::MostCharactersLaidOut()) + 1;
}

// The form description's widgets, made inside the window.
std::unique_ptr<Ui::TForm1> SetUpForm(QWidget& window) {
    auto form = std::make_unique<Ui::TForm1>();
    form->setupUi(&window);
    return form;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent)
    , ui_(SetUpForm(*this))
    , BasePanel(ui_->BasePanel)
    , Splitter1(ui_->Splitter1)
    , Panel1(ui_->Panel1)
    , ComboBox1(ui_->ComboBox1)
    , SpeedButtonHelp(ui_->SpeedButtonHelp)
    , StringGrid1(ui_->StringGrid1)
    , Emb(ui_->Emb)
    , PopupMenu1(new QMenu(this))
    , Copy1(PopupMenu1->addAction(tr("Copy")))
    , TimerHookMouse(new TTimer(this))
    , TimerFocusWB(new TTimer(this))
    , entryIndexer_(new QTimer(this)) {
    PopupMenu1->setObjectName("PopupMenu1");
    Copy1->setObjectName("Copy1");
    Emb->SetPopupMenu(PopupMenu1);
    Emb->SetFoldingFunction(QString::fromLatin1(kPageScriptFunction));
    connect(Copy1, &QAction::triggered, this, [this] { Guarded([this] { Copy1Click(); }); });
    // A timer, not a pane signal: double-clicks within one interval make a single lookup.
    TimerHookMouse->setObjectName("TimerHookMouse");
    TimerHookMouse->SetInterval(100);
    TimerHookMouse->SetOnTimer([this] { TimerHookMouseTimer(); });
    TimerHookMouse->SetEnabled(true);
    // A poll, not a pane signal: the grid may become active under a pointer resting on the pane.
    TimerFocusWB->setObjectName("TimerFocusWB");
    TimerFocusWB->SetInterval(300);
    TimerFocusWB->SetOnTimer([this] { TimerFocusWBTimer(); });
    TimerFocusWB->SetEnabled(true);
    connect(entryIndexer_, &QTimer::timeout, this, [this] {
        Guarded([this] {
            if (!Entries || !Entries->IndexMore()) {
                entryIndexer_->stop();
            }
        });
    });
    setWindowIcon(ApplicationIcon());
    setFont(LayoutFont(font()));
    StringGrid1->setFont(LayoutFont(StringGrid1->font()));
    Splitter1->setSizes({kLeftPanelWidth, kEntryPaneWidth});
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->handle(1)->setCursor(Qt::SizeHorCursor);
    InstallWheelRouting(this);
    // Screen readers name the edit field by itself; the box's own name is the form's.
    ComboBox1->lineEdit()->setAccessibleName(ComboBox1->accessibleName());
    StringGrid1->Model().SetOnSelectCell([this](int column, int row, bool& canSelect) {
        StringGrid1SelectCell(column, row, canSelect);
    });
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
            [this] { Guarded([this] { ComboBox1Change(); }); });
    connect(ComboBox1, &QComboBox::activated, this,
            [this] { Guarded([this] { ComboBox1Change(); }); });
    connect(ComboBox1, &TComboBox::wheelTurned, this, [this] { GiveFocus(Emb); });
    connect(SpeedButtonHelp, &QToolButton::clicked, this,
            [this] { Guarded([this] { SpeedButtonHelpClick(); }); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SaveHistoryOnQuit(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SaveHistoryOnQuit(); });
    ComboBox1->setFocus();
}

// The hook reaches the window: it goes first.
TForm1::~TForm1() {
    RemoveMouseHook(DblClickHook);
}

void TForm1::ShowMainWindow() {
    Guarded([this] { FormShow(); });
    CentreOnScreen();
    show();
}

void TForm1::FormShow() {
    PageFooter = PageFooterText();
    PageHeader = PageHeaderText();
    Headwords = std::make_unique<LineList>();
    Entries = std::make_unique<IndexedLineFile>();
    LineList history = ComboBox1->Items();
    try {
        LoadOrCreateHistory(history);
    } catch (const FileOpenError&) {
        // A history that exists but could not be read must not be overwritten at close.
        historyUnread_ = true;
        throw;
    }
    ComboBox1->SetItems(history);
    // The pages come in their order: the empty one, then row 1's and row 0's.
    ShowHtml("", *Emb);
    LoadDictionary(ReadDictionaryFiles());
    InstallDblClickHook();
    FormShown = true;
}

// The history is saved even when the save fails part way or cannot be made: the error is
// reported and the window closes all the same, so that the user is never kept in it.
void TForm1::FormClose() {
    closeHandled_ = true;
    if (!historyUnread_) {
        SaveHistory(ComboBox1->Items());
    }
    Headwords.reset();
    Entries.reset();
}

// An entry file changed on the disk is followed: the window shows the new pair's row 0 instead
// of the row asked for. When the new pair cannot be read, the row's entry comes from the file
// that is still open, if it has not changed itself; else the row is shown without it.
void TForm1::StringGrid1SelectCell(int /*column*/, int row, bool& canSelect) {
    CurrentHeadword = Headwords->Get(row);
    // Of a huge entry only what the pane lays out is read: the pane cuts the rest anyway.
    std::optional<std::string> entry;
    if (!Entries->Changed()) {
        entry = Entries->Read(row, ShownPageBytes());
    }
    if (!entry) {
        if (FollowChangedDictionary()) {
            canSelect = false;
            return;
        }
        entry = Entries->Read(row, ShownPageBytes());
    }
    const std::string page =
        ComposeEntryPage(PageHeader, entry.value_or(""), CurrentHeadword, PageFooter);
    if (FormShown && ActiveControl(this) == StringGrid1) {
        ComboBox1->SetTextBytes("");
    }
    ShowHtml(page, *Emb);
}

void TForm1::ComboBox1Change() {
    const int row = FindHeadword(*Headwords, ComboBox1->TextBytes());
    if (row >= 0) {
        CenterGridRow(StringGrid1->Model(), row);
    }
}

void TForm1::ReloadDictionary() {
    DictionaryFiles files = ReadDictionaryFiles();
    if (files.error) {
        std::rethrow_exception(files.error);
    }
    ShowReadDictionary(std::move(files));
}

void TForm1::IndexEntriesAhead() {
    entryIndexer_->start(0);
}

// Reads the pair again as a reload request does. True when the new pair is shown; a pair that
// cannot be read is reported once, until a pair has been read again, and the window goes on
// with the dictionary it had. A change found while the new pair is shown is left to the next
// selection.
bool TForm1::FollowChangedDictionary() {
    if (followingChange_) {
        return false;
    }
    followingChange_ = true;
    const auto done = qScopeGuard([this] { followingChange_ = false; });
    DictionaryFiles files = ReadDictionaryFiles();
    if (files.error) {
        if (!unreadablePairReported_) {
            unreadablePairReported_ = true;
            // Reported once the selection is done: a box must not open in the middle of it.
            GuardedWithDeferredReport([&files] { std::rethrow_exception(files.error); });
        }
        return false;
    }
    ShowReadDictionary(std::move(files));
    return true;
}

void TForm1::ShowReadDictionary(DictionaryFiles files) {
    unreadablePairReported_ = false;
    ComboBox1->SetTextBytes("");
    LoadDictionary(std::move(files));
}

void TForm1::SpeedButtonHelpClick() {
    ShowAboutDialog(this, About);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The smallest size counts the frame, which is known once the window is on the screen.
    const QSize frame = frameGeometry().size() - size();
    setMinimumSize(kSmallestOuterSize - frame);
}

void TForm1::closeEvent(QCloseEvent* event) {
    Guarded([this] { FormClose(); });
    DetachHandlers();
    event->accept();
}

// The lists are gone: nothing may reach them from here on. The box's line edit loses the
// focus while the window goes, and the box then emits activated when its text is one of its
// items; a lookup armed just before the close must not run before the event loop ends.
void TForm1::DetachHandlers() {
    disconnect(ComboBox1, nullptr, this, nullptr);
    disconnect(ComboBox1->lineEdit(), nullptr, this, nullptr);
    StringGrid1->Model().SetOnSelectCell({});
    TimerHookMouse->SetEnabled(false);
    TimerFocusWB->SetEnabled(false);
    entryIndexer_->stop();
}

void TForm1::CentreOnScreen() {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize outer = frameGeometry().size();
    move(screen.left() + std::max(0, (screen.width() - outer.width()) / 2),
         screen.top() + std::max(0, (screen.height() - outer.height()) / 2));
}

// The desktop session ends or the application quits without the window being closed: the
// history of this run is kept all the same. Nobody may be there to answer a box, so a failure
// goes to the standard error stream and the quit goes on.
void TForm1::SaveHistoryOnQuit() {
    const bool interactive = Application::Interactive();
    Application::SetInteractive(false);
    const auto restore = qScopeGuard([interactive] { Application::SetInteractive(interactive); });
    Guarded([this] {
        if (!closeHandled_ && !historyUnread_ && Headwords) {
            closeHandled_ = true;
            SaveHistory(ComboBox1->Items());
        }
    });
}

// After each change of the history; a history that could not be read at start is never
// written over.
void TForm1::SaveChangedHistory() {
    if (!historyUnread_) {
        historySaver_.Save(ComboBox1->Items());
    }
}

DictionaryFiles ReadDictionaryFiles() {
    DictionaryFiles files;
    try {
        LoadDictionaryFiles(files.headwords, files.entries);
    } catch (...) {
        files.error = std::current_exception();
    }
    return files;
}

void TForm1::LoadDictionary(DictionaryFiles files) {
    *Headwords = std::move(files.headwords);
    *Entries = std::move(files.entries);
    if (files.error) {
        std::rethrow_exception(files.error);
    }
    IndexEntriesAhead();
    // The grid reads the headwords from their list rather than holding copies of them.
    TStringGrid& grid = *StringGrid1;
    grid.SetCellSource(Headwords->Count(), [this](int row) {
        return Headwords && row < Headwords->Count() ? Headwords->At(row) : std::string_view();
    });
    // Row 0 is current already, and moving to the current row runs nothing: the detour
    // through row 1 makes the grid show row 0's entry.
    grid.SetRow(1);
    grid.SetRow(0);
}

void ShowHtml(const std::string& html, TWebBrowser& browser) {
    browser.WritePage(
        QString::fromStdU16String(AnsiToUtf16(std::string_view(html).substr(0, ShownPageBytes()))));
}

}  // namespace vombra
