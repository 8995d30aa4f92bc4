// Where a window opens when it is shown beside others: the windows opened
// from the command line beside the main window and each other, the picture
// beside the approximation window. A place is chosen on the screen the others
// are on, clear of them where the screen has room; where it has none, the
// place that covers the least of them.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace radexo::ui {

// Space left between a placed window and the ones it stands beside.
inline constexpr int kWindowGap = 8;

// The top-left corner for a frame of `size` on `screen` (its free area),
// beside the frames `taken` (tried in order: right of, left of, below, above
// each, flush with either end of that side), clear of all of them; else the
// candidate that covers least of them.
// The place is always inside the screen when the frame fits on it.
QPoint PlaceBeside(const QRect& screen, const QList<QRect>& taken, const QSize& size);

// Moves `window` beside the shown windows `others` on their screen.
void PlaceBeside(QWidget* window, const QList<const QWidget*>& others);

}  // namespace radexo::ui
