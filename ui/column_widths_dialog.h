// TForm7, the column widths dialog: the widths of the four columns of the
// recorder that opened it last. The opener stores its caller tag and its
// column names, which make the grey prompts of the last three fields; "确定"
// runs the core's checks (format_dialogs.h) and, on success, redraws the
// caller's columns and width panels. "重置" empties the fields, "默认" fills
// in the default widths; neither touches the fields' colours.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>

#include "ui/recorder_dialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo::ui {

class TForm7 : public RecorderDialog {
    Q_OBJECT
public:
    explicit TForm7(RecorderLookup lookup);

    // From a recorder's "设置列宽" ("setcolwidth"); other commands are ignored.
    void openFrom(RecorderHost& caller, RecorderCommand command) override;

    void infookClick();
    void inforesetClick();
    void infodefaultClick();

    // The prompt handlers of field 0..3 (col1..col4) and their key filter.
    void colEnter(int field);
    void colExit(int field);
    void colKeyPress(QChar& key);

    // The names of columns 1..3 of the last opener's kind.
    const QStringList& columnNames() const { return columnNames_; }
    // The prompt of field 0..3, built from the names held now.
    QString prompt(int field) const;

    static constexpr int kClientWidth = 344;
    static constexpr int kClientHeight = 207;

private:
    void createControls();
    void placeControls();
    void connectControls();

    QStringList columnNames_;

    QGroupBox* GroupBox1_ = nullptr;
    std::array<QLineEdit*, 4> cols_{};
    QPushButton* infook_ = nullptr;
    QPushButton* inforeset_ = nullptr;
    QPushButton* infodefault_ = nullptr;
    QLabel* attention_ = nullptr;
    QLabel* Label1_ = nullptr;
};

}  // namespace radexo::ui
