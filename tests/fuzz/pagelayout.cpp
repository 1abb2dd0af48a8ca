#include "tests/fuzz/pagelayout.h"

#include <cstdlib>
#include <utility>

#include <QString>

#include "page/pagecontainer_p.h"
#include "page/pagedocument_p.h"
#include "page/pagetextmap_p.h"

namespace vombra {
namespace {

// The pane's width in the main window, and a narrow one that wraps every line.
constexpr int kWidths[] = {600, 120};

void CheckRange(const std::pair<int, int>& range, int length) {
    if (range.first < 0 || range.first > range.second || range.second > length) {
        std::abort();
    }
}

void QueryText(const PageTextMap& map, const litehtml::document& document) {
    const int length = static_cast<int>(map.Text().size());
    for (const int index : {0, length / 2, length}) {
        CheckRange(map.WordAt(index), length);
        CheckRange(map.ParagraphAt(index), length);
    }
    const int middle = map.IndexAt(QPoint(document.width() / 2, document.height() / 2));
    if (middle < 0 || middle > length) {
        std::abort();
    }
    static_cast<void>(map.TextBox(0, length));
}

}  // namespace

void LayOutPageBytes(std::string_view bytes) {
    // One container for every page, as the pane keeps one: its fonts outlive the documents.
    static PageContainer container;
    const QString html = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const litehtml::document::ptr document = CreatePageDocument(html, container);
    PageTextMap map;
    for (const int width : kWidths) {
        container.SetClientWidth(width);
        document->render(width);
        map.Build(document->root());
        QueryText(map, *document);
    }
}

}  // namespace vombra
