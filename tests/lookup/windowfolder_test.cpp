// Where the hand-over's socket lies without XDG_RUNTIME_DIR, and how a start takes its lock.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLockFile>

#include "lookup/peercredentials.h"
#include "lookup/privatefolder.h"
#include "lookup/startlock.h"
#include "lookup/windowpath.h"
#include "tests/support/scratchfolder.h"

namespace vombra {

namespace {

namespace fs = std::filesystem;

// Sets an environment variable, or unsets it, for the life of the object.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value)
        : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    ~EnvironmentVariable() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    const char* name_;
    std::optional<std::string> old_;
};

struct stat Status(const std::string& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// A folder that only this user can write: its owner, a folder and not a link, no write for
// the group or others.
void ExpectOnlyThisUserWrites(const std::string& folder) {
    const struct stat status = Status(folder);
    EXPECT_TRUE(S_ISDIR(status.st_mode)) << folder;
    EXPECT_EQ(status.st_uid, CurrentUserId()) << folder;
    EXPECT_EQ(status.st_mode & (S_IWGRP | S_IWOTH), 0u) << folder;
}

// The working folder is a scratch folder, the home folder another, and the temporary folder
// a third, in which nothing may appear; XDG_RUNTIME_DIR and XDG_CACHE_HOME are unset.
class WithoutRuntimeFolder : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(temporary_.FileNames().empty()) << "something in the temporary folder";
    }

    std::string CacheFolder() const { return home_.Path(".cache/vombra"); }

    ScratchFolder temporary_;
    ScratchFolder home_;
    WorkingFolder working_;
    EnvironmentVariable runtime_{"XDG_RUNTIME_DIR", std::nullopt};
    EnvironmentVariable cache_{"XDG_CACHE_HOME", std::nullopt};
    EnvironmentVariable homeVariable_{"HOME", home_.Path()};
    EnvironmentVariable temporaryFolder_{"TMPDIR", temporary_.Path()};
};

TEST_F(WithoutRuntimeFolder, TheSocketLiesInAWorkingFolderOfTheUsersAlone) {
    const std::string path = WindowServerPath();
    EXPECT_EQ(path, working_.Path(".vombra.socket"));
    ExpectOnlyThisUserWrites(working_.Path());
    EXPECT_FALSE(fs::exists(CacheFolder()));
}

// A working folder that others may write into, or one whose path is too long for a socket:
// the user's own cache folder, made with mode 0700 (and ~/.cache with it when missing).
TEST_F(WithoutRuntimeFolder, ElseInAFolderOfTheUsersAloneInTheCacheFolder) {
    for (const mode_t shared : {01777, 0777, 0775}) {
        ::chmod(working_.Path().c_str(), shared);
        const std::string path = WindowServerPath();
        EXPECT_EQ(fs::path(path).parent_path(), CacheFolder()) << std::oct << shared;
        EXPECT_EQ(Status(CacheFolder()).st_mode & 07777, 0700u);
        EXPECT_EQ(Status(home_.Path(".cache")).st_mode & 07777, 0700u);
        ExpectOnlyThisUserWrites(CacheFolder());
    }

    ::chmod(working_.Path().c_str(), 0700);
    const std::string deep = working_.Path(std::string(120, 'd'));
    fs::create_directory(deep);
    fs::current_path(deep);
    const std::string path = WindowServerPath();
    EXPECT_EQ(fs::path(path).parent_path(), CacheFolder());
    EXPECT_LE(path.size(), static_cast<std::size_t>(kLongestSocketPath));
    fs::current_path(working_.Path());
}

// An absolute XDG_CACHE_HOME stands for ~/.cache, a relative one is ignored; a cache folder
// too long for a socket's path gives way to ~/.vombra, and a home folder too long for that
// leaves no folder at all.
TEST_F(WithoutRuntimeFolder, TheCacheFolderFollowsXdgCacheHomeWithAShortFallback) {
    ::chmod(working_.Path().c_str(), 0777);
    {
        const EnvironmentVariable cache("XDG_CACHE_HOME", home_.Path("elsewhere"));
        EXPECT_EQ(fs::path(WindowServerPath()).parent_path(), home_.Path("elsewhere/vombra"));
    }
    {
        const EnvironmentVariable cache("XDG_CACHE_HOME", "relative");
        EXPECT_EQ(fs::path(WindowServerPath()).parent_path(), CacheFolder());
        EXPECT_FALSE(fs::exists(working_.Path("relative")));
    }
    {
        const EnvironmentVariable cache("XDG_CACHE_HOME", home_.Path(std::string(90, 'c')));
        const std::string path = WindowServerPath();
        EXPECT_EQ(fs::path(path).parent_path(), home_.Path(".vombra"));
        EXPECT_EQ(Status(home_.Path(".vombra")).st_mode & 07777, 0700u);
        EXPECT_LE(path.size(), static_cast<std::size_t>(kLongestSocketPath));
    }
    const std::string longHome = home_.Path(std::string(100, 'h'));
    fs::create_directory(longHome);
    const EnvironmentVariable home("HOME", longHome);
    try {
        WindowServerPath();
        ADD_FAILURE() << "a socket path longer than a socket's";
    } catch (const HandOverFolderError& error) {
        EXPECT_EQ(error.what(),
                  "The folder \"" + longHome + "/.vombra\" for later starts has too long a path");
    }
}

