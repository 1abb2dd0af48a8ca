/*
 * Makes litehtml documents from entry pages: each page is sanitized and bounded first, then parsed
 * against one shared context holding the master style sheet, and every call is counted.
 */
#include "page/pagedocument_p.h"

#include <atomic>
#include <string>

#include "page/masterstyle_p.h"
#include "page/pagesanitizer.h"

namespace vombra {
namespace {

std::atomic<std::uint64_t> documentsCreated{0};

}  // namespace

litehtml::context& MasterContext() {
    static litehtml::context* const context = [] {
        auto* made = new litehtml::context;
        made->load_master_stylesheet(MasterStyleSheet());
        return made;
    }();
    return *context;
}

litehtml::document::ptr CreatePageDocument(const QString& html,
                                           litehtml::document_container& container) {
    // Counted on entry, whatever the sanitizing and parse then produce.
    ++documentsCreated;
    const std::string page = SanitizedPage(html);
    return litehtml::document::createFromUTF8(page.c_str(), &container, &MasterContext());
}

std::uint64_t PageDocumentsCreated() {
    return documentsCreated;
}

}  // namespace vombra
