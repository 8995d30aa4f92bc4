// Every window in every scene a user meets it in (tests/tools/window_scenes.h),
// on a scaled screen (twice the pixels unless RADEXO_TEST_SCALE says otherwise)
// and under both the default and a dark desktop palette: no text is drawn
// outside its control, and every text stands out from what it is drawn on
// (contrast of at least 4.5:1, the grey prompts and the help pages' red notes
// excepted: their colours are the design's).
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/ui_test.h"
#include "tests/tools/window_scenes.h"
#include "ui/calculator_window.h"
#include "ui/help_page.h"
#include "ui/prompted_field.h"
#include "ui/recorder_window.h"
#include "ui/result_memo_view.h"
#include "ui/status_panels.h"
#include "ui/window_style.h"

namespace radexo::ui::test {
namespace {

// A text as a control draws it: the lines, the font, the rectangle they are
// laid out in and how they are aligned there.
struct Drawn {
    QString text;
    QFont font;
    QRectF room;
    Qt::Alignment alignment;
};

// Where the glyphs of the text fall, by the font's metrics at the screen's
// scale: each line's tight ink rectangle placed as Qt places the line.
QRectF Ink(const Drawn& d) {
    const QFontMetricsF metrics(d.font);
    const QStringList lines = d.text.split(QLatin1Char('\n'));
    const qreal blockHeight = metrics.height() + (lines.size() - 1) * metrics.lineSpacing();
    qreal top = d.room.top();
    if (d.alignment & Qt::AlignVCenter)
        top += (d.room.height() - blockHeight) / 2;
    else if (d.alignment & Qt::AlignBottom)
        top = d.room.bottom() - blockHeight;
    QRectF ink;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        const qreal advance = metrics.horizontalAdvance(lines[i]);
        qreal left = d.room.left();
        if (d.alignment & Qt::AlignHCenter)
            left += (d.room.width() - advance) / 2;
        else if (d.alignment & Qt::AlignRight)
            left = d.room.right() - advance;
        const qreal baseline = top + i * metrics.lineSpacing() + metrics.ascent();
        ink |= metrics.tightBoundingRect(lines[i]).translated(left, baseline);
    }
    return ink;
}

QString Where(const QWidget* widget) {
    QStringList path;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        path.prepend(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                               : w->objectName());
        if (w->isWindow())
            break;
    }
    return path.join(QLatin1Char('/'));
}

