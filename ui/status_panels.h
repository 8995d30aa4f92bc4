// A status bar made of panels, each with a fixed width, its own alignment and
// a text; the last panel stretches to the bar's right edge. The recorder
// windows show their counts and widths in three of these (stat1..stat3).
#pragma once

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Panel> panels_;
};

}  // namespace radexo::ui
