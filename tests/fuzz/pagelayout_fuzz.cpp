// Any bytes as the entry pane's page, without the widget: made, laid out at two widths, its
// text mapped and queried (pagelayout.h). Fast enough to fuzz for long; run with -timeout, so
// that an input that takes far longer than any entry is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QGuiApplication>

#include "tests/fuzz/pagelayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vombra::LayOutPageBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

// Font caches that fontconfig fills once and never frees are not leaks of the page.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libfreetype.so\n";
}

// Fonts need an application: its offscreen platform needs no display.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}
