// Shared pieces of the window benchmarks: the clock, the frame probe that tells when a page has
// been drawn, the page write that TWebBrowser uses, and the memory of a process tree.
#pragma once

#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QString>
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

// The proportional set size (kB) of the process and all its descendants, from each one's
// /proc/<pid>/smaps_rollup: the web engine's helper processes count with the program.
inline long ProcessTreePssKilobytes(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0) {
                continue;
            }
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string line;
            std::getline(stat, line);
            // The command name in parentheses may hold spaces: the fields follow its last ')'.
            const auto close = line.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream fields(line.substr(close + 2));
            char state = 0;
            pid_t parent = 0;
            fields >> state >> parent;
            children.emplace(parent, pid);
        }
        ::closedir(proc);
    }
    long total = 0;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string line; std::getline(rollup, line);) {
            if (line.rfind("Pss:", 0) == 0) {
                total += std::atol(line.c_str() + 4);
            }
        }
        const auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            pending.push_back(it->second);
        }
    }
    return total;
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
