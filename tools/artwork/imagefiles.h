#pragma once

#include <vector>

#include <QByteArray>
#include <QImage>
#include <QList>

namespace vombra {

// One image of an icon file and the depth it is stored with: 4 (the 16 standard colours, each
// pixel the nearest of them), 8 (a palette of the picture's own colours, at most 256) or 32
// (colours with alpha). Paletted images keep a pixel whose alpha is below one half as
// transparent and show every other pixel opaque.
struct IconImage {
    QImage picture;
    int bitsPerPixel = 32;
};

// A Windows icon file holding the images in the given order, each as a device-independent
// bitmap with its transparency mask. Throws std::runtime_error when an image does not fit its
// depth (more than 256 colours at 8 bits, a depth other than 4, 8 or 32, a side over 256).
QByteArray IconFile(const std::vector<IconImage>& images);

// The standard 16 colours of Windows, in palette order: black, maroon, green, olive, navy,
// purple, teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white.
QList<QRgb> StandardColors16();

}  // namespace vombra
