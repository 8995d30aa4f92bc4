// What the program loads to show its main window: no image-format plugin and
// no Qt SVG, which the style would otherwise load to read its own small
// pictures by file name (the group boxes' frames, the menu bar's overflow
// button).
#include <QFile>
#include <QTest>

#include "support/ui_test.h"
#include "ui/calculator_window.h"

namespace radexo::ui::test {
namespace {

class StartTest : public UiTest {};

TEST_F(StartTest, TheMainWindowDrawsWithoutLoadingImagePlugins) {
    Activate(windows().form1());
    windows().form1()->grab();
    Settle();

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray loaded = maps.readAll();
    EXPECT_FALSE(loaded.contains("/imageformats/"));
    EXPECT_FALSE(loaded.contains("libQt6Svg"));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
