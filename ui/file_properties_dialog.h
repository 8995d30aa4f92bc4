// TForm12, the file properties dialog: the title and the introduction of the
// recorder that opened it last, named by its kind word ("乘方" or "开方").
// Opening and "重置" load both fields from that recorder's table; "确定"
// writes them back through the core's rules (file_properties.h) and updates
// the caller's title label and introduction panel; "取消" leaves the table
// alone. The introduction memo's lines become CR LF-separated lines in the
// table, and come back as lines.
#pragma once

#include <QString>
#include <QWidget>

#include "ui/recorder_dialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace radexo::ui {

class TForm12 : public RecorderDialog {
    Q_OBJECT
public:
    explicit TForm12(RecorderLookup lookup);

    // From a recorder's "属性" ("propertyshowing"); other commands are ignored.
    void openFrom(RecorderHost& caller, RecorderCommand command) override;

    void okClick();
    void cancelClick();
    void resetClick();

    const QString& kindWord() const { return kindWord_; }
    // The memo's whole text, its lines separated by line feeds, exactly as
    // typed (no-break spaces and the like kept).
    QString introText() const;
    void setIntroText(const QString& text);

    static constexpr int kClientWidth = 361;
    static constexpr int kClientHeight = 257;

private:
    void createControls();
    void placeControls();
    void connectControls();
    // Loads both fields from the recorder the kind word names.
    void loadFields();
    void emptyFields();

    QString kindWord_;

    QGroupBox* GroupBox1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLineEdit* titlex_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPlainTextEdit* intro_ = nullptr;
};

}  // namespace radexo::ui
