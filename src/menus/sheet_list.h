#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QMdiSubWindow;

namespace tarnvik {

// The open sheets at the end of a menu, as an MDI frame lists them under its
// Window menu: a separator, then one entry a sheet in the order they were
// opened, numbered ("&1 title", the first nine with their number as the
// access key), the active sheet checked. Choosing an entry activates its
// sheet, restoring it first when it is minimised. The list follows the
// sheets as they open, close, are activated and change their titles, and is
// rebuilt whenever the menu opens.
class sheet_list : public QObject {
    Q_OBJECT
public:
    // `find_area` answers the MDI area whose sheets are listed (nullptr while
    // there is none); it is asked again until it answers one.
    sheet_list(QMenu& menu, std::function<QMdiArea*()> find_area, QObject* parent);

    // The entries listed now (the separator not counted).
    const QList<QAction*>& entries() const { return entries_; }

    // Lists the sheets as they are now.
    void refresh();

private:
    QMdiArea* area();
    void follow(QMdiSubWindow* sub);
    void refresh_later();

    QPointer<QMenu> menu_;
    std::function<QMdiArea*()> find_area_;
    QPointer<QMdiArea> area_;
    QAction* separator_ = nullptr;
    QList<QAction*> entries_;
    QList<QPointer<QMdiSubWindow>> followed_;
    bool refresh_pending_ = false;
};

}  // namespace tarnvik
