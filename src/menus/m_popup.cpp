#include "m_popup.h"

#include <QMenu>
#include <QPoint>

#include "runtime/datawindow/dw_control.h"
#include "runtime/events.h"
#include "runtime/tahoma_font.h"

namespace tarnvik {

namespace {

// The menu's look: Tahoma at 8 points, normal weight, where the desktop has
// it, else its sans-serif face. Text, background and highlight are the
// desktop's menu colours, which a QMenu draws with already.
void apply_look(QMenu* menu) {
    menu->setFont(tahoma_font());
}

}  // namespace

const QString m_popup::entry_list_object = QStringLiteral("dw_lib_dump_objects");
const QString m_popup::search_list_object = QStringLiteral("dw_lib_find_objects");

m_popup::m_popup() : menu_item(QStringLiteral("m_popup"), kind::bar, nullptr) {
    m_rows = new menu_item(QStringLiteral("m_rows"), kind::menu, this);
    m_rows->set_text(QStringLiteral("Rows"));

    m_sortieren = add_item(m_rows, "m_sortieren", "&Sort...", "sort!", "sort!", "ue_sortdlg",
                           /*at_once=*/true);
    m_filter = add_item(m_rows, "m_filter", "&Filter...", "where!", "where!", "ue_filterdlg");
    m_line1 = add_item(m_rows, "m_line1", "-", "", "", nullptr);
    m_fontsize = new menu_item(QStringLiteral("m_fontsize"), kind::menu, m_rows);
    m_fontsize->set_text(QStringLiteral("Fontsi&ze"));
    m_fontsize->set_toolbar_item_name(QStringLiteral("statictext!"));
    m_fontsize->set_menu_image(QString());  // the picture is for a toolbar, which no list shows
    m_small = add_item(m_fontsize, "m_small", "&Small", "", "", "ue_font_small");
    m_medium = add_item(m_fontsize, "m_medium", "&Medium", "", "", "ue_font_medium");
    m_large = add_item(m_fontsize, "m_large", "&Large", "", "", "ue_font_large");
    m_line2 = add_item(m_rows, "m_-line2", "-", "", "", nullptr);
    m_export =
        add_item(m_rows, "m_export", "E&xport Object...", "", "createruntime5!", "ue_export");
    m_exportandrun = add_item(m_rows, "m_exportandrun", "Export and &Run...", "createruntime5!",
                              "StartRemoteDebugging!", "ue_export_and_run");
    m_viewsource = add_item(m_rows, "m_viewsource", "&View Source...", "executesql5!",
                            "executesql5!", "ue_viewsource");
    m_dash = add_item(m_rows, "m_-", "-", "", "", nullptr);
    m_dumpblock = add_item(m_rows, "m_dumpblock", "&Dump Block...", "cursor!", "", "ue_dumpblock");
    m_dumpobject =
        add_item(m_rows, "m_dumpobject", "D&ump Object...", "unionreturn!", "", "ue_dumpobject");
    m_1 = add_item(m_rows, "m_1", "-", "", "", nullptr);
    m_vercontrolinfo = add_item(m_rows, "m_vercontrolinfo", "Ver. Control &Info...",
                                "checkstatus5!", "", "ue_object_info");
    m_xref = add_item(m_rows, "m_xref", "&XRef...", "taborder!", "", "ue_show_xref");
    m_xnod = add_item(m_rows, "m_xnod", "X&NOD*...", "taborder!", "", "ue_show_xnod");
    m_generatepbg =
        add_item(m_rows, "m_generatepbg", "&Generate PBG...", "taborder!", "", "ue_generatepbg");

    // Highlighting Fontsize opens its submenu: the marks follow the list's zoom
    // before the three sizes show.
    connect(m_fontsize->menu(), &QMenu::aboutToShow, this, &m_popup::mf_init_fontsize);
    apply_look(m_rows->menu());
    apply_look(m_fontsize->menu());
}

m_popup::~m_popup() = default;

menu_item* m_popup::add_item(menu_item* parent, const char* name, const char* text,
                             const char* toolbar_picture, const char* menu_picture,
                             const char* event, bool at_once) {
    auto* item = new menu_item(QString::fromLatin1(name), kind::item, parent);
    item->set_text(QString::fromUtf8(text));
    item->set_toolbar_item_name(QString::fromLatin1(toolbar_picture));
    item->set_menu_image(QString::fromLatin1(menu_picture));
    if (event != nullptr) {
        // The event goes to the list the menu was opened on at the click, even
        // when the menu is opened on another list before a queued one runs.
        connect(item, &menu_item::clicked, this, [this, event, at_once] {
            if (at_once)
                trigger_event(dw_popup.data(), event);
            else
                post_event(dw_popup.data(), event);
        });
    }
    return item;
}

void m_popup::mf_set_dw(dw_control* dw_arg, bool on_row) {
    dw_popup = dw_arg;
    const QString object = dw_arg != nullptr ? dw_arg->DataObject() : QString();
    const bool entries = object == entry_list_object || object == search_list_object;
    m_exportandrun->set_enabled(entries);
    m_viewsource->set_enabled(entries);
    m_xref->set_enabled(entries);
    m_xnod->set_enabled(entries);
    // Dump Object and Generate PBG need an entry's data or a library's sources,
    // which the cross-reference and node lists do not show: those lists have
    // no such events, so the items would do nothing there and are disabled.
    m_dumpobject->set_enabled(entries);
    m_generatepbg->set_enabled(entries);
    m_export->set_enabled(on_row);
    m_dumpblock->set_enabled(on_row);
}

void m_popup::mf_init_fontsize() {
    const QString zoom =
        dw_popup ? dw_popup->Describe(QStringLiteral("datawindow.zoom")) : QString();
    m_small->set_checked(zoom == u"100");
    m_medium->set_checked(zoom == u"110");
    m_large->set_checked(zoom == u"120");
}

void m_popup::popmenu(const QPoint& global_pos) {
    m_rows->menu()->popup(global_pos);
}

}  // namespace tarnvik
