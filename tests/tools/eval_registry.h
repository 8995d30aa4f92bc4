// radexo-eval's table of operations. Each tests/tools/eval_*.cpp registers the
// operations of one core concern with a static EvalRegistration; radexo_eval.cpp
// reads cases, looks operations up here and checks expected outputs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace radexo::eval {

// An operation receives its arguments (escapes already decoded) and returns the
// whole output line without escapes applied, e.g. "R:1024", "W:底数不能为空！",
// "E:Floating point overflow". Core number and file errors thrown out of an
// operation are printed as "E:" plus their message by the runner.
using Operation = std::function<std::string(const std::vector<std::string>& args)>;

struct OperationEntry {
    int argCount;  // -1: any number of arguments
    Operation run;
};

void RegisterOperation(const std::string& name, int argCount, Operation op);
const OperationEntry* FindOperation(const std::string& name);

struct EvalRegistration {
    EvalRegistration(const std::string& name, int argCount, Operation op) {
        RegisterOperation(name, argCount, std::move(op));
    }
};

// The unit separator (code 31) that joins list elements in outputs and arguments.
inline constexpr char kUnitSeparator = '\x1f';
std::vector<std::string> SplitUnits(const std::string& joined);
std::string JoinUnits(const std::vector<std::string>& parts);

}  // namespace radexo::eval