// The user's own folder with a mode too open is closed; a link, a file or another user's
// folder under its name is refused.
TEST_F(WithoutRuntimeFolder, TheCacheFolderIsCheckedBeforeUse) {
    ::chmod(working_.Path().c_str(), 0777);
    const std::string own = CacheFolder();
    fs::create_directories(own);
    ::chmod(own.c_str(), 0777);
    WindowServerPath();
    EXPECT_EQ(Status(own).st_mode & 07777, 0700u);
    fs::remove(own);

    const std::string refused =
        "The folder \"" + own + "\" for later starts is not this user's alone";
    const auto expectRefused = [&refused](const char* what) {
        try {
            WindowServerPath();
            ADD_FAILURE() << what << " was used";
        } catch (const HandOverFolderError& error) {
            EXPECT_EQ(error.what(), refused) << what;
        }
    };
    fs::create_directory(home_.Path("elsewhere"));
    fs::create_directory_symlink(home_.Path("elsewhere"), own);
    expectRefused("a link");
    fs::remove(own);
    home_.Write(".cache/vombra", "");
    expectRefused("a file");
    fs::remove(own);
    if (::geteuid() == 0) {
        fs::create_directory(own);
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        expectRefused("another user's folder");
        EXPECT_EQ(Status(own).st_uid, 65534u);
    }
}

TEST_F(WithoutRuntimeFolder, XdgRuntimeDirComesFirstWhenItsPathsFit) {
    ScratchFolder runtime;
    {
        const EnvironmentVariable set("XDG_RUNTIME_DIR", runtime.Path());
        EXPECT_EQ(fs::path(WindowServerPath()).parent_path(),
                  fs::path(runtime.Path("socket")).parent_path());
    }
    const std::string deep = runtime.Path(std::string(110, 'r'));
    fs::create_directory(deep);
    const EnvironmentVariable set("XDG_RUNTIME_DIR", deep);
    EXPECT_EQ(WindowServerPath(), working_.Path(".vombra.socket"));
}

class StartLockFile : public testing::Test {
protected:
    QString Path() const { return QString::fromStdString(folder_.Path("window.socket.lock")); }

    ScratchFolder folder_;
};

// A lock that no running start holds is taken without waiting: one of a process that has
// ended, an empty one, one that cannot be read, one of garbage. Then it is this start's.
TEST_F(StartLockFile, ALockThatNoStartHoldsIsTakenAtOnce) {
    const auto endedHolder = [this] {
        const pid_t child = ::fork();
        if (child == 0) {
            QLockFile lock(Path());
            ::_exit(lock.tryLock(0) ? 0 : 1);  // ends without unlocking, as a crash does
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    };
    const auto write = [this](const char* bytes, mode_t mode) {
        return [this, bytes, mode] {
            folder_.Write("window.socket.lock", bytes);
            ::chmod(folder_.Path("window.socket.lock").c_str(), mode);
        };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> leftovers = {
        {"of a process that has ended", endedHolder},
        {"empty", write("", 0644)},
        {"unreadable", write("", 0)},
        {"garbage", write("no\nlock\n", 0644)},
    };
    for (const auto& [name, leave] : leftovers) {
        leave();
        ASSERT_TRUE(fs::exists(folder_.Path("window.socket.lock"))) << name;
        {
            StartLock lock(Path());
            EXPECT_TRUE(lock.Take(std::chrono::milliseconds(0))) << name << ": " << lock.Problem();
            EXPECT_EQ(lock.Problem(), "") << name;
        }
        EXPECT_FALSE(fs::exists(folder_.Path("window.socket.lock"))) << name << " left behind";
    }
}

// A lock that a running start holds is not taken over: the holder is named.
TEST_F(StartLockFile, ALockThatARunningStartHoldsIsKept) {
    QLockFile holder(Path());
    ASSERT_TRUE(holder.tryLock(0));
    StartLock lock(Path());
    EXPECT_FALSE(lock.Take(std::chrono::milliseconds(0)));
    EXPECT_EQ(lock.Problem(), "The lock \"" + Path().toStdString() + "\" is held by process " +
                                  std::to_string(::getpid()));
    EXPECT_TRUE(fs::exists(folder_.Path("window.socket.lock")));
}

// A held lock whose file names no process, or garbage, is still held; the message names none.
TEST_F(StartLockFile, AHeldLockOfGarbageNamesNoProcess) {
    folder_.Write("window.socket.lock", "no\nlock\n");
    const int holder = ::open(folder_.Path("window.socket.lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    StartLock lock(Path());
    EXPECT_FALSE(lock.Take(std::chrono::milliseconds(0)));
    EXPECT_EQ(lock.Problem(), "The lock \"" + Path().toStdString() + "\" is held by process 0");
    ::close(holder);
}

// Two starts of one moment: the second waits for the first, and takes the lock once the first
// lets go of it.
TEST_F(StartLockFile, TheSecondStartTakesTheLockWhenTheFirstLetsGo) {
    auto first = std::make_unique<StartLock>(Path());
    ASSERT_TRUE(first->Take(std::chrono::milliseconds(0))) << first->Problem();
    StartLock second(Path());
    EXPECT_FALSE(second.Take(std::chrono::milliseconds(20)));
    EXPECT_EQ(second.Problem(), "The lock \"" + Path().toStdString() + "\" is held by process " +
                                    std::to_string(::getpid()));
    first.reset();
    EXPECT_FALSE(fs::exists(folder_.Path("window.socket.lock")));
    EXPECT_TRUE(second.Take(std::chrono::milliseconds(0))) << second.Problem();
    EXPECT_TRUE(fs::exists(folder_.Path("window.socket.lock")));
}

}  // namespace

}  // namespace vombra
