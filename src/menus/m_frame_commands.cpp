#include "m_frame.h"

#include <utility>

#include "app/globals.h"
#include "app/sheet_openers.h"
#include "app/w_lib_about.h"
#include "app/w_lib_app_preferences.h"
#include "app/w_lib_frame.h"
#include "menus/unv_mnu_srv.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"

namespace tarnvik {

namespace {

// The routing service that an item's command calls: the one the bar holds,
// two steps up from an item of one of its drop-downs.
unv_mnu_srv* service_of(const menu_item* item) {
    const menu_item* menu = item->parent_item();
    const auto* bar = menu != nullptr ? qobject_cast<const m_frame*>(menu->parent_item()) : nullptr;
    return bar != nullptr ? bar->inv_mnu_service : nullptr;
}

// The items whose tag names the event a click fires.
constexpr const char* routed_items[] = {
    "m_saveas",       "m_find",    "m_findnext", "m_replace",          "m_sort",     "m_filter",
    "m_printpreview", "m_refresh", "m_preview",  "m_updatedatawindow", "m_launchpb",
};

// The Edit items that hand a verb to the focused control.
constexpr std::pair<const char*, const char*> verb_items[] = {
    {"m_undo", "undo"},           {"m_redo", "redo"},   {"m_cut", "cut"},
    {"m_copy", "copy"},           {"m_paste", "paste"}, {"m_clear", "clear"},
    {"m_selectall", "selectall"},
};

}  // namespace

// The commands of the File, Edit, Data, Tools and Help items: the routed
// items hand themselves (or their verb) to the routing service, the others
// act on the frame directly.
void m_frame::connect_commands() {
    for (const char* name : routed_items) {
        menu_item* routed = item(QString::fromLatin1(name));
        connect(routed, &menu_item::clicked, this, [routed] {
            if (unv_mnu_srv* service = service_of(routed))
                service->uf_clicked(routed);
        });
    }
    for (const auto& [name, verb] : verb_items) {
        menu_item* edit = item(QString::fromLatin1(name));
        connect(edit, &menu_item::clicked, this, [edit, command = QString::fromLatin1(verb)] {
            if (unv_mnu_srv* service = service_of(edit))
                service->uf_do_edit_command(command);
        });
    }
    // Help Index and Search for Help have no command: there is no help file.
    connect(item("m_new"), &menu_item::clicked, this, [] {
        if (w_lib_frame* frame = gw_frame()) {
            frame->wf_get_windowstate();
            sheet_openers::open_request(*frame, new_editor_request{});
        }
    });
    connect(item("m_open"), &menu_item::clicked, this, &m_frame::open_file);
    connect(item("m_close"), &menu_item::clicked, this, &m_frame::close_sheet);
    connect(item("m_exit"), &menu_item::clicked, this, [] {
        if (w_lib_frame* frame = gw_frame())
            frame->close();
    });
    connect(item("m_preferences"), &menu_item::clicked, this, [] {
        w_lib_app_preferences preferences(gw_frame());
        preferences.exec();
    });
    connect(item("m_searchobjects"), &menu_item::clicked, this, [] {
        if (w_lib_frame* frame = gw_frame())
            frame->wf_opensearch(QString());
    });
    connect(item("m_aboutlorvane"), &menu_item::clicked, this, [] {
        w_lib_about about(gw_frame());
        about.exec();
    });
}

void m_frame::open_file() {
    QString path;
    QString file;
    if (get_file_open_name(QStringLiteral("Select File"), path, file, QStringLiteral("PBL"),
                           open_filter) < 1)
        return;
    if (w_lib_frame* frame = gw_frame())
        frame->wf_openfile(path);
}

void m_frame::close_sheet() {
    w_lib_frame* frame = gw_frame();
    if (frame == nullptr)
        return;
    if (QWidget* sheet = frame->get_active_sheet())
        window_of(sheet)->close();
    trigger_event(frame, "ue_sheet_closed");
}

}  // namespace tarnvik
