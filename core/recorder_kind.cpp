/*
 * Holds one constant RecorderFacts per recorder kind and answers three lookups: FactsOf returns a
 * kind's facts, and the two finders map a dialog's caller tag or kind word back to its kind,
 * returning nullopt for any other text.
 */
#include "core/recorder_kind.h"

namespace radexo {

namespace {

constexpr RecorderFacts kPower{
    RecorderKind::Power,
    "乘方",
    "Unit3",
    "TForm3",
    "乘方记录器 - Radexo V1.1 Made By Vornak",
    "乘方记录器",
    "Made By Vornak   ",
    {"", "底数", "指数", "幂"},
    510,
    {"底数列：", "指数列：", "幂列："},
    115,
    100,
    false,
    "乘方记录.cfini",
    "乘方记录文件(*.cfini)|*.cfini|数据文件(*.ini)|*.ini",
    "乘方记录文件保存成功！",
    "是否应用此乘方记录文件的格式？",
    "是否应用此乘方记录文件的标题和简介？",
};

constexpr RecorderFacts kRoot{
    RecorderKind::Root,
    "开方",
    "Unit4",
    "TForm4",
    "开方记录器 - Radexo V1.1 Made By Vornak",
    "开方记录器",
    "简介：开方记录器 ",
    {"", "被开方数", "根指数", "开方根"},
    512,
    {"被开方数列：", "根指数列：", "开方根列："},
    130,
    115,
    true,
    "开方记录.kfini",
    "开方记录文件(*.kfini)|*.kfini|配置文件(*.ini)|*.ini",
    "开方记录文件保存成功！",
    "是否应用此开方记录文件的格式？",
    "是否应用此开方记录文件的标题和简介？",
};

}  // namespace

const RecorderFacts& FactsOf(RecorderKind kind) {
    // Any value other than Power gets the root facts; with the two enumerators that means Root.
    return kind == RecorderKind::Power ? kPower : kRoot;
}

std::optional<RecorderKind> KindOfCallerTag(std::string_view tag) {
    // Both finders compare exactly, so text with a trailing space or other case matches neither
    // kind.
    if (tag == kRoot.callerTag)
        return RecorderKind::Root;
    if (tag == kPower.callerTag)
        return RecorderKind::Power;
    return std::nullopt;
}

std::optional<RecorderKind> KindOfKindWord(std::string_view word) {
    if (word == kPower.kindWord)
        return RecorderKind::Power;
    if (word == kRoot.kindWord)
        return RecorderKind::Root;
    return std::nullopt;
}

}  // namespace radexo
