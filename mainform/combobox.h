#pragma once

#include <QComboBox>

#include "dictionary/history.h"
#include "toolkit/controls.h"

namespace vombra {

// The search box: an editable text with the search history as its drop-down list. It never
// inserts the typed text on Return and never completes it from the list, so the text is
// exactly what the user typed. Its item operations keep the edit text as it is, as a
// program change of the list should. Its list draws at most the first kShownLineLength
// characters of each item; the items themselves stay whole.
//
// While its list is closed, Up and Down (and Return) never reach it, so they neither step
// through the items nor run a search; a wheel turn anywhere in the window while it has the
// focus goes no further than wheelTurned, which the window answers.
class TComboBox : public QComboBox, public WheelNotificationTarget {
    Q_OBJECT

public:
    explicit TComboBox(QWidget* parent = nullptr);

    bool WheelNotification(const QWheelEvent& event) override;

    // Items as Windows-1251 byte strings.
    LineList Items() const;
    void SetItems(const LineList& items);
    std::string ItemBytes(int index) const;
    void InsertItemBytes(int index, const std::string& text);
    void DeleteItem(int index);

    // Sets the edit text; runs no search.
    void SetTextBytes(const std::string& text);
    std::string TextBytes() const;

signals:
    // A wheel turn in the window while the box has the focus; the turn itself is taken.
    void wheelTurned();

protected:
    // Every key of the box and of its edit field passes here first.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool IsDroppedKey(const QEvent* event) const;
};

// The search box as the history rules see it.
class ComboHistoryBox final : public HistoryBox {
public:
    explicit ComboHistoryBox(TComboBox& box)
        : box_(box) {}

    int ItemCount() const override { return box_.count(); }
    std::string Item(int index) const override { return box_.ItemBytes(index); }
    void InsertFirstItem(std::string text) override { box_.InsertItemBytes(0, text); }
    void AppendItem(std::string text) override { box_.InsertItemBytes(box_.count(), text); }
    void DeleteItem(int index) override { box_.DeleteItem(index); }
    void SelectFirstItem() override;
    void PutCaretAtEnd() override;

private:
    TComboBox& box_;
};

}  // namespace vombra