bool Shown(const QWidget* widget) {
    return widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

// The font engine gives glyph boxes in whole pixels, rounded outwards, so
// ink may seem to reach up to a pixel further than it does.
constexpr qreal kSlack = 1.0;

// Each shown text of the window whose ink leaves the rectangle of the control
// (or cell) that draws it, or whose wrapped lines need more height than the
// control has.
QStringList TextsOutsideTheirControls(QWidget* window) {
    QStringList faults;
    const auto check = [&faults](const QWidget* w, const Drawn& d, const QRectF& bounds) {
        if (d.text.trimmed().isEmpty())
            return;
        const QRectF ink = Ink(d);
        if (!bounds.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(ink))
            faults << QStringLiteral("%1 \"%2\": ink %3,%4 %5x%6 outside %7,%8 %9x%10")
                          .arg(Where(w), d.text)
                          .arg(ink.x())
                          .arg(ink.y())
                          .arg(ink.width())
                          .arg(ink.height())
                          .arg(bounds.x())
                          .arg(bounds.y())
                          .arg(bounds.width())
                          .arg(bounds.height());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!Shown(label) || label->text().isEmpty())
            continue;
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (rich || label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                faults << QStringLiteral("%1: its lines need %2 pixels, it has %3")
                              .arg(Where(label))
                              .arg(label->heightForWidth(label->width()))
                              .arg(label->height());
            continue;
        }
        const QRectF room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                           -label->margin(), -label->margin());
        check(label, {label->text(), label->font(), room, label->alignment()}, label->rect());
    }
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (!Shown(field) || field->parentWidget()->inherits("QAbstractSpinBox"))
            continue;
        // As QLineEdit lays out its text: inside the frame, two pixels from
        // the sides and one from top and bottom, centred from top to bottom.
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(
                                                   QStyle::PM_DefaultFrameWidth, &option, field)
                                             : 0;
        const QRect contents =
            field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
        const QRectF room = contents.adjusted(2, 1, -2, -1);
        check(field, {field->text(), field->font(), room, Qt::AlignLeft | Qt::AlignVCenter},
              contents);
    }
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (Shown(button))
            check(button, {button->text(), button->font(), button->rect(), Qt::AlignCenter},
                  button->rect());
    }
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
        if (!Shown(box))
            continue;
        QStyleOptionButton option;
        option.initFrom(box);
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        check(box, {box->text(), box->font(), room, Qt::AlignLeft | Qt::AlignVCenter}, box->rect());
    }
    for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
        if (!Shown(group) || group->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        option.textAlignment = group->alignment();
        const QRect room = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, group);
        check(group, {group->title(), group->font(), room, Qt::AlignLeft | Qt::AlignVCenter},
              group->rect());
    }
    for (QHeaderView* header : window->findChildren<QHeaderView*>()) {
        if (!Shown(header) || !header->model())
            continue;
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
                continue;
            const QString text =
                header->model()->headerData(section, header->orientation()).toString();
            const QRect cell(header->sectionViewportPosition(section), 0,
                             header->sectionSize(section), header->height());
            check(header,
                  {text, header->font(), cell.adjusted(margin, 0, -margin, 0),
                   Qt::AlignLeft | Qt::AlignVCenter},
                  cell);
        }
    }
    for (auto* panels : window->findChildren<StatusPanels*>()) {
        if (!Shown(panels))
            continue;
        for (int i = 0; i < panels->panelCount(); ++i) {
            const StatusPanels::Shown shown = panels->shownText(i);
            // A panel draws its text on one line, a line break as a blank.
            QString line = shown.text;
            line.replace(QLatin1Char('\n'), QLatin1Char(' '));
            check(panels, {line, shown.font, shown.room, Qt::AlignLeft | Qt::AlignVCenter},
                  panels->panelRect(i));
        }
    }
    return faults;
}

// Relative luminance and contrast ratio as the web's accessibility
// guidelines define them.
double Luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kLeastContrast = 4.5;

// What a widget's text is drawn on: the background of the nearest widget
// that fills its own (a window always does).
QColor Ground(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return QColor();
}

// The colours of a label's text: its palette's, or each run's own in rich text.
QList<QColor> LabelInks(const QLabel* label) {
    const QColor plain = label->palette().color(label->foregroundRole());
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich)
        return {plain};
    QTextDocument document;
    document.setHtml(label->text());
    QList<QColor> inks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().trimmed().isEmpty())
                continue;
            const QBrush brush = fragment.charFormat().foreground();
            inks << (brush.style() == Qt::NoBrush ? plain : brush.color());
        }
    return inks;
}

// A group's caption colour: the one its style sheet names for the title, or
// its palette's.
QColor CaptionInk(const QGroupBox* group) {
    static const QRegularExpression named(
        QStringLiteral("::title\\s*\\{[^}]*color:\\s*(#[0-9a-fA-F]{6})"));
    const QRegularExpressionMatch match = named.match(group->styleSheet());
    return match.hasMatch() ? QColor(match.captured(1))
                            : group->palette().color(group->foregroundRole());
}

