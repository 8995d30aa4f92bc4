/*
 * Tests the file properties dialog's logic. LoadFileProperties fills the title and introduction
 * fields from a RecordTable, and ConfirmFileProperties writes them back for the kind named by a
 * kind word and reports a Texts change. The table stores the introduction with a prefix and CRLF
 * breaks, while the memo field holds it without the prefix and with LF breaks.
 */
#include "core/file_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace radexo {
namespace {

TEST(FileProperties, KindWords) {
    EXPECT_EQ(KindWord(RecorderKind::Power), "乘方");
    EXPECT_EQ(KindWord(RecorderKind::Root), "开方");
    EXPECT_EQ(KindForKindWord("乘方"), RecorderKind::Power);
    EXPECT_EQ(KindForKindWord("开方"), RecorderKind::Root);
    // The match is exact: a trailing blank or an empty word names no kind.
    EXPECT_EQ(KindForKindWord("开方 "), std::nullopt);
    EXPECT_EQ(KindForKindWord(""), std::nullopt);
}

TEST(FileProperties, StartTextsKeepTheirTrailingBlanks) {
    RecordTable power(RecorderKind::Power);
    // A new table's texts show exactly, trailing blanks included; the power table starts with a
    // line that has no introduction prefix.
    EXPECT_EQ(LoadFileProperties(power), (FilePropertiesFields{"乘方记录器", "Made By Vornak   "}));
    RecordTable root(RecorderKind::Root);
    EXPECT_EQ(LoadFileProperties(root), (FilePropertiesFields{"开方记录器", "开方记录器 "}));

    // Confirming the power recorder's start texts unchanged makes the credit
    // an introduction.
    ASSERT_EQ(ConfirmFileProperties("乘方", LoadFileProperties(power), &power).change,
              TableChange::Texts());
    EXPECT_EQ(power.title(), "乘方记录器");
    EXPECT_EQ(power.introLine(), "简介：Made By Vornak   ");
}

TEST(FileProperties, ConfirmedTexts) {
    struct Case {
        const char* what;
        const char* kindWord;
        FilePropertiesFields fields;
        std::string title;
        std::string introLine;
    };
    // An emptied field falls back to the kind's recorder name, while a field of blanks is kept. LF
    // breaks are stored as CRLF, and the prefix is added even when the text already starts with
    // it.
    const std::vector<Case> cases{
        {"both emptied, root", "开方", {"", ""}, "开方记录器", "简介：开方记录器"},
        {"both emptied, power", "乘方", {"", ""}, "乘方记录器", "简介：乘方记录器"},
        {"blanks kept", "开方", {"  标题 ", " 简介 "}, "  标题 ", "简介： 简介 "},
        {"a blank is not empty", "乘方", {" ", " "}, " ", "简介： "},
        {"two lines", "开方", {"t", "第一行\n第二行"}, "t", "简介：第一行\r\n第二行"},
        {"ended by Enter", "开方", {"t", "一行\n"}, "t", "简介：一行\r\n"},
        {"an empty line between", "乘方", {"t", "a\n\nb"}, "t", "简介：a\r\n\r\nb"},
        {"an introduction starting with the prefix keeps it",
         "开方",
         {"t", "简介：内容"},
         "t",
         "简介：简介：内容"},
    };
    for (const Case& c : cases) {
        RecordTable table(*KindForKindWord(c.kindWord));
        ASSERT_EQ(ConfirmFileProperties(c.kindWord, c.fields, &table).change, TableChange::Texts())
            << c.what;
        EXPECT_EQ(table.title(), c.title) << c.what;
        EXPECT_EQ(table.introLine(), c.introLine) << c.what;
        // Opening the dialog again shows what was confirmed (the emptied
        // fields show their defaults).
        FilePropertiesFields reloaded = LoadFileProperties(table);
        EXPECT_EQ(reloaded.title, c.title) << c.what;
        // The reloaded introduction has lost the prefix and its CRLF breaks, so the expected line
        // is rebuilt through the same conversion the confirm uses.
        EXPECT_EQ("简介：" + MemoTextToIntroduction(reloaded.introduction), c.introLine) << c.what;
    }
}

TEST(FileProperties, ReopeningAfterAPrefixedIntroductionShowsOnePrefix) {
    RecordTable table(RecorderKind::Root);
    ASSERT_EQ(ConfirmFileProperties("开方", {"t", "简介：内容"}, &table).change,
              TableChange::Texts());
    EXPECT_EQ(LoadFileProperties(table).introduction, "简介：内容");
    // Only the first prefix is removed, wherever it stands.
    table.setIntroLine("前言简介：后文简介：");
    // The one prefix is cut from the middle of the text, and the second one stays.
    EXPECT_EQ(LoadFileProperties(table).introduction, "前言后文简介：");
}

TEST(FileProperties, AnUnknownKindWordWritesNothing) {
    RecordTable table(RecorderKind::Power);
    // An unknown kind word and a null table both give an empty change and leave the start texts.
    EXPECT_TRUE(ConfirmFileProperties("平方", {"x", "y"}, &table).change.empty());
    EXPECT_TRUE(ConfirmFileProperties("乘方", {"x", "y"}, nullptr).change.empty());
    EXPECT_EQ(table.title(), "乘方记录器");
    EXPECT_EQ(table.introLine(), "Made By Vornak   ");
}

TEST(FileProperties, LineBreaksBetweenMemoAndTable) {
    EXPECT_EQ(MemoTextToIntroduction(""), "");
    EXPECT_EQ(MemoTextToIntroduction("a\nb\n"), "a\r\nb\r\n");
    // Any line break read from a file becomes one memo line break.
    EXPECT_EQ(IntroductionToMemoText("a\r\nb\rc\nd\r\n\r\n"), "a\nb\nc\nd\n\n");
    // A lone CR is a line break of its own.
    EXPECT_EQ(IntroductionToMemoText("\r"), "\n");
}

}  // namespace
}  // namespace radexo
