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

#include "support/ui_test.h"
#include "ui/approximation_picture_window.h"
#include "ui/approximation_window.h"
#include "ui/result_memo_view.h"
#include "ui/utf8.h"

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

    // The text alternatives of the picture's rows, in order.
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (int i = 1;; ++i) {
            auto* row =
                picture()->view()->findChild<QLabel*>(QStringLiteral("picturerow%1").arg(i));
            if (!row)
                return names;
            names.push_back(ToUtf8(row->accessibleName()));
        }
    }

    // The memo's lines at `indexes`, each with its "→" left off: how the
    // picture's rows should read.
    std::vector<std::string> memoLines(std::initializer_list<size_t> indexes) {
        const auto lines = form2_->memoLines().ToVector();
        std::vector<std::string> out;
        for (size_t i : indexes) {
            std::string line = lines.at(i);
            if (line.starts_with("→"))
                line.erase(0, std::string("→").size());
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

    // The last run: cube root of 10, rows reading as its memo lines.
    // Lines 12..17: asterisks, equation, three steps, the approximation.
    EXPECT_EQ(rowNames(), memoLines({14, 15, 16}));
    EXPECT_EQ(rowNames().size(), 3u);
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
    EXPECT_EQ(rowNames(), memoLines({3, 4, 5, 8, 9, 10}));
    EXPECT_TRUE(hasText("如果x为负数："));
    EXPECT_TRUE(hasText("因此x大约是-1.41或-1.42。"));

    // A new run goes back to the last run; clearing leaves nothing to draw.
    run(QStringLiteral("3"), QStringLiteral("2"));
    EXPECT_EQ(rowNames(), memoLines({21, 22, 23, 26, 27, 28}));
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
    EXPECT_EQ(rowNames(), memoLines({3, 4, 7, 8}));
    ASSERT_EQ(rowNames().size(), 4u);
    EXPECT_EQ(rowNames()[0], "因为0.7^(-2)=2.04081632653061>2，0.8^(-2)=1.5625<2，所以0.7<x<0.8。");
    EXPECT_EQ(rowNames()[3],
              "又因为(-0.7)^-2=2.04081632653061>2，(-0.71)^-2=1.98373338623289<2，"
              "所以-0.7>x>-0.71。");
    for (const char* label : {"0.7", "0.8", "0.71", "-0.7", "-0.71", "因此x大约是-0.7或-0.71。"})
        EXPECT_TRUE(hasText(label)) << label;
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
