/*
 * Draws the picture of one approximation run on screen and into saved PNG or SVG files.
 * PictureView holds the picture and its layout, and lays it out again through LayOutPicture when
 * the picture changes or its width no longer matches the laid-out width. Its static Paint draws a
 * layout's shapes onto any painter, so the saved PNG uses the same drawing as the screen.
 * ApproximationPictureWindow puts the view in a scroll area, with a note above and a width field
 * and save button below. showRun chooses the block of memo lines to draw and records it;
 * savepictureClick lays the picture out again at the field's width before writing it.
 */
#include "ui/approximation_picture_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <mutex>
#include <stdexcept>

#include "core/safe_file_writer.h"
#include "ui/utf8.h"
#include "ui/window_place.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

constexpr int kDefaultWidth = 760;
// A PNG is made whole in memory first: at most this many pixels (256 MB).
constexpr double kMaxPngPixels = 64.0 * 1024 * 1024;

QColor Colour(PictureShape::Tone tone) {
    // ToneColour yields a Latin-1 colour string, which QColor parses.
    return QColor(QString::fromLatin1(ToneColour(tone)));
}

QFont PictureFont(bool bold = false) {
    // The pixel size kPictureFontPixels is truncated to an int.
    return DesignFont(kSansFont, static_cast<int>(kPictureFontPixels), bold);
}

}  // namespace

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picture"));
    setAccessibleName(QStringLiteral("逼近图示"));
    // paintEvent fills its whole rectangle with white before drawing, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(PictureFont());
}

void PictureView::setPicture(const ApproximationPicture& picture) {
    picture_ = picture;
    relayout();
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout is redone only when the effective width changes, that is the widget width but
    // never less than kPictureMinWidth. Resizes that stay below the minimum therefore keep the
    // same layout.
    if (static_cast<int>(layout_.width) != std::max(width(), int(kPictureMinWidth)))
        relayout();
}

void PictureView::relayout() {
    // The layout width never drops below kPictureMinWidth, however narrow the widget is.
    layout_ = LayOutPicture(picture_, std::max(width(), int(kPictureMinWidth)));
    // The minimum height is the layout height rounded up, so the resizable widget in the scroll
    // area is never shorter than the picture.
    setMinimumHeight(static_cast<int>(std::ceil(layout_.height)));
    // One invisible label a line drawn (the equation, a heading, a step, an
    // approximation), over it, named by the memo's line.
    while (rowLabels_.size() > layout_.lines.size()) {
        // Surplus labels are deleted from the back when the new layout has fewer lines; the
        // remaining labels are reused.
        delete rowLabels_.back();
        rowLabels_.pop_back();
    }
    while (rowLabels_.size() < layout_.lines.size()) {
        // New labels let mouse events pass through to the view. They are numbered by position from
        // 1, so the fifth label is named pictureline5.
        auto* label = new QLabel(this);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setObjectName(QStringLiteral("pictureline%1").arg(rowLabels_.size() + 1));
        rowLabels_.push_back(label);
    }
    for (size_t i = 0; i < rowLabels_.size(); ++i) {
        const PictureRowBox& row = layout_.lines[i];
        // Each label carries its line's memo text and covers that row across the full layout
        // width, so a screen reader finds it where the line is drawn.
        rowLabels_[i]->setAccessibleName(ToQString(row.line));
        rowLabels_[i]->setGeometry(0, static_cast<int>(row.top), static_cast<int>(layout_.width),
                                   static_cast<int>(row.height));
        // The label must be shown explicitly, because children added to a parent that is already
        // visible stay hidden otherwise.
        rowLabels_[i]->show();
    }
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // White behind the picture whatever the theme: its colours are drawn
    // for white, as in the PNG and SVG files.
    painter.fillRect(event->rect(), Qt::white);
    Paint(painter, layout_);
}

