// What a page costs the entry pane, without its widget: written (cleaned, bounded and parsed),
// laid out at the pane's width, its text mapped, and its first screen painted into an image.
// Each hostile and heavy page of the page fuzz target's seeds (and a 50 MB line made here) is
// measured beside the costliest real entry of the four dictionaries and a one-line entry, in
// the same run; the summary at the end gives each page's cost as a multiple of theirs. The goal:
// no page costs more than twice the costliest real entry.
//     build/bench/page_bench [--benchmark_filter=REGEX]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "dictionary/codepage.h"
#include "dictionary/entrypage.h"
#include "dictionary/linelist.h"
#include "page/pagecontainer_p.h"
#include "page/pagedocument_p.h"
#include "page/pagetextmap_p.h"

namespace vombra {
namespace {

// The pane's size in the main window, about.
constexpr int kPaneWidth = 600;
constexpr int kPaneHeight = 480;
// The longest entries of each dictionary that are measured to find the costliest.
constexpr int kCandidatesPerDictionary = 20;
// Each measured as often, its fastest kept: the machine may be busy.
constexpr int kMeasuresPerCandidate = 3;
constexpr const char* kDictionaries[] = {"ru", "uk", "bg", "en"};

constexpr const char* kCostliestName = "costliest real entry";
constexpr const char* kOneLineName = "one-line entry";

struct Page {
    std::string name;
    QString html;
};

// The processor seconds of each step of one page's write, layout, text map and paint.
struct StepTimes {
    double write = 0;
    double layout = 0;
    double textMap = 0;
    double paint = 0;

    double Total() const { return write + layout + textMap + paint; }
};

// Processor time, not wall time: the machine may be shared, and a page is laid out by one
// thread.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The pane's work on a page, step by step, with one container for every page, as the pane
// keeps one.
StepTimes ShowPage(const QString& html) {
    static PageContainer container;
    static QImage screen(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
    StepTimes times;
    const double start = ThreadSeconds();
    const litehtml::document::ptr document = CreatePageDocument(html, container);
    const double written = ThreadSeconds();
    container.SetClientWidth(kPaneWidth);
    document->render(kPaneWidth);
    const double laidOut = ThreadSeconds();
    PageTextMap map;
    map.Build(document->root());
    const double mapped = ThreadSeconds();
    {
        QPainter painter(&screen);
        painter.fillRect(screen.rect(), Qt::white);
        const litehtml::position clip(0, 0, kPaneWidth, kPaneHeight);
        document->draw(DrawingContext(painter), 0, 0, &clip);
    }
    const double painted = ThreadSeconds();
    times.write = written - start;
    times.layout = laidOut - written;
    times.textMap = mapped - laidOut;
    times.paint = painted - mapped;
    return times;
}

// A headword for the report.
std::string Utf8(const std::string& ansi) {
    return QString::fromStdU16String(AnsiToUtf16(ansi)).toStdString();
}

// The page that the main window writes for an entry of a dictionary.
QString EntryPage(const std::string& entry, const std::string& headword) {
    const std::string page = ComposeEntryPage(PageHeaderText(), entry, headword, PageFooterText());
    return QString::fromStdU16String(AnsiToUtf16(page));
}

// The real entry that costs most among the longest of the four dictionaries, and the shortest
// entry of them all.
std::pair<Page, Page> RealEntries() {
    Page costliest{kCostliestName, {}};
    Page oneLine{kOneLineName, {}};
    double highest = -1;
    std::size_t shortest = std::string::npos;
    for (const char* code : kDictionaries) {
        const std::string folder = std::string(VOMBRA_DICTIONARIES_FOLDER) + "/" + code + "/";
        LineList headwords;
        LineList entries;
        headwords.LoadFromFile(folder + "Synonyms.ogl");
        entries.LoadFromFile(folder + "Synonyms.uvs");
        std::vector<int> rows;
        for (int row = 0; row < entries.Count() && row < headwords.Count(); ++row) {
            rows.push_back(row);
            const std::size_t length = entries.At(row).size();
            if (length > 0 && length < shortest) {
                shortest = length;
                oneLine.name =
                    std::string(kOneLineName) + " (" + code + " " + Utf8(headwords.Get(row)) + ")";
                oneLine.html = EntryPage(entries.Get(row), headwords.Get(row));
            }
        }
        const auto longer = [&](int a, int b) {
            return entries.At(a).size() > entries.At(b).size();
        };
        const std::size_t candidates = std::min<std::size_t>(rows.size(), kCandidatesPerDictionary);
        std::partial_sort(rows.begin(), rows.begin() + static_cast<long>(candidates), rows.end(),
                          longer);
        for (std::size_t candidate = 0; candidate < candidates; ++candidate) {
            const int row = rows[candidate];
            const QString html = EntryPage(entries.Get(row), headwords.Get(row));
            double cost = ShowPage(html).Total();
            for (int repeat = 0; repeat < kMeasuresPerCandidate; ++repeat) {
                cost = std::min(cost, ShowPage(html).Total());
            }
            if (cost > highest) {
                highest = cost;
                costliest.name = std::string(kCostliestName) + " (" + code + " " +
                                 Utf8(headwords.Get(row)) + ", " +
                                 std::to_string(entries.At(row).size()) + " bytes)";
                costliest.html = html;
            }
        }
    }
    return {costliest, oneLine};
}

// Every page of the page fuzz target's seeds: the hostile and heavy pages and the slow ones
// it found, as the fuzz target takes them (UTF-8).
std::vector<Page> SeedPages() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VOMBRA_PAGE_SEEDS_FOLDER)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<Page> pages;
    for (const std::filesystem::path& file : files) {
        std::ifstream stream(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
        pages.push_back({file.filename().string(),
                         QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))});
    }
    return pages;
}

