// The busy cursor over long work on the user-interface thread (a fill or a
// recompute over a million rows): shown while the object lives.
#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace radexo::ui {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace radexo::ui
