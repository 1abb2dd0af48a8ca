#include "lookup/singlewindow.h"

#include <utility>

#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QWidget>

#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "dictionary/language.h"
#include "dictionary/translation.h"
#include "lookup/privatefolder.h"
#include "lookup/startlock.h"
#include "lookup/windowchannel.h"
#include "lookup/windowpath.h"
#include "lookup/wordforms.h"
#include "lookup/wordformsloader.h"
#include "toolkit/application.h"
#include "toolkit/windowactivation.h"

namespace vombra {

namespace {

// Long enough for a start that is listening at the same moment; a lock left by a process
// that has ended, or one that cannot be read, is taken over at once.
constexpr std::chrono::milliseconds kLockWait(10000);

// Long enough for wl-paste to be given the keyboard focus on a busy desktop.
constexpr int kPasteWaitMilliseconds = 20000;
// Far more than a lookup takes: the rest of a huge clipboard is not read.
constexpr qsizetype kLongestPaste = 1 << 20;

// On Wayland a client is offered the clipboard and the primary selection only while one of its
// windows has the keyboard focus, and a later start has no window: wl-paste, of wl-clipboard,
// reads them on every common compositor, through its data-control protocol where it has one,
// else through a surface of its own that takes the focus for a moment. Without text there it
// ends with 1: nothing to look up.
QString WaylandSelectionText(bool clipboard) {
    if (!clipboard && !QGuiApplication::clipboard()->supportsSelection()) {
        throw LookupTextError(
            Translate("Nothing to look up: this Wayland desktop has no primary "
                      "selection; copy the text and use --clipboard"));
    }
    QProcess paste;
    QStringList arguments{QStringLiteral("--no-newline"), QStringLiteral("--type"),
                          QStringLiteral("text")};
    if (!clipboard) {
        arguments << QStringLiteral("--primary");
    }
    paste.setStandardErrorFile(QProcess::nullDevice());
    paste.start(QStringLiteral("wl-paste"), arguments, QIODevice::ReadOnly);
    if (!paste.waitForStarted()) {
        throw LookupTextError(
            Translate("Cannot read the clipboard on Wayland without wl-paste: "
                      "install the package wl-clipboard"));
    }
    const QDeadlineTimer deadline(kPasteWaitMilliseconds);
    QByteArray text;
    while (text.size() <= kLongestPaste && paste.waitForReadyRead(deadline.remainingTime())) {
        text += paste.readAllStandardOutput();
    }
    if (text.size() > kLongestPaste) {
        paste.kill();
        paste.waitForFinished();
        return QString::fromUtf8(text);  // too long to look up, as the caller says
    }
    if (paste.state() != QProcess::NotRunning && !paste.waitForFinished(deadline.remainingTime())) {
        paste.kill();
        paste.waitForFinished();
        throw LookupTextError(
            clipboard ? Translate("Cannot read the clipboard: wl-paste did not answer")
                      : Translate("Cannot read the selection: wl-paste did not answer"));
    }
    text += paste.readAllStandardOutput();
    return paste.exitStatus() == QProcess::NormalExit && paste.exitCode() == 0
               ? QString::fromUtf8(text)
               : QString();
}

// The primary selection where the platform has one; elsewhere the clipboard, which is what
// Qt can read there. On Wayland, what wl-paste reads.
QString SelectionText(bool clipboard) {
    if (OnWayland()) {
        return WaylandSelectionText(clipboard);
    }
    QClipboard* board = QGuiApplication::clipboard();
    const bool selection = !clipboard && board->supportsSelection();
    return board->text(selection ? QClipboard::Selection : QClipboard::Clipboard);
}

}  // namespace

SingleWindow::SingleWindow(int argc, char** argv)
    : programName_(argc > 0 ? argv[0] : "")
    , options_(ReadStartOptions(std::vector<std::string>(argv, argv + argc))) {
    if (options_.option != Option::None) {
        request_.activationToken = ActivationToken();
    }
}

SingleWindow::~SingleWindow() = default;

std::optional<int> SingleWindow::HandOver() {
    if (options_.option == Option::LookUp &&
        !TakeText([this] { return LookupWordsText(options_.words); })) {
        return 1;
    }
    try {
        path_ = WindowServerPath();
    } catch (const HandOverFolderError& error) {
        PrintStartError(
            programName_,
            FormatText(Translate("%s: later starts cannot reach this window"), error.what()));
        return std::nullopt;
    }
    lock_ =
        std::make_unique<StartLock>(QFile::decodeName(QByteArray::fromStdString(path_ + ".lock")));
    if (!lock_->Take(kLockWait)) {
        PrintStartError(programName_, FormatText(Translate("%s: this start goes on without it"),
                                                 lock_->Problem().c_str()));
    }

    switch (HandOverToWindow(path_, nullptr)) {
        case WindowAnswer::None:
        case WindowAnswer::OtherUser:
            // This start listens, and keeps the lock until then. Another user's socket in a
            // folder of this user's is replaced.
            return std::nullopt;
        case WindowAnswer::HandedOver:
            lock_.reset();
            if (options_.option == Option::None) {
                return std::nullopt;  // a plain start starts as always, beside the other
            }
            return Send();
        case WindowAnswer::NoAcknowledgement:
            break;
    }
    PrintStartError(
        programName_,
        Translate("The window that runs does not answer: this start opens a window of its own"));
    lock_.reset();
    return std::nullopt;
}

std::optional<int> SingleWindow::Send() {
    if (options_.option == Option::Selection || options_.option == Option::Clipboard) {
        // An application of its own for the selection, without OpenGL, which reading the
        // selection does not need. The program ends after the hand-over.
        qputenv("QT_XCB_GL_INTEGRATION", "none");
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
        int argc = 1;
        char* argv[] = {programName_.data(), nullptr};
        const QGuiApplication application(argc, argv);
        if (!TakeSelection()) {
            return 1;
        }
    }
    return SendToWindow(path_, request_, options_.reload, programName_) ? 0 : 1;
}

std::optional<int> SingleWindow::Listen() {
    if ((options_.option == Option::Selection || options_.option == Option::Clipboard) &&
        !TakeSelection()) {
        return 1;
    }
    if (lock_) {
        server_ = std::make_unique<WindowServer>(
            [this](const WindowRequest& request) { Receive(request); });
        if (!server_->Listen(path_)) {
            PrintStartError(programName_,
                            FormatText(Translate("Cannot listen at \"%s\" for later starts (%s): "
                                                 "later starts cannot reach this window"),
                                       path_.c_str(), server_->Problem().c_str()));
        }
        lock_.reset();
    }
    return std::nullopt;
}

bool SingleWindow::TakeSelection() {
    const bool clipboard = options_.option == Option::Clipboard;
    return TakeText([clipboard] {
        return RequestText(SelectionText(clipboard).toStdU16String(),
                           clipboard ? TextSource::Clipboard : TextSource::Selection);
    });
}

bool SingleWindow::TakeText(const std::function<std::string()>& text) {
    try {
        request_.text = text();
        request_.kind = WindowRequest::Kind::LookUp;
        return true;
    } catch (const LookupTextError& error) {
        PrintStartError(programName_, error.what());
        return false;
    }
}

void SingleWindow::Serve(Window window) {
    window_ = std::move(window);
    if (request_.kind == WindowRequest::Kind::LookUp) {
        waiting_.push_front(request_);
    }
    for (const WindowRequest& request : std::exchange(waiting_, {})) {
        Take(request, true);
    }
    ServeTurns();
}

void SingleWindow::Receive(const WindowRequest& request) {
    if (!window_) {
        waiting_.push_back(request);
        return;
    }
    Take(request, false);
    ServeTurns();
}

void SingleWindow::Take(const WindowRequest& request, bool atStartUp) {
    Guarded([&] {
        if (request.kind == WindowRequest::Kind::Reload) {
            turns_.push_back({request.kind, std::string(), atStartUp});
            return;
        }
        const bool lookUp = request.kind == WindowRequest::Kind::LookUp;
        std::string text =
            lookUp ? Utf16ToAnsi(QString::fromUtf8(request.text).toStdU16String()) : std::string();
        // A text that a double-click would not look up changes nothing, not even the stacking.
        if (lookUp && !LookupText(text)) {
            return;
        }
        if (window_->widget->isVisible()) {
            ActivateWindowFor(*window_->widget, request.activationToken);
        }
        if (lookUp) {
            turns_.push_back({request.kind, std::move(text), atStartUp});
        }
    });
}

void SingleWindow::ServeTurns() {
    // A report's box runs events, and with them this again for later requests: each turn
    // leaves the queue before it is done.
    while (!turns_.empty() && !(loader_ && !loader_->Ended())) {
        Turn turn = std::move(turns_.front());
        turns_.pop_front();
        bool done = true;
        Guarded([&] { done = Apply(turn); });
        if (!done) {
            turns_.push_front(std::move(turn));
            return;
        }
    }
}

bool SingleWindow::Apply(const Turn& turn) {
    if (turn.kind == WindowRequest::Kind::Reload) {
        if (window_->hasDictionary()) {
            window_->reloadDictionary();
            // The language may have changed with the files; a pair that could not be read
            // changed nothing.
            wordForms_.reset();
            loader_.reset();
        }
        return true;
    }
    // Without a dictionary, or once the window has closed, there is nothing to look up in.
    if (!window_->hasDictionary()) {
        return true;
    }
    const std::optional<std::string> text = TextToLookUp(turn.text);
    if (!text) {
        return false;
    }
    window_->lookUp(*text, !turn.atStartUp || lookedUp_);
    lookedUp_ = true;
    return true;
}

std::optional<std::string> SingleWindow::TextToLookUp(const std::string& text) {
    bool loading = false;
    std::string found = HandOverText(window_->headwords(), text, [&]() -> const WordForms* {
        loading = !WordFormsReady();
        return loading ? nullptr : wordForms_->get();
    });
    if (loading) {
        return std::nullopt;
    }
    return found;
}

bool SingleWindow::WordFormsReady() {
    if (wordForms_) {
        return true;
    }
    if (!loader_) {
        std::string language = ReadDictionaryLanguage();
        // A dictionary that records no language has no word forms: nothing to wait for.
        if (!IsLanguageTag(language)) {
            wordForms_ = nullptr;
            return true;
        }
        loader_ = std::make_unique<WordFormsLoader>(
            [load = window_->loadWordForms, language = std::move(language)] {
                return load(language);
            },
            [this] { ServeTurns(); });
        return false;
    }
    if (!loader_->Ended()) {
        return false;
    }
    const std::unique_ptr<WordFormsLoader> loader = std::move(loader_);
    wordForms_ = loader->TakeWordForms();
    return true;
}

}  // namespace vombra
