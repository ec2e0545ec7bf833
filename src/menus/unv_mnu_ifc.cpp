#include "unv_mnu_ifc.h"

#include <utility>

#include "app/globals.h"
#include "menus/unv_mnu_srv.h"

namespace tarnvik {

unv_mnu_ifc::~unv_mnu_ifc() {
    // A window may outlive the services when the program ends: then there is
    // no menu left to refresh.
    if (unv_mnu_srv* service = gnv_mnu_srv())
        service->ue_control_getfocus();
}

void unv_mnu_ifc::uf_subscribe_event(QStringList as_event) {
    is_event = std::move(as_event);
}

void unv_mnu_ifc::ue_activate() {
    if (unv_mnu_srv* service = gnv_mnu_srv())
        service->uf_change_by_subscription(is_event);
}

void unv_mnu_ifc::ue_control_getfocus() {
    if (unv_mnu_srv* service = gnv_mnu_srv())
        service->ue_control_getfocus();
}

void unv_mnu_ifc::ue_control_edit() {
    ue_control_getfocus();
}

}  // namespace tarnvik
