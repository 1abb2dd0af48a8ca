/*
 * Cuts lines to the part a control draws: code-page bytes before decoding, text by UTF-16 units.
 */
#include "toolkit/shownline.h"

#include "dictionary/codepage.h"

namespace vombra {

QString ShownLine(std::string_view ansi) {
    return QString::fromStdU16String(
        AnsiToUtf16(ansi.substr(0, static_cast<std::size_t>(kShownLineLength))));
}

QString ShownText(const QString& text) {
    if (text.size() <= kShownLineLength) {
        return text;
    }
    // If unit 999 starts a surrogate pair, its partner would fall past the cut, so only 999 units
    // are kept.
    const bool splitsPair = text.at(kShownLineLength - 1).isHighSurrogate();
    return text.left(kShownLineLength - (splitsPair ? 1 : 0));
}

}  // namespace vombra
