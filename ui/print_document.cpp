#include "ui/print_document.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/print_layout.h"
#include "core/safe_file_writer.h"
#include "ui/approximation_picture_window.h"
#include "ui/busy_cursor.h"
#include "ui/pdf_text_layer.h"
#include "ui/result_memo_view.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui {

namespace {

// The core paginates in hundredths of a point, so a page holds exactly what
// the whole numbers say.
constexpr qreal kUnitsPerPoint = 100;
// Font sizes on paper, in points (the design's fonts take pixel sizes, and a
// page is painted with one point to the unit).
constexpr int kTextSize = 10;
constexpr int kTitleSize = 16;
// Room between a cell's lines and its text, and below the title.
constexpr qreal kCellPadding = 3;
constexpr qreal kTitleGap = 4;
constexpr qreal kAfterTitle = 8;

// A height as the core takes it: rounded up, so what is painted fits.
std::int64_t UnitsUp(qreal points) {
    return static_cast<std::int64_t>(std::ceil(points * kUnitsPerPoint));
}
// Room as the core takes it: rounded down, so nothing runs over.
std::int64_t UnitsDown(qreal points) {
    return static_cast<std::int64_t>(std::floor(points * kUnitsPerPoint));
}
qreal Points(std::int64_t units) {
    return static_cast<qreal>(units) / kUnitsPerPoint;
}

// A font for paper. Shaping is left out: a PDF maps glyphs back to their
// characters through the font's own table, and a glyph that shaping put in
// place of another (the digits among Latin letters) would not come back,
// so the text could not be searched or copied.
QFont PaperFont(const QString& family, int size, bool bold = false) {
    QFont font = DesignFont(family, size, bold);
    font.setStyleStrategy(QFont::PreferNoShaping);
    font.setKerning(false);
    return font;
}

int ToPageCount(std::int64_t pages) {
    return static_cast<int>(std::clamp<std::int64_t>(pages, 1, INT_MAX));
}

// Characters' advances in one font, each measured once: the widest cell of
// a hundred thousand rows is found without laying out a single cell. Paper
// fonts are drawn without shaping or kerning, so a text's advance is the sum
// of its characters'.
class Advances {
public:
    explicit Advances(const QFont& font) : metrics_(font), bmp_(0x10000, -1) {}
    qreal of(char32_t c) const {
        if (c < 0x10000) {
            qreal& advance = bmp_[c];
            if (advance < 0)
                advance = metrics_.horizontalAdvance(QChar(static_cast<char16_t>(c)));
            return advance;
        }
        return metrics_.horizontalAdvance(QString::fromUcs4(&c, 1));
    }
    // A cell's text as the table holds it (UTF-8): its advance, and its
    // widest character's.
    std::pair<qreal, qreal> measure(std::string_view utf8) const {
        qreal sum = 0;
        qreal widest = 0;
        for (std::size_t i = 0; i < utf8.size();) {
            const char32_t c = NextCodePoint(utf8, i);
            const qreal advance = of(c);
            sum += advance;
            widest = std::max(widest, advance);
        }
        return {sum, widest};
    }

private:
    // Malformed bytes count as one replacement character each.
    static char32_t NextCodePoint(std::string_view s, std::size_t& i) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        const int length = lead < 0x80    ? 1
                           : lead >= 0xF0 ? 4
                           : lead >= 0xE0 ? 3
                           : lead >= 0xC0 ? 2
                                          : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > s.size()) {
            ++i;
            return 0xFFFD;
        }
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(length);
        return c;
    }

    QFontMetricsF metrics_;
    mutable std::vector<qreal> bmp_;
};

class TableDoc final : public PrintedDocument {
public:
    explicit TableDoc(const RecordTable& table)
        : PrintedDocument(ToQString(table.title())),
          table_(table),
          text_(PaperFont(kSansFont, kTextSize)),
          header_(PaperFont(kSansFont, kTextSize, true)),
          titleFont_(PaperFont(kHeiFont, kTitleSize)) {}

protected:
    int layOutBody(const QSizeF& body) override {
        width_ = body.width();
        const QRectF room(0, 0, width_, 1e9);
        constexpr int wrap = Qt::AlignHCenter | Qt::TextWordWrap;
        titleHeight_ = QFontMetricsF(titleFont_).boundingRect(room, wrap, title()).height();
        introHeight_ = QFontMetricsF(text_).boundingRect(room, wrap, intro()).height();
        layOutColumns(body.height());
        const qreal lines = static_cast<qreal>(fit_.lines) * fit_.scale;
        rowHeight_ = QFontMetricsF(text_).height() * lines + 2 * kCellPadding;
        headerHeight_ = QFontMetricsF(header_).height() * lines + 2 * kCellPadding;
        pages_.emplace(
            table_.rowCount(),
            TablePageHeights{UnitsDown(body.height()),
                             UnitsUp(titleHeight_ + kTitleGap + introHeight_ + kAfterTitle),
                             UnitsUp(headerHeight_), UnitsUp(rowHeight_)});
        return ToPageCount(pages_->pageCount());
    }

