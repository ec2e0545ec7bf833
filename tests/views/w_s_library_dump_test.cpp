#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "library_view_harness.h"
#include "lists/unv_dw_base_srv.h"
#include "menus/m_frame.h"
#include "menus/m_popup.h"
#include "runtime/events.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"
#include "views/w_s_library_object_info.h"

namespace tarnvik {

namespace {

using test::settle;

// The entries of the small library most tests open, in the order added.
const QStringList entry_names = {QStringLiteral("w_main.srw"), QStringLiteral("d_orders.srd"),
                                 QStringLiteral("n_util.sru")};

library_writer three_entries() {
    library_writer writer(library_form::ansi);
    writer.add_entry({entry_names[0],
                      source_data(library_form::ansi,
                                  QStringLiteral("forward\r\nglobal type w_main from window\r\n"
                                                 "end type\r\nend forward\r\n")),
                      QStringLiteral("Main window"), 1330716950});
    writer.add_entry({entry_names[1],
                      datawindow_source_data(library_form::ansi, QStringLiteral("9"),
                                             QString(2000, QLatin1Char('d'))),
                      QString(), 1330716950});
    writer.add_entry({entry_names[2], source_data(library_form::ansi, QStringLiteral("u")),
                      QString(), 1330716950});
    return writer;
}

QStringList sorted(QStringList names) {
    std::sort(names.begin(), names.end());
    return names;
}

QStringList reversed(QStringList names) {
    std::reverse(names.begin(), names.end());
    return names;
}

class w_s_library_dump_test : public test::library_view_harness {};

}  // namespace

TEST_F(w_s_library_dump_test, opens_a_library_with_one_row_per_entry_under_its_columns) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;

    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_EQ(list.objectName(), "dw_lib_blocks");
    EXPECT_EQ(sorted(column(list, QStringLiteral("objectname"))), sorted(entry_names));
    EXPECT_EQ(column(list, QStringLiteral("filename")), QStringList(3, path));
    const int32_t main_row = column(list, QStringLiteral("objectname")).indexOf(entry_names[0]) + 1;
    EXPECT_EQ(list.GetItemString(main_row, QStringLiteral("comment")), "Main window");
    EXPECT_EQ(list.GetRow(), 1);
    EXPECT_EQ(list.GetColumn(), 1);
    EXPECT_TRUE(env.dialogs.messages.empty());

    // The columns from left to right, as the header shows them.
    QStringList headers;
    for (const auto& c : list.shown_columns())
        if (!c.header.isEmpty())
            headers << c.header;
    const QStringList expected = {"PB",   "Systemclass", "Type",         "Filetype",
                                  "Name", "Offset",      "Offset (Hex)", "Size",
                                  "Node", "Modfied",     "Regenerated",  "Comment"};
    EXPECT_EQ(headers, expected);

    // The list services, attached in this order; the grid look marks the
    // current column in the header.
    QStringList services;
    for (const auto& service : list.services())
        services << service->class_name();
    EXPECT_EQ(services, (QStringList{"unv_dw_grid_srv", "unv_dw_sort_srv", "unv_dw_hottrack_srv",
                                     "unv_dw_gridlayout_srv"}));
    EXPECT_EQ(list.Describe(QStringLiteral("currentcolumnname.band")), "header");

    // No size stored yet: the sheet's own.
    EXPECT_EQ(window_of(sheet)->size(),
              QSize(units_to_pixels(2766, unit_conversion::x_units_to_pixels),
                    units_to_pixels(1604, unit_conversion::y_units_to_pixels)));

    // The list fills the sheet.
    EXPECT_EQ(list.geometry(), sheet->rect());
}

