// Replays pages through the pipeline of the page fuzz target (pagelayout.h), built by the
// normal compiler: the system's litehtml and gumbo carry no sanitizer, so their memory errors
// are seen by running this under valgrind. Each argument is a file or a folder of files.
//     pagelayout_replay FILE|FOLDER...
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "tests/fuzz/pagelayout.h"

namespace {

std::vector<std::filesystem::path> Files(const std::filesystem::path& path) {
    if (!std::filesystem::is_directory(path)) {
        return {path};
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: pagelayout_replay FILE|FOLDER...\n";
        return 2;
    }
    // Fonts need an application: its offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    int replayed = 0;
    for (int argument = 1; argument < argc; ++argument) {
        for (const std::filesystem::path& file : Files(argv[argument])) {
            std::ifstream stream(file, std::ios::binary);
            if (!stream) {
                std::cerr << "cannot read " << file << '\n';
                return 2;
            }
            const std::string bytes{std::istreambuf_iterator<char>(stream), {}};
            std::cout << file.filename().string() << std::endl;
            vombra::LayOutPageBytes(bytes);
            ++replayed;
        }
    }
    std::cout << replayed << " pages replayed\n";
    return 0;
}
