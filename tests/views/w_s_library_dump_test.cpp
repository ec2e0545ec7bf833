#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "library_view_harness.h"
#include "lists/unv_dw_base_srv.h"
#include "menus/m_frame.h"
#include "menus/m_popup.h"
#include "runtime/events.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/test_files.h"
#include "support/turn_until.h"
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

// A damaged library: a tree R(a) with left A(b) (left B(c)) and right C(d),
// where B's left link leads back to the root.
library_writer looped_library() {
    library_writer writer(library_form::ansi);
    for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
        writer.add_entry(
            {QString::fromUtf8(name), source_data(library_form::ansi, "x"), "", 1330716950});
    writer.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
    writer.loop_node(2, node_link::left, 0);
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
    library_layout layout;
    const QString path = write(QStringLiteral("looped.pbl"), looped_library().build(&layout));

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
    settle();
    EXPECT_EQ(column(list, QStringLiteral("objectname")),
              reversed(sorted(entry_names + QStringList{QStringLiteral("m_main.srm")})));
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_TRUE(env.dialogs.messages.empty());

    // The file gone: no stale rows, and a message that names it.
    ASSERT_TRUE(QFile::remove(path));
    trigger_event(&list, "ue_reload");
    settle();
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

TEST_F(w_s_library_dump_test, the_event_loop_keeps_turning_while_a_large_library_loads) {
    // 40,000 entries: reading them and making their rows costs this build
    // seconds of the thread that does it.
    const int entries = 40'000;
    library_writer writer(library_form::ansi);
    for (int i = 0; i < entries; ++i)
        writer.add_entry({QStringLiteral("o_%1.sru").arg(i, 5, 10, QLatin1Char('0')),
                          source_data(library_form::ansi, "x"), QString(), 1330716950});
    const QString large = env.path(QStringLiteral("large.pbl"));
    ASSERT_TRUE(writer.write_file(large));

    // The sheet open and painted on the small library, which is then
    // replaced by the large one: what is watched is the load the user's F5
    // asks for, not the first paint of the program's windows.
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 3);
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(large, path));

    // A timer that fires on every turn of the window's loop. The load waits,
    // once its read has ended and again once its rows are made, until the
    // loop has turned a few times more: a load that held the window's
    // thread would wait for turns that never come.
    std::atomic<int> turns{0};
    QTimer turning;
    turning.setInterval(0);
    QObject::connect(&turning, &QTimer::timeout, [&turns] { ++turns; });
    const auto turns_while_held = [&turns] {
        const int from = turns.load();
        for (int waited = 0; waited < 20'000 && turns.load() < from + 5; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return turns.load() - from;
    };
    std::atomic<int> while_read{0};
    std::atomic<int> while_made{0};
    udw_library_list::set_read_hook([&] { while_read = turns_while_held(); });
    udw_library_list::set_rows_made_hook([&] { while_made = turns_while_held(); });
    turning.start();
    list.setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    settle();
    turning.stop();
    udw_library_list::set_read_hook({});
    udw_library_list::set_rows_made_hook({});
    EXPECT_GE(while_read.load(), 5) << "the window stood still while the library was read";
    EXPECT_GE(while_made.load(), 5) << "the window stood still while the rows were made";
    EXPECT_EQ(list.RowCount(), entries);
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

namespace {

using test::held_reads;
using test::turn_until;

// A key pressed and let go, queued as the keyboard's keys are, for the
// open menu or else the widget with the focus.
void post_key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::activePopupWidget();
    if (target == nullptr)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    // A letter or a space types its text, as the keyboard's keys do: a menu
    // finds its item by it.
    QString text;
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_Space)
        text = QChar(key).toLower();
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

using test::jobs_ended_without_a_turn;
using test::post_click;

// What a test sees of a load it holds: the sheet, its list and the
// progress over the list, once the progress shows.
struct held_load {
    QPointer<w_s_library_dump> sheet;
    udw_pbl_dump* list = nullptr;
    QFrame* progress = nullptr;
    QPushButton* cancel = nullptr;
};

// Opens `path` in `frame` while `held` holds its read, and waits, turning
// the event loop, until the progress shows over the list, which has the
// focus.
void open_held(w_lib_frame& frame, const QString& path, held_reads& held, held_load& load) {
    // The open returns while the load runs.
    frame.wf_openfile(path);
    load.sheet = qobject_cast<w_s_library_dump*>(frame.get_active_sheet());
    ASSERT_FALSE(load.sheet.isNull());
    load.list = load.sheet->dw_lib_blocks;
    ASSERT_TRUE(load.list->loading());
    ASSERT_TRUE(held.wait_held(1));
    ASSERT_TRUE(held.held_on().has_value());
    EXPECT_NE(*held.held_on(), std::this_thread::get_id())
        << "the load read on the window's thread";
    load.list->setFocus();
    ASSERT_TRUE(turn_until([&] { return load.list->hasFocus(); }));
    // After a second the progress shows over the list, in one line, and
    // keeps no window from the user.
    load.progress = load.list->findChild<QFrame*>(QStringLiteral("load_progress"));
    ASSERT_NE(load.progress, nullptr);
    ASSERT_TRUE(turn_until([&] { return load.progress->isVisible(); })) << "no progress";
    auto* text = load.progress->findChild<QLabel*>(QStringLiteral("load_progress_text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(
        test::load_words(text->text(), "Reading the entries of " + QDir::toNativeSeparators(path)));
    auto* bar = load.progress->findChild<QProgressBar*>(QStringLiteral("load_progress_bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->accessibleName().isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    load.cancel = load.progress->findChild<QPushButton*>(QStringLiteral("load_progress_cancel"));
    ASSERT_NE(load.cancel, nullptr);
}

}  // namespace

TEST_F(w_s_library_dump_test, keys_given_while_a_list_loads_act_at_once) {
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());

    // Each load is held on its own thread once it has read the entries; the
    // input arrives through the event queue meanwhile, and acts before the
    // load is let go.
    enum class given { ctrl_w, esc, cancel_click, cancel_keys, menu_key };
    const std::pair<given, const char*> cases[] = {
        {given::ctrl_w, "Ctrl+W"},
        {given::esc, "Esc on the list"},
        {given::cancel_click, "Cancel clicked"},
        {given::cancel_keys, "Tab to Cancel and Space"},
        {given::menu_key, "Shift+F10"},
    };
    for (const auto& [how, name] : cases) {
        SCOPED_TRACE(name);
        env.dialogs.messages.clear();
        ASSERT_TRUE(test::make_active(*frame));
        held_reads held;
        held_load load;
        open_held(*frame, path, held, load);
        if (HasFatalFailure())
            return;
        udw_pbl_dump& list = *load.list;
        switch (how) {
            case given::ctrl_w:
                post_key(Qt::Key_W, Qt::ControlModifier);
                EXPECT_TRUE(turn_until([&] { return load.sheet.isNull(); })) << "the sheet stayed";
                EXPECT_TRUE(frame->isVisible());
                break;
            case given::esc:
                post_key(Qt::Key_Escape);
                EXPECT_TRUE(turn_until([&] { return !load.progress->isVisible(); }));
                break;
            case given::cancel_click:
                QTest::mouseClick(load.cancel, Qt::LeftButton);
                EXPECT_TRUE(turn_until([&] { return !load.progress->isVisible(); }));
                break;
            case given::cancel_keys:
                post_key(Qt::Key_Tab);
                ASSERT_TRUE(turn_until([&] { return load.cancel->hasFocus(); }))
                    << "Tab does not reach Cancel";
                post_key(Qt::Key_Space);
                EXPECT_TRUE(turn_until([&] { return !load.progress->isVisible(); }));
                break;
            case given::menu_key:
                post_key(Qt::Key_F10, Qt::ShiftModifier);
                EXPECT_TRUE(turn_until([&] { return !env.dialogs.messages.empty(); }));
                ASSERT_EQ(env.dialogs.messages.size(), 1u);
                EXPECT_TRUE(env.dialogs.messages[0].text.contains(QStringLiteral("still loading")));
                EXPECT_TRUE(
                    env.dialogs.messages[0].text.startsWith(QDir::toNativeSeparators(path)));
                env.dialogs.messages.clear();
                break;
        }
        // All that while the load was held.
        EXPECT_TRUE(load.sheet.isNull() || list.loading());
        held.release();
        test::settle();
        EXPECT_TRUE(env.dialogs.messages.empty());
        if (how == given::ctrl_w) {
            EXPECT_TRUE(load.sheet.isNull());
            continue;
        }
        ASSERT_FALSE(load.sheet.isNull());
        EXPECT_FALSE(list.loading());
        if (how == given::menu_key) {
            EXPECT_EQ(sorted(column(list, QStringLiteral("objectname"))), sorted(entry_names));
            EXPECT_EQ(load.sheet->windowTitle(), path);
        } else {
            // Cancelled: nothing listed, and the sheet says that its list is
            // not the file's whole story ...
            EXPECT_EQ(list.RowCount(), 0);
            EXPECT_EQ(load.sheet->windowTitle(), path + " (cancelled: the list is incomplete)");
            // ... until F5 reads the file to its end.
            udw_library_list::set_read_hook({});
            list.setFocus();
            post_key(Qt::Key_F5);
            test::settle();
            EXPECT_EQ(sorted(column(list, QStringLiteral("objectname"))), sorted(entry_names));
            EXPECT_EQ(load.sheet->windowTitle(), path);
        }
        EXPECT_TRUE(env.dialogs.messages.empty());
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

// A load past a second shows its progress over the list; a shorter one shows
// none. The second is the one the program promises, stated here on its own:
// the progress never shows sooner after the reload's start, and a load that
// takes longer shows it once its second has passed.
TEST_F(w_s_library_dump_test, a_load_shows_its_progress_once_it_has_taken_a_second) {
    constexpr qint64 second_ms = 1000;
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    auto* progress = list.findChild<QFrame*>(QStringLiteral("load_progress"));
    ASSERT_NE(progress, nullptr);

    // When the progress shows, counted from before the reload's start.
    struct shown_watch : QObject {
        QElapsedTimer since;
        std::vector<qint64> shown_after;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                shown_after.push_back(since.elapsed());
            return false;
        }
    };
    struct Case {
        const char* name;
        bool held_until_shown;  // else the read takes a fifth of a second
    };
    const Case cases[] = {
        {"a load of a fifth of a second", false},
        {"a load held until its progress shows", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown_watch watch;
        progress->installEventFilter(&watch);
        std::optional<held_reads> held;
        if (c.held_until_shown)
            held.emplace();
        else
            udw_library_list::set_read_hook(
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); });
        watch.since.start();
        list.setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        if (held) {
            EXPECT_TRUE(turn_until([&] { return progress->isVisible(); }))
                << "a long load showed no progress";
            held->release();
        }
        const bool ended = turn_until([&] { return !list.loading(); });
        held.reset();
        udw_library_list::set_read_hook({});
        progress->removeEventFilter(&watch);
        ASSERT_TRUE(ended);
        // On a busy machine a short load may take its second too, and then
        // shows its progress, but never sooner: Qt's coarse timers may fire
        // up to 5% early, which no user tells from a second.
        for (const qint64 after : watch.shown_after)
            EXPECT_GE(after, second_ms * 95 / 100)
                << "the progress showed before the load had taken a second";
        if (c.held_until_shown) {
            ASSERT_FALSE(watch.shown_after.empty());
            EXPECT_LT(watch.shown_after.front(), second_ms + 1500)
                << "the progress came long after the load's second";
        }
        EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(sorted(column(list, QStringLiteral("objectname"))), sorted(entry_names));
    }
}

// A sheet closed while its load is held after the read gives the job up
// there: the job ends without making the rows nobody will see.
TEST_F(w_s_library_dump_test, a_sheet_closed_during_its_read_ends_its_job_before_the_rows) {
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    std::atomic<bool> made{false};
    udw_library_list::set_making_hook([&made] { made = true; });
    {
        held_reads held;
        held_load load;
        open_held(*frame, path, held, load);
        if (HasFatalFailure()) {
            udw_library_list::set_making_hook({});
            return;
        }
        post_key(Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(turn_until([&] { return load.sheet.isNull(); })) << "the sheet stayed";
        EXPECT_EQ(udw_library_list::jobs_running(), 1);
        held.release();
        EXPECT_TRUE(turn_until([] { return udw_library_list::jobs_running() == 0; }))
            << "the job went on after its sheet closed";
    }
    udw_library_list::set_making_hook({});
    EXPECT_FALSE(made) << "the job made the rows of a closed sheet";
    EXPECT_EQ(udw_library_list::loads_under_way(), 0);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// The sheet lets go of its load as it closes, not once Qt deletes it, which
// comes only with a later turn of the event loop: a read that ends in
// between makes no rows.
TEST_F(w_s_library_dump_test, a_closing_sheet_gives_its_load_up_as_it_closes) {
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    std::atomic<bool> made{false};
    udw_library_list::set_making_hook([&made] { made = true; });
    {
        held_reads held;
        held_load load;
        open_held(*frame, path, held, load);
        if (HasFatalFailure()) {
            udw_library_list::set_making_hook({});
            return;
        }
        window_of(load.sheet)->close();
        EXPECT_FALSE(load.sheet.isNull()) << "the sheet went with its close";
        held.release();
        EXPECT_TRUE(jobs_ended_without_a_turn()) << "the job went on after its sheet closed";
    }
    udw_library_list::set_making_hook({});
    EXPECT_FALSE(made) << "the job made the rows of a closed sheet";
    EXPECT_EQ(udw_library_list::loads_under_way(), 0);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// Alt+F4 and File > Exit, each in a program of its own: they end it.
class w_s_library_dump_exit_test : public w_s_library_dump_test,
                                   public ::testing::WithParamInterface<bool> {};

TEST_P(w_s_library_dump_exit_test, exit_while_a_list_loads_ends_the_program) {
    const bool by_menu = GetParam();
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    held_reads held;
    held_load load;
    open_held(*frame, path, held, load);
    if (HasFatalFailure())
        return;
    QPointer<w_lib_frame> program = frame;
    if (by_menu) {
        // The menu opened by keys, Exit chosen by its letter.
        post_key(Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(turn_until([] { return QApplication::activePopupWidget() != nullptr; }));
        post_key(Qt::Key_X);
    } else {
        post_key(Qt::Key_F4, Qt::AltModifier);
    }
    // The frame closes while the load is still held.
    EXPECT_TRUE(turn_until([&] { return program.isNull() || !program->isVisible(); }))
        << "the program stayed";
    EXPECT_TRUE(load.sheet.isNull() || !load.sheet->isVisible());
    held.release();
    test::settle();
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(udw_library_list::loads_under_way(), 0);
}

INSTANTIATE_TEST_SUITE_P(by_key_and_by_menu, w_s_library_dump_exit_test, ::testing::Bool());

TEST_F(w_s_library_dump_test, a_header_click_while_the_list_loads_orders_the_rows_it_takes) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QPoint name_header = list.painted_rect(QStringLiteral("objectname_t"), 0).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name_header);
    ASSERT_EQ(column(list, QStringLiteral("objectname")), sorted(entry_names));
    // F5, and while the reload is held, a second click turns the order round:
    // the rows the reload made in the first order come in the second.
    {
        held_reads held;
        list.setFocus();
        post_key(Qt::Key_F5);
        ASSERT_TRUE(turn_until([&] { return list.loading(); }));
        ASSERT_TRUE(held.wait_held(1));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, name_header);
    }
    test::settle();
    EXPECT_FALSE(list.loading());
    EXPECT_EQ(column(list, QStringLiteral("objectname")), reversed(sorted(entry_names)));
}

// A header click while a reload runs gives its order to the rows the reload
// makes, in the reload's job: the rows shown meanwhile, which the reload
// replaces, are not sorted, and the new rows come in the clicked order with
// no sort on the window's thread, wherever the click finds the job (in the
// read, or with the rows made but not yet ordered).
TEST_F(w_s_library_dump_test, a_header_click_during_a_reload_sorts_no_rows_on_the_windows_thread) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QPoint name_header = list.painted_rect(QStringLiteral("objectname_t"), 0).center();
    using hook_setter = void (*)(std::function<void()>);
    const std::pair<hook_setter, const char*> cases[] = {
        {&udw_library_list::set_read_hook, "in the read"},
        {&udw_library_list::set_rows_made_hook, "with the rows made"},
    };
    for (const auto& [set_hook, name] : cases) {
        SCOPED_TRACE(name);
        // The rows by name, as the list shows them before the reload.
        ASSERT_EQ(list.SetSort(QStringLiteral("objectname A")), 1);
        ASSERT_EQ(list.Sort(), 1);
        const QStringList shown = column(list, QStringLiteral("objectname"));
        ASSERT_EQ(shown, sorted(entry_names));
        test::job_gate gate(set_hook);
        QSignalSpy sorts(&list.store(), &dw_store::sorted);
        list.setFocus();
        post_key(Qt::Key_F5);
        ASSERT_TRUE(turn_until([&] { return gate.reached(); }));
        ASSERT_TRUE(list.loading());
        // The click comes by the event queue, as the mouse's do.
        post_click(list.viewport(), name_header);
        const bool clicked = turn_until([&] {
            return list.Describe(QStringLiteral("datawindow.table.sort")) == u"objectname D";
        });
        EXPECT_EQ(column(list, QStringLiteral("objectname")), shown)
            << "the rows the reload replaces were sorted";
        gate.release();
        test::settle();
        ASSERT_TRUE(clicked);
        EXPECT_FALSE(list.loading());
        EXPECT_EQ(column(list, QStringLiteral("objectname")), reversed(sorted(entry_names)));
        EXPECT_EQ(sorts.count(), 0) << "rows were sorted on the window's thread";
    }
}

// A header click while the reload's job sorts its rows, or after the job has
// sorted them and before the window takes them, gives the rows shown the
// clicked order: the job sorts them again for an order given during its
// sort, and the window sorts them for one the job never saw. The list never
// shows the old order under the new header.
TEST_F(w_s_library_dump_test, a_header_click_as_the_reload_sorts_orders_the_rows_it_shows) {
    const QString path = write(QStringLiteral("three.pbl"), three_entries().build());
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    const QPoint name_header = list.painted_rect(QStringLiteral("objectname_t"), 0).center();
    struct Case {
        const char* name;
        bool after_the_job;  // else while the job is held in its sort
    };
    const Case cases[] = {
        {"while the job sorts", false},
        {"after the job has sorted, before the window takes the rows", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows by name, as the list shows them before the reload.
        ASSERT_EQ(list.SetSort(QStringLiteral("objectname A")), 1);
        ASSERT_EQ(list.Sort(), 1);
        ASSERT_EQ(column(list, QStringLiteral("objectname")), sorted(entry_names));
        // The job held once it has sorted the rows the first time.
        test::job_gate gate(&udw_library_list::set_sorted_hook, 1);
        QSignalSpy sorts(&list.store(), &dw_store::sorted);
        list.setFocus();
        post_key(Qt::Key_F5);
        ASSERT_TRUE(turn_until([&] { return gate.reached(); }));
        ASSERT_TRUE(list.loading());
        post_click(list.viewport(), name_header);
        if (c.after_the_job) {
            // The job ends before the window's thread turns again: the click
            // waits in its queue, ahead of the job's end.
            gate.release();
            EXPECT_TRUE(jobs_ended_without_a_turn());
        } else {
            const bool clicked = turn_until([&] {
                return list.Describe(QStringLiteral("datawindow.table.sort")) == u"objectname D";
            });
            gate.release();
            EXPECT_TRUE(clicked);
        }
        test::settle();
        EXPECT_FALSE(list.loading());
        EXPECT_EQ(list.Describe(QStringLiteral("datawindow.table.sort")), "objectname D");
        EXPECT_EQ(column(list, QStringLiteral("objectname")), reversed(sorted(entry_names)));
        if (!c.after_the_job) {
            EXPECT_EQ(sorts.count(), 0) << "the job left the click's order to the window";
        }
    }
}

TEST_F(w_s_library_dump_test, a_file_handed_over_while_another_loads_opens_its_own_sheet_at_once) {
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const QString first = write(QStringLiteral("first.pbl"), three_entries().build());
    const QString second = write(QStringLiteral("second.pbl"), looped_library().build());
    held_reads held(1);  // the first load only
    frame->wf_openfile(first);
    QPointer<w_s_library_dump> first_sheet =
        qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
    ASSERT_FALSE(first_sheet.isNull());
    ASSERT_TRUE(held.wait_held(1));
    // The second opens and lists its own rows while the first still loads.
    frame->wf_openfile(second);
    QPointer<w_s_library_dump> second_sheet =
        qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
    ASSERT_FALSE(second_sheet.isNull());
    ASSERT_NE(first_sheet.data(), second_sheet.data());
    ASSERT_TRUE(turn_until([&] { return !second_sheet->dw_lib_blocks->loading(); }));
    EXPECT_EQ(column(*second_sheet->dw_lib_blocks, QStringLiteral("objectname")),
              (QStringList{"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"}));
    EXPECT_TRUE(first_sheet->dw_lib_blocks->loading());
    EXPECT_EQ(first_sheet->dw_lib_blocks->RowCount(), 0);
    held.release();
    test::settle();
    ASSERT_FALSE(first_sheet.isNull());
    EXPECT_EQ(sorted(column(*first_sheet->dw_lib_blocks, QStringLiteral("objectname"))),
              sorted(entry_names));
    EXPECT_EQ(second_sheet->dw_lib_blocks->RowCount(), 4);
}

TEST_F(w_s_library_dump_test, the_rows_are_made_off_the_windows_thread_and_shown_as_before) {
    // A damaged library: what follows the load (order, current cell, the
    // message, the title) is as it was when the load ran on the window.
    const QString path = write(QStringLiteral("looped.pbl"), looped_library().build());
    std::optional<std::thread::id> made_on;
    udw_library_list::set_rows_made_hook([&made_on] { made_on = std::this_thread::get_id(); });
    w_s_library_dump* sheet = open(path);
    udw_library_list::set_rows_made_hook({});
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(made_on.has_value());
    EXPECT_NE(*made_on, std::this_thread::get_id()) << "the rows were made on the window's thread";
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    // The saved order of a new sheet is none: the walk's, a node, its left
    // subtree, its right subtree.
    EXPECT_EQ(column(list, QStringLiteral("objectname")),
              (QStringList{"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"}));
    EXPECT_EQ(list.GetRow(), 1);
    EXPECT_EQ(list.GetColumn(), 1);
    EXPECT_EQ(sheet->windowTitle(), path);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(QStringLiteral("The library is damaged")));
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(w_s_library_dump_test, entries_memory_cannot_hold_are_told_and_the_program_goes_on) {
    // Memory runs out where the rows are made, on the load's thread: the
    // list stays empty, the file is named, and a Reload lists the entries.
    library_writer writer(library_form::ansi);
    for (const char* name : {"n_a.sru", "n_b.sru"})
        writer.add_entry(
            {QString::fromUtf8(name), source_data(library_form::ansi, "x"), "", 1330716950});
    const QString path = write(QStringLiteral("short.pbl"), writer.build());
    udw_library_list::set_rows_made_hook([] { throw std::bad_alloc(); });
    w_s_library_dump* sheet = open(path);
    udw_library_list::set_rows_made_hook({});
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_FALSE(list.loading());
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
    EXPECT_EQ(env.dialogs.messages[0].text,
              path + "\r\ncannot be listed: there is not enough memory for its entries.");
    list.setFocus();
    ASSERT_EQ(trigger_event(&list, "ue_reload"), 1);
    test::settle();
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
}

}  // namespace tarnvik
