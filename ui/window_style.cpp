#include "ui/window_style.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <mutex>

namespace radexo::ui {

void InstallFontSubstitutions() {
    static std::once_flag once;
    std::call_once(once, [] {
        QFont::insertSubstitutions(
            kSansFont, {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans"),
                        QStringLiteral("Sans Serif")});
        QFont::insertSubstitutions(kHeiFont,
                                   {QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("WenQuanYi Zen Hei")});
        QFont::insertSubstitutions(kSongFont,
                                   {QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                    QStringLiteral("Noto Sans CJK SC")});
    });
}

QFont DesignFont(const QString& family, int pixelSize, bool bold) {
    InstallFontSubstitutions();
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

void MakeFixedWindow(QWidget* window, int clientWidth, int clientHeight) {
    window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        // The client area is the central widget; the menu bar sits above it.
        main->centralWidget()->setFixedSize(clientWidth, clientHeight);
        main->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        window->setFixedSize(clientWidth, clientHeight);
    }
}

void CentreOnDesktop(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void ShowAndRaise(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    // The offscreen platform keeps no stacking order, and says so at each raise.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        window->raise();
    window->activateWindow();
}

void NameControl(QWidget* widget, const QString& objectName, const QString& accessibleName) {
    widget->setObjectName(objectName);
    widget->setAccessibleName(accessibleName.isEmpty() ? objectName : accessibleName);
}

void PlaceLabel(QWidget* label, int left, int top, int clientWidth) {
    label->adjustSize();
    constexpr int kMargin = 2;
    label->move(std::min(left, clientWidth - label->width() - kMargin), top);
}

QIcon ProgramIcon() {
    QIcon result;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(32, 96, 176));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 6.0, size / 6.0);
        // A root sign with its bar over the radicand.
        const qreal s = size / 32.0;
        QPainterPath root;
        root.moveTo(5 * s, 17 * s);
        root.lineTo(9 * s, 15 * s);
        root.lineTo(13 * s, 25 * s);
        root.lineTo(19 * s, 7 * s);
        root.lineTo(28 * s, 7 * s);
        painter.setPen(QPen(Qt::white, 2.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(root);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

QAction* MakeMenuCommand(QWidget* owner, const QString& objectName, const QString& text,
                         Qt::Key shortcut) {
    auto* action = new QAction(text, owner);
    action->setObjectName(objectName);
    action->setShortcut(QKeySequence(shortcut));
    return action;
}

}  // namespace radexo::ui
