// A test-only Qt plugin that watches an unchanged, installed Radexo start: Qt
// loads it into the program when QT_PLUGIN_PATH names its folder and
// QT_QPA_GENERIC_PLUGINS names its key. When the main window is first shown
// it prints what the start loaded so far (the Qt plugins and font files in
// the program's memory, the number of threads), then what it set up (the
// window, its icon, Qt's Chinese texts, the fonts the design names, the
// desktop entry's name). Once the start has finished (the files named on
// the command line are open) it reports every other window shown with what
// it holds: a recorder's title and rows, the approximation window's memo
// lines. Then it closes the main window, which ends the program as a user's
// close does. So the program needs no switch of its own for the test.
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QGenericPlugin>
#include <QIcon>
#include <QLabel>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <algorithm>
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
        QMetaObject::invokeMethod(
            window,
            [window] {
                reportOtherWindows();
                window->close();
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    // What the program has loaded so far, read before anything here loads
    // more: each Qt plugin ("plugin imageformats/libqjpeg.so") and font file
    // ("font-file NotoSansCJK-Regular.ttc") mapped into memory, and the
    // number of threads.
    static void reportLoaded() {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            return;
        const QStringList lines = QString::fromUtf8(maps.readAll()).split(QLatin1Char('\n'));
        static const QRegularExpression plugin(QStringLiteral("/plugins/([^/]+/[^/]+\\.so)$"));
        static const QRegularExpression font(QStringLiteral("/([^/]+\\.(ttf|ttc|otf|otc))$"),
                                             QRegularExpression::CaseInsensitiveOption);
        QStringList seen;
        for (const QString& line : lines) {
            if (const auto m = plugin.match(line); m.hasMatch())
                seen << QStringLiteral("plugin ") + m.captured(1);
            else if (const auto f = font.match(line); f.hasMatch())
                seen << QStringLiteral("font-file ") + f.captured(1);
        }
        seen.removeDuplicates();
        for (const QString& line : seen)
            Say(line);
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly))
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("Threads:"))
                    Say(QStringLiteral("threads ") + QString::fromLatin1(line.mid(8).trimmed()));
    }

    static void report(const QWidget* window) {
        reportLoaded();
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

    // "shown TForm3: <caption>", then for a recorder "title TForm3 <title>",
    // "rows TForm3 <count>" and "row TForm3 <n>: <c1>|<c2>|<c3>" for each
    // row, for the approximation window "lines TForm2 <count>" and
    // "line TForm2 <n>: <text>" for each memo line.
    static void reportOtherWindows() {
        QWidgetList windows = QApplication::topLevelWidgets();
        std::sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
            return a->objectName() < b->objectName();
        });
        for (const QWidget* window : windows) {
            const QString name = window->objectName();
            if (!window->isVisible() || name == QLatin1String("TForm1"))
                continue;
            Say(QStringLiteral("shown %1: %2").arg(name, window->windowTitle()));
            if (const auto* grid = window->findChild<QAbstractItemView*>(QStringLiteral("tavke"))) {
                if (const auto* title = window->findChild<QLabel*>(QStringLiteral("title")))
                    Say(QStringLiteral("title %1 %2").arg(name, title->text()));
                const QAbstractItemModel* model = grid->model();
                Say(QStringLiteral("rows %1 %2").arg(name).arg(model->rowCount()));
                for (int row = 0; row < model->rowCount(); ++row) {
                    QStringList cells;
                    for (int column = 1; column < model->columnCount(); ++column)
                        cells << model->index(row, column).data().toString();
                    Say(QStringLiteral("row %1 %2: %3")
                            .arg(name)
                            .arg(row + 1)
                            .arg(cells.join('|')));
                }
            }
            if (auto* memo = window->findChild<QWidget*>(QStringLiteral("jieguocontent"))) {
                QAccessibleInterface* text = QAccessible::queryAccessibleInterface(memo);
                const QStringList lines =
                    text ? text->text(QAccessible::Value).split('\n') : QStringList();
                const bool empty = lines.size() == 1 && lines[0].isEmpty();
                Say(QStringLiteral("lines %1 %2").arg(name).arg(empty ? 0 : lines.size()));
                for (int line = 0; !empty && line < lines.size(); ++line)
                    Say(QStringLiteral("line %1 %2: %3").arg(name).arg(line + 1).arg(lines[line]));
            }
        }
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
