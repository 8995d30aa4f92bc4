// radexo-eval: reads cases "OPERATION<TAB>argument…" from standard input and
// prints one output line per case; with --check FILE… the last field of each
// line is the expected output, and mismatches are reported by line number.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/eval_registry.h"

namespace radexo::eval {

namespace {
// The registry is a function-local static, so it is built on the first call and exists whenever
// RegisterOperation runs, even during static initialization.
std::map<std::string, OperationEntry>& Registry() {
    static std::map<std::string, OperationEntry> registry;
    return registry;
}
}  // namespace

void RegisterOperation(const std::string& name, int argCount, Operation op) {
    // Registering a name a second time replaces the earlier entry.
    Registry()[name] = OperationEntry{argCount, std::move(op)};
}

const OperationEntry* FindOperation(const std::string& name) {
    auto it = Registry().find(name);
    // The returned pointer stays valid, because inserting into a std::map never moves existing
    // nodes.
    return it == Registry().end() ? nullptr : &it->second;
}

// An empty input gives one empty part, and a trailing separator gives a trailing empty part, so
// the part count is always the separator count plus one.
std::vector<std::string> SplitUnits(const std::string& joined) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : joined) {
        if (c == kUnitSeparator) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts.push_back(cur);
    return parts;
}

// This inverts SplitUnits, with one exception: an empty vector and a vector holding one empty
// string both join to "".
std::string JoinUnits(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += kUnitSeparator;
        out += parts[i];
    }
    return out;
}

namespace {

// Backslash, newline, carriage return and tab are escaped, so a result can never break the
// one-line, tab-separated case format.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out;
}

// This fails on a lone trailing backslash or an unknown escape, and in that case out keeps
// whatever was decoded before the failure.
bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // For example, "a\" fails here because the input ends right after the backslash.
        if (++i == s.size()) return false;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: return false;
        }
    }
    return true;
}

// Adjacent tabs give empty fields; "A\t\tB" gives A, an empty field and B.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string cur;
    for (char c : line) {
        if (c == '\t') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    fields.push_back(cur);
    return fields;
}

// Runs one case given as raw (escaped) fields; returns the escaped output line,
// or an empty string with `problem` set when the case itself is malformed.
std::string RunCase(const std::vector<std::string>& fields, std::string& problem) {
    // The operation name is looked up raw, without unescaping; SplitTabs always returns at least
    // one field.
    const OperationEntry* entry = FindOperation(fields[0]);
    if (!entry) {
        problem = "unknown operation '" + fields[0] + "'";
        return {};
    }
    std::vector<std::string> args;
    for (size_t i = 1; i < fields.size(); ++i) {
        std::string arg;
        if (!Unescape(fields[i], arg)) {
            problem = "bad escape in argument " + std::to_string(i);
            return {};
        }
        args.push_back(arg);
    }
    // A negative argCount accepts any number of arguments.
    if (entry->argCount >= 0 && static_cast<int>(args.size()) != entry->argCount) {
        problem = fields[0] + " takes " + std::to_string(entry->argCount) + " arguments, got " +
                  std::to_string(args.size());
        return {};
    }
    try {
        // A thrown error becomes an "E:" line, so a case can expect an error message as its
        // output.
        return Escape(entry->run(args));
    } catch (const std::exception& e) {
        return "E:" + Escape(e.what());
    }
}

// Blank lines and lines starting with '#' are ignored in both modes.
bool IsSkippable(const std::string& line) { return line.empty() || line[0] == '#'; }

int RunInteractive() {
    std::string line;
    while (std::getline(std::cin, line)) {
        // Strips the carriage return of CRLF input.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (IsSkippable(line)) continue;
        std::string problem;
        std::string out = RunCase(SplitTabs(line), problem);
        // The "?:" prefix marks a malformed case, as opposed to an operation's "E:" error.
        if (!problem.empty()) out = "?:" + problem;
        std::cout << out << '\n';
    }
    return 0;
}

int RunCheck(int argc, char** argv) {
    int passed = 0, failed = 0;
    for (int a = 2; a < argc; ++a) {
        // Binary mode keeps any carriage return in the line, so the strip below treats CRLF files
        // the same on every platform.
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::cout << argv[a] << ": cannot open\n";
            ++failed;
            continue;
        }
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (IsSkippable(line)) continue;
            std::vector<std::string> fields = SplitTabs(line);
            // A line needs at least the operation and the expected output; "ADD\t1\t2\t3" runs ADD
            // on 1 and 2 and expects 3.
            if (fields.size() < 2) {
                std::cout << argv[a] << ":" << lineNo << ": malformed line (no expected output)\n";
                ++failed;
                continue;
            }
            // The expected field is compared in its escaped form, matching the escaped text
            // RunCase returns.
            std::string expected = fields.back();
            fields.pop_back();
            std::string problem;
            std::string actual = RunCase(fields, problem);
            if (!problem.empty()) {
                std::cout << argv[a] << ":" << lineNo << ": malformed case: " << problem << '\n';
                ++failed;
            } else if (actual != expected) {
                std::cout << argv[a] << ":" << lineNo << ": " << fields[0] << "\n  expected: "
                          << expected << "\n  actual:   " << actual << '\n';
                ++failed;
            } else {
                ++passed;
            }
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    // Any failure, including a file that cannot be opened, makes the exit status 1.
    return failed == 0 ? 0 : 1;
}

}  // namespace
}  // namespace radexo::eval

int main(int argc, char** argv) {
    // Bad usage exits with 2, which keeps it apart from the 1 of failed checks.
    if (argc >= 2 && std::string(argv[1]) == "--check") {
        if (argc == 2) {
            std::cerr << "usage: radexo-eval --check FILE...\n";
            return 2;
        }
        return radexo::eval::RunCheck(argc, argv);
    }
    if (argc != 1) {
        std::cerr << "usage: radexo-eval [--check FILE...]\n";
        return 2;
    }
    return radexo::eval::RunInteractive();
}
