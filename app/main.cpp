// Radexo: the application, its window set and the event loop. Closing the
// main window ends the program.
#include <QApplication>

#include "ui/application.h"
#include "ui/window_set.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    radexo::ui::SetUpApplication(app);
    radexo::ui::WindowSet windows;
    windows.showMainWindow();
    return app.exec();
}
