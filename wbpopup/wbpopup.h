#pragma once

#include "toolkit/mousehooks.h"

namespace vombra {

// Keeps right clicks from reaching the program's web views and shows each view's own popup
// menu instead. Self-contained: nothing else calls into it but the program's start and end.

// Installs WbPopupMouseProc in the mouse hook chain. Called once at program start, before any
// window exists (it may come before the application object).
void InitializeWbPopup();

// Takes WbPopupMouseProc out of the chain again; called once the event loop has ended.
void FinalizeWbPopup();

// The hook procedure. It passes every event on first; a right-button press or release over a
// TWebBrowser (or a class derived from it) is then discarded, whatever the rest of the chain
// decided, and on the release the view's popup menu, if it has one, is shown at the pointer
// with the view as its popup component. The call returns when the menu has closed. Everything
// else keeps the chain's decision: other buttons, moves, the wheel, right-button
// double-clicks, right clicks over other controls or over no window of the program, and every
// click that goes to an open menu (one over a web view closes the menu, as any click outside
// it does).
bool WbPopupMouseProc(MouseHookCall& call);

}  // namespace vombra