    void paintBody(QPainter& painter, int page) const override {
        if (pages_->hasTitle(page))
            paintTitle(painter, Points(pages_->titleOffset(page)));
        if (!pages_->hasRows(page))
            return;
        qreal top = Points(pages_->headerTop(page));
        const qreal rowPitch = Points(UnitsUp(rowHeight_));
        painter.setFont(header_);
        paintRow(painter, top, headerHeight_,
                 [this](int column) { return ToQString(table_.headerText(column)); });
        top += Points(UnitsUp(headerHeight_));
        painter.setFont(text_);
        const PageRows rows = pages_->rowsOn(page);
        for (std::int64_t row = rows.first; row <= rows.last; ++row, top += rowPitch) {
            const Whole r = static_cast<Whole>(row);
            paintRow(painter, top, rowHeight_, [this, r](int column) {
                return column == 0 ? QString::number(r) : ToQString(table_.cell(column, r));
            });
        }
    }

private:
    QString intro() const { return ToQString(table_.introLine()).trimmed(); }

    // The columns the grid shows (a hidden number column is 0 wide), each as
    // wide as its widest cell among all the rows and the header, the rest of
    // the page shared in proportion to the grid's widths (core/print_layout.h).
    void layOutColumns(qreal bodyHeight) {
        columns_.clear();
        for (int c = 0; c < 4; ++c)
            if (table_.colWidth(c) > 0)
                columns_.push_back(c);
        // Widths that all read as zero or less: four equal columns.
        const bool equal = columns_.empty();
        if (equal)
            columns_ = {0, 1, 2, 3};
        const Advances text(text_);
        const QFontMetricsF header(header_);
        std::vector<ColumnNeed> needs;
        for (const int c : columns_) {
            qreal widest = header.horizontalAdvance(ToQString(table_.headerText(c)));
            qreal widestChar = 0;
            for (const QChar ch : ToQString(table_.headerText(c)))
                widestChar = std::max(widestChar, header.horizontalAdvance(ch));
            if (c == 0) {
                // Row numbers: as many digits as the last, each as wide as
                // the widest digit.
                qreal digit = 0;
                for (char32_t d = '0'; d <= '9'; ++d)
                    digit = std::max(digit, text.of(d));
                const auto digits = QString::number(table_.rowCount()).size();
                widest = std::max(widest, digit * static_cast<qreal>(digits));
                widestChar = std::max(widestChar, digit);
            } else {
                for (Whole row = 1; row <= table_.rowCount(); ++row) {
                    const auto [advance, widestOfCell] = text.measure(table_.cell(c, row));
                    widest = std::max(widest, advance);
                    widestChar = std::max(widestChar, widestOfCell);
                }
            }
            needs.push_back({equal ? 1 : table_.colWidth(c), UnitsUp(widest * kMeasureSlack),
                             UnitsUp(widestChar * kMeasureSlack)});
        }
        // A row may take up to half the page, so that the header and a row
        // always share one.
        const qreal leastLine = QFontMetricsF(header_).height() * kLeastScale;
        const ColumnFitRules rules{
            UnitsDown(width_), UnitsUp(2 * kCellPadding), kLeastScale,
            std::max<std::int64_t>(
                1, static_cast<std::int64_t>((bodyHeight / 2 - 2 * kCellPadding) / leastLine))};
        fit_ = FitColumns(needs, rules);
        lefts_.clear();
        std::int64_t left = 0;
        for (const std::int64_t w : fit_.widths) {
            lefts_.push_back(Points(left));
            left += w;
        }
        lefts_.push_back(Points(left));
    }

