// Fuzzes the readers of pasted text: TextToReal and TextToWhole either give a
// value or throw NumberError, and every value read prints to a text that reads
// back and prints the same again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        radexo::Real value = radexo::TextToReal(text);
        if (!std::isfinite(value))
            std::abort();
        std::string printed = radexo::RealToText(value);
        if (radexo::RealToText(radexo::TextToReal(printed)) != printed)
            std::abort();
    } catch (const radexo::NumberError&) {
    }
    try {
        radexo::Whole whole = radexo::TextToWhole(text);
        if (radexo::TextToWhole(radexo::WholeToText(whole)) != whole)
            std::abort();
    } catch (const radexo::NumberError&) {
    }
    return 0;
}
