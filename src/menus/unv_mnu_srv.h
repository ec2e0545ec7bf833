#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class QWidget;

namespace tarnvik {

class m_frame;
class menu_item;
class w_lib_frame;

// The menu routing service (global gnv_mnu_srv) between the frame menu and
// the sheets: keeps the table of subscribed menu items (those whose tag holds
// "subscribe:"), each bound to the event its tag names, and enables exactly
// those whose event the active sheet serves.
//
// Tag grammar: tokens separated by ";"; a token whose lower-cased text holds
// "event:" names the event after that marker (lower-cased); another token
// holding "subscribe:" subscribes the item.
class unv_mnu_srv {
public:
    // Binds the service to the frame and its menu and builds the subscription
    // table from the menu's tags, disabling every subscribed item. 1. A second
    // call builds the table anew rather than adding every row again.
    int32_t uf_set_frame(w_lib_frame* aw_frame);
    // Records the subscribed items of `amn_item` and below, depth first.
    void uf_init_subscriptions(menu_item* amn_item);
    // Enables each subscribed item whose event is in `as_event` (exact
    // comparison) and disables the others.
    void uf_change_by_subscription(const QStringList& as_event);
    // A control got the focus: the frame menu sets its Edit and list items.
    int32_t ue_control_getfocus();

    // Fires the event that `amn_item`'s tag names on the active sheet (the
    // frame when none is open), then on the control that has the focus: 1 when
    // a target has the event, 0 otherwise. A tag that names no event says so
    // ("Menu Error"). The hour-glass shows while an event is being fired.
    int16_t uf_clicked(menu_item* amn_item);
    // Carries an Edit verb ("undo", "redo", "cut", "copy", "paste", "clear",
    // "selectall", in any letter case) out on the control that has the focus,
    // then refreshes the Edit and list items: the control's result, or -1
    // (also when nothing has the focus or the control does not serve the verb).
    int16_t uf_do_edit_command(const QString& as_command);
    // Kept for the menu's callers; does nothing.
    void uf_change_find_options(bool ab_find, bool ab_findnext);

    // The seven Edit items from the kind and state of the focused control
    // `ago_control` (null for none): its selection, undo and redo, the
    // clipboard's text and whether it may be edited. Delete follows Cut. An
    // item is written only when its state changes.
    void uf_change_edit_for_control(QWidget* ago_control, menu_item* am_cut, menu_item* am_copy,
                                    menu_item* am_paste, menu_item* am_clear, menu_item* am_undo,
                                    menu_item* am_redo, menu_item* am_selectall);
    // Sort, Filter, Print Preview and Save As: enabled exactly while one of the
    // program's lists (`udw_base`) has the focus, the controls that serve their
    // events. Written only when their state changes.
    void uf_change_options_for_dw(QWidget* ago_control, menu_item* am_sort, menu_item* am_filter,
                                  menu_item* am_printpreview, menu_item* am_saveas);

    struct str_menu_subscription {
        QPointer<menu_item> mn_item;
        QString s_event;
    };
    const std::vector<str_menu_subscription>& subscriptions() const {
        return istr_menu_subscription;
    }

private:
    std::vector<str_menu_subscription> istr_menu_subscription;
    QPointer<w_lib_frame> iw_frame;
    QPointer<m_frame> im_menu;
};

}  // namespace tarnvik
