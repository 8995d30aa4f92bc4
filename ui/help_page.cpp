/*
 * Builds the help windows' pages: a fixed, centred window in page colours, a centred title,
 * captioned groups, and rich-text paragraphs made of coloured runs in fixed-pitch blocks.
 * Paragraphs take their height from their wrapped text and are stacked from the top of a group's
 * room for text. The group is then resized to hold them, and the style queries below work out that
 * room from the frame and caption. StackInGroup comes before FitGroupToContents, which measures
 * the labels already placed.
 */
#include "ui/help_page.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextDocumentFragment>
#include <QWidget>
#include <algorithm>

#include "ui/window_style.h"

namespace radexo::ui::help {

namespace {

constexpr int kTextSize = 12;
constexpr int kGroupInset = 8;

QString Css(const QColor& colour) {
    // Gives a colour as #rrggbb, without alpha, for use in style sheets and HTML.
    return colour.name(QColor::HexRgb);
}

// The page's style sheet keeps its labels from inheriting the page's colours
// (they would take the desktop's), so each label is given them.
QLabel* OnPage(QLabel* label) {
    UsePageColours(label);
    return label;
}

}  // namespace

void MakeHelpWindow(QWidget* window, const QString& caption, int clientWidth, int clientHeight) {
    window->setWindowTitle(caption);
    window->setFont(DesignFont(kSongFont, kTextSize));
    UsePageColours(window);
    // The window's palette background is painted, so the page colours show.
    window->setAutoFillBackground(true);
    // Group captions sit on the frame's upper line, as in a printed page, so
    // the text below them has the room of the group's whole height.
    window->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid #b4b4b4; border-radius: 3px; margin-top: 8px; }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        " left: 8px; padding: 0px 2px; }"));
    MakeFixedWindow(window, clientWidth, clientHeight);
    CentreOnDesktop(window);
}

QLabel* MakeTitle(QWidget* parent, const QString& text, int left, int top) {
    auto* title = OnPage(new QLabel(text, parent));
    title->setObjectName(QStringLiteral("title"));
    title->setFont(DesignFont(kHeiFont, 16));
    title->setAlignment(Qt::AlignCenter);
    PlaceLabel(title, left, top, parent->width());
    return title;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& caption, int left,
                     int top, int width, int height, const QColor& captionColour) {
    auto* group = new QGroupBox(caption, parent);
    NameControl(group, name, caption);
    group->setFont(DesignFont(kSongFont, kTextSize, true));
    // Each group's own sheet sets only its caption colour; the frame and the caption's place come
    // from the window's sheet.
    group->setStyleSheet(QStringLiteral("QGroupBox::title { color: %1; }").arg(Css(captionColour)));
    group->setGeometry(left, top, width, height);
    return group;
}

QString Run(const QString& text, const QColor& colour, bool bold) {
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(Css(colour), bold ? QStringLiteral(" font-weight:bold;") : QString(),
             text.toHtmlEscaped());
}

QString Bold(const QString& text, const QColor& colour) {
    return Run(text, colour, true);
}

QString Block(const QString& runs) {
    // Zero margins and a fixed line height put every line of every block kLinePitch pixels apart.
    return QStringLiteral(
               "<p style=\"margin-top:0px; margin-bottom:0px; line-height:%1px; "
               "-qt-line-height-type:fixed;\">%3</p>")
        .arg(kLinePitch)
        .arg(runs);
}

QLabel* MakeParagraph(QWidget* parent, const QString& name, const QString& blocks) {
    auto* paragraph = OnPage(new QLabel(parent));
    paragraph->setFont(DesignFont(kSongFont, kTextSize));
    paragraph->setTextFormat(Qt::RichText);
    paragraph->setWordWrap(true);
    paragraph->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    paragraph->setText(blocks);
    // Screen readers get the paragraph's words without its markup.
    NameControl(paragraph, name, QTextDocumentFragment::fromHtml(blocks).toPlainText());
    return paragraph;
}

void PlaceParagraph(QLabel* paragraph, int left, int top, int width) {
    // The height is what the wrapped text needs at that width, so the label fits its text.
    paragraph->setGeometry(left, top, width, paragraph->heightForWidth(width));
}

namespace {

QStyleOptionGroupBox GroupOption(const QGroupBox* group) {
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame |
                         (group->title().isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
    option.textAlignment = group->alignment();
    return option;
}

QRect GroupPart(const QGroupBox* group, QStyle::SubControl part) {
    const QStyleOptionGroupBox option = GroupOption(group);
    return group->style()->subControlRect(QStyle::CC_GroupBox, &option, part, group);
}

}  // namespace

int GroupContentTop(const QGroupBox* group) {
    // The room for text starts 2 pixels inside the frame's top, or 2 below the caption when that
    // is lower.
    const int belowFrame = GroupPart(group, QStyle::SC_GroupBoxFrame).top() + 2;
    if (group->title().isEmpty())
        return belowFrame;
    return std::max(belowFrame, GroupPart(group, QStyle::SC_GroupBoxLabel).bottom() + 2);
}

int GroupContentBottom(const QGroupBox* group) {
    return GroupPart(group, QStyle::SC_GroupBoxFrame).bottom() - 1;
}

int FitGroupToContents(QGroupBox* group) {
    constexpr int kBelowText = 3;
    // Starting one row above the room's top lets a group with no labels shrink to an empty room.
    int contentsBottom = GroupContentTop(group) - 1;
    for (const QLabel* paragraph : group->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        contentsBottom = std::max(contentsBottom, paragraph->geometry().bottom());
    // The frame's margin below the room for text stays as the style has it.
    const int margin = group->height() - 1 - GroupContentBottom(group);
    // For example, labels ending at 100 with a margin of 6 give a height of 100 + 1 + 3 + 6 = 110.
    group->resize(group->width(), contentsBottom + 1 + kBelowText + margin);
    // Returns the row just below the group, in the parent's coordinates, for placing what follows.
    return group->geometry().bottom() + 1;
}

void StackInGroup(QGroupBox* group, const QList<QLabel*>& paragraphs) {
    // Polishing first applies the style sheets, whose margins move the frame and caption measured
    // next.
    group->ensurePolished();
    int top = GroupContentTop(group);
    for (QLabel* paragraph : paragraphs) {
        PlaceParagraph(paragraph, kGroupInset, top, group->width() - 2 * kGroupInset);
        // Each paragraph starts on the row just below the previous one, with no gap between them.
        top = paragraph->geometry().bottom() + 1;
    }
}

}  // namespace radexo::ui::help
