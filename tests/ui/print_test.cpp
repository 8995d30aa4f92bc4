// The print commands as the user reaches them: the recorders' 文件 menu and
// the memo's context menu, the PDF written through the scripted save dialog
// and read back with poppler's pdfinfo and pdftotext, and the preview of a
// table far longer than a screen.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <array>
#include <functional>

#include "support/ui_test.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/print_document.h"
#include "ui/print_preview.h"
#include "ui/recorder_window.h"
#include "ui/result_memo_view.h"
#include "ui/utf8.h"

namespace radexo::ui::test {
namespace {

bool HavePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60'000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int PdfPages(const QString& file) {
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(Run(QStringLiteral("pdfinfo"), {file}));
    return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

// The text layer of a PDF as pdftotext gives it back: laid out as on the
// page, or in the order the page drew it.
QString PdfText(const QString& file, bool drawOrder = false) {
    return Run(QStringLiteral("pdftotext"),
               {drawOrder ? QStringLiteral("-raw") : QStringLiteral("-layout"), file,
                QStringLiteral("-")});
}

QString NoBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// The least count for which `pagesFor` reaches `pages`: the document then
// holds exactly one row or line more than pages - 1 full pages.
int LeastCountFor(int pages, const std::function<int(int)>& pagesFor) {
    int n = 1;
    while (pagesFor(n) < pages)
        ++n;
    return n;
}

class PrintTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        dir_.setAutoRemove(qEnvironmentVariableIsEmpty("PRINT_TEST_KEEP"));
    }

    RecorderWindow* recorder() {
        RecorderWindow* w = windows().form3();
        Activate(w);
        return w;
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_{QDir::tempPath() + QStringLiteral("/print-test-XXXXXX")};
};

TEST_F(PrintTest, ARecorderTableOfThreePagesExportsToPdf) {
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo or pdftotext missing (scripts/install-deps installs them)";
    RecorderWindow* w = recorder();
    const int rows = LeastCountFor(3, [w](int n) {
        RecordTable table = w->table();
        table.SetDataRowCount(n);
        std::unique_ptr<PrintedDocument> document = TableDocument(table);
        document->layOut(DefaultPageLayout());
        return document->pageCount();
    });
    w->table().SetDataRowCount(rows);
    w->table().ApplyEdit(1, rows, "2");
    w->table().ApplyEdit(2, rows, "10");
    w->table().setTitle("一月的乘方");
    w->apply(TableChange::AllRows());

    const QString file = path(QStringLiteral("表.pdf"));
    platform_.answerSave(file);
    command(w, "exportpdf");
    ASSERT_EQ(platform_.dialogs().size(), 1u);
    EXPECT_TRUE(platform_.dialogs()[0].save);
    EXPECT_EQ(platform_.dialogs()[0].startName, QStringLiteral("一月的乘方.pdf"));
    EXPECT_EQ(platform_.dialogs()[0].filter, QStringLiteral("PDF文件(*.pdf)|*.pdf"));
    const std::vector<RecordedBox> boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("PDF文件导出成功！"));

    EXPECT_EQ(PdfPages(file), 3);
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("一月的乘方")));
    // The header row on every page, the last row alone on the third.
    EXPECT_EQ(text.count(QStringLiteral("底数")), 3);
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("\\b%1\\s+2\\s+10\\s+1024\\b").arg(rows))))
        << text.right(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("第 3 页，共 3 页")));
    // Nothing beside the file in its folder: the temporary file took its place.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{QStringLiteral("表.pdf")});
}

// Row numbers print whole however narrow the grid's number column is: the
// other columns give up the room.
TEST_F(PrintTest, RowNumbersPrintWholeInANarrowNumberColumn) {
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo or pdftotext missing (scripts/install-deps installs them)";
    RecorderWindow* w = recorder();
    w->table().SetDataRowCount(12);
    w->table().setColWidth(0, 1);
    w->table().ApplyEdit(1, 12, "2");
    w->table().ApplyEdit(2, 12, "10");
    w->apply(TableChange::AllRows());
    const QString file = path(QStringLiteral("numbers.pdf"));
    platform_.answerSave(file);
    command(w, "exportpdf");
    platform_.takeBoxes();
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b12\\s+2\\s+10\\s+1024\\b"))))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("…")));
}

