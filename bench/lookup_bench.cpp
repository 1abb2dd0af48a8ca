// Latency from a later start, `Vombra --lookup WORD`, to the word's entry painted in the window
// that runs, against the same lookup made inside the window (the path of a double-click once
// its 100 ms timer has fired). The window is the real main window in this process, serving
// requests as the program does; the later start is the real program.
//
//     lookup_bench VOMBRA_BINARY [DICTIONARY_FOLDER] [--samples N]
//     lookup_bench --launcher LAUNCHER [DICTIONARY_FOLDER] [--samples N]
//
// With --launcher the later start is the installed launcher, `vombra WORD`, which hands the word
// over through its Qt-free sender; its working folder is this window's (XDG_DATA_HOME is set
// for it).
//
// Without a dictionary folder a made-up dictionary of 5000 headwords is used. Each sample
// starts from a settled window and changes the entry; the two kinds of sample alternate, so
// that both see the same load of the machine.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/window_bench.h"
#include "dictionary/codepage.h"
#include "lookup/singlewindow.h"
#include "mainform/mainform.h"
#include "toolkit/webbrowser.h"
#include "vombra.h"
#include "wbpopup/wbpopup.h"

namespace {

using vombra::bench::Fail;
using vombra::bench::MonotonicNanoseconds;
using vombra::bench::Percentile;
using vombra::bench::RunEventsFor;
using vombra::bench::WaitFor;

constexpr int kWarmUpSamples = 3;
constexpr int kSettleMilliseconds = 100;
constexpr int kMadeUpHeadwords = 5000;

void Settle() {
    RunEventsFor(kSettleMilliseconds);
}

void WriteMadeUpDictionary(const QString& folder) {
    std::ofstream headwords((folder + "/Synonyms.ogl").toStdString(), std::ios::binary);
    std::ofstream entries((folder + "/Synonyms.uvs").toStdString(), std::ios::binary);
    for (int i = 0; i < kMadeUpHeadwords; ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "WORD%05d", i);
        headwords << word << "\r\n";
        entries << word << "<div class=\"s\">";
        for (int j = 1; j <= 40; ++j) {
            entries << "synonym" << (i + j) % kMadeUpHeadwords << (j < 40 ? ", " : "");
        }
        entries << "</div>\r\n";
    }
}

struct Latency {
    std::vector<double> drawn;  // ms until the entry has been painted

    void Report(const char* name) const {
        std::printf("%-22s median %7.1f ms   p10 %7.1f   p90 %7.1f   (%zu samples)\n", name,
                    Percentile(drawn, 0.5), Percentile(drawn, 0.1), Percentile(drawn, 0.9),
                    drawn.size());
    }
};

class Bench {
public:
    Bench(QString binary, bool launcher, const QString& dictionary)
        : binary_(std::move(binary))
        , launcher_(launcher)
        , working_(QDir(folder_.path()).canonicalPath() + "/vombra") {
        const QDir folder(working_);
        if (!folder_.isValid() || !QDir().mkdir(working_) || !folder.mkdir("Synonyms") ||
            !folder.mkdir("CFiles")) {
            Fail("cannot prepare a working folder");
        }
        if (dictionary.isEmpty()) {
            WriteMadeUpDictionary(working_ + "/Synonyms");
        }
        for (const char* name : {"Synonyms.ogl", "Synonyms.uvs"}) {
            if (!dictionary.isEmpty() &&
                !QFile::copy(dictionary + "/" + name, working_ + "/Synonyms/" + name)) {
                Fail("cannot copy " + dictionary + "/" + name);
            }
        }
        QDir::setCurrent(working_);
    }

    ~Bench() { form_.reset(); }

    void Start(vombra::SingleWindow& singleWindow) {
        if (singleWindow.HandOver() || singleWindow.Listen()) {
            Fail("another window serves this folder");
        }
        form_ = std::make_unique<vombra::TForm1>();
        auto& form = *form_;
        probe_ = new vombra::bench::PaintProbe(*form.Emb->viewport());
        WaitFor("the first paint", [&](auto done) {
            probe_->Request(done);
            form.ShowMainWindow();
            singleWindow.Serve(vombra::ServedWindow(form));
        });
        std::printf("window: entry pane %dx%d, %d headwords\n", form.Emb->width(),
                    form.Emb->height(), form.Headwords->Count());
    }

