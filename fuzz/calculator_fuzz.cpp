// Fuzzes the six calculators and root approximation with any texts in their
// fields: each gives a result or a warning, or a number error with its
// message; a result is a number's text, and a run that warns has no lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/calculator.h"
#include "core/number_text.h"
#include "core/root_approximation.h"
#include "fuzz/fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::vector<std::string_view> f = Fields(data + 1, size - 1, 3);
    try {
        radexo::CalcOutcome out;
        switch (data[0] % 7) {
            case 0:
                out = radexo::CalcSquareRoot(f[0]);
                break;
            case 1:
                out = radexo::CalcCubeRoot(f[0]);
                break;
            case 2:
                out = radexo::CalcRoot(f[0], f[1]);
                break;
            case 3:
                out = radexo::CalcSquare(f[0]);
                break;
            case 4:
                out = radexo::CalcCube(f[0]);
                break;
            case 5:
                out = radexo::CalcPower(f[0], f[1]);
                break;
            default: {
                const radexo::RootOutcome run = radexo::ApproximateRoot(f[0], f[1], f[2]);
                if (run.warning && (!run.lines.empty() || run.error || run.warning->empty()))
                    std::abort();
                for (const std::string& line : run.lines) {
                    if (!IsValidUtf8(line))
                        std::abort();
                }
                return 0;
            }
        }
        if (out.text.empty() || !IsValidUtf8(out.text))
            std::abort();
    } catch (const radexo::NumberError& e) {
        if (std::string_view(e.what()).empty())
            std::abort();
    }
    return 0;
}
