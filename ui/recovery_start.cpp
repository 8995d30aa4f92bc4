/*
 * Finds journals left by programs that are gone and asks, for each kind of recorder, whether to
 * restore them. TakeLeftJournals scans the journal folder, keeps a locked descriptor for every
 * journal whose lock is free, and orders them newest first. OfferRecovery reads each one: it puts
 * aside those it cannot read, and either restores a journal into its recorder window, deletes it,
 * or leaves it for a later start. Every held descriptor is closed or handed to RestoreTable, which
 * releases or transfers its lock.
 */
#include "ui/recovery_start.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "core/recovery_journal.h"
#include "ui/platform.h"
#include "ui/recorder_window.h"
#include "ui/window_set.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A descriptor of `path` holding its lock, or -1 when its program lives.
int TakeLock(const std::string& path, int flags, struct stat& info) {
    // O_NOFOLLOW and S_ISREG refuse links and anything that is not a regular file. With LOCK_NB, a
    // lock held by a live program fails at once instead of waiting.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Renames a journal that cannot be read to a name beside it no file has;
// returns the new name, or the old one when it could not be renamed.
std::string PutAside(const std::string& path) {
    // Tries "x.bad", then "x.1.bad" up to "x.999.bad", skipping names that exist; a failed rename
    // ends the search.
    for (int n = 0; n < 1000; ++n) {
        const std::string aside = path + (n == 0 ? "" : "." + std::to_string(n)) + ".bad";
        struct stat info {};
        if (::lstat(aside.c_str(), &info) == 0)
            continue;
        if (::rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        break;
    }
    return path;
}

QString Name(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString QuestionText(RecorderKind kind, const JournalContent& content) {
    const QString file = content.fileName.empty()
                             ? QStringLiteral("新建的表格")
                             : QStringLiteral("文件“%1”").arg(Name(content.fileName));
    return QStringLiteral(
               "Radexo上次没有正常退出，%1中有尚未保存的记录（%2，共%3行）。\n"
               "是否恢复这些记录？")
        .arg(QString::fromUtf8(RecordTable::RecorderName(kind).data(),
                               static_cast<int>(RecordTable::RecorderName(kind).size())),
             file)
        .arg(content.table.rowCount());
}

}  // namespace

std::vector<HeldJournal> TakeLeftJournals(const std::string& folder) {
    std::vector<std::pair<std::pair<long long, long long>, HeldJournal>> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (name.front() == '.' && EndsWith(name, ".journal.tmp")) {
            // A rewrite cut short: its program is gone when the lock is free.
            const int fd = TakeLock(path, O_RDONLY, info);
            if (fd >= 0) {
                ::unlink(path.c_str());
                ::close(fd);
            }
            continue;
        }
        if (name.front() == '.' || !EndsWith(name, ".journal"))
            continue;
        const int fd = TakeLock(path, O_RDONLY, info);
        if (fd >= 0)
            found.push_back({{info.st_mtim.tv_sec, info.st_mtim.tv_nsec}, {path, fd}});
    }
    ::closedir(dir);
    // Sorted newest first by modification time, seconds then nanoseconds, so the journal asked
    // about for each kind is its latest.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<HeldJournal> held;
    for (auto& f : found)
        held.push_back(std::move(f.second));
    return held;
}

void OfferRecovery(WindowSet& windows) {
    std::set<RecorderKind> asked;
    for (HeldJournal& held : TakeLeftJournals(JournalFolder())) {
        std::optional<JournalContent> content;
        try {
            content.emplace(ReadJournalFile(held.path));
        } catch (const JournalError& refused) {
            // Moving the unreadable file aside stops it from being offered at every start, while
            // its bytes are still kept.
            const std::string aside = PutAside(held.path);
            ::close(held.fd);
            ShowWarning(QStringLiteral("无法恢复未保存的记录：%1\n恢复文件已改名为“%2”保留。")
                            .arg(QString::fromUtf8(refused.what()), Name(aside)));
            continue;
        }
        const RecorderKind kind = content->table.kind();
        RecorderWindow* recorder = windows.recorder(kind);
        // Only one journal per kind is asked about, and none when the recorder already holds work.
        // A skipped journal loses its lock but stays on disk for a later start.
        if (asked.count(kind) || recorder->hasUnsavedChanges() ||
            !recorder->currentFile().empty()) {
            ::close(held.fd);
            continue;
        }
        asked.insert(kind);
        switch (AskRecovery(QuestionText(kind, *content))) {
            case RecoveryChoice::Restore:
                // RestoreTable takes over the held journal and its lock.
                ShowAndRaise(recorder);
                recorder->RestoreTable(content->table, content->fileName, std::move(held));
                break;
            // The file is unlinked before it is closed, so no other program can take its lock in
            // between.
            case RecoveryChoice::Discard:
                ::unlink(held.path.c_str());
                ::close(held.fd);
                break;
            // The file stays and its lock is released, so the next start offers it again.
            case RecoveryChoice::Later:
                ::close(held.fd);
                break;
        }
    }
}

}  // namespace radexo::ui
