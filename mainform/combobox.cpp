#include "mainform/combobox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include "dictionary/codepage.h"
#include "dictionary/errors.h"
#include "toolkit/shownline.h"

namespace vombra {

namespace {

QString FromAnsi(std::string_view text) {
    return QString::fromStdU16String(AnsiToUtf16(text));
}

std::string ToAnsi(const QString& text) {
    return Utf16ToAnsi(text.toStdU16String());
}

// Draws and measures each item of the drop-down list by its shown part only.
class ShownLineDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return QStyledItemDelegate::displayText(ShownText(value.toString()), locale);
    }
};

}  // namespace

TComboBox::TComboBox(QWidget* parent)
    : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    setMaxVisibleItems(25);
    // The list draws the shown part of each item, and the box's size owes nothing to the
    // items: its layout gives it its width, and measuring every item would lay out each
    // whole line.
    setItemDelegate(new ShownLineDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lineEdit()->installEventFilter(this);
}

bool TComboBox::WheelNotification(const QWheelEvent& /*event*/) {
    emit wheelTurned();
    return true;
}

bool TComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && IsDroppedKey(event)) {
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void TComboBox::keyPressEvent(QKeyEvent* event) {
    if (!IsDroppedKey(event)) {
        QComboBox::keyPressEvent(event);
    }
}

void TComboBox::keyReleaseEvent(QKeyEvent* event) {
    if (!IsDroppedKey(event)) {
        QComboBox::keyReleaseEvent(event);
    }
}

// Turns that the window's routing does not take (the box without the focus) must not step
// through the history either.
void TComboBox::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

bool TComboBox::IsDroppedKey(const QEvent* event) const {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return false;
    }
    if (view()->isVisible()) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return ||
           key == Qt::Key_Enter;
}

LineList TComboBox::Items() const {
    LineList items;
    for (int index = 0; index < count(); ++index) {
        items.Append(ItemBytes(index));
    }
    return items;
}

void TComboBox::SetItems(const LineList& items) {
    const QString text = currentText();
    clear();
    QStringList texts;
    texts.reserve(items.Count());
    for (int index = 0; index < items.Count(); ++index) {
        texts.append(FromAnsi(items.At(index)));
    }
    addItems(texts);
    setEditText(text);
}

std::string TComboBox::ItemBytes(int index) const {
    if (index < 0 || index >= count()) {
        throw ListIndexError(index);
    }
    return ToAnsi(itemText(index));
}

// Qt makes the first item of an empty list current and shows it in the edit field; a program
// change of the list must leave the edit text alone.
void TComboBox::InsertItemBytes(int index, const std::string& text) {
    if (index < 0 || index > count()) {
        throw ListIndexError(index);
    }
    const QString editText = currentText();
    insertItem(index, FromAnsi(text));
    setEditText(editText);
}

void TComboBox::DeleteItem(int index) {
    if (index < 0 || index >= count()) {
        throw ListIndexError(index);
    }
    const QString editText = currentText();
    removeItem(index);
    setEditText(editText);
}

void TComboBox::SetTextBytes(const std::string& text) {
    setEditText(FromAnsi(text));
}

std::string TComboBox::TextBytes() const {
    return ToAnsi(currentText());
}

void ComboHistoryBox::SelectFirstItem() {
    box_.setCurrentIndex(0);
    box_.setEditText(box_.itemText(0));
}

void ComboHistoryBox::PutCaretAtEnd() {
    QLineEdit* edit = box_.lineEdit();
    edit->deselect();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

}  // namespace vombra
