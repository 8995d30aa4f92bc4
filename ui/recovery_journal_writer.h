// The recovery journal of one recorder (core/recovery_journal.h) kept on disk
// while the recorder holds unsaved changes.
//
// The window tells the writer of every change it refreshes from (`note`); the
// change is packed at once, while the rows it names are as it left them, and
// held until a timer of a quarter of a second hands what gathered to the
// writer's own thread. That thread writes it to the journal and syncs the
// journal to disk at most once a second, so no keystroke waits on the disk.
// The same timer starts the journal (a snapshot of the table) when the table
// has unsaved changes and none is kept, and ends it (removes the file) when
// the table has none. When the records appended pass the size of the table's
// own snapshot, a fresh snapshot replaces the journal: written to a new file
// beside it, synced and renamed over it, so the journal is never torn.
//
// Journals live in JournalFolder(), one file per recorder per process,
// "power-<pid>-<random>.journal" or "root-…", each held under flock for the
// life of the process: a journal whose lock can be taken belongs to a process
// that is gone, and two running programs never take each other's.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/record_table.h"
#include "core/table_change.h"

namespace radexo::ui {

// $XDG_STATE_HOME/radexo, or ~/.local/state/radexo without it.
std::string JournalFolder();

// A journal left by a process that is gone: its path and a descriptor that
// holds its lock, so no other program takes it meanwhile.
struct HeldJournal {
    std::string path;
    int fd = -1;
};

class JournalWriter : public QObject {
    Q_OBJECT
public:
    // `unsaved` says whether the table holds unsaved changes, `fileName` the
    // file the table came from (empty: a new table).
    JournalWriter(const RecordTable& table, std::function<bool()> unsaved,
                  std::function<std::string()> fileName, QObject* parent);
    ~JournalWriter() override;

    // The table changed as `change` says.
    void note(const TableChange& change);
    // The table was saved or given up: the journal goes at once.
    void end();
    // The table changed, but needs no journal until its next change (a
    // cleared table that its file still holds).
    void endUntilNextChange();
    // The table was restored from `held`: this writer's journal takes its
    // place, and `held` is removed once the new one is on disk.
    void adopt(HeldJournal held);
    // Hands what gathered to the writing thread now, and waits until it is
    // written (not synced); for tests and the end of the program.
    void flush();

    // The journal's path; empty while none is kept.
    std::string path() const;

private:
    struct Job {
        enum Type { Create, Append, Replace, Remove, RemoveHeld } type;
        std::string bytes;
        HeldJournal held;
    };
    void tick();
    void startSnapshot(Job::Type type);
    void post(Job job);
    void run();
    void perform(Job& job);
    bool writeNew(const std::string& bytes, std::string& tempPath, int& fd);

    const RecordTable& table_;
    std::function<bool()> unsaved_;
    std::function<std::string()> fileName_;
    QTimer timer_;
    Whole rows_;
    bool active_ = false;
    bool quiet_ = false;  // endUntilNextChange
    std::string pending_;
    size_t snapshotBytes_ = 0;
    size_t appendedBytes_ = 0;
    const std::string folder_ = JournalFolder();
    std::string name_;  // the journal's file name, made once

    // Shared with the writing thread.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stop_ = false;
    bool failed_ = false;  // a write failed: the next tick writes a snapshot
    std::string path_;
    // The writing thread's own.
    int fd_ = -1;
    bool dirty_ = false;
    std::thread thread_;
};

}  // namespace radexo::ui
