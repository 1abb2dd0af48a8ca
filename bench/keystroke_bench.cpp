// Latency from a key in the search box to the new entry painted in the entry pane, on the real
// main window with a large dictionary, against the floor: the headword and a few lines shown in
// a bare label of the pane's size, timed the same way.
//
//     keystroke_bench DICTIONARY_FOLDER [--prefixes N]
//
// Prefixes of headwords from across the whole list are typed, one at a time: the box is given
// all of the prefix but its last letter without a search (as if typed earlier and already
// shown), then the last letter is pressed as a real key event. Each key thus starts from a
// settled window and changes the entry, so every sample is one search and one page. The floor
// shows the same headword right after each sample, so that both see the same load of the
// machine.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "bench/window_bench.h"
#include "dictionary/codepage.h"
#include "dictionary/headwords.h"
#include "mainform/mainform.h"
#include "toolkit/application.h"
#include "toolkit/webbrowser.h"
#include "wbpopup/wbpopup.h"

namespace {

using vombra::bench::Fail;
using vombra::bench::MonotonicNanoseconds;
using vombra::bench::Percentile;
using vombra::bench::RunEventsFor;
using vombra::bench::WaitFor;

constexpr double kMedianGoal = 1.25;
constexpr double kFirstKeyGoal = 1.2;
constexpr int kWarmUpSamples = 10;
// Time given to the windows before each sample, so that no repaint left over from the one
// before falls into it; plus a random part of up to one frame (60 Hz), so that the samples
// start at every phase of the screen's refresh alike, and a fixed rhythm cannot make one side
// wait longer than the other every time.
constexpr int kSettleMilliseconds = 60;
constexpr int kFrameMilliseconds = 17;

// Runs the event loop for a while: the windows finish what is pending.
void Settle() {
    static std::mt19937 random(20261215);
    std::uniform_int_distribution<int> phase(0, kFrameMilliseconds - 1);
    RunEventsFor(kSettleMilliseconds + phase(random));
}

struct Sample {
    QString prefix;  // as typed
    int row = 0;     // the headword it selects
};

// Prefixes of 2 to 6 letters of headwords spread evenly over the list, typed in small letters,
// each selecting another row than the one before it.
std::vector<Sample> ChoosePrefixes(const vombra::LineList& headwords, int wanted) {
    std::vector<Sample> samples;
    int previousRow = 0;  // the start-up shows row 0
    for (int i = 0; i < wanted; ++i) {
        const int source = static_cast<int>(static_cast<long long>(headwords.Count() - 1) * i /
                                            std::max(1, wanted - 1));
        const std::string headword = headwords.Get(source);
        const std::string prefix =
            headword.substr(0, std::min<std::size_t>(2 + i % 5, headword.size()));
        const QString typed = QString::fromStdU16String(vombra::AnsiToUtf16(prefix)).toLower();
        const int row =
            vombra::FindHeadword(headwords, vombra::Utf16ToAnsi(typed.toStdU16String()));
        const bool typeable = !typed.isEmpty() && typed.back().unicode() < 0x80 &&
                              typed.back().isPrint() && !typed.back().isSpace();
        if (row < 0 || row == previousRow || !typeable) {
            continue;
        }
        samples.push_back({typed, row});
        previousRow = row;
    }
    return samples;
}

// What the floor shows for the row: the headword and a few lines.
QString FloorText(const vombra::LineList& headwords, int row) {
    return QString::fromStdU16String(vombra::AnsiToUtf16(headwords.Get(row))) +
           QStringLiteral(
               "\nleave, desert, quit, forsake, drop, give up\n"
               "abandonment, desertion, dereliction");
}

struct Latency {
    std::vector<double> written;  // ms until the text is in the widget (the key handled)
    std::vector<double> drawn;    // ms until it has been painted

    void Add(std::int64_t start, std::int64_t written, std::int64_t drawn) {
        this->written.push_back(static_cast<double>(written - start) / 1e6);
        this->drawn.push_back(static_cast<double>(drawn - start) / 1e6);
    }
};

class Bench {
public:
    explicit Bench(const QString& dictionary) {
        if (!folder_.isValid() || !QDir(folder_.path()).mkdir("Synonyms") ||
            !QDir(folder_.path()).mkdir("CFiles")) {
            Fail("cannot prepare a working folder");
        }
        for (const char* name : {"Synonyms.ogl", "Synonyms.uvs"}) {
            if (!QFile::copy(dictionary + "/" + name, folder_.path() + "/Synonyms/" + name)) {
                Fail("cannot copy " + dictionary + "/" + name);
            }
        }
        QDir::setCurrent(folder_.path());
    }

    ~Bench() {
        delete floor_;
        form_.reset();
    }

    void Start() {
        form_ = std::make_unique<vombra::TForm1>();
        auto& form = *form_;
        formProbe_ = new vombra::bench::PaintProbe(*form.Emb->viewport());
        WaitFor("the first paint", [&](auto done) {
            formProbe_->Request(done);
            form.ShowMainWindow();
            form.move(0, 0);
        });

        floor_ = new QLabel();
        floor_->setTextFormat(Qt::PlainText);
        floor_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        floor_->resize(form.Emb->size());
        floor_->move(form.frameGeometry().width() + 10, 0);
        floorProbe_ = new vombra::bench::PaintProbe(*floor_);
        floor_->show();
        if (!QTest::qWaitForWindowExposed(floor_) || !QTest::qWaitForWindowExposed(&form)) {
            Fail("the windows are not on the screen");
        }
        std::printf("window: entry pane %dx%d, %d headwords\n", form.Emb->width(),
                    form.Emb->height(), form.Headwords->Count());
    }

