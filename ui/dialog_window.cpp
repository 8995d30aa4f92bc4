/*
 * Makes a window a fixed-size dialog with only a caption, system menu and close box, its client
 * area locked to the given size.
 */
#include "ui/dialog_window.h"

#include <QWidget>

namespace radexo::ui {

void MakeFixedDialog(QWidget* window, int clientWidth, int clientHeight) {
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(clientWidth, clientHeight);
}

}  // namespace radexo::ui
