// The two recorder kinds and every fact in which they differ, in one table:
// the kind word and caller tag by which dialogs find their recorder, the
// column words, the record files' names and filters, the window's captions,
// panel words and questions. The core (record table, file properties) and the
// windows read these facts here and nowhere else.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/number_text.h"

namespace radexo {

enum class RecorderKind { Power, Root };

// The widths of the number column and the three data columns that a table
// starts with, that showing a recorder restores and that "默认" offers.
inline constexpr std::array<Whole, 4> kDefaultColumnWidths{30, 120, 120, 180};

struct RecorderFacts {
    RecorderKind kind;
    std::string_view kindWord;   // "乘方": the file properties dialog's caller
    std::string_view callerTag;  // "Unit3": the other dialogs' caller
    std::string_view formName;   // the window class, "TForm3"
    std::string_view caption;
    std::string_view initialTitle;
    std::string_view initialIntroLine;
    // The header row: "" then the three data columns' titles.
    std::array<std::string_view, 4> columnWords;
    // The window: its client width, the words of stat2's panels 2..4 with the
    // widths of panels 2 and 4, and whether the credit has a panel of its own
    // in stat3 (root) or the introduction panel is stat3's only one (power).
    int clientWidth;
    std::array<std::string_view, 3> columnPanelWords;
    int firstColumnPanelWidth;
    int resultColumnPanelWidth;
    bool creditPanel;
    // Record files.
    std::string_view proposedFileName;
    std::string_view fileFilter;
    std::string_view savedText;
    std::string_view formatQuestion;
    std::string_view titleQuestion;
};

const RecorderFacts& FactsOf(RecorderKind kind);

// The recorder a dialog names: by caller tag, compared exactly, "Unit4"
// first, then "Unit3"; by kind word, "乘方" or "开方". Nothing for any other
// text.
std::optional<RecorderKind> KindOfCallerTag(std::string_view tag);
std::optional<RecorderKind> KindOfKindWord(std::string_view word);

}  // namespace radexo
