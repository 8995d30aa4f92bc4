/*
 * Reads the program's arguments into a start action and a file list, gives the help, version and
 * refusal texts in English or Chinese, and chooses the window each named file opens in.
 * ParseCommandLine runs first. For Help, Version or Refused the caller prints a text; for Run it
 * hands each file to WindowForStartFile. That function first opens the file to check that it is a
 * readable regular file, then decides by the lower-cased extension. Only for "ini" does it read
 * the bytes and let RecorderNamedIn look for a kind word in the main section's Title or Intro.
 */
#include "core/command_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/fd_guard.h"
#include "core/file_errors.h"
#include "core/gbk_codec.h"
#include "core/key_value_store.h"

namespace radexo {

CommandLine ParseCommandLine(const std::vector<std::string_view>& arguments) {
    CommandLine line;
    bool options = true;
    for (std::string_view argument : arguments) {
        if (options && argument == "--") {
            options = false;
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // An option ends parsing at once and drops the files read before it, so "a.cfini
            // --help" gives Help with no files.
            line.files.clear();
            if (argument == "--help") {
                line.action = StartAction::Help;
            } else if (argument == "--version") {
                line.action = StartAction::Version;
            } else {
                line.action = StartAction::Refused;
                line.refusedOption = argument;
            }
            return line;
        } else {
            line.files.emplace_back(argument);
        }
    }
    return line;
}

bool IsChineseLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    // Only the first set, non-empty variable decides. With LC_ALL empty, LC_MESSAGES "C" and LANG
    // "zh_CN", the answer is false because LC_MESSAGES is reached first.
    for (const char* value : {lcAll, lcMessages, lang})
        if (value && *value)
            return std::string_view(value).starts_with("zh");
    return false;
}

std::string UsageText(bool chinese) {
    if (chinese)
        return "用法：radexo [文件…]\n"
               "      radexo --help | --version\n"
               "在各自的窗口中打开每个文件：\n"
               "  乘方记录文件(*.cfini)            乘方记录器\n"
               "  开方记录文件(*.kfini)            开方记录器\n"
               "  记录文件(*.ini)                  标题或简介所指的记录器，都不指明时为乘方记录器\n"
               "  求根结果文件(*.rtresult、*.txt)  开方无限逼近窗口\n"
               "选项：\n"
               "  --help     显示本帮助并退出\n"
               "  --version  显示版本并退出\n"
               "  --         选项到此为止，其后的参数都是文件\n";
    return "Usage: radexo [FILE...]\n"
           "       radexo --help | --version\n"
           "Opens each FILE in its window:\n"
           "  power records (*.cfini)                   the power recorder\n"
           "  root records (*.kfini)                    the root recorder\n"
           "  record files (*.ini)                      the recorder their title or introduction\n"
           "                                            names, else the power recorder\n"
           "  root approximation steps (*.rtresult, *.txt)  the root approximation window\n"
           "Options:\n"
           "  --help     print this help and exit\n"
           "  --version  print the version and exit\n"
           "  --         end of options: every argument after it is a file\n";
}

std::string VersionText() {
    return "Radexo 1.1\n";
}

std::string RefusalText(std::string_view option, bool chinese) {
    const std::string name(option);
    if (chinese)
        return "radexo：未知选项“" + name + "”\n请用 radexo --help 查看用法。\n";
    return "radexo: unknown option '" + name + "'\nTry 'radexo --help' for usage.\n";
}

namespace {

// The extension of the file name's last part, in lower case ASCII; empty
// when it has none.
std::string LowerExtension(std::string_view path) {
    // Without a slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole path is the
    // name. The dot is then sought only in the last part: "d.x/file" has no extension, and
    // "a.tar.CFINI" gives "cfini".
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    std::string extension(dot == std::string_view::npos ? std::string_view{}
                                                        : name.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// Opens and closes the file as a reader would, without reading it: a
// folder, pipe or device is refused, so nothing waits on one.
void CheckReadable(const std::string& path) {
    // O_NONBLOCK keeps the open of a pipe from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one. fstat then checks the descriptor itself, not the path
    // again.
    const FdGuard fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0)
        ThrowCannotOpen(path, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0)
        ThrowCannotOpen(path, errno);
    // A folder is reported with the system's text for EISDIR; any other non-regular file gets the
    // fixed reason below.
    if (S_ISDIR(status.st_mode))
        ThrowCannotOpen(path, EISDIR);
    if (!S_ISREG(status.st_mode))
        ThrowCannotOpen(path, "Not a regular file");
}

std::optional<RecorderKind> KindNamedIn(std::string_view text) {
    const bool power = text.find(FactsOf(RecorderKind::Power).kindWord) != std::string_view::npos;
    const bool root = text.find(FactsOf(RecorderKind::Root).kindWord) != std::string_view::npos;
    // Equal flags cover both cases: neither word present, or both present. Both give no answer, so
    // the caller moves on to the next key.
    if (power == root)
        return std::nullopt;
    return power ? RecorderKind::Power : RecorderKind::Root;
}

}  // namespace

RecorderKind RecorderNamedIn(std::string_view recordBytes) {
    // Title is tried before Intro. A missing key, or a text naming neither kind or both, falls
    // through, and the default is the power recorder.
    for (std::string_view key : {"Title", "Intro"}) {
        const auto raw = KeyValueStore::PeekRawTrimmed(recordBytes, "main", key);
        if (!raw)
            continue;
        if (const auto kind = KindNamedIn(KeyValueStore::ValueText(*raw)))
            return *kind;
    }
    return RecorderKind::Power;
}

StartWindow WindowForStartFile(const std::string& path) {
    // The check comes before the extension test, so an unreadable file with an unknown extension
    // gets the cannot-open error, not the type refusal.
    CheckReadable(path);
    const std::string extension = LowerExtension(path);
    if (extension == "cfini")
        return StartWindow::PowerRecorder;
    if (extension == "kfini")
        return StartWindow::RootRecorder;
    if (extension == "rtresult" || extension == "txt")
        return StartWindow::Approximation;
    // Only "ini" files are read whole; every other type is decided by its name alone.
    if (extension == "ini")
        return RecorderNamedIn(KeyValueStore::ReadFileBytes(path)) == RecorderKind::Power
                   ? StartWindow::PowerRecorder
                   : StartWindow::RootRecorder;
    throw FileError("无法打开文件“" + path +
                    "”：只能打开乘方记录文件(*.cfini)、开方记录文件(*.kfini)、记录文件(*.ini)"
                    "和求根结果文件(*.rtresult、*.txt)");
}

}  // namespace radexo
