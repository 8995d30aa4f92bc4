/*
 * Keeps one recorder's recovery journal on disk, split between the GUI thread and a writer thread
 * of its own. note packs each change into pending_. The single-shot timer's tick then starts a
 * snapshot, appends what gathered, rewrites the journal with a fresh snapshot, or removes it, and
 * post queues each decision as a Job. run performs the jobs in order with the mutex released, and
 * fdatasyncs the open journal at most once per kSyncInterval. The descriptor kept in fd_ holds the
 * journal's flock for as long as the journal exists.
 */
#include "ui/recovery_journal_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "core/recovery_journal.h"

namespace radexo::ui {

namespace {

constexpr int kGatherMilliseconds = 250;
constexpr auto kSyncInterval = std::chrono::seconds(1);
// Below this, a journal is not worth a fresh snapshot however it grows.
constexpr size_t kLeastRewrite = size_t{64} << 10;

// Loops because write may take only part of the bytes. A signal interruption retries, while any
// other error or a zero-byte write returns false with the file partly written.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates each prefix that ends before a slash, then the whole path, ignoring every error. For
// "/a/b/c" it tries "/", "/a", "/a/b" and then "/a/b/c".
void MakeFolders(const std::string& path) {
    for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1))
        ::mkdir(path.substr(0, at).c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The pid keeps the names of running processes apart, and the two random words make it unlikely
// that a reused pid meets an old journal's name.
std::string NewJournalName(RecorderKind kind) {
    std::random_device random;
    char name[64];
    std::snprintf(name, sizeof name, "%s-%ld-%08x%08x.journal",
                  kind == RecorderKind::Power ? "power" : "root", static_cast<long>(::getpid()),
                  random(), random());
    return name;
}

}  // namespace

std::string JournalFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return std::string(state) + "/radexo";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/radexo";
}

