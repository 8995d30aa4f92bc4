// The picture of an approximation (逼近图示): opened from the window's menu, it
// draws the last run or the run around the memo's caret, follows the memo,
// says why a refused run has no picture, and saves PNG and SVG files.
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include <QFontMetricsF>
#include <functional>
#include "core/root_approximation.h"
#include "support/ui_test.h"
#include "ui/approximation_picture_window.h"
#include "ui/approximation_window.h"
#include "ui/result_memo_view.h"
#include "ui/utf8.h"
#include "ui/window_style.h"

namespace radexo::ui::test {
namespace {

class ApproximationPictureTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(dir_.isValid());
        form2_ = windows().form2();
        Activate(form2_);
    }

    void run(const QString& radicand, const QString& index) {
        RunApproximation(form2_, radicand, index);
        Settle();
    }

    ApproximationPictureWindow* picture() {
        return form2_->findChild<ApproximationPictureWindow*>(
            QStringLiteral("ApproximationPictureWindow"));
    }

    // What a screen reader hears of the picture: the names of the texts
    // inside the picture's view, in order, as its accessible interface gives
    // them.
    std::vector<std::string> rowNames() {
        QAccessible::setActive(true);
        std::vector<std::string> names;
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(picture()->view());
        if (!view)
            return names;
        for (int i = 0; i < view->childCount(); ++i) {
            QAccessibleInterface* child = view->child(i);
            if (child && child->role() == QAccessible::StaticText && !child->state().invisible)
                names.push_back(ToUtf8(child->text(QAccessible::Name)));
        }
        return names;
    }

    // The memo's lines from `first` to `last` as the memo prints them (the
    // equation's line feed is where its line ends): how the picture should
    // read.
    std::vector<std::string> memoLines(size_t first, size_t last) {
        const auto lines = form2_->memoLines().ToVector();
        std::vector<std::string> out;
        for (size_t i = first; i <= last; ++i) {
            std::string line = lines.at(i);
            if (line.ends_with('\n'))
                line.pop_back();
            out.push_back(line);
        }
        return out;
    }

    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const PictureShape& s : picture()->view()->layout().shapes) {
            if (s.kind == PictureShape::Kind::Text)
                out.push_back(s.text);
        }
        return out;
    }

    bool hasText(const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    QTemporaryDir dir_;
    TForm2* form2_ = nullptr;
};

TEST_F(ApproximationPictureTest, DrawsTheLastRunAndFollowsTheMemo) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    run(QStringLiteral("10"), QStringLiteral("3"));
    ASSERT_EQ(form2_->memoLines().size(), 18u);  // 12 lines, then 6
    Press(form2_, Qt::Key_F9);
    ASSERT_NE(picture(), nullptr);
    ASSERT_TRUE(picture()->isVisible());
    EXPECT_EQ(picture()->windowTitle(), QStringLiteral("逼近图示"));

    // The last run: cube root of 10, every line drawn reading as the memo
    // prints it. Lines 12..17: asterisks, equation, three steps, the
    // approximation.
    EXPECT_EQ(rowNames(), memoLines(13, 17));
    EXPECT_EQ(rowNames().size(), 5u);
    EXPECT_EQ(rowNames().back(), "因此x大约是2.15或2.16。");
    for (const char* label : {"2", "3", "2.15", "2.16", "×100", "因此x大约是2.15或2.16。"})
        EXPECT_TRUE(hasText(label)) << label;
    // The intervals are painted: the band's fill is on screen.
    const QImage shown = picture()->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb band = QColor(QString::fromLatin1(kBandFill)).rgb();
    bool bandPainted = false;
    for (int y = 0; y < shown.height() && !bandPainted; ++y)
        for (int x = 0; x < shown.width() && !bandPainted; ++x)
            bandPainted = shown.pixel(x, y) == band;
    EXPECT_TRUE(bandPainted);

    // The user puts the caret in the first run: its picture, both halves.
    auto* memo = form2_->findChild<ResultMemoView*>(QStringLiteral("jieguocontent"));
    const qint64 inFirst = memo->lineStartOffset(4);
    memo->setSelectionOffsets(inFirst, inFirst);
    Settle();
    EXPECT_EQ(rowNames(), memoLines(1, 11));
    EXPECT_TRUE(hasText("如果x为负数："));
    EXPECT_TRUE(hasText("因此x大约是-1.41或-1.42。"));

    // A new run goes back to the last run; clearing leaves nothing to draw.
    run(QStringLiteral("3"), QStringLiteral("2"));
    EXPECT_EQ(rowNames(), memoLines(19, 29));
    Activate(form2_);
    Press(form2_, Qt::Key_F4);
    Settle();
    EXPECT_TRUE(rowNames().empty());
    EXPECT_EQ(picture()->note()->text(), QStringLiteral("求根结果中没有求根步骤。"));

    // Closing only hides it; F9 brings it back.
    picture()->close();
    EXPECT_FALSE(picture()->isVisible());
    Activate(form2_);
    Press(form2_, Qt::Key_F9);
    EXPECT_TRUE(picture()->isVisible());
}

TEST_F(ApproximationPictureTest, ANegativeIndexReadsWithItsRelationsTurnedRound) {
    // Under a negative index the lower candidate's power is the greater: the
    // memo says so, and the rows and their text alternatives read as the
    // memo does.
    run(QStringLiteral("2"), QStringLiteral("-2"));
    Press(form2_, Qt::Key_F9);
    ASSERT_NE(picture(), nullptr);
    EXPECT_EQ(rowNames(), memoLines(1, 9));
    ASSERT_EQ(rowNames().size(), 9u);
    EXPECT_EQ(rowNames()[2],
              "→因为0.7^(-2)=2.04081632653061>2，0.8^(-2)=1.5625<2，所以0.7<x<0.8。");
    EXPECT_EQ(rowNames()[7],
              "→又因为(-0.7)^-2=2.04081632653061>2，(-0.71)^-2=1.98373338623289<2，"
              "所以-0.7>x>-0.71。");
    for (const char* label : {"0.7", "0.8", "0.71", "-0.7", "-0.71", "因此x大约是-0.7或-0.71。"})
        EXPECT_TRUE(hasText(label)) << label;
}

