// Start-up of Vombra against the floor of its stack (a program that only renders one short page
// in a web view): the time from starting the process to the first entry drawn in the entry
// pane, and the memory of the whole process tree one second later. Each program runs several
// times, alternating, each run in a fresh working folder with the dictionary; medians are
// printed with their ratios.
//
//     startup_bench [--runs N] NAME=DICTIONARY_FOLDER...
//
// DICTIONARY_FOLDER holds Synonyms.ogl and Synonyms.uvs. The programs startup_vombra and
// startup_floor are taken from the driver's own folder.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/window_bench.h"

namespace {

using vombra::bench::Percentile;

constexpr double kTimeGoal = 1.3;
constexpr double kMemoryGoal = 1.15;
constexpr int kRunLimitMilliseconds = 120'000;

struct Run {
    double writtenMilliseconds = 0;
    double paintedMilliseconds = 0;
    double pssMegabytes = 0;
    std::map<std::string, double> pssMegabytesByKind;  // "main", "renderer", "gpu-process", ...
};

struct Samples {
    std::vector<double> written;
    std::vector<double> painted;
    std::vector<double> pss;
    std::map<std::string, std::vector<double>> pssByKind;

    void Add(const Run& run) {
        written.push_back(run.writtenMilliseconds);
        painted.push_back(run.paintedMilliseconds);
        pss.push_back(run.pssMegabytes);
        for (const auto& [kind, megabytes] : run.pssMegabytesByKind) {
            pssByKind[kind].push_back(megabytes);
        }
    }
};

[[noreturn]] void Fail(const QString& text) {
    std::fprintf(stderr, "startup_bench: %s\n", qPrintable(text));
    std::exit(1);
}

// A working folder as the program expects it: Synonyms/ with the dictionary, an empty CFiles/.
void PrepareWorkingFolder(const QString& folder, const QString& dictionary) {
    QDir root(folder);
    if (!root.mkdir("Synonyms") || !root.mkdir("CFiles")) {
        Fail("cannot prepare the working folder " + folder);
    }
    for (const char* name : {"Synonyms.ogl", "Synonyms.uvs"}) {
        if (!QFile::copy(dictionary + "/" + name, folder + "/Synonyms/" + name)) {
            Fail("cannot copy " + dictionary + "/" + name);
        }
    }
}

// Starts the program in a fresh working folder and reads the moments and memory it reports.
Run RunOnce(const QString& program, const QString& dictionary) {
    QTemporaryDir folder;
    if (!folder.isValid()) {
        Fail("cannot create a temporary folder");
    }
    PrepareWorkingFolder(folder.path(), dictionary);
    QProcess process;
    process.setWorkingDirectory(folder.path());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const std::int64_t start = vombra::bench::MonotonicNanoseconds();
    process.start(program, {});
    if (!process.waitForFinished(kRunLimitMilliseconds) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        Fail(program + " did not finish normally");
    }
    std::map<std::string, double> values;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2) {
            values[fields[0].toStdString()] = fields[1].toDouble();
        }
    }
    if (values.count("written_ns") == 0 || values.count("painted_ns") == 0 ||
        values.count("pss_kb") == 0) {
        Fail(program + " reported no figures");
    }
    Run run;
    run.writtenMilliseconds = (values["written_ns"] - static_cast<double>(start)) / 1e6;
    run.paintedMilliseconds = (values["painted_ns"] - static_cast<double>(start)) / 1e6;
    run.pssMegabytes = values["pss_kb"] / 1024;
    const std::string kindPrefix = "pss_kb.";
    for (const auto& [name, value] : values) {
        if (name.rfind(kindPrefix, 0) == 0) {
            run.pssMegabytesByKind[name.substr(kindPrefix.size())] = value / 1024;
        }
    }
    return run;
}

// The median memory of each kind of process, the kinds of both programs side by side. A kind
// missing from some runs counts as 0 MiB there.
void PrintMemoryByKind(const Samples& floor, const Samples& vombra, int runs) {
    std::set<std::string> kinds;
    for (const Samples* samples : {&floor, &vombra}) {
        for (const auto& [kind, values] : samples->pssByKind) {
            kinds.insert(kind);
        }
    }
    const auto median = [runs](const Samples& samples, const std::string& kind) {
        std::vector<double> values;
        if (const auto found = samples.pssByKind.find(kind); found != samples.pssByKind.end()) {
            values = found->second;
        }
        values.resize(static_cast<std::size_t>(runs), 0.0);
        return Percentile(values, 0.5);
    };
    std::printf("  PSS by process, medians (MiB)\n");
    for (const std::string& kind : kinds) {
        std::printf("    %-12s %14.1f %14.1f\n", kind.c_str(), median(floor, kind),
                    median(vombra, kind));
    }
}

void PrintRow(const char* name, const Samples& samples) {
    std::printf("  %-8s %14.0f %14.0f %14.1f\n", name, Percentile(samples.written, 0.5),
                Percentile(samples.painted, 0.5), Percentile(samples.pss, 0.5));
}

double Ratio(const std::vector<double>& program, const std::vector<double>& floor) {
    return Percentile(program, 0.5) / Percentile(floor, 0.5);
}

void Measure(const QString& name, const QString& dictionary, int runs) {
    const QString folder = QCoreApplication::applicationDirPath();
    Samples vombra;
    Samples floor;
    std::printf("dictionary %s (%s), %d runs each\n", qPrintable(name), qPrintable(dictionary),
                runs);
    for (int run = 1; run <= runs; ++run) {
        const Run floorRun = RunOnce(folder + "/startup_floor", dictionary);
        const Run vombraRun = RunOnce(folder + "/startup_vombra", dictionary);
        floor.Add(floorRun);
        vombra.Add(vombraRun);
        std::printf("  run %d: floor %.0f ms %.1f MiB, vombra %.0f ms %.1f MiB\n", run,
                    floorRun.paintedMilliseconds, floorRun.pssMegabytes,
                    vombraRun.paintedMilliseconds, vombraRun.pssMegabytes);
        std::fflush(stdout);
    }
    std::printf("  medians   written (ms)    drawn (ms)      PSS (MiB)\n");
    PrintRow("floor", floor);
    PrintRow("vombra", vombra);
    const double time = Ratio(vombra.painted, floor.painted);
    const double memory = Ratio(vombra.pss, floor.pss);
    std::printf("  ratio    %14.2f %14.2f %14.2f\n", Ratio(vombra.written, floor.written), time,
                memory);
    PrintMemoryByKind(floor, vombra, runs);
    std::printf("  goal: drawn %.2f <= %.2f %s, memory %.2f <= %.2f %s\n\n", time, kTimeGoal,
                time <= kTimeGoal ? "met" : "MISSED", memory, kMemoryGoal,
                memory <= kMemoryGoal ? "met" : "MISSED");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int runs = 5;
    if (arguments.size() >= 2 && arguments[0] == "--runs") {
        runs = arguments[1].toInt();
        arguments = arguments.mid(2);
    }
    if (runs < 1 || arguments.isEmpty()) {
        Fail("usage: startup_bench [--runs N] NAME=DICTIONARY_FOLDER...");
    }
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf('=');
        if (equals <= 0) {
            Fail("not NAME=DICTIONARY_FOLDER: " + argument);
        }
        Measure(argument.left(equals), argument.mid(equals + 1), runs);
    }
    return 0;
}
