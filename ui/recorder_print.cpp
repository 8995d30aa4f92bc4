// The recorders' print commands: the table as it stands, on paper.
#include "ui/print_commands.h"
#include "ui/recorder_window.h"
#include "ui/utf8.h"

namespace radexo::ui {

namespace {

DocumentMaker TableMaker(const RecordTable& table) {
    return [&table] { return TableDocument(table); };
}

}  // namespace

void RecorderWindow::printpreviewClick() {
    PreviewCommand(this, TableMaker(table_));
}

void RecorderWindow::printClick() {
    PrintCommand(this, TableMaker(table_));
}

void RecorderWindow::exportpdfClick() {
    ExportPdfCommand(pdfDialog_, ToQString(table_.title()), TableMaker(table_));
}

}  // namespace radexo::ui