    void Run(int samples) {
        const std::vector<QString> words = ChooseWords(2 * (samples + kWarmUpSamples));
        for (int i = 0; i < samples + kWarmUpSamples; ++i) {
            const bool measured = i >= kWarmUpSamples;
            const QString& handed = words[static_cast<std::size_t>(2 * i)];
            const QString& inWindow = words[static_cast<std::size_t>(2 * i + 1)];
            Measure(handed, measured ? &handOver_ : nullptr, [&] { StartLookup(handed); });
            FinishLookup(measured);
            Measure(inWindow, measured ? &inWindow_ : nullptr,
                    [&] { form_->LookUp(vombra::Utf16ToAnsi(inWindow.toStdU16String())); });
        }
        handOver_.Report(launcher_ ? "vombra WORD" : "Vombra --lookup WORD");
        inWindow_.Report("in-window lookup");
        std::printf("%-22s median %7.1f ms   p90 %7.1f\n", "later start's run time",
                    Percentile(runTimes_, 0.5), Percentile(runTimes_, 0.9));
        std::printf("difference of medians: %.1f ms, ratio %.2f\n",
                    Percentile(handOver_.drawn, 0.5) - Percentile(inWindow_.drawn, 0.5),
                    Percentile(handOver_.drawn, 0.5) / Percentile(inWindow_.drawn, 0.5));
    }

private:
    // Headwords spread over the list, in small letters, each on another row than the one
    // before it.
    std::vector<QString> ChooseWords(int wanted) const {
        std::vector<QString> words;
        const int count = form_->Headwords->Count();
        for (int i = 0; i < wanted; ++i) {
            const int row = static_cast<int>(1 + static_cast<long long>(count - 2) * i /
                                                     std::max(1, wanted - 1));
            words.push_back(
                QString::fromStdU16String(vombra::AnsiToUtf16(form_->Headwords->Get(row)))
                    .toLower());
        }
        return words;
    }

    void StartLookup(const QString& word) {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (launcher_) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_DATA_HOME", QFileInfo(working_).path());
            process_->setProcessEnvironment(environment);
        }
        processStart_ = MonotonicNanoseconds();
        process_->start(binary_, launcher_ ? QStringList{word} : QStringList{"--lookup", word});
    }

    // Waits for the later start to end, so that it weighs on no other sample.
    void FinishLookup(bool measured) {
        WaitFor("the later start's end", [&](auto done) {
            if (process_->state() == QProcess::NotRunning) {
                done();
                return;
            }
            QObject::connect(process_.get(), &QProcess::finished, done);
        });
        const std::int64_t ended = MonotonicNanoseconds();
        if (process_->exitStatus() != QProcess::NormalExit || process_->exitCode() != 0) {
            Fail("the later start failed");
        }
        if (measured) {
            runTimes_.push_back(static_cast<double>(ended - processStart_) / 1e6);
        }
    }

    template <typename Action>
    void Measure(const QString& word, Latency* latency, Action action) {
        Settle();
        auto& form = *form_;
        // The settled window paints its pane again only for the new entry.
        std::int64_t start = 0;
        std::int64_t drawn = 0;
        WaitFor("the entry's paint", [&](auto done) {
            probe_->Request([&, done] {
                drawn = MonotonicNanoseconds();
                done();
            });
            start = MonotonicNanoseconds();
            action();
        });
        if (form.ComboBox1->currentText() != word) {
            Fail("the box shows \"" + form.ComboBox1->currentText() + "\" instead of \"" + word +
                 "\"");
        }
        if (latency != nullptr) {
            latency->drawn.push_back(static_cast<double>(drawn - start) / 1e6);
        }
    }

    QString binary_;
    bool launcher_;
    QTemporaryDir folder_;
    QString working_;
    std::unique_ptr<vombra::TForm1> form_;
    vombra::bench::PaintProbe* probe_ = nullptr;
    std::unique_ptr<QProcess> process_;
    std::int64_t processStart_ = 0;
    Latency handOver_;
    Latency inWindow_;
    std::vector<double> runTimes_;
};

}  // namespace

int main(int argc, char** argv) {
    vombra::InitializeWbPopup();
    QApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    int samples = 20;
    const auto option = arguments.indexOf("--samples");
    if (option >= 0 && option + 1 < arguments.size()) {
        samples = std::max(1, arguments[option + 1].toInt());
        arguments.remove(option, 2);
    }
    const bool launcher = arguments.removeOne("--launcher");
    if (arguments.isEmpty()) {
        Fail("usage: lookup_bench [--launcher] VOMBRA_BINARY [DICTIONARY_FOLDER] [--samples N]");
    }
    {
        // Both found before the bench moves into its working folder.
        const QString binary = QFileInfo(arguments[0]).absoluteFilePath();
        const QString dictionary =
            arguments.size() > 1 ? QFileInfo(arguments[1]).absoluteFilePath() : QString();
        Bench bench(binary, launcher, dictionary);
        // Made in the window's working folder, which names its socket, as the program is.
        char name[] = "Vombra";
        char* plainArguments[] = {name, nullptr};
        vombra::SingleWindow singleWindow(1, plainArguments);
        bench.Start(singleWindow);
        bench.Run(samples);
    }
    vombra::FinalizeWbPopup();
    return 0;
}
