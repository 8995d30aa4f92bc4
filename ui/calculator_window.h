// TForm1, the main window: six one-shot calculators over the core's
// Calc* operations, the tools menu that shows the other windows of the
// WindowSet, the help menu and the about box. Closing it ends the program.
#pragma once

#include <QMainWindow>

#include "core/calculator.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo::ui {

class WindowSet;
enum class FormId;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(WindowSet& windows);

    // The about box's text: five lines separated by a carriage return alone.
    static QString AboutText();
    // The author's e-mail address, given in the about box and the help window.
    static QString AuthorAddress();

    // Button handlers.
    void AcalClick();
    void BcalClick();
    void CcalClick();
    void DcalClick();
    void EcalClick();
    void FcalClick();

    // Field handlers: focus entry, focus exit and typed characters of each
    // input field, through the prompted-field behaviour with the field's
    // prompt and the decimal key filter.
    void AextractedEnter() { enterField(sqrt_.first, kRadicandPrompt); }
    void AextractedExit() { exitField(sqrt_.first, kRadicandPrompt); }
    void AextractedKeyPress(QChar& key) { filterKey(sqrt_.first, key); }
    void BextractedEnter() { enterField(coert_.first, kRadicandPrompt); }
    void BextractedExit() { exitField(coert_.first, kRadicandPrompt); }
    void BextractedKeyPress(QChar& key) { filterKey(coert_.first, key); }
    void CextractedEnter() { enterField(rt_.first, kRadicandPrompt); }
    void CextractedExit() { exitField(rt_.first, kRadicandPrompt); }
    void CextractedKeyPress(QChar& key) { filterKey(rt_.first, key); }
    void CtimeEnter() { enterField(rt_.second, kRootIndexPrompt); }
    void CtimeExit() { exitField(rt_.second, kRootIndexPrompt); }
    void CtimeKeyPress(QChar& key) { filterKey(rt_.second, key); }
    void DbaseEnter() { enterField(sqr_.first, kBasePrompt); }
    void DbaseExit() { exitField(sqr_.first, kBasePrompt); }
    void DbaseKeyPress(QChar& key) { filterKey(sqr_.first, key); }
    void EbaseEnter() { enterField(coe_.first, kBasePrompt); }
    void EbaseExit() { exitField(coe_.first, kBasePrompt); }
    void EbaseKeyPress(QChar& key) { filterKey(coe_.first, key); }
    void FbaseEnter() { enterField(pow_.first, kBasePrompt); }
    void FbaseExit() { exitField(pow_.first, kBasePrompt); }
    void FbaseKeyPress(QChar& key) { filterKey(pow_.first, key); }
    void FtimeEnter() { enterField(pow_.second, kExponentPrompt); }
    void FtimeExit() { exitField(pow_.second, kExponentPrompt); }
    void FtimeKeyPress(QChar& key) { filterKey(pow_.second, key); }

    // Menu handlers.
    void cfrecordClick();
    void kfrecordClick();
    void kfinfappClick();
    void aboutClick();
    void helpClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Calculator {
        QGroupBox* group;
        QLineEdit* first;
        QLineEdit* second;  // nullptr in the one-input calculators
        QPushButton* button;
        QLabel* label;
        QLineEdit* result;
    };

    void createControls();
    void createActions();
    void createMenus();
    void placeControls();
    void connectControls();

    QLineEdit* promptedField(QWidget* parent, const QString& name, const char* prompt);
    static void enterField(QLineEdit* field, const char* prompt);
    static void exitField(QLineEdit* field, const char* prompt);
    static void filterKey(const QLineEdit* field, QChar& key);
    Calculator makeCalculator(QGroupBox* group, const QString& label, QLineEdit* first,
                              QLineEdit* second, const QString& buttonName,
                              const QString& resultName);
    void showWindow(FormId id);
    static void Apply(const CalcOutcome& outcome, QLineEdit* result);

    WindowSet& windows_;

    QLabel* title_ = nullptr;
    QLabel* madeby_ = nullptr;
    QGroupBox* chengfang_ = nullptr;
    QGroupBox* kaifang_ = nullptr;
    Calculator sqr_{}, coe_{}, pow_{}, sqrt_{}, coert_{}, rt_{};

    QAction* cfrecord_ = nullptr;
    QAction* kfrecord_ = nullptr;
    QAction* kfinfapp_ = nullptr;
    QAction* about_ = nullptr;
    QAction* help_ = nullptr;
};

}  // namespace radexo::ui