// Every number of the table prints whole, in the grid's default widths and
// in a result column narrower than its numbers: the other columns give up
// room, and a number longer than a line at the smallest text breaks onto
// more lines. The results are the table's own (a base to the power 1 is the
// base, so the expected text is known exactly).
TEST_F(PrintTest, NumbersPrintWholeWhateverTheColumnWidths) {
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo or pdftotext missing (scripts/install-deps installs them)";
    const QStringList bases{
        QStringLiteral("35.9546124447353"), QStringLiteral("-1.23456789012345E-300"),
        QStringLiteral("123456789012345"), QStringLiteral("-0.000123456789012345")};
    const QStringList results{
        QStringLiteral("35.9546124447353"), QStringLiteral("-1.23456789012345E-300"),
        QStringLiteral("123456789012345"), QStringLiteral("-0.000123456789012345")};
    struct Case {
        const char* what;
        std::array<Whole, 4> widths;
        std::string longest;  // a cell longer than any line, or none
    };
    const Case cases[] = {
        {"the default widths", {30, 120, 120, 180}, ""},
        {"a narrow result column", {30, 120, 120, 20}, ""},
        {"narrow number columns", {30, 40, 40, 40}, ""},
        {"a number longer than a line", {30, 120, 120, 180}, std::string(150, '7') + ".5"},
    };
    RecorderWindow* w = recorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordTable& table = w->table();
        table.SetDataRowCount(bases.size() + 1);
        for (int i = 0; i < bases.size(); ++i) {
            const Whole row = i + 1;
            table.setCell(1, row, ToUtf8(bases[i]));
            table.ApplyEdit(2, row, "1");
            ASSERT_EQ(ToQString(table.cell(3, row)), results[i]);
        }
        table.setCell(3, bases.size() + 1, c.longest);
        for (int column = 0; column < 4; ++column)
            table.setColWidth(column, c.widths[static_cast<std::size_t>(column)]);
        w->apply(TableChange::AllRows());
        const QString file = path(QStringLiteral("numbers.pdf"));
        platform_.answerSave(file);
        command(w, "exportpdf");
        ASSERT_EQ(platform_.takeBoxes().size(), 1u);
        const QStringList words =
            PdfText(file).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        for (const QString& number : bases + results)
            EXPECT_TRUE(words.contains(number)) << number.toStdString();
        EXPECT_FALSE(words.join(QString()).contains(QStringLiteral("…")));
        // A broken number's lines follow each other in the order drawn.
        if (!c.longest.empty()) {
            EXPECT_TRUE(NoBlanks(PdfText(file, true)).contains(ToQString(c.longest)));
        }
    }
}

// The characters of the recorder manual, as its window's source spells them.
QString ManualCharacters() {
    QFile source(QStringLiteral(RADEXO_SOURCE_DIR "/ui/recorder_manual_window.cpp"));
    EXPECT_TRUE(source.open(QIODevice::ReadOnly));
    QString all;
    for (const QString& line : QString::fromUtf8(source.readAll()).split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpression literal(QStringLiteral("\"([^\"\\\\]*)\""));
        for (const QRegularExpressionMatch& m : literal.globalMatch(line))
            all += m.captured(1);
    }
    QString characters;
    for (const QChar c : all)
        if (!c.isSpace() && !characters.contains(c))
            characters += c;
    return characters;
}

