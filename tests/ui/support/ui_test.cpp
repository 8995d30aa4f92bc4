/*
 * Sets up the process environment before the QApplication exists and then runs every test. Each
 * test gets a fresh WindowSet, and teardown checks the scripted platform before destroying the
 * windows. The helpers drive widgets through QTest or QAction and call Settle after each step, so
 * effects are visible when they return.
 */
#include "support/ui_test.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "ui/application.h"
#include "ui/window_style.h"

namespace radexo::ui::test {

int RunUiTests(int argc, char** argv) {
    // The platform is set only if none is chosen, which keeps an offscreen configfile that a
    // test's main has set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Whatever Qt records for the user (the file dialogs' last folder, caches)
    // goes to a scratch folder that goes away with the test program, so the
    // suite leaves the machine's home as it found it.
    QTemporaryDir home;
    // If the scratch folder cannot be made, the XDG variables keep their old values.
    if (home.isValid()) {
        for (const char* name :
             {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            qputenv(name,
                    QFile::encodeName(home.path() + QLatin1Char('/') + QString::fromLatin1(name)));
    }
    ::testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest runs first and strips its own flags, so QApplication sees only the rest.
    QApplication app(argc, argv);
    SetUpApplication(app);
    return RUN_ALL_TESTS();
}

void UiTest::SetUp() {
    windows_ = std::make_unique<WindowSet>();
}

// Pending events are settled first so that any box they raise is counted before the check. The
// check runs while the windows still exist, and the last Settle runs the deferred deletions left
// by destroying them.
void UiTest::TearDown() {
    Settle();
    platform_.verifyAllTaken();
    windows_.reset();
    Settle();
}

void UiTest::Settle() {
    // Deferred deletions included; a few rounds deliver events posted while
    // delivering others.
    for (int i = 0; i < 4; ++i) {
        // processEvents alone leaves objects passed to deleteLater alive here, so those deletions
        // are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

void UiTest::command(QWidget* window, const char* name) {
    auto* action = window->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name;
    action->trigger();
    Settle();
}

void UiTest::Activate(QWidget* window) {
    ShowAndRaise(window);
    // Activation arrives asynchronously, so events are pumped for at most 100 rounds before the
    // assertion.
    for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window)
        << window->objectName().toStdString() << " did not become active";
}

void UiTest::Click(QWidget* widget) {
    // The click lands 4 pixels in from the corner, which hits even small widgets.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    Settle();
}

void UiTest::Press(QWidget* window, int key, Qt::KeyboardModifiers mods) {
    // With nothing focused, the key goes to the window.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, Qt::Key(key), mods);
    Settle();
}

void UiTest::RunApproximation(QWidget* form2, const QString& radicand, const QString& index,
                              const QString* bound) {
    for (auto [name, text] : {std::pair{QStringLiteral("xextracted"), radicand},
                              std::pair{QStringLiteral("xtime"), index}}) {
        auto* field = form2->findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        Click(field);
        field->selectAll();
        // Backspace over the selection empties the field as typing would, so the change signals
        // fire key by key.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // The bound is set without typing.
    if (bound)
        form2->findChild<QLineEdit*>(QStringLiteral("xnumber"))->setText(*bound);
    auto* start = form2->findChild<QPushButton*>(QStringLiteral("gotoroot"));
    ASSERT_NE(start, nullptr);
    Click(start);
}

}  // namespace radexo::ui::test
