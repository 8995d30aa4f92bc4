#include "core/safe_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <system_error>
#include <thread>
#include <utility>

#include "core/fd_guard.h"
#include "core/file_errors.h"

namespace radexo {

namespace {

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A name for a temporary file beside the target: a fixed length, whatever
// the target's name, so a target whose name is as long as the system allows
// can still be saved.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t mix = random() ^ (std::uint64_t{counter.fetch_add(1)} << 40) ^
                              static_cast<std::uint64_t>(getpid());
    char name[32];
    std::snprintf(name, sizeof name, ".radexo-%016llx.tmp", static_cast<unsigned long long>(mix));
    return name;
}

bool WriteAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Fuzz builds write thousands of files a second to scratch folders whose
// durability nobody needs.
#ifdef RADEXO_NO_FSYNC
constexpr bool kSync = false;
#else
constexpr bool kSync = true;
#endif

std::atomic<bool> namedTemporariesOnly{false};
// What every folder sync fails with in tests that play a failing disk; 0 when
// folders are synced.
std::atomic<int> folderSyncFailure{0};

// The file a save to `path` replaces: symbolic links are followed to the
// file they name, which need not exist (a plain write through a dangling
// link creates it). `st` gets the file's status and the result says whether
// it exists. A loop of links, or a folder on the way that cannot be searched,
// throws the file error.
bool ResolveTarget(const std::string& path, std::string& target, struct stat& st) {
    // As many links as the system itself follows in one lookup.
    constexpr int kMaxLinks = 40;
    target = path;
    for (int links = 0;; ++links) {
        if (lstat(target.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return false;
            ThrowCannotCreate(path, errno);
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        if (links == kMaxLinks)
            ThrowCannotCreate(path, ELOOP);
        std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        ssize_t n;
        while ((n = readlink(target.c_str(), link.data(), link.size())) >= 0 &&
               static_cast<size_t>(n) == link.size())
            link.resize(link.size() * 2);
        if (n < 0)
            ThrowCannotCreate(path, errno);
        link.resize(static_cast<size_t>(n));
        if (link.empty())
            ThrowCannotCreate(path, ENOENT);
        // A relative link is read from the folder that holds it.
        if (link[0] != '/') {
            const std::string folder = FolderOf(target);
            link = (folder == "/" ? "/" : folder + "/") + link;
        }
        target = std::move(link);
    }
}

// Whether a plain write could open the existing regular file `target`:
// the replacement by rename needs only the folder's permission, so without
// this a file the user may not write (read-only, someone else's, immutable)
// would be replaced. Opening for writing without truncating changes nothing.
void CheckWritable(const std::string& path, const std::string& target) {
    const int fd = open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        ThrowCannotCreate(path, errno);
    close(fd);
}

// One thread for the file work that need not hold up the caller: writing the
// pieces of large saves, releasing replaced files. It is made the first time
// it is needed and kept for the life of the process, and its state is never
// destroyed, so work still under way at exit finds it whole.
class FileWorker {
public:
    // Throws std::system_error when no thread can be had.
    static FileWorker& Get() {
        static FileWorker* worker = Make();
        static pid_t owner = getpid();
        if (getpid() != owner) {
            // A child made by fork: the worker thread stayed with the parent,
            // and the child, which has no other thread yet, gets its own.
            worker = Make();
            owner = getpid();
        }
        return *worker;
    }

    void Post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        ready_.notify_one();
    }

private:
    static FileWorker* Make() {
        auto* w = new FileWorker;
        try {
            std::thread([w] { w->Run(); }).detach();
        } catch (...) {
            delete w;
            throw;
        }
        return w;
    }

    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ready_.wait(lock, [this] { return !tasks_.empty(); });
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
};

// Closes a descriptor on the file worker, or here when there is none.
void ReleaseInBackground(int fd) {
    try {
        FileWorker::Get().Post([fd] { close(fd); });
    } catch (const std::system_error&) {
        close(fd);
    }
}

}  // namespace

void PreferNamedTemporaryFiles(bool named) {
    namedTemporariesOnly = named;
}

namespace testing {

void FailFolderSyncs(int error) {
    folderSyncFailure = error;
}

}  // namespace testing

// The pieces a writer has handed to the file worker: one at a time, so the
// caller waits only when it has made a piece before the one before it is
// written.
struct SafeFileWriter::Background {
    std::mutex mutex;
    std::condition_variable done;
    bool busy = false;  // a piece is with the worker
    int error = 0;      // the first failure of a write
    std::string spare;  // the room of a written piece, for the caller
    off_t written = 0;  // bytes handed over before the piece with the worker