TEST_F(w_s_library_dump_test, lists_the_entries_of_a_real_library) {
    const auto fixture = test::fixture_path(QStringLiteral("libraries/webservice_sendmail.pbl"));
    const auto exports = test::fixture_path(QStringLiteral("exports/webservice_sendmail.pbl.src"));
    if (!fixture || !exports)
        GTEST_SKIP() << "shared fixtures absent";
    const QString path = env.path(QStringLiteral("webservice_sendmail.pbl"));
    ASSERT_TRUE(QFile::copy(*fixture, path));
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    const QStringList names = column(*sheet->dw_lib_blocks, QStringLiteral("objectname"));
    // Every source the development environment exported is an entry.
    const QStringList sources =
        QDir(*exports).entryList({QStringLiteral("*.sr?")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(sources.isEmpty());
    for (const QString& source : sources)
        EXPECT_TRUE(names.contains(source)) << source.toStdString();
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_dump_test, a_header_click_sorts_and_the_order_comes_back_on_the_next_open) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QPoint name_header = list.painted_rect(QStringLiteral("objectname_t"), 0).center();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name_header);
    EXPECT_EQ(column(list, QStringLiteral("objectname")), sorted(entry_names));
    EXPECT_TRUE(list.Describe(QStringLiteral("datawindow.objects"))
                    .contains(QStringLiteral("pfc_sortindicator_arrow_")));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name_header);
    EXPECT_EQ(column(list, QStringLiteral("objectname")), reversed(sorted(entry_names)));
    const QString order = list.Describe(QStringLiteral("datawindow.table.sort"));

    close(sheet);
    EXPECT_TRUE(ini_text().contains(QStringLiteral("dw_lib_blocks_sort_expr=")));

    sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->dw_lib_blocks->Describe(QStringLiteral("datawindow.table.sort")), order);
    EXPECT_EQ(column(*sheet->dw_lib_blocks, QStringLiteral("objectname")),
              reversed(sorted(entry_names)));
    EXPECT_TRUE(sheet->dw_lib_blocks->Describe(QStringLiteral("datawindow.objects"))
                    .contains(QStringLiteral("pfc_sortindicator_arrow_")));
}

TEST_F(w_s_library_dump_test, closing_the_frame_keeps_the_order_of_its_library_sheets) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    list_dialogs.sort = QStringLiteral("size D");
    sheet->dw_lib_blocks->ue_sortdlg();
    EXPECT_FALSE(ini_text().contains(QStringLiteral("dw_lib_blocks_sort_expr=")));
    frame->close();
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
    EXPECT_TRUE(ini_text().contains(QStringLiteral("dw_lib_blocks_sort_expr=size D")));
}

TEST_F(w_s_library_dump_test, column_widths_and_sheet_size_come_back_on_the_next_open) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.Describe(QStringLiteral("objectname.width")), "919");

    // Drag the right edge of the Name header 40 pixels to the right.
    const QRect header = list.painted_rect(QStringLiteral("objectname_t"), 0);
    const QPoint edge(header.right(), header.center().y());
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(list.viewport(), edge + QPoint(20, 0));
    QTest::mouseMove(list.viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    const QString width = list.Describe(QStringLiteral("objectname.width"));
    EXPECT_GT(width.toInt(), 919 + 100);
    window_of(sheet)->resize(640, 360);
    const QSize size = window_of(sheet)->size();

    close(sheet);
    const QString ini = ini_text();
    EXPECT_TRUE(ini.contains(QStringLiteral("[w_s_library_dump]")));
    EXPECT_TRUE(ini.contains(QStringLiteral("dw_lib_blocks_grid_layout=")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Width=")));
    EXPECT_TRUE(ini.contains(QStringLiteral("Height=")));

    sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->dw_lib_blocks->Describe(QStringLiteral("objectname.width")), width);
    EXPECT_NEAR(window_of(sheet)->width(), size.width(), 2);
    EXPECT_NEAR(window_of(sheet)->height(), size.height(), 2);
}

TEST_F(w_s_library_dump_test, a_sheet_born_maximized_keeps_its_initial_size_as_its_normal_size) {
    // With nothing stored a sheet opens 2766 x 1604 window units large.
    const QSize initial = units_to_pixels(QSize(2766, 1604));
    frame->showNormal();
    frame->resize(1200, 800);
    settle();
    ASSERT_GT(frame->mdi_1()->viewport()->width(), initial.width());
    ASSERT_GT(frame->mdi_1()->viewport()->height(), initial.height());
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());

    w_s_library_dump* first = open(path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window_of(first)->size(), initial);
    window_of(first)->showMaximized();
    settle();

    // Opened while the active sheet is maximized, closed without ever being
    // shown normal: what it stores is the size it would have had.
    w_s_library_dump* second = open(path);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    ASSERT_TRUE(window_of(second)->isMaximized());
    close(second);
    const QString ini = ini_text();
    EXPECT_TRUE(ini.contains(QStringLiteral("Width=2766"))) << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Height=1604"))) << ini.toStdString();

    // One born maximized and then shown normal takes that size too.
    second = open(path);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(window_of(second)->isMaximized());
    window_of(second)->showNormal();
    settle();
    EXPECT_EQ(window_of(second)->size(), initial);
    close(second);

    // And a sheet opened normal afterwards.
    window_of(first)->showNormal();
    settle();
    EXPECT_EQ(window_of(first)->size(), initial);
    w_s_library_dump* third = open(path);
    ASSERT_NE(third, nullptr);
    ASSERT_FALSE(window_of(third)->isMaximized());
    EXPECT_EQ(window_of(third)->size(), initial);
}

