#include "ui/application.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ui/window_style.h"

namespace radexo::ui {

void SetUpApplication(QApplication& app) {
    // The application title names the program and captions the error box. It
    // is not the display name, which Qt would append to every window caption.
    app.setApplicationName(QStringLiteral("Radexo"));
    InstallProgramStyle();
    app.setWindowIcon(ProgramIcon());
    // Names the desktop entry, so desktops match the windows to its name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.radexo.Radexo"));
    // The user interface is Chinese whatever the machine's locale.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(&app);
    if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
    InstallFontSubstitutions();
    // Only the main window ends the program; the others are hidden and kept.
    app.setQuitOnLastWindowClosed(false);
}

}  // namespace radexo::ui