    void paintTitle(QPainter& painter, qreal offset) const {
        painter.save();
        painter.translate(0, -offset);
        painter.setFont(titleFont_);
        constexpr int wrap = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
        painter.drawText(QRectF(0, 0, width_, titleHeight_), wrap, title());
        painter.setFont(text_);
        painter.drawText(QRectF(0, titleHeight_ + kTitleGap, width_, introHeight_), wrap, intro());
        painter.restore();
    }

    template <class Text>
    void paintRow(QPainter& painter, qreal top, qreal height, Text&& text) const {
        painter.setPen(QPen(Qt::black, 0.5));
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            const QRectF cell(lefts_[i], top, lefts_[i + 1] - lefts_[i], height);
            painter.drawRect(cell);
            paintCellText(painter, cell, text(columns_[i]));
        }
    }

    // A cell's text whole, at the fitted scale, broken into lines where it
    // does not fit on one, the lines centred in the cell's height. Only a
    // cell longer than the most lines a row may take is cut, with "…".
    void paintCellText(QPainter& painter, const QRectF& cell, const QString& text) const {
        const QFontMetricsF metrics(painter.font());
        const qreal line = metrics.height();
        if (fit_.lines == 1 && fit_.whole) {
            // One line, which the fit has made room for: the usual case,
            // drawn without measuring.
            const QPointF at(cell.left() + kCellPadding,
                             cell.top() + (cell.height() - line * fit_.scale) / 2);
            if (fit_.scale == 1) {
                painter.drawText(at + QPointF(0, metrics.ascent()), text);
                return;
            }
            painter.save();
            painter.translate(at);
            painter.scale(fit_.scale, fit_.scale);
            painter.drawText(QPointF(0, metrics.ascent()), text);
            painter.restore();
            return;
        }
        const qreal inside = std::max<qreal>((cell.width() - 2 * kCellPadding) / fit_.scale, 0);
        std::vector<std::int64_t> advances;
        advances.reserve(static_cast<std::size_t>(text.size()));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
            advances.push_back(UnitsUp(metrics.horizontalAdvance(text.mid(i, pair ? 2 : 1))));
            if (pair)
                advances.push_back(0), ++i;
        }
        std::vector<std::size_t> starts = BreakLines(advances, UnitsDown(inside));
        const std::size_t shown = std::min<std::size_t>(starts.size(), std::size_t(fit_.lines));
        starts.push_back(advances.size());
        painter.save();
        painter.translate(cell.left() + kCellPadding,
                          cell.top() + (cell.height() - line * fit_.scale * qreal(shown)) / 2);
        painter.scale(fit_.scale, fit_.scale);
        for (std::size_t k = 0; k < shown; ++k) {
            QString part = text.mid(qsizetype(starts[k]), qsizetype(starts[k + 1] - starts[k]));
            if (k + 1 == shown && starts.size() - 1 > shown)
                part = metrics.elidedText(part + text.mid(qsizetype(starts[k + 1])), Qt::ElideRight,
                                          inside);
            painter.drawText(QPointF(0, line * qreal(k) + metrics.ascent()), part);
        }
        painter.restore();
    }

    // The smallest text a table is printed in, as a share of the full size.
    static constexpr qreal kLeastScale = 0.7;
    // Room kept for the difference between characters measured one by one
    // and the text laid out on the device.
    static constexpr qreal kMeasureSlack = 1.02;

    RecordTable table_;
    QFont text_;
    QFont header_;
    QFont titleFont_;
    qreal width_ = 0;
    qreal titleHeight_ = 0;
    qreal introHeight_ = 0;
    qreal rowHeight_ = 0;
    qreal headerHeight_ = 0;
    std::vector<int> columns_;
    std::vector<qreal> lefts_;
    ColumnFit fit_;
    std::optional<TablePagination> pages_;
};

