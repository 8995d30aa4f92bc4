// The frame of the recorders' small dialogs: a fixed-size window with a single
// border and the system menu only (a close box, no minimize or maximize
// button), its client area given in pixels. The design measures these windows
// by their outer size, which adds the caption and borders to the client area.
#pragma once

#include <QString>

class QWidget;

namespace radexo::ui {

// What the frame adds to the client area: caption and borders.
inline constexpr int kDialogFrameWidth = 6;
inline constexpr int kDialogFrameHeight = 36;

// Makes `window` such a dialog with a client area of width × height pixels;
// Escape closes it as its close box does.
void MakeFixedDialog(QWidget* window, int clientWidth, int clientHeight);

// A label's text as the design writes it, with line breaks given as a
// carriage return alone or CR LF, shown as the label's lines.
QString LabelLines(const QString& designText);

}  // namespace radexo::ui
