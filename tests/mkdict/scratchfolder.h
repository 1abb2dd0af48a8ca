/*
 * Makes a uniquely named folder under the system temporary folder with mkdtemp, and removes it
 * with all its contents when the object goes. Removal errors are ignored, so the destructor does
 * not throw; copying is deleted, so one object owns the folder. Write and Read move bytes in
 * binary mode, with no newline translation.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vombra {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vombra-mkdict-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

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

private:
    std::filesystem::path path_;
};

// Joins a fixture name to the folder that the build supplies as VOMBRA_MYTHES_FIXTURES.
inline std::string FixturePath(const std::string& name) {
    return std::string(VOMBRA_MYTHES_FIXTURES) + "/" + name;
}

}  // namespace vombra
