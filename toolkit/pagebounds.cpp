/*
 * Supplies the bounds the entry pane uses and cuts a page that is longer than the character bound,
 * ending it with the cut note.
 */
#include "toolkit/pagebounds.h"

namespace vombra {

const PageBounds& EntryPageBounds() {
    static const PageBounds bounds{1000000, 128, 50000};
    return bounds;
}

QString CutPageNote() {
    return QStringLiteral("[The entry is too long: only its beginning is shown.]");
}

std::string BoundPage(const QString& html, const PageBounds& bounds) {
    // A page of exactly maxCharacters UTF-16 units is kept whole.
    if (html.size() <= bounds.maxCharacters) {
        return html.toStdString();
    }
    return (html.left(bounds.maxCharacters) + QStringLiteral("<div>") + CutPageNote() +
            QStringLiteral("</div>"))
        .toStdString();
}

}  // namespace vombra
