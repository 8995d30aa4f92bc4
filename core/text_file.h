// Text files on disk, all four parts at once: the GBK codec (gbk_codec.h),
// reading files and lines (line_reading.h), safe saves (safe_file_writer.h)
// and their errors (file_errors.h). For code that uses all of them, and for
// files that included this header before it was split; code that needs one
// part includes that part's header.
#pragma once

#include "core/file_errors.h"
#include "core/gbk_codec.h"
#include "core/line_reading.h"
#include "core/safe_file_writer.h"