// Each shown text of the window that stands out less than 4.5:1 from what it
// is drawn on, by the colours its control paints it with.
QStringList TextsHardToRead(QWidget* window) {
    QStringList faults;
    const auto check = [&faults](const QWidget* w, const QString& text, const QColor& ink,
                                 const QColor& ground) {
        if (text.trimmed().isEmpty())
            return;
        const double contrast = Contrast(ink, ground);
        if (contrast < kLeastContrast)
            faults << QStringLiteral("%1 \"%2\": %3 on %4, %5:1")
                          .arg(Where(w), text.left(24), ink.name(), ground.name())
                          .arg(contrast, 0, 'f', 2);
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!Shown(label))
            continue;
        for (const QColor& ink : LabelInks(label))
            // The help pages' notes are in the design's red, 4.0:1 on white.
            if (ink != help::kRed)
                check(label, label->text(), ink, Ground(label));
    }
    for (QLineEdit* field : window->findChildren<QLineEdit*>()) {
        // The grey prompt keeps the design's grey, 4.0:1 on white.
        if (Shown(field) && TextColour(field) != kPromptColour)
            check(field, field->text(), field->palette().color(QPalette::Text),
                  field->palette().color(QPalette::Base));
    }
    for (QPlainTextEdit* memo : window->findChildren<QPlainTextEdit*>())
        if (Shown(memo))
            check(memo, memo->toPlainText(), memo->palette().color(QPalette::Text),
                  memo->palette().color(QPalette::Base));
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (Shown(button))
            check(button, button->text(), button->palette().color(QPalette::ButtonText),
                  button->palette().color(QPalette::Button));
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (Shown(box) && !box->isEditable())
            check(box, box->currentText(), box->palette().color(QPalette::ButtonText),
                  box->palette().color(QPalette::Button));
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (Shown(box))
            check(box, box->text(), box->palette().color(box->foregroundRole()), Ground(box));
    for (QGroupBox* group : window->findChildren<QGroupBox*>())
        if (Shown(group))
            check(group, group->title(), CaptionInk(group), Ground(group));
    for (QHeaderView* header : window->findChildren<QHeaderView*>())
        if (Shown(header) && header->model())
            for (int section = 0; section < header->count(); ++section)
                check(header,
                      header->model()->headerData(section, header->orientation()).toString(),
                      header->palette().color(QPalette::ButtonText),
                      header->palette().color(QPalette::Button));
    for (QTableView* grid : window->findChildren<QTableView*>()) {
        if (!Shown(grid) || !grid->model())
            continue;
        // Every cell on screen that is not selected (the selection is drawn
        // in the desktop's own colours).
        const QAbstractItemModel* model = grid->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (grid->rowViewportPosition(row) > grid->viewport()->height())
                break;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex index = model->index(row, column);
                if (grid->selectionModel() && grid->selectionModel()->isSelected(index))
                    continue;
                const QVariant ink = model->data(index, Qt::ForegroundRole);
                const QVariant ground = model->data(index, Qt::BackgroundRole);
                check(grid, index.data().toString(),
                      ink.isValid() ? ink.value<QBrush>().color()
                                    : grid->palette().color(QPalette::Text),
                      ground.isValid() ? ground.value<QBrush>().color()
                                       : grid->palette().color(QPalette::Base));
            }
        }
    }
    for (ResultMemoView* memo : window->findChildren<ResultMemoView*>())
        if (Shown(memo))
            check(memo, QStringLiteral("(the memo's lines)"), memo->palette().color(QPalette::Text),
                  memo->viewport()->palette().color(memo->viewport()->backgroundRole()));
    for (auto* panels : window->findChildren<StatusPanels*>())
        if (Shown(panels))
            check(panels, panels->joinedText(), panels->palette().color(QPalette::WindowText),
                  Ground(panels));
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (Shown(bar))
            for (QAction* action : bar->actions())
                check(bar, action->text(), bar->palette().color(QPalette::ButtonText),
                      bar->palette().color(QPalette::Button));
    return faults;
}

class WindowRenderingTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        desktop_ = QApplication::palette();
    }
    void TearDown() override {
        QApplication::setPalette(desktop_);
        UiTest::TearDown();
    }

    // The faults `find` reports in every scene of a window set, each with
    // the scene's name.
    static QStringList inEveryScene(WindowSet& set,
                                    const std::function<QStringList(QWidget*)>& find) {
        QStringList faults;
        int scenes = 0;
        scenes::VisitEveryScene(set, [&](QWidget* window, const QString& scene) {
            ++scenes;
            for (const QString& fault : find(window))
                faults << scene + QStringLiteral(": ") + fault;
            return true;
        });
        EXPECT_GT(scenes, kFormCount) << "the scenes did not run";
        return faults;
    }

private:
    QPalette desktop_;
};

TEST_F(WindowRenderingTest, TheScreenIsScaled) {
    // The checks below only mean something on a scaled screen.
    EXPECT_GT(qApp->devicePixelRatio(), 1.0);
}