void PictureView::Paint(QPainter& painter, const PictureLayout& layout) {
    // Lines across and up are sharp without smoothing; only the markers and
    // the slanted dashes are smoothed.
    const QFont plain = PictureFont(), bold = PictureFont(true);
    // The font is changed only when the text switches between bold headings and plain text.
    // fontSet forces the first text shape to set one.
    bool fontSet = false, boldSet = false;
    for (const PictureShape& s : layout.shapes) {
        const QColor colour = Colour(s.tone);
        switch (s.kind) {
            case PictureShape::Kind::Line:
            case PictureShape::Kind::DashedLine:
                painter.setPen(
                    QPen(colour, 1,
                         s.kind == PictureShape::Kind::DashedLine ? Qt::DashLine : Qt::SolidLine));
                // Solid lines are horizontal or vertical and stay sharp without antialiasing;
                // dashed lines may slant, so they are smoothed.
                painter.setRenderHint(QPainter::Antialiasing,
                                      s.kind == PictureShape::Kind::DashedLine);
                painter.drawLine(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2));
                break;
            case PictureShape::Kind::Band:
                painter.setRenderHint(QPainter::Antialiasing, false);
                painter.setPen(QPen(colour, 1));
                // The band is filled with kBandFill and outlined in its tone's colour.
                painter.setBrush(QColor(QString::fromLatin1(kBandFill)));
                painter.drawRect(QRectF(QPointF(s.x1, s.y1), QPointF(s.x2, s.y2)));
                // The brush is reset so no fill stays set after the band is drawn.
                painter.setBrush(Qt::NoBrush);
                break;
            case PictureShape::Kind::Marker: {
                QPainterPath path;
                // The marker is a filled triangle with its apex at (x1, y1), 10 pixels wide and 8
                // pixels deep below it. For example, an apex at (100, 50) gives corners at (95,
                // 58) and (105, 58).
                path.moveTo(s.x1, s.y1);
                path.lineTo(s.x1 - 5, s.y1 + 8);
                path.lineTo(s.x1 + 5, s.y1 + 8);
                path.closeSubpath();
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.fillPath(path, colour);
                break;
            }
            case PictureShape::Kind::Text: {
                const bool heading = s.tone == PictureShape::Tone::Heading;
                if (heading != boldSet || !fontSet) {
                    painter.setFont(heading ? bold : plain);
                    boldSet = heading;
                    fontSet = true;
                }
                painter.setPen(colour);
                const QString text = ToQString(s.text);
                const qreal width = painter.fontMetrics().horizontalAdvance(text);
                // x1 is the anchor. Right alignment ends the text there and Centre centres it on
                // x1. For example, text 40 pixels wide at x1 = 200 starts at 160 when
                // right-aligned and at 180 when centred. y1 is the baseline.
                qreal x = s.x1;
                if (s.align == PictureShape::Align::Right)
                    x -= width;
                else if (s.align == PictureShape::Align::Centre)
                    x -= width / 2;
                painter.drawText(QPointF(x, s.y1), text);
                break;
            }
        }
    }
}

