/*
 * Keeps the search history. AddToHistory edits a HistoryBox so that the newest headword is item 0
 * and its case-insensitive duplicate is dropped. SameHistoryEntry compares through one ICU
 * collator built on first use. The load and save functions move a LineList to and from the history
 * file, and HistoryChangeSaver holds back a repeated save failure.
 */
#include "dictionary/history.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <filesystem>
#include <memory>
#include <system_error>

#include "dictionary/codepage.h"
#include "dictionary/errors.h"
#include "dictionary/filepath.h"

namespace vombra {

namespace {

// The user's locale with case ignored: secondary strength. ICU answers a C or POSIX locale
// with en_US_POSIX, whose rules tell "abc" from "ABC" at every strength; the root
// collation stands in there.
std::unique_ptr<icu::Collator> MakeHistoryCollator() {
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX") {
        locale = icu::Locale::getRoot();
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        throw CollationMissingError("");
    }
    // Secondary strength ignores case but still tells accented letters apart.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

const icu::Collator& HistoryCollator() {
    // Built on the first comparison and shared by later ones. If building throws, the next call
    // tries again.
    static const std::unique_ptr<icu::Collator> collator = MakeHistoryCollator();
    return *collator;
}

}  // namespace

void AddToHistory(HistoryBox& box, std::string_view currentHeadword) {
    if (box.ItemCount() == 0) {
        box.AppendItem(std::string(currentHeadword));
        return;
    }
    // The new item goes on top before the scan, so count includes it and the scan starts at 1 to
    // skip it.
    box.InsertFirstItem(std::string(currentHeadword));
    const int count = box.ItemCount();
    for (int index = 1; index < count; ++index) {
        if (SameHistoryEntry(currentHeadword, box.Item(index))) {
            box.SelectFirstItem();
            box.DeleteItem(index);
            box.PutCaretAtEnd();
            return;
        }
    }
    // Reached only when no equal item was removed. 24 older items plus the new one give a count of
    // 25, so item 24, the oldest, goes.
    if (count > kHistoryLimit) {
        box.DeleteItem(kHistoryLimit);
    }
}

bool SameHistoryEntry(std::string_view a, std::string_view b) {
    const std::u16string first = AnsiToUtf16(a);
    const std::u16string second = AnsiToUtf16(b);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order =
        HistoryCollator().compare(first.data(), static_cast<int32_t>(first.size()), second.data(),
                                  static_cast<int32_t>(second.size()), status);
    if (U_FAILURE(status)) {
        throw CollationFailedError(u_errorName(status));
    }
    return order == UCOL_EQUAL;
}

void LoadOrCreateHistory(LineList& items) {
    LineList::RemoveSaveLeftovers(kHistoryFilePath);
    // A history that cannot even be looked at is created, which then reports why.
    std::error_code error;
    const std::filesystem::file_type type =
        std::filesystem::status(NativeFilePath(kHistoryFilePath), error).type();
    // A status error, a missing file or a folder all lead to SaveHistory, whose own failure then
    // raises.
    if (!error && type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::directory) {
        items.LoadFromFile(kHistoryFilePath);
    } else {
        SaveHistory(items);
    }
}

void SaveHistory(const LineList& items) {
    items.SaveToFile(kHistoryFilePath);
}

void HistoryChangeSaver::Save(const LineList& items) {
    try {
        SaveHistory(items);
        lastFailure_.clear();
    } catch (const Error& error) {
        // Only the text is compared: a failure with the same message as the last one is swallowed,
        // and any other is rethrown.
        if (lastFailure_ == error.what()) {
            return;
        }
        lastFailure_ = error.what();
        throw;
    }
}

}  // namespace vombra
