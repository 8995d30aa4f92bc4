// Result files: the approximation memo's lines saved as text and read back.
// Lines are UTF-8 in memory and GBK (code page 936) on disk; the conversion,
// the line splitting and the safe write are those of core/text_file.h.
#pragma once

#include <string>
#include <vector>

namespace radexo {

// The memo's text form: every line followed by CR LF, the last one included;
// no lines give the empty text. A line may hold a line feed of its own, which
// is kept as it is.
std::string ResultText(const std::vector<std::string>& lines);

// Writes the memo's text form, converted to GBK, as the file's whole content,
// creating the file or replacing it. On failure the old file is left as it
// was and FileError "Cannot create file "<path>". <system reason>" is thrown.
void SaveResultFile(const std::string& path, const std::vector<std::string>& lines);

// The lines of a result file (what AppendFileLines appends): the whole file
// read as GBK text and split at CR LF, lone CR and lone LF; a line end at the
// very end makes no extra empty line; a zero byte ends the text.
// Throws FileError "Cannot open file "<path>". <system reason>".
std::vector<std::string> ReadResultFile(const std::string& path);

}  // namespace radexo
