// TForm1, the main window: six one-shot calculators over the core's
// Calc* operations, the tools menu that shows the other windows of the
// WindowSet, the help menu and the about box. Closing it ends the program.
#pragma once

#include <QMainWindow>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo {
struct CalcOutcome;
}

namespace radexo::ui {

class WindowSet;
enum class FormId;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(WindowSet& windows);

    // Enables the commands whose windows exist.
    void updateWindowCommands();

    // The about box's text: five lines separated by a carriage return alone.
    static QString AboutText();

    // Button handlers.
    void AcalClick();
    void BcalClick();
    void CcalClick();
    void DcalClick();
    void EcalClick();
    void FcalClick();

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

    QLineEdit* promptedField(QWidget* parent, const QString& name, const QString& prompt);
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
