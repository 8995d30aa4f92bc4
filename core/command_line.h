// The command line: `radexo [--help | --version] [--] [FILE…]`, read before
// the application object exists, so --help and --version need no display;
// and which window a file named there opens in. The window set opens the
// files (ui/window_set.h).
//
// Options are read in order until "--"; the first of --help, --version or
// an option the program does not know decides, and everything after "--" is
// a file, whatever it starts with. A lone "-" is a file name.
//
// A file opens where its own open command would take it: "*.cfini" in the
// power recorder, "*.kfini" in the root recorder, "*.rtresult" and "*.txt"
// (the approximation window's two filters) in the approximation window. An
// "*.ini" record file goes to the recorder its "main" section names: the
// title, then the introduction, that holds one kind word ("乘方" or "开方")
// and not the other; the power recorder when neither does. Extensions are
// compared without regard to ASCII letter case. Any other name is refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/recorder_kind.h"

namespace radexo {

enum class StartAction { Run, Help, Version, Refused };

struct CommandLine {
    StartAction action = StartAction::Run;
    // The files to open, in the order named (Run only).
    std::vector<std::string> files;
    // The option refused (Refused only).
    std::string refusedOption;
};

// The arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments);

// Whether messages are Chinese: the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty names a "zh" locale. Null stands for unset.
bool IsChineseLocale(const char* lcAll, const char* lcMessages, const char* lang);

// What the program prints: the usage (standard output, for --help), the
// version line "Radexo 1.1" (standard output) and the refusal of an option
// (standard error). Each ends with a line feed.
std::string UsageText(bool chinese);
std::string VersionText();
std::string RefusalText(std::string_view option, bool chinese);

enum class StartWindow { PowerRecorder, RootRecorder, Approximation };

// The window a file named at start opens in. Throws FileError with the text
// the error box shows: "Cannot open file "<path>". <reason>", as the open
// commands word it, when the file cannot be opened for reading or is not a
// regular file; a Chinese refusal that names the types the program opens
// when its name is of none of them.
StartWindow WindowForStartFile(const std::string& path);

// The recorder a record file's bytes name, as described above.
RecorderKind RecorderNamedIn(std::string_view recordBytes);

}  // namespace radexo
