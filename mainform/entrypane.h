#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QRect>

#include "dictionary/headwords.h"
#include "toolkit/webbrowser.h"

namespace vombra {

class TForm1;

// The text selected in the browser as Windows-1251 bytes (characters the code page lacks
// become '?'); empty without a selection.
std::string GetBrowserSelection(const TWebBrowser& browser);

// The screen rectangle that stands for the entry pane in the pointer tests: from the window's
// outer place, the pane's place and size and the left panel's width, with fixed offsets for
// the window's frame and caption (40 down) and the frame, margin and splitter (14 across).
QRect EntryPaneRect(const TForm1& form);
// Inside means strictly inside: a point on the rectangle's border is outside.
bool InEntryPane(const TForm1& form, const QPoint& globalPosition);

}  // namespace vombra
