// While a FailingFolderSyncs lives, every save fails to sync its folder with
// "Input/output error" once the new file has taken the old one's place, as
// on a disk that fails.
#pragma once

#include <cerrno>

#include "core/safe_file_writer.h"

namespace radexo::testing {

class FailingFolderSyncs {
public:
    FailingFolderSyncs() { FailFolderSyncs(EIO); }
    ~FailingFolderSyncs() { FailFolderSyncs(0); }
    FailingFolderSyncs(const FailingFolderSyncs&) = delete;
    FailingFolderSyncs& operator=(const FailingFolderSyncs&) = delete;
};

}  // namespace radexo::testing
