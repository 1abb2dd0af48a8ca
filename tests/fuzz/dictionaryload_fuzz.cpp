// Starts the core on any bytes: a headword file, an entry file, a language record and a
// history file (split from the input by FuzzedDataProvider), with at times a temporary file that a
// crashed save left beside the history. They are loaded through the files, as at start, and used as
// a user does: each history item is looked up, its entry made into a page, a headword recorded in
// the history and the history saved and loaded again. Nothing may crash; the loaded lists are
// the files' lines; the leftover goes and the history file is left as it was; the saved
// history reads back as it was saved.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dictionary/codepage.h"
#include "dictionary/entrypage.h"
#include "dictionary/errors.h"
#include "dictionary/headwords.h"
#include "dictionary/history.h"
#include "dictionary/language.h"
#include "tests/support/plainhistorybox.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLeftoverPath = "CFiles/history.trv.F0zz3d";

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The working folder of every run, with its Synonyms/ and CFiles/: a run works inside it and
// then goes back, as libFuzzer reads and writes its own files relative to where it started.
// In memory where the system offers it, as each run saves the history and a save waits for
// the disk.
class WorkingFolder {
public:
    WorkingFolder()
        : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        const fs::path base =
            fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "vombra-fuzz-XXXXXX").string();
        Require(previous_ >= 0 && ::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
        fs::create_directory(path_ / "Synonyms");
        fs::create_directory(path_ / "CFiles");
        folder_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        Require(folder_ >= 0);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    ~WorkingFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }

    void Enter() const { Require(::fchdir(folder_) == 0); }
    void Leave() const { Require(::fchdir(previous_) == 0); }

private:
    int previous_;
    int folder_ = -1;
    fs::path path_;
};

void WriteFile(const char* path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    Require(file.good());
}

std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool SameLines(const vombra::LineList& a, const vombra::LineList& b) {
    return a.ToText() == b.ToText();
}

// The lines read from the file, each whole and cut short, are LineList's of the same text.
bool SameLines(vombra::IndexedLineFile& file, const vombra::LineList& expected) {
    if (file.Count() != expected.Count()) {
        return false;
    }
    for (int index = 0; index < expected.Count(); ++index) {
        if (file.Read(index) != std::string(expected.At(index)) ||
            file.Read(index, 3) != std::string(expected.At(index).substr(0, 3))) {
            return false;
        }
    }
    return true;
}

// What selecting a row shows: the entry with its headword in bold, inside the page.
void ShowRow(const vombra::LineList& headwords, vombra::IndexedLineFile& entries, int row) {
    const std::string headword = headwords.Get(row);
    std::string entry;
    try {
        entry = entries.Read(row).value();
    } catch (const vombra::ListIndexError&) {
        Require(row >= entries.Count());  // fewer entries than headwords: reported
        return;
    }
    vombra::AnsiToUtf16(vombra::ComposeEntryPage(vombra::PageHeaderText(), entry, headword,
                                                 vombra::PageFooterText()));
}

void LoadAndUse(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const bool withLeftover = input.ConsumeBool();
    const std::string headwordBytes = input.ConsumeRandomLengthString(size);
    const std::string entryBytes = input.ConsumeRandomLengthString(size);
    const std::string languageBytes = input.ConsumeRandomLengthString(32);
    const std::string historyBytes = input.ConsumeRemainingBytesAsString();
    WriteFile(vombra::kHeadwordFilePath, headwordBytes);
    WriteFile(vombra::kEntryFilePath, entryBytes);
    WriteFile(vombra::kLanguageFilePath, languageBytes);
    WriteFile("CFiles/history.trv", historyBytes);
    if (withLeftover) {
        WriteFile(kLeftoverPath, historyBytes + "cut short");
    }

    vombra::LineList headwords;
    vombra::IndexedLineFile entries;
    vombra::LoadDictionaryFiles(headwords, entries);
    vombra::LineList history;
    vombra::LoadOrCreateHistory(history);
    // The language record is a plain tag and its line break, or nothing at all.
    const std::string language = vombra::ReadDictionaryLanguage();
    Require(language.empty() || vombra::IsLanguageTag(language));
    Require(language.empty() || languageBytes == language + "\n" ||
            languageBytes == language + "\r\n" || languageBytes == language);
    Require(SameLines(headwords, vombra::LineList::FromText(headwordBytes)));
    Require(SameLines(entries, vombra::LineList::FromText(entryBytes)));
    Require(SameLines(history, vombra::LineList::FromText(historyBytes)));
    Require(!fs::exists(kLeftoverPath));
    Require(ReadFile("CFiles/history.trv") == historyBytes);

    if (headwords.Count() > 0) {
        ShowRow(headwords, entries, 0);
    }
    for (int index = 0; index < history.Count() && index < vombra::kHistoryLimit; ++index) {
        const int row = vombra::FindHeadword(headwords, history.At(index));
        Require(row >= -1 && row < headwords.Count());
        if (row >= 0) {
            ShowRow(headwords, entries, row);
        }
    }

    vombra::PlainHistoryBox box;
    box.items = history;
    const std::string recorded = headwords.Count() > 0 ? headwords.Get(0) : "";
    vombra::AddToHistory(box, recorded);
    Require(box.ItemCount() > 0 && box.Item(0) == recorded);
    vombra::SaveHistory(box.items);
    vombra::LineList saved;
    vombra::LoadOrCreateHistory(saved);
    Require(SameLines(saved, box.items));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const WorkingFolder folder;
    folder.Enter();
    LoadAndUse(data, size);
    folder.Leave();
    return 0;
}
