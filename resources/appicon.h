#pragma once

#include <QIcon>

namespace vombra {

// The application icon in the resources: one Windows icon file of five images, 16 x 16 with
// 16 colours; 48 x 48, 32 x 32 and 16 x 16 with 256 colours; 16 x 16 with 32 bits per pixel.
inline constexpr const char* kApplicationIconPath = ":/vombra/vombra.ico";

// The icon of every Vombra window, made from kApplicationIconPath: of the images of one size
// it holds the one with the most colours, so a 16-pixel title bar shows the 32-bit image, not
// the 16-colour one. Null when the icon file cannot be read.
QIcon ApplicationIcon();

}  // namespace vombra
