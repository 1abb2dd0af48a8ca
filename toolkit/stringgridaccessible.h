#pragma once

namespace vombra {

// Makes every headword grid known to screen readers as a list of one column: its rows' texts,
// the current row as the selected and, while the grid has the focus, the focused one. Row
// interfaces are made only for the rows asked for, so that a list of any length costs a
// reader no more than the rows it reads. Installed once where the application starts;
// installing it again does nothing more.
void InstallStringGridAccessibility();

}  // namespace vombra
