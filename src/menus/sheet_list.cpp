#include "sheet_list.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>

namespace tarnvik {

namespace {

// A sheet's title as the list shows it: the modified mark placeholder
// resolved and ampersands kept as text.
QString entry_title(const QMdiSubWindow& sub) {
    QString title = sub.windowTitle();
    if (title.isEmpty() && sub.widget() != nullptr)
        title = sub.widget()->windowTitle();
    title.replace(QStringLiteral("[*]"), sub.isWindowModified() ? QStringLiteral("*") : QString());
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return title;
}

}  // namespace

sheet_list::sheet_list(QMenu& menu, std::function<QMdiArea*()> find_area, QObject* parent)
    : QObject(parent), menu_(&menu), find_area_(std::move(find_area)) {
    connect(&menu, &QMenu::aboutToShow, this, &sheet_list::refresh);
    area();
}

QMdiArea* sheet_list::area() {
    if (area_ == nullptr && find_area_) {
        area_ = find_area_();
        if (area_ != nullptr)
            connect(area_, &QMdiArea::subWindowActivated, this, &sheet_list::refresh);
    }
    return area_;
}

void sheet_list::follow(QMdiSubWindow* sub) {
    for (const auto& followed : followed_)
        if (followed == sub)
            return;
    followed_.append(sub);
    connect(sub, &QWidget::windowTitleChanged, this, &sheet_list::refresh);
    // The area still counts a sheet while it is destroyed; list again once it
    // has let go of it.
    connect(sub, &QObject::destroyed, this, &sheet_list::refresh_later);
}

void sheet_list::refresh_later() {
    if (refresh_pending_)
        return;
    refresh_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        refresh_pending_ = false;
        refresh();
    });
}

void sheet_list::refresh() {
    if (menu_ == nullptr)
        return;
    // An entry may be the one whose click led here: let it go only once its
    // signal is done.
    for (QAction* entry : entries_) {
        menu_->removeAction(entry);
        entry->deleteLater();
    }
    entries_.clear();
    followed_.removeAll(nullptr);

    QMdiArea* mdi = area();
    const QList<QMdiSubWindow*> sheets =
        mdi != nullptr ? mdi->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow*>();
    if (separator_ == nullptr) {
        separator_ = new QAction(this);
        separator_->setSeparator(true);
    }
    menu_->removeAction(separator_);
    if (sheets.isEmpty())
        return;
    menu_->addAction(separator_);
    QMdiSubWindow* active = mdi->currentSubWindow();
    int number = 0;
    for (QMdiSubWindow* sub : sheets) {
        follow(sub);
        ++number;
        const QString label = number <= 9 ? QStringLiteral("&%1 %2") : QStringLiteral("%1 %2");
        auto* entry = new QAction(label.arg(number).arg(entry_title(*sub)), this);
        // Only the active sheet's entry carries a mark; the others show no
        // empty box beside them.
        entry->setCheckable(sub == active);
        entry->setChecked(sub == active);
        const QPointer<QMdiSubWindow> target(sub);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target == nullptr || area_ == nullptr)
                return;
            if (target->isMinimized())
                target->showNormal();
            area_->setActiveSubWindow(target);
            // The active sheet's entry unchecks itself when chosen again: list
            // anew.
            refresh();
        });
        menu_->addAction(entry);
        entries_.append(entry);
    }
}

}  // namespace tarnvik
