/*
 * Provides the frame every recorder dialog shares and the handling of a core outcome. A caller is
 * found again by mapping a stored caller tag or a kind word to a RecorderKind and passing it to
 * lookup_. ApplyOutcome applies the change before any message, then shows at most one box.
 */
#include "ui/recorder_dialog.h"

#include "ui/busy_cursor.h"
#include "ui/fixed_dialog.h"
#include "ui/platform.h"
#include "ui/prompted_field.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

void RecorderDialog::beginBuild(const QString& className, const QString& caption, int fontPixels) {
    setObjectName(className);
    setWindowTitle(caption);
    setFont(DesignFont(kSansFont, fontPixels));
}

void RecorderDialog::endBuild(int clientWidth, int clientHeight, QWidget* firstField) {
    MakeFixedDialog(this, clientWidth, clientHeight);
    CentreOnDesktop(this);
    if (firstField)
        EnterOnFirstActivation(this, firstField);
}

RecorderHost* RecorderDialog::callerByTag() const {
    const std::optional<RecorderKind> kind = KindOfCallerTag(ToUtf8(callerTag_));
    // nullptr when the tag names no kind or no lookup was given.
    return kind && lookup_ ? lookup_(*kind) : nullptr;
}

RecorderHost* RecorderDialog::callerByKindWord(const QString& word) const {
    const std::optional<RecorderKind> kind = KindOfKindWord(ToUtf8(word));
    return kind && lookup_ ? lookup_(*kind) : nullptr;
}

bool RecorderDialog::finish(RecorderHost* caller, const DialogOutcome& outcome) {
    return ApplyOutcome(caller, outcome);
}

bool ApplyOutcome(RecorderHost* host, const DialogOutcome& outcome) {
    // An empty change skips the host's refresh; a nonempty one is applied even when a warning or
    // error follows.
    if (host && !outcome.change.empty()) {
        BusyCursor busy;
        host->apply(outcome.change);
    }
    // A warning is checked before the error, so an error box never follows a warning.
    if (outcome.warning) {
        // A refusal without words (a column word no opener hands over) shows
        // no box.
        if (!outcome.warning->empty())
            ShowWarning(ToQString(*outcome.warning));
        return false;
    }
    if (outcome.error) {
        ShowErrorBox(ToQString(*outcome.error));
        return false;
    }
    return true;
}

QString CallerTagOf(RecorderHost& host) {
    return ToQString(FactsOf(host.kind()).callerTag);
}

QString KindWordOf(RecorderHost& host) {
    return ToQString(FactsOf(host.kind()).kindWord);
}

}  // namespace radexo::ui
