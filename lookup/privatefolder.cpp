/*
 * Makes and checks the per-user folders that hold the hand-over's socket and lock, comparing
 * owners with CurrentUserId and checking modes with stat. MakePrivateFolder first makes any
 * missing parents and then the folder. It checks the result through a descriptor opened without
 * following links, and throws HandOverFolderError with a translated reason when that fails.
 * IsPrivateFolder only looks and changes nothing, and HomeFolder takes the base folder from the
 * environment or the user database.
 */
#include "lookup/privatefolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "dictionary/translation.h"
#include "lookup/peercredentials.h"

namespace vombra {

namespace {

// Makes the missing folders above the path, the topmost first.
void MakeMissingParents(const std::string& path) {
    // Walks up from the path's parent and stops at the first folder that exists, or at the root.
    // Example: for "/a/b/c" with only "/a" present, it collects "/a/b".
    std::vector<std::string> missing;
    for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
         slash = path.rfind('/', slash - 1)) {
        const std::string parent = path.substr(0, slash);
        struct stat status {};
        if (::stat(parent.c_str(), &status) == 0) {
            break;
        }
        missing.push_back(parent);
    }
    // Made from the top down, since mkdir makes only one level. Failures are ignored here; they
    // show up when the folder itself is made.
    for (auto parent = missing.rbegin(); parent != missing.rend(); ++parent) {
        ::mkdir(parent->c_str(), 0700);
    }
}

}  // namespace

const char* HandOverFolderError::ClassName() const {
    return "HandOverFolderError";
}

bool IsPrivateFolder(const std::string& path) {
    struct stat status {};
    // lstat refuses a link to a folder, and the folder must not be writable by group or others.
    // access then confirms that this process can write into the folder and enter it.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == CurrentUserId() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0 &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

void MakePrivateFolder(const std::string& path) {
    MakeMissingParents(path);
    // An entry that already exists is accepted here and judged by the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        const std::string systemText = SystemErrorText(errno);
        throw HandOverFolderError(
            FormatText(Translate("Cannot make the folder \"%s\" for later starts. %s"),
                       path.c_str(), systemText.c_str()));
    }
    // Opened without following a link, and checked and changed through the descriptor, so that
    // what is checked is what is used.
    const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    const bool own = folder >= 0 && ::fstat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
                     status.st_uid == CurrentUserId() &&
                     ((status.st_mode & 0777) == 0700 || ::fchmod(folder, 0700) == 0);
    if (folder >= 0) {
        ::close(folder);
    }
    if (!own) {
        throw HandOverFolderError(
            FormatText(Translate("The folder \"%s\" for later starts is not this user's alone"),
                       path.c_str()));
    }
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A relative or empty HOME is passed over for the user database, and a record without an
    // absolute folder gives an empty string.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/' ? entry->pw_dir
                                                                                   : "";
}

}  // namespace vombra
