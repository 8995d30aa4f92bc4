// Every window of the program as a user meets it, for the screenshot tool and
// the rendering test: the windows as they look after start, the approximation
// window after the typical run (radicand 2, index 2, bound 0.1) so long result
// lines show, and the picture of that run, both recorders with a few rows of data and a two-line
// introduction, the row and fill dialogs as a recorder opens them, and the
// recorders' format and file properties dialogs as each recorder opens them.
#pragma once

#include <QPalette>
#include <QString>
#include <functional>

class QWidget;

namespace radexo::ui {
class WindowSet;
}

namespace radexo::ui::scenes {

// Called with each window shown in one of its scenes and the scene's name
// (the window's object name, with what was done to it); false marks a
// failure and the remaining scenes still run.
using Visit = std::function<bool(QWidget* window, const QString& name)>;

// Shows every scene in turn, each window hidden again after its visit.
// Returns whether every visit succeeded.
bool VisitEveryScene(WindowSet& windows, const Visit& visit);

// The palette a dark desktop theme gives the application: dark window and
// field backgrounds, light text.
QPalette DarkDesktopPalette();

}  // namespace radexo::ui::scenes
