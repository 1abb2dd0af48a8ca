// Any bytes as an entry of the entry pane: written inside the page the program writes (or as a
// page of their own), laid out, painted, scrolled, clicked (folding), double-clicked and
// dragged (selection), all selected and read back, its characters' boxes asked for as a screen
// reader asks, then followed by an ordinary entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "dictionary/entrypage.h"
#include "toolkit/webbrowser.h"
#include "toolkit/webbrowseraccessible.h"

namespace {

QApplication* application = nullptr;
vombra::TWebBrowser* view = nullptr;

QString Latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

void Mouse(QEvent::Type type, const QPoint& point, Qt::KeyboardModifiers modifiers = {}) {
    QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      modifiers);
    QApplication::sendEvent(view->viewport(), &event);
}

void Paint() {
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    view->viewport()->render(&image);
}

}  // namespace

// Font caches that fontconfig fills once and never frees are not leaks of the pane.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    vombra::InstallWebBrowserAccessibility();
    view = new vombra::TWebBrowser;
    view->SetFoldingFunction(QStringLiteral("pod_cat"));
    view->resize(320, 240);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    // The first byte chooses: the bytes inside the program's page or alone, and where to click.
    const uint8_t choice = data[0];
    const QString entry = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                            static_cast<qsizetype>(size - 1));
    const QString page = (choice & 1) != 0
                             ? entry
                             : Latin1(vombra::PageHeaderText()) + QStringLiteral("<B>x</B>") +
                                   entry + Latin1(vombra::PageFooterText());
    view->WritePage(page);
    Paint();

    const QPoint click(4 + (choice >> 4) * 16, 4 + ((choice >> 1) & 7) * 24);
    Mouse(QEvent::MouseButtonPress, click);
    Mouse(QEvent::MouseButtonRelease, click);
    Mouse(QEvent::MouseButtonDblClick, click);
    Mouse(QEvent::MouseButtonRelease, click);
    static_cast<void>(view->SelectedText());
    const QPoint end(300, 220);
    Mouse(QEvent::MouseButtonPress, click);
    Mouse(QEvent::MouseMove, end);
    Mouse(QEvent::MouseButtonRelease, end);
    Mouse(QEvent::MouseButtonPress, click, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, click, Qt::ShiftModifier);
    static_cast<void>(view->SelectedText());
    Paint();

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    Paint();
    view->SelectAll();
    if (view->SelectedText() != view->PageText()) {
        std::abort();
    }
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(view)->textInterface();
    for (const int offset : {0, 1, text->characterCount() / 2, text->characterCount() - 1}) {
        const QRect box = text->characterRect(offset);
        static_cast<void>(text->offsetAtPoint(box.center()));
    }

    view->WritePage(Latin1(vombra::PageHeaderText()) + QStringLiteral("<B>next</B>") +
                    Latin1(vombra::PageFooterText()));
    if (view->PageText() != QStringLiteral("next")) {
        std::abort();
    }
    return 0;
}
