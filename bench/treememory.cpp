/*
 * Measures the memory of a process and all its descendants from Linux /proc. It scans every
 * process's stat file to map parents to children, then walks that map from the root. For each
 * process it sums the Pss line of smaps_rollup and reads the pagemap entries of the areas that
 * smaps shows as resident. Physical frame numbers go into one set shared by the whole tree, so a
 * page mapped by several processes counts once. If any process's frames read as hidden, only PSS
 * is reported, with a warning.
 */
#include "bench/treememory.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vombra::bench {

namespace {

// In the kernel's pagemap format, bit 63 of an entry marks the page as present in memory and bits
// 0 to 54 hold its page frame number.
constexpr std::uint64_t kPagePresent = std::uint64_t{1} << 63;
constexpr std::uint64_t kFrameMask = (std::uint64_t{1} << 55) - 1;
// Entries read per pread: 65536 entries of 8 bytes is 512 KiB a call, which bounds the buffer
// while keeping the number of calls small.
constexpr std::size_t kEntriesPerRead = 65536;

// Reads the whole file; a process that has exited, or a file that cannot be opened, gives an empty
// string.
std::string ReadProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The children of every process on the machine, by parent.
std::multimap<pid_t, pid_t> ChildrenOfEveryProcess() {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return children;
    }
    while (const dirent* entry = ::readdir(proc)) {
        // Non-numeric entries such as "self", "." and ".." parse as 0 and are skipped.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0) {
            continue;
        }
        const std::string stat = ReadProcFile(pid, "stat");
        // The command name in parentheses may hold spaces: the fields follow its last ')'.
        const auto close = stat.rfind(')');
        // A process that vanished reads empty and is skipped; close + 2 steps over the ')' and the
        // space before the state letter.
        if (close == std::string::npos || close + 2 > stat.size()) {
            continue;
        }
        std::istringstream fields(stat.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        // The state letter comes first, then the parent pid: "1234 (a b) S 1 ..." gives parent 1.
        fields >> state >> parent;
        children.emplace(parent, pid);
    }
    ::closedir(proc);
    return children;
}

// The process and its descendants, each with its kind: "main" for the process itself, "child"
// for every other.
std::vector<std::pair<pid_t, std::string>> ProcessTree(pid_t root) {
    const std::multimap<pid_t, pid_t> children = ChildrenOfEveryProcess();
    std::vector<std::pair<pid_t, std::string>> tree;
    // Depth-first with a stack; the root is listed even if it has no /proc entry, and the caller
    // only sums over the result, so order does not matter.
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        const auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            pending.push_back(it->second);
        }
        tree.emplace_back(pid, pid == root ? "main" : "child");
    }
    return tree;
}

long PssKilobytes(pid_t pid) {
    std::istringstream rollup(ReadProcFile(pid, "smaps_rollup"));
    long kilobytes = 0;
    for (std::string line; std::getline(rollup, line);) {
        // rfind at 0 tests the prefix; lines such as "Pss_Anon:" differ at the fourth character
        // and do not match. atol skips the spaces and stops at " kB"; a missing file gives 0.
        if (line.rfind("Pss:", 0) == 0) {
            kilobytes += std::atol(line.c_str() + 4);
        }
    }
    return kilobytes;
}

struct Area {
    std::uint64_t start;
    std::uint64_t end;
};

// The process's mappings that hold resident pages (much of a process's address space is
// reserved and never touched).
std::vector<Area> ResidentAreas(pid_t pid) {
    std::istringstream smaps(ReadProcFile(pid, "smaps"));
    std::vector<Area> areas;
    Area area{0, 0};
    for (std::string line; std::getline(smaps, line);) {
        const auto space = line.find(' ');
        if (space == std::string::npos || space == 0) {
            continue;
        }
        // Header lines start with "start-end", whose first word does not end in ':', while field
        // lines such as "Rss:    12 kB" do. The header's range stays in `area` until its Rss line
        // decides whether to keep it.
        if (line[space - 1] != ':') {  // "start-end perms offset device inode path"
            char* dash = nullptr;
            area.start = std::strtoull(line.c_str(), &dash, 16);
            area.end = std::strtoull(dash + 1, nullptr, 16);
        } else if (line.rfind("Rss:", 0) == 0 && std::atol(line.c_str() + 4) > 0) {
            areas.push_back(area);
        }
    }
    return areas;
}

// Adds the page frames that the process has present to `frames`; false when the kernel hides
// them (every frame reads as 0 without CAP_SYS_ADMIN).
bool AddPageFrames(pid_t pid, std::unordered_set<std::uint64_t>& frames) {
    const int pagemap =
        ::open(("/proc/" + std::to_string(pid) + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
    if (pagemap < 0) {
        return false;
    }
    const std::uint64_t pageSize = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    std::vector<std::uint64_t> entries(kEntriesPerRead);
    bool present = false;
    bool visible = false;
    for (const Area& area : ResidentAreas(pid)) {
        // Page indexes are virtual addresses divided by the page size, and the entry of page p
        // sits at byte p*8 of pagemap. Example: area 0x1000-0x5000 with 4 KiB pages covers pages 1
        // to 4, read as 4 entries from offset 8.
        for (std::uint64_t page = area.start / pageSize; page < area.end / pageSize;) {
            const std::size_t count = static_cast<std::size_t>(
                std::min<std::uint64_t>(kEntriesPerRead, area.end / pageSize - page));
            const ssize_t got = ::pread(pagemap, entries.data(), count * sizeof(std::uint64_t),
                                        static_cast<off_t>(page * sizeof(std::uint64_t)));
            // A failed or empty read ends this area only; a short read advances by what it got.
            if (got <= 0) {
                break;
            }
            const std::size_t read = static_cast<std::size_t>(got) / sizeof(std::uint64_t);
            for (std::size_t i = 0; i < read; ++i) {
                if (entries[i] & kPagePresent) {
                    present = true;
                    const std::uint64_t frame = entries[i] & kFrameMask;
                    if (frame != 0) {
                        visible = true;
                        frames.insert(frame);
                    }
                }
            }
            page += read;
        }
    }
    ::close(pagemap);
    // Frames count as hidden only when some page was present yet every present frame read as 0; a
    // process with nothing present does not spoil the result.
    return visible || !present;
}

}  // namespace

TreeMemory MeasureTreeMemory(pid_t root) {
    TreeMemory memory;
    std::unordered_set<std::uint64_t> frames;
    bool framesVisible = true;
    long pssKilobytes = 0;
    for (const auto& [pid, kind] : ProcessTree(root)) {
        const long pss = PssKilobytes(pid);
        pssKilobytes += pss;
        memory.pssMegabytesByKind[kind] += static_cast<double>(pss) / 1024;
        // AddPageFrames stands before the && so that each process's frames are still added after
        // an earlier process reported hidden frames.
        framesVisible = AddPageFrames(pid, frames) && framesVisible;
    }
    memory.pssMegabytes = static_cast<double>(pssKilobytes) / 1024;
    if (framesVisible) {
        // Example: 25600 distinct frames of 4096 bytes give 100 MiB.
        memory.distinctMegabytes = static_cast<double>(frames.size()) *
                                   static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
    } else {
        memory.warning =
            "the page frames in /proc/PID/pagemap need root (CAP_SYS_ADMIN): "
            "memory falls back to PSS";
    }
    return memory;
}

}  // namespace vombra::bench
