#pragma once

#include <string>
#include <string_view>

#include "dictionary/linelist.h"

namespace vombra {

inline constexpr const char* kHistoryFilePath = "CFiles\\history.trv";
inline constexpr int kHistoryLimit = 24;

// The search box as the history rules see it: its item list (the history, item 0 the
// newest), its edit text and its caret. Changing it from here never runs a search.
class HistoryBox {
public:
    virtual ~HistoryBox() = default;

    virtual int ItemCount() const = 0;
    virtual std::string Item(int index) const = 0;
    virtual void InsertFirstItem(std::string text) = 0;
    virtual void AppendItem(std::string text) = 0;
    virtual void DeleteItem(int index) = 0;
    // The edit text becomes item 0.
    virtual void SelectFirstItem() = 0;
    // Caret after the last character of the edit text, nothing selected.
    virtual void PutCaretAtEnd() = 0;
};

// Records the headword at the top of the history. An equal older item (SameHistoryEntry)
// is removed instead of the oldest; otherwise a history that reaches 25 items loses item 24.
void AddToHistory(HistoryBox& box, std::string_view currentHeadword);

// Equal for the user's locale with case ignored: "Ёлка" and "ёЛКА" are the same entry.
// CollationFailedError when ICU cannot compare them.
bool SameHistoryEntry(std::string_view a, std::string_view b);

// Loads the history file into items when it exists as a file; otherwise saves items (empty
// at start) there, which creates it. First removes the temporary files of saves that a
// crash cut short (LineList::RemoveSaveLeftovers); the history itself is never touched by it.
void LoadOrCreateHistory(LineList& items);
void SaveHistory(const LineList& items);

// Saves the history after each change, so that a crash costs nothing of it. A failing save
// raises its error only when the save before did not fail the same way (the same text): a
// disk that stays full is reported once, not at every lookup. A save that succeeds forgets
// the failure.
class HistoryChangeSaver {
public:
    void Save(const LineList& items);

private:
    std::string lastFailure_;
};

}  // namespace vombra
