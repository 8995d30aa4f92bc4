// Where windows, boxes and dialogs open: the windows of the files named at
// start beside the main window and each other, the picture beside the
// approximation window, each box on the window whose command raised it, and
// each file dialog in the folder its kind used last, in this run and the
// next. The screen is a wide one of known size whose windows have frames, so
// placement is checked as a desktop shows it.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "core/gbk_codec.h"
#include "support/ui_test.h"
#include "ui/approximation_picture_window.h"
#include "ui/approximation_window.h"
#include "ui/calculator_window.h"
#include "ui/platform.h"
#include "ui/print_commands.h"
#include "ui/window_place.h"

namespace radexo::ui::test {
namespace {

std::string RecordFile() {
    return Utf8ToGbk(
        "[main]\r\nTitle=表\r\nIntro=表\r\nRowCount=1\r\nHeight=214\r\nWidth=478\r\n"
        "DefaultRowHeight=20\r\ncolwidth0=30\r\ncolwidth1=120\r\ncolwidth2=120\r\n"
        "colwidth3=180\r\n[1]\r\n1=2\r\n2=10\r\n3=1024\r\n");
}

// Whether two frames stand side by side or one above the other, no further
// apart than the gap kept between placed windows.
bool Beside(const QRect& a, const QRect& b) {
    const QRect near = a.adjusted(-kWindowGap - 1, -kWindowGap - 1, kWindowGap + 1, kWindowGap + 1);
    return near.intersects(b) && !a.intersects(b);
}

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class WindowPlaceTest : public UiTest {
protected:
    void SetUp() override {
        // Each test keeps its settings in a folder of its own.
        ASSERT_TRUE(config_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_.path()));
        ReloadDialogFolders();
        UiTest::SetUp();
    }
    void TearDown() override {
        UiTest::TearDown();
        ReloadDialogFolders();
    }

    QString put(const QString& name, const std::string& bytes) {
        const QString path = dir_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
        return path;
    }
    static std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
    QString settingsFile() const { return config_.filePath(QStringLiteral("radexo/radexo.conf")); }
    // A new run of the program: its windows made again, its settings read again.
    void restart() {
        windows_.reset();
        ReloadDialogFolders();
        windows_ = std::make_unique<WindowSet>();
    }

    QTemporaryDir config_;
    QTemporaryDir dir_;
};

TEST_F(WindowPlaceTest, TheScreenIsWideAndWindowsHaveFrames) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(screen.size(), QSize(2560, 1440));
    windows().showMainWindow();
    EXPECT_NE(windows().form1()->frameGeometry(), windows().form1()->geometry());
}

// Three files, three windows: none covers the main window or another, and
// all are on the screen.
TEST_F(WindowPlaceTest, WindowsOfTheStartFilesStandBesideTheMainWindowAndEachOther) {
    windows().showMainWindow();
    const QPoint mainPlace = windows().form1()->pos();
    windows().openFiles({Bytes(put(QStringLiteral("a.cfini"), RecordFile())),
                         Bytes(put(QStringLiteral("b.kfini"), RecordFile())),
                         Bytes(put(QStringLiteral("c.rtresult"), "one\r\n"))});
    EXPECT_TRUE(platform_.takeBoxes().empty());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const std::vector<QWidget*> shown{windows().form1(), windows().form3(), windows().form4(),
                                      windows().form2()};
    for (size_t i = 0; i < shown.size(); ++i) {
        const QRect frame = shown[i]->frameGeometry();
        EXPECT_TRUE(shown[i]->isVisible());
        EXPECT_TRUE(screen.contains(frame)) << Describe(frame).toStdString();
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(frame.intersects(shown[j]->frameGeometry()))
                << shown[i]->objectName().toStdString() << " " << Describe(frame).toStdString()
                << " covers " << shown[j]->objectName().toStdString() << " "
                << Describe(shown[j]->frameGeometry()).toStdString();
    }
    // Each stands beside one placed before it.
    for (size_t i = 1; i < shown.size(); ++i) {
        bool beside = false;
        for (size_t j = 0; j < i; ++j)
            beside = beside || Beside(shown[i]->frameGeometry(), shown[j]->frameGeometry());
        EXPECT_TRUE(beside) << shown[i]->objectName().toStdString();
    }
    // The main window stays where it opened.
    EXPECT_EQ(windows().form1()->pos(), mainPlace);
}

// A second file for a window already open opens in it where it stands.
TEST_F(WindowPlaceTest, ASecondFileForAShownWindowLeavesItWhereItIs) {
    windows().showMainWindow();
    windows().openFiles({Bytes(put(QStringLiteral("a.cfini"), RecordFile()))});
    const QPoint first = windows().form3()->pos();
    windows().openFiles({Bytes(put(QStringLiteral("b.cfini"), RecordFile()))});
    EXPECT_EQ(windows().form3()->pos(), first);
}

