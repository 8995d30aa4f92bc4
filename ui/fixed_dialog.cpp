#include "ui/fixed_dialog.h"

#include "ui/window_style.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeySequence>
#include <QShortcut>
#include <QVariant>
#include <QWidget>
#include <mutex>

namespace radexo::ui {

namespace {

constexpr char kDialogProperty[] = "radexoDialog";

// Screen readers see these windows as the dialogs they are, named by their
// captions, not as plain panes.
QAccessibleInterface* DialogFactory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType() || !object->property(kDialogProperty).toBool())
        return nullptr;
    auto* window = static_cast<QWidget*>(object);
    return window->isWindow() ? new QAccessibleWidget(window, QAccessible::Dialog) : nullptr;
}

}  // namespace

void MakeFixedDialog(QWidget* window, int clientWidth, int clientHeight) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(DialogFactory); });
    window->setProperty(kDialogProperty, true);
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(clientWidth, clientHeight);
    UseFieldColours(window);
    // Escape leaves a dialog as its close box does: hidden, nothing applied.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);
}

QString LabelLines(const QString& designText) {
    QString lines = designText;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

}  // namespace radexo::ui