    void Run(int wanted) {
        const std::vector<Sample> samples = ChoosePrefixes(*form_->Headwords, wanted);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const bool measured = i >= kWarmUpSamples;
            TypeLastLetter(samples[i], i == 0     ? &firstLatency_
                                       : measured ? &vombraLatency_
                                                  : nullptr);
            ShowFloorText(FloorText(*form_->Headwords, samples[i].row),
                          measured ? &floorLatency_ : nullptr);
        }
        Report();
    }

private:
    // Gives the box all of the prefix but its last letter (programmatic: no search), then
    // presses the last letter, which writes the page before it returns, and waits for the
    // paint.
    void TypeLastLetter(const Sample& sample, Latency* latency) {
        auto& form = *form_;
        QLineEdit* edit = form.ComboBox1->lineEdit();
        edit->setText(sample.prefix.chopped(1));
        Settle();
        std::int64_t start = 0;
        std::int64_t written = 0;
        std::int64_t drawn = 0;
        WaitFor("the entry's paint", [&](auto done) {
            formProbe_->Request([&, done] {
                drawn = MonotonicNanoseconds();
                done();
            });
            start = MonotonicNanoseconds();
            QTest::keyClick(edit, sample.prefix.back().toLatin1());
            written = MonotonicNanoseconds();
        });
        if (form.StringGrid1->Model().Row() != sample.row) {
            Fail(QStringLiteral("\"%1\" selected row %2 instead of %3 (box: \"%4\")")
                     .arg(sample.prefix)
                     .arg(form.StringGrid1->Model().Row())
                     .arg(sample.row)
                     .arg(edit->text()));
        }
        if (latency != nullptr) {
            latency->Add(start, written, drawn);
        }
    }

    void ShowFloorText(const QString& text, Latency* latency) {
        Settle();
        std::int64_t start = 0;
        std::int64_t written = 0;
        std::int64_t drawn = 0;
        WaitFor("the floor's paint", [&](auto done) {
            floorProbe_->Request([&, done] {
                drawn = MonotonicNanoseconds();
                done();
            });
            start = MonotonicNanoseconds();
            floor_->setText(text);
            written = MonotonicNanoseconds();
        });
        if (latency != nullptr) {
            latency->Add(start, written, drawn);
        }
    }

    void Report() const {
        std::printf("%zu keys measured (after %d warm-up keys)\n", vombraLatency_.drawn.size(),
                    kWarmUpSamples);
        std::printf("             written median   p95  painted median   p95   (ms)\n");
        for (const auto& [name, latency] :
             {std::pair{"vombra", &vombraLatency_}, std::pair{"floor", &floorLatency_}}) {
            std::printf("  %-8s %14.2f %7.2f %14.2f %7.2f\n", name,
                        Percentile(latency->written, 0.5), Percentile(latency->written, 0.95),
                        Percentile(latency->drawn, 0.5), Percentile(latency->drawn, 0.95));
        }
        const double written =
            Percentile(vombraLatency_.written, 0.5) / Percentile(floorLatency_.written, 0.5);
        const double drawn =
            Percentile(vombraLatency_.drawn, 0.5) / Percentile(floorLatency_.drawn, 0.5);
        std::printf("  ratio of medians: written %.2f, painted %.2f\n", written, drawn);
        // The first key after the start-up, against the later ones.
        const double first = firstLatency_.drawn.front();
        const double later = Percentile(vombraLatency_.drawn, 0.5);
        std::printf(
            "  first key after start: painted %.2f ms, %.2f x the later median (goal %.1f) %s\n",
            first, first / later, kFirstKeyGoal, first / later <= kFirstKeyGoal ? "met" : "MISSED");
        std::printf("  goal: painted median %.2f <= %.2f %s\n", drawn, kMedianGoal,
                    drawn <= kMedianGoal ? "met" : "MISSED");
        std::fflush(stdout);
    }

    QTemporaryDir folder_;
    std::unique_ptr<vombra::TForm1> form_;
    vombra::bench::PaintProbe* formProbe_ = nullptr;
    QLabel* floor_ = nullptr;
    vombra::bench::PaintProbe* floorProbe_ = nullptr;
    Latency firstLatency_;
    Latency vombraLatency_;
    Latency floorLatency_;
};

}  // namespace

int main(int argc, char** argv) {
    vombra::InitializeWbPopup();
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    int prefixes = 300;
    if (arguments.size() == 3 && arguments[1] == "--prefixes") {
        prefixes = arguments[2].toInt();
    } else if (arguments.size() != 1) {
        Fail("usage: keystroke_bench DICTIONARY_FOLDER [--prefixes N]");
    }
    vombra::Application::SetReportSink(
        [](const QString&, const QString& text) { Fail("the window reported: " + text); });
    const QString dictionary = QDir(arguments[0]).absolutePath();
    Bench bench(dictionary);
    bench.Start();
    bench.Run(prefixes);
    vombra::FinalizeWbPopup();
    return 0;
}
