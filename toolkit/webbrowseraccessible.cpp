/*
 * Exposes a TWebBrowser pane to Qt's accessibility layer as a read-only, multi-line Document whose
 * text and selection a screen reader can read and change. WebBrowserAccessible answers both as a
 * widget and, through interface_cast, as a text interface. Each text method reads or drives the
 * pane through View(), so every offset is an index into the pane's PageText and SelectionRange.
 * InstallWebBrowserAccessibility hands Qt an AccessibleFactory for TWebBrowser and this class.
 */
#include "toolkit/webbrowseraccessible.h"

#include <algorithm>

#include <QAccessibleWidget>

#include "toolkit/accessiblefactory.h"
#include "toolkit/webbrowser.h"

namespace vombra {
namespace {

// A point that a screen reader sends, kept where mapping it to the pane cannot overflow.
QPoint Bounded(const QPoint& point) {
    // 2^29 is 536870912, so mapFromGlobal can add or subtract any screen offset to a clamped
    // coordinate without leaving int's range.
    constexpr int kFarthest = 1 << 29;
    return {std::clamp(point.x(), -kFarthest, kFarthest),
            std::clamp(point.y(), -kFarthest, kFarthest)};
}

}  // namespace

// The pane as a read-only document with selectable text.
class WebBrowserAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit WebBrowserAccessible(TWebBrowser* view)
        : QAccessibleWidget(view, QAccessible::Document) {}

    // Qt asks for each interface by type. Only the text interface is answered here; every other
    // type, the widget's own included, goes to the base class.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        state.multiLine = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return View()->PageText();
        }
        return QAccessibleWidget::text(kind);
    }

    // Only index 0 can hold a selection, and only when the range is not empty. Any other index, or
    // an empty range, reports 0 to 0. For example, SelectionRange {4, 9} gives 4 and 9 at index 0,
    // and 0 and 0 at index 1.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        const auto [from, to] = View()->SelectionRange();
        const bool any = selectionIndex == 0 && from != to;
        *startOffset = any ? from : 0;
        *endOffset = any ? to : 0;
    }

    int selectionCount() const override {
        const auto [from, to] = View()->SelectionRange();
        return from != to ? 1 : 0;
    }

    void addSelection(int startOffset, int endOffset) override {
        View()->Select(startOffset, endOffset);
    }

    // Selecting 0 to 0 leaves an empty range, which selectionCount reads as no selection.
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) {
            View()->Select(0, 0);
        }
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) {
            View()->Select(startOffset, endOffset);
        }
    }

    int cursorPosition() const override { return View()->CaretOffset(); }

    // An empty range at the position stands for the caret alone.
    void setCursorPosition(int position) override { View()->Select(position, position); }

    QString text(int startOffset, int endOffset) const override {
        const QString page = View()->PageText();
        // Both ends are clamped into the page, and the end is kept at or after the start, so
        // reversed or out-of-range offsets give a short or empty string. On a 10-character page,
        // (7, 50) gives characters 7 to 9, and (6, 2) gives nothing.
        const int from = std::clamp(startOffset, 0, static_cast<int>(page.size()));
        const int to = std::clamp(endOffset, from, static_cast<int>(page.size()));
        return page.mid(from, to - from);
    }

    int characterCount() const override { return static_cast<int>(View()->PageText().size()); }

    QRect characterRect(int offset) const override {
        // The box of the single character at offset is in viewport coordinates and is moved to
        // screen coordinates. An empty box yields a null rectangle.
        const QRect box = View()->RangeRect(offset, offset + 1);
        return box.isEmpty() ? QRect()
                             : QRect(View()->viewport()->mapToGlobal(box.topLeft()), box.size());
    }

    // The character under the point, -1 where there is none, as Qt's text widgets answer.
    int offsetAtPoint(const QPoint& point) const override {
        return View()->CharacterAt(View()->viewport()->mapFromGlobal(Bounded(point)));
    }

    void scrollToSubstring(int startIndex, int endIndex) override {
        View()->ScrollToRange(startIndex, endIndex);
    }

    // No text attributes are reported, so the run is empty at offset.
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    // The constructor passed a TWebBrowser as the widget, so this downcast matches it.
    TWebBrowser* View() const { return static_cast<TWebBrowser*>(widget()); }
};

void InstallWebBrowserAccessibility() {
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(AccessibleFactory<TWebBrowser, WebBrowserAccessible>);
}

}  // namespace vombra
