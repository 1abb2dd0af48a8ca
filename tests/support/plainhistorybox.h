/*
 * Keeps a HistoryBox's items in a LineList and stands in for the edit field with editText and a
 * selection, so history code can be driven and checked without any widget. SelectFirstItem copies
 * item 0 into editText, and PutCaretAtEnd collapses the selection to an empty one at the end of
 * that text.
 */
#pragma once

#include <string>
#include <utility>

#include "dictionary/history.h"
#include "dictionary/linelist.h"

namespace vombra {

// A box without a window: a list, an edit text and a caret.
class PlainHistoryBox final : public HistoryBox {
public:
    LineList items;
    std::string editText;
    int selectionStart = 0;
    int selectionLength = 0;

    int ItemCount() const override { return items.Count(); }
    std::string Item(int index) const override { return items.Get(index); }
    void InsertFirstItem(std::string text) override { items.Insert(0, std::move(text)); }
    void AppendItem(std::string text) override { items.Append(std::move(text)); }
    void DeleteItem(int index) override { items.Delete(index); }
    void SelectFirstItem() override { editText = items.Get(0); }
    void PutCaretAtEnd() override {
        selectionStart = static_cast<int>(editText.size());
        selectionLength = 0;
    }
};

}  // namespace vombra