    // Waits for the piece with the worker; the first failure.
    int Finish() {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return !busy; });
        return error;
    }

    // On the worker.
    void Write(int fd, std::string& piece, off_t at) {
        const bool ok = WriteAll(fd, piece);
        const int failure = ok ? 0 : errno;
#ifdef SYNC_FILE_RANGE_WRITE
        // The disk may start on the piece at once, so the sync at the end
        // waits only for the last of them. A hint: the sync at commit is
        // what makes the file safe.
        if (ok && kSync)
            (void)sync_file_range(fd, at, static_cast<off_t>(piece.size()), SYNC_FILE_RANGE_WRITE);
#endif
        piece.clear();
        // Told under the lock: once the caller sees the piece written it may
        // let this state go at any time.
        std::lock_guard lock(mutex);
        if (failure != 0 && error == 0)
            error = failure;
        if (spare.capacity() < piece.capacity())
            spare.swap(piece);
        busy = false;
        done.notify_all();
    }
};

SafeFileWriter::SafeFileWriter(const std::string& path) : path_(path) {
    if (path.empty())
        ThrowCannotCreate(path, ENOENT);
    struct stat st {};
    const bool exists = ResolveTarget(path, target_, st);
    if (exists) {
        if (S_ISDIR(st.st_mode))
            ThrowCannotCreate(path, EISDIR);
        // A pipe or a device is written to, never replaced by a regular file;
        // whole-file saves are not for them.
        if (!S_ISREG(st.st_mode))
            ThrowCannotCreate(path, "Not a regular file");
        CheckWritable(path, target_);
    }
    name_ = target_.substr(target_.find_last_of('/') + 1);

    // Every name the save makes or replaces is taken in this folder, the one
    // the save started in, whatever becomes of the folder's own name. It is
    // opened for reading so that it can be synced at the end; a folder the
    // user may write but not read still serves to make names in.
    const std::string folder = FolderOf(target_);
    int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    folderReadable_ = folderFd >= 0;
    if (!folderReadable_ && errno == EACCES)
        folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        ThrowCannotCreate(path, errno);
    FdGuard folderGuard(folderFd);
    folder_ = folderFd;

    // An unnamed file in the target's folder: a save cut short (killed, a
    // power cut) leaves nothing behind, as the file gets a name only once it
    // is complete.
    if (!namedTemporariesOnly)
        fd_ = openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        // File systems without unnamed files: a hidden temporary name.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            temporary_ = TemporaryName();
            fd_ =
                openat(folder_, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EEXIST)
                break;
        }
        if (fd_ < 0) {
            const int error = errno;
            temporary_.clear();
            ThrowCannotCreate(path, error);
        }
    }
    if (exists) {
        // The new file has the owner and group that the process and the
        // folder gave it, which need not be the old file's even when the
        // process owns both: a folder with the set-group-id bit gives new
        // files its own group. The owner first: changing it may clear the
        // set-id bits the mode then restores. Only the owner's privileges may
        // give a file away; the group alone may still be kept.
        struct stat made {};
        if (fstat(fd_, &made) != 0)
            Fail(errno);
        if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
            fchown(fd_, st.st_uid, st.st_gid) != 0 && made.st_gid != st.st_gid)
            (void)!fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
        if (fchmod(fd_, st.st_mode & 07777) != 0)
            Fail(errno);
    }
    folderGuard.release();
}

