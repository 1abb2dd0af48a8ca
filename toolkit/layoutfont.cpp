/*
 * Copies a font, fixing its pixel size and putting fallback families after its own.
 */
#include "toolkit/layoutfont.h"

#include <QStringList>

namespace vombra {

QFont LayoutFont(const QFont& font) {
    QStringList families{font.family(), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
    // Keeps one copy when the font's own family is already one of the fallbacks.
    families.removeDuplicates();
    QFont sized = font;
    sized.setFamilies(families);
    sized.setPixelSize(11);
    return sized;
}

}  // namespace vombra
