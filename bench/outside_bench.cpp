// The windows measured from outside, as the X server shows them: an X client starts the
// programs, watches their pixels with XShmGetImage (XGetImage without MIT-SHM) and types into
// them with XTest, and reads the memory of their process trees from /proc.
//
//     outside_bench startup [--runs N] NAME=DICTIONARY_FOLDER...
//     outside_bench keys [--prefixes N] DICTIONARY_FOLDER
//
// startup: starts startup_floor and startup_vombra in turn, N times each (5) per dictionary,
// each in a fresh working folder holding Synonyms/ (the dictionary) and an empty CFiles/, and
// times from the fork: the window's MapNotify, its first paint that is not one flat colour,
// and the pane drawn (its rectangle holds more than one colour and then stays still), beside
// the moments the programs report themselves. One second after the pane is drawn it reads the
// memory of the process tree. On a dictionary with Latin headwords it then types five single
// letters into Vombra's search box (Ctrl+A before each), timing each from the key to the pane
// drawn, and then the same five again: the first lookup after start against the same lookup
// made later (their entries differ in length, so the first is compared with itself).
//
// keys: starts both programs side by side on one screen (the floor given the dictionary, so
// that it answers keys) and types prefixes of 2 to 6 letters of headwords spread over the
// list into each in turn: Ctrl+A and all but the last letter, a wait until the pane is still,
// then the last letter, timed until the pane has changed and stayed still. Only prefixes whose
// last letter selects another row are used, so every sample is one search and one page.
//
// The programs are taken from the driver's own folder. Times are medians, with p95 for keys.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/percentile.h"
#include "bench/treememory.h"
#include "dictionary/headwords.h"
#include "dictionary/linelist.h"

// Xlib last: its macros (Status, Bool, None) would clash with the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>

namespace {

namespace fs = std::filesystem;
using vombra::bench::Percentile;
using Nanoseconds = std::int64_t;

constexpr double kStartGoal = 1.5;  // Vombra's pane drawn / floor's page drawn
constexpr double kKeyGoal = 1.5;    // Vombra's key to pane / the floor's
// English brings 37 MB of dictionary files into memory.
const std::map<std::string, double> kMemoryGoals{{"ru", 1.5}, {"en", 2.5}};
constexpr double kDefaultMemoryGoal = 1.5;

constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr Nanoseconds kStartLimit = 120'000'000'000;
constexpr Nanoseconds kKeyLimit = 10'000'000'000;
// A drawn pane stays the same this long: a page is painted in one pass, so a quiet tenth of a
// second means that nothing more is coming.
constexpr Nanoseconds kStillAfterKey = 150'000'000;
constexpr Nanoseconds kStillAtStart = 300'000'000;
constexpr Nanoseconds kMemoryDelay = 1'000'000'000;
// Time for the window to take the X focus before the first key.
constexpr auto kFocusDelay = std::chrono::milliseconds(100);
constexpr int kStartupLookups = 5;
constexpr double kFirstLookupGoal = 1.2;

Nanoseconds Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Milliseconds(Nanoseconds duration) {
    return static_cast<double>(duration) / 1e6;
}

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "outside_bench: %s\n", text.c_str());
    std::exit(1);
}

double Median(const std::vector<double>& samples) {
    return Percentile(samples, 0.5);
}

// A program started by the driver, with what it has printed ("name value...") so far.
class Program {
public:
    Program(const std::string& path, const std::vector<std::string>& arguments,
            const fs::path& folder) {
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0) {
            Fail("cannot make a pipe");
        }
        std::vector<std::string> words{path};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        started_ = Now();
        pid_ = ::fork();
        if (pid_ == 0) {
            if (::chdir(folder.c_str()) != 0 || ::dup2(output[1], STDOUT_FILENO) < 0) {
                ::_exit(127);
            }
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(output[1]);
        output_ = output[0];
        ::fcntl(output_, F_SETFL, O_NONBLOCK);
        if (pid_ < 0) {
            Fail("cannot start " + path);
        }
    }

    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Asks the program to quit (SIGTERM) and waits for it; kills it after 30 s.
    ~Program() {
        ::kill(pid_, SIGTERM);
        const Nanoseconds limit = Now() + 30'000'000'000;
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (Now() > limit) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::close(output_);
    }

