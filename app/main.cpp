// Radexo: the command line, then the application, its window set, the files
// named on the command line and the event loop. Closing the main window ends
// the program.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/command_line.h"
#include "ui/application.h"
#include "ui/recovery_start.h"
#include "ui/window_set.h"

namespace {

bool ChineseMessages() {
    return radexo::IsChineseLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                   std::getenv("LANG"));
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version answer before Qt starts, so they need no display.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const radexo::CommandLine line = radexo::ParseCommandLine(arguments);
    switch (line.action) {
        case radexo::StartAction::Help:
            std::fputs(radexo::UsageText(ChineseMessages()).c_str(), stdout);
            return 0;
        case radexo::StartAction::Version:
            std::fputs(radexo::VersionText().c_str(), stdout);
            return 0;
        case radexo::StartAction::Refused:
            std::fputs(radexo::RefusalText(line.refusedOption, ChineseMessages()).c_str(), stderr);
            return 2;
        case radexo::StartAction::Run:
            break;
    }
    // Qt sees only the program's name: a file named "-style" after "--" is a
    // file, not one of Qt's own options.
    static int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    radexo::ui::SetUpApplication(app);
    radexo::ui::WindowSet windows;
    windows.showMainWindow();
    windows.openFiles(line.files);
    // Tables a killed or crashed run left unsaved, offered back.
    radexo::ui::OfferRecovery(windows);
    return app.exec();
}
