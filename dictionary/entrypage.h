#pragma once

#include <string>
#include <string_view>

namespace vombra {

// The fixed text before every entry: styles (links, DIV, BODY, .zag, .line) and the script
// function pod_cat(id), which shows or hides the element with that id. 927 bytes; it opens
// the body but no div.
std::string_view PageHeaderText();

// The one function that the header's script declares, which the entries' onclick handlers
// call with an element's id.
inline constexpr std::string_view kPageScriptFunction = "pod_cat";

// "</div></body> </html>": closes the div that an entry opens.
std::string_view PageFooterText();

// Puts the entry's first currentHeadword.size() bytes (all of it when shorter) between
// <B> and </B>. BoldHeadword("ABC rest", "ABC") -> "<B>ABC</B> rest".
void BoldHeadword(std::string& entry, std::string_view currentHeadword);

// The page of an entry: the header, a copy of the entry after BoldHeadword, and the footer,
// joined with nothing between them.
// ComposeEntryPage("<h>", "ABC rest", "ABC", "<f>") -> "<h><B>ABC</B> rest<f>".
std::string ComposeEntryPage(std::string_view header, std::string_view entry,
                             std::string_view currentHeadword, std::string_view footer);

}  // namespace vombra
