/*
 * Catches file drops for one window at a time through an event filter on the whole application.
 * begindragdrop installs the filter and keeps the window and its handler; eventFilter accepts
 * drags of local files over that window and, on the drop, gathers the names and queues the handler
 * call. Answering true keeps the event from the control under the pointer, false lets it through.
 */
#include "unv_dragdrop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace tarnvik {

namespace {

bool carries_files(const QMimeData* data) {
    // One local file is enough; getdragdrop leaves the other URLs of a mixed drop out.
    if (data == nullptr || !data->hasUrls())
        return false;
    const auto urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

unv_dragdrop::unv_dragdrop(QObject* parent) : QObject(parent) {}

unv_dragdrop::~unv_dragdrop() {
    if (target_)
        QApplication::instance()->removeEventFilter(this);
}

void unv_dragdrop::begindragdrop(QWidget* awo_graphicobject, drop_handler handler) {
    if (awo_graphicobject == nullptr)
        return;
    // Does nothing when no target is set.
    enddragdrop(target_);
    target_ = awo_graphicobject;
    handler_ = std::move(handler);
    awo_graphicobject->setAcceptDrops(true);
    QApplication::instance()->installEventFilter(this);
}

void unv_dragdrop::enddragdrop(QWidget* awo_object) {
    if (awo_object == nullptr || awo_object != target_)
        return;
    QApplication::instance()->removeEventFilter(this);
    target_->setAcceptDrops(false);
    target_ = nullptr;
    handler_ = nullptr;
}

int16_t unv_dragdrop::getdragdrop(const QMimeData* aul_hdrop, QStringList& as_filenames) const {
    QStringList names;
    if (aul_hdrop != nullptr) {
        for (const QUrl& url : aul_hdrop->urls()) {
            if (url.isLocalFile())
                names.append(url.toLocalFile());
        }
    }
    // Entries past the drop's count stay: two names put into a list of three leave the third, so
    // such a caller must go by the returned number.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i < as_filenames.size())
            as_filenames[i] = names[i];
        else
            as_filenames.append(names[i]);
    }
    return static_cast<int16_t>(std::min<qsizetype>(names.size(), INT16_MAX));
}

int16_t unv_dragdrop::populate(const QMimeData* aul_hdrop, QLineEdit* asle_sle) const {
    QStringList names;
    getdragdrop(aul_hdrop, names);
    if (asle_sle != nullptr)
        asle_sle->setText(names.value(0));
    return 1;
}

int16_t unv_dragdrop::populate(const QMimeData* aul_hdrop, QListWidget* alb_listbox) const {
    QStringList names;
    getdragdrop(aul_hdrop, names);
    if (alb_listbox != nullptr)
        alb_listbox->addItems(names);
    return 1;
}

bool unv_dragdrop::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs are windows of their own, so drops on them are not taken.
    if (widget == nullptr || !target_ || widget->window() != target_->window())
        return false;
    // Drag-enter and drag-move events derive from QDropEvent, so the cast holds for all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!carries_files(drop->mimeData()))
        return false;
    // Copy, so that the source does not treat the drop as a move and remove its files.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        QStringList names;
        getdragdrop(drop->mimeData(), names);
        // The handler may ask questions in message boxes: run it once the
        // drop itself has finished.
        QTimer::singleShot(0, target_, [handler = handler_, names] {
            // This is a captured copy, so it still runs after enddragdrop has cleared handler_; if
            // the window is destroyed first, the timer drops the call.
            if (handler)
                handler(names);
        });
    }
    return true;
}

}  // namespace tarnvik
