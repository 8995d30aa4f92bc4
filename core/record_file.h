// Record files: one RecordTable saved as a key-value file (key_value_store.h).
//
// Section "main" holds, in this order, Title, Intro (the introduction line
// without its first "简介："), RowCount (data rows + 1), Height, Width,
// DefaultRowHeight and colwidth0..colwidth3. Sections "1".."N+1" follow, each
// with the entries "1", "2", "3" holding the row's data cells; the last one
// stands for the row after the table and is always empty.
//
// A value holding a line break (a multi-line introduction) or a zero
// character is written on one line as "\"…\"" with backslash, carriage
// return, line feed and zero written as \\, \r, \n and \0, and read back to
// the same text. Only a file that says so holds such forms: the writer then
// adds the entry RadexoEscapes=1 as the last of "main" and writes in the
// one-line form every text that would otherwise read as one. Without that
// entry every value reads as the format has it (a quoted value without its
// quotes, backslashes and all), and a table without such texts is written
// exactly as it stands. A save over a file with the entry keeps it.
//
// Nothing in the table changes until the whole file has been read and checked:
// a row count or size the table cannot hold is refused with TableLimitError
// (record_table.h), a file too large to read with FileError (text_file.h).
// A failed save throws FileError "Unable to write to <file>" and leaves the old
// file whole; so does a save over a file that exists but cannot be read, whose
// other lines would be lost.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/record_table.h"

namespace radexo {

void SaveRecordFile(const RecordTable& table, const std::string& fileName);
// The same save with the largest file it may write (for tests; saves use the
// size open reads, KeyValueStore::kMaxFileBytes). A larger result is refused
// with FileError "Unable to write to <file>: …" and the old file kept.
void SaveRecordFile(const RecordTable& table, const std::string& fileName, std::uintmax_t maxBytes);
void OpenRecordFile(RecordTable& table, const std::string& fileName);
void AppendRecordFile(RecordTable& table, const std::string& fileName, bool applyFormat,
                      bool applyTitleAndIntro);

// The same open, append and save on the bytes of a file held in memory: the
// file functions above read through these and save with the same merge. The
// bytes a save gives here have no size limit.
void OpenRecordBytes(RecordTable& table, std::string bytes);
void AppendRecordBytes(RecordTable& table, std::string bytes, bool applyFormat,
                       bool applyTitleAndIntro);
std::string SavedRecordBytes(const RecordTable& table, std::string_view old);

// The one-line form of a text in a file with the marker (the text itself
// where it needs none), and the reading of a trimmed value of such a file
// (the value itself where it is no one-line form). Exposed for tests.
std::string EncodeRecordValue(std::string_view text);
std::string DecodeRecordValue(std::string_view trimmed);

}  // namespace radexo
