#include "lookup/singlewindow.h"

#include <cstdio>

#include <QClipboard>
#include <QGuiApplication>
#include <QLockFile>

#include "dictionary/codepage.h"
#include "lookup/windowchannel.h"
#include "mainform/entrypane.h"
#include "mainform/mainform.h"
#include "toolkit/application.h"

namespace vombra {

namespace {

// Long enough for a start that is listening at the same moment; a lock left by a process
// that has ended is taken over at once.
constexpr int kLockMilliseconds = 10000;

void PrintError(const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(Application::Title()),
                 ReportText(error.what()).c_str());
}

void PrintError(const char* text) {
    PrintError(Error(text));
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

void BringToFront(TForm1& form, const std::string& activationToken) {
    // Qt's Wayland platform hands this variable to the compositor when the window asks to
    // be activated.
    if (!activationToken.empty() && QGuiApplication::platformName() == "wayland") {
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

std::string LookupBytes(std::u16string_view text, std::string_view source) {
    const std::string bytes(TrimText(Utf16ToAnsi(text)));
    if (bytes.empty()) {
        throw LookupTextError("Nothing to look up: " + std::string(source) + " is empty");
    }
    if (bytes.size() > kLongestLookup) {
        throw LookupTextError("The text to look up is too long: " + std::to_string(bytes.size()) +
                              " bytes in the code page, at most " + std::to_string(kLongestLookup));
    }
    return bytes;
}

SingleWindow::SingleWindow(int argc, char** argv) {
    const std::string option = argc > 1 ? argv[1] : "";
    if (option == "--activate") {
        option_ = Option::Activate;
    } else if (option == "--lookup") {
        option_ = Option::LookUp;
        words_.assign(argv + 2, argv + argc);
    } else if (option == "--selection") {
        option_ = Option::Selection;
    } else if (option == "--clipboard") {
        option_ = Option::Clipboard;
    }
    if (option_ != Option::None) {
        request_.activationToken = ActivationToken();
    }
}

SingleWindow::~SingleWindow() = default;

std::optional<int> SingleWindow::HandOver() {
    if (const std::optional<int> exitCode = TakeText()) {
        return exitCode;
    }
    const QString path = WindowServerPath();
    // Two starts at the same moment: the one that listens first is found by the other.
    QLockFile lock(path + ".lock");
    lock.setStaleLockTime(0);
    lock.tryLock(kLockMilliseconds);

    const bool plain = option_ == Option::None;
    switch (HandOverToWindow(path, plain ? nullptr : &request_)) {
        case WindowAnswer::HandedOver:
            return plain ? std::nullopt : std::optional<int>(0);
        case WindowAnswer::NoAcknowledgement:
            PrintError("The window that runs did not take the request");
            return 1;
        case WindowAnswer::OtherUser:
            return std::nullopt;
        case WindowAnswer::None:
            break;
    }
    server_ =
        std::make_unique<WindowServer>([this](const WindowRequest& request) { Receive(request); });
    server_->Listen(path);
    return std::nullopt;
}

std::optional<int> SingleWindow::TakeText() {
    std::u16string text;
    const char* source = "the text";
    switch (option_) {
        case Option::None:
        case Option::Activate:
            return std::nullopt;
        case Option::LookUp: {
            QStringList words;
            for (const std::string& word : words_) {
                words.append(QString::fromLocal8Bit(word));
            }
            text = words.join(' ').toStdU16String();
            break;
        }
        case Option::Selection:
        case Option::Clipboard:
            source = option_ == Option::Selection ? "the selection" : "the clipboard";
            text = SelectionText(option_ == Option::Clipboard).toStdU16String();
            break;
    }
    try {
        request_.kind = WindowRequest::Kind::LookUp;
        const std::string bytes = LookupBytes(text, source);
        request_.text = QString::fromStdU16String(AnsiToUtf16(bytes)).toStdString();
    } catch (const LookupTextError& error) {
        PrintError(error);
        return 1;
    }
    return std::nullopt;
}

void SingleWindow::Serve(TForm1& form) {
    form_ = &form;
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
    if (form_ == nullptr) {
        waiting_.push_back(request);
        return;
    }
    Guarded([this, &request] { Apply(request, true); });
}

bool SingleWindow::Apply(const WindowRequest& request, bool recordCurrentHeadword) {
    const bool lookUp = request.kind == WindowRequest::Kind::LookUp;
    const std::string text =
        lookUp ? Utf16ToAnsi(QString::fromUtf8(request.text).toStdU16String()) : std::string();
    // A text that a double-click would not look up changes nothing, not even the stacking.
    if (lookUp && !LookupText(text)) {
        return false;
    }
    if (form_->isVisible()) {
        BringToFront(*form_, request.activationToken);
    }
    // Without a dictionary, or once the window has closed, there is nothing to look up in.
    if (!lookUp || !FormShown || !Headwords) {
        return false;
    }
    form_->LookUp(text, recordCurrentHeadword);
    return true;
}

}  // namespace vombra
