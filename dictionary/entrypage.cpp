/*
 * Builds the HTML page of an entry: a fixed header with styles and a script, the entry with its
 * opening headword wrapped in bold tags, and a fixed footer, all joined into one string.
 */
#include "dictionary/entrypage.h"

#include <algorithm>

namespace vombra {

namespace {

// One piece a line, joined with nothing between them. The colours without a number sign,
// margin="10" and the double spaces belong to the text.
constexpr std::string_view kPageHeader =
    "<html><head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html;charset=windows-1252\">"
    "<style type=\"text/css\">"
    "A:link{COLOR: #666666; TEXT-DECORATION: underline}"
    " A:visited{COLOR: #666666; TEXT-DECORATION: underline}"
    "A:active {COLOR: #666666; TEXT-DECORATION: underline}"
    "A:hover {COLOR: #666666; TEXT-DECORATION: underline}"
    "DIV {FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; FONT-SIZE: 10pt;}"
    "BODY {margin=\"10\";  FONT-WEIGHT: normal; BACKGROUND: FFFFFF; COLOR: 000000;  "
    "FONT-FAMILY: Arial, Verdana, Helvetica, sans-serif; FONT-SIZE: 10pt;}"
    ".zag {FONT-WEIGHT: normal; COLOR: 999999; FONT-SIZE: 9pt; "
    "FONT-FAMILY: Helvetica, Verdana, Arial  sans-serif}"
    ".line {cursor : pointer; TEXT-DECORATION: underline}"
    "</style>"
    "<script> function pod_cat(id){"
    "if(document.getElementById(id).style.display == \"none\") {"
    "document.getElementById(id).style.display = 'block';return;}"
    "document.getElementById(id).style.display = 'none';}"
    "</script>"
    "</head><body>";

constexpr std::string_view kPageFooter = "</div></body> </html>";

// The asserts pin the lengths of both texts and the presence of the script, so any edit that
// changes them fails to compile.
static_assert(kPageHeader.size() == 927);
static_assert(kPageHeader.find("<script> function pod_cat(id){") != std::string_view::npos);
static_assert(kPageFooter.size() == 21);

}  // namespace

std::string_view PageHeaderText() {
    return kPageHeader;
}

std::string_view PageFooterText() {
    return kPageFooter;
}

void BoldHeadword(std::string& entry, std::string_view currentHeadword) {
    // The closing tag goes in first, at the headword's length clamped to the entry; inserting
    // "<B>" first would shift that position by three. "cat, feline" with headword "cat" becomes
    // "<B>cat</B>, feline"; a headword longer than the entry bolds all of it.
    entry.insert(std::min(currentHeadword.size(), entry.size()), "</B>");
    entry.insert(0, "<B>");
}

std::string ComposeEntryPage(std::string_view header, std::string_view entry,
                             std::string_view currentHeadword, std::string_view footer) {
    std::string bolded(entry);
    BoldHeadword(bolded, currentHeadword);
    std::string page;
    // The three parts' sizes are known, so the page is built with a single allocation.
    page.reserve(header.size() + bolded.size() + footer.size());
    page.append(header).append(bolded).append(footer);
    return page;
}

}  // namespace vombra
