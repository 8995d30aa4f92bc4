#include "ui/window_place.h"

#include <QGuiApplication>
#include <QScreen>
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
    QList<QRect> taken;
    QScreen* screen = nullptr;
    // The frame around a client area, as the others show it.
    QMargins frame;
    for (const QWidget* other : others) {
        if (!other || !other->isVisible())
            continue;
        taken << other->frameGeometry();
        if (!screen)
            screen = other->screen();
        const QRect outer = other->frameGeometry();
        const QRect inner = other->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || taken.isEmpty())
        return;
    // A window not yet on screen has no frame yet: it gets the others'.
    const QSize size =
        window->isVisible() ? window->frameGeometry().size() : window->size().grownBy(frame);
    window->move(PlaceBeside(screen->availableGeometry(), taken, size));
}

}  // namespace radexo::ui
