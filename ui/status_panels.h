// A status bar made of panels, each with a fixed width, its own alignment and
// a text; the last panel stretches to the bar's right edge. The recorder
// windows show their counts and widths in three of these (stat1..stat3).
// A text too wide for its panel is drawn in a smaller size of the same face
// (down to four fifths) before it is cut. Screen readers see a status bar
// named by its panels' texts, and one child per panel.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

namespace radexo::ui {

class StatusPanels : public QWidget {
    Q_OBJECT
public:
    struct Panel {
        int width = 50;
        Qt::Alignment alignment = Qt::AlignLeft;
        QString text;
    };

    explicit StatusPanels(QWidget* parent = nullptr);

    void setPanels(std::vector<Panel> panels);
    int panelCount() const { return static_cast<int>(panels_.size()); }
    // Out-of-range panels read as empty and are not written.
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    int panelWidth(int panel) const;
    // Where the panel is drawn, the last one stretched to the right edge.
    QRect panelRect(int panel) const;
    // The room for the panel's text, the text as drawn and the font drawn in.
    struct Shown {
        QRect room;
        QString text;
        QFont font;
    };
    Shown shownText(int panel) const;
    // The panels' texts that are not blank, joined by blanks.
    QString joinedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void textsChanged();

    std::vector<Panel> panels_;
};

}  // namespace radexo::ui
