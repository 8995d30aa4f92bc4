#include "core/format_dialogs.h"

#include <cstdint>

namespace radexo {

namespace {

constexpr std::string_view kRowHeightWord = "行高";
constexpr std::string_view kTableHeightWord = "表格高度";
constexpr std::string_view kTableWidthWord = "表格宽度";

constexpr std::string_view kWidthBlankWarning = "列宽不能为空或0！";
constexpr std::string_view kWidthSumWarning = "4列的列宽总和不可超过表格宽度！";

}  // namespace

std::string_view FormatValueWord(FormatValue value) {
    switch (value) {
        case FormatValue::RowHeight:
            return kRowHeightWord;
        case FormatValue::TableHeight:
            return kTableHeightWord;
        case FormatValue::TableWidth:
            return kTableWidthWord;
    }
    return {};
}

std::optional<FormatValue> FormatValueForWord(std::string_view word) {
    for (FormatValue value :
         {FormatValue::RowHeight, FormatValue::TableHeight, FormatValue::TableWidth}) {
        if (word == FormatValueWord(value))
            return value;
    }
    return std::nullopt;
}

SingleValuePromptTexts SingleValuePromptTextsFor(FormatValue value) {
    const std::string word(FormatValueWord(value));
    SingleValuePromptTexts texts{"请输入" + word, "在这里输入" + word, {}};
    // Each notice is broken where the row height's is, after about fifty
    // half-width cells, by a carriage return alone.
    switch (value) {
        case FormatValue::RowHeight:
            texts.notice = "行高的单位为像素，默认行高是20像素，建议您将行高设\r置在18-30之间。";
            break;
        case FormatValue::TableHeight:
            texts.notice =
                "表格高度的单位为像素，默认表格高度是214像素，您可\r以根据您的需要调整表格高度。";
            break;
        case FormatValue::TableWidth:
            texts.notice =
                "表格宽度的单位为像素，默认表格宽度是478像素，您可\r以根据您的需要调整表格宽度。";
            break;
    }
    return texts;
}

DialogOutcome ConfirmSingleValue(std::string_view valueWord, std::string_view text,
                                 RecordTable* table) {
    // The warnings are built from the word itself, so they read right for
    // whatever value the opener named.
    if (text.empty())
        return DialogOutcome::Warning(std::string(valueWord) + "不能为空！");
    if (text == "0")
        return DialogOutcome::Warning(std::string(valueWord) + "不能为0！");
    Whole v = 0;
    try {
        v = TextToWhole(text);
    } catch (const NumberError& e) {
        return DialogOutcome::Error(e.what());
    }
    const std::optional<FormatValue> value = FormatValueForWord(valueWord);
    if (table == nullptr || !value)
        return DialogOutcome::Done();
    try {
        switch (*value) {
            case FormatValue::RowHeight:
                table->setRowHeight(v);
                break;
            case FormatValue::TableHeight:
                table->setTableHeight(v);
                break;
            case FormatValue::TableWidth:
                table->setTableWidth(v);
                break;
        }
    } catch (const TableLimitError& limit) {
        return DialogOutcome::Warning(limit.what());
    }
    // A new row height keeps the window as it is; the table's size lays the
    // window out around the table again.
    TableChange change = TableChange::Format();
    change.windowToTable = *value != FormatValue::RowHeight;
    return DialogOutcome::Done(change);
}

std::string ColumnWidthPrompt(RecorderKind kind, int column) {
    const std::string_view name = column == 0 ? "编号" : RecordTable::HeaderText(kind, column);
    return "请输入" + std::string(name) + "列的列宽";
}

DialogOutcome ConfirmColumnWidths(const std::array<std::string, 4>& texts, RecordTable* table) {
    if (table == nullptr)
        return DialogOutcome::Done();
    for (int column = 0; column < 4; ++column) {
        const std::string& text = texts[static_cast<size_t>(column)];
        if (text.empty() || text == "0" || text == ColumnWidthPrompt(table->kind(), column))
            return DialogOutcome::Warning(std::string(kWidthBlankWarning));
    }
    // All four are read before anything is written, so an unreadable one
    // leaves every width as it was.
    std::array<Whole, 4> widths{};
    try {
        for (size_t column = 0; column < 4; ++column)
            widths[column] = TextToWhole(texts[column]);
    } catch (const NumberError& e) {
        return DialogOutcome::Error(e.what());
    }
    // Four widths of up to 2^31 - 1 each cannot wrap a 64-bit sum.
    std::int64_t sum = 0;
    for (Whole w : widths)
        sum += w;
    if (sum > table->tableWidth())
        return DialogOutcome::Warning(std::string(kWidthSumWarning));
    try {
        table->setColWidths(widths);
    } catch (const TableLimitError& limit) {
        return DialogOutcome::Warning(limit.what());
    }
    return DialogOutcome::Done(TableChange::Format());
}

}  // namespace radexo
