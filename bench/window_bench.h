// Shared pieces of the window benchmarks: the clock, the frame probe that tells when a page has
// been drawn, the page write that TWebBrowser uses, and the memory of a process tree.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace vombra::bench {

// Nanoseconds on the monotonic clock, which every process of the machine shares: a driver can
// subtract the moment it started a program from a moment that program reports.
inline std::int64_t MonotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Tells when the page's content has been drawn: the page waits for its next animation frame,
// then for a task after it (the frame has been produced by then), and says so by setting the
// document's title, which the view reports through titleChanged. A hidden view draws no
// frames, so the answer also waits for the window to be shown.
class FrameProbe : public QObject {
public:
    explicit FrameProbe(QWebEngineView& view)
        : view_(view) {
        connect(&view_, &QWebEngineView::titleChanged, this, [this](const QString& title) {
            if (title == expected_ && done_) {
                auto done = std::move(done_);
                done_ = nullptr;
                done();
            }
        });
    }

    // Calls `done` once the next frame after the page's current content has been drawn.
    void Request(std::function<void()> done) {
        expected_ = QStringLiteral("vombra-bench-frame-%1").arg(++count_);
        done_ = std::move(done);
        view_.page()->runJavaScript(
            QStringLiteral("requestAnimationFrame(function(){setTimeout(function(){"
                           "document.title='%1';},0);});")
                .arg(expected_));
    }

private:
    QWebEngineView& view_;
    QString expected_;
    std::function<void()> done_;
    int count_ = 0;
};

// Writes a whole page into the view's loaded document the way TWebBrowser::WritePage does
// (document.open, write, close in one script, the page as a JSON string literal) and calls
// `written` when the script has run.
inline void WritePage(QWebEngineView& view, const QString& html, std::function<void()> written) {
    const QByteArray array = QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact);
    const QString literal = QString::fromUtf8(array.mid(1, array.size() - 2));
    view.page()->runJavaScript(QStringLiteral("document.open();document.write(") + literal +
                                   QStringLiteral(");document.close();true"),
                               [written = std::move(written)](const QVariant&) { written(); });
}

// One process of a tree: what it is ("main", or the web engine's --type= such as "renderer",
// "gpu-process", "zygote") and its proportional set size in kB.
struct ProcessMemory {
    std::string kind;
    long pssKilobytes = 0;
};

namespace detail {

inline std::string ReadProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The parent of every process on the machine, by pid.
inline std::multimap<pid_t, pid_t> ChildrenOfEveryProcess() {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return children;
    }
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        const std::string stat = ReadProcFile(pid, "stat");
        // The command name in parentheses may hold spaces: the fields follow its last ')'.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        children.emplace(parent, pid);
    }
    ::closedir(proc);
    return children;
}

inline std::string ProcessKind(pid_t pid, pid_t root) {
    if (pid == root) {
        return "main";
    }
    const std::string commandLine = ReadProcFile(pid, "cmdline");
    const auto type = commandLine.find("--type=");
    if (type == std::string::npos) {
        return "other";
    }
    const auto end = commandLine.find('\0', type);
    return commandLine.substr(type + 7, end == std::string::npos ? end : end - type - 7);
}

}  // namespace detail

// The process and all its descendants (the web engine's helper processes), each with the
// proportional set size from its /proc/<pid>/smaps_rollup. Processes that a zygote forked keep
// its command line; they are the page renderers and are told apart as "renderer".
inline std::vector<ProcessMemory> ProcessTreeMemory(pid_t root) {
    const std::multimap<pid_t, pid_t> children = detail::ChildrenOfEveryProcess();
    std::vector<ProcessMemory> tree;
    std::vector<std::pair<pid_t, std::string>> pending{{root, ""}};  // with the parent's kind
    while (!pending.empty()) {
        const auto [pid, parentKind] = pending.back();
        pending.pop_back();
        ProcessMemory process{detail::ProcessKind(pid, root), 0};
        if (process.kind == "zygote" && parentKind == "zygote") {
            process.kind = "renderer";
        }
        std::istringstream rollup(detail::ReadProcFile(pid, "smaps_rollup"));
        for (std::string line; std::getline(rollup, line);) {
            if (line.rfind("Pss:", 0) == 0) {
                process.pssKilobytes += std::atol(line.c_str() + 4);
            }
        }
        tree.push_back(process);
        const auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            pending.emplace_back(it->second, process.kind);
        }
    }
    return tree;
}

// Prints the tree's memory for startup_bench: "pss_kb TOTAL", then "pss_kb.KIND KB" for each
// kind of process (summed when there are several of a kind).
inline void PrintProcessTreeMemory(pid_t root) {
    std::map<std::string, long> kinds;
    long total = 0;
    for (const ProcessMemory& process : ProcessTreeMemory(root)) {
        kinds[process.kind] += process.pssKilobytes;
        total += process.pssKilobytes;
    }
    std::printf("pss_kb %ld\n", total);
    for (const auto& [kind, kilobytes] : kinds) {
        std::printf("pss_kb.%s %ld\n", kind.c_str(), kilobytes);
    }
}

// What both start-up programs report once their first page is in the view: the moment it is
// written, the moment a frame with it is drawn, and one second later the memory of the process
// tree; then the program quits.
inline void ReportFirstPage(FrameProbe& probe) {
    std::printf("written_ns %lld\n", static_cast<long long>(MonotonicNanoseconds()));
    probe.Request([] {
        std::printf("painted_ns %lld\n", static_cast<long long>(MonotonicNanoseconds()));
        QTimer::singleShot(1000, [] {
            PrintProcessTreeMemory(::getpid());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
}

// The value at the fraction (0..1) of the sorted samples, by the nearest rank.
inline double Percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) {
        return 0;
    }
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

}  // namespace vombra::bench
