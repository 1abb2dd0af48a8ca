#include "mainform/entrypane.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>

#include "dictionary/codepage.h"
#include "dictionary/history.h"
#include "mainform/mainform.h"
#include "toolkit/controls.h"

namespace vombra {

namespace {

constexpr int kCaptionAndTopOffset = 40;
constexpr int kFrameAndSplitterOffset = 14;

}  // namespace

std::string GetBrowserSelection(const TWebBrowser& browser) {
    return Utf16ToAnsi(browser.SelectedText().toStdU16String());
}

QRect EntryPaneRect(const TForm1& form) {
    const QPoint window = form.frameGeometry().topLeft();
    const int top = window.y() + form.Emb->y() + kCaptionAndTopOffset;
    const int left = form.Panel1->width() + window.x() + kFrameAndSplitterOffset;
    return QRect(left, top, form.Emb->width(), form.Emb->height());
}

bool InEntryPane(const TForm1& form, const QPoint& globalPosition) {
    const QRect pane = EntryPaneRect(form);
    // QRect's right and bottom are the last pixels inside: left + width is the border.
    return pane.left() < globalPosition.x() && globalPosition.x() < pane.left() + pane.width() &&
           pane.top() < globalPosition.y() && globalPosition.y() < pane.top() + pane.height();
}

bool TForm1::InstallDblClickHook() {
    DblClickHook =
        InstallMouseHook([this](MouseHookCall& call) { return DblClickMouseProc(call); });
    return static_cast<bool>(DblClickHook);
}

bool TForm1::DblClickMouseProc(MouseHookCall& call) {
    if (call.Type() == QEvent::MouseButtonDblClick && call.Button() == Qt::LeftButton &&
        InEntryPane(*this, QCursor::pos())) {
        TimerHookMouse->SetEnabled(true);
    }
    return call.CallNext();
}

void TForm1::Copy1Click() {
    const std::string selection = GetBrowserSelection(*Emb);
    QGuiApplication::clipboard()->setText(QString::fromStdU16String(AnsiToUtf16(selection)));
}

// Runs about 100 ms after a double-click in the pane, when the browser has selected the word
// under the pointer.
void TForm1::TimerHookMouseTimer() {
    TimerHookMouse->SetEnabled(false);
    LookUp(GetBrowserSelection(*Emb));
}

void TForm1::LookUp(std::string_view text, bool recordCurrentHeadword) {
    const std::optional<std::string_view> selection = LookupText(text);
    if (!selection) {
        return;
    }
    if (recordCurrentHeadword) {
        ComboHistoryBox history(*ComboBox1);
        AddToHistory(history, CurrentHeadword);
    }
    ComboBox1->SetTextBytes(std::string(*selection));
    ComboBox1Change();
    if (recordCurrentHeadword) {
        SaveChangedHistory();
    }
}

// While the grid is the active control, resting the pointer over the pane gives the pane the
// keyboard focus, so that its page scrolls with the keys and the wheel.
void TForm1::TimerFocusWBTimer() {
    if (!InEntryPane(*this, QCursor::pos())) {
        return;
    }
    if (ActiveControl() == StringGrid1) {
        GiveFocus(Emb);
    }
}

}  // namespace vombra
