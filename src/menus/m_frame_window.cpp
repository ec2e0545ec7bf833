#include "m_frame.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>

#include "app/w_lib_frame.h"
#include "menus/sheet_arrangement.h"
#include "menus/sheet_list.h"

namespace tarnvik {

namespace {

QToolBar* frame_toolbar(QMainWindow* window) {
    return window != nullptr ? window->findChild<QToolBar*>(QStringLiteral("toolbar")) : nullptr;
}

// ToolbarVisible: whether the frame's toolbar is shown (not hidden by the user
// or the program, whether or not the frame itself is on the screen yet).
bool toolbar_visible(QMainWindow* window) {
    const QToolBar* toolbar = frame_toolbar(window);
    return toolbar != nullptr && !toolbar->isHidden();
}

void set_toolbar_visible(QMainWindow* window, bool visible) {
    if (window == nullptr)
        return;
    // All bars of the frame's toolbar go together.
    for (QToolBar* bar : window->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setVisible(visible);
}

}  // namespace

// The Window items: the four arrangements of the sheets, the toolbar switch
// and the list of open sheets.
void m_frame::connect_window_items() {
    const auto arrange = [this](arrangetypes arrangement) {
        return [this, arrangement] {
            if (w_lib_frame* frame = parent_window())
                arrange_sheets(*frame->mdi_1(), arrangement);
        };
    };
    connect(item(QStringLiteral("m_tilevertical")), &menu_item::clicked, this,
            arrange(arrangetypes::tile));
    connect(item(QStringLiteral("m_tilehorizontal")), &menu_item::clicked, this,
            arrange(arrangetypes::tilehorizontal));
    connect(item(QStringLiteral("m_layer")), &menu_item::clicked, this,
            arrange(arrangetypes::layer));
    connect(item(QStringLiteral("m_cascade")), &menu_item::clicked, this,
            arrange(arrangetypes::cascade));

    // The switch inverts the toolbar as it is, and the check follows: with the
    // check brought up to date each time the menu opens, that is the same as
    // inverting the check, and it stays right should the item be clicked
    // without the menu having opened.
    menu_item* showtoolbar = item(QStringLiteral("m_showtoolbar"));
    connect(showtoolbar, &menu_item::clicked, this, [this, showtoolbar] {
        QMainWindow* window = parent_window();
        const bool visible = !toolbar_visible(window);
        set_toolbar_visible(window, visible);
        showtoolbar->set_checked(visible);
    });
    // The Window menu's `selected`: the check shows the toolbar as it is, also
    // when something else (the toolbar's own context menu) hid or showed it.
    connect(m_window->menu(), &QMenu::aboutToShow, this, [this, showtoolbar] {
        if (QMainWindow* window = parent_window())
            showtoolbar->set_checked(toolbar_visible(window));
    });

    new sheet_list(
        *m_window->menu(),
        [this]() -> QMdiArea* {
            w_lib_frame* frame = parent_window();
            return frame != nullptr ? frame->mdi_1() : nullptr;
        },
        this);
}

}  // namespace tarnvik
