#pragma once

namespace vombra {

// Makes the entry pane's text and selection known to screen readers through Qt's accessibility
// interfaces; installing it more than once does nothing more.
void InstallWebBrowserAccessibility();

}  // namespace vombra
