/*
 * Paints a row of framed panels and exposes them to accessibility tools. panelRect is the single
 * source of geometry: painting, text fitting and the accessible children all use it, and the last
 * panel takes whatever width remains. Text changes go through setPanels or setPanelText, which
 * repaint and, when accessibility is active, raise a name-changed event on the bar. A factory
 * installed once per process makes Qt build a StatusBarAccessible for each bar, and that object
 * creates and registers the per-panel interfaces lazily.
 */
#include "ui/status_panels.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <mutex>

namespace radexo::ui {

namespace {

// The number of pixels trimmed off each cell's top and right before its frame is drawn; the left
// edge is not trimmed.
constexpr int kPanelGap = 2;
// The text's room inside the frame: a QRect's right() is its last pixel, and
// text drawn up to it may shade the pixel after it, so the right margin is a
// pixel wider for the same clear pixel on both sides.
constexpr int kTextMargin = 2;

// What a screen reader sees: a status bar named by its texts, with one
// child a panel, each named by its own text.
class PanelAccessible : public QAccessibleInterface {
public:
    // A panel is identified only by its index and read through the bar, so it follows later text
    // changes. bar_ is a QPointer, so once the bar is destroyed it reads as null and isValid
    // returns false.
    PanelAccessible(StatusPanels* bar, int panel) : bar_(bar), panel_(panel) {}
    bool isValid() const override { return bar_ && panel_ < bar_->panelCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        // Only the Name text is given, and it is trimmed so that padding blanks are not read out.
        return t == QAccessible::Name && isValid() ? bar_->panelText(panel_).trimmed() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = bar_->panelRect(panel_);
        // Accessible rects are in screen coordinates, so the panel's top-left is mapped to global.
        return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        // Follows the bar's visibility; with no bar, the panel counts as invisible.
        s.invisible = !bar_ || !bar_->isVisible();
        return s;
    }

private:
    QPointer<StatusPanels> bar_;
    int panel_;
};

// ids_ is mutable because children are created and registered inside the const child(). The
// destructor deletes every registered child.
class StatusBarAccessible : public QAccessibleWidget {
public:
    explicit StatusBarAccessible(StatusPanels* bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    ~StatusBarAccessible() override {
        for (QAccessible::Id id : ids_)
            QAccessible::deleteAccessibleInterface(id);
    }
    StatusPanels* bar() const { return static_cast<StatusPanels*>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return bar()->joinedText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return bar()->panelCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Children are made in index order up to the one requested. For example, asking for child
        // 2 when none exist registers panels 0, 1 and 2, so ids_[i] always belongs to panel i.
        while (static_cast<int>(ids_.size()) <= index) {
            auto* panel = new PanelAccessible(bar(), static_cast<int>(ids_.size()));
            ids_.push_back(QAccessible::registerAccessibleInterface(panel));
        }
        return QAccessible::accessibleInterface(ids_[static_cast<size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (size_t i = 0; i < ids_.size(); ++i)
            if (QAccessible::accessibleInterface(ids_[i]) == child)
                return static_cast<int>(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Qt passes global coordinates, so they are mapped into the bar before being tested
        // against each panelRect.
        const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
        for (int i = 0; i < childCount(); ++i)
            if (bar()->panelRect(i).contains(at))
                return child(i);
        return nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> ids_;
};

// Answers only for StatusPanels widgets; returning nullptr for anything else leaves the object to
// Qt's other factories.
QAccessibleInterface* StatusBarFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(StatusPanels::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new StatusBarAccessible(static_cast<StatusPanels*>(object));
    return nullptr;
}

}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
    // The factory is installed with the first bar constructed and serves every bar after it.
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(StatusBarFactory); });
    // Auto-fill paints the palette background, so paintEvent draws only the frames and texts.
    setAutoFillBackground(true);
}

void StatusPanels::setPanels(std::vector<Panel> panels) {
    panels_ = std::move(panels);
    update();
    // The whole bar is repainted because the widths may have changed as well as the texts.
    textsChanged();
}

QString StatusPanels::joinedText() const {
    QStringList texts;
    for (const Panel& p : panels_)
        if (!p.text.trimmed().isEmpty())
            texts << p.text.trimmed();
    return texts.join(QLatin1Char(' '));
}

void StatusPanels::textsChanged() {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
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
    // When the text is unchanged, the method returns early with no repaint and no accessibility
    // event.
    if (stored == text)
        return;
    stored = text;
    update(panelRect(panel));
    textsChanged();
}

int StatusPanels::panelWidth(int panel) const {
    if (panel < 0 || panel >= panelCount())
        return 0;
    return panels_[static_cast<size_t>(panel)].width;
}

// The left edge is the sum of the earlier widths. Example: with widths 50, 80 and 60 in a 300-wide
// bar, panel 1 is at x=50 with width 80; panel 2 is at x=130 and stretched to 170, so its stored
// 60 is ignored. If the earlier panels already fill the bar, the last one gets width 0.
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
        // Every panel's frame ends a gap before the next panel, the last
        // one's before the bar's right edge, so that it never runs into the
        // window's own edge.
        const QRect cell = panelRect(i).adjusted(0, kPanelGap, -kPanelGap, 0);
        // A cell left with no width after the gap is skipped, for example a last panel squeezed
        // down to 2 pixels or less.
        if (cell.width() <= 0)
            continue;
        frame.rect = cell;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        const Panel& p = panels_[static_cast<size_t>(i)];
        const Shown shown = shownText(i);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(shown.font);
        // The panel's horizontal alignment is combined with vertical centring, and the text is
        // drawn on a single line.
        painter.drawText(shown.room,
                         static_cast<int>(p.alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         shown.text);
    }
}

StatusPanels::Shown StatusPanels::shownText(int panel) const {
    if (panel < 0 || panel >= panelCount())
        return {};
    const QRect cell = panelRect(panel).adjusted(0, kPanelGap, -kPanelGap, 0);
    // The room is the cell less 2 pixels on the left and 3 on the right. Example: an 80-wide panel
    // gives a 78-wide cell and 73 pixels of room.
    Shown shown{cell.adjusted(kTextMargin, 0, -kTextMargin - 1, 0), panelText(panel), font()};
    if (QFontMetrics(shown.font).horizontalAdvance(shown.text) <= shown.room.width())
        return shown;
    // A text that does not fit gives up its outer blanks, then takes a
    // smaller size of its face, before it is cut; it keeps its margins, so
    // that it never touches the frame.
    shown.text = shown.text.trimmed();
    // Shrinks the pixel size when the font has one; otherwise it shrinks the point size.
    const qreal size = font().pixelSize() > 0 ? font().pixelSize() : font().pointSizeF();
    // Tries scales of 1.0, 0.95, 0.9, 0.85 and 0.8, with the epsilon keeping 0.8 despite
    // floating-point drift, and stops at the first size that fits. If none fits, the 0.8 size is
    // kept and the text is cut at the room when drawn. Example: a 12-pixel font is tried at 12,
    // 11, 11, 10 and 10 pixels. The first pass, at 1.0, also tests the trimmed text.
    for (qreal scale = 1.0; scale >= 0.8 - 1e-9; scale -= 0.05) {
        QFont smaller = font();
        if (font().pixelSize() > 0)
            smaller.setPixelSize(std::max(1, qRound(size * scale)));
        else
            smaller.setPointSizeF(size * scale);
        shown.font = smaller;
        if (QFontMetrics(smaller).horizontalAdvance(shown.text) <= shown.room.width())
            break;
    }
    return shown;
}

}  // namespace radexo::ui