TEST(PlaceBesideTest, RightThenLeftThenBelowThenAboveElseTheLeastCovered) {
    const QRect screen(0, 0, 1000, 800);
    const QRect middle(400, 350, 400, 200);  // 192 free on the right, 392 on the left
    const int gap = kWindowGap;
    EXPECT_EQ(PlaceBeside(screen, {middle}, QSize(150, 100)), QPoint(800 + gap, 350));
    EXPECT_EQ(PlaceBeside(screen, {middle}, QSize(250, 100)), QPoint(400 - gap - 250, 350));
    // The right taken already at the top of the side: its lower end.
    const QRect right(800 + gap, 350, 150, 90);
    EXPECT_EQ(PlaceBeside(screen, {middle, right}, QSize(150, 100)), QPoint(800 + gap, 450));
    // Too wide for either side: below, else above.
    EXPECT_EQ(PlaceBeside(screen, {middle}, QSize(400, 200)), QPoint(400, 550 + gap));
    EXPECT_EQ(PlaceBeside(screen, {middle}, QSize(400, 300)), QPoint(400, 350 - gap - 300));
    // Wider than the window it stands below, where the screen ends on the
    // right: pulled back onto the screen.
    EXPECT_EQ(PlaceBeside(QRect(0, 0, 850, 800), {middle}, QSize(480, 200)),
              QPoint(850 - 480, 550 + gap));
    // No room anywhere: on the screen, covering as little as it can.
    EXPECT_EQ(PlaceBeside(screen, {QRect(0, 0, 1000, 700)}, QSize(600, 300)), QPoint(0, 500));
    // A frame larger than the screen starts at its corner.
    EXPECT_EQ(PlaceBeside(screen, {middle}, QSize(1200, 900)), QPoint(0, 0));
}

TEST_F(WindowPlaceTest, ThePictureOpensBesideTheApproximationWindow) {
    TForm2* form2 = windows().form2();
    Activate(form2);
    RunApproximation(form2, QStringLiteral("2"), QStringLiteral("2"));
    command(form2, "showpicture");
    auto* picture = form2->findChild<ApproximationPictureWindow*>();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->isVisible());
    const QRect frame = picture->frameGeometry();
    EXPECT_TRUE(Beside(frame, form2->frameGeometry()))
        << Describe(frame).toStdString() << " " << Describe(form2->frameGeometry()).toStdString();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
        << Describe(frame).toStdString();
}

// Each box is parented on the window whose command raised it (so it opens
// centred on that window), not on the main window.
TEST_F(WindowPlaceTest, BoxesOpenOnTheWindowWhoseCommandRaisedThem) {
    Activate(windows().form1());
    RecorderWindow* recorder = windows().form3();
    Activate(recorder);
    platform_.answerSave(dir_.filePath(QStringLiteral("s.cfini")));
    command(recorder, "saving");
    auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("保存记录"));
    EXPECT_EQ(boxes[0].parent, recorder);

    // A dialog the recorder opened refuses its value: on the dialog.
    command(recorder, "settablewidth");
    QWidget* prompt = windows().existing(FormId::Form6);
    ASSERT_NE(prompt, nullptr);
    find(prompt, QStringLiteral("information"))->clear();
    Click(find<QPushButton>(prompt, QStringLiteral("ok")));
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("警告"));
    EXPECT_EQ(boxes[0].parent, prompt);

    TForm2* form2 = windows().form2();
    Activate(form2);
    platform_.answerSave(dir_.filePath(QStringLiteral("r.rtresult")));
    command(form2, "saving");
    boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("保存成功"));
    EXPECT_EQ(boxes[0].parent, form2);
}

// A record file named at start that the recorder refuses is said on the
// recorder, though the main window is the active one.
TEST_F(WindowPlaceTest, AStartFileThatFailsSaysSoOnItsWindow) {
    Activate(windows().form1());
    std::string tooMany = RecordFile();
    tooMany.replace(tooMany.find("RowCount=1"), 10, "RowCount=2000000000");
    windows().openFiles({Bytes(put(QStringLiteral("many.kfini"), tooMany))});
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].parent, windows().form4());
}

// Open and save dialogs of one kind share the folder used last; other kinds
// keep theirs; the folders outlive the run.
TEST_F(WindowPlaceTest, DialogsStartInTheFolderTheirKindUsedLast) {
    const QString records = QFileInfo(put(QStringLiteral("records/a.cfini"), RecordFile())).path();
    const QString results = QFileInfo(put(QStringLiteral("results/x"), "")).path();
    RecorderWindow* power = windows().form3();
    Activate(power);
    platform_.answerOpen(records + QStringLiteral("/a.cfini"));
    command(power, "reading");
    platform_.answerSave(std::nullopt);
    command(power, "saving");
    TForm2* form2 = windows().form2();
    Activate(form2);
    platform_.answerSave(results + QStringLiteral("/r.rtresult"));
    command(form2, "saving");
    platform_.takeBoxes();
    platform_.answerOpen(std::nullopt);
    command(form2, "reading");
    Activate(windows().form4());
    platform_.answerOpen(std::nullopt);
    command(windows().form4(), "reading");

    const std::vector<RecordedDialog> asked = platform_.dialogs();
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].startFolder, QString());  // nothing used yet
    EXPECT_EQ(asked[1].startFolder, records);    // the power recorder's save
    EXPECT_EQ(asked[2].startFolder, QString());  // the first result file
    EXPECT_EQ(asked[3].startFolder, results);
    EXPECT_EQ(asked[4].startFolder, QString());  // the root recorder's own kind
    EXPECT_TRUE(QFile::exists(settingsFile()));

    // The next run starts where this one left off.
    restart();
    Activate(windows().form2());
    platform_.answerOpen(std::nullopt);
    command(windows().form2(), "adding");
    Activate(windows().form3());
    platform_.answerOpen(std::nullopt);
    command(windows().form3(), "reading");
    ASSERT_EQ(platform_.dialogs().size(), 7u);
    EXPECT_EQ(platform_.dialogs()[5].startFolder, results);
    EXPECT_EQ(platform_.dialogs()[6].startFolder, records);

    // A folder removed since is not offered.
    ASSERT_TRUE(QDir(results).removeRecursively());
    platform_.answerOpen(std::nullopt);
    command(windows().form2(), "reading");
    EXPECT_EQ(platform_.dialogs().back().startFolder, QString());
}

