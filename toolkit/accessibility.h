#pragma once

namespace vombra {

// Makes the program's controls known to screen readers as they are: the entry pane's text
// (InstallWebBrowserAccessibility), the headword grid's rows (InstallStringGridAccessibility),
// and each main window, a plain widget of its own, as a frame named by its caption. Installed
// once where the application starts; installing it again does nothing more.
void InstallAccessibility();

}  // namespace vombra
