// The picture of an approximation ("逼近图示"): a window beside the
// approximation window that draws the steps of one run as number lines, one
// row per decimal place, each zoomed to the interval of the row above (the
// layout is core/picture_layout.h). It shows the last run, or the run whose
// block holds the memo's caret once the user has moved it, and follows the
// memo while shown. "保存图片…" writes the picture as PNG or SVG at the width
// the user picks (the note beside the field says that it is the saved
// picture's width; the window's picture follows the window's width).
//
// Every line the picture draws (the equation, the headings, the steps, the
// approximations) has a text alternative that reads as the memo prints it,
// so a screen reader loses nothing of the picture; the window is a frame to
// it, as the main windows are.
#pragma once

#include <QScrollArea>
#include <QWidget>
#include <optional>
#include <string>

#include "core/picture_layout.h"
#include "core/result_file.h"
#include "ui/platform.h"

class QLabel;
class QPushButton;
class QSpinBox;

namespace radexo::ui {

// Paints a laid-out picture; each line drawn is also an invisible child
// labelled with its memo line, for assistive technology.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);
    void setPicture(const ApproximationPicture& picture);
    const ApproximationPicture& picture() const { return picture_; }
    const PictureLayout& layout() const { return layout_; }

    // Paints a layout onto any device (the view, a PNG image).
    static void Paint(QPainter& painter, const PictureLayout& layout);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    ApproximationPicture picture_;
    PictureLayout layout_;
    std::vector<QLabel*> rowLabels_;
};

class ApproximationPictureWindow : public QWidget {
    Q_OBJECT
public:
    explicit ApproximationPictureWindow(QWidget* parent = nullptr);

    // Shows the block of `lines` around line `caretLine` (or the last block
    // when there is none there); `refusal` is the warning of the last run
    // when it was refused, which is then said in place of a picture.
    void showRun(const ResultLines& lines, std::optional<size_t> caretLine,
                 const std::optional<std::string>& refusal);

    // Whether the picture shown is the one of `block`.
    bool shows(const BlockRange& block) const { return shownBlock_ == block; }

    PictureView* view() const { return view_; }
    QLabel* note() const { return note_; }

    void savepictureClick();

private:
    QLabel* note_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PictureView* view_ = nullptr;
    QSpinBox* width_ = nullptr;
    QPushButton* save_ = nullptr;
    FileDialog saveDialog_;
    std::optional<BlockRange> shownBlock_;
};

}  // namespace radexo::ui
