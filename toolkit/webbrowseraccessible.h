#pragma once

namespace vombra {

// Makes the text and selection of every entry pane known to screen readers through Qt's
// accessibility interfaces. Installed once where the application starts (and by the tests
// that read the pane's accessible text); installing it again does nothing more.
void InstallWebBrowserAccessibility();

}  // namespace vombra
