/*
 * Chooses the socket path for hand-overs, one per user and canonical working folder, named with
 * the first 16 hex digits of the folder's SHA-256. It tries XDG_RUNTIME_DIR first, then a hidden
 * socket in the working folder when that folder is private, then the cache folder under home, then
 * .vombra under home. It takes the first path that fits kLongestSocketPath, and throws
 * HandOverFolderError when no home is known or the last path is too long.
 */
#include "lookup/windowpath.h"

#include <cstdlib>
#include <memory>

#include "dictionary/translation.h"
#include "lookup/lookuptext.h"
#include "lookup/peercredentials.h"
#include "lookup/privatefolder.h"
#include "lookup/sha256.h"

namespace vombra {

namespace {

// The working folder with its links resolved; empty when it has gone.
std::string CanonicalWorkingFolder() {
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(".", nullptr),
                                                               &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

// The name in the folder; a folder path's one trailing '/' does not double.
std::string InFolder(std::string folder, const std::string& name) {
    // "/tmp/" becomes "/tmp" and then "/tmp/x", while "/" is kept, so InFolder("/", "x") gives
    // "/x".
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + '/' + name;
}

// ${XDG_CACHE_HOME:-~/.cache}/vombra; the XDG rules ignore a relative XDG_CACHE_HOME.
std::string CacheFolder(const std::string& home) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // An empty or relative value falls back to home's .cache.
    if (cache != nullptr && cache[0] == '/') {
        return InFolder(cache, "vombra");
    }
    return InFolder(InFolder(home, ".cache"), "vombra");
}

bool Fits(const std::string& path) {
    return path.size() <= kLongestSocketPath;
}

}  // namespace

std::string WindowServerPath() {
    const std::string workingFolder = CanonicalWorkingFolder();
    // The hash of the folder's name read as UTF-8, as the window has always named it.
    const std::string hash = Sha256Hex(EncodeUtf8(DecodeUtf8(workingFolder))).substr(0, 16);
    const std::string user = std::to_string(CurrentUserId());
    const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
    // The user id is in this name alone, because a runtime folder may be reached by more than one
    // user.
    if (runtimeFolder != nullptr && *runtimeFolder != '\0') {
        const std::string path = InFolder(runtimeFolder, "vombra-" + user + "-" + hash + ".socket");
        if (Fits(path)) {
            return path;
        }
    }
    const std::string inWorkingFolder = InFolder(workingFolder, ".vombra.socket");
    // The working folder is used only when it is private, so no other user can place a socket at
    // that path.
    if (Fits(inWorkingFolder) && IsPrivateFolder(workingFolder)) {
        return inWorkingFolder;
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        throw HandOverFolderError(
            Translate("No folder for later starts: neither XDG_RUNTIME_DIR nor HOME is set"));
    }
    const std::string socketName = hash + ".socket";
    std::string folder = CacheFolder(home);
    // A cache path too long for a socket falls back to the shorter .vombra folder under home.
    if (!Fits(InFolder(folder, socketName))) {
        folder = InFolder(home, ".vombra");
        if (!Fits(InFolder(folder, socketName))) {
            throw HandOverFolderError(
                FormatText(Translate("The folder \"%s\" for later starts has too long a path"),
                           folder.c_str()));
        }
    }
    MakePrivateFolder(folder);
    return InFolder(folder, socketName);
}

}  // namespace vombra
