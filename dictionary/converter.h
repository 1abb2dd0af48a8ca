#pragma once

#include <unicode/ucnv.h>

#include <memory>

namespace vombra {

// Owns an ICU converter: ConverterPointer converter(ucnv_open("windows-1251", &status)).
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPointer = std::unique_ptr<UConverter, ConverterCloser>;

}  // namespace vombra
