#include "ui/window_place.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <limits>

namespace radexo::ui {

namespace {

int Clamp(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}

// How much of the frames at `place` covers, gaps included.
qint64 Covered(const QRect& place, const QList<QRect>& taken) {
    qint64 area = 0;
    for (const QRect& other : taken) {
        const QRect common =
            place.intersected(other.adjusted(-kWindowGap, -kWindowGap, kWindowGap, kWindowGap));
        if (!common.isEmpty())
            area += qint64{common.width()} * common.height();
    }
    return area;
}

}  // namespace

QPoint PlaceBeside(const QRect& screen, const QList<QRect>& taken, const QSize& size) {
    const int lastLeft = screen.right() + 1 - size.width();
    const int lastTop = screen.bottom() + 1 - size.height();
    QList<QPoint> candidates;
    for (const QRect& other : taken) {
        // Beside a side, flush with either end of it.
        const int right = other.right() + 1 + kWindowGap;
        const int left = other.left() - kWindowGap - size.width();
        const int below = other.bottom() + 1 + kWindowGap;
        const int above = other.top() - kWindowGap - size.height();
        const int top = other.top();
        const int bottom = other.bottom() + 1 - size.height();
        const int leftEdge = other.left();
        const int rightEdge = other.right() + 1 - size.width();
        candidates << QPoint(right, top) << QPoint(right, bottom) << QPoint(left, top)
                   << QPoint(left, bottom) << QPoint(leftEdge, below) << QPoint(rightEdge, below)
                   << QPoint(leftEdge, above) << QPoint(rightEdge, above);
    }
    QPoint best = screen.topLeft();
    qint64 bestCover = std::numeric_limits<qint64>::max();
    for (const QPoint& candidate : candidates) {
        // A frame that would leave the screen is pulled back onto it; the
        // cover then says what that costs.
        const QPoint place(Clamp(candidate.x(), screen.left(), lastLeft),
                           Clamp(candidate.y(), screen.top(), lastTop));
        const qint64 cover = Covered(QRect(place, size), taken);
        if (cover < bestCover) {
            best = place;
            bestCover = cover;
        }
        if (cover == 0)
            break;
    }
    return best;
}

void PlaceBeside(QWidget* window, const QList<const QWidget*>& others) {
    QList<const QWidget*> shown;
    for (const QWidget* other : others)
        if (other && other->isVisible())
            shown << other;
    if (shown.isEmpty())
        return;
    // The frame around a client area, as the others show it. Before the
    // event loop has run, a window manager has not told it yet: a title bar
    // is assumed then (the offscreen platform's windows have none unless it
    // is told to give them frames).
    const QRect outer = shown.front()->frameGeometry();
    const QRect inner = shown.front()->geometry();
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.isNull() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    QList<QRect> taken;
    for (const QWidget* other : shown) {
        const QRect known = other->frameGeometry();
        taken << (known == other->geometry() ? known.marginsAdded(frame) : known);
    }
    QScreen* screen = shown.front()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QSize size = window->isVisible() && window->frameGeometry() != window->geometry()
                           ? window->frameGeometry().size()
                           : window->size().grownBy(frame);
    window->move(PlaceBeside(screen->availableGeometry(), taken, size));
}

}  // namespace radexo::ui
