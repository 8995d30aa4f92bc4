// radexo-eval operations of the batch fill dialogs:
//   PowerRecompute / RootRecompute  first second result  -> R:result | E:error
//     the result cell of one row after the batch recompute;
//   ProgressionFill  base operator step start end
//     -> L:texts written into rows start, start+1, … joined by the unit separator
//      | W:warning | LE:texts written, then the error | E:error (nothing written).
// ProgressionFill fills the radicand column of a root recorder whose other
// columns are empty (so the recompute changes nothing), with as many rows as
// the larger of start and end (at least 1, at most 100000) and that row total.
#include <algorithm>
#include <string>
#include <vector>

#include "core/batch_fill.h"
#include "core/record_table.h"
#include "tests/tools/eval_registry.h"

namespace radexo::eval {
namespace {

using Args = std::vector<std::string>;

std::string Recompute(RecorderKind kind, const Args& a) {
    RecordTable table(kind);
    table.SetDataRowCount(1);
    table.setRow(1, {a[0], a[1], a[2]});
    RecomputeRow(table, 1);
    return "R:" + table.cell(3, 1);
}

// A row argument as a table size: its decimal value, or 1 when it has none.
Whole RowsFor(const std::string& text) {
    try {
        return static_cast<Whole>(std::clamp(std::stol(text), 1L, 100000L));
    } catch (const std::exception&) {
        return 1;
    }
}

std::string Progression(const Args& a) {
    RecordTable table(RecorderKind::Root);
    table.SetDataRowCount(std::max(RowsFor(a[3]), RowsFor(a[4])));
    FillRequest request;
    request.columnWord = kRadicandWord;
    request.rowTotal = table.rowCount();
    request.value = a[0];
    request.op = a[1];
    request.step = a[2];
    request.begin = a[3];
    request.end = a[4];
    FillOutcome outcome = FillProgression(table, request);
    if (outcome.warning)
        return "W:" + *outcome.warning;
    std::vector<std::string> parts;
    for (Whole r = outcome.written.first; r <= outcome.written.last; ++r)
        parts.push_back(table.cell(1, r));
    if (outcome.error && parts.empty())
        return "E:" + *outcome.error;
    if (outcome.error) {
        parts.push_back(*outcome.error);
        return "LE:" + JoinUnits(parts);
    }
    return "L:" + JoinUnits(parts);
}

const EvalRegistration kPowerRecompute("PowerRecompute", 3, [](const Args& a) {
    return Recompute(RecorderKind::Power, a);
});
const EvalRegistration kRootRecompute("RootRecompute", 3, [](const Args& a) {
    return Recompute(RecorderKind::Root, a);
});
const EvalRegistration kProgressionFill("ProgressionFill", 5, Progression);

}  // namespace
}  // namespace radexo::eval
