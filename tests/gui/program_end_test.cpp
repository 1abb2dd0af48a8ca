// How the real program ends: its main routine (RunVombra, what main() runs) in a child process
// of its own, on the display that the test runs on. A box that the program opens is written to
// the standard error stream as "box shown: <text>" and closed, so that a regression shows
// instead of hanging; a program that does not end in time is killed and reported.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "lookup/handover.h"
#include "lookup/request.h"
#include "lookup/windowpath.h"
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

// The program ended by itself in time, with exit code 0, and showed no box.
::testing::AssertionResult EndedCleanly(const Outcome& outcome) {
    if (!outcome.ended) {
        return ::testing::AssertionFailure() << "did not end in time";
    }
    if (outcome.signal != 0 || outcome.exitCode != 0) {
        return ::testing::AssertionFailure()
               << "ended with signal " << outcome.signal << ", exit code " << outcome.exitCode;
    }
    if (outcome.errors.find("box shown") != std::string::npos) {
        return ::testing::AssertionFailure() << "showed a box";
    }
    return ::testing::AssertionSuccess();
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

// Hands the word over to the window of this process as a later start does: from a thread of
// its own, through the window's socket, while the window's event loop runs.
void HandOver(const std::string& word) {
    WindowRequest request;
    request.kind = WindowRequest::Kind::LookUp;
    request.text = word;
    const std::string path = WindowServerPath();
    std::atomic<bool> answered = false;
    std::thread laterStart([&] {
        HandOverToWindow(path, &request);
        answered = true;
    });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (answered) {
            loop.quit();
        }
    });
    poll.start(10);
    loop.exec();
    laterStart.join();
}

}  // namespace

// Hand-overs bring the window to the front and leave their text in the search box; when that
// text is also an item of the history, the box would look it up as its line edit loses the
// focus during the close, after the lists are gone. Every run ends with 0 and the history.
TEST(ProgramEnd, CloseOrTerminationAfterHandOversEndsCleanly) {
    for (int run = 0; run < 20; ++run) {
        const bool bySignal = run % 2 == 1;
        ProgramFolder folder;
        const Outcome outcome = RunProgram(folder, [bySignal](TForm1& form) {
            for (const char* word : {"DOG", "CAT", "DOG"}) {
                HandOver(word);
            }
            if (bySignal) {
                ::kill(::getpid(), SIGTERM);
            } else {
                form.close();
            }
        });
        const std::string what = std::string(bySignal ? "SIGTERM" : "close") + ", run " +
                                 std::to_string(run) + "; standard error:\n" + outcome.errors;
        ASSERT_TRUE(EndedCleanly(outcome)) << what;
        ASSERT_EQ(folder.Read("CFiles/history.trv"),
                  "CAT\r\nDOG\r\nANT\r\n" + std::string(kHistory))
            << what;
    }
}

// The window ends while Hunspell loads the word forms of a large dictionary for a hand-over: it
// does not wait for the load, ends with 0 and saves its history, which holds the hand-over's
// lookup only when the load ended first.
TEST(ProgramEnd, CloseOrTerminationDuringAWordFormsLoadEndsCleanly) {
    for (const bool bySignal : {false, true}) {
        ProgramFolder folder;
        folder.Write("Synonyms/Synonyms.lang", "uk\n");
        const Outcome outcome = RunProgram(folder, [bySignal](TForm1& form) {
            // Not saved until the window ends.
            form.ComboBox1->InsertItemBytes(0, "NEW");
            HandOver("собаки");
            if (bySignal) {
                ::kill(::getpid(), SIGTERM);
            } else {
                form.close();
            }
        });
        const std::string what =
            std::string(bySignal ? "SIGTERM" : "close") + "; standard error:\n" + outcome.errors;
        ASSERT_TRUE(EndedCleanly(outcome)) << what;
        const std::string history = folder.Read("CFiles/history.trv");
        EXPECT_TRUE(history == "NEW\r\n" + std::string(kHistory) ||
                    history == "ANT\r\nNEW\r\n" + std::string(kHistory))
            << history << "; " << what;
    }
}

// Counts the times the text occurs in the bytes.
std::size_t Occurrences(const std::string& bytes, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find(text); at != std::string::npos;
         at = bytes.find(text, at + 1)) {
        ++count;
    }
    return count;
}

