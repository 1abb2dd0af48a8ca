// What a stemmed hand-over costs: the first, which loads the Hunspell dictionary of the
// language, and the later ones, against a hand-over whose text a headword begins with.
// Run against the dictionaries that the build makes:
//     build/bench/wordforms_bench
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unicode/unistr.h>

#include "dictionary/codepage.h"
#include "dictionary/language.h"
#include "lookup/wordforms.h"

namespace vombra {
namespace {

struct Language {
    const char* code;
    const char* inflected;  // UTF-8; found by its stem
    const char* asItIs;     // UTF-8; a headword begins with it
};

constexpr Language kLanguages[] = {
    {"ru", "красивыми", "красивый"},
    {"uk", "красивими", "красивий"},
    {"bg", "красивите", "красив"},
    {"en", "happier", "happy"},
};

std::string Ansi(const char* utf8) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    return Utf16ToAnsi(std::u16string_view(text.getBuffer(), text.length()));
}

std::string Folder(const Language& language) {
    return std::string(VOMBRA_DICTIONARIES_FOLDER) + "/" + language.code + "/";
}

const LineList& Headwords(const Language& language) {
    static std::map<std::string, LineList> lists;
    LineList& list = lists[language.code];
    if (list.Count() == 0) {
        list.LoadFromFile(Folder(language) + "Synonyms.ogl");
    }
    return list;
}

double ResidentMegabytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// The record read and Hunspell loaded, then the lookup, as on a window's first hand-over.
void BM_FirstStemmedHandOver(benchmark::State& state) {
    const Language& language = kLanguages[state.range(0)];
    const LineList& headwords = Headwords(language);
    const std::string text = Ansi(language.inflected);
    double grown = 0;
    for (auto _ : state) {
        const double before = ResidentMegabytes();
        std::unique_ptr<WordForms> forms;
        const std::string found = HandOverText(headwords, text, [&] {
            forms = WordForms::Load(ReadDictionaryLanguage(Folder(language) + "Synonyms.lang"));
            return forms.get();
        });
        // Later iterations reuse the memory that the first one freed.
        grown = std::max(grown, ResidentMegabytes() - before);
        if (found == text) {
            state.SkipWithError("the stem was not found");
        }
    }
    state.SetLabel(language.code);
    state.counters["resident_MB"] = grown;
}

void BM_LaterStemmedHandOver(benchmark::State& state) {
    const Language& language = kLanguages[state.range(0)];
    const LineList& headwords = Headwords(language);
    const std::unique_ptr<WordForms> forms =
        WordForms::Load(ReadDictionaryLanguage(Folder(language) + "Synonyms.lang"));
    const std::string text = Ansi(language.inflected);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HandOverText(headwords, text, [&] { return forms.get(); }));
    }
    state.SetLabel(language.code);
}

void BM_HandOverFoundAsItIs(benchmark::State& state) {
    const Language& language = kLanguages[state.range(0)];
    const LineList& headwords = Headwords(language);
    const std::string text = Ansi(language.asItIs);
    for (auto _ : state) {
        benchmark::DoNotOptimize(HandOverText(headwords, text, [] { return nullptr; }));
    }
    state.SetLabel(language.code);
}

BENCHMARK(BM_FirstStemmedHandOver)->DenseRange(0, 3)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LaterStemmedHandOver)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandOverFoundAsItIs)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vombra

BENCHMARK_MAIN();
