// Pieces shared by the help window and its two manuals: the white fixed
// window, the titles, the group boxes with their coloured bold captions, and
// paragraphs of rich text (coloured bold headings, red notes) set at one line
// pitch and stacked inside a group from just below its caption.
//
// A paragraph's accessible name is its plain text, so screen readers read
// what the window shows.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QGroupBox;
class QLabel;
class QWidget;

namespace radexo::ui::help {

inline const QColor kBlack(0, 0, 0);
inline const QColor kMaroon(128, 0, 0);
inline const QColor kPurple(128, 0, 128);
inline const QColor kTeal(0, 128, 128);
inline const QColor kNavy(0, 0, 128);
inline const QColor kRed(255, 0, 0);
inline const QColor kBlue(0, 0, 255);

// Distance from one line of help text to the next, in pixels.
inline constexpr int kLinePitch = 15;

// A help window: caption, white background, the text font ("宋体" 12), a
// fixed client area with system menu and minimize button, centred.
void MakeHelpWindow(QWidget* window, const QString& caption, int clientWidth, int clientHeight);

// A title in "黑体" 16 pixels at its place.
QLabel* MakeTitle(QWidget* parent, const QString& text, int left, int top);

// A group box with a bold caption in the given colour (no caption when empty).
QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width, int height, const QColor& captionColour = kBlack);

// Rich text: a run of text, escaped, optionally coloured and bold; and a
// block (one paragraph of runs, at the help line pitch).
QString Run(const QString& text, const QColor& colour = kBlack, bool bold = false);
QString Bold(const QString& text, const QColor& colour);
QString Block(const QString& runs);

// A word-wrapped paragraph of blocks in the text font.
QLabel* MakeParagraph(QWidget* parent, const QString& name, const QString& blocks);

// Places a paragraph at left, top with the given width and the height its
// text needs there.
void PlaceParagraph(QLabel* paragraph, int left, int top, int width);

// Stacks paragraphs inside their group from just below its caption, each as
// wide as the group allows.
void StackInGroup(QGroupBox* group, const QList<QLabel*>& paragraphs);

// Makes a group just tall enough for the paragraphs stacked in it, its frame
// closing a few pixels below the last one; returns the group's new bottom
// edge (the parent's coordinate just below the group).
int FitGroupToContents(QGroupBox* group);

// The room a group leaves for its contents below the caption: the top of the
// first paragraph and the lowest bottom a paragraph may reach.
int GroupContentTop(const QGroupBox* group);
int GroupContentBottom(const QGroupBox* group);

}  // namespace radexo::ui::help
