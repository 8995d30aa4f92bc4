// Fonts, colours, window frames and the program's pictures shared by every
// window.
//
// The windows name the fonts of their design ("MS Sans Serif", "黑体",
// "宋体"); these names are mapped once to installed families with CJK
// fallbacks. Sizes are pixel sizes.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QString>

class QAction;
class QWidget;
class QMainWindow;

namespace radexo::ui {

inline const QString kSansFont = QStringLiteral("MS Sans Serif");
inline const QString kHeiFont = QStringLiteral("黑体");
inline const QString kSongFont = QStringLiteral("宋体");

// Maps the design's font names to installed families (idempotent).
void InstallFontSubstitutions();

// A font of the design by name and pixel size.
QFont DesignFont(const QString& family, int pixelSize, bool bold = false);

// A fixed-size window with a client area of width × height pixels, a system
// menu and a minimize button but no maximize button, its fields in the
// design's colours (UseFieldColours).
void MakeFixedWindow(QWidget* window, int clientWidth, int clientHeight);

// The design draws every edit box, grid and memo black on white, and its grey
// prompts and coloured notes are chosen for that white: set on a window, these
// colours reach every such control in it that sets none of its own, whatever
// the desktop's theme. Window backgrounds, labels, buttons and menus follow
// the theme.
// The grids the window holds when it is called take UseGridColours.
void UseFieldColours(QWidget* window);

// A grid is one field: its header row, number column, grid lines, scroll bar
// and the room beside and below its cells are as light as its cells, whatever
// the theme.
void UseGridColours(QWidget* grid);
// The colours of a grid's header row and number column: the style's light
// ones.
QPalette GridColours();

// A page of help text: black on white, its links blue, whatever the theme.
void UsePageColours(QWidget* window);

// Places a window at the centre of the desktop.
void CentreOnDesktop(QWidget* window);

// Shows a window without waiting for it and brings it to the front; an open
// window is only brought to the front.
void ShowAndRaise(QWidget* window);

// Gives a widget its object name and the accessible name a user sees (its
// label or caption). An empty one leaves the widget to name itself by its
// own text, never by the internal name.
void NameControl(QWidget* widget, const QString& objectName, const QString& accessibleName);

// Places a label at its design position, moved left as far as needed for its
// text to end inside the client area (fonts here may be wider than the
// design's).
void PlaceLabel(QWidget* label, int left, int top, int clientWidth);

// A menu command with its name and its shortcut key shown beside it.
QAction* MakeMenuCommand(QWidget* owner, const QString& objectName, const QString& text,
                         Qt::Key shortcut);

// The platform's style with the few changes the program makes (once, before
// the first window).
void InstallProgramStyle();

// The program's icon: a root sign over a power; every window shows it.
QIcon ProgramIcon();
// The small pictures beside the help window's links to the two manuals.
QIcon RecorderManualIcon();
QIcon ApproximationManualIcon();

}  // namespace radexo::ui