SafeFileWriter::~SafeFileWriter() {
    if (background_)
        background_->Finish();
    if (fd_ >= 0)
        close(fd_);
    if (!temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    close(folder_);
}

void SafeFileWriter::Fail(int error) {
    if (background_) {
        background_->Finish();
        background_.reset();
    }
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    ThrowCannotCreate(path_, error);
}

void SafeFileWriter::FinishBackground() {
    if (!background_)
        return;
    const int error = background_->Finish();
    background_.reset();
    if (error != 0)
        Fail(error);
}

void SafeFileWriter::Write(std::string_view bytes) {
    if (fd_ < 0)
        Fail(EBADF);
    FinishBackground();
    if (!WriteAll(fd_, bytes))
        Fail(errno);
}

void SafeFileWriter::WriteLater(std::string& piece) {
    if (fd_ < 0)
        Fail(EBADF);
    if (!background_)
        background_ = std::make_unique<Background>();
    Background& b = *background_;
    if (const int error = b.Finish())
        Fail(error);
    const off_t at = b.written;
    b.written += static_cast<off_t>(piece.size());
    auto task = [&b, fd = fd_, at, bytes = std::move(piece)]() mutable { b.Write(fd, bytes, at); };
    piece.clear();
    {
        std::lock_guard lock(b.mutex);
        piece.swap(b.spare);
        b.busy = true;
    }
    try {
        FileWorker::Get().Post(std::move(task));
    } catch (const std::system_error&) {
        // No thread to be had: written here and now.
        task();
    }
}

void SafeFileWriter::Commit() {
    if (fd_ < 0)
        Fail(EBADF);
    FinishBackground();
    if (kSync && fdatasync(fd_) != 0)
        Fail(errno);
    // The file is closed while nothing has been replaced yet, so that a
    // failure the close reports still leaves the old file. A second
    // descriptor of it stays open until the save is done: an unnamed file is
    // linked through it, and a folder that cannot be read is synced through it.
    const FdGuard file(dup(fd_));
    if (file.get() < 0)
        Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0)
        Fail(errno);
    // The file replaced is released when its last name and its last
    // descriptor go, which for a large file takes as long as writing it: a
    // descriptor kept over the rename moves that work to a thread of its
    // own, and the save is done once the new file is in place.
    FdGuard replaced(
        openat(folder_, name_.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (temporary_.empty()) {
        // The complete unnamed file gets a name beside the target, then takes
        // the target's place at once: a name is left behind only by a save
        // cut short between the two. Linking through /proc needs no
        // privilege; AT_EMPTY_PATH serves where /proc is not mounted.
        const std::string self = "/proc/self/fd/" + std::to_string(file.get());
        for (int attempt = 0; attempt < 100 && temporary_.empty(); ++attempt) {
            std::string name = TemporaryName();
            int linked = linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno == ENOENT)
                linked = linkat(file.get(), "", folder_, name.c_str(), AT_EMPTY_PATH);
            if (linked == 0)
                temporary_ = std::move(name);
            else if (errno != EEXIST)
                Fail(errno);
        }
        if (temporary_.empty())
            Fail(EEXIST);
    }
    if (renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0)
        Fail(errno);
    temporary_.clear();
    if (replaced.get() >= 0)
        ReleaseInBackground(replaced.release());
    // The new name is durable only once the folder itself is synced. A
    // folder the user may not read is synced with the whole file system.
    int error = folderSyncFailure;
    if (error == 0 && kSync && (folderReadable_ ? fsync(folder_) : syncfs(file.get())) != 0)
        error = errno;
    if (error != 0)
        ThrowNotOnDisk(path_, error);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    SafeFileWriter file(path);
    file.Write(bytes);
    file.Commit();
}

}  // namespace radexo
