#include "lookup/windowpath.h"

#include <cstdlib>
#include <memory>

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
    if (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    if (folder.empty() || folder.back() == '/') {
        return folder + name;
    }
    return folder + '/' + name;
}

// $TMPDIR without repeated or trailing separators, else "/tmp".
std::string TemporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = variable != nullptr ? variable : "";
    if (folder.empty()) {
        return "/tmp";
    }
    std::string cleaned;
    for (const char character : folder) {
        if (character != '/' || cleaned.empty() || cleaned.back() != '/') {
            cleaned += character;
        }
    }
    if (cleaned.size() > 1 && cleaned.back() == '/') {
        cleaned.pop_back();
    }
    return cleaned;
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
    if (runtimeFolder != nullptr && *runtimeFolder != '\0') {
        const std::string path = InFolder(runtimeFolder, "vombra-" + user + "-" + hash + ".socket");
        if (Fits(path)) {
            return path;
        }
    }
    const std::string inWorkingFolder = InFolder(workingFolder, ".vombra.socket");
    if (Fits(inWorkingFolder) && IsPrivateFolder(workingFolder)) {
        return inWorkingFolder;
    }
    const std::string name = "vombra-" + user;
    std::string folder = InFolder(TemporaryFolder(), name);
    if (!Fits(InFolder(folder, hash + ".socket"))) {
        folder = "/tmp/" + name;
    }
    MakePrivateFolder(folder);
    return InFolder(folder, hash + ".socket");
}

}  // namespace vombra
