// vombra-send, the later start without Qt: the request lines it sends to a window that runs
// (a stand-in that records them), its exit codes and messages, and the program it starts in
// its place when no window runs (a stub that records its arguments).
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "lookup/lookuptext.h"
#include "lookup/sha256.h"
#include "lookup/windowpath.h"
#include "tests/support/scratchfolder.h"

namespace vombra {
namespace {

constexpr int kWaitMilliseconds = 30000;

TEST(Sha256, GivesTheStandardDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 56 bytes: the length no longer fits the first block.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

struct Decoding {
    const char* bytes;
    std::u16string text;
};

class Utf8Decoding : public testing::TestWithParam<Decoding> {};

// One U+FFFD for each byte that does not begin a well-formed sequence, as the program has
// always read its arguments and folder names.
TEST_P(Utf8Decoding, ReplacesEachByteOfAnIllFormedSequence) {
    EXPECT_EQ(DecodeUtf8(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Decoding,
    testing::Values(Decoding{"caf\xC3\xA9", u"café"}, Decoding{"\xF0\x9F\x98\x80", u"\U0001F600"},
                    Decoding{"a\xE2\x82", u"a\uFFFD\uFFFD"},
                    Decoding{"\xE2\x82z", u"\uFFFD\uFFFDz"},
                    Decoding{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
                    Decoding{"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
                    Decoding{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
                    Decoding{"\xFF", u"\uFFFD"}));

struct SenderRun {
    int exitCode = -1;
    std::string errors;
};

// The program that the sender starts: a stub named like the real one, so that messages carry
// the same title; it records its arguments, one a line, and ends with 7.
class StubProgram {
public:
    StubProgram() {
        folder_.Write("Vombra",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >\"$0.called\"\n"
                      "exit 7\n");
        ::chmod(Path().c_str(), 0755);
    }
    std::string Path() const { return folder_.Path("Vombra"); }
    bool Started() const { return std::filesystem::exists(Path() + ".called"); }
    std::string Arguments() const { return folder_.Read("Vombra.called"); }
    void Forget() const { std::filesystem::remove(Path() + ".called"); }

private:
    ScratchFolder folder_;
};

// Runs `vombra-send PROGRAM ARGUMENTS...` and waits for it to end.
SenderRun RunSender(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {VOMBRA_SENDER, program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int errors[2];
    if (::pipe(errors) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        // Only system calls from here: the parent runs threads.
        ::dup2(errors[1], STDERR_FILENO);
        ::close(errors[0]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errors[1]);
    SenderRun run;
    char buffer[256];
    for (ssize_t got; (got = ::read(errors[0], buffer, sizeof buffer)) > 0;) {
        run.errors.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(errors[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// A stand-in for the window that runs: listens at the window's path, records each request
// line, and answers "OK\n" or, when told, closes the connection without an answer.
class StandInWindow {
public:
    explicit StandInWindow(bool answers = true)
        : path_(WindowServerPath())
        , answers_(answers) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path_.data(), path_.size());
        descriptor_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        listening_ =
            ::bind(descriptor_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(descriptor_, 8) == 0;
        thread_ = std::thread([this] { Serve(); });
    }
    ~StandInWindow() {
        stop_ = true;
        thread_.join();
        ::close(descriptor_);
        ::unlink(path_.c_str());
    }

    bool Listening() const { return listening_; }
    std::vector<std::string> Lines() {
        const std::lock_guard<std::mutex> guard(mutex_);
        return lines_;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd waiting{descriptor_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) != 1) {
                continue;
            }
            const int connection = ::accept(descriptor_, nullptr, nullptr);
            if (connection < 0) {
                continue;
            }
            std::string line;
            char byte = 0;
            pollfd readable{connection, POLLIN, 0};
            while ((line.empty() || line.back() != '\n') &&
                   ::poll(&readable, 1, kWaitMilliseconds) == 1 &&
                   ::read(connection, &byte, 1) == 1) {
                line += byte;
            }
            // A start that only looks whether a window runs sends nothing.
            if (!line.empty()) {
                const std::lock_guard<std::mutex> guard(mutex_);
                lines_.push_back(line);
            }
            if (answers_ && !line.empty()) {
                ::send(connection, "OK\n", 3, MSG_NOSIGNAL);
            }
            ::close(connection);
        }
    }

    std::string path_;
    bool answers_;
    int descriptor_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A working folder and a runtime folder of the test's own.
class Sender : public testing::Test {
protected:
    void SetUp() override {
        ::chmod(runtime_.Path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
        ::unsetenv("XDG_ACTIVATION_TOKEN");
        ::unsetenv("DESKTOP_STARTUP_ID");
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        ::unsetenv("XDG_ACTIVATION_TOKEN");
    }

    ScratchFolder runtime_;
    WorkingFolder working_;
    StubProgram program_;
};

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    std::string errors;
    std::vector<std::string> lines;  // sent to the window that runs
};

const std::string kEmpty = "Vombra: Nothing to look up: the text is empty.\n";
const std::string kTooLong =
    "Vombra: The text to look up is too long: 131 bytes in the code page, at most 130.\n";
const std::string kYa130 = [] {
    std::string text;
    for (int i = 0; i < 130; ++i) {
        text += "\xD1\x8F";
    }
    return text;
}();

// The requests as the program sends them: the text in the code page and back, trimmed; a
// reload first when asked; the texts that cannot be looked up refused with the program's
// messages, before any window is asked.
const std::vector<Case> kRequests = {
    {"activation", {"--activate"}, 0, "", {"VOMBRA/1 ACTIVATE -\n"}},
    {"word", {"--lookup", "cat"}, 0, "", {"VOMBRA/1 LOOKUP - cat\n"}},
    {"words joined", {"--lookup", "big", "cat"}, 0, "", {"VOMBRA/1 LOOKUP - big cat\n"}},
    {"trimmed", {"--lookup", "  dog\t"}, 0, "", {"VOMBRA/1 LOOKUP - dog\n"}},
    {"Cyrillic", {"--lookup", "\xD1\x8F\xD0\xBA"}, 0, "", {"VOMBRA/1 LOOKUP - \xD1\x8F\xD0\xBA\n"}},
    {"outside the code page", {"--lookup", "caf\xC3\xA9"}, 0, "", {"VOMBRA/1 LOOKUP - caf?\n"}},
    {"not UTF-8", {"--lookup", "a\xE2\x82"}, 0, "", {"VOMBRA/1 LOOKUP - a??\n"}},
    {"130 bytes", {"--lookup", kYa130}, 0, "", {"VOMBRA/1 LOOKUP - " + kYa130 + "\n"}},
    {"reload", {"--reload"}, 0, "", {"VOMBRA/1 RELOAD -\n", "VOMBRA/1 ACTIVATE -\n"}},
    {"reload and activate",
     {"--reload", "--activate"},
     0,
     "",
     {"VOMBRA/1 RELOAD -\n", "VOMBRA/1 ACTIVATE -\n"}},
    {"reload and word",
     {"--reload", "--lookup", "cat"},
     0,
     "",
     {"VOMBRA/1 RELOAD -\n", "VOMBRA/1 LOOKUP - cat\n"}},
    {"no words", {"--lookup"}, 1, kEmpty, {}},
    {"spaces", {"--lookup", "   ", "\t"}, 1, kEmpty, {}},
    {"131 bytes", {"--lookup", std::string(131, 'x')}, 1, kTooLong, {}},
    {"131 bytes joined", {"--lookup", std::string(65, 'x'), std::string(65, 'x')}, 1, kTooLong, {}},
    {"131 Cyrillic letters", {"--lookup", kYa130 + "\xD1\x8F"}, 1, kTooLong, {}},
    {"reload and no text", {"--reload", "--lookup", " "}, 1, kEmpty, {}},
};

TEST_F(Sender, HandsRequestsToTheWindowThatRunsAsTheProgramDoes) {
    for (const Case& request : kRequests) {
        StandInWindow window;
        ASSERT_TRUE(window.Listening()) << request.name;
        const SenderRun run = RunSender(program_.Path(), request.arguments);
        EXPECT_EQ(run.exitCode, request.exitCode) << request.name;
        EXPECT_EQ(run.errors, request.errors) << request.name;
        EXPECT_EQ(window.Lines(), request.lines) << request.name;
        EXPECT_FALSE(program_.Started()) << request.name;
    }
}

TEST_F(Sender, CarriesTheDesktopsActivationToken) {
    StandInWindow window;
    ::setenv("XDG_ACTIVATION_TOKEN", "wayland:1", 1);
    EXPECT_EQ(RunSender(program_.Path(), {"--lookup", "cat"}).exitCode, 0);
    EXPECT_EQ(window.Lines(), std::vector<std::string>{"VOMBRA/1 LOOKUP wayland:1 cat\n"});
}

TEST_F(Sender, SaysSoWhenTheWindowDoesNotTakeTheRequest) {
    StandInWindow window(false);
    const SenderRun run = RunSender(program_.Path(), {"--lookup", "cat"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "Vombra: The window that runs did not take the request.\n");
    EXPECT_FALSE(program_.Started());
}

// Without a window of this user's, or for what it does not hand over itself, the program
// starts in the sender's place with the same arguments, and its exit code is the sender's. A
// text that cannot be looked up is refused all the same, and nothing starts.
TEST_F(Sender, StartsTheProgramWhenNoWindowRuns) {
    const auto expectStarted = [this](const std::vector<std::string>& arguments,
                                      const std::string& what) {
        const SenderRun run = RunSender(program_.Path(), arguments);
        EXPECT_EQ(run.exitCode, 7) << what;
        EXPECT_EQ(run.errors, "") << what;
        std::string expected;
        for (const std::string& argument : arguments) {
            expected += argument + "\n";
        }
        EXPECT_TRUE(program_.Started()) << what;
        EXPECT_EQ(program_.Arguments(), expected) << what;
        program_.Forget();
    };
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--lookup", "big", "  cat"},
                                               {"--activate"},
                                               {"--reload", "--lookup", "caf\xC3\xA9"},
                                               {"--selection"},
                                               {"--reload", "--clipboard"},
                                               {},
                                               {"--other"}}) {
        expectStarted(arguments, "no window: " + std::to_string(arguments.size()) + " arguments");
    }
    // A socket file that a crash left behind.
    const std::string path = WindowServerPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
    expectStarted({"--lookup", "dog"}, "a stale socket");

    const SenderRun refused = RunSender(program_.Path(), {"--lookup", " "});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors, kEmpty);
    EXPECT_FALSE(program_.Started());
}

TEST_F(Sender, ReportsAProgramThatCannotStartAndAMissingProgram) {
    const std::string missing = working_.Path("Vombra");
    const SenderRun run = RunSender(missing, {"--activate"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "Vombra: Cannot start \"" + missing + "\". No such file or directory.\n");

    // Without a program to start: a usage error.
    std::vector<char*> argv = {const_cast<char*>(VOMBRA_SENDER), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace vombra
