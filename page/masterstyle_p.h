#pragma once

// The page library's own: included by the library alone (and its tests).

namespace vombra {

// The user-agent style sheet of the entry pane: the defaults a browser gives HTML elements
// (blocks, margins, lists, tables, emphasis, headings, hidden elements). A page's own styles
// come after it.
const char* MasterStyleSheet();

}  // namespace vombra
