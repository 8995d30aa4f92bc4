// What the print commands put on paper: a recorder table (title,
// introduction, then the numbered rows under the header row, which is
// repeated at the top of every page) or the approximation memo's lines, with
// "第 N 页，共 M 页" centred at the foot of every page. The memo's
// document ends with the picture of a run (逼近图示) when it is given one.
//
// A document holds a copy of what it prints, taken when the command starts,
// so a preview left open shows what it was opened on. It measures its fonts,
// lets the core's pagination (core/print_layout.h) decide which rows or lines
// go on which page, and paints any one page from that page's share alone: a
// preview paints only the pages in sight, whatever the page count.
//
// Pages are painted in points (1/72 inch), the origin at the top left of the
// printable area; PaintPages scales to the device. A table's columns are
// fitted to their widest cells so that numbers are never cut: the other
// columns give up room, then the text shrinks (to 7 points at least), then
// cells break onto more lines, every row as tall as the widest cell needs
// (rows keep one height, so a page's rows are known by arithmetic). Memo
// lines wrap at the page width and carry on over the page's foot.
//
// Nothing here is made before a print command is used, and only printing on
// a printer makes a QPrinter (the preview and PDF need none).
#pragma once

#include <QFont>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <climits>
#include <memory>

#include "core/approximation_picture.h"
#include "core/picture_layout.h"
#include "core/record_table.h"
#include "core/result_file.h"

class QByteArray;
class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace radexo::ui {

class PrintedDocument {
public:
    virtual ~PrintedDocument() = default;

    // The job's name and the proposed PDF file name's stem.
    const QString& title() const { return title_; }

    // Lays the pages out for the printable area of a page layout.
    void layOut(const QPageLayout& layout);
    const QPageLayout& pageLayout() const { return layout_; }
    int pageCount() const { return pageCount_; }
    // Paints page `page` (from 0), its foot line included, in points.
    void paintPage(QPainter& painter, int page) const;

protected:
    explicit PrintedDocument(QString title) : title_(std::move(title)) {}
    // Lays out the body (the page less its foot line); returns the page count.
    virtual int layOutBody(const QSizeF& body) = 0;
    virtual void paintBody(QPainter& painter, int page) const = 0;

private:
    QString title_;
    QPageLayout layout_;
    QSizeF body_;
    qreal footHeight_ = 0;
    int pageCount_ = 1;
};

// A4 portrait, margins of 15 mm.
QPageLayout DefaultPageLayout();

std::unique_ptr<PrintedDocument> TableDocument(const RecordTable& table);
// The memo's lines, then, on pages of their own, the picture of one run of
// it (an empty picture adds no page), scaled down if the page is narrower.
std::unique_ptr<PrintedDocument> MemoDocument(const ResultLines& lines, const QString& title,
                                              const ApproximationPicture& picture = {});

// Paints pages first..last (from 0) onto a printer or PDF writer, one page of
// the device each; the document is laid out for the device's page layout.
void PaintPages(PrintedDocument& document, QPagedPaintDevice& device, int first, int last);

// Pages first..last (from 0) of the document as PDF bytes, on A4 unless
// told otherwise, their text layer giving back exactly the characters drawn.
QByteArray PdfBytes(PrintedDocument& document, const QPageLayout& layout = DefaultPageLayout(),
                    int first = 0, int last = INT_MAX);

// The print dialog, then the chosen pages on the chosen printer.
void PrintWithDialog(PrintedDocument& document, QWidget* parent);

}  // namespace radexo::ui
