#include "ui/window_style.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QKeySequence>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <initializer_list>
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

namespace {

// The light colours of the design, as a light desktop gives them: fields
// white (a little grey when disabled), text black, links blue.
void SetLight(QPalette& colours, QPalette::ColorRole role, const QColor& enabled,
              const QColor& disabled) {
    colours.setColor(QPalette::Active, role, enabled);
    colours.setColor(QPalette::Inactive, role, enabled);
    colours.setColor(QPalette::Disabled, role, disabled);
}

}  // namespace

void UseFieldColours(QWidget* window) {
    QPalette colours = window->palette();
    SetLight(colours, QPalette::Base, Qt::white, QColor(239, 239, 239));
    SetLight(colours, QPalette::AlternateBase, QColor(247, 247, 247), QColor(247, 247, 247));
    SetLight(colours, QPalette::Text, Qt::black, QColor(190, 190, 190));
    window->setPalette(colours);
    for (QTableView* grid : window->findChildren<QTableView*>())
        UseGridColours(grid);
}

QPalette GridColours() {
    return QApplication::style()->standardPalette();
}

void UseGridColours(QWidget* grid) {
    // The header row, the number column, their corner, the grid lines and
    // the scroll bar take the style's light colours, as the cells do.
    const QPalette light = GridColours();
    QPalette colours = grid->palette();
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText,
          QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow})
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            colours.setColor(group, role, light.color(group, role));
    grid->setPalette(colours);
}

void UsePageColours(QWidget* window) {
    QPalette colours = window->palette();
    SetLight(colours, QPalette::Window, Qt::white, Qt::white);
    SetLight(colours, QPalette::WindowText, Qt::black, QColor(190, 190, 190));
    SetLight(colours, QPalette::Link, Qt::blue, Qt::blue);
    window->setPalette(colours);
}

void MakeFixedWindow(QWidget* window, int clientWidth, int clientHeight) {
    UseFieldColours(window);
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
    if (!accessibleName.isEmpty())
        widget->setAccessibleName(accessibleName);
}

void PlaceLabel(QWidget* label, int left, int top, int clientWidth) {
    label->adjustSize();
    constexpr int kMargin = 0;
    label->move(std::min(left, clientWidth - label->width() - kMargin), top);
}

namespace {

// A picture rendered from its SVG source at build time and compiled into the
// program, read by Qt's own PNG reader. Naming the format and turning off the
// format detection keeps Qt from loading every image-format plugin (and Qt SVG
// with them) to ask each whether it reads PNG; a QIcon given the file name
// would also look through the icon engine plugins.
QPixmap EmbeddedPicture(const QString& name, int size) {
    QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size),
                        QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

constexpr int kLargestWindowIcon = std::max({RADEXO_WINDOW_ICON_SCALED_SIZES});

QIcon RenderedIcon(const QString& name, std::initializer_list<int> sizes) {
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(EmbeddedPicture(name, size));
    return icon;
}

// Reads a PNG picture that a style reads by file name and puts it in the
// pixmap cache under the key QPixmap::load looks it up by ("qt_pixmap", the
// absolute path, then the modification time in seconds, the size and the
// pixmap type 0, each written as the hex digits of its bytes in memory order,
// low digit first). The style's own read then finds it there instead of
// loading every image-format plugin to ask which one reads the file.
void WarmPixmapCache(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!info.exists())
        return;
    QImageReader reader(fileName, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        return;
    auto hex = [](auto value) {
        QString digits;
        const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
        for (std::size_t i = 0; i < sizeof value; ++i) {
            digits += QLatin1Char("0123456789abcdef"[bytes[i] & 0xf]);
            digits += QLatin1Char("0123456789abcdef"[bytes[i] >> 4]);
        }
        return digits;
    };
    const QString key = QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
                        hex(static_cast<uint>(info.lastModified().toSecsSinceEpoch())) +
                        hex(static_cast<quint64>(info.size())) + hex(static_cast<uint>(0));
    QPixmapCache::insert(key, QPixmap::fromImage(image));
}

// An icon of the style that is made only when first drawn or measured.
class DeferredStyleIcon : public QIconEngine {
public:
    DeferredStyleIcon(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString key() const override { return QStringLiteral("DeferredStyleIcon"); }
    QIconEngine* clone() const override { return new DeferredStyleIcon(*this); }

private:
    QIcon& icon() {
        if (icon_.isNull() && style_)
            icon_ = style_->standardIcon(which_);
        return icon_;
    }
    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QIcon icon_;
};

// The platform's own style, except that the menu bar's overflow button gets
// its picture only when the bar overflows. The style reads that picture by
// file name, and Qt then loads every image-format plugin (and Qt SVG) to ask
// each whether it reads the file: a cost at every start for a button that a
// window as wide as its menus never shows.
class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton)
            return QIcon(new DeferredStyleIcon(baseStyle(), which));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

void InstallProgramStyle() {
    auto* style = new ProgramStyle;
    QApplication::setStyle(style);
    // Only the Fusion style draws its group boxes' frames from this picture.
    if (style->baseStyle()->inherits("QFusionStyle"))
        WarmPixmapCache(
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
}

QIcon ProgramIcon() {
    // One size on an unscaled screen: window managers scale it, and the
    // desktop shows the installed icons of every size beside the desktop
    // entry. A screen scaled above 1 draws the icon from more pixels, so the
    // smallest compiled-in size that covers them is added, read only there.
    QIcon icon = RenderedIcon(QStringLiteral("radexo"), {RADEXO_WINDOW_ICON_SIZE});
    const qreal scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    if (scale <= 1.0)
        return icon;
    for (int size : {RADEXO_WINDOW_ICON_SCALED_SIZES}) {
        if (size >= RADEXO_WINDOW_ICON_SIZE * scale || size == kLargestWindowIcon) {
            icon.addPixmap(EmbeddedPicture(QStringLiteral("radexo"), size));
            break;
        }
    }
    return icon;
}

QIcon RecorderManualIcon() {
    return RenderedIcon(QStringLiteral("recorder-manual"), {14, 28});
}

QIcon ApproximationManualIcon() {
    return RenderedIcon(QStringLiteral("approximation-manual"), {14, 28});
}

QAction* MakeMenuCommand(QWidget* owner, const QString& objectName, const QString& text,
                         Qt::Key shortcut) {
    auto* action = new QAction(text, owner);
    action->setObjectName(objectName);
    action->setShortcut(QKeySequence(shortcut));
    return action;
}

}  // namespace radexo::ui
