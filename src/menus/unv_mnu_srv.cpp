#include "unv_mnu_srv.h"

#include "app/globals.h"
#include "app/w_lib_frame.h"
#include "core/unv_stringf.h"
#include "menus/m_frame.h"

namespace tarnvik {

namespace {

const QString event_marker = QStringLiteral("event:");
const QString subscribe_marker = QStringLiteral("subscribe:");

}  // namespace

int32_t unv_mnu_srv::uf_set_frame(w_lib_frame* aw_frame) {
    iw_frame = aw_frame;
    im_menu = aw_frame != nullptr ? aw_frame->menu_id() : nullptr;
    istr_menu_subscription.clear();
    if (im_menu) {
        im_menu->mf_set_mnu_srv(this);
        uf_init_subscriptions(im_menu);
    }
    return 1;
}

void unv_mnu_srv::uf_init_subscriptions(menu_item* amn_item) {
    if (amn_item == nullptr)
        return;
    string_array tokens;
    const auto count = gnv_stringf()->of_explode(amn_item->tag(), QStringLiteral(";"), tokens);
    QString event;
    bool subscribed = false;
    for (int32_t i = 0; i < count.value_or(0) && i < static_cast<int32_t>(tokens.size()); ++i) {
        const QString token = tokens[static_cast<size_t>(i)].value_or(QString()).toLower();
        const auto at = token.indexOf(event_marker);
        if (at >= 0)
            event = token.mid(at + event_marker.size());
        else if (token.contains(subscribe_marker))
            subscribed = true;
    }
    if (subscribed) {
        istr_menu_subscription.push_back({amn_item, event});
        amn_item->set_enabled(false);
    }
    for (menu_item* child : amn_item->items())
        uf_init_subscriptions(child);
}

void unv_mnu_srv::uf_change_by_subscription(const QStringList& as_event) {
    string_array events;
    for (const QString& event : as_event)
        events.emplace_back(event);
    for (const auto& row : istr_menu_subscription) {
        if (row.mn_item)
            row.mn_item->set_enabled(gnv_stringf()->uf_exists(events, row.s_event));
    }
}

int32_t unv_mnu_srv::ue_control_getfocus() {
    if (im_menu)
        im_menu->mf_control_getfocus();
    return 1;
}

int16_t unv_mnu_srv::uf_clicked(menu_item* /*amn_item*/) {
    return 0;
}

int16_t unv_mnu_srv::uf_do_edit_command(const QString& /*as_command*/) {
    ue_control_getfocus();
    return -1;
}

void unv_mnu_srv::uf_change_find_options(bool /*ab_find*/, bool /*ab_findnext*/) {}

void unv_mnu_srv::uf_change_edit_for_control(QWidget* /*ago_control*/, menu_item* am_cut,
                                             menu_item* am_copy, menu_item* am_paste,
                                             menu_item* am_clear, menu_item* am_undo,
                                             menu_item* am_redo, menu_item* am_selectall) {
    for (menu_item* item : {am_copy, am_paste, am_undo, am_redo, am_cut, am_clear, am_selectall}) {
        if (item != nullptr && item->enabled())
            item->set_enabled(false);
    }
}

void unv_mnu_srv::uf_change_options_for_dw(QWidget* /*ago_control*/, menu_item* am_sort,
                                           menu_item* am_filter, menu_item* am_printpreview,
                                           menu_item* am_saveas) {
    for (menu_item* item : {am_sort, am_filter, am_printpreview, am_saveas}) {
        if (item != nullptr)
            item->set_enabled(false);
    }
}

}  // namespace tarnvik
