#include "m_frame.h"

#include "app/globals.h"
#include "app/sheet_openers.h"
#include "app/w_lib_about.h"
#include "app/w_lib_app_preferences.h"
#include "app/w_lib_frame.h"
#include "menus/unv_mnu_srv.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"

namespace tarnvik {

// The commands of the File, Edit, Data, Tools and Help items: the routed
// items hand themselves (or their verb) to the routing service, the others
// act on the frame directly.
void m_frame::connect_commands() {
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