JournalWriter::JournalWriter(const RecordTable& table, std::function<bool()> unsaved,
                             std::function<std::string()> fileName, QObject* parent)
    : QObject(parent),
      table_(table),
      unsaved_(std::move(unsaved)),
      fileName_(std::move(fileName)),
      rows_(table.rowCount()) {
    timer_.setSingleShot(true);
    timer_.setInterval(kGatherMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

// Gathered changes go out as a last Append. stop_ then lets run drain the queue, sync a dirty
// journal and return, so the join waits for all of it.
JournalWriter::~JournalWriter() {
    timer_.stop();
    if (active_ && !pending_.empty())
        post({Job::Append, std::move(pending_), {}});
    if (thread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    // The journal stays: only a save or the user's answer ends it.
    if (fd_ >= 0)
        ::close(fd_);
}

// The record is packed against rows_, the row count before this change, so note must be called
// right after each change. While no journal is active nothing is packed, because the next tick's
// snapshot already holds the change.
void JournalWriter::note(const TableChange& change) {
    if (change.empty())
        return;
    quiet_ = false;
    if (active_) {
        std::string record = JournalChange(table_, change, rows_);
        if (pending_.empty())
            pending_ = std::move(record);
        else
            pending_ += record;
    }
    rows_ = table_.rowCount();
    if (!timer_.isActive())
        timer_.start();
}

// Dropping pending_ and resetting rows_ keeps stale records out of the next journal. Remove is
// queued only when a journal was started.
void JournalWriter::end() {
    timer_.stop();
    pending_.clear();
    rows_ = table_.rowCount();
    if (active_)
        post({Job::Remove, {}, {}});
    active_ = false;
}

void JournalWriter::endUntilNextChange() {
    end();
    quiet_ = true;
}

// Jobs run in order, so when RemoveHeld runs, fd_ is set only if this Create succeeded.
void JournalWriter::adopt(HeldJournal held) {
    end();
    quiet_ = false;
    startSnapshot(Job::Create);
    post({Job::RemoveHeld, {}, held});
}

// Runs a pending tick at once, then waits on idle_, which run notifies after each drained batch,
// until no job is queued or in progress.
void JournalWriter::flush() {
    if (timer_.isActive()) {
        timer_.stop();
        tick();
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

std::string JournalWriter::path() const {
    const std::lock_guard lock(mutex_);
    return path_;
}

void JournalWriter::tick() {
    if (!unsaved_() || quiet_) {
        if (active_)
            end();
        return;
    }
    bool failed;
    {
        const std::lock_guard lock(mutex_);
        // The flag is reset as it is read, so one failed write brings one fresh snapshot attempt.
        failed = std::exchange(failed_, false);
    }
    if (!active_) {
        startSnapshot(Job::Create);
    } else if (failed ||
               appendedBytes_ + pending_.size() > std::max(snapshotBytes_, kLeastRewrite)) {
        startSnapshot(Job::Replace);
    } else if (!pending_.empty()) {
        appendedBytes_ += pending_.size();
        post({Job::Append, std::move(pending_), {}});
        pending_.clear();
    }
}

// A snapshot holds the whole table, so pending records and the appended count restart from zero.
// The name is made once and reused by every later journal of this writer.
void JournalWriter::startSnapshot(Job::Type type) {
    pending_.clear();
    rows_ = table_.rowCount();
    std::string bytes = JournalHeader(table_.kind()) + JournalSnapshot(table_, fileName_());
    snapshotBytes_ = bytes.size();
    appendedBytes_ = 0;
    active_ = true;
    if (name_.empty())
        name_ = NewJournalName(table_.kind());
    post({type, std::move(bytes), {}});
}

void JournalWriter::post(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

// lastSync starts at the clock's epoch, so the first sync after writing is due at once. While
// dirty_ is set, the wait ends at the next sync time even with no job, so appended bytes reach
// disk within about a second.
void JournalWriter::run() {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastSync{};
    std::unique_lock lock(mutex_);
    for (;;) {
        auto due = [&] { return dirty_ && Clock::now() >= lastSync + kSyncInterval; };
        if (dirty_)
            wake_.wait_until(lock, lastSync + kSyncInterval,
                             [&] { return !jobs_.empty() || stop_; });
        else
            wake_.wait(lock, [&] { return !jobs_.empty() || stop_; });
        while (!jobs_.empty()) {
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            perform(job);
            lock.lock();
            busy_ = false;
        }
        idle_.notify_all();
        if (due() || (stop_ && dirty_)) {
            lock.unlock();
            if (fd_ >= 0)
                ::fdatasync(fd_);
            lock.lock();
            dirty_ = false;
            lastSync = Clock::now();
        }
        if (stop_ && jobs_.empty())
            return;
    }
}

// A stale temporary file of the same name is removed first so that O_EXCL can succeed. The lock is
// taken before writing, and the same descriptor, renamed into place, keeps the journal locked.
bool JournalWriter::writeNew(const std::string& bytes, std::string& tempPath, int& fd) {
    MakeFolders(folder_);
    tempPath = folder_ + "/." + name_ + ".tmp";
    ::unlink(tempPath.c_str());
    fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, bytes) || ::fdatasync(fd) != 0) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        fd = -1;
        return false;
    }
    return true;
}

void JournalWriter::perform(Job& job) {
    switch (job.type) {
        case Job::Create:
        case Job::Replace: {
            std::string tempPath;
            int fd = -1;
            const std::string target = folder_ + "/" + name_;
            // rename replaces the old journal in one step, so a reader finds either the old file
            // or the new one, each whole.
            if (!writeNew(job.bytes, tempPath, fd) ||
                ::rename(tempPath.c_str(), target.c_str()) != 0) {
                if (fd >= 0) {
                    ::close(fd);
                    ::unlink(tempPath.c_str());
                }
                const std::lock_guard lock(mutex_);
                failed_ = true;
                return;
            }
            SyncFolder(folder_);
            // Closing the old descriptor releases the old file's lock now that the new file holds
            // the name.
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = fd;
            dirty_ = false;
            const std::lock_guard lock(mutex_);
            path_ = target;
            return;
        }
        case Job::Append:
            // A failed append may leave a record cut short; failed_ makes the next tick replace
            // the journal with a snapshot.
            if (fd_ < 0 || !WriteAll(fd_, job.bytes)) {
                const std::lock_guard lock(mutex_);
                failed_ = true;
                return;
            }
            dirty_ = true;
            return;
        case Job::Remove: {
            std::string path;
            {
                const std::lock_guard lock(mutex_);
                // Cleared under the mutex so that path() reports no journal at once.
                path = std::exchange(path_, {});
            }
            if (!path.empty())
                ::unlink(path.c_str());
            if (fd_ >= 0)
                ::close(fd_);
            fd_ = -1;
            dirty_ = false;
            return;
        }
        case Job::RemoveHeld:
            // Only once this writer's own journal is on disk.
            if (fd_ >= 0)
                ::unlink(job.held.path.c_str());
            if (job.held.fd >= 0)
                ::close(job.held.fd);
            return;
    }
}

}  // namespace radexo::ui
