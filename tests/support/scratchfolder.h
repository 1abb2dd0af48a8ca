/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp and removes it with
 * all its contents on destruction; files in it are written, read and listed by name. WorkingFolder
 * also makes that folder the current directory for its lifetime. Because the derived destructor
 * runs first, the previous directory is restored before the folder is removed.
 */
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace vombra {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vombra-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern's own buffer, so on success pattern holds the
        // real folder path; on failure errno goes into the thrown system_error.
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot create a scratch folder from " + pattern);
        }
        path_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        // Errors are ignored so that the destructor never throws.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // With the default empty name this names the folder itself.
    std::string Path(const std::string& name = "") const { return (path_ / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(path_ / name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted, so the result does not depend on the order in which the directory is iterated.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// A scratch folder that is the working directory while it exists.
class WorkingFolder : public ScratchFolder {
public:
    WorkingFolder()
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(Path());
    }
    ~WorkingFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

}  // namespace vombra
