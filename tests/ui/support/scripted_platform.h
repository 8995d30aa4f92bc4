// Test stand-in for the platform layer: records every box and answers every
// file dialog and question from a script. A box the test does not take, or a
// dialog it did not script, fails the test; so does any real modal window
// (the modal watchdog closes it again).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <deque>
#include <optional>
#include <vector>

#include "ui/platform.h"

namespace radexo::ui::test {

struct RecordedBox {
    BoxIcon icon;
    QString caption;
    QString text;
    QPointer<QWidget> parent;  // the window it was shown on
};

// What a file dialog was asked to show, as the platform received it.
struct RecordedDialog {
    bool save;
    QString filter;
    int filterIndex;
    QString startName;    // the name it starts with
    QString startFolder;  // the folder it starts in; empty: startName's
};

class ScriptedPlatform : public Platform {
public:
    ScriptedPlatform();
    ~ScriptedPlatform() override;

    void messageBox(BoxIcon icon, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    // Recorded as an information box, answered from answerSaveQuestion.
    SaveChoice saveQuestion(const QString& caption, const QString& text) override;
    // Recorded as an information box, answered from answerRecoveryQuestion.
    RecoveryChoice recoveryQuestion(const QString& caption, const QString& text) override;
    std::optional<QString> openFileName(FileDialog& dialog) override;
    std::optional<QString> saveFileName(FileDialog& dialog) override;

    // Answers for the next dialogs and questions, in order; std::nullopt
    // cancels a dialog.
    void answerOpen(const std::optional<QString>& name) {
        openAnswers_.push_back({name.has_value(), name.value_or(QString())});
    }
    void answerSave(const std::optional<QString>& name) {
        saveAnswers_.push_back({name.has_value(), name.value_or(QString())});
    }
    void answerQuestion(bool ok) { questionAnswers_.push_back(ok); }
    void answerSaveQuestion(SaveChoice choice) { saveChoices_.push_back(choice); }
    void answerRecoveryQuestion(RecoveryChoice choice) { recoveryChoices_.push_back(choice); }

    // The boxes shown since the last take, and forgets them.
    std::vector<RecordedBox> takeBoxes();
    const std::vector<RecordedDialog>& dialogs() const { return dialogs_; }

    // Fails the test for boxes not taken and answers not used.
    void verifyAllTaken();

private:
    struct Answer {
        bool confirmed;
        QString name;
    };
    std::optional<QString> nextAnswer(std::deque<Answer>& answers, FileDialog& dialog, bool save);

    Platform* previous_ = nullptr;
    std::vector<RecordedBox> boxes_;
    std::vector<RecordedDialog> dialogs_;
    std::deque<Answer> openAnswers_;
    std::deque<Answer> saveAnswers_;
    std::deque<bool> questionAnswers_;
    std::deque<SaveChoice> saveChoices_;
    std::deque<RecoveryChoice> recoveryChoices_;
};

// Fails the test when any modal window appears, and closes it.
class ModalWatchdog : public QObject {
public:
    ModalWatchdog();
    ~ModalWatchdog() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace radexo::ui::test
