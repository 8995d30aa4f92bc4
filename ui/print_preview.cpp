/*
 * The preview dialog lays its document out on the default page and hands it to a scroll area that
 * stacks the sheets top to bottom, each as wide as the view less the gaps. Every sheet takes the
 * same whole-pixel pitch, so the scroll range, the page at the top and any sheet's place follow by
 * arithmetic from the page count and the scroll value. A paint draws only the sheets that reach
 * the view. After printing, the document may be laid out for other paper, and relaidOut refreshes
 * the range, the paint and the page label.
 */
#include "ui/print_preview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/platform.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

// Grey around and between the pages, in view pixels.
constexpr int kGap = 12;
constexpr int kPreviewWidth = 640;
constexpr int kPreviewHeight = 720;

// The whole sheet in points, margins included, so the preview shows the paper and not just its
// printable area.
QSizeF PaperSize(const QPageLayout& layout) {
    return layout.fullRectPoints().size();
}

// A sheet of the document's paper with page `page` on it, `scale` pixels to
// the point: what the printer and the PDF get, painted by the same
// PrintedDocument::paintPage.
void PaintSheet(QPainter& painter, const PrintedDocument& document, int page, const QRectF& sheet,
                qreal scale) {
    painter.save();
    painter.fillRect(sheet, Qt::white);
    // paintPage draws from the top left of the printable area, so the origin moves to the sheet's
    // corner plus the scaled margin before scaling.
    painter.translate(sheet.topLeft() +
                      document.pageLayout().paintRect(QPageLayout::Point).topLeft() * scale);
    painter.scale(scale, scale);
    document.paintPage(painter, page);
    painter.restore();
}

}  // namespace

PreviewPages::PreviewPages(const PrintedDocument& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { emit currentPageChanged(currentPage()); });
}

qreal PreviewPages::scale() const {
    // Both values are kept at 1 or more so a narrow view or a zero-width layout never divides by
    // zero. For example, a 640-pixel view on A4 (595.3 points wide) gives (640 - 24) / 595.3,
    // about 1.035 pixels to the point.
    const qreal paper = std::max<qreal>(PaperSize(document_.pageLayout()).width(), 1);
    return std::max<qreal>(viewport()->width() - 2 * kGap, 1) / paper;
}

QRectF PreviewPages::sheetInView(int page) const {
    const qreal top = kGap + qreal(page) * pagePitch() - verticalScrollBar()->value();
    return QRectF(QPointF(kGap, top), PaperSize(document_.pageLayout()) * scale());
}

int PreviewPages::pagePitch() const {
    const qreal height = PaperSize(document_.pageLayout()).height() * scale();
    // Rounded up to whole pixels because scroll values are integers and every page offset is page
    // × pitch; the minimum of 1 keeps currentPage's division defined.
    return std::max(static_cast<int>(std::ceil(height)) + kGap, 1);
}

void PreviewPages::updateScrollRange() {
    // Counted in 64 bits, then clamped to the int range the scroll bar takes, so a very long
    // document cannot overflow.
    const qint64 total = qint64{document_.pageCount()} * pagePitch() + kGap;
    const qint64 range = std::clamp<qint64>(total - viewport()->height(), 0, INT_MAX);
    verticalScrollBar()->setRange(0, static_cast<int>(range));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(std::max(pagePitch() / 20, 1));
}

int PreviewPages::currentPage() const {
    // The page whose middle is nearest below the top of the view.
    const int page = (verticalScrollBar()->value() + pagePitch() / 2) / pagePitch();
    return std::clamp(page, 0, document_.pageCount() - 1);
}

void PreviewPages::scrollToPage(int page) {
    verticalScrollBar()->setValue(std::clamp(page, 0, document_.pageCount() - 1) * pagePitch());
}

void PreviewPages::relaidOut() {
    updateScrollRange();
    viewport()->update();
    emit currentPageChanged(currentPage());
}

void PreviewPages::resizeEvent(QResizeEvent* event) {
    // Read before the resize, which changes the scale and so the pitch, so the same page is back
    // at the top afterwards.
    const int page = currentPage();
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    scrollToPage(page);
}

void PreviewPages::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = scale();
    const int pitch = pagePitch();
    const int scrolled = verticalScrollBar()->value();
    pagesPainted_ = 0;
    // The first page in sight is the one at value / pitch; the loop stops at the first sheet that
    // starts below the view.
    for (int page = scrolled / pitch; page < document_.pageCount(); ++page) {
        const QRectF sheet = sheetInView(page);
        if (sheet.top() >= viewport()->height())
            break;
        PaintSheet(painter, document_, page, sheet, s);
        ++pagesPainted_;
    }
}

PrintPreview::PrintPreview(std::unique_ptr<PrintedDocument> document, QWidget* parent)
    : QDialog(parent), document_(std::move(document)) {
    setObjectName(QStringLiteral("printpreview"));
    setWindowTitle(QStringLiteral("打印预览 - ") + document_->title());
    setAttribute(Qt::WA_DeleteOnClose);
    // Laid out before PreviewPages is built, because the sheets and the page label read the page
    // count and layout.
    document_->layOut(DefaultPageLayout());

    print_ = new QPushButton(QStringLiteral("打印…"), this);
    NameControl(print_, QStringLiteral("previewprint"), QStringLiteral("打印"));
    pageLabel_ = new QLabel(this);
    NameControl(pageLabel_, QStringLiteral("previewpage"), QStringLiteral("页码"));
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    NameControl(close_, QStringLiteral("previewclose"), close_->text());
    pages_ = new PreviewPages(*document_, this);
    NameControl(pages_, QStringLiteral("previewpages"), QStringLiteral("打印预览"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(print_);
    bar->addStretch();
    bar->addWidget(pageLabel_);
    bar->addStretch();
    bar->addWidget(close_);
    auto* column = new QVBoxLayout(this);
    column->addLayout(bar);
    column->addWidget(pages_, 1);

    connect(print_, &QPushButton::clicked, this, [this] {
        Guarded([this] { PrintWithDialog(*document_, this); });
        // The print dialog may lay the document out again for the printer's paper, so the sheets
        // and the page count are refreshed.
        pages_->relaidOut();
    });
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    connect(pages_, &PreviewPages::currentPageChanged, this, &PrintPreview::showPage);
    showPage(0);
    resize(kPreviewWidth, kPreviewHeight);
}

void PrintPreview::showPage(int page) {
    pageLabel_->setText(
        QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(document_->pageCount()));
}

PrintPreview* ShowPrintPreview(std::unique_ptr<PrintedDocument> document, QWidget* parent) {
    auto* preview = new PrintPreview(std::move(document), parent);
    preview->setWindowFlag(Qt::Window);
    ShowAndRaise(preview);
    return preview;
}

}  // namespace radexo::ui
