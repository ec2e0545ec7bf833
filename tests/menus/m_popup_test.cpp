/*
 * Checks a popup menu that works on one list at a time: what items it holds, which of them are
 * enabled, which font size is marked and what a chosen command sends. A test hands a list to the
 * menu with mf_set_dw, then triggers an action directly or opens the menu with popmenu and uses
 * mouse or keys. The recording list notes the events that reach it, and the test compares those
 * notes with what it expects. Sort arrives within the click, while the other commands wait for the
 * event loop, so processEvents must run before their arrival can be checked.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "menus/m_popup.h"
#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

namespace {

// A list that notes every command event it receives, and sets its zoom as the
// program's lists do.
class recording_list : public dw_control {
    Q_OBJECT
public:
    // Events in order of arrival. Tests compare the whole list, so a missing, extra or repeated
    // event fails as well as a wrong one.
    QStringList calls;
    // Q_INVOKABLE enters these methods in the class's meta-object, which makes them callable by
    // name. That depends on Q_OBJECT above and on the moc output included at the end of the file.
    Q_INVOKABLE void ue_sortdlg() { calls << "ue_sortdlg"; }
    Q_INVOKABLE void ue_filterdlg() { calls << "ue_filterdlg"; }
    Q_INVOKABLE void ue_font_small() { zoom("ue_font_small", 100); }
    Q_INVOKABLE void ue_font_medium() { zoom("ue_font_medium", 110); }
    Q_INVOKABLE void ue_font_large() { zoom("ue_font_large", 120); }
    Q_INVOKABLE void ue_export() { calls << "ue_export"; }
    Q_INVOKABLE void ue_export_and_run() { calls << "ue_export_and_run"; }
    Q_INVOKABLE void ue_viewsource() { calls << "ue_viewsource"; }
    Q_INVOKABLE void ue_dumpblock() { calls << "ue_dumpblock"; }
    Q_INVOKABLE void ue_dumpobject() { calls << "ue_dumpobject"; }
    Q_INVOKABLE void ue_object_info() { calls << "ue_object_info"; }
    Q_INVOKABLE void ue_show_xref() { calls << "ue_show_xref"; }
    Q_INVOKABLE void ue_show_xnod() { calls << "ue_show_xnod"; }
    Q_INVOKABLE void ue_generatepbg() { calls << "ue_generatepbg"; }

private:
    // Notes the event and then really changes the list's own zoom. A later look at the font sizes
    // therefore finds the new value: ue_font_medium leaves the zoom at 110, which marks Medium.
    void zoom(const char* event, int percent) {
        calls << QString::fromLatin1(event);
        Modify(QStringLiteral("datawindow.zoom=%1").arg(percent));
    }
};

// A list of a class that serves none of the menu's events.
class bare_list : public dw_control {
    Q_OBJECT
};

// A list showing the library entries, the definition the library view uses.
std::unique_ptr<recording_list> entry_list() {
    // EXPECT is used here because the ASSERT macros return without a value and so compile only in
    // functions returning void. After a failure the caller still gets a list, but one without the
    // definition.
    auto list = std::make_unique<recording_list>();
    EXPECT_EQ(list->SetDataObject(QStringLiteral("dw_lib_dump_objects")), 1);
    return list;
}

// What the user sees of an item: its text, or "-" for a separator line.
QString shown(const QAction* action) {
    // A separator yields "-" whatever its action's text is, so one table entry can be compared
    // with both the item's text and the line on screen.
    return action->isSeparator() ? QStringLiteral("-") : action->text();
}

}  // namespace

TEST(m_popup, items_in_menu_order_with_their_texts_and_pictures) {
    m_popup menu;
    ASSERT_EQ(menu.items().size(), 1);
    EXPECT_EQ(menu.items().at(0), menu.m_rows);
    EXPECT_EQ(menu.m_rows->text(), "Rows");
    struct Case {
        const char* name;
        const char* text;
        const char* toolbar_picture;
        const char* menu_image;
    };
    // The rows stand in menu order, since the check below pairs them with items and actions by
    // index. Inserting an item shifts the later ones, including m_fontsize, which is looked up at
    // index 3 further down.
    const Case rows[] = {
        {"m_sortieren", "&Sort...", "sort!", "sort!"},
        {"m_filter", "&Filter...", "where!", "where!"},
        {"m_line1", "-", "", ""},
        {"m_fontsize", "Fontsi&ze", "statictext!", ""},
        {"m_-line2", "-", "", ""},
        {"m_export", "E&xport Object...", "", "createruntime5!"},
        {"m_exportandrun", "Export and &Run...", "createruntime5!", "StartRemoteDebugging!"},
        {"m_viewsource", "&View Source...", "executesql5!", "executesql5!"},
        {"m_-", "-", "", ""},
        {"m_dumpblock", "&Dump Block...", "cursor!", ""},
        {"m_dumpobject", "D&ump Object...", "unionreturn!", ""},
        {"m_1", "-", "", ""},
        {"m_vercontrolinfo", "Ver. Control &Info...", "checkstatus5!", ""},
        {"m_xref", "&XRef...", "taborder!", ""},
        {"m_xnod", "X&NOD*...", "taborder!", ""},
        {"m_generatepbg", "&Generate PBG...", "taborder!", ""},
    };
    const Case sizes[] = {
        {"m_small", "&Small", "", ""},
        {"m_medium", "&Medium", "", ""},
        {"m_large", "&Large", "", ""},
    };
    // The ASSERTs inside leave only this lambda, so a wrong count in the first menu does not keep
    // the second from being checked. They come before the loop because it indexes both lists by
    // the table's length.
    const auto check = [](const menu_item* parent, const auto& cases) {
        const QList<QAction*> actions = parent->menu()->actions();
        ASSERT_EQ(parent->items().size(), std::size(cases));
        ASSERT_EQ(actions.size(), qsizetype(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            const menu_item* item = parent->items().at(qsizetype(i));
            EXPECT_EQ(item->name(), QString::fromLatin1(c.name));
            EXPECT_EQ(item->text(), QString::fromLatin1(c.text));
            EXPECT_EQ(shown(actions.at(qsizetype(i))), QString::fromLatin1(c.text));
            // The item and the drop-down must share the same QAction at the same position; an
            // equal text alone would not show that triggering the item's action is what a click
            // does.
            EXPECT_EQ(item->action(), actions.at(qsizetype(i)));
            EXPECT_EQ(item->toolbar_item_name(), QString::fromLatin1(c.toolbar_picture));
            EXPECT_EQ(item->menu_image(), QString::fromLatin1(c.menu_image));
            // The menu image shows beside the text; the toolbar picture nowhere.
            EXPECT_EQ(item->action()->icon().isNull(), *c.menu_image == '\0');
            // Created enabled, visible, unchecked, without a key or a tag.
            EXPECT_TRUE(item->enabled());
            EXPECT_TRUE(item->visible());
            EXPECT_FALSE(item->checked());
            EXPECT_TRUE(item->action()->shortcut().isEmpty());
            EXPECT_TRUE(item->tag().isEmpty());
        }
    };
    check(menu.m_rows, rows);
    check(menu.m_fontsize, sizes);
    EXPECT_EQ(menu.m_rows->items().at(3), menu.m_fontsize);
    EXPECT_EQ(menu.m_fontsize->items(),
              (QList<menu_item*>{menu.m_small, menu.m_medium, menu.m_large}));
    EXPECT_EQ(menu.m_rows->menu()->font().family(), "Tahoma");
    EXPECT_EQ(menu.m_rows->menu()->font().pointSize(), 8);
    EXPECT_EQ(menu.m_fontsize->menu()->font().weight(), QFont::Normal);
}

TEST(m_popup, entry_commands_follow_the_lists_definition) {
    // A definition by another name: the cross-reference list's, from a file.
    QTemporaryDir dir;
    const QString xref_definition = dir.filePath("dw_lib_xref_block.srd");
    {
        // The inner scope destroys the QFile, which flushes and closes it, before SetDataObject
        // reads the definition by its path.
        QFile file(xref_definition);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file gets the very syntax of dw_lib_dump_objects, so the two definitions differ in
        // nothing but their name. That the entry items are still expected to be disabled shows
        // that the name decides, not the content.
        file.write(entry_list()->Describe("datawindow.syntax").toUtf8());
    }
    struct Case {
        const char* name;
        QString data_object;  // empty: no definition
        bool entries;
    };
    // Order matters because the menu is shared: the last case follows three that disable the entry
    // items and so shows that they are enabled again.
    const Case cases[] = {
        {"library view", "dw_lib_dump_objects", true},
        {"object search", "dw_lib_find_objects", true},
        {"cross-reference", xref_definition, false},
        {"no definition", "", false},
        {"a name in other case", "DW_LIB_DUMP_OBJECTS", false},  // exact comparison
        {"library view again", "dw_lib_dump_objects", true},
    };
    // Items that need entries: those the cross-reference and node lists have
    // no use for. The others serve every list.
    const QStringList entry_items = {"m_exportandrun", "m_viewsource", "m_dumpobject",
                                     "m_xref",         "m_xnod",       "m_generatepbg"};
    m_popup menu;  // one menu, opened on one list after the other
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recording_list list;
        if (!c.data_object.isEmpty()) {
            ASSERT_EQ(list.SetDataObject(c.data_object), 1);
        }
        menu.mf_set_dw(&list);
        EXPECT_EQ(menu.dw_popup, &list);
        for (const menu_item* item : menu.m_rows->items()) {
            SCOPED_TRACE(item->name().toStdString());
            // Items outside entry_items are expected to be enabled for any list; those inside
            // follow the case. With the cross-reference definition m_filter stays enabled and
            // m_viewsource does not.
            EXPECT_EQ(item->enabled(), !entry_items.contains(item->name()) || c.entries);
        }
        for (const menu_item* item : menu.m_fontsize->items())
            EXPECT_TRUE(item->enabled());
    }
}

TEST(m_popup, highlighting_fontsize_marks_the_lists_zoom) {
    struct Case {
        int zoom;
        const char* marked;  // "" for none
    };
    // Sizes with no matching item come last on purpose for a reused menu: at 150 the mark left by
    // 120 has to disappear, not just fail to move.
    const Case cases[] = {
        {100, "m_small"}, {110, "m_medium"}, {120, "m_large"}, {150, ""}, {90, ""},
    };
    m_popup menu;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        auto list = entry_list();
        list->Modify(QStringLiteral("datawindow.zoom=%1").arg(c.zoom));
        menu.mf_set_dw(list.get());
        // As the user does: open the menu, move to Fontsize and open its submenu.
        menu.popmenu(QPoint(40, 40));
        auto* rows = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(rows, menu.m_rows->menu());
        // Makes Fontsize the current item, as hovering would; the Right key then opens its
        // submenu. The zoom was set before the menu opened, so the marks must come from the list's
        // present state.
        rows->setActiveAction(menu.m_fontsize->action());
        QTest::keyClick(rows, Qt::Key_Right);
        ASSERT_EQ(QApplication::activePopupWidget(), menu.m_fontsize->menu());
        for (const menu_item* item : menu.m_fontsize->items()) {
            SCOPED_TRACE(item->name().toStdString());
            // For 150 and 90 the marked name is empty and equals no item's name, so all three
            // sizes must be unchecked.
            EXPECT_EQ(item->checked(), item->name() == QString::fromLatin1(c.marked));
        }
        // Closes the menu so that activePopupWidget in the next round finds the newly opened one,
        // and before this round's list is destroyed.
        rows->hide();
    }
}

TEST(m_popup, the_shared_menu_marks_the_zoom_of_the_list_it_was_opened_on) {
    m_popup menu;
    auto first = entry_list();
    auto second = entry_list();
    second->Modify("datawindow.zoom=120");
    // Refreshes the marks from the current list before reading them, so the result never shows
    // what an earlier list left behind. The values are in the order Small, Medium, Large.
    const auto marks = [&] {
        menu.mf_init_fontsize();  // what highlighting Fontsize runs
        return QList<bool>{menu.m_small->checked(), menu.m_medium->checked(),
                           menu.m_large->checked()};
    };
    menu.mf_set_dw(first.get());
    EXPECT_EQ(marks(), (QList<bool>{true, false, false}));
    menu.mf_set_dw(second.get());
    EXPECT_EQ(marks(), (QList<bool>{false, false, true}));

    // Choosing Medium on the first list: the next opening there marks Medium.
    menu.mf_set_dw(first.get());
    // Only the event is queued here; the list's zoom changes once processEvents delivers it, so
    // the marks may be read only after that.
    menu.m_medium->action()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(first->calls, QStringList{"ue_font_medium"});
    EXPECT_EQ(marks(), (QList<bool>{false, true, false}));
    // Choosing the size already marked sets it again; nothing else changes.
    menu.m_medium->action()->trigger();
    QApplication::processEvents();
    EXPECT_EQ(first->Describe("datawindow.zoom"), "110");
    EXPECT_EQ(marks(), (QList<bool>{false, true, false}));
}

TEST(m_popup, each_command_sends_its_event_to_the_list) {
    struct Case {
        const char* item;
        const char* event;
        bool at_once;  // inside the click; else once the event loop turns
    };
    const Case cases[] = {
        {"m_sortieren", "ue_sortdlg", true},
        {"m_filter", "ue_filterdlg", false},
        {"m_small", "ue_font_small", false},
        {"m_medium", "ue_font_medium", false},
        {"m_large", "ue_font_large", false},
        {"m_export", "ue_export", false},
        {"m_exportandrun", "ue_export_and_run", false},
        {"m_viewsource", "ue_viewsource", false},
        {"m_dumpblock", "ue_dumpblock", false},
        {"m_dumpobject", "ue_dumpobject", false},
        {"m_vercontrolinfo", "ue_object_info", false},
        {"m_xref", "ue_show_xref", false},
        {"m_xnod", "ue_show_xnod", false},
        {"m_generatepbg", "ue_generatepbg", false},
    };
    m_popup menu;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A fresh list per command starts with no recorded calls, so what is found in it belongs
        // to this command alone.
        auto list = entry_list();
        menu.mf_set_dw(list.get());
        menu.find(QString::fromLatin1(c.item))->action()->trigger();
        // Taken before the event loop turns: m_sortieren has already reached the list, while for
        // example m_export has left it empty.
        EXPECT_EQ(list->calls,
                  c.at_once ? QStringList{QString::fromLatin1(c.event)} : QStringList{});
        QApplication::processEvents();
        EXPECT_EQ(list->calls, QStringList{QString::fromLatin1(c.event)});  // exactly once
    }
}

TEST(m_popup, a_queued_command_reaches_the_list_of_its_click) {
    m_popup menu;
    auto first = entry_list();
    auto second = entry_list();
    menu.mf_set_dw(first.get());
    menu.m_export->action()->trigger();
    // The click fixes the receiver. Were it looked up on delivery, the export would run on the
    // second list, which the user never clicked for.
    menu.mf_set_dw(second.get());  // opened on another list before the event runs
    QApplication::processEvents();
    EXPECT_EQ(first->calls, QStringList{"ue_export"});
    EXPECT_TRUE(second->calls.isEmpty());
}

TEST(m_popup, commands_a_list_does_not_serve_are_dropped) {
    m_popup menu;
    // Nothing opened the menu yet, a list without the events, a list gone.
    const auto trigger_all = [&] {
        // Separators have no command, and Fontsize only opens its submenu, so both are passed
        // over; the three sizes are triggered by the loop below.
        for (const menu_item* item : menu.m_rows->items()) {
            if (item->action() != nullptr && !item->action()->isSeparator() &&
                item->menu() == nullptr)
                item->action()->trigger();
        }
        for (const menu_item* item : menu.m_fontsize->items())
            item->action()->trigger();
        // Delivers what was queued while its target is still as the caller set it up, so that the
        // later steps start without leftovers.
        QApplication::processEvents();
    };
    trigger_all();
    bare_list bare;
    menu.mf_set_dw(&bare);
    trigger_all();
    auto gone = entry_list();
    menu.mf_set_dw(gone.get());
    menu.m_filter->action()->trigger();  // queued for a list that goes first
    // Destroys the list while its filter event is still pending. The menu does not own the list,
    // and its dw_popup must become null by itself.
    gone.reset();
    EXPECT_TRUE(menu.dw_popup.isNull());
    // Covers two cases at once: new commands with no list behind the menu, and the processEvents
    // inside, which also turns the loop for the filter event queued earlier.
    trigger_all();
}

TEST(m_popup, a_click_in_the_open_menu_closes_it_then_runs_the_command) {
    m_popup menu;
    auto list = entry_list();
    struct Case {
        const char* item;
        const char* event;
        bool at_once;
    };
    for (const Case c :
         {Case{"m_filter", "ue_filterdlg", false}, Case{"m_sortieren", "ue_sortdlg", true},
          Case{"m_xnod", "ue_show_xnod", false}}) {
        SCOPED_TRACE(c.item);
        // The three cases share one list, so the previous case's event has to be removed before
        // the exact comparisons below.
        list->calls.clear();
        menu.mf_set_dw(list.get());
        menu.popmenu(QPoint(60, 60));
        auto* shown_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_EQ(shown_menu, menu.m_rows->menu());
        QAction* action = menu.find(QString::fromLatin1(c.item))->action();
        // A real click at the middle of the item, in the menu's own coordinates, takes the path
        // through QMenu that closes the popup; trigger() alone would not.
        QTest::mouseClick(shown_menu, Qt::LeftButton, {},
                          shown_menu->actionGeometry(action).center());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(list->calls,
                  c.at_once ? QStringList{QString::fromLatin1(c.event)} : QStringList{});
        QApplication::processEvents();
        EXPECT_EQ(list->calls, QStringList{QString::fromLatin1(c.event)});
    }
}

TEST(m_popup, menus_of_two_list_classes_keep_their_own_state) {
    // Held by pointer so that the menu can be destroyed and replaced in the middle of the test.
    auto library_menu = std::make_unique<m_popup>();
    m_popup xref_menu;
    auto library = entry_list();
    // Has no definition set, which is enough to turn the entry items off, as in the "no
    // definition" case above.
    recording_list xref;
    library_menu->mf_set_dw(library.get());
    xref_menu.mf_set_dw(&xref);
    EXPECT_TRUE(library_menu->m_xref->enabled());
    EXPECT_FALSE(xref_menu.m_xref->enabled());

    // The last list of a class takes the menu with it, even while it is shown;
    // the next list of the class gets a new one with its items as created.
    library_menu->popmenu(QPoint(30, 30));
    ASSERT_EQ(QApplication::activePopupWidget(), library_menu->m_rows->menu());
    library_menu.reset();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    library_menu = std::make_unique<m_popup>();
    EXPECT_TRUE(library_menu->dw_popup.isNull());
    // Disables the entry items of the other menu once more; the new menu's m_xref must stay
    // enabled, which shows that the two share no item state.
    xref_menu.mf_set_dw(&xref);
    EXPECT_TRUE(library_menu->m_xref->enabled());
}

}  // namespace tarnvik

#include "m_popup_test.moc"