TEST_F(w_s_library_dump_test, the_context_menu_opens_over_a_row_by_mouse_and_keyboard) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;

    // A right click over row 3 makes it current and opens the menu.
    QMenu* menu = right_click(list, 3);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(list.GetRow(), 3);
    for (const char* item :
         {"&Sort...", "&Filter...", "E&xport Object...", "&View Source...", "&Dump Block...",
          "D&ump Object...", "Ver. Control &Info...", "&XRef...", "X&NOD*...", "&Generate PBG..."})
        EXPECT_NE(action(menu, QString::fromUtf8(item)), nullptr) << item;
    menu->close();
    settle();

    // Over the header: no menu, the current row stays.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {},
                      list.painted_rect(QStringLiteral("objectname_t"), 0).center());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(list.GetRow(), 3);

    // The Menu key and Shift+F10 open it on the current row.
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case cases[] = {{"Menu key", Qt::Key_Menu, Qt::NoModifier},
                          {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.SetRow(2);
        list.setFocus();
        QTest::keyClick(&list, c.key, c.modifiers);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(list.GetRow(), 2);
        // It opens under the current cell, where the keyboard user looks.
        const QRect cell = list.painted_rect(list.GetColumnName(), 2);
        EXPECT_EQ(popup->pos(), list.viewport()->mapToGlobal(cell.bottomLeft()));
        popup->close();
        settle();
    }
    // F10 alone opens nothing here.
    QTest::keyClick(&list, Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(w_s_library_dump_test, sort_filter_and_zoom_from_the_context_menu) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;

    list_dialogs.sort = QStringLiteral("objectname D");
    choose(list, 1, QStringLiteral("&Sort..."));
    EXPECT_EQ(column(list, QStringLiteral("objectname")), reversed(sorted(entry_names)));

    list_dialogs.filter = QStringLiteral("objectname like '%.srw'");
    choose(list, 1, QStringLiteral("&Filter..."));
    EXPECT_EQ(column(list, QStringLiteral("objectname")), QStringList{entry_names[0]});

    choose(list, 1, QStringLiteral("&Large"));
    EXPECT_EQ(list.Describe(QStringLiteral("datawindow.zoom")), "120");
    choose(list, 1, QStringLiteral("&Small"));
    EXPECT_EQ(list.Describe(QStringLiteral("datawindow.zoom")), "100");
}

TEST_F(w_s_library_dump_test, a_damaged_library_lists_what_was_read_and_says_so_once) {
    // A tree R(a) with left A(b) (left B(c)) and right C(d), where B's left
    // link leads back to the root.
    library_writer writer(library_form::ansi);
    for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
        writer.add_entry(
            {QString::fromUtf8(name), source_data(library_form::ansi, "x"), "", 1330716950});
    writer.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
    writer.loop_node(2, node_link::left, 0);
    library_layout layout;
    const QString path = write(QStringLiteral("looped.pbl"), writer.build(&layout));

    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->dw_lib_blocks->RowCount(), 4);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    const QString text = env.dialogs.messages[0].text;
    EXPECT_TRUE(text.contains(path));
    EXPECT_TRUE(text.contains(QStringLiteral("The library is damaged")));
    EXPECT_TRUE(text.contains(QStringLiteral("links back to a block read before")));
    EXPECT_TRUE(text.contains(QString::number(layout.nodes[2].offset, 16), Qt::CaseInsensitive));
}