// What pdftotext gives back is exactly what was drawn: every character of
// the recorder manual (八, 方, 页 and ～ among them, which the CJK fonts draw
// with the glyphs of compatibility characters), in a table's title, cells
// and page numbers and in the memo's lines. Compared in drawing order with
// every blank and line break taken out of both texts, and nothing else
// changed; pdfinfo and pdffonts read the files without complaint.
TEST_F(PrintTest, PdfTextGivesBackExactlyTheCharactersDrawn) {
    if (!HavePoppler() || QStandardPaths::findExecutable(QStringLiteral("pdffonts")).isEmpty())
        GTEST_SKIP() << "poppler's tools missing (scripts/install-deps installs them)";
    const QString characters = ManualCharacters() + QStringLiteral("平方八页～");
    ASSERT_GT(characters.size(), 250);
    QStringList chunks;
    for (qsizetype at = 0; at < characters.size(); at += 12)
        chunks << characters.mid(at, 12);

    RecordTable table(RecorderKind::Root);
    table.setTitle(ToUtf8(QStringLiteral("开方记录：平方根")));
    table.SetDataRowCount((chunks.size() + 2) / 3);
    QString drawnTable = QStringLiteral("开方记录：平方根") + ToQString(table.introLine());
    for (int column = 1; column <= 3; ++column)
        drawnTable += ToQString(table.headerText(column));
    for (Whole row = 1; row <= table.rowCount(); ++row) {
        drawnTable += QString::number(row);
        for (int column = 1; column <= 3; ++column) {
            const qsizetype i = (row - 1) * 3 + column - 1;
            const QString cell = i < chunks.size() ? chunks[i] : QString();
            table.setCell(column, row, ToUtf8(cell));
            drawnTable += cell;
        }
    }
    std::unique_ptr<PrintedDocument> tableDoc = TableDocument(table);
    std::vector<std::string> memo;
    QString drawnMemo;
    for (const QString& chunk : chunks) {
        memo.push_back(ToUtf8(chunk));
        drawnMemo += chunk;
    }
    std::unique_ptr<PrintedDocument> memoDoc = MemoDocument(ResultLines(memo), "memo");

    struct Case {
        const char* what;
        PrintedDocument* document;
        QString drawn;
    };
    for (const Case& c :
         {Case{"table", tableDoc.get(), drawnTable}, Case{"memo", memoDoc.get(), drawnMemo}}) {
        SCOPED_TRACE(c.what);
        const QString file = path(QString::fromLatin1(c.what) + QStringLiteral(".pdf"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(PdfBytes(*c.document));
        }
        // Each fills one page, its number drawn last.
        ASSERT_EQ(c.document->pageCount(), 1);
        const QString text = NoBlanks(PdfText(file, true));
        const QString expected = NoBlanks(c.drawn + QStringLiteral("第 1 页，共 1 页"));
        EXPECT_EQ(text.toStdString(), expected.toStdString());
        for (const QString& word :
             {QStringLiteral("平方"), QStringLiteral("八"), QStringLiteral("页")})
            EXPECT_TRUE(text.contains(word)) << word.toStdString();
        for (const char* tool : {"pdfinfo", "pdffonts"}) {
            QProcess process;
            process.start(QString::fromLatin1(tool), {file});
            ASSERT_TRUE(process.waitForFinished(60'000));
            EXPECT_EQ(process.exitCode(), 0) << tool;
            EXPECT_EQ(process.readAllStandardError().toStdString(), "") << tool;
        }
    }
}

// The preview paints a page as the PDF has it: title, introduction, rows
// and the page's foot. A sheet as the preview window shows it (tall enough to show it
// whole, at about 144 dots an inch) against pdftoppm's rendering of the
// PDF page at the preview's resolution: every inked pixel of either has ink
// within two pixels in the other (antialiasing and the two renderers' glyph
// shapes differ by a pixel or so), save one in a thousand.
TEST_F(PrintTest, ThePreviewPaintsWhatThePdfHolds) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm missing (scripts/install-deps installs it)";
    RecorderWindow* w = recorder();
    w->table().setTitle(ToUtf8(QStringLiteral("八月的平方")));
    w->table().setIntroLine(ToUtf8(QStringLiteral("简介：每天的练习")));
    w->table().SetDataRowCount(60);
    for (Whole row = 1; row <= 60; ++row) {
        w->table().setCell(1, row, std::to_string(row) + ".5");
        w->table().ApplyEdit(2, row, "2");
    }
    w->apply(TableChange::AllRows());
    command(w, "printpreview");
    auto* preview = qobject_cast<PrintPreview*>(QApplication::activeWindow());
    ASSERT_NE(preview, nullptr);
    ASSERT_GE(preview->document().pageCount(), 2);
    preview->resize(1260, 2700);
    Settle();
    PreviewPages* pages = preview->pages();
    const QString file = path(QStringLiteral("preview.pdf"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(PdfBytes(preview->document()));
    }
    for (const int page : {0, 1}) {
        SCOPED_TRACE(page);
        pages->scrollToPage(page);
        const QRect sheet = pages->sheetInView(page).toRect();
        ASSERT_TRUE(pages->viewport()->rect().contains(sheet));
        const QImage shown =
            pages->viewport()->grab(sheet).toImage().convertToFormat(QImage::Format_Grayscale8);
        const QString stem = path(QStringLiteral("page%1").arg(page));
        test::Run(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(72 * pages->scale(), 'f', 4),
                   QStringLiteral("-gray"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                   QString::number(page + 1), QStringLiteral("-l"), QString::number(page + 1), file,
                   stem});
        const QImage printed =
            QImage(stem + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(printed.isNull());
        EXPECT_LE(std::abs(printed.width() - shown.width()), 1);
        EXPECT_LE(std::abs(printed.height() - shown.height()), 1);
        const auto ink = [](const QImage& image, int x, int y) {
            return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
                   qGray(image.pixel(x, y)) < 128;
        };
        // Inked pixels of `a` with no ink near them in `b`.
        const auto lonely = [&](const QImage& a, const QImage& b, int& inked) {
            int count = 0;
            inked = 0;
            for (int y = 0; y < a.height(); ++y)
                for (int x = 0; x < a.width(); ++x) {
                    if (!ink(a, x, y))
                        continue;
                    ++inked;
                    bool near = false;
                    for (int dy = -2; dy <= 2 && !near; ++dy)
                        for (int dx = -2; dx <= 2 && !near; ++dx)
                            near = ink(b, x + dx, y + dy);
                    count += near ? 0 : 1;
                }
            return count;
        };
        int shownInk = 0;
        int printedInk = 0;
        const int missing = lonely(printed, shown, printedInk);
        const int extra = lonely(shown, printed, shownInk);
        EXPECT_GT(printedInk, 10'000);
        EXPECT_LE(missing, printedInk / 1000) << "inked in the PDF only";
        EXPECT_LE(extra, shownInk / 1000) << "inked in the preview only";
    }
    preview->close();
    Settle();
}

TEST_F(PrintTest, AFailedExportSaysSoInChineseAndLeavesNoFile) {
    RecorderWindow* w = recorder();
    struct Case {
        const char* what;
        QString target;
    };
    // A folder that is not there, and a name that is a folder.
    QDir(dir_.path()).mkdir(QStringLiteral("taken.pdf"));
    const Case cases[] = {{"missing folder", path(QStringLiteral("none/a.pdf"))},
                          {"a folder by that name", path(QStringLiteral("taken.pdf"))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform_.answerSave(c.target);
        command(w, "exportpdf");
        const std::vector<RecordedBox> boxes = platform_.takeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
        EXPECT_EQ(boxes[0].caption, QStringLiteral("导出PDF"));
        EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("PDF文件导出失败！\n")));
        EXPECT_TRUE(QFileInfo(c.target).isDir() || !QFileInfo::exists(c.target));
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A cancelled dialog writes nothing and says nothing.
    platform_.answerSave(std::nullopt);
    command(w, "exportpdf");
    EXPECT_TRUE(platform_.takeBoxes().empty());
}

TEST_F(PrintTest, TheMemoPrintsFromItsContextMenuOverTwoPagesLosingNoText) {
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo or pdftotext missing (scripts/install-deps installs them)";
    TForm2* w = windows().form2();
    Activate(w);
    // A line far wider than the page, then short lines up to the second
    // page (ASCII: the same bytes in GBK).
    QString wide;
    for (int i = 0; i < 40; ++i)
        wide += QStringLiteral("x%1=%2 ").arg(i).arg(i * i);
    const auto memoFile = [&](int shortLines) {
        QString text = wide + QStringLiteral("\r\n");
        for (int i = 1; i <= shortLines; ++i)
            text += QStringLiteral("line %1\r\n").arg(i);
        return text.toUtf8();
    };
    const int shortLines = LeastCountFor(2, [&](int n) {
        std::vector<std::string> lines{ToUtf8(wide)};
        for (int i = 1; i <= n; ++i)
            lines.push_back(ToUtf8(QStringLiteral("line %1").arg(i)));
        std::unique_ptr<PrintedDocument> document = MemoDocument(ResultLines(lines), "memo");
        document->layOut(DefaultPageLayout());
        return document->pageCount();
    });
    const QString source = path(QStringLiteral("memo.txt"));
    {
        QFile out(source);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(memoFile(shortLines));
    }
    w->AppendFileLines(source);
    ASSERT_EQ(w->memoLines().size(), static_cast<std::size_t>(shortLines) + 1);

    // Right-click in the memo, then 导出PDF… from the menu with the keyboard.
    auto* memo = find<ResultMemoView>(w, QStringLiteral("jieguocontent"));
    QStringList entries;
    QTimer::singleShot(0, memo, [&entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        for (QAction* a : menu->actions())
            if (a->objectName() == QStringLiteral("exportpdf"))
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QString file = path(QStringLiteral("memo.pdf"));
    platform_.answerSave(file);
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            memo->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(memo->viewport(), &click);
    Settle();
    // After the memo's own entries: the picture, then the three print commands.
    EXPECT_EQ(entries.mid(entries.size() - 5),
              (QStringList{QStringLiteral("-"), QStringLiteral("showpicture"),
                           QStringLiteral("printpreview"), QStringLiteral("print"),
                           QStringLiteral("exportpdf")}));
    ASSERT_EQ(platform_.dialogs().size(), 1u);
    EXPECT_EQ(platform_.dialogs()[0].startName, QStringLiteral("开方无限逼近求根.pdf"));
    ASSERT_EQ(platform_.takeBoxes().size(), 1u);

    EXPECT_EQ(PdfPages(file), 2);
    QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("line %1").arg(shortLines)));
    EXPECT_TRUE(text.contains(QStringLiteral("第 2 页，共 2 页")));
    // The wide line is broken at the page width, every character kept.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(QString(wide).remove(QLatin1Char(' '))));
}

// After a run, the memo's PDF ends with the picture of that run (逼近图示) on
// a page of its own: its labels, zoom and approximation are text there too.
TEST_F(PrintTest, TheMemoPrintEndsWithThePictureOfItsRun) {
    if (!HavePoppler())
        GTEST_SKIP() << "pdfinfo or pdftotext missing (scripts/install-deps installs them)";
    TForm2* w = windows().form2();
    Activate(w);
    for (const char* name : {"xextracted", "xtime"}) {
        auto* field = find<QLineEdit>(w, QString::fromLatin1(name));
        field->setText(QStringLiteral("2"));
    }
    w->gotorootClick();
    ASSERT_EQ(w->memoLines().size(), 12u);
    const QString file = path(QStringLiteral("run.pdf"));
    platform_.answerSave(file);
    w->exportpdfClick();
    ASSERT_EQ(platform_.takeBoxes().size(), 1u);
    EXPECT_EQ(PdfPages(file), 2);
    const QString text = PdfText(file);
    const QStringList pages = text.split(QChar(0x0C));
    ASSERT_GE(pages.size(), 2);
    // The memo on the first page, the picture on the second.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("x^2=2.")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("×100")));
    for (const QString& label : {QStringLiteral("×10"), QStringLiteral("×100"),
                                 QStringLiteral("1.41"), QStringLiteral("-1.42")})
        EXPECT_TRUE(pages[1].contains(label)) << label.toStdString();
    EXPECT_TRUE(pages[1].contains(QStringLiteral("第 2 页，共 2 页")));
}

TEST_F(PrintTest, APreviewOfAHundredThousandRowsPaintsOnlyThePagesInSight) {
    RecorderWindow* w = recorder();
    w->table().SetDataRowCount(100'000);
    w->table().ApplyEdit(1, 100'000, "3");
    w->table().ApplyEdit(2, 100'000, "2");
    w->apply(TableChange::AllRows());
    command(w, "printpreview");
    auto* preview = qobject_cast<PrintPreview*>(QApplication::activeWindow());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowModality(), Qt::NonModal);
    const int pages = preview->document().pageCount();
    EXPECT_GT(pages, 1000);
    auto* label = find<QLabel>(preview, QStringLiteral("previewpage"));
    EXPECT_EQ(label->text(), QStringLiteral("第 1 页，共 %1 页").arg(pages));
    preview->pages()->viewport()->grab();
    EXPECT_LE(preview->pages()->pagesPainted(), 2);
    EXPECT_GE(preview->pages()->pagesPainted(), 1);
    // To the end with the keyboard, as a reader would.
    preview->pages()->setFocus();
    QTest::keyClick(preview->pages(), Qt::Key_End, Qt::ControlModifier);
    preview->pages()->scrollToPage(pages - 1);
    EXPECT_EQ(label->text(), QStringLiteral("第 %1 页，共 %1 页").arg(pages));
    preview->pages()->viewport()->grab();
    EXPECT_LE(preview->pages()->pagesPainted(), 2);
    // The preview shows the table as it was: a later edit is not in it.
    w->table().SetDataRowCount(1);
    w->apply(TableChange::AllRows());
    preview->pages()->viewport()->grab();
    EXPECT_EQ(preview->document().pageCount(), pages);
    preview->close();
    Settle();
}

TEST_F(PrintTest, ShowingTheWindowsLoadsNoPrinterSupport) {
    // What a start shows, and the print commands' windows built: no printer
    // plugin is loaded until a printer is asked for.
    Activate(windows().form1());
    recorder();
    Activate(windows().form2());
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains("printsupport/"));
}

TEST_F(PrintTest, CtrlPIsACommandKeyOfTheGridAndPrintsInTheMemo) {
    RecorderWindow* w = recorder();
    const QKeyEvent ctrlP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(w->isCommandKey(ctrlP));
    TForm2* memoWindow = windows().form2();
    Activate(memoWindow);
    auto* print = memoWindow->findChild<QAction*>(QStringLiteral("print"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_TRUE(memoWindow->actions().contains(print));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
