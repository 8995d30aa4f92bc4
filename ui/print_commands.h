// The three print commands every window with something to print offers:
// "打印预览…", "打印…" and "导出PDF…". Each makes its document (a copy of
// what the window shows) only when the command is used, so nothing of
// printing is made or loaded at start.
//
// "导出PDF…" asks for a file name through the platform's save dialog,
// proposing "<title>.pdf", and writes the PDF with the safe file writer: a
// failed export leaves no half-written file and whatever was there before.
#pragma once

#include <functional>
#include <memory>

#include "ui/platform.h"
#include "ui/print_document.h"

class QWidget;

namespace radexo::ui {

using DocumentMaker = std::function<std::unique_ptr<PrintedDocument>()>;

// The save dialog of "导出PDF…".
FileDialog PdfFileDialog();

void PreviewCommand(QWidget* window, const DocumentMaker& make);
void PrintCommand(QWidget* window, const DocumentMaker& make);
void ExportPdfCommand(FileDialog& dialog, const QString& title, const DocumentMaker& make);

}  // namespace radexo::ui
