// A test-only Qt plugin that watches an unchanged, installed Radexo start: Qt
// loads it into the program when QT_PLUGIN_PATH names its folder and
// QT_QPA_GENERIC_PLUGINS names its key. When the main window is first shown
// it prints what the start set up (the window, its icon, Qt's Chinese texts,
// the fonts the design names, the desktop entry's name) and then closes the
// main window, which ends the program as a user's close does. So the program
// needs no command line or switch of its own for the test.
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QGenericPlugin>
#include <QIcon>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <cstdio>

namespace {

void Say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

class StartProbe : public QObject {
public:
    explicit StartProbe(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || done_ || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || window->objectName() != QLatin1String("TForm1"))
            return false;
        done_ = true;
        report(window);
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        return false;
    }

private:
    static void report(const QWidget* window) {
        Say(QStringLiteral("shown %1: %2").arg(window->objectName(), window->windowTitle()));
        QStringList sizes;
        for (const QSize& size : window->windowIcon().availableSizes())
            sizes << QString::number(size.width());
        Say(QStringLiteral("icon %1").arg(sizes.join(QLatin1Char(' '))));
        Say(QStringLiteral("ok-button %1")
                .arg(QCoreApplication::translate("QPlatformTheme", "OK")));
        for (const char* family : {"黑体", "宋体", "MS Sans Serif"})
            Say(QStringLiteral("font %1=%2")
                    .arg(QString::fromUtf8(family),
                         QFontInfo(QFont(QString::fromUtf8(family))).family()));
        Say(QStringLiteral("desktop-file %1").arg(QGuiApplication::desktopFileName()));
    }

    bool done_ = false;
};

}  // namespace

class StartProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "start_probe.json")
public:
    QObject* create(const QString& key, const QString&) override {
        if (key.compare(QLatin1String("radexostartprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        auto* probe = new StartProbe(nullptr);
        QCoreApplication::instance()->installEventFilter(probe);
        return probe;
    }
};

#include "start_probe.moc"