// Each kind of file keeps its own folder: the kind is the first extension of
// the dialog's filter unless the dialog names one.
TEST(DialogFolderKindTest, TheFirstExtensionOfTheFilterNamesTheKind) {
    const struct {
        QString filter;
        QString kind;
    } cases[] = {
        {QStringLiteral("乘方记录文件(*.cfini)|*.cfini|数据文件(*.ini)|*.ini"), "cfini"},
        {QStringLiteral("开方记录文件(*.kfini)|*.kfini|配置文件(*.ini)|*.ini"), "kfini"},
        {QStringLiteral("求根结果文件(*.rtresult)|*.rtresult|文本文件(*.txt)|*.txt"), "rtresult"},
        {QStringLiteral("CSV文件(*.csv)|*.csv"), "csv"},
        {PdfFileDialog().filter, "pdf"},
        {QStringLiteral("PNG图片(*.png)|*.png|SVG图片(*.svg)|*.svg"), "png"},
        {QStringLiteral("图片(*.PNG;*.jpg)|*.PNG;*.jpg"), "png"},
        {QString(), ""},
    };
    for (const auto& c : cases) {
        FileDialog dialog;
        dialog.filter = c.filter;
        EXPECT_EQ(DialogFolderKind(dialog), c.kind) << c.filter.toStdString();
    }
    FileDialog named;
    named.filter = cases[0].filter;
    named.folderKind = QStringLiteral("records");
    EXPECT_EQ(DialogFolderKind(named), QStringLiteral("records"));
}

// Settings that cannot be read or written cost the remembered folders and
// nothing else: the dialogs work and remember for the run.
TEST_F(WindowPlaceTest, BadSettingsFilesLoseOnlyTheFolders) {
    const QString folder = QFileInfo(put(QStringLiteral("f/x"), "")).path();
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    static const char kGarbage[] = "\x00\xff[DialogFolders\n=\n\x01\x02rtresult=\"";
    const struct {
        const char* what;
        std::function<void(const QString& file)> spoil;
    } cases[] = {
        {"garbage",
         [&write](const QString& file) {
             write(file, QByteArray(kGarbage, sizeof kGarbage - 1) + QByteArray(5000, '\xfe'));
         }},
        {"a folder where the file goes", [](const QString& file) { QDir().mkpath(file); }},
        {"a relative path",
         [&write](const QString& file) {
             write(file, "[DialogFolders]\nrtresult=relative/folder\n");
         }},
        {"a file where the settings folder goes",
         [&write](const QString& file) { write(QFileInfo(file).path(), "x"); }},
    };
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a run of its own with its own settings.
        windows_.reset();
        ReloadDialogFolders();
        const QString home = config_.filePath(QString::number(++run));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
        const QString file = home + QStringLiteral("/radexo/radexo.conf");
        QDir().mkpath(home + (run == 4 ? QString() : QStringLiteral("/radexo")));
        c.spoil(file);
        windows_ = std::make_unique<WindowSet>();
        TForm2* form2 = windows().form2();
        Activate(form2);
        platform_.answerOpen(std::nullopt);
        command(form2, "reading");
        EXPECT_EQ(platform_.dialogs().back().startFolder, QString());
        platform_.answerSave(folder + QStringLiteral("/r.rtresult"));
        command(form2, "saving");
        EXPECT_EQ(platform_.takeBoxes().size(), 1u);
        platform_.answerOpen(std::nullopt);
        command(form2, "reading");
        EXPECT_EQ(platform_.dialogs().back().startFolder, folder);
    }
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    // A wide screen whose windows have frames, as a desktop's have.
    static QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screen.json"));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(R"({"windowFrameMargins": true, "screens": [{"name": "wide", "x": 0, "y": 0,
                     "width": 2560, "height": 1440, "logicalDpi": 96, "logicalBaseDpi": 96,
                     "dpr": 1}]})");
    out.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    return radexo::ui::test::RunUiTests(argc, argv);
}
