#pragma once

#include <QImage>

namespace vombra {

// Vombra's motif is the sign of near-equality, two waves: words of nearly the same meaning.
// The icon puts it on the cover of a white book with a navy spine and a red bookmark.

// The application icon at size x size pixels on a transparent ground. Without antialiasing every
// pixel takes one of the artwork's own colours (navy, red, white), which the 16 standard
// colours come close to. The 16-pixel icon is pixel art, the same either way.
QImage DrawIcon(int size, bool antialiased);

// The About picture: the motif as a dark glyph on a white ground, 40 x 40, opaque.
QImage DrawAboutPicture();

}  // namespace vombra
