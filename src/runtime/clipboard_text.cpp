#include "clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

namespace tarnvik {

clipboard_text* clipboard_text::instance() {
    // A test program may make more than one application in turn: the instance
    // goes with the application that parents it and is made again for the next.
    static QPointer<clipboard_text> current;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr)
        return nullptr;
    if (current.isNull() || current->parent() != app)
        current = new clipboard_text(app);
    return current.data();
}

clipboard_text::clipboard_text(QObject* parent) : QObject(parent) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::dataChanged, this, &clipboard_text::refresh);
    has_text_ = !clipboard->text().isEmpty();
}

void clipboard_text::refresh() {
    has_text_ = !QGuiApplication::clipboard()->text().isEmpty();
    emit changed();
}

bool clipboard_has_text() {
    const clipboard_text* clipboard = clipboard_text::instance();
    return clipboard != nullptr && clipboard->has_text();
}

}  // namespace tarnvik
