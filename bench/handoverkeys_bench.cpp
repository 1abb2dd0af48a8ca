// Keys pressed in the search box while the first stemmed hand-over loads Hunspell: the latency
// from each key to its entry painted, on the real main window serving requests as the program
// does, against the time that the load takes (what a key waited while the load ran on the
// window's thread).
//
//     handoverkeys_bench DICTIONARY_FOLDER [WORD]
//
// The folder holds a dictionary with its language record (the Ukrainian one, whose Hunspell
// dictionary is the largest, by default); WORD, in UTF-8, is handed over through the window's
// socket and must be found only by its stem ("красивими" by default). The keys are posted to
// the search box as the system delivers them, one at a time, each once the one before it has
// been painted and a short pause has passed, until the hand-over's entry is shown. Each key
// selects all of the box and types a letter, the two letters in turn, so that every key changes
// the entry.
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/window_bench.h"
#include "dictionary/codepage.h"
#include "lookup/handover.h"
#include "lookup/request.h"
#include "lookup/singlewindow.h"
#include "lookup/windowpath.h"
#include "lookup/wordforms.h"
#include "mainform/mainform.h"
#include "toolkit/application.h"
#include "toolkit/webbrowser.h"
#include "vombra.h"
#include "wbpopup/wbpopup.h"

namespace {

using vombra::bench::Fail;
using vombra::bench::MonotonicNanoseconds;
using vombra::bench::Percentile;
using vombra::bench::RunEventsFor;
using vombra::bench::WaitFor;

constexpr double kGoalMilliseconds = 50;
// Between keys: a fast typist's pace.
constexpr int kPauseMilliseconds = 20;

double Milliseconds(std::int64_t from, std::int64_t to) {
    return static_cast<double>(to - from) / 1e6;
}

// Calls `handled` when a key with text reaches the watched widget, before the widget takes it.
class KeyWatch : public QObject {
public:
    KeyWatch(QWidget& widget, std::function<void()> handled)
        : QObject(&widget)
        , handled_(std::move(handled)) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            !static_cast<QKeyEvent*>(event)->text().isEmpty() &&
            static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
            handled_();
        }
        return false;
    }

private:
    std::function<void()> handled_;
};

class Bench {
public:
    explicit Bench(const QString& dictionary) {
        const QDir folder(folder_.path());
        if (!folder_.isValid() || !folder.mkdir("Synonyms") || !folder.mkdir("CFiles")) {
            Fail("cannot prepare a working folder");
        }
        for (const char* name : {"Synonyms.ogl", "Synonyms.uvs", "Synonyms.lang"}) {
            if (!QFile::copy(dictionary + "/" + name, folder_.path() + "/Synonyms/" + name)) {
                Fail("cannot copy " + dictionary + "/" + name);
            }
        }
        QDir::setCurrent(folder_.path());
    }

    ~Bench() {
        if (handOver_.joinable()) {
            handOver_.join();
        }
        form_.reset();
    }

    void Start(vombra::SingleWindow& singleWindow) {
        if (singleWindow.HandOver() || singleWindow.Listen()) {
            Fail("another window serves this folder");
        }
        form_ = std::make_unique<vombra::TForm1>();
        auto& form = *form_;
        probe_ = new vombra::bench::PaintProbe(*form.Emb->viewport());
        new KeyWatch(*form.ComboBox1->lineEdit(), [this] { KeyHandled(); });
        WaitFor("the first paint", [&](auto done) {
            probe_->Request(done);
            form.ShowMainWindow();
            singleWindow.Serve(Wired(vombra::ServedWindow(form)));
        });
        std::printf("window: entry pane %dx%d, %d headwords\n", form.Emb->width(),
                    form.Emb->height(), form.Headwords->Count());
        letters_ = {FirstLetter(form.Headwords->Count() / 4),
                    FirstLetter(3 * form.Headwords->Count() / 4)};
        if (letters_[0] == letters_[1]) {
            Fail("the dictionary's headwords begin with one letter");
        }
    }

    void Run(const std::string& word) {
        RunEventsFor(200);
        const std::int64_t handedAt = MonotonicNanoseconds();
        const std::string path = vombra::WindowServerPath();
        handOver_ = std::thread([path, word] {
            vombra::WindowRequest request;
            request.kind = vombra::WindowRequest::Kind::LookUp;
            request.text = word;
            vombra::HandOverToWindow(path, &request);
        });
        WaitFor("the load's start", [&](auto done) { WaitForLoadStart(done); });
        for (int key = 0; lookedUpAt_ == 0; ++key) {
            PressKey(letters_[static_cast<std::size_t>(key % 2)]);
            RunEventsFor(kPauseMilliseconds);
        }
        if (loadEndedAt_ == 0) {
            Fail("the hand-over was looked up before the word forms had loaded");
        }
        Report(handedAt);
    }

private:
    vombra::SingleWindow::Window Wired(vombra::SingleWindow::Window window) {
        window.loadWordForms = [this, load = window.loadWordForms](const std::string& language) {
            loadStartedAt_ = MonotonicNanoseconds();
            std::unique_ptr<vombra::WordForms> forms = load(language);
            loadEndedAt_ = MonotonicNanoseconds();
            return forms;
        };
        window.lookUp = [this, lookUp = window.lookUp](std::string_view text, bool record) {
            lookUp(text, record);
            lookedUpText_ = std::string(text);
            lookedUpAt_ = MonotonicNanoseconds();
        };
        return window;
    }