TEST_F(WindowRenderingTest, EveryTextStaysInsideItsControl) {
    const QStringList faults = inEveryScene(windows(), TextsOutsideTheirControls);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

// A desktop theme is usually there before the program starts, but may also
// change while its windows are open.
TEST_F(WindowRenderingTest, EveryTextIsReadableUnderTheDefaultAndADarkPalette) {
    const QPalette light = QApplication::palette();
    const struct {
        const char* name;
        QPalette palette;
        bool setWhileOpen;
    } cases[] = {
        {"default palette", light, false},
        {"dark palette from the start", scenes::DarkDesktopPalette(), false},
        {"dark palette set while the windows are open", scenes::DarkDesktopPalette(), true},
    };
    for (const auto& c : cases) {
        QApplication::setPalette(c.setWhileOpen ? light : c.palette);
        WindowSet set;
        for (QWidget* window : set.windows())
            window->show();
        QApplication::setPalette(c.palette);
        const QStringList faults = inEveryScene(set, TextsHardToRead);
        EXPECT_TRUE(faults.isEmpty()) << c.name << ":\n"
                                      << faults.join(QLatin1Char('\n')).toStdString();
        for (QWidget* window : set.windows())
            window->hide();
    }
}

// A user under a dark theme types into the main window's fields, with keys
// and through an input method, and moves between them with the mouse: typed
// text stays black and prompts grey, both on white.
TEST_F(WindowRenderingTest, TypedTextAndPromptsKeepTheirColoursUnderADarkTheme) {
    QApplication::setPalette(scenes::DarkDesktopPalette());
    WindowSet set;
    QWidget* main = set.window(FormId::Form1);
    Activate(main);
    auto* first = main->findChild<QLineEdit*>(QStringLiteral("Aextracted"));
    auto* second = main->findChild<QLineEdit*>(QStringLiteral("Bextracted"));
    ASSERT_TRUE(first && second);
    QTest::keyClicks(first, QStringLiteral("2"));
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(QStringLiteral("５"));  // full-width, taken as 5
    QCoreApplication::sendEvent(first, &commit);
    Click(second);
    Click(first);  // leaves `second` empty: its prompt comes back
    Settle();
    const struct {
        QLineEdit* field;
        QString text;
        QColor ink;
    } expected[] = {
        {first, QStringLiteral("25"), kTextColour},
        {second, QStringLiteral("请输入被开方数"), kPromptColour},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(e.field->text(), e.text);
        EXPECT_EQ(e.field->palette().color(QPalette::Text), e.ink) << e.text.toStdString();
        EXPECT_EQ(e.field->palette().color(QPalette::Base), QColor(Qt::white))
            << e.text.toStdString();
    }
    main->hide();
}

// A widget as it paints itself at `scale` device pixels a pixel.
QImage Rendered(QWidget* widget, qreal scale) {
    QImage image((QSizeF(widget->size()) * scale).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    widget->render(&image);
    return image;
}

// A recorder's grid is one light field under any desktop palette: its header
// row, its number column, the grid lines and the room right of and below its
// cells are painted as on a light desktop, not only the cells.
TEST_F(WindowRenderingTest, TheRecordersGridIsOneLightFieldUnderADarkPalette) {
    const QPalette light = QApplication::palette();
    const struct {
        const char* name;
        bool setWhileOpen;
    } cases[] = {{"dark palette from the start", false},
                 {"dark palette set while the window is open", true}};
    for (qreal scale : {1.0, qApp->devicePixelRatio()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            QApplication::setPalette(light);
            std::vector<QImage> grids;
            QRect cells, selected;
            for (const bool dark : {false, true}) {
                if (dark && !c.setWhileOpen)
                    QApplication::setPalette(scenes::DarkDesktopPalette());
                WindowSet set;
                QWidget* root = set.window(FormId::Form4);
                root->show();
                if (dark && c.setWhileOpen)
                    QApplication::setPalette(scenes::DarkDesktopPalette());
                Settle();
                auto* grid = root->findChild<QTableView*>(QStringLiteral("tavke"));
                ASSERT_NE(grid, nullptr);
                grids.push_back(Rendered(grid, scale));
                // The cells, and the current cell drawn in the desktop's
                // selection colour, in the grid's pixels.
                const QPoint origin = grid->viewport()->mapTo(grid, QPoint(0, 0));
                const QAbstractItemModel* model = grid->model();
                const QModelIndex last =
                    model->index(model->rowCount() - 1, model->columnCount() - 1);
                cells = QRect(origin, grid->visualRect(last).bottomRight() + origin);
                selected = grid->visualRect(grid->currentIndex()).translated(origin);
                root->hide();
            }
            // There is room right of and below the cells, and the header row
            // and number column around them.
            ASSERT_LT(cells.right() + 2, grids[0].width() / scale);
            ASSERT_LT(cells.bottom() + 2, grids[0].height() / scale);
            ASSERT_GT(cells.top(), 10);
            const QImage& onLight = grids[0];
            const QImage& onDark = grids[1];
            ASSERT_EQ(onLight.size(), onDark.size());
            QStringList differs;
            for (int y = 0; y < onLight.height(); ++y)
                for (int x = 0; x < onLight.width(); ++x) {
                    const QPoint at(int(x / scale), int(y / scale));
                    if (selected.adjusted(-1, -1, 1, 1).contains(at))
                        continue;
                    if (onLight.pixel(x, y) != onDark.pixel(x, y) && differs.size() < 8)
                        differs << QStringLiteral("%1,%2 (%3)")
                                       .arg(at.x())
                                       .arg(at.y())
                                       .arg(cells.contains(at)        ? "cells"
                                            : at.x() > cells.right()  ? "right of the cells"
                                            : at.y() > cells.bottom() ? "below the cells"
                                                                      : "header or numbers");
                }
            EXPECT_TRUE(differs.isEmpty()) << differs.join(QStringLiteral("; ")).toStdString();
        }
    }
}

// Every status panel's frame is whole: its right side stands two pixels
// inside the bar, the last panel's too (the root recorder's "Made By
// Vornak" at the window's right edge), and no text touches it; at one and
// two device pixels a pixel, under the default and a dark palette.
TEST_F(WindowRenderingTest, TheLastStatusPanelHasItsRightFrame) {
    const QPalette light = QApplication::palette();
    for (const QPalette& palette : {light, scenes::DarkDesktopPalette()}) {
        QApplication::setPalette(palette);
        WindowSet set;
        for (FormId id : {FormId::Form3, FormId::Form4}) {
            QWidget* recorder = set.window(id);
            recorder->show();
            Settle();
            for (auto* bar : recorder->findChildren<StatusPanels*>()) {
                ASSERT_EQ(bar->mapTo(recorder, QPoint(bar->width(), 0)).x(), recorder->width());
                for (qreal scale : {1.0, 2.0}) {
                    SCOPED_TRACE(Where(bar).toStdString() + " at " + std::to_string(scale) +
                                 (palette == light ? "" : ", dark"));
                    const QImage image = Rendered(bar, scale);
                    const QRgb ground = bar->palette().color(QPalette::Window).rgb();
                    const int w = image.width(), px = int(scale);
                    // Rows inside the frame, below its top and above its bottom.
                    const int top = 3 * px, bottom = image.height() - px - 1;
                    auto clear = [&](int x) {
                        for (int y = 0; y < image.height(); ++y)
                            if (image.pixel(x, y) != ground)
                                return false;
                        return true;
                    };
                    auto clearInside = [&](int x) {
                        for (int y = top; y < bottom; ++y)
                            if (image.pixel(x, y) != ground)
                                return false;
                        return true;
                    };
                    auto frame = [&](int x) {
                        int drawn = 0;
                        for (int y = top; y < bottom; ++y)
                            drawn += image.pixel(x, y) != ground;
                        return drawn == bottom - top;
                    };
                    // The gap at the bar's right edge (two pixels, less the
                    // half a device pixel a line may be drawn across), then
                    // the frame.
                    int x = w - 1;
                    while (x > 0 && clear(x))
                        --x;
                    EXPECT_GE(w - 1 - x, 2 * px - 1) << "the frame at column " << x << " of " << w;
                    ASSERT_TRUE(frame(x)) << "no frame at column " << x << " of " << w;
                    while (x > 0 && frame(x))
                        --x;
                    // No text runs into it.
                    EXPECT_TRUE(clearInside(x)) << "text at column " << x << " of " << w;
                }
            }
            recorder->hide();
        }
    }
}

// The Qt plugins the program has loaded so far ("iconengines/libqsvgicon.so").
QStringList LoadedPlugins() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    static const QRegularExpression plugin(QStringLiteral("/plugins/([^/]+/[^/]+\\.so)$"));
    QStringList loaded;
    for (const QString& line : QString::fromUtf8(maps.readAll()).split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = plugin.match(line); m.hasMatch())
            loaded << m.captured(1);
    loaded.removeDuplicates();
    loaded.sort();
    return loaded;
}

TEST_F(WindowRenderingTest, TheWindowIconHasThePixelsOfTheScaledScreen) {
    // The 64-pixel icon, and a size that covers it at the screen's scale,
    // both read from the program's own pictures by Qt's own PNG reader: no
    // plugin is loaded for them.
    const QStringList before = LoadedPlugins();
    const QList<QSize> sizes = ProgramIcon().availableSizes();
    EXPECT_EQ(LoadedPlugins(), before);
    EXPECT_FALSE(before.join(QLatin1Char(' ')).contains(QStringLiteral("iconengines/")))
        << before.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_EQ(sizes.front(), QSize(64, 64));
    EXPECT_GE(sizes.back().width(), 64 * qApp->devicePixelRatio());
    const QPixmap scaled = windows().form1()->windowIcon().pixmap(QSize(64, 64));
    EXPECT_GE(scaled.width(), 64 * qApp->devicePixelRatio());
}

// The checks find what they look for: a text cut by its control, a text on
// a background of its own colour.
TEST_F(WindowRenderingTest, TheChecksFindCutAndUnreadableTexts) {
    QWidget window;
    window.resize(300, 200);
    auto* cut = new QLabel(QStringLiteral("一行放不下的很长的说明文字"), &window);
    cut->setObjectName(QStringLiteral("cut"));
    cut->setGeometry(10, 10, 60, 20);
    auto* narrow = new QLineEdit(QStringLiteral("请输入被开方数"), &window);
    narrow->setObjectName(QStringLiteral("narrow"));
    narrow->setGeometry(10, 40, 40, 21);
    auto* low = new QPushButton(QStringLiteral("确定"), &window);
    low->setObjectName(QStringLiteral("low"));
    low->setGeometry(10, 70, 60, 6);
    auto* fits = new QLabel(QStringLiteral("注意："), &window);
    fits->setObjectName(QStringLiteral("fits"));
    fits->setGeometry(10, 100, 100, 30);
    auto* dark = new QLineEdit(QStringLiteral("12"), &window);
    dark->setObjectName(QStringLiteral("dark"));
    dark->setGeometry(10, 140, 100, 24);
    QPalette unreadable = dark->palette();
    unreadable.setColor(QPalette::Base, QColor(40, 40, 40));
    unreadable.setColor(QPalette::Text, QColor(60, 60, 60));
    dark->setPalette(unreadable);
    window.show();
    QCoreApplication::processEvents();

    const QString outside = TextsOutsideTheirControls(&window).join(QLatin1Char('\n'));
    for (const char* name : {"/cut ", "/narrow ", "/low "})
        EXPECT_TRUE(outside.contains(QString::fromLatin1(name))) << name << outside.toStdString();
    EXPECT_FALSE(outside.contains(QStringLiteral("/fits "))) << outside.toStdString();
    const QString hard = TextsHardToRead(&window).join(QLatin1Char('\n'));
    EXPECT_TRUE(hard.contains(QStringLiteral("/dark "))) << hard.toStdString();
    EXPECT_FALSE(hard.contains(QStringLiteral("/fits "))) << hard.toStdString();
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    // The scale is the test's own (RADEXO_TEST_SCALE, else 2), whatever the
    // desktop it runs on says; Qt reads it when the application is made.
    const QByteArray scale = qgetenv("RADEXO_TEST_SCALE");
    qputenv("QT_SCALE_FACTOR", scale.isEmpty() ? QByteArray("2") : scale);
    return radexo::ui::test::RunUiTests(argc, argv);
}
