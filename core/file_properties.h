// The file properties dialog's rules: which recorder a kind word names, the
// texts the dialog is loaded with, and the title and introduction line "确定"
// writes. The dialog's memo holds the introduction as lines; the table keeps
// them joined by CR LF. Every text is taken exactly, blanks included.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/record_table.h"

namespace radexo {

// "乘方" for the power recorder, "开方" for the root recorder.
std::string_view KindWord(RecorderKind kind);
// The recorder a kind word names, compared exactly; nothing for any other text.
std::optional<RecorderKind> KindForKindWord(std::string_view word);

// The two field texts of the dialog. The introduction's lines are separated
// by line feeds, as a memo gives and takes them.
struct FilePropertiesFields {
    std::string title;
    std::string introduction;
    bool operator==(const FilePropertiesFields&) const = default;
};

// What the opener and "重置" load: the table's title, and its introduction
// proper (introLine without its first "简介：") with each line break as one
// line feed.
FilePropertiesFields LoadFileProperties(const RecordTable& table);

// "确定": an empty field takes the kind word + "记录器"; the title is written
// as it stands, the introduction line as "简介：" + the memo's lines joined by
// CR LF: the change is the texts. Does nothing, with no change, when the kind
// word names no recorder (table is then nullptr).
DialogOutcome ConfirmFileProperties(std::string_view kindWord, const FilePropertiesFields& fields,
                                    RecordTable* table);

// The memo's text (lines separated by line feeds) as the table keeps it, lines
// joined by CR LF, and back: CR LF, a lone CR or a lone LF each end a line.
std::string MemoTextToIntroduction(std::string_view memoText);
std::string IntroductionToMemoText(std::string_view introduction);

}  // namespace radexo
