/*
 * Stands in for the platform layer while a test runs. The constructor installs the object as the
 * platform and keeps whatever platform it replaces; the destructor puts that one back. Every box
 * and question is stored in boxes_, and every file dialog request is stored in dialogs_. Questions
 * and dialogs take their answers from per-kind queues that the test fills beforehand, and an empty
 * queue fails the test. Tests drain boxes with takeBoxes, and verifyAllTaken reports leftovers.
 * ModalWatchdog is an application-wide event filter that fails the test when a real modal window
 * appears.
 */
#include "support/scripted_platform.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QWidget>

namespace radexo::ui::test {

ScriptedPlatform::ScriptedPlatform() {
    previous_ = InstallPlatform(this);
}

ScriptedPlatform::~ScriptedPlatform() {
    // Reinstalling the saved platform means two instances must be destroyed in the reverse order
    // of their construction, or the wrong platform is left installed.
    InstallPlatform(previous_);
}

void ScriptedPlatform::messageBox(BoxIcon icon, const QString& caption, const QString& text) {
    boxes_.push_back({icon, caption, text, BoxParent()});
}

// The box is recorded before the answer is looked up, so an unscripted question still shows in
// takeBoxes as well as failing the test.
SaveChoice ScriptedPlatform::saveQuestion(const QString& caption, const QString& text) {
    boxes_.push_back({BoxIcon::Information, caption, text, BoxParent()});
    if (saveChoices_.empty()) {
        ADD_FAILURE() << "unscripted save question: " << text.toStdString();
        // Cancel lets the code under test carry on as though the user had backed out.
        return SaveChoice::Cancel;
    }
    const SaveChoice choice = saveChoices_.front();
    saveChoices_.pop_front();
    return choice;
}

RecoveryChoice ScriptedPlatform::recoveryQuestion(const QString& caption, const QString& text) {
    boxes_.push_back({BoxIcon::Information, caption, text, BoxParent()});
    if (recoveryChoices_.empty()) {
        ADD_FAILURE() << "unscripted recovery question: " << text.toStdString();
        // Later is the fallback here, as Cancel is for save questions.
        return RecoveryChoice::Later;
    }
    const RecoveryChoice choice = recoveryChoices_.front();
    recoveryChoices_.pop_front();
    return choice;
}

bool ScriptedPlatform::question(const QString& caption, const QString& text) {
    boxes_.push_back({BoxIcon::Information, caption, text, BoxParent()});
    if (questionAnswers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        // An unscripted question is answered no.
        return false;
    }
    const bool ok = questionAnswers_.front();
    questionAnswers_.pop_front();
    return ok;
}

std::optional<QString> ScriptedPlatform::nextAnswer(std::deque<Answer>& answers, FileDialog& dialog,
                                                    bool save) {
    // The request is logged before the queue is checked, so dialogs() also lists dialogs that had
    // no scripted answer.
    dialogs_.push_back(
        {save, dialog.filter, dialog.filterIndex, dialog.fileName, dialog.startFolder});
    if (answers.empty()) {
        ADD_FAILURE() << "unscripted " << (save ? "save" : "open") << " dialog";
        return std::nullopt;
    }
    const Answer answer = answers.front();
    answers.pop_front();
    // An entry queued from answerOpen(std::nullopt) or answerSave(std::nullopt) has confirmed
    // false, and it comes back as a cancelled dialog.
    if (!answer.confirmed)
        return std::nullopt;
    return answer.name;
}

std::optional<QString> ScriptedPlatform::openFileName(FileDialog& dialog) {
    return nextAnswer(openAnswers_, dialog, false);
}

std::optional<QString> ScriptedPlatform::saveFileName(FileDialog& dialog) {
    return nextAnswer(saveAnswers_, dialog, true);
}

std::vector<RecordedBox> ScriptedPlatform::takeBoxes() {
    std::vector<RecordedBox> taken;
    // The swap leaves boxes_ empty, so each box is returned only once: if two boxes are shown,
    // this take returns two and the next returns none.
    taken.swap(boxes_);
    return taken;
}

void ScriptedPlatform::verifyAllTaken() {
    for (const RecordedBox& box : boxes_)
        ADD_FAILURE() << "unexpected box \"" << box.caption.toStdString()
                      << "\": " << box.text.toStdString();
    // Clearing keeps the same boxes from being reported a second time, and dialogs_ is not
    // checked.
    boxes_.clear();
    EXPECT_TRUE(openAnswers_.empty()) << "open dialog answers left unused";
    EXPECT_TRUE(saveAnswers_.empty()) << "save dialog answers left unused";
    EXPECT_TRUE(questionAnswers_.empty()) << "question answers left unused";
    EXPECT_TRUE(saveChoices_.empty()) << "save question answers left unused";
    EXPECT_TRUE(recoveryChoices_.empty()) << "recovery question answers left unused";
}

ModalWatchdog::ModalWatchdog() {
    qApp->installEventFilter(this);
}

ModalWatchdog::~ModalWatchdog() {
    qApp->removeEventFilter(this);
}

bool ModalWatchdog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Only top-level windows with some modality count, so modeless tool windows and child
        // widgets pass.
        if (widget->isWindow() && widget->windowModality() != Qt::NonModal) {
            ADD_FAILURE() << "unexpected modal window: " << widget->windowTitle().toStdString()
                          << " (" << widget->metaObject()->className() << ")";
            // Closed from its own event loop, so a blocking exec() returns.
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
        }
    }
    // The filter never consumes the event, so the window still shows and is then closed by the
    // queued call.
    return false;
}

}  // namespace radexo::ui::test
