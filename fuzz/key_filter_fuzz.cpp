// Fuzzes the key filters: every character, a code point or not, typed into
// the recorders' cells and the three kinds of input field. Each filter lets
// through exactly its own characters, and a field built by typing through
// the decimal filter never holds a second '-' or '.'.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/field_text.h"
#include "core/record_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string field;
    int minus = 0;
    int point = 0;
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        // Four bytes a character: any 32-bit value, most of them no code point.
        const char32_t typed = char32_t(data[i]) | char32_t(data[i + 1]) << 8 |
                               char32_t(data[i + 2]) << 16 | char32_t(data[i + 3]) << 24;
        const bool digit = typed >= U'0' && typed <= U'9';
        if (radexo::RecordTable::FilterKey(typed) !=
            (digit || typed == U'-' || typed == U'.' || typed == 8))
            std::abort();
        if (radexo::DigitKeyAccepts(typed) != (digit || typed == 8))
            std::abort();
        if (radexo::NoKeyAccepts(typed))
            std::abort();
        const bool decimal = radexo::DecimalKeyAccepts(typed, field);
        const bool expected = digit || typed == 8 || typed == 13 || (typed == U'-' && minus == 0) ||
                              (typed == U'.' && point == 0);
        if (decimal != expected)
            std::abort();
        if (decimal && typed != 8 && typed != 13) {
            field += static_cast<char>(typed);
            minus += typed == U'-';
            point += typed == U'.';
        }
        // Now and then the field is emptied, as a user selecting all and
        // typing over it does.
        if (typed == 8 && (data[i + 1] & 1)) {
            field.clear();
            minus = point = 0;
        }
    }
    if (minus > 1 || point > 1)
        std::abort();
    return 0;
}
