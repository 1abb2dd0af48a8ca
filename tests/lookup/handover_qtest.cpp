// The hand-over from a later start to the window that runs: the real program binary as the
// later start, the real main window in this process as the one that runs.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include "dictionary/codepage.h"
#include "lookup/handover.h"
#include "lookup/singlewindow.h"
#include "lookup/windowchannel.h"
#include "lookup/windowpath.h"
#include "lookup/wordforms.h"
#include "tests/gui/formfixture.h"
#include "vombra.h"

namespace vombra {

namespace {

constexpr int kWaitMilliseconds = 30000;

// Sorted, as the search needs; row 2 holds a '?' as a character that the code page lacks
// becomes, row 5 is Cyrillic ("ЯК").
const std::vector<std::string> kHeadwords = {"ANT", "BIG CAT", "CAF?", "CAT", "DOG", "\xDF\xCA"};

FormFixture::Files Dictionary() {
    FormFixture::Files files;
    for (const std::string& word : kHeadwords) {
        files.headwords += word + "\r\n";
        files.entries += word + "<div>entry of " + word + "</div>\r\n";
    }
    files.history = "OLD\r\n";
    files.writeHistory = true;
    return files;
}

QString Decoded(const std::string& bytes) {
    return QString::fromStdU16String(AnsiToUtf16(bytes));
}

struct ClientRun {
    int exitCode = -1;
    QString errors;
};

// The later start: the program itself, or vombra-send in front of a program that is not
// there, so that only a hand-over by the sender itself succeeds.
enum class Starter { Program, Sender };

// Runs the later start in the working folder and waits for it to end, while this window takes
// its request.
ClientRun RunLaterStart(const QStringList& arguments, Starter starter = Starter::Program) {
    QProcess process;
    process.setWorkingDirectory(QDir::currentPath());
    QSignalSpy finished(&process, &QProcess::finished);
    if (starter == Starter::Sender) {
        process.start(VOMBRA_SENDER, QStringList{"/nonexistent/Vombra"} + arguments);
    } else {
        process.start(VOMBRA_BINARY, arguments);
    }
    if (finished.isEmpty() && !finished.wait(kWaitMilliseconds)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// The main window started in a folder of its own, serving requests as the program does.
class RunningWindow {
public:
    // Started as the program is with the arguments; beforeListening runs in the working
    // folder before the program looks for another window.
    // `wire` changes what the window hands the requests before they are served.
    explicit RunningWindow(std::vector<std::string> arguments = {},
                           const std::function<void()>& beforeListening = {},
                           const std::function<void(SingleWindow::Window&)>& wire = {})
        : fixture_(Dictionary()) {
        if (beforeListening) {
            beforeListening();
        }
        arguments.insert(arguments.begin(), "Vombra");
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        singleWindow_ =
            std::make_unique<SingleWindow>(static_cast<int>(arguments.size()), argv.data());
        handedOver_ = singleWindow_->HandOver();
        if (!handedOver_) {
            handedOver_ = singleWindow_->Listen();
        }
        fixture_.Start();
        SingleWindow::Window served = ServedWindow(fixture_.Form());
        if (wire) {
            wire(served);
        }
        singleWindow_->Serve(std::move(served));
    }

    bool Listening() const { return !handedOver_.has_value(); }
    FormFixture& Fixture() { return fixture_; }
    TForm1& Form() { return fixture_.Form(); }

    // What the window shows: the box's text, the current row and the history.
    struct State {
        QString box;
        int row = 0;
        std::vector<std::string> history;
        bool operator==(const State&) const = default;
    };
    State Shown() {
        State state{Form().ComboBox1->currentText(), Form().StringGrid1->Model().Row(), {}};
        for (int i = 0; i < Form().ComboBox1->count(); ++i) {
            state.history.push_back(Form().ComboBox1->ItemBytes(i));
        }
        return state;
    }

private:
    FormFixture fixture_;
    std::unique_ptr<SingleWindow> singleWindow_;
    std::optional<int> handedOver_;
};

// The window's own load of the word forms, held at a gate that the test opens: the test sees
// how many loads have begun, and when every thread that loaded has let go of the load. The
// first `failures` loads that pass the gate raise an error instead.
class GatedLoad {
public:
    static constexpr char kFailure[] = "No memory for the word forms";

    explicit GatedLoad(int failures = 0)
        : state_(std::make_shared<State>()) {
        state_->failures = failures;
    }
    GatedLoad(const GatedLoad&) = delete;
    GatedLoad& operator=(const GatedLoad&) = delete;
    ~GatedLoad() { Open(); }

    // Puts the gate in front of the window's load.
    void Wire(SingleWindow::Window& window) {
        window.loadWordForms = [state = state_,
                                load = window.loadWordForms](const std::string& languageTag) {
            std::unique_lock lock(state->mutex);
            ++state->begun;
            // Bounded, so that a load made on the window's thread fails the test instead of
            // hanging it.
            if (!state->changed.wait_for(lock, std::chrono::milliseconds(kWaitMilliseconds),
                                         [&] { return state->open; })) {
                throw std::runtime_error("The gate of the word forms was never opened");
            }
            if (state->failures > 0) {
                --state->failures;
                throw std::runtime_error(kFailure);
            }
            lock.unlock();
            return load(languageTag);
        };
    }

    int Begun() const {
        const std::lock_guard lock(state_->mutex);
        return state_->begun;
    }

    void Open() {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

    // Whether every copy of the wired load has gone: the window's, and those of the threads
    // that ran it.
    bool Released() const { return state_.use_count() == 1; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int begun = 0;
        int failures = 0;
    };
    std::shared_ptr<State> state_;
};

void WriteLanguageRecord(const std::string& record) {
    std::ofstream("Synonyms/Synonyms.lang", std::ios::binary) << record;
}

// The address of the local socket at `path`.
sockaddr_un SocketAddress(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min(static_cast<std::size_t>(path.size()), sizeof address.sun_path - 1));
    return address;
}

// Writes the bytes straight to the window's socket and waits, while the window's events run,
// for the window to close the connection; answers what the window sent back.
QByteArray SendRaw(const QByteArray& bytes) {
    const sockaddr_un address = SocketAddress(QByteArray::fromStdString(WindowServerPath()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::send(descriptor, bytes.constData(), static_cast<std::size_t>(bytes.size()),
               MSG_NOSIGNAL) != bytes.size()) {
        ::close(descriptor);
        return "not connected";
    }
    QByteArray answer = "not closed by the window";
    QByteArray received;
    for (QDeadlineTimer deadline(kWaitMilliseconds); !deadline.hasExpired();) {
        QCoreApplication::processEvents();
        pollfd readable{descriptor, POLLIN, 0};
        if (::poll(&readable, 1, 20) != 1) {
            continue;
        }
        char buffer[64];
        const ssize_t got = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) {
            received.append(buffer, got);
        } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            answer = received;  // closed, or reset with bytes unread
            break;
        }
    }
    ::close(descriptor);
    return answer;
}

// Leaves a socket file that nothing listens at, as a crashed window does.
void LeaveStaleSocket(const std::string& path) {
    const sockaddr_un address = SocketAddress(QByteArray::fromStdString(path));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(descriptor);
}

// In a forked child: turns the process into the unprivileged user "nobody", or ends it
// with 2. Only system calls: the parent runs threads.
void BecomeAnotherUser() {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
        ::_exit(2);
    }
}

}  // namespace

class HandOverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A runtime folder of this test alone: other tests listen at the same time.
        QVERIFY(runtime_.isValid());
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0700);
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
    }

    // A later start looks its text up in the running window as a double-click does: the
    // headword shown before goes into the history, the text into the box, the grid and the
    // pane move to the text's headword.
    // The program and vombra-send alike.
    void LooksUpInTheRunningWindow_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("bySender");
        const QString ya = QString(130, QChar(0x044F));
        const auto add = [](const char* name, const QStringList& arguments, const QString& box,
                            int row) {
            QTest::addRow("%s", name) << arguments << box << row << false;
            QTest::addRow("%s, by the sender", name) << arguments << box << row << true;
        };
        add("word", {"--lookup", "cat"}, "cat", 3);
        add("words joined", {"--lookup", "big", "cat"}, "big cat", 1);
        add("trimmed", {"--lookup", "  dog\t"}, "dog", 4);
        add("Cyrillic", {"--lookup", "як"}, "як", 5);
        add("outside the code page", {"--lookup", "café"}, "caf?", 2);
        add("130 bytes, no such headword", {"--lookup", ya}, ya, 0);
    }
    void LooksUpInTheRunningWindow() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, box);
        QFETCH(int, row);
        QFETCH(bool, bySender);
        RunningWindow window;
        QVERIFY(window.Listening());
        const ClientRun run =
            RunLaterStart(arguments, bySender ? Starter::Sender : Starter::Program);
        QVERIFY(window.Fixture().PageText().contains(
            Decoded("entry of " + kHeadwords[static_cast<std::size_t>(row)])));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QString());
        const RunningWindow::State shown = window.Shown();
        QCOMPARE(shown.box, box);
        QCOMPARE(shown.row, row);
        QCOMPARE(shown.history, (std::vector<std::string>{"ANT", "OLD"}));
    }

    // With no window running, the start with a word looks it up once its start-up has shown
    // row 0, which it does not record: no one chose it.
    void LooksUpAfterItsOwnStartUp() {
        RunningWindow window({"--lookup", "big", "cat"});
        QVERIFY(window.Listening());
        const RunningWindow::State shown = window.Shown();
        QCOMPARE(shown.box, QString("big cat"));
        QCOMPARE(shown.row, 1);
        QCOMPARE(shown.history, (std::vector<std::string>{"OLD"}));
        QVERIFY(window.Fixture().PageText().contains("entry of BIG CAT"));
    }

    // A word that no headword begins with is looked up by its first stem that one begins with,
    // in the language that the dictionary records; without a plain record, as it is.
    void LooksUpAnInflectedWordByItsStem_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("row");
        QTest::newRow("stem") << QByteArray("en_US\n") << "dogs"
                              << "dog" << 4;
        QTest::newRow("the text itself") << QByteArray("en_US\n") << "Ca"
                                         << "Ca" << 2;
        QTest::newRow("no stem found") << QByteArray("en_US\n") << "zebras"
                                       << "zebras" << 0;
        QTest::newRow("language alone") << QByteArray("en") << "cats"
                                        << "cat" << 3;
        QTest::newRow("no record") << QByteArray() << "dogs"
                                   << "dogs" << 0;
        QTest::newRow("not a tag") << QByteArray("en-US\n") << "dogs"
                                   << "dogs" << 0;
        QTest::newRow("no Hunspell dictionary") << QByteArray("xx_XX\n") << "dogs"
                                                << "dogs" << 0;
    }
    void LooksUpAnInflectedWordByItsStem() {
        QFETCH(QByteArray, record);
        QFETCH(QString, text);
        QFETCH(QString, box);
        QFETCH(int, row);
        RunningWindow window({}, [&] {
            if (!record.isEmpty()) {
                WriteLanguageRecord(record.toStdString());
            }
        });
        QCOMPARE(RunLaterStart({"--lookup", text}).exitCode, 0);
        // The word forms load on a thread of their own, after the later start has ended.
        QTRY_VERIFY2_WITH_TIMEOUT(window.Shown().box == box, "nothing was looked up",
                                  kWaitLimitMilliseconds);
        const RunningWindow::State shown = window.Shown();
        QCOMPARE(shown.box, box);
        QCOMPARE(shown.row, row);
        QCOMPARE(shown.history, (std::vector<std::string>{"ANT", "OLD"}));
    }

    // While the word forms load, the window answers keys, and a hand-over that came after the
    // one that needs them waits for it: the results come in the order the requests came. Each
    // lookup records the headword shown before it, so the history tells that order.
    void AnswersWhileTheWordFormsLoad_data() {
        QTest::addColumn<QByteArray>("second");
        QTest::newRow("found as it is") << QByteArray("cat");
        QTest::newRow("found by its stem") << QByteArray("cats");
    }
    void AnswersWhileTheWordFormsLoad() {
        QFETCH(QByteArray, second);
        GatedLoad gate;
        RunningWindow window(
            {}, [] { WriteLanguageRecord("en_US\n"); },
            [&](SingleWindow::Window& served) { gate.Wire(served); });
        const RunningWindow::State before = window.Shown();
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - dogs\n"), QByteArray("OK\n"));
        QTRY_VERIFY2_WITH_TIMEOUT(gate.Begun() == 1, "the word forms never began to load",
                                  kWaitLimitMilliseconds);
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - " + second + "\n"), QByteArray("OK\n"));
        QCOMPARE(window.Shown(), before);

        QTest::keyClick(window.Form().ComboBox1->lineEdit(), Qt::Key_B);
        QCOMPARE(window.Shown(), (RunningWindow::State{"b", 1, {"OLD"}}));
        QVERIFY(window.Fixture().PageText().contains("entry of BIG CAT"));

        gate.Open();
        QTRY_VERIFY2_WITH_TIMEOUT(window.Shown().box == "cat",
                                  "the hand-overs were not done once the word forms had loaded",
                                  kWaitLimitMilliseconds);
        QCOMPARE(window.Shown(), (RunningWindow::State{"cat", 3, {"DOG", "BIG CAT", "OLD"}}));
        QVERIFY(window.Fixture().PageText().contains("entry of CAT"));
        QCOMPARE(gate.Begun(), 1);
        QVERIFY(window.Fixture().Reports().empty());
    }

    // A load that fails is reported, and the hand-over that needed it looks nothing up, as
    // when the load ran on the window's thread; the requests behind it are served, and the
    // next hand-over that needs the word forms loads them again.
    void ReportsALoadThatFailed() {
        GatedLoad gate(1);
        gate.Open();
        RunningWindow window(
            {}, [] { WriteLanguageRecord("en_US\n"); },
            [&](SingleWindow::Window& served) { gate.Wire(served); });
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - dogs\n"), QByteArray("OK\n"));
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - cat\n"), QByteArray("OK\n"));
        QTRY_VERIFY2_WITH_TIMEOUT(window.Shown().box == "cat", "cat was not looked up",
                                  kWaitLimitMilliseconds);
        QCOMPARE(window.Shown(), (RunningWindow::State{"cat", 3, {"ANT", "OLD"}}));
        QCOMPARE(window.Fixture().Reports(),
                 (std::vector<QString>{QString(GatedLoad::kFailure) + "."}));

        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - dogs\n"), QByteArray("OK\n"));
        QTRY_VERIFY2_WITH_TIMEOUT(window.Shown().box == "dog", "dogs was not looked up",
                                  kWaitLimitMilliseconds);
        QCOMPARE(window.Shown(), (RunningWindow::State{"dog", 4, {"CAT", "ANT", "OLD"}}));
        QCOMPARE(gate.Begun(), 2);
    }

    // The window goes while the word forms load: nothing waits for the load, and its thread
    // ends later with no one to hand the word forms to.
    void EndsWhileTheWordFormsLoad() {
        GatedLoad gate;
        auto window = std::make_unique<RunningWindow>(
            std::vector<std::string>{}, [] { WriteLanguageRecord("en_US\n"); },
            [&](SingleWindow::Window& served) { gate.Wire(served); });
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - dogs\n"), QByteArray("OK\n"));
        QTRY_VERIFY2_WITH_TIMEOUT(gate.Begun() == 1, "the word forms never began to load",
                                  kWaitLimitMilliseconds);
        QVERIFY(window->Form().close());
        QCOMPARE(window->Fixture().Read("CFiles/history.trv"), std::string("OLD\r\n"));
        window.reset();

        gate.Open();
        QTRY_VERIFY2_WITH_TIMEOUT(gate.Released(), "the load's thread never ended",
                                  kWaitLimitMilliseconds);
    }

    // Asked to read the dictionary again, the window shows the new pair's row 0 with an empty
    // box, and keeps its history and place. A pair that cannot be read is reported as at
    // start-up, and the window goes on with the dictionary it had.
    void ReadsTheDictionaryAgainOnRequest() {
        RunningWindow window;
        QCOMPARE(RunLaterStart({"--lookup", "dog"}).exitCode, 0);
        const QPoint place = window.Form().pos();
        std::ofstream("Synonyms/Synonyms.ogl", std::ios::binary) << "ELK\r\nFOX\r\n";
        std::ofstream("Synonyms/Synonyms.uvs", std::ios::binary)
            << "ELK<div>elk</div>\r\nFOX<div>fox</div>\r\n";
        const ClientRun run = RunLaterStart({"--reload", "--activate"}, Starter::Sender);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.errors, QString());
        const RunningWindow::State expected{"", 0, {"ANT", "OLD"}};
        QCOMPARE(window.Shown(), expected);
        QCOMPARE(window.Form().Headwords->Count(), 2);
        QCOMPARE(window.Form().CurrentHeadword, std::string("ELK"));
        QCOMPARE(window.Form().pos(), place);
        QVERIFY(window.Fixture().Reports().empty());

        std::filesystem::remove("Synonyms/Synonyms.uvs");
        QCOMPARE(RunLaterStart({"--reload", "--activate"}).exitCode, 0);
        QCOMPARE(window.Fixture().Reports(),
                 (std::vector<QString>{"Cannot open file \"" + QDir::currentPath() +
                                       "/Synonyms/Synonyms.uvs\". No such file or directory."}));
        QCOMPARE(window.Shown(), expected);
        QCOMPARE(window.Form().Headwords->Count(), 2);
        QCOMPARE(RunLaterStart({"--lookup", "fox"}).exitCode, 0);
        QCOMPARE(window.Shown(), (RunningWindow::State{"fox", 1, {"ELK", "ANT", "OLD"}}));
    }

    // Texts that cannot be looked up end the later start with a reason and change nothing;
    // so does an activation, but for bringing the window forward. The sender answers as the
    // program does; the selection and the clipboard need the program.
    void RefusesBadTextsAndActivatesWithoutALookUp() {
        struct Case {
            QStringList arguments;
            int exitCode;
            QString errors;
            bool bySenderToo = true;
        };
        const QString tooLong =
            "Vombra: The text to look up is too long: 131 bytes in the code "
            "page, at most 130.\n";
        const QString empty = "Vombra: Nothing to look up: the text is empty.\n";
        const std::vector<Case> cases = {
            {{"--lookup"}, 1, empty},
            {{"--lookup", "   ", "\t"}, 1, empty},
            {{"--lookup", QString(131, 'x')}, 1, tooLong},
            {{"--lookup", QString(131, QChar(0x044F))}, 1, tooLong},
            {{"--lookup", QString(65, 'x'), QString(65, 'x')}, 1, tooLong},
            {{"--selection"}, 1, "Vombra: Nothing to look up: the selection is empty.\n", false},
            {{"--clipboard"}, 1, "Vombra: Nothing to look up: the clipboard is empty.\n", false},
            {{"--activate"}, 0, ""},
            {{"--reload", "--lookup", "   "}, 1, empty},
        };
        RunningWindow window;
        const RunningWindow::State before = window.Shown();
        window.Fixture().MarkPage();
        for (const Case& bad : cases) {
            for (const Starter starter : {Starter::Program, Starter::Sender}) {
                if (starter == Starter::Sender && !bad.bySenderToo) {
                    continue;
                }
                const ClientRun run = RunLaterStart(bad.arguments, starter);
                const QByteArray name = (starter == Starter::Sender ? "sender " : "program ") +
                                        bad.arguments.join(' ').left(40).toUtf8();
                QVERIFY2(run.exitCode == bad.exitCode, name);
                QVERIFY2(run.errors == bad.errors, qPrintable(name + ": " + run.errors));
                QVERIFY2(window.Shown() == before, name);
            }
        }
        QVERIFY(window.Fixture().PageMarked());
    }

    // Bytes that are not a well-formed request are dropped without an answer or an effect;
    // a well-formed one whose text is too long is taken and changes nothing, as a
    // double-click on such a selection. The window serves the next request as before.
    void DropsMalformedMessages() {
        struct Case {
            const char* name;
            QByteArray bytes;
            QByteArray answer;
        };
        const std::vector<Case> cases = {
            {"garbage", "garbage\n", ""},
            {"other version", "VOMBRA/2 LOOKUP - cat\n", ""},
            {"bad escape", "VOMBRA/1 LOOKUP - ca%ZZt\n", ""},
            {"not UTF-8", "VOMBRA/1 LOOKUP - \xFF\xFE\n", ""},
            {"endless line", QByteArray(5000, 'a'), ""},
            {"no line break, then silence", "VOMBRA/1 LOOKUP - cat", ""},
            {"131 bytes", "VOMBRA/1 LOOKUP - " + QByteArray(131, 'x') + "\n", "OK\n"},
        };
        RunningWindow window;
        const RunningWindow::State before = window.Shown();
        window.Fixture().MarkPage();
        for (const Case& bad : cases) {
            QVERIFY2(SendRaw(bad.bytes) == bad.answer, bad.name);
            QVERIFY2(window.Shown() == before, bad.name);
        }
        QVERIFY(window.Fixture().PageMarked());
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - dog\n"), QByteArray("OK\n"));
        QCOMPARE(window.Shown().row, 4);
        QVERIFY(window.Fixture().PageText().contains("entry of DOG"));
    }

    // Connections that send nothing, as many as the window reads at a time, make a request
    // wait but never lose it: each is dropped after a while, and the request is taken then.
    void TakesARequestThatWaitedBehindIdleConnections() {
        RunningWindow window;
        const sockaddr_un address = SocketAddress(QByteArray::fromStdString(WindowServerPath()));
        std::vector<int> idle;
        for (int i = 0; i < WindowServer::kMostConnections; ++i) {
            idle.push_back(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            QVERIFY(::connect(idle.back(), reinterpret_cast<const sockaddr*>(&address),
                              sizeof address) == 0);
        }
        QCOMPARE(SendRaw("VOMBRA/1 LOOKUP - dog\n"), QByteArray("OK\n"));
        QCOMPARE(window.Shown().row, 4);
        for (const int descriptor : idle) {
            ::close(descriptor);
        }
    }

    // The socket is made closed to everyone else, leaves nothing else behind in its folder and
    // goes with the server; a path that cannot be listened at says why.
    void ListensAtAPathOfThisUsersAlone() {
        const QTemporaryDir folder;
        const std::string path = folder.filePath("window.socket").toStdString();
        {
            WindowServer server([](const WindowRequest&) {});
            QVERIFY(server.Listen(path));
            struct stat status {};
            QCOMPARE(::lstat(path.c_str(), &status), 0);
            QVERIFY(S_ISSOCK(status.st_mode));
            QCOMPARE(status.st_mode & 0777, 0700u);
            QCOMPARE(QDir(folder.path())
                         .entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                    QDir::NoDotAndDotDot),
                     QStringList{"window.socket"});
        }
        QVERIFY(!std::filesystem::exists(path));

        WindowServer server([](const WindowRequest&) {});
        QVERIFY(!server.Listen(folder.filePath("missing/window.socket").toStdString()));
        QCOMPARE(server.Problem(), std::string("No such file or directory"));
    }

    // A socket file left by a crash is replaced, and the new window takes requests.
    void ReplacesAStaleSocket() {
        RunningWindow window({}, [] { LeaveStaleSocket(WindowServerPath()); });
        QVERIFY(window.Listening());
        QCOMPARE(RunLaterStart({"--lookup", "dog"}).exitCode, 0);
        QCOMPARE(window.Shown().row, 4);
        QVERIFY(window.Fixture().PageText().contains("entry of DOG"));
    }

    // A connection from another user is dropped before it is read, even where the socket
    // file could be reached.
    void DropsAnotherUsersRequest() {
        if (::getuid() != 0) {
            QSKIP("needs root to connect as another user");
        }
        RunningWindow window;
        const RunningWindow::State before = window.Shown();
        const QByteArray path = QByteArray::fromStdString(WindowServerPath());
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0711);
        ::chmod(path.constData(), 0777);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only system calls from here: the parent runs threads.
            BecomeAnotherUser();
            const sockaddr_un address = SocketAddress(path);
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) != 0) {
                ::_exit(3);
            }
            const char request[] = "VOMBRA/1 LOOKUP - dog\n";
            [[maybe_unused]] const ssize_t sent = ::write(descriptor, request, sizeof request - 1);
            pollfd answer{descriptor, POLLIN, 0};
            char byte = 0;
            // The window either closes the connection (0 bytes) or answers.
            const bool answered =
                ::poll(&answer, 1, kWaitMilliseconds) == 1 && ::read(descriptor, &byte, 1) == 1;
            ::_exit(answered ? 1 : 0);
        }
        QVERIFY(child > 0);
        int status = -1;
        QDeadlineTimer deadline(kWaitMilliseconds);
        while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0700);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(window.Shown(), before);
    }

    // A socket of another user at the window's path, as someone could leave in a shared
    // temporary folder, is never handed a request.
    void RefusesAWindowOfAnotherUser() {
        if (::getuid() != 0) {
            QSKIP("needs root to listen as another user");
        }
        const QByteArray path = QByteArray::fromStdString(WindowServerPath());
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0777);
        int done[2];
        QVERIFY(::pipe(done) == 0);
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only system calls from here: the parent runs threads.
            BecomeAnotherUser();
            const sockaddr_un address = SocketAddress(path);
            const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
                    0 ||
                ::listen(descriptor, 4) != 0) {
                ::_exit(3);
            }
            char byte = 1;
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
            [[maybe_unused]] const ssize_t waited = ::read(done[0], &byte, 1);
            ::unlink(path.constData());
            ::_exit(0);
        }
        QVERIFY(child > 0);
        char byte = 0;
        const bool listening = ::read(ready[0], &byte, 1) == 1;
        const WindowRequest request{WindowRequest::Kind::LookUp, "", "cat"};
        const WindowAnswer answer = HandOverToWindow(WindowServerPath(), &request);
        [[maybe_unused]] const ssize_t told = ::write(done[1], &byte, 1);
        int status = -1;
        ::waitpid(child, &status, 0);
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0700);
        for (const int descriptor : {done[0], done[1], ready[0], ready[1]}) {
            ::close(descriptor);
        }
        QVERIFY(listening);
        QCOMPARE(answer, WindowAnswer::OtherUser);
        QCOMPARE(WEXITSTATUS(status), 0);
    }

private:
    QTemporaryDir runtime_;
};

}  // namespace vombra

QTEST_MAIN(vombra::HandOverTest)
#include "handover_qtest.moc"
