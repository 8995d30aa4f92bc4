// radexo-screenshots: renders every window of the program, in each of the
// scenes of tests/tools/window_scenes.h, to a PNG file in the folder given on
// the command line. `--scale F` renders at the scale factor F (as a desktop
// scaled by F shows the windows, the PNGs F times as large), `--dark` under a
// dark desktop palette.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "tests/tools/window_scenes.h"
#include "ui/application.h"
#include "ui/window_set.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    bool dark = false;
    const char* folder = nullptr;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dark") == 0)
            dark = true;
        else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc)
            // Qt reads the factor when the application is made.
            qputenv("QT_SCALE_FACTOR", argv[++i]);
        else if (!folder)
            folder = argv[i];
        else
            usage = true;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    if (!folder || usage) {
        std::fprintf(stderr, "usage: radexo-screenshots [--scale F] [--dark] FOLDER\n");
        return 2;
    }
    radexo::ui::SetUpApplication(app);
    if (dark)
        QApplication::setPalette(radexo::ui::scenes::DarkDesktopPalette());
    QDir dir(QString::fromLocal8Bit(folder));
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "radexo-screenshots: cannot create %s\n", folder);
        return 1;
    }
    radexo::ui::WindowSet windows;
    const bool ok =
        radexo::ui::scenes::VisitEveryScene(windows, [&dir](QWidget* window, const QString& name) {
            const QString file = dir.filePath(name + QStringLiteral(".png"));
            if (!window->grab().save(file)) {
                std::fprintf(stderr, "radexo-screenshots: cannot write %s\n", qPrintable(file));
                return false;
            }
            std::printf("%s\n", qPrintable(file));
            return true;
        });
    return ok ? 0 : 1;
}