// One paragraph of 50 MB on one line: too large to keep among the seeds.
Page FiftyMegabyteLine() {
    constexpr qsizetype kBytes = 50 * 1000 * 1000;
    QString html;
    html.reserve(kBytes + 8);
    html += QStringLiteral("<p>");
    const QString word = QStringLiteral("word ");
    while (html.size() < kBytes) {
        html += word;
    }
    html += QStringLiteral("</p>");
    return {"50 MB line (generated)", html};
}

void MeasurePage(benchmark::State& state, const QString& html) {
    StepTimes sum;
    for (auto _ : state) {
        const StepTimes times = ShowPage(html);
        sum.write += times.write;
        sum.layout += times.layout;
        sum.textMap += times.textMap;
        sum.paint += times.paint;
    }
    const auto average = benchmark::Counter::kAvgIterations;
    state.counters["write_ms"] = benchmark::Counter(sum.write * 1e3, average);
    state.counters["layout_ms"] = benchmark::Counter(sum.layout * 1e3, average);
    state.counters["textmap_ms"] = benchmark::Counter(sum.textMap * 1e3, average);
    state.counters["paint_ms"] = benchmark::Counter(sum.paint * 1e3, average);
}

// Prints the runs as the console does, and at the end each page's processor time as a multiple
// of the costliest real entry's and the one-line entry's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) {
                milliseconds_.emplace_back(
                    PageName(run), run.GetAdjustedCPUTime() /
                                       benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3);
            }
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const double costliest = Find(kCostliestName);
        const double oneLine = Find(kOneLineName);
        if (costliest <= 0 || oneLine <= 0) {
            std::printf("\nThe ratios need both real entries in the run.\n");
            return;
        }
        std::printf("\n%-60s %12s %14s %12s\n", "page", "cpu ms", "x costliest", "x one-line");
        for (const auto& [name, ms] : milliseconds_) {
            std::printf("%-60s %12.3f %14.2f %12.1f%s\n", name.c_str(), ms, ms / costliest,
                        ms / oneLine, ms > 2 * costliest ? "  over the goal of 2x" : "");
        }
    }

private:
    // "Page/NAME": NAME.
    static std::string PageName(const Run& run) {
        std::string name = run.run_name.function_name;
        return name.substr(name.find('/') + 1);
    }

    double Find(const char* prefix) const {
        for (const auto& [name, ms] : milliseconds_) {
            if (name.rfind(prefix, 0) == 0) {
                return ms;
            }
        }
        return 0;
    }

    std::vector<std::pair<std::string, double>> milliseconds_;
};

void RegisterPages() {
    auto [costliest, oneLine] = RealEntries();
    std::vector<Page> pages{std::move(costliest), std::move(oneLine)};
    for (Page& page : SeedPages()) {
        pages.push_back(std::move(page));
    }
    pages.push_back(FiftyMegabyteLine());
    for (Page& page : pages) {
        benchmark::RegisterBenchmark(("Page/" + page.name).c_str(), [html = std::move(page.html)](
                                                                        benchmark::State& state) {
            MeasurePage(state, html);
        })->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace vombra

int main(int argc, char** argv) {
    // Fonts need an application; the offscreen platform needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    vombra::RegisterPages();
    vombra::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
