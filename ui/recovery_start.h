// At start: the tables of recovery journals left by programs that did not end
// cleanly (ui/recovery_journal_writer.h), offered back once per recorder.
//
// A journal is left when its lock can be taken: its program is gone. For the
// newest of each recorder kind the user is asked "恢复 / 放弃 / 稍后决定":
// 恢复 shows the table in its recorder, 放弃 removes the journal, 稍后决定
// leaves it for a later start. A journal that cannot be read is renamed aside
// (".bad") with a box saying why; it is never deleted.
#pragma once

#include <string>
#include <vector>

#include "ui/recovery_journal_writer.h"

namespace radexo::ui {

class WindowSet;

// The journals in `folder` whose lock this process could take, each held,
// the newest first. Temporary files left by a rewrite cut short go.
std::vector<HeldJournal> TakeLeftJournals(const std::string& folder);

// Asks about the journals left in JournalFolder(). A recorder that already
// holds a file or changes (files named at start) is not asked about; its
// journals wait for a later start.
void OfferRecovery(WindowSet& windows);

}  // namespace radexo::ui
