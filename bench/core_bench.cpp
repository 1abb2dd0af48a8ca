// The dictionary core on a dictionary of the size of a large thesaurus: loading both files
// against the floor of reading the same bytes and counting line breaks, and the prefix search
// in its worst case.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <system_error>

#include "dictionary/headwords.h"
#include "dictionary/linelist.h"

namespace {

constexpr int kHeadwords = 150000;

// Builds the test dictionary in a new temporary folder with a Synonyms subfolder, writes the
// headword and entry files there and makes that folder current; the destructor removes the folder
// and everything in it.
class GeneratedDictionary {
public:
    GeneratedDictionary() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vombra-bench-XXXXXX");
        // mkdtemp replaces the trailing XXXXXX in place, so after this call pattern names the
        // folder it created.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        }
        folder_ = pattern;
        std::filesystem::create_directory(folder_ / "Synonyms");
        // The fixed seed makes every run write the same dictionary, so timings from different runs
        // compare like with like.
        std::mt19937 random(42);
        std::uniform_int_distribution<int> letter(0xC0, 0xDF);  // Windows-1251 capitals
        std::uniform_int_distribution<int> words(4, 22);
        vombra::LineList headwords;
        vombra::LineList entries;
        for (int row = 0; row < kHeadwords; ++row) {
            std::string headword = "A" + std::to_string(row);  // unique, so only the last row
            for (int i = 0; i < 6; ++i) {                      // matches its own full text
                headword += static_cast<char>(letter(random));
            }
            std::string entry = headword + "<div><span class=\"zag\">noun</span><br>";
            for (int word = words(random); word > 0; --word) {
                for (int i = 0; i < 7; ++i) {
                    // Adding 0x20 moves each letter from 0xC0–0xDF up to 0xE0–0xFF.
                    entry += static_cast<char>(letter(random) + 0x20);
                }
                entry += ", ";
            }
            headwords.Append(std::move(headword));
            entries.Append(std::move(entry));
        }
        // Kept as a copy because the lists go out of scope when the constructor ends;
        // FindLastHeadword searches for this text.
        lastHeadword_ = headwords.Get(kHeadwords - 1);
        std::filesystem::current_path(folder_);
        headwords.SaveToFile(vombra::kHeadwordFilePath);
        entries.SaveToFile(vombra::kEntryFilePath);
        entryBytes_ = std::filesystem::file_size(vombra::kEntryFilePath);
    }
    ~GeneratedDictionary() { std::filesystem::remove_all(folder_); }

    const std::string& LastHeadword() const { return lastHeadword_; }
    std::uintmax_t EntryBytes() const { return entryBytes_; }

private:
    std::filesystem::path folder_;
    std::string lastHeadword_;
    std::uintmax_t entryBytes_ = 0;
};

// A function-local static, so the files are generated once, on the first call, and removed at
// program exit. main calls it before any benchmark runs, so generating them is never timed.
GeneratedDictionary& Dictionary() {
    static GeneratedDictionary dictionary;
    return dictionary;
}

// The floor reads the whole file with one pread and counts only '\n' bytes, with no parsing. A
// last line without a line break is not counted.
std::size_t ReadAndCountLineBreaks(const char* path) {
    const int file = ::open(path, O_RDONLY);
    const off_t size = ::lseek(file, 0, SEEK_END);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    ::pread(file, bytes.data(), bytes.size(), 0);
    ::close(file);
    std::size_t breaks = 0;
    const char* position = bytes.data();
    const char* const end = position + bytes.size();
    // memchr returns null once no break is left, which ends the loop. Stepping past each found
    // break keeps it from being found again.
    while ((position = static_cast<const char*>(std::memchr(position, '\n', end - position)))) {
        ++breaks;
        ++position;
    }
    return breaks;
}

void LoadFloor(benchmark::State& state) {
    Dictionary();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndCountLineBreaks(vombra::kHeadwordFilePath));
        benchmark::DoNotOptimize(ReadAndCountLineBreaks(vombra::kEntryFilePath));
    }
}
BENCHMARK(LoadFloor)->Unit(benchmark::kMillisecond);

void LoadDictionaryFiles(benchmark::State& state) {
    Dictionary();
    for (auto _ : state) {
        vombra::LineList headwords;
        vombra::IndexedLineFile entries;
        vombra::LoadDictionaryFiles(headwords, entries);
        benchmark::DoNotOptimize(entries.Count());  // the whole entry file indexed
    }
}
BENCHMARK(LoadDictionaryFiles)->Unit(benchmark::kMillisecond);

// The file is loaded outside the timed loop, so only the search is measured.
void FindLastHeadword(benchmark::State& state) {
    vombra::LineList headwords;
    headwords.LoadFromFile(vombra::kHeadwordFilePath);
    const std::string& text = Dictionary().LastHeadword();
    for (auto _ : state) {
        benchmark::DoNotOptimize(vombra::FindHeadword(headwords, text));
    }
}
BENCHMARK(FindLastHeadword)->Unit(benchmark::kMicrosecond);

// Remembers each benchmark's time per iteration so that the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                // Aggregate rows such as means over repetitions are skipped. With repetitions,
                // each later iteration run overwrites the earlier time under the same name.
                seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

// Printing the entry size calls Dictionary(), which generates the files before any benchmark
// starts.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("dictionary: %d headwords, %.1f MB of entries\n", kHeadwords,
                static_cast<double>(Dictionary().EntryBytes()) / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio is printed only if both load benchmarks ran; a filter that leaves either one out
    // prints nothing. Both use milliseconds, so for example 120 over 40 prints 3.00x.
    if (reporter.seconds.count("LoadFloor") && reporter.seconds.count("LoadDictionaryFiles")) {
        std::printf("loading / floor: %.2fx\n",
                    reporter.seconds["LoadDictionaryFiles"] / reporter.seconds["LoadFloor"]);
    }
    benchmark::Shutdown();
    return 0;
}