// The page shown is the grid's current row's own entry, whole or cut, or nothing: "wrong: ..."
// on the standard error stream says what was shown instead.
void CheckOwnEntryShown(TForm1& form, const char* step) {
    const int row = form.StringGrid1->Model().Row();
    const QString headword = QString::fromLatin1(form.StringGrid1->Model().Cell(row));
    const QString page = form.Emb->PageText();
    const QString own[] = {"ANT\nemmet", "CAT\ndog, feline", "DOG\ncat, hound", "ANT\nother",
                           "CAT\nother"};
    if (!page.isEmpty() && !std::any_of(std::begin(own), std::end(own), [&](const QString& text) {
            return text.startsWith(headword) && (text.startsWith(page) || page.startsWith(text));
        })) {
        std::fprintf(stderr, "wrong: after %s, row %d (%s) shows %s\n", step, row,
                     qUtf8Printable(headword), qUtf8Printable(page.left(40)));
    }
}

// The headwords are read whole at start and the entries read from their file when shown. After
// each change of a file on the disk, in the window: DOG (row 2, whose long entry lies in the
// second half of the entry file) is selected, then CAT is handed over. A changed headword file
// changes nothing shown; a changed entry file is read again with its headwords, and a pair
// whose lines no longer match fails on the missing rows, as at start. The window never shows
// another row's entry, and always ends by itself with 0.
TEST(ProgramEnd, DictionaryFilesChangedOnTheDiskNeverShowAnotherRowsEntry) {
    // Fewer entries than the headwords have: DOG's is missing.
    static const std::string kOtherEntries = "ANT<div>other</div>\r\nCAT<div>other</div>\r\n";
    using Change = std::function<void(const std::string& path)>;
    const auto writeInPlace = [](const std::string& path, std::ios::openmode mode,
                                 const std::string& bytes) {
        std::ofstream(path, std::ios::binary | mode) << bytes;
    };
    const std::vector<std::pair<std::string, Change>> changes = {
        {"truncated to 0", [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
        {"truncated to half",
         [](const std::string& path) {
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         }},
        {"copied over in place",
         [&](const std::string& path) { writeInPlace(path, std::ios::trunc, kOtherEntries); }},
        {"appended to",
         [&](const std::string& path) {
             writeInPlace(path, std::ios::app, "ZEBRA<div>more</div>\r\n");
         }},
        {"replaced by a rename",
         [&](const std::string& path) {
             writeInPlace(path + ".new", std::ios::trunc, "ANT<div>other</div>\r\n");
             std::filesystem::rename(path + ".new", path);
         }},
    };
    for (const char* file : {"Synonyms/Synonyms.ogl", "Synonyms/Synonyms.uvs"}) {
        const bool entryFile = std::string(file).ends_with(".uvs");
        for (const auto& [name, change] : changes) {
            ProgramFolder folder;
            const std::string path = folder.Path(file);
            const Outcome outcome = RunProgram(folder, [&path, &change = change](TForm1& form) {
                change(path);
                Guarded([&form] { form.StringGrid1->SetRow(2); });
                CheckOwnEntryShown(form, "row 2");
                HandOver("cat");
                CheckOwnEntryShown(form, "the hand-over of cat");
                std::fprintf(stderr, "shown: row %d, %s\n", form.StringGrid1->Model().Row(),
                             form.CurrentHeadword.c_str());
                form.close();
            });
            const std::string what =
                std::string(file) + " " + name + "; standard error:\n" + outcome.errors;
            EXPECT_EQ(outcome.errors.find("wrong:"), std::string::npos) << what;
            if (!entryFile) {
                EXPECT_TRUE(EndedCleanly(outcome)) << what;
                EXPECT_NE(outcome.errors.find("shown: row 1, CAT\n"), std::string::npos) << what;
                EXPECT_EQ(folder.Read("CFiles/history.trv"), "DOG\r\n" + std::string(kHistory))
                    << what;
                continue;
            }
            EXPECT_TRUE(outcome.ended && outcome.exitCode == 0) << what;
            EXPECT_EQ(Occurrences(outcome.errors, "box shown: "),
                      Occurrences(outcome.errors, "box shown: List index out of bounds ("))
                << what;
        }
    }
}

// The window goes away right after a key has written a long page: no box, no report, exit 0.
TEST(ProgramEnd, CloseOrTerminationRightAfterAKeyEndsCleanly) {
    for (int run = 0; run < 20; ++run) {
        const bool bySignal = run % 2 == 1;
        ProgramFolder folder;
        const Outcome outcome =
            RunProgram(folder, [bySignal](TForm1& form) { TypeThenEnd(form, bySignal); });
        const std::string what = std::string(bySignal ? "SIGTERM" : "close") + ", run " +
                                 std::to_string(run) + "; standard error:\n" + outcome.errors;
        ASSERT_TRUE(EndedCleanly(outcome)) << what;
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
        ASSERT_TRUE(EndedCleanly(outcome)) << outcome.errors;
        EXPECT_NE(outcome.errors.find(ReportPrefix() + "Cannot create file \"" +
                                      folder.Path("CFiles/history.trv") + "\". Not a directory.\n"),
                  std::string::npos)
            << outcome.errors;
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
        ASSERT_TRUE(EndedCleanly(outcome)) << outcome.errors;
        EXPECT_NE(outcome.errors.find(ReportPrefix() + "Stream write error in file \"" +
                                      folder.Path("CFiles/history.trv") + "\". File too large.\n"),
                  std::string::npos)
            << outcome.errors;
        EXPECT_EQ(folder.Read("CFiles/history.trv"), kHistory);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path("CFiles")),
                                std::filesystem::directory_iterator()),
                  1)
            << "a temporary file was left";
    }
}