TEST_F(ApproximationPictureTest, ScreenReadersMeetAWindowOfItsOwn) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    Press(form2_, Qt::Key_F9);
    QAccessible::setActive(true);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(picture());
    ASSERT_NE(window, nullptr);
    // A frame, as the approximation window is, named by its title.
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->role(), QAccessible::queryAccessibleInterface(form2_)->role());
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("逼近图示"));
    // The picture's texts are reached from it.
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(picture()->view());
    ASSERT_NE(view, nullptr);
    const std::function<bool(QAccessibleInterface*)> reaches = [&](QAccessibleInterface* from) {
        for (int i = 0; from && i < from->childCount(); ++i)
            if (from->child(i) == view || reaches(from->child(i)))
                return true;
        return false;
    };
    EXPECT_TRUE(reaches(window));
    // Every line of the run but its asterisks, the last approximation too.
    EXPECT_EQ(rowNames(), memoLines(1, 11));
    EXPECT_EQ(rowNames().back(), "→因此x大约是-1.41或-1.42。");
}

TEST_F(ApproximationPictureTest, TheWidthFieldSaysItIsTheSavedPicturesWidth) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    Press(form2_, Qt::Key_F9);
    auto* width = find<QSpinBox>(picture(), QStringLiteral("picturewidth"));
    auto* note = find<QLabel>(picture(), QStringLiteral("picturewidthnote"));
    EXPECT_EQ(note->text(), QStringLiteral("（只用于保存的图片）"));
    EXPECT_TRUE(note->isVisible());
    // Beside the field, on its line, and read out with it.
    EXPECT_GT(note->geometry().left(), width->geometry().right());
    EXPECT_LT(note->geometry().left() - width->geometry().right(), 40);
    EXPECT_TRUE(note->geometry().intersects(
        QRect(0, width->geometry().top(), picture()->width(), width->height())));
    EXPECT_EQ(width->accessibleDescription(), note->text());
    // And it is so: the picture on screen keeps the window's width.
    const int shown = picture()->view()->width();
    width->setValue(1500);
    Settle();
    EXPECT_EQ(picture()->view()->width(), shown);
}

// The layout makes room for each text by its own measure of the font: the
// font the picture is drawn in never needs more.
TEST_F(ApproximationPictureTest, TextsTakeNoMoreRoomThanTheLayoutGivesThem) {
    const QFontMetricsF plain(DesignFont(kSansFont, int(kPictureFontPixels)));
    const QFontMetricsF bold(DesignFont(kSansFont, int(kPictureFontPixels), true));
    for (const char* radicand : {"2", "-0.0000123456789", "98765.4321"}) {
        const RootOutcome outcome = ApproximateRoot(radicand, "3", "1e-15");
        const PictureLayout layout =
            LayOutPicture(PictureOfBlock(ResultLines(outcome.lines), 0, outcome.lines.size()), 760);
        for (const PictureShape& s : layout.shapes) {
            if (s.kind != PictureShape::Kind::Text)
                continue;
            const bool heading = s.tone == PictureShape::Tone::Heading;
            const QFontMetricsF& metrics = heading ? bold : plain;
            const QString text = ToQString(s.text);
            EXPECT_LE(metrics.horizontalAdvance(text), PictureTextWidth(s.text, heading)) << s.text;
            const QRectF ink = metrics.tightBoundingRect(text);
            EXPECT_GE(ink.top(), -kPictureAscent) << s.text;
            EXPECT_LE(ink.bottom(), kPictureDescent) << s.text;
        }
    }
}

TEST_F(ApproximationPictureTest, ARefusedRunSaysWhyAndDrawsNothing) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    Press(form2_, Qt::Key_F9);
    run(QStringLiteral("4"), QStringLiteral("2"));
    const auto boxes = platform_.takeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(rowNames().empty());
    EXPECT_EQ(picture()->note()->text(),
              QStringLiteral("上次求根未进行：此开方根为有理数，不可进行无限逼近求根！"));
    EXPECT_FALSE(find<QPushButton>(picture(), QStringLiteral("savepicture"))->isEnabled());
}

TEST_F(ApproximationPictureTest, SavesPngAndSvgAtThePickedWidth) {
    run(QStringLiteral("2"), QStringLiteral("2"));
    Press(form2_, Qt::Key_F9);
    find<QSpinBox>(picture(), QStringLiteral("picturewidth"))->setValue(1200);
    auto* save = find<QPushButton>(picture(), QStringLiteral("savepicture"));

    const QString png = dir_.filePath(QStringLiteral("图示.png"));
    platform_.answerSave(png);
    Click(save);
    ASSERT_EQ(platform_.takeBoxes().size(), 1u);
    QImage image(png, "PNG");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1200);

    const QString svg = dir_.filePath(QStringLiteral("图示.svg"));
    platform_.answerSave(svg);
    Click(save);
    ASSERT_EQ(platform_.takeBoxes().size(), 1u);
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml"));
    EXPECT_TRUE(bytes.contains("width=\"1200.00\""));
    EXPECT_TRUE(bytes.contains(QStringLiteral("因此x大约是1.41或1.42。").toUtf8()));
}

}  // namespace
}  // namespace radexo::ui::test

int main(int argc, char** argv) {
    return radexo::ui::test::RunUiTests(argc, argv);
}
