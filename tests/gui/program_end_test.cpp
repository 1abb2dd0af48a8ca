// How the real program ends: its main routine (RunVombra, what main() runs) in a child process
// of its own, on the display that the test runs on. A box that the program opens is written to
// the standard error stream as "box shown: <text>" and closed, so that a regression shows
// instead of hanging; a program that does not end in time is killed and reported.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "mainform/mainform.h"
#include "tests/support/scratchfolder.h"
#include "toolkit/application.h"
#include "vombra.h"

namespace vombra {

namespace {

constexpr auto kEndLimit = std::chrono::seconds(90);
constexpr char kHistory[] = "OLD\r\nOLDER\r\n";

struct Outcome {
    bool ended = false;
    int exitCode = -1;  // when it exited
    int signal = 0;     // when a signal ended it
    std::string errors;
};

// Writes every box that opens to the standard error stream and closes it.
void CloseAndRecordBoxes() {
    auto* watcher = new QTimer(qApp);
    QObject::connect(watcher, &QTimer::timeout, [] {
        QWidget* box = QApplication::activeModalWidget();
        if (box == nullptr) {
            return;
        }
        const auto* messageBox = qobject_cast<QMessageBox*>(box);
        std::fprintf(stderr, "box shown: %s\n",
                     messageBox ? qUtf8Printable(messageBox->text()) : "(not a message box)");
        box->close();
    });
    watcher->start(20);
}

// A long entry: 100,000 paragraphs.
std::string LongEntry() {
    std::string entry;
    for (int line = 0; line < 100'000; ++line) {
        entry += "<p>cat, hound</p>";
    }
    return entry;
}

// A working folder with a three-word dictionary and a history. DOG's entry is long, unless
// told otherwise.
class ProgramFolder : public ScratchFolder {
public:
    explicit ProgramFolder(const std::string& antEntry = "<div>emmet</div>",
                           const std::string& dogEntry = "<div>" + LongEntry() + "</div>") {
        std::filesystem::create_directory(Path("Synonyms"));
        std::filesystem::create_directory(Path("CFiles"));
        Write("Synonyms/Synonyms.ogl", "ANT\r\nCAT\r\nDOG\r\n");
        Write("Synonyms/Synonyms.uvs",
              "ANT" + antEntry + "\r\nCAT<div>dog, feline</div>\r\nDOG" + dogEntry + "\r\n");
        Write("CFiles/history.trv", kHistory);
    }
};

// Runs the program in `folder` in a child process and `afterStart` once the window runs, its
// start-up done. Returns how it ended and what it wrote to the standard error stream.
Outcome RunProgram(const ProgramFolder& folder, const std::function<void(TForm1&)>& afterStart) {
    int errors[2];
    if (::pipe(errors) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(errors[0]);
        ::dup2(errors[1], STDERR_FILENO);
        if (::chdir(folder.Path().c_str()) != 0) {
            ::_exit(120);
        }
        char name[] = "Vombra";
        char* argv[] = {name, nullptr};
        int argc = 1;
        std::exit(RunVombra(argc, argv, [&afterStart](TForm1& form) {
            CloseAndRecordBoxes();
            QTimer::singleShot(0, &form, [&form, &afterStart] { afterStart(form); });
        }));
    }
    ::close(errors[1]);
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + kEndLimit;
    auto drain = [&] {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::read(errors[0], buffer, sizeof buffer)) > 0) {
            outcome.errors.append(buffer, static_cast<std::size_t>(got));
        }
    };
    int status = 0;
    while (!outcome.ended && std::chrono::steady_clock::now() < deadline) {
        drain();
        if (::waitpid(child, &status, WNOHANG) == child) {
            outcome.ended = true;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!outcome.ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    drain();
    ::close(errors[0]);
    if (outcome.ended && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    } else if (outcome.ended && WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}

// What the program puts before the reports it writes to the standard error stream: the title
// that the program file's name gives.
std::string ReportPrefix() {
    const QString name =
        QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").filename());
    return TitleFromFileName(name).toStdString() + ": ";
}

// "d" in the search box selects DOG, whose long page has just been written when `end` runs.
void TypeThenEnd(TForm1& form, bool bySignal) {
    QTest::keyClick(form.ComboBox1->lineEdit(), Qt::Key_D);
    if (bySignal) {
        ::kill(::getpid(), SIGTERM);
    } else {
        form.close();
    }
}

}  // namespace

// The window goes away right after a key has written a long page: no box, no report, exit 0.
TEST(ProgramEnd, CloseOrTerminationRightAfterAKeyEndsCleanly) {
    for (int run = 0; run < 20; ++run) {
        const bool bySignal = run % 2 == 1;
        ProgramFolder folder;
        const Outcome outcome =
            RunProgram(folder, [bySignal](TForm1& form) { TypeThenEnd(form, bySignal); });
        const std::string what = std::string(bySignal ? "SIGTERM" : "close") + ", run " +
                                 std::to_string(run) + "; standard error:\n" + outcome.errors;
        ASSERT_TRUE(outcome.ended) << "did not end in time, " << what;
        ASSERT_EQ(outcome.signal, 0) << what;
        ASSERT_EQ(outcome.exitCode, 0) << what;
        ASSERT_EQ(outcome.errors.find("box shown"), std::string::npos) << what;
        ASSERT_EQ(outcome.errors.find(ReportPrefix()), std::string::npos) << what;
        ASSERT_EQ(folder.Read("CFiles/history.trv"), kHistory) << what;
    }
}

// On a termination signal a failing save is reported on the standard error stream, the
// program ends at once with 0, and the history on disk stays as it was.
TEST(ProgramEnd, TerminationWithAHistoryThatCannotBeSavedEndsAtOnce) {
    {
        // A file where the history's folder should be: the text names the history file.
        ProgramFolder folder;
        const Outcome outcome = RunProgram(folder, [&folder](TForm1&) {
            std::filesystem::rename(folder.Path("CFiles"), folder.Path("CFiles.moved"));
            folder.Write("CFiles", "");
            ::kill(::getpid(), SIGTERM);
        });
        ASSERT_TRUE(outcome.ended) << outcome.errors;
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find(ReportPrefix() + "Cannot create file \"" +
                                      folder.Path("CFiles/history.trv") + "\". Not a directory.\n"),
                  std::string::npos)
            << outcome.errors;
        EXPECT_EQ(outcome.errors.find("box shown"), std::string::npos) << outcome.errors;
        EXPECT_EQ(folder.Read("CFiles.moved/history.trv"), kHistory);
    }
    {
        // A disk that fills up during the save (a file size limit, as in the core's tests).
        ProgramFolder folder;
        const Outcome outcome = RunProgram(folder, [](TForm1& form) {
            form.ComboBox1->InsertItemBytes(0, "NEWER THAN THE OTHERS");
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 8;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::kill(::getpid(), SIGTERM);
        });
        ASSERT_TRUE(outcome.ended) << outcome.errors;
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_NE(outcome.errors.find(ReportPrefix() + "Stream write error.\n"), std::string::npos)
            << outcome.errors;
        EXPECT_EQ(outcome.errors.find("box shown"), std::string::npos) << outcome.errors;
        EXPECT_EQ(folder.Read("CFiles/history.trv"), kHistory);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("CFiles")),
                                std::filesystem::directory_iterator()),
                  1)
            << "a temporary file was left";
    }
}

