#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

namespace vombra {

// Where a widget shows the n-th (from 0) occurrence of a text, found as a screen reader finds
// it: the text's offset in the widget's accessible text, and the boxes of its characters. In
// the coordinates of `area`, the widget or the part of it that the test points at (a scroll
// area's viewport); empty where the text is not shown. Fails the test when the widget has no
// accessible text.
//     QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
//                       ShownTextRect(view, view->viewport(), "word").center());
inline QRect ShownTextRect(QWidget* widget, QWidget* area, const QString& text,
                           int occurrence = 0) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QAccessibleTextInterface* shown = accessible != nullptr ? accessible->textInterface() : nullptr;
    if (shown == nullptr) {
        QTest::qFail("the widget has no accessible text: is its accessibility installed?", __FILE__,
                     __LINE__);
        return {};
    }
    if (text.isEmpty() || occurrence < 0) {
        return {};
    }
    const QString all = shown->text(0, shown->characterCount());
    qsizetype at = -1;
    for (int i = 0; i <= occurrence; ++i) {
        at = all.indexOf(text, at + 1);
        if (at < 0) {
            return {};
        }
    }
    QRect box;
    for (qsizetype offset = at; offset < at + text.size(); ++offset) {
        const QRect character = shown->characterRect(static_cast<int>(offset));
        if (!character.isEmpty()) {
            box |= QRect(area->mapFromGlobal(character.topLeft()), character.size());
        }
    }
    return box;
}

}  // namespace vombra
