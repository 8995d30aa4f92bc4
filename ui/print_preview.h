// The print preview: the pages of a PrintedDocument one below the other, as
// wide as the window, with a print button and "第 N 页，共 M 页" for the page
// at the top. Only the pages in sight are painted, each time they are, so a
// table of 100,000 rows (some three thousand pages) opens in milliseconds:
// opening costs the document's layout, which for a table is one pass over
// its cells to find each column's widest (their characters' advances,
// measured once each) and arithmetic. A sheet is painted by the document's
// own paintPage, as the printer's and the PDF's pages are.
//
// The preview is a window of its own, shown without waiting like every other
// window of the program; it owns its document (a copy of what it shows) and
// is deleted when closed.
#pragma once

#include <QAbstractScrollArea>
#include <QDialog>
#include <memory>

#include "ui/print_document.h"

class QLabel;
class QPushButton;

namespace radexo::ui {

// The pages, painted as the view scrolls.
class PreviewPages : public QAbstractScrollArea {
    Q_OBJECT
public:
    PreviewPages(const PrintedDocument& document, QWidget* parent);

    // The page at the top of the view (from 0), and scrolling to one.
    int currentPage() const;
    void scrollToPage(int page);
    // Where the sheet of `page` is in the view (it may be out of sight), and
    // how many view pixels it takes to the point.
    QRectF sheetInView(int page) const;
    qreal scale() const;
    // How many pages the last paint drew.
    int pagesPainted() const { return pagesPainted_; }
    // The document was laid out again (printed on other paper): new pages.
    void relaidOut();

signals:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The height of a page and the gap below it, in view pixels.
    int pagePitch() const;
    void updateScrollRange();

    const PrintedDocument& document_;
    int pagesPainted_ = 0;
};

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    // Lays the document out on the default page and shows nothing yet.
    PrintPreview(std::unique_ptr<PrintedDocument> document, QWidget* parent);

    PrintedDocument& document() { return *document_; }
    PreviewPages* pages() const { return pages_; }

private:
    void showPage(int page);

    std::unique_ptr<PrintedDocument> document_;
    QPushButton* print_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* close_ = nullptr;
    PreviewPages* pages_ = nullptr;
};

// Opens a preview of `document` in front of `parent`.
PrintPreview* ShowPrintPreview(std::unique_ptr<PrintedDocument> document, QWidget* parent);

}  // namespace radexo::ui
