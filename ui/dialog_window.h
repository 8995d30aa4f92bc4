// The frame of the recorders' small dialogs: a fixed-size window with a
// single border and a close box only, whose client area is the given size.
#pragma once

class QWidget;

namespace radexo::ui {

void MakeFixedDialog(QWidget* window, int clientWidth, int clientHeight);

}  // namespace radexo::ui
