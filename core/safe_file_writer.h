// Safe saves: a file's whole content replaced so that a save that fails or is
// cut short leaves the old file as it was. The content goes to a temporary
// file beside the target, which takes the target's place only when complete
// and synced. Large saves hand their pieces to one file worker thread, which
// writes them while the caller makes the next and releases the replaced file
// after the save returns. Failures are FileError and NotOnDiskError of
// file_errors; the bytes saved are made by the callers (GBK from gbk_codec).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/file_errors.h"

namespace radexo {

// Replaces the file's whole content safely: the content goes to a temporary
// file in the target's folder, is flushed and fsynced, then renamed over the
// target, and the folder is fsynced. The temporary file is unnamed until it is
// complete where the file system allows (a save killed halfway leaves
// nothing), else hidden under a name of fixed length. The new file keeps the
// old one's permissions, and its owner and group where the process may give
// them. A symbolic link is followed to the file it names, which is created
// when missing. The save fails, changing nothing, wherever a plain write would
// fail: a file the process may not open for writing, a folder, a pipe or a
// device, a loop of links. Names are made and replaced in the folder the
// save started in, even when that folder is renamed meanwhile. When anything
// fails the old file is left as it was, no temporary file is left behind, and
// FileError "Cannot create file "<path>". <system reason>" is thrown. Only
// when the folder cannot be synced after the new file took the old one's
// place is the new file left there, with FileError "The new content of file
// "<path>" was written and is in place, but may not have reached the disk
// yet. <system reason>".
void WriteWholeFile(const std::string& path, std::string_view bytes);

// The same safe write with the content given in pieces, so that it never has
// to be held whole: Write adds bytes to the temporary file, Commit puts it in
// the target's place. Every check on the target is made when the writer is
// made. A writer that goes without a successful Commit (a failure, an
// exception) removes its temporary file and leaves the target as it was.
// Every failure throws FileError "Cannot create file "<path>". <reason>",
// except the failed sync of the folder that Commit reports as WriteWholeFile
// does, with the new file in place.
class SafeFileWriter {
public:
    explicit SafeFileWriter(const std::string& path);
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    void Write(std::string_view bytes);
    // Hands a piece to a thread of the writer's own, which writes it while
    // the caller makes the next; `piece` comes back empty, often with the
    // room of an earlier piece. A failure of the thread's write is thrown by
    // a later call. Write and Commit first wait for the pieces handed over.
    void WriteLater(std::string& piece);
    void Commit();

private:
    struct Background;
    [[noreturn]] void Fail(int error);
    void FinishBackground();

    std::string path_;
    std::string target_;           // the file replaced: the one a link points to
    std::string name_;             // the target's name in its folder
    std::string temporary_;        // the temporary file's name in the folder while it has one
    int folder_ = -1;              // the target's folder, where every name is made
    bool folderReadable_ = false;  // else opened only to make names in, not to sync
    int fd_ = -1;
    std::unique_ptr<Background> background_;
};

// For tests: make every later safe write use a named temporary file, as on
// file systems without unnamed ones.
void PreferNamedTemporaryFiles(bool named);

namespace testing {

// For tests: every later safe write's sync of the folder fails with the
// system error `error` (EIO: a failing disk), after the new file took the old
// one's place; 0 syncs folders again.
void FailFolderSyncs(int error);

}  // namespace testing

}  // namespace radexo