// Entries that no window could show whole: the window starts with one of them (ANT, row 0),
// the search box still selects rows, the entry is shown again, and the window closes with 0.
TEST(ProgramEnd, AnEntryBeyondTheBoundsLeavesTheWindowWorking) {
    std::string nested;
    for (int depth = 0; depth < 100'000; ++depth) {
        nested += "<div>";
    }
    nested += "deep";
    for (int depth = 0; depth < 100'000; ++depth) {
        nested += "</div>";
    }
    std::string unclosed;
    for (int depth = 0; depth < 100'000; ++depth) {
        unclosed += "<span><b>";
    }
    std::string huge = "<div>";
    while (huge.size() < 100'000'000) {
        huge += "cat, hound, feline, dog <i>pet</i><br>";
    }
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"a 100 MB entry", huge},
        {"100,000 nested elements", nested},
        {"100,000 unclosed elements", unclosed + "deep"},
        {"absurd CSS values",
         "<div style=\"font-size:1e30px;line-height:1e9;letter-spacing:1e9px\">huge font</div>"
         "<div style=\"font-size:-5px;width:-99999999px;height:1e20px\">negative</div>"
         "<div style=\"border:99999999px solid red;margin:-1e308px;padding:1e9em\">border</div>"
         "<div style=\"width:100000000000000000000000000000000000000000px;text-indent:-1e9px\">"
         "wide</div><div style=\"position:absolute;left:-2147483648px;top:2147483647px;"
         "z-index:99999999999\">far</div><p style=\"margin-top:NaNpx;font-size:infinity\">nan</p>"
         "<table style=\"border-spacing:1e12px\"><tr><td colspan=\"99999999\" "
         "rowspan=\"99999999\">cell</td></tr></table><ol start=\"-2147483648\"><li>item</li></ol>"},
    };
    for (const auto& [what, entry] : entries) {
        ProgramFolder folder(entry);
        const Outcome outcome = RunProgram(folder, [](TForm1& form) {
            QLineEdit* edit = form.ComboBox1->lineEdit();
            QTest::keyClick(edit, Qt::Key_C);
            const int afterC = form.StringGrid1->Row();
            QTest::keyClick(edit, Qt::Key_Backspace);
            QTest::keyClick(edit, Qt::Key_A);
            std::fprintf(stderr, "rows: %d %d\n", afterC, form.StringGrid1->Row());
            form.close();
        });
        ASSERT_TRUE(outcome.ended) << what << ": did not end in time; " << outcome.errors;
        EXPECT_EQ(outcome.signal, 0) << what << ": " << outcome.errors;
        EXPECT_EQ(outcome.exitCode, 0) << what << ": " << outcome.errors;
        EXPECT_NE(outcome.errors.find("rows: 1 0\n"), std::string::npos)
            << what << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors.find("box shown"), std::string::npos)
            << what << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors.find(ReportPrefix()), std::string::npos)
            << what << ": " << outcome.errors;
    }
}

}  // namespace vombra
