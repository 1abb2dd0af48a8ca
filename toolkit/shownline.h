#pragma once

#include <QString>

#include <string_view>

namespace vombra {

// A control draws at most the first kShownLineLength characters of a line (a character is
// one byte of the code page), so that a paint costs the same however long the line is; a line
// that long runs far past the edge of any control. The line itself stays whole wherever it is
// kept, searched and saved.
inline constexpr qsizetype kShownLineLength = 1000;

// The part of a code page line that a control draws, as text:
// ShownLine(<100 MB of "A">) == <1000 "A">; ShownLine("CAT") == "CAT".
QString ShownLine(std::string_view ansi);

// The part of a text that a control draws; a character of two UTF-16 units is never cut.
QString ShownText(const QString& text);

}  // namespace vombra
