#include "ui/print_commands.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "core/safe_file_writer.h"
#include "ui/busy_cursor.h"
#include "ui/print_preview.h"
#include "ui/utf8.h"

namespace radexo::ui {

namespace {

// A title as a file name: no folder separators, never empty.
QString FileStem(QString title) {
    title.replace(QLatin1Char('/'), QLatin1Char('_'));
    title = title.trimmed();
    return title.isEmpty() ? QStringLiteral("打印") : title;
}

}  // namespace

FileDialog PdfFileDialog() {
    FileDialog dialog;
    dialog.filter = QStringLiteral("PDF文件(*.pdf)|*.pdf");
    dialog.defaultExtension = QStringLiteral("pdf");
    return dialog;
}

void PreviewCommand(QWidget* window, const DocumentMaker& make) {
    const BusyCursor busy;
    ShowPrintPreview(make(), window);
}

void PrintCommand(QWidget* window, const DocumentMaker& make) {
    Guarded([&] {
        const std::unique_ptr<PrintedDocument> document = make();
        PrintWithDialog(*document, window);
    });
}

void ExportPdfCommand(FileDialog& dialog, const QString& title, const DocumentMaker& make) {
    // The proposal follows the title, in the folder chosen last time.
    const QString stem = FileStem(title) + QStringLiteral(".pdf");
    dialog.fileName =
        dialog.fileName.isEmpty() ? stem : QFileInfo(dialog.fileName).dir().filePath(stem);
    const std::optional<QString> name = AskSaveFileName(dialog);
    if (!name)
        return;
    try {
        const BusyCursor busy;
        // The copy of the table or memo is taken only once a name is chosen.
        const std::unique_ptr<PrintedDocument> document = make();
        const QByteArray pdf = PdfBytes(*document);
        WriteWholeFile(FilePath(*name), std::string_view(pdf.constData(), pdf.size()));
    } catch (const std::exception& error) {
        CurrentPlatform().messageBox(
            BoxIcon::Error, QStringLiteral("导出PDF"),
            QStringLiteral("PDF文件导出失败！\n") + QString::fromUtf8(error.what()));
        return;
    }
    ShowInformation(QStringLiteral("导出PDF"), QStringLiteral("PDF文件导出成功！"));
}

}  // namespace radexo::ui
