// TForm6, the single value prompt: one whole number for the row height, the
// table height or the table width of the recorder that opened it last. The
// opener stores its caller tag and the value word and sets the captions and
// the two-line notice; "确定" runs the core's checks (format_dialogs.h) and,
// on success, redraws the caller: its rows, grid size, window size and status
// panels.
//
// The window is taller while it is opened for a value (room for the notice)
// than at rest; it goes back to rest only after a successful "确定".
#pragma once

#include <QString>
#include <QWidget>

#include "ui/recorder_dialog.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace radexo::ui {

class TForm6 : public RecorderDialog {
    Q_OBJECT
public:
    explicit TForm6(RecorderLookup lookup);

    // From the "格式" menu of a recorder: the row height, the table height or
    // the table width; any other command is ignored.
    void openFrom(RecorderHost& caller, RecorderCommand command) override;

    void okClick();
    // The key filter of `information`: digits and backspace pass.
    void okKeyPress(QChar& key);

    const QString& valueWord() const { return valueWord_; }
    // The notice as the opener set it, line breaks included.
    const QString& noticeText() const { return noticeText_; }
    // The window's outer height: the client area plus caption and borders.
    int outerHeight() const;

    static constexpr int kClientWidth = 344;
    static constexpr int kRestingOuterHeight = 149;
    static constexpr int kOpenedOuterHeight = 162;
    static constexpr int kRestingGroupHeight = 81;
    static constexpr int kOpenedGroupHeight = 94;

private:
    void createControls();
    void placeControls();
    void connectControls();
    // Window and group box at their resting or opened heights.
    void setOpenedSize(bool opened);

    QString valueWord_;
    QString noticeText_;

    QGroupBox* Groupbox1_ = nullptr;
    QLineEdit* information_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* notice_ = nullptr;
};

}  // namespace radexo::ui
