/*
 * Converts between the file properties dialog's two fields and a RecordTable's title and
 * introduction line. LoadFileProperties reads the table and turns its line breaks into line feeds.
 * ConfirmFileProperties checks the kind word, fills empty fields with a default, joins the lines
 * with CR LF and writes both texts before reporting a text change. Text without carriage returns
 * comes back unchanged from a round trip through the two converters.
 */
#include "core/file_properties.h"

namespace radexo {

namespace {

constexpr std::string_view kIntroPrefix = "简介：";

}  // namespace

std::string_view KindWord(RecorderKind kind) {
    return FactsOf(kind).kindWord;
}

std::optional<RecorderKind> KindForKindWord(std::string_view word) {
    return KindOfKindWord(word);
}

FilePropertiesFields LoadFileProperties(const RecordTable& table) {
    return {table.title(), IntroductionToMemoText(table.introduction())};
}

// Returns before writing anything when there is no table or the kind word is unknown, so the table
// stays as it was.
DialogOutcome ConfirmFileProperties(std::string_view kindWord, const FilePropertiesFields& fields,
                                    RecordTable* table) {
    if (table == nullptr || !KindForKindWord(kindWord))
        return DialogOutcome::Done();
    // "开方" yields "开方记录器"; an empty field gets this text instead of staying empty.
    const std::string fallback = std::string(kindWord) + "记录器";
    std::string title = fields.title.empty() ? fallback : fields.title;
    std::string introduction =
        fields.introduction.empty() ? fallback : MemoTextToIntroduction(fields.introduction);
    table->setTitle(std::move(title));
    table->setIntroLine(std::string(kIntroPrefix) + introduction);
    return DialogOutcome::Done(TableChange::Texts());
}

// Each line feed becomes CR LF, and any carriage return already in the text is copied as it is.
std::string MemoTextToIntroduction(std::string_view memoText) {
    std::string joined;
    joined.reserve(memoText.size() + memoText.size() / 16);
    for (char c : memoText) {
        if (c == '\n')
            joined += "\r\n";
        else
            joined += c;
    }
    return joined;
}

std::string IntroductionToMemoText(std::string_view introduction) {
    std::string text;
    text.reserve(introduction.size());
    for (size_t i = 0; i < introduction.size(); ++i) {
        const char c = introduction[i];
        // A CR followed by an LF counts as one break, so "a\r\nb\rc" becomes "a\nb\nc".
        if (c == '\r') {
            text += '\n';
            if (i + 1 < introduction.size() && introduction[i + 1] == '\n')
                ++i;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace radexo
