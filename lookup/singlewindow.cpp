#include "lookup/singlewindow.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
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
#include "toolkit/application.h"

namespace vombra {

namespace {

// Long enough for a start that is listening at the same moment; a lock left by a process
// that has ended, or one that cannot be read, is taken over at once.
constexpr std::chrono::milliseconds kLockWait(10000);

// The primary selection where the platform has one; elsewhere, as on Wayland without the
// primary selection protocol, the clipboard, which is what Qt can read there.
QString SelectionText(bool clipboard) {
    QClipboard* board = QGuiApplication::clipboard();
    const bool selection = !clipboard && board->supportsSelection();
    return board->text(selection ? QClipboard::Selection : QClipboard::Clipboard);
}

void BringToFront(QWidget& form, const std::string& activationToken) {
    // Qt's Wayland platform hands this variable to the compositor when the window asks to
    // be activated.
    if (!activationToken.empty() && QGuiApplication::platformName() == QLatin1String("wayland")) {
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
    form.show();
    form.raise();
    form.activateWindow();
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
    bool recordCurrentHeadword = false;
    while (!waiting_.empty()) {
        const WindowRequest request = waiting_.front();
        waiting_.pop_front();
        Guarded([&] { recordCurrentHeadword |= Apply(request, recordCurrentHeadword); });
    }
}

void SingleWindow::Receive(const WindowRequest& request) {
    if (!window_) {
        waiting_.push_back(request);
        return;
    }
    Guarded([this, &request] { Apply(request, true); });
}

bool SingleWindow::Apply(const WindowRequest& request, bool recordCurrentHeadword) {
    if (request.kind == WindowRequest::Kind::Reload) {
        if (window_->hasDictionary()) {
            window_->reloadDictionary();
            // The language may have changed with the files; a pair that could not be read
            // changed nothing.
            wordForms_.reset();
        }
        return false;
    }
    const bool lookUp = request.kind == WindowRequest::Kind::LookUp;
    const std::string text =
        lookUp ? Utf16ToAnsi(QString::fromUtf8(request.text).toStdU16String()) : std::string();
    // A text that a double-click would not look up changes nothing, not even the stacking.
    if (lookUp && !LookupText(text)) {
        return false;
    }
    if (window_->widget->isVisible()) {
        BringToFront(*window_->widget, request.activationToken);
    }
    // Without a dictionary, or once the window has closed, there is nothing to look up in.
    if (!lookUp || !window_->hasDictionary()) {
        return false;
    }
    window_->lookUp(TextToLookUp(text), recordCurrentHeadword);
    return true;
}

std::string SingleWindow::TextToLookUp(const std::string& text) {
    return HandOverText(window_->headwords(), text, [this] {
        if (!wordForms_) {
            wordForms_ = WordForms::Load(ReadDictionaryLanguage());
        }
        return wordForms_->get();
    });
}

}  // namespace vombra
