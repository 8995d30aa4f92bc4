#include "ui/status_panels.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace radexo::ui {

namespace {

constexpr int kPanelGap = 2;
constexpr int kTextMargin = 2;

}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
}

void StatusPanels::setPanels(std::vector<Panel> panels) {
    panels_ = std::move(panels);
    update();
}

QString StatusPanels::panelText(int panel) const {
    if (panel < 0 || panel >= panelCount())
        return {};
    return panels_[static_cast<size_t>(panel)].text;
}

void StatusPanels::setPanelText(int panel, const QString& text) {
    if (panel < 0 || panel >= panelCount())
        return;
    QString& stored = panels_[static_cast<size_t>(panel)].text;
    if (stored == text)
        return;
    stored = text;
    update(panelRect(panel));
}

int StatusPanels::panelWidth(int panel) const {
    if (panel < 0 || panel >= panelCount())
        return 0;
    return panels_[static_cast<size_t>(panel)].width;
}

QRect StatusPanels::panelRect(int panel) const {
    int left = 0;
    for (int i = 0; i < panel; ++i)
        left += panelWidth(i);
    const int width =
        panel + 1 == panelCount() ? std::max(0, this->width() - left) : panelWidth(panel);
    return QRect(left, 0, width, height());
}

void StatusPanels::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    for (int i = 0; i < panelCount(); ++i) {
        // The last panel reaches the bar's right edge.
        const int rightGap = i + 1 == panelCount() ? 0 : kPanelGap;
        const QRect cell = panelRect(i).adjusted(0, kPanelGap, -rightGap, 0);
        if (cell.width() <= 0)
            continue;
        frame.rect = cell;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        const Panel& p = panels_[static_cast<size_t>(i)];
        painter.setPen(palette().color(QPalette::WindowText));
        // A text that does not fit gives up its margins and its outer blanks
        // before it is cut.
        QRect room = cell.adjusted(kTextMargin, 0, -kTextMargin, 0);
        QString shown = p.text;
        if (fontMetrics().horizontalAdvance(shown) > room.width()) {
            room = cell.adjusted(1, 0, -1, 0);
            shown = shown.trimmed();
        }
        painter.drawText(
            room, static_cast<int>(p.alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    }
}

}  // namespace radexo::ui
