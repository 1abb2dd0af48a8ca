#pragma once

// The page library's own: included by the library and the entry pane (toolkit/webbrowser*)
// alone (and their tests).

#include <cstdint>

#include <QString>

#include <litehtml.h>

namespace vombra {

// litehtml's context holding the master style sheet: made once, never destroyed, since
// documents may outlive main().
litehtml::context& MasterContext();

// litehtml's document of an entry's page: the page cleaned and bounded (pagesanitizer.h),
// parsed against the master style sheet, for `container` to measure and draw. Not yet laid out:
// render() it for a width.
litehtml::document::ptr CreatePageDocument(const QString& html,
                                           litehtml::document_container& container);

// How many documents CreatePageDocument has made in this process: the pages parsed, which a
// view that parses only what it shows keeps down.
std::uint64_t PageDocumentsCreated();

}  // namespace vombra