    pid_t Pid() const { return pid_; }
    Nanoseconds Started() const { return started_; }
    int Output() const { return output_; }

    // Reads what the program has printed since the last call.
    void ReadOutput() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            std::istringstream line(pending_.substr(0, end));
            pending_.erase(0, end + 1);
            std::string name;
            line >> name;
            std::vector<long long> values;
            for (long long value; line >> value;) {
                values.push_back(value);
            }
            reported_[name] = values;
        }
    }

    const std::vector<long long>* Reported(const std::string& name) const {
        const auto found = reported_.find(name);
        return found == reported_.end() ? nullptr : &found->second;
    }

    // A reported moment ("written_ns") in ms since the fork; nothing when not reported yet.
    std::optional<double> ReportedMoment(const std::string& name) const {
        const auto* values = Reported(name);
        if (values == nullptr || values->empty()) {
            return std::nullopt;
        }
        return Milliseconds(values->front() - started_);
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    Nanoseconds started_ = 0;
    std::string pending_;
    std::map<std::string, std::vector<long long>> reported_;
};

// Xlib errors (a window gone while it is read) are not the driver's end: the grab that met
// one is retried at the next poll.
int g_xErrors = 0;
int CountXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

// The pixels of a rectangle of a window, grabbed again and again.
class PixelWatch {
public:
    PixelWatch(Display* display, Window window, int x, int y, int width, int height)
        : display_(display)
        , window_(window)
        , x_(x)
        , y_(y) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window_, &attributes);
        useShm_ = XShmQueryExtension(display_);
        if (useShm_) {
            image_ = XShmCreateImage(
                display_, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                nullptr, &shm_, static_cast<unsigned>(width), static_cast<unsigned>(height));
            shm_.shmid = ::shmget(IPC_PRIVATE,
                                  static_cast<std::size_t>(image_->bytes_per_line) *
                                      static_cast<std::size_t>(image_->height),
                                  IPC_CREAT | 0600);
            shm_.shmaddr = image_->data = static_cast<char*>(::shmat(shm_.shmid, nullptr, 0));
            shm_.readOnly = False;
            XShmAttach(display_, &shm_);
            XSync(display_, False);
            ::shmctl(shm_.shmid, IPC_RMID, nullptr);
        }
        width_ = width;
        height_ = height;
    }

    PixelWatch(const PixelWatch&) = delete;
    PixelWatch& operator=(const PixelWatch&) = delete;

    ~PixelWatch() {
        if (useShm_) {
            XShmDetach(display_, &shm_);
            XSync(display_, False);
            XDestroyImage(image_);
            ::shmdt(shm_.shmaddr);
        }
    }

    // Grabs the rectangle; true when the pixels differ from the last grab.
    bool Grab() {
        const int errors = g_xErrors;
        std::string pixels;
        if (useShm_) {
            XShmGetImage(display_, window_, image_, x_, y_, AllPlanes);
            XSync(display_, False);
            if (g_xErrors != errors) {
                return false;
            }
            pixels.assign(image_->data, static_cast<std::size_t>(image_->bytes_per_line) *
                                            static_cast<std::size_t>(image_->height));
            bitsPerPixel_ = image_->bits_per_pixel;
            bytesPerLine_ = image_->bytes_per_line;
        } else {
            XImage* image = XGetImage(display_, window_, x_, y_, static_cast<unsigned>(width_),
                                      static_cast<unsigned>(height_), AllPlanes, ZPixmap);
            XSync(display_, False);
            if (image == nullptr || g_xErrors != errors) {
                return false;
            }
            pixels.assign(image->data, static_cast<std::size_t>(image->bytes_per_line) *
                                           static_cast<std::size_t>(image->height));
            bitsPerPixel_ = image->bits_per_pixel;
            bytesPerLine_ = image->bytes_per_line;
            XDestroyImage(image);
        }
        const bool changed = pixels != pixels_;
        pixels_ = std::move(pixels);
        return changed;
    }

    // Whether the last grab was one flat colour (or nothing was grabbed yet).
    bool Flat() const {
        const std::size_t pixelBytes = static_cast<std::size_t>(bitsPerPixel_ / 8);
        if (pixels_.empty() || pixelBytes == 0) {
            return true;
        }
        const std::size_t rowBytes = pixelBytes * static_cast<std::size_t>(width_);
        for (int row = 0; row < height_; ++row) {
            const char* line = pixels_.data() + static_cast<std::size_t>(row) *
                                                    static_cast<std::size_t>(bytesPerLine_);
            for (std::size_t offset = 0; offset < rowBytes; offset += pixelBytes) {
                if (std::memcmp(line + offset, pixels_.data(), pixelBytes) != 0) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    Display* display_;
    Window window_;
    int x_;
    int y_;
    int width_ = 0;
    int height_ = 0;
    bool useShm_ = false;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    int bitsPerPixel_ = 0;
    int bytesPerLine_ = 0;
    std::string pixels_;
};

class XSession {
public:
    XSession() {
        display_ = XOpenDisplay(nullptr);
        if (display_ == nullptr) {
            Fail("no X display (run under xvfb-run)");
        }
        XSetErrorHandler(CountXError);
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            Fail("the X server has no XTEST extension");
        }
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        processIdAtom_ = XInternAtom(display_, "_NET_WM_PID", False);
    }

    ~XSession() { XCloseDisplay(display_); }

    Display* Get() const { return display_; }

    // Waits for the program's top-level window to be mapped; answers it and the moment.
    std::pair<Window, Nanoseconds> WaitForMap(Program& program) {
        const Nanoseconds limit = program.Started() + kStartLimit;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify && !event.xmap.override_redirect &&
                    ProcessOf(event.xmap.window) == program.Pid()) {
                    return {event.xmap.window, Now()};
                }
            }
            program.ReadOutput();
            if (Now() > limit || ::waitpid(program.Pid(), nullptr, WNOHANG) != 0) {
                Fail("the program's window was never mapped");
            }
            pollfd descriptors[] = {{ConnectionNumber(display_), POLLIN, 0},
                                    {program.Output(), POLLIN, 0}};
            ::poll(descriptors, 2, 10);
        }
    }

    // Gives the window the keyboard focus and lets it take it.
    void Focus(Window window) {
        XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
        XSync(display_, False);
        std::this_thread::sleep_for(kFocusDelay);
    }

    // Presses and releases the key of a character (a-z), with Ctrl held or not.
    void Type(char character, bool control = false) {
        const char name[] = {character, '\0'};
        const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name));
        const KeyCode controlCode = XKeysymToKeycode(display_, XK_Control_L);
        if (control) {
            XTestFakeKeyEvent(display_, controlCode, True, 0);
        }
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        if (control) {
            XTestFakeKeyEvent(display_, controlCode, False, 0);
        }
        XFlush(display_);
    }

    std::pair<int, int> Size(Window window) const {
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window, &attributes);
        return {attributes.width, attributes.height};
    }

    // Drops the events of windows the driver no longer waits for.
    void DiscardEvents() {
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
        }
    }