class MemoDoc final : public PrintedDocument {
public:
    MemoDoc(const ResultLines& lines, const QString& title, const ApproximationPicture& picture)
        : PrintedDocument(title),
          lines_(lines),
          font_(PaperFont(kSansFont, kTextSize)),
          picture_(picture) {}

protected:
    int layOutBody(const QSizeF& body) override {
        width_ = body.width();
        // One pitch for every printed line: the font's, or what a line of
        // Chinese and Latin text takes when the Chinese comes from another
        // family.
        QTextLayout sample;
        layOut(sample, QStringLiteral("求根 Ag"));
        pitch_ = std::max<qreal>(QFontMetricsF(font_).lineSpacing(),
                                 sample.lineCount() > 0 ? sample.lineAt(0).height() : 0);
        std::vector<std::int64_t> printed;
        printed.reserve(lines_.size());
        for (const std::string_view line : lines_) {
            const QString shown = ResultMemoView::ShownLine(line);
            if (fitsOneLine(shown)) {
                printed.push_back(1);
                continue;
            }
            QTextLayout layout;
            printed.push_back(layOut(layout, shown));
        }
        pages_.emplace(printed, UnitsDown(body.height()) / UnitsUp(pitch_));
        memoPages_ = ToPageCount(pages_->pageCount());
        layOutPicture(body);
        return ToPageCount(std::int64_t{memoPages_} + std::int64_t(pictureTops_.size()));
    }

    void paintBody(QPainter& painter, int page) const override {
        if (page >= memoPages_) {
            paintPicture(painter, static_cast<size_t>(page - memoPages_));
            return;
        }
        const MemoPlace start = pages_->pageStart(page);
        std::int64_t left = pages_->linesOn(page);
        const qreal pitch = Points(UnitsUp(pitch_));
        painter.setFont(font_);
        qreal top = 0;
        std::int64_t part = start.part;
        for (std::size_t line = start.line; left > 0 && line < lines_.size(); ++line, part = 0) {
            const QString shown = ResultMemoView::ShownLine(lines_[line]);
            if (fitsOneLine(shown)) {
                painter.drawText(QPointF(0, top + QFontMetricsF(font_).ascent()), shown);
                --left;
                top += pitch;
                continue;
            }
            QTextLayout layout;
            layOut(layout, shown);
            // An empty line takes its place and shows nothing.
            const std::int64_t count = std::max(layout.lineCount(), 1);
            for (; part < count && left > 0; ++part, --left, top += pitch) {
                if (part >= layout.lineCount())
                    continue;
                const QTextLine row = layout.lineAt(static_cast<int>(part));
                painter.drawText(QPointF(0, top + row.ascent()),
                                 layout.text().mid(row.textStart(), row.textLength()));
            }
        }
    }

private:
    // Whether a line surely fits the page's width: no break of its own, and
    // its characters' advances, each measured once, well inside the width.
    // Most memo lines are short, so most of a long memo is counted without
    // laying a line out; the pages are painted by the same rule.
    bool fitsOneLine(const QString& shown) const {
        if (advances_.empty())
            advances_.assign(0x10000, -1);
        const QFontMetricsF metrics(font_);
        qreal width = 0;
        for (const QChar c : shown) {
            if (c.isSurrogate() || c == QChar::LineSeparator)
                return false;
            qreal& advance = advances_[c.unicode()];
            if (advance < 0)
                advance = metrics.horizontalAdvance(c);
            width += advance;
        }
        return width <= kSureFit * width_;
    }

    // Lays a line out at the page width; returns its printed lines.
    std::int64_t layOut(QTextLayout& layout, const QString& text) const {
        layout.setText(text);
        layout.setFont(font_);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
            row.setLineWidth(width_);
            row.setPosition(QPointF(0, 0));
        }
        layout.endLayout();
        return std::max(layout.lineCount(), 1);
    }

    // The picture at the page's width (scaled down to a narrower page), cut
    // into pages between its rows: each page from one row's top on.
    void layOutPicture(const QSizeF& body) {
        pictureTops_.clear();
        if (picture_.empty())
            return;
        picturePaper_ = LayOutPicture(picture_, body.width());
        pictureScale_ = std::min<qreal>(1, body.width() / picturePaper_.width);
        const qreal room = body.height() / pictureScale_;
        qreal top = 0;
        pictureTops_.push_back(top);
        for (const PictureRowBox& row : picturePaper_.rows) {
            if (row.top + row.height - top > room && row.top > top) {
                top = row.top;
                pictureTops_.push_back(top);
            }
        }
    }

    void paintPicture(QPainter& painter, size_t page) const {
        if (page >= pictureTops_.size())
            return;
        const qreal top = pictureTops_[page];
        const qreal bottom =
            page + 1 < pictureTops_.size() ? pictureTops_[page + 1] : picturePaper_.height;
        painter.save();
        painter.scale(pictureScale_, pictureScale_);
        painter.translate(0, -top);
        painter.setClipRect(QRectF(0, top, picturePaper_.width, bottom - top), Qt::IntersectClip);
        PictureView::Paint(painter, picturePaper_);
        painter.restore();
    }

    // The share of the width a line measured character by character may
    // take and still surely fit when laid out whole.
    static constexpr qreal kSureFit = 0.9;

    ResultLines lines_;
    QFont font_;
    mutable std::vector<qreal> advances_;
    qreal width_ = 0;
    qreal pitch_ = 1;
    std::optional<MemoPagination> pages_;
    int memoPages_ = 1;
    ApproximationPicture picture_;
    PictureLayout picturePaper_;
    qreal pictureScale_ = 1;
    std::vector<qreal> pictureTops_;
};

}  // namespace