// A save that fails is always heard of: a box at the first failing save after a change (and
// none for the same failure at the next change), a box at the user's close, the standard error
// stream at a signal's end. The old file stays as it was.
TEST(ProgramEnd, AFailedSaveIsHeardOfAtTheChangeAndAtEveryEnd) {
    struct Case {
        const char* name;
        std::function<void(const ProgramFolder&)> breakSaves;
        std::string text;  // the report, the path of the history file for %s
    };
    const std::vector<Case> cases = {
        {"a full disk",
         [](const ProgramFolder&) {
             // A file size limit stands for a full disk, as in the core's tests.
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 8;
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         "Stream write error in file \"%s\". File too large."},
        {"a folder at the history's path",
         [](const ProgramFolder& folder) {
             std::filesystem::rename(folder.Path("CFiles/history.trv"),
                                     folder.Path("CFiles/history.old"));
             std::filesystem::create_directory(folder.Path("CFiles/history.trv"));
         },
         "Cannot create file \"%s\". Is a directory."},
    };
    for (const Case& failure : cases) {
        for (const bool bySignal : {false, true}) {
            ProgramFolder folder;
            const Outcome outcome = RunProgram(folder, [&](TForm1& form) {
                failure.breakSaves(folder);
                HandOver("CAT");
                HandOver("DOG");
                if (bySignal) {
                    ::kill(::getpid(), SIGTERM);
                } else {
                    form.close();
                }
            });
            std::string text = failure.text;
            text.replace(text.find("%s"), 2, folder.Path("CFiles/history.trv"));
            const std::string what = std::string(failure.name) +
                                     (bySignal ? ", SIGTERM" : ", close") + "; standard error:\n" +
                                     outcome.errors;
            EXPECT_TRUE(outcome.ended) << "did not end in time, " << what;
            EXPECT_EQ(outcome.exitCode, 0) << what;
            EXPECT_EQ(Occurrences(outcome.errors, "box shown: " + text + "\n"), bySignal ? 1 : 2)
                << what;
            EXPECT_EQ(Occurrences(outcome.errors, ReportPrefix() + text + "\n"), bySignal ? 1 : 0)
                << what;
            EXPECT_EQ(folder.Read(std::filesystem::exists(folder.Path("CFiles/history.old"))
                                      ? "CFiles/history.old"
                                      : "CFiles/history.trv"),
                      kHistory)
                << what;
        }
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
        ASSERT_TRUE(EndedCleanly(outcome)) << what << ": " << outcome.errors;
        EXPECT_NE(outcome.errors.find("rows: 1 0\n"), std::string::npos)
            << what << ": " << outcome.errors;
        EXPECT_EQ(outcome.errors.find(ReportPrefix()), std::string::npos)
            << what << ": " << outcome.errors;
    }
}

}  // namespace vombra
