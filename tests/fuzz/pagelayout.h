#pragma once

#include <string_view>

namespace vombra {

// The entry pane's work on a page, without its widget: the page made (cleaned, bounded and
// parsed), laid out at the pane's widths, its text mapped, and a word and a paragraph looked up
// as a double and a triple click do. `bytes` are the page as UTF-8. Aborts when the text map
// answers with a place outside its text. Shared by the fuzz target and its replay.
void LayOutPageBytes(std::string_view bytes);

}  // namespace vombra