namespace {

// A window of its own is a frame to assistive technology, as the main windows
// are, not a filler inside one.
QAccessibleInterface* WindowFactory(const QString& className, QObject* object) {
    // Only this window's class gets the Window role. Returning nullptr for any other class leaves
    // it to Qt's own interfaces.
    if (className == QLatin1String(ApproximationPictureWindow::staticMetaObject.className()) &&
        object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

}  // namespace

ApproximationPictureWindow::ApproximationPictureWindow(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    static std::once_flag once;
    // The factory is installed once per process, however many picture windows are created.
    std::call_once(once, [] { QAccessible::installFactory(WindowFactory); });
    setObjectName(QStringLiteral("ApproximationPictureWindow"));
    setWindowTitle(QStringLiteral("逼近图示"));
    setAccessibleName(QStringLiteral("逼近图示"));

    note_ = new QLabel(this);
    NameControl(note_, QStringLiteral("picturenote"), QString());
    // The view is created without a parent; setWidget below puts it inside the scroll area.
    view_ = new PictureView;
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("picturescroll"));
    scroll_->setWidget(view_);
    // Being resizable, the view follows the viewport's width, and its resizeEvent then lays the
    // picture out again.
    scroll_->setWidgetResizable(true);
    scroll_->setBackgroundRole(QPalette::Base);

    auto* widthLabel = new QLabel(QStringLiteral("图片宽度（像素）："), this);
    width_ = new QSpinBox(this);
    NameControl(width_, QStringLiteral("picturewidth"), QStringLiteral("图片宽度（像素）"));
    // The field's range is the one the picture layout accepts; it starts at the 760-pixel default.
    width_->setRange(int(kPictureMinWidth), int(kPictureMaxWidth));
    width_->setValue(kDefaultWidth);
    widthLabel->setBuddy(width_);
    // The window shows the picture at the window's width; the field is the
    // width of the saved picture only, and says so beside it.
    auto* widthNote = new QLabel(QStringLiteral("（只用于保存的图片）"), this);
    NameControl(widthNote, QStringLiteral("picturewidthnote"), QString());
    width_->setAccessibleDescription(widthNote->text());
    save_ = new QPushButton(QStringLiteral("保存图片…"), this);
    NameControl(save_, QStringLiteral("savepicture"), QStringLiteral("保存图片…"));
    connect(save_, &QPushButton::clicked, this, &ApproximationPictureWindow::savepictureClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(widthLabel);
    bottom->addWidget(width_);
    bottom->addWidget(widthNote);
    bottom->addStretch();
    bottom->addWidget(save_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(scroll_, 1);
    layout->addLayout(bottom);
    resize(kDefaultWidth + 40, 560);
    // Beside the window whose memo it draws, not at the screen's corner.
    PlaceBeside(this, {parent});

    // The filter is written as description|pattern pairs: PNG first, then SVG.
    saveDialog_.filter = QStringLiteral("PNG图片(*.png)|*.png|SVG图片(*.svg)|*.svg");
    saveDialog_.defaultExtension = QStringLiteral("png");
    saveDialog_.fileName = QStringLiteral("逼近图示.png");
}

void ApproximationPictureWindow::showRun(const ResultLines& lines, std::optional<size_t> caretLine,
                                         const std::optional<std::string>& refusal) {
    // This is cleared first, so after a refusal shows() matches no block and any caret move
    // redraws the picture.
    shownBlock_.reset();
    if (refusal) {
        view_->setPicture({});
        note_->setText(QStringLiteral("上次求根未进行：") + ToQString(*refusal));
    } else {
        // With no caret line, the block around lines.size() (one past the end) is taken, which is
        // the last block.
        const BlockRange block = BlockAround(lines, caretLine.value_or(lines.size()));
        const ApproximationPicture picture = PictureOfBlock(lines, block.first, block.last);
        view_->setPicture(picture);
        shownBlock_ = block;
        // first == last means an empty range, so the memo holds no steps at all.
        if (block.first == block.last)
            note_->setText(QStringLiteral("求根结果中没有求根步骤。"));
        else if (picture.empty())
            note_->setText(QStringLiteral("这次求根没有可以图示的步骤。"));
        else
            note_->setText(QStringLiteral("求根结果第%1行起的一次求根：").arg(block.first + 1) +
                           ToQString(picture.equation));
    }
    // Saving is offered only when something is drawn.
    save_->setEnabled(!view_->picture().empty());
}

void ApproximationPictureWindow::savepictureClick() {
    // Returns without asking for a file name when there is nothing to draw.
    if (view_->picture().empty())
        return;
    const std::optional<QString> name = AskSaveFileName(saveDialog_);
    if (!name)
        return;
    Guarded([&] {
        // The saved file is laid out anew at the width field's value, not at the view's width.
        const PictureLayout layout = LayOutPicture(view_->picture(), width_->value());
        std::string bytes;
        // The extension picks the format: a name ending in .svg, in any case, is written as SVG,
        // and any other name as PNG.
        if (name->endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
            bytes = PictureSvg(layout);
        } else {
            // The pixels are counted in double, so large widths and heights cannot overflow int
            // before the limit is checked.
            const double pixels = std::ceil(layout.width) * std::ceil(layout.height);
            if (pixels > kMaxPngPixels) {
                ShowWarning(QStringLiteral("图片太大，无法保存为PNG，请减小图片宽度或保存为SVG。"));
                // This return leaves only the lambda, so neither a file nor the success message
                // follows.
                return;
            }
            QImage image(static_cast<int>(std::ceil(layout.width)),
                         static_cast<int>(std::ceil(layout.height)), QImage::Format_RGB32);
            // A null image means its memory could not be allocated; like a failed encode, this is
            // thrown into Guarded.
            if (image.isNull())
                throw std::runtime_error("Out of memory");
            image.fill(Qt::white);
            {
                // The painter is scoped so that it finishes before the image is encoded.
                QPainter painter(&image);
                PictureView::Paint(painter, layout);
            }
            QByteArray png;
            // The PNG is encoded into a memory buffer, so both formats reach WriteWholeFile as
            // bytes.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                throw std::runtime_error("Unable to write to " + FilePath(*name));
            bytes.assign(png.constData(), static_cast<size_t>(png.size()));
        }
        // Written whole to a temporary file and renamed over the old one.
        WriteWholeFile(FilePath(*name), bytes);
        ShowInformation(QStringLiteral("保存成功"), QStringLiteral("逼近图示保存成功！"));
    });
}

}  // namespace radexo::ui