private:
    pid_t ProcessOf(Window window) const {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        pid_t pid = -1;
        if (XGetWindowProperty(display_, window, processIdAtom_, 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr && count == 1 && format == 32) {
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        }
        if (data != nullptr) {
            XFree(data);
        }
        return pid;
    }

    Display* display_ = nullptr;
    Atom processIdAtom_ = 0;
};

// Polls until the watch has changed since its last grab and then stayed the same for `still`;
// answers the moment of the last change, or nothing after `limit`.
std::optional<Nanoseconds> WaitForChangeThenStill(PixelWatch& watch, Nanoseconds still,
                                                  Nanoseconds limit) {
    const Nanoseconds end = Now() + limit;
    std::optional<Nanoseconds> lastChange;
    while (Now() < end) {
        if (watch.Grab()) {
            lastChange = Now();
        } else if (lastChange && Now() - *lastChange >= still) {
            return lastChange;
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    return std::nullopt;
}

// Polls until the watch has not changed for `still` (at most `limit`).
void WaitUntilStill(PixelWatch& watch, Nanoseconds still, Nanoseconds limit) {
    const Nanoseconds end = Now() + limit;
    Nanoseconds lastChange = Now();
    watch.Grab();
    while (Now() < end && Now() - lastChange < still) {
        if (watch.Grab()) {
            lastChange = Now();
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

// A program whose window is mapped and whose pane has been drawn at start.
struct Started {
    Window window = 0;
    double mapped = 0;         // ms from the fork to MapNotify
    double windowPainted = 0;  // ... to the window's first paint of more than one colour
    double paneDrawn = 0;      // ... to the pane holding more than one colour and still
    double written = 0;        // the program's own figures: the page written,
    double painted = 0;        // and painted
    std::unique_ptr<PixelWatch> pane;
    std::unique_ptr<PixelWatch> whole;  // the whole window
};

Started WaitForStart(XSession& screen, Program& program) {
    Started started;
    const auto [window, mapped] = screen.WaitForMap(program);
    started.window = window;
    started.mapped = Milliseconds(mapped - program.Started());
    const auto [width, height] = screen.Size(window);
    started.whole = std::make_unique<PixelWatch>(screen.Get(), window, 0, 0, width, height);
    PixelWatch& whole = *started.whole;
    const Nanoseconds limit = program.Started() + kStartLimit;
    Nanoseconds paneChanged = 0;
    for (;;) {
        const Nanoseconds now = Now();
        if (now > limit) {
            Fail("the program's pane was never drawn");
        }
        program.ReadOutput();
        if (started.windowPainted == 0 && whole.Grab() && !whole.Flat()) {
            started.windowPainted = Milliseconds(now - program.Started());
        }
        const auto* rectangle = program.Reported("pane");
        if (!started.pane && rectangle != nullptr && rectangle->size() == 4) {
            const auto& r = *rectangle;
            started.pane = std::make_unique<PixelWatch>(
                screen.Get(), window, static_cast<int>(r[0]), static_cast<int>(r[1]),
                static_cast<int>(r[2]), static_cast<int>(r[3]));
        }
        if (started.pane) {
            if (started.pane->Grab()) {
                paneChanged = now;
            } else if (!started.pane->Flat() && program.ReportedMoment("painted_ns") &&
                       now - paneChanged >= kStillAtStart) {
                started.paneDrawn = Milliseconds(paneChanged - program.Started());
                break;
            }
        }
        std::this_thread::sleep_for(kPollInterval);
    }
    started.written = program.ReportedMoment("written_ns").value_or(0);
    started.painted = program.ReportedMoment("painted_ns").value_or(0);
    return started;
}

// Presses the letter (after Ctrl+A when asked) once the whole window has been still for a
// while, and answers the ms until the pane has changed and stayed still; nothing when it does
// not change.
std::optional<double> TimeKey(XSession& screen, Started& started, char letter, bool selectFirst) {
    if (selectFirst) {
        screen.Type('a', true);
    }
    WaitUntilStill(*started.whole, kStillAfterKey, kKeyLimit);
    PixelWatch& pane = *started.pane;
    pane.Grab();
    const Nanoseconds start = Now();
    screen.Type(letter);
    const auto drawn = WaitForChangeThenStill(pane, kStillAfterKey, kKeyLimit);
    if (!drawn) {
        return std::nullopt;
    }
    return Milliseconds(*drawn - start);
}

fs::path PrepareWorkingFolder(const std::string& dictionary) {
    char pattern[] = "/tmp/outside-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        Fail("cannot make a working folder");
    }
    const fs::path folder(pattern);
    fs::create_directory(folder / "Synonyms");
    fs::create_directory(folder / "CFiles");
    for (const char* name : {"Synonyms.ogl", "Synonyms.uvs"}) {
        fs::copy_file(fs::path(dictionary) / name, folder / "Synonyms" / name);
    }
    return folder;
}

fs::path ProgramFolder() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

vombra::LineList LoadHeadwords(const std::string& dictionary) {
    vombra::LineList headwords;
    headwords.LoadFromFile(dictionary + "/Synonyms.ogl");
    return headwords;
}

bool AllSmallLetters(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string Lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// Letters whose search each selects a row other than the one before (row 0 shown at start).
std::string LookupLetters(const vombra::LineList& headwords, std::size_t wanted) {
    std::string letters;
    int shown = 0;
    for (char letter = 'b'; letter <= 'z' && letters.size() < wanted; ++letter) {
        const int row = vombra::FindHeadword(headwords, std::string(1, letter));
        if (row >= 0 && row != shown) {
            letters += letter;
            shown = row;
        }
    }
    return letters.size() == wanted ? letters : std::string();
}

// ---- start-up -------------------------------------------------------------------------------

struct StartupSamples {
    std::vector<double> mapped, windowPainted, paneDrawn, written, painted, distinct, pss;
    std::map<std::string, std::vector<double>> pssByKind;
    std::vector<double> firstLookup, laterLookups, firstLookupLater;
    std::string warning;
};

void RunStartup(XSession& screen, const std::string& program, const std::string& dictionary,
                bool typeLetters, StartupSamples& samples) {
    const fs::path folder = PrepareWorkingFolder(dictionary);
    {
        Program running(program, {}, folder);
        Started started = WaitForStart(screen, running);
        const Nanoseconds memoryAt = Now() + kMemoryDelay;
        while (Now() < memoryAt) {
            running.ReadOutput();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const vombra::bench::TreeMemory memory = vombra::bench::MeasureTreeMemory(running.Pid());
        samples.mapped.push_back(started.mapped);
        samples.windowPainted.push_back(started.windowPainted);
        samples.paneDrawn.push_back(started.paneDrawn);
        samples.written.push_back(started.written);
        samples.painted.push_back(started.painted);
        samples.distinct.push_back(memory.distinctMegabytes);
        samples.pss.push_back(memory.pssMegabytes);
        samples.warning = memory.warning;
        for (const auto& [kind, megabytes] : memory.pssMegabytesByKind) {
            samples.pssByKind[kind].push_back(megabytes);
        }
        std::printf(
            "    mapped %6.0f  painted %6.0f  pane %6.0f  (own: written %6.0f drawn %6.0f)  "
            "pages %6.1f MiB  PSS %6.1f MiB",
            started.mapped, started.windowPainted, started.paneDrawn, started.written,
            started.painted, memory.distinctMegabytes, memory.pssMegabytes);
        if (typeLetters) {
            const std::string letters = LookupLetters(LoadHeadwords(dictionary), kStartupLookups);
            screen.Focus(started.window);
            std::printf("  lookups");
            for (std::size_t i = 0; i < 2 * letters.size(); ++i) {
                const char letter = letters[i % letters.size()];
                const auto time = TimeKey(screen, started, letter, i > 0);
                if (!time) {
                    Fail(std::string("typing \"") + letter + "\" changed nothing");
                }
                (i == 0                ? samples.firstLookup
                 : i == letters.size() ? samples.firstLookupLater
                                       : samples.laterLookups)
                    .push_back(*time);
                std::printf(" %.0f", *time);
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    screen.DiscardEvents();
    fs::remove_all(folder);
}

void PrintStartupRow(const char* name, const StartupSamples& s) {
    std::printf("  %-8s %8.0f %8.0f %8.0f %8.0f %8.0f %10.1f %8.1f\n", name, Median(s.mapped),
                Median(s.windowPainted), Median(s.paneDrawn), Median(s.written), Median(s.painted),
                Median(s.distinct), Median(s.pss));
}

void MeasureStartup(XSession& screen, const std::string& name, const std::string& dictionary,
                    int runs) {
    const fs::path folder = ProgramFolder();
    const bool latin = !LookupLetters(LoadHeadwords(dictionary), kStartupLookups).empty();
    StartupSamples floor;
    StartupSamples vombra;
    std::printf("dictionary %s (%s), %d runs each; ms from the fork\n", name.c_str(),
                dictionary.c_str(), runs);
    for (int run = 1; run <= runs; ++run) {
        std::printf("  run %d\n  floor ", run);
        RunStartup(screen, folder / "startup_floor", dictionary, false, floor);
        std::printf("  vombra");
        RunStartup(screen, folder / "startup_vombra", dictionary, latin, vombra);
    }
    if (!vombra.warning.empty()) {
        std::printf("  WARNING: %s\n", vombra.warning.c_str());
    }
    std::printf("  medians    mapped  painted     pane  written    drawn  pages MiB  PSS MiB\n");
    PrintStartupRow("floor", floor);
    PrintStartupRow("vombra", vombra);
    const auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        return Median(b) > 0 ? Median(a) / Median(b) : 0.0;
    };
    std::printf("  ratio    %8.2f %8.2f %8.2f %8.2f %8.2f %10.2f %8.2f\n",
                ratio(vombra.mapped, floor.mapped),
                ratio(vombra.windowPainted, floor.windowPainted),
                ratio(vombra.paneDrawn, floor.paneDrawn), ratio(vombra.written, floor.written),
                ratio(vombra.painted, floor.painted), ratio(vombra.distinct, floor.distinct),
                ratio(vombra.pss, floor.pss));
    std::printf("  PSS by process, medians (MiB): floor / vombra\n");
    std::map<std::string, int> kinds;
    for (const auto* samples : {&floor, &vombra}) {
        for (const auto& [kind, values] : samples->pssByKind) {
            kinds[kind] = 0;
        }
    }
    for (const auto& [kind, unused] : kinds) {
        const auto median = [&, kind = kind](const StartupSamples& s) {
            auto found = s.pssByKind.find(kind);
            std::vector<double> values =
                found == s.pssByKind.end() ? std::vector<double>{} : found->second;
            values.resize(static_cast<std::size_t>(runs), 0.0);
            return Median(values);
        };
        std::printf("    %-12s %8.1f %8.1f\n", kind.c_str(), median(floor), median(vombra));
    }
    const double start = ratio(vombra.paneDrawn, floor.paneDrawn);
    const double memoryGoal = kMemoryGoals.count(name) ? kMemoryGoals.at(name) : kDefaultMemoryGoal;
    const bool distinct = vombra.warning.empty();
    const double memory =
        distinct ? ratio(vombra.distinct, floor.distinct) : ratio(vombra.pss, floor.pss);
    std::printf("  goal: vombra's pane drawn / floor's page drawn %.2f <= %.2f %s\n", start,
                kStartGoal, start <= kStartGoal ? "met" : "MISSED");
    std::printf("  goal: memory (%s) %.2f <= %.2f %s\n", distinct ? "distinct pages" : "PSS",
                memory, memoryGoal, memory <= memoryGoal ? "met" : "MISSED");
    if (latin) {
        const double first = Median(vombra.firstLookup);
        const double again = Median(vombra.firstLookupLater);
        std::printf("  lookups after the first: median %.1f ms\n", Median(vombra.laterLookups));
        std::printf(
            "  goal: first lookup %.1f ms / the same lookup later %.1f ms = %.2f <= %.1f %s\n",
            first, again, first / again, kFirstLookupGoal,
            first / again <= kFirstLookupGoal ? "met" : "MISSED");
    }
    std::printf("\n");
    std::fflush(stdout);
}

// ---- keys -----------------------------------------------------------------------------------

struct Prefix {
    std::string typed;
};

// Prefixes of 2 to 6 small letters of headwords spread evenly over the list, whose last letter
// selects another row than the text before it; the row shown is followed as the search box
// would (a text that matches nothing leaves the row as it is).
std::vector<Prefix> ChoosePrefixes(const vombra::LineList& headwords, int wanted,
                                   int shownAtStart) {
    std::vector<Prefix> prefixes;
    int shown = shownAtStart;
    const int candidates = wanted * 8;
    for (int i = 0; i < candidates && static_cast<int>(prefixes.size()) < wanted; ++i) {
        const int source = static_cast<int>(static_cast<long long>(headwords.Count() - 1) * i /
                                            std::max(1, candidates - 1));
        const std::string headword = Lowered(headwords.Get(source));
        const std::string typed =
            headword.substr(0, std::min<std::size_t>(2 + prefixes.size() % 5, headword.size()));
        if (typed.size() < 2 || !AllSmallLetters(typed)) {
            continue;
        }
        int before = shown;
        for (std::size_t length = 1; length < typed.size(); ++length) {
            const int row = vombra::FindHeadword(headwords, typed.substr(0, length));
            if (row >= 0) {
                before = row;
            }
        }
        const int row = vombra::FindHeadword(headwords, typed);
        if (row < 0 || row == before) {
            continue;
        }
        prefixes.push_back({typed});
        shown = row;
    }
    return prefixes;
}

struct KeyTarget {
    const char* name;
    Program* program;
    Started started;
    std::vector<double> samples;
    double first = 0;
    int lost = 0;
};

// Types all but the prefix's last letter (after Ctrl+A), then times the last letter.
std::optional<double> TypePrefix(XSession& screen, KeyTarget& target, const std::string& typed) {
    screen.Focus(target.started.window);
    screen.Type('a', true);
    for (std::size_t i = 0; i + 1 < typed.size(); ++i) {
        screen.Type(typed[i]);
    }
    return TimeKey(screen, target.started, typed.back(), false);
}

void MeasureKeys(XSession& screen, const std::string& dictionary, int wanted) {
    const fs::path programs = ProgramFolder();
    const fs::path folder = PrepareWorkingFolder(dictionary);
    const vombra::LineList headwords = LoadHeadwords(dictionary);
    const std::string firstLetters = LookupLetters(headwords, 1);
    if (firstLetters.empty()) {
        Fail("the dictionary has no Latin headwords to type");
    }
    const int firstRow = vombra::FindHeadword(headwords, firstLetters);
    const std::vector<Prefix> prefixes = ChoosePrefixes(headwords, wanted, firstRow);
    {
        Program vombraProgram(programs / "startup_vombra", {}, folder);
        KeyTarget vombra{"vombra", &vombraProgram, WaitForStart(screen, vombraProgram), {}};
        Program floorProgram(programs / "startup_floor", {fs::absolute(dictionary)}, folder);
        KeyTarget floor{"floor", &floorProgram, WaitForStart(screen, floorProgram), {}};
        for (KeyTarget* target : {&vombra, &floor}) {
            screen.Focus(target->started.window);
            target->first = TimeKey(screen, target->started, firstLetters[0], false).value_or(0);
        }
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            // Each side goes first in every other sample.
            KeyTarget* order[] = {&vombra, &floor};
            if (i % 2 == 1) {
                std::swap(order[0], order[1]);
            }
            for (KeyTarget* target : order) {
                if (const auto time = TypePrefix(screen, *target, prefixes[i].typed)) {
                    target->samples.push_back(*time);
                } else {
                    ++target->lost;
                }
            }
        }
        std::printf("%zu prefixes of the dictionary's headwords (%s), %d headwords\n",
                    prefixes.size(), dictionary.c_str(), headwords.Count());
        std::printf("  key to pane still (ms)  median      p95   first lookup  no change\n");
        for (const KeyTarget* target : {&vombra, &floor}) {
            std::printf("  %-8s %20.1f %8.1f %14.1f %10d\n", target->name, Median(target->samples),
                        Percentile(target->samples, 0.95), target->first, target->lost);
        }
        const double ratio = Median(vombra.samples) / Median(floor.samples);
        std::printf("  ratio of medians %.2f, of p95 %.2f\n", ratio,
                    Percentile(vombra.samples, 0.95) / Percentile(floor.samples, 0.95));
        std::printf("  goal: key to pane, median %.2f <= %.2f %s\n", ratio, kKeyGoal,
                    ratio <= kKeyGoal ? "met" : "MISSED");
        std::printf("  goal: first lookup %.1f ms <= later median %.1f ms %s\n", vombra.first,
                    Median(vombra.samples),
                    vombra.first <= Median(vombra.samples) ? "met" : "MISSED");
        std::fflush(stdout);
    }
    fs::remove_all(folder);
}

[[noreturn]] void Usage() {
    Fail(
        "usage: outside_bench startup [--runs N] NAME=DICTIONARY_FOLDER...\n"
        "       outside_bench keys [--prefixes N] DICTIONARY_FOLDER");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        Usage();
    }
    const std::string mode = arguments.front();
    arguments.erase(arguments.begin());
    int count = mode == "startup" ? 5 : 300;
    if (arguments.size() >= 2 && (arguments[0] == "--runs" || arguments[0] == "--prefixes")) {
        count = std::atoi(arguments[1].c_str());
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (count < 1 || arguments.empty()) {
        Usage();
    }
    XSession screen;
    if (mode == "startup") {
        for (const std::string& argument : arguments) {
            const auto equals = argument.find('=');
            if (equals == std::string::npos || equals == 0) {
                Usage();
            }
            MeasureStartup(screen, argument.substr(0, equals), argument.substr(equals + 1), count);
        }
    } else if (mode == "keys" && arguments.size() == 1) {
        MeasureKeys(screen, arguments[0], count);
    } else {
        Usage();
    }
    return 0;
}
