/*
 * Gives a test a unique directory made by mkdtemp under the system temp path and makes it the
 * working directory for the object's lifetime. The destructor returns to the earlier directory and
 * deletes the folder with all its contents. Write, Read and FileNames take names relative to the
 * folder and do binary I/O. Copying is deleted, so only one object ever restores the directory and
 * removes the folder.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vombra {

// A fresh folder that is the working directory while the test runs.
class TemporaryFolder {
public:
    TemporaryFolder()
        : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "vombra-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        // The old directory is restored before remove_all, so the process is never left in a
        // deleted directory.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }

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
        // directory_iterator order is unspecified, so names are sorted to make vector comparisons
        // in tests stable.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

}  // namespace vombra
