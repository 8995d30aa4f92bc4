// radexo-eval operations of the root approximation and the result files.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/result_file.h"
#include "core/root_approximation.h"
#include "tests/tools/eval_registry.h"

namespace radexo::eval {
namespace {

// W: the warning; E: an error before any line; L: the lines; LE: the lines
// and, as the last element, the error that ended the run after them.
std::string RunApproximateRoot(const std::vector<std::string>& args) {
    RootOutcome outcome = ApproximateRoot(args[0], args[1], args[2]);
    if (outcome.warning)
        return "W:" + *outcome.warning;
    if (outcome.error && outcome.lines.empty())
        return "E:" + *outcome.error;
    if (outcome.error) {
        std::vector<std::string> parts = outcome.lines;
        parts.push_back(*outcome.error);
        return "LE:" + JoinUnits(parts);
    }
    return "L:" + JoinUnits(outcome.lines);
}

// Saves the lines as a result file and reads them back.
std::string RunResultFileRoundTrip(const std::vector<std::string>& args) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/radexo-eval-XXXXXX";
    if (!mkdtemp(dir.data()))
        return "?:cannot make a temporary folder";
    const std::string path = dir + "/round-trip.rtresult";
    std::vector<std::string> back;
    try {
        SaveResultFile(path, SplitUnits(args[0]));
        back = ReadResultFile(path);
    } catch (...) {
        unlink(path.c_str());
        rmdir(dir.c_str());
        throw;
    }
    unlink(path.c_str());
    rmdir(dir.c_str());
    return "L:" + JoinUnits(back);
}

EvalRegistration approximateRoot("ApproximateRoot", 3, RunApproximateRoot);
EvalRegistration resultFileRoundTrip("ResultFileRoundTrip", 1, RunResultFileRoundTrip);

}  // namespace
}  // namespace radexo::eval
