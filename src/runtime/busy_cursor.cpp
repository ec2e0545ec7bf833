#include "busy_cursor.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace tarnvik {

namespace {

// Watches the application while a wait cursor is on: each modal window that
// shows pushes the arrow, and pops it when it hides or goes. It listens only
// from the first guard until the last guard has ended and every arrow has
// been popped. One per application, a child of it.
class modal_arrow : public QObject {
public:
    explicit modal_arrow(QCoreApplication* app) : QObject(app) {}

    // A guard begins or ends.
    void add_guard() {
        if (guards_++ == 0 && windows_.empty())
            parent()->installEventFilter(this);
    }
    void remove_guard() {
        if (guards_ > 0)
            --guards_;
        stop_if_idle();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Hide)
            release(widget);
        else if (guards_ > 0 && widget->isWindow() && widget->isModal() && !holds(widget))
            push(widget);
        return false;
    }

private:
    bool holds(const QObject* window) const {
        return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
    }

    void push(QWidget* window) {
        windows_.push_back(window);
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        // A window destroyed while shown may send no hide.
        connect(window, &QObject::destroyed, this, &modal_arrow::release);
    }

    void release(QObject* window) {
        const auto it = std::find(windows_.begin(), windows_.end(), window);
        if (it == windows_.end())
            return;
        windows_.erase(it);
        disconnect(window, &QObject::destroyed, this, &modal_arrow::release);
        QGuiApplication::restoreOverrideCursor();
        stop_if_idle();
    }

    void stop_if_idle() {
        if (guards_ == 0 && windows_.empty())
            parent()->removeEventFilter(this);
    }

    int guards_ = 0;
    std::vector<const QObject*> windows_;
};

QGuiApplication* gui_app() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

// The watcher of the application that runs now (a test program may make one
// application after another).
modal_arrow* watcher(QGuiApplication* app) {
    static QPointer<modal_arrow> current;
    if (current.isNull() || current->parent() != app)
        current = new modal_arrow(app);
    return current.data();
}

}  // namespace

busy_cursor::busy_cursor() {
    QGuiApplication* app = gui_app();
    if (app == nullptr)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    set_ = true;
    watcher(app)->add_guard();
}

busy_cursor::~busy_cursor() {
    QGuiApplication* app = gui_app();
    if (!set_ || app == nullptr)
        return;
    QGuiApplication::restoreOverrideCursor();
    watcher(app)->remove_guard();
}

}  // namespace tarnvik
