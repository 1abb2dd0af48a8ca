#include "lookup/singlewindow.h"

#include <cstdio>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QWidget>

#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "dictionary/language.h"
#include "lookup/privatefolder.h"
#include "lookup/windowchannel.h"
#include "toolkit/application.h"

namespace vombra {

namespace {

// Long enough for a start that is listening at the same moment; a lock left by a process
// that has ended, or one that cannot be read, is taken over at once.
constexpr std::chrono::milliseconds kLockWait(10000);

// Said of a window that later starts cannot hand their requests to.
constexpr char kUnreachable[] = ": later starts cannot reach this window";

void PrintError(const std::string& programName, const std::exception& error) {
    const QString title =
        TitleFromFileName(QFileInfo(QFile::decodeName(programName.c_str())).fileName());
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), ReportText(error.what()).c_str());
}

void PrintError(const std::string& programName, const std::string& text) {
    PrintError(programName, Error(text));
}

// The token that the desktop gave this start for bringing a window to the front: Wayland's,
// else the X11 start-up id.
std::string ActivationToken() {
    for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
        const QByteArray token = qgetenv(name);
        if (!token.isEmpty()) {
            return token.toStdString();
        }
    }
    return {};
}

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

const char* LookupTextError::ClassName() const {
    return "LookupTextError";
}

// The double-click's own rule (LookupText) decides; only the reason for a refusal is added.
std::string LookupBytes(std::u16string_view text, std::string_view source) {
    const std::string bytes = Utf16ToAnsi(text);
    if (const std::optional<std::string_view> lookup = LookupText(bytes)) {
        return std::string(*lookup);
    }
    const std::string_view trimmed = TrimText(bytes);
    if (trimmed.empty()) {
        throw LookupTextError("Nothing to look up: " + std::string(source) + " is empty");
    }
    throw LookupTextError("The text to look up is too long: " + std::to_string(trimmed.size()) +
                          " bytes in the code page, at most " + std::to_string(kLongestLookup));
}

SingleWindow::SingleWindow(int argc, char** argv)
    : programName_(argc > 0 ? argv[0] : "")
    , arguments_(argv, argv + argc) {
    std::size_t optionIndex = 1;
    if (arguments_.size() > optionIndex && arguments_[optionIndex] == "--reload") {
        reload_ = true;
        ++optionIndex;
    }
    firstWord_ = optionIndex + 1;
    const std::string option =
        arguments_.size() > optionIndex ? arguments_[optionIndex] : std::string();
    if (option == "--activate") {
        option_ = Option::Activate;
    } else if (option == "--lookup") {
        option_ = Option::LookUp;
    } else if (option == "--selection") {
        option_ = Option::Selection;
    } else if (option == "--clipboard") {
        option_ = Option::Clipboard;
    }
    if (reload_ && option_ == Option::None) {
        option_ = Option::Activate;
    }
    if (option_ != Option::None) {
        request_.activationToken = ActivationToken();
    }
}

SingleWindow::~SingleWindow() = default;

std::optional<int> SingleWindow::HandOver() {
    if (option_ == Option::LookUp) {
        QStringList words;
        for (std::size_t i = firstWord_; i < arguments_.size(); ++i) {
            words.append(QString::fromLocal8Bit(arguments_[i]));
        }
        if (!TakeText(words.join(QLatin1Char(' ')).toStdU16String(), "the text")) {
            return 1;
        }
    }
    try {
        path_ = WindowServerPath();
    } catch (const HandOverFolderError& error) {
        PrintError(programName_, std::string(error.what()) + kUnreachable);
        return std::nullopt;
    }
    lock_ = std::make_unique<StartLock>(path_ + QStringLiteral(".lock"));
    if (!lock_->Take(kLockWait)) {
        PrintError(programName_, lock_->Problem() + ": this start goes on without it");
    }

    switch (HandOverToWindow(path_, nullptr)) {
        case WindowAnswer::None:
        case WindowAnswer::OtherUser:
            // This start listens, and keeps the lock until then. Another user's socket in a
            // folder of this user's is replaced.
            return std::nullopt;
        case WindowAnswer::HandedOver:
            lock_.reset();
            if (option_ == Option::None) {
                return std::nullopt;  // a plain start starts as always, beside the other
            }
            return Send();
        case WindowAnswer::NoAcknowledgement:
            break;
    }
    PrintError(programName_,
               "The window that runs does not answer: this start opens a window of its own");
    lock_.reset();
    return std::nullopt;
}

std::optional<int> SingleWindow::Send() {
    if (option_ == Option::Selection || option_ == Option::Clipboard) {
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
    const WindowRequest reload{WindowRequest::Kind::Reload, request_.activationToken, {}};
    if ((reload_ && HandOverToWindow(path_, &reload) != WindowAnswer::HandedOver) ||
        HandOverToWindow(path_, &request_) != WindowAnswer::HandedOver) {
        PrintError(programName_, "The window that runs did not take the request");
        return 1;
    }
    return 0;
}

std::optional<int> SingleWindow::Listen() {
    if ((option_ == Option::Selection || option_ == Option::Clipboard) && !TakeSelection()) {
        return 1;
    }
    if (lock_) {
        server_ = std::make_unique<WindowServer>(
            [this](const WindowRequest& request) { Receive(request); });
        if (!server_->Listen(path_)) {
            PrintError(programName_, "Cannot listen at \"" + path_.toStdString() +
                                         "\" for later starts (" +
                                         server_->ErrorString().toStdString() + ")" + kUnreachable);
        }
        lock_.reset();
    }
    return std::nullopt;
}

bool SingleWindow::TakeSelection() {
    const bool clipboard = option_ == Option::Clipboard;
    return TakeText(SelectionText(clipboard).toStdU16String(),
                    clipboard ? "the clipboard" : "the selection");
}

bool SingleWindow::TakeText(const std::u16string& text, const char* source) {
    try {
        const std::string bytes = LookupBytes(text, source);
        request_.kind = WindowRequest::Kind::LookUp;
        request_.text = QString::fromStdU16String(AnsiToUtf16(bytes)).toStdString();
        return true;
    } catch (const LookupTextError& error) {
        PrintError(programName_, error);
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