    QString FirstLetter(int row) const {
        return QString::fromStdU16String(vombra::AnsiToUtf16(form_->Headwords->Get(row)))
            .left(1)
            .toLower();
    }

    void WaitForLoadStart(const std::function<void()>& done) {
        auto* poll = new QTimer(form_.get());
        QObject::connect(poll, &QTimer::timeout, [this, poll, done] {
            if (loadStartedAt_ != 0) {
                poll->deleteLater();
                done();
            }
        });
        poll->start(1);
    }

    // Posts Ctrl+A and the letter as the system would, and waits for the entry's paint.
    void PressKey(const QString& letter) {
        QLineEdit* edit = form_->ComboBox1->lineEdit();
        std::int64_t pressed = 0;
        std::int64_t drawn = 0;
        keyHandledAt_ = 0;
        WaitFor("the key's paint", [&](auto done) {
            paintDone_ = [&drawn, done] {
                drawn = MonotonicNanoseconds();
                done();
            };
            pressed = MonotonicNanoseconds();
            QCoreApplication::postEvent(
                edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier));
            QCoreApplication::postEvent(
                edit, new QKeyEvent(QEvent::KeyPress, letter.toUpper().at(0).unicode(),
                                    Qt::NoModifier, letter));
        });
        // Keys answered once the hand-over had been looked up are not keys during the load.
        if (lookedUpAt_ == 0 || lookedUpAt_ > keyHandledAt_) {
            duringLoad_.push_back(Milliseconds(pressed, drawn));
            handledDuringLoad_.push_back(Milliseconds(pressed, keyHandledAt_));
        }
    }

    void KeyHandled() {
        keyHandledAt_ = MonotonicNanoseconds();
        probe_->Request([this] { paintDone_(); });
    }

    void Report(std::int64_t handedAt) const {
        const double load = Milliseconds(loadStartedAt_, loadEndedAt_);
        std::printf(
            "hand-over of the inflected word: looked up as \"%s\" %.1f ms after it was "
            "sent; Hunspell loaded in %.1f ms\n",
            QString::fromStdU16String(vombra::AnsiToUtf16(lookedUpText_)).toUtf8().constData(),
            Milliseconds(handedAt, lookedUpAt_), load);
        std::printf(
            "keys during the load: %zu, key to entry painted: median %.1f ms, p95 %.1f, "
            "max %.1f (key handled: median %.1f, max %.1f)\n",
            duringLoad_.size(), Percentile(duringLoad_, 0.5), Percentile(duringLoad_, 0.95),
            Percentile(duringLoad_, 1.0), Percentile(handledDuringLoad_, 0.5),
            Percentile(handledDuringLoad_, 1.0));
        std::printf(
            "with the load on the window's thread, a key waited for the rest of it: up "
            "to %.1f ms\n",
            load);
        const double worst = Percentile(duringLoad_, 1.0);
        std::printf("goal: every key during the load painted within %.0f ms: %.1f ms %s\n",
                    kGoalMilliseconds, worst,
                    !duringLoad_.empty() && worst <= kGoalMilliseconds ? "met" : "MISSED");
        std::fflush(stdout);
    }

    QTemporaryDir folder_;
    std::unique_ptr<vombra::TForm1> form_;
    vombra::bench::PaintProbe* probe_ = nullptr;
    std::vector<QString> letters_;
    std::thread handOver_;
    std::atomic<std::int64_t> loadStartedAt_ = 0;
    std::atomic<std::int64_t> loadEndedAt_ = 0;
    std::int64_t lookedUpAt_ = 0;
    std::string lookedUpText_;
    std::int64_t keyHandledAt_ = 0;
    std::function<void()> paintDone_;
    std::vector<double> duringLoad_;
    std::vector<double> handledDuringLoad_;
};

}  // namespace

int main(int argc, char** argv) {
    char name[] = "Vombra";
    char* plainArguments[] = {name, nullptr};
    vombra::SingleWindow singleWindow(1, plainArguments);
    vombra::InitializeWbPopup();
    QApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() > 2) {
        Fail("usage: handoverkeys_bench DICTIONARY_FOLDER [WORD]");
    }
    vombra::Application::SetReportSink(
        [](const QString&, const QString& text) { Fail("the window reported: " + text); });
    const QString dictionary = QDir(arguments[0]).absolutePath();
    {
        Bench bench(dictionary);
        bench.Start(singleWindow);
        bench.Run(arguments.value(1, QString::fromUtf8("красивими")).toStdString());
    }
    vombra::FinalizeWbPopup();
    return 0;
}