void PrintedDocument::layOut(const QPageLayout& layout) {
    if (body_.isValid() && layout.isEquivalentTo(layout_))
        return;
    layout_ = layout;
    const QSizeF area = layout.paintRect(QPageLayout::Point).size();
    footHeight_ = QFontMetricsF(PaperFont(kSansFont, kTextSize)).height() + 2 * kCellPadding;
    body_ = QSizeF(area.width(), std::max<qreal>(area.height() - footHeight_, 1));
    pageCount_ = std::max(layOutBody(body_), 1);
}

void PrintedDocument::paintPage(QPainter& painter, int page) const {
    painter.save();
    // Ink and brush of paper, whatever the painter brings: a preview's
    // painter starts with its view's text colour, which on the grey around
    // the sheets is light, and text drawn in it would vanish on white.
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.setBackgroundMode(Qt::TransparentMode);
    // The lines along the body's edges are drawn whole.
    painter.setClipRect(QRectF(QPointF(0, 0), body_).adjusted(-1, -1, 1, 1));
    paintBody(painter, page);
    painter.restore();
    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(PaperFont(kSansFont, kTextSize));
    painter.drawText(QRectF(0, body_.height(), body_.width(), footHeight_),
                     Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("第 %1 页，共 %2 页").arg(page + 1).arg(pageCount_));
    painter.restore();
}

QPageLayout DefaultPageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
}

std::unique_ptr<PrintedDocument> TableDocument(const RecordTable& table) {
    return std::make_unique<TableDoc>(table);
}

std::unique_ptr<PrintedDocument> MemoDocument(const ResultLines& lines, const QString& title,
                                              const ApproximationPicture& picture) {
    return std::make_unique<MemoDoc>(lines, title, picture);
}

void PaintPages(PrintedDocument& document, QPagedPaintDevice& device, int first, int last) {
    document.layOut(device.pageLayout());
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("无法开始打印。");
    const qreal scale = device.logicalDpiX() / 72.0;
    first = std::max(first, 0);
    last = std::min(last, document.pageCount() - 1);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        painter.save();
        painter.scale(scale, scale);
        document.paintPage(painter, page);
        painter.restore();
    }
    painter.end();
}

QByteArray PdfBytes(PrintedDocument& document, const QPageLayout& layout, int first, int last) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setTitle(document.title());
        writer.setCreator(QStringLiteral("Radexo"));
        PaintPages(document, writer, first, last);
    }
    // The text layer names the characters these pages drew.
    DrawnText drawn;
    first = std::max(first, 0);
    last = std::min(last, document.pageCount() - 1);
    drawn.record(last - first + 1,
                 [&](QPainter& painter, int page) { document.paintPage(painter, first + page); });
    return CorrectTextLayer(buffer.data(), drawn);
}

void PrintWithDialog(PrintedDocument& document, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(document.pageLayout().isValid() ? document.pageLayout()
                                                          : DefaultPageLayout());
    printer.setDocName(document.title());
    document.layOut(printer.pageLayout());
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, document.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const BusyCursor busy;
    const bool range = printer.printRange() == QPrinter::PageRange;
    const int first = range ? printer.fromPage() - 1 : 0;
    const int last = range ? printer.toPage() - 1 : INT_MAX;
    // Printed to a PDF file: written as "导出PDF…" writes it, so that its
    // text can be searched and copied too.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        document.layOut(printer.pageLayout());
        const QByteArray pdf = PdfBytes(document, printer.pageLayout(), first, last);
        WriteWholeFile(FilePath(printer.outputFileName()),
                       std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
        return;
    }
    PaintPages(document, printer, first, last);
}

}  // namespace radexo::ui
