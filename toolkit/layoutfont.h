#pragma once

#include <QFont>

namespace vombra {

// The font of a form description at its 11 pixels (8 points at 96 dpi), with Liberation Sans
// and Arial, faces of Arial's metrics, after its own family: where that family is missing,
// captions keep about the widths the layout was made for.
// LayoutFont(QFont("MS Sans Serif")).families() == {"MS Sans Serif", "Liberation Sans", "Arial"}.
QFont LayoutFont(const QFont& font);

}  // namespace vombra