TEST_F(w_s_library_dump_test, a_file_without_a_library_says_so_and_lists_nothing) {
    const QString path = write(QStringLiteral("notes.pbl"), QByteArray(2048, 'x'));
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_EQ(sheet->dw_lib_blocks->RowCount(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(path));
}

TEST_F(w_s_library_dump_test, a_reload_reads_the_file_again_and_a_failed_one_clears_the_list) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    list_dialogs.sort = QStringLiteral("objectname D");
    list.ue_sortdlg();

    // One entry more: the reload shows it, in the order the list had.
    library_writer more = three_entries();
    more.add_entry({QStringLiteral("m_main.srm"), source_data(library_form::ansi, "m"), QString(),
                    1330716950});
    write(QStringLiteral("three.pbl"), more.build());
    list.setFocus();
    ASSERT_EQ(trigger_event(&list, "ue_reload"), 1);
    EXPECT_EQ(column(list, QStringLiteral("objectname")),
              reversed(sorted(entry_names + QStringList{QStringLiteral("m_main.srm")})));
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_TRUE(env.dialogs.messages.empty());

    // The file gone: no stale rows, and a message that names it.
    ASSERT_TRUE(QFile::remove(path));
    trigger_event(&list, "ue_reload");
    EXPECT_EQ(list.RowCount(), 0);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(path));
}

TEST_F(w_s_library_dump_test, the_frames_reload_follows_the_active_library_sheet) {
    menu_item* reload = frame->menu_id()->item(QStringLiteral("m_refresh"));
    ASSERT_NE(reload, nullptr);
    EXPECT_FALSE(reload->enabled());
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(reload->enabled());
    // The object info sheet serves no reload: off while it is active, on
    // again when the library sheet is.
    frame->wf_get_windowstate();
    w_s_library_object_info* info = w_s_library_object_info::open_sheet(*frame, path);
    ASSERT_NE(info, nullptr);
    settle();
    EXPECT_FALSE(reload->enabled());
    close(info);
    EXPECT_EQ(frame->get_active_sheet(), sheet);
    EXPECT_TRUE(reload->enabled());

    close(sheet);
    EXPECT_FALSE(reload->enabled());
}

TEST_F(w_s_library_dump_test, an_opener_registered_before_is_kept) {
    QStringList asked;
    sheet_openers::set(sheet_kind::library,
                       [&asked](w_lib_frame&, const QString& name) { asked << name; });
    register_library_view_openers();
    frame->wf_openfile(env.path(QStringLiteral("any.pbl")));
    EXPECT_EQ(asked, QStringList{env.path(QStringLiteral("any.pbl"))});
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
}

TEST_F(w_s_library_dump_test, one_menu_and_kind_table_serve_every_list_of_the_class) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* first = open(path);
    w_s_library_dump* second = open(path);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    EXPECT_EQ(udw_pbl_dump::si_instance_cnt, 2);
    m_popup* menu = udw_pbl_dump::im_popup.get();
    ASSERT_NE(menu, nullptr);
    close(first);
    EXPECT_EQ(udw_pbl_dump::si_instance_cnt, 1);
    EXPECT_EQ(udw_pbl_dump::im_popup.get(), menu);
    close(second);
    EXPECT_EQ(udw_pbl_dump::si_instance_cnt, 0);
    EXPECT_EQ(udw_pbl_dump::im_popup, nullptr);
    EXPECT_EQ(udw_pbl_dump::inv_pbtypes, nullptr);
}

}  // namespace tarnvik
