#include "busy_cursor.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace tarnvik {

namespace {

// Watches the application while a wait cursor is on: each modal window that
// shows pushes the arrow, and pops it when it hides or goes. It stays
// installed until the last guard has ended and every arrow has been popped.
class modal_arrow : public QObject {
public:
    explicit modal_arrow(QCoreApplication* app) : QObject(app) { app->installEventFilter(this); }

    int guards = 0;

    bool idle() const { return guards == 0 && windows_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::Show) {
            if (guards > 0 && widget->isWindow() && widget->isModal() && !holds(widget))
                push(widget);
        } else {
            release(widget);
        }
        return false;
    }

private:
    bool holds(const QObject* window) const {
        for (const QObject* held : windows_) {
            if (held == window)
                return true;
        }
        return false;
    }

    void push(QWidget* window) {
        windows_.push_back(window);
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        // A window destroyed while shown sends no hide to the filter.
        connect(window, &QObject::destroyed, this, &modal_arrow::release);
    }

    void release(QObject* window) {
        for (auto it = windows_.begin(); it != windows_.end(); ++it) {
            if (*it != window)
                continue;
            windows_.erase(it);
            disconnect(window, &QObject::destroyed, this, &modal_arrow::release);
            QGuiApplication::restoreOverrideCursor();
            retire_if_idle();
            return;
        }
    }

public:
    void retire_if_idle();

private:
    std::vector<const QObject*> windows_;
};

// The watcher of the application that runs now (a test program may make one
// application after another).
QPointer<modal_arrow>& watcher() {
    static QPointer<modal_arrow> current;
    return current;
}

void modal_arrow::retire_if_idle() {
    if (!idle())
        return;
    if (watcher() == this)
        watcher().clear();
    deleteLater();
}

QGuiApplication* gui_app() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance());
}

}  // namespace

busy_cursor::busy_cursor() {
    QGuiApplication* app = gui_app();
    if (app == nullptr)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    set_ = true;
    if (watcher().isNull())
        watcher() = new modal_arrow(app);
    ++watcher()->guards;
}

busy_cursor::~busy_cursor() {
    if (!set_ || gui_app() == nullptr)
        return;
    QGuiApplication::restoreOverrideCursor();
    if (modal_arrow* arrow = watcher()) {
        --arrow->guards;
        arrow->retire_if_idle();
    }
}

}  // namespace tarnvik
