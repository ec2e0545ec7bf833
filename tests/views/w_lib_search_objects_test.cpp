#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_environment.h"
#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "controls/uo_comctl_progressbar.h"
#include "controls/uo_comctl_statusbar.h"
#include "core/unv_library.h"
#include "editor/w_lib_notepad.h"
#include "menus/m_frame.h"
#include "runtime/datawindow/dw_accessible.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/datawindow/dw_providers.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/menu_item.h"
#include "runtime/units.h"
#include "runtime/window_state.h"
#include "support/ask_clock.h"
#include "support/damaged_list_text.h"
#include "support/event_loop_gaps.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/pdf_tools.h"
#include "support/settle.h"
#include "support/test_files.h"
#include "views/library_view_openers.h"
#include "views/search_scan_worker.h"
#include "views/search_view_openers.h"
#include "views/uds_libraryobjects.h"
#include "views/udw_library_list.h"
#include "views/udw_pbl_dump.h"
#include "views/uo_seach_properties.h"
#include "views/w_lib_search_objects.h"
#include "views/w_s_library_dump.h"

namespace tarnvik {

namespace {

using test::settle;

// A library of the given entries, sources and compiled alike written as
// small sources: a search reads names only.
QByteArray library_of(const QStringList& names) {
    library_writer writer(library_form::unicode);
    for (const QString& name : names)
        writer.add_entry(
            {name, source_data(library_form::unicode, QStringLiteral("x")), QString(), 1330716950});
    return writer.build();
}

class search_test : public ::testing::Test {
protected:
    search_test() {
        register_search_openers(true);
        register_library_view_openers(true);
        frame = &env.open_frame();
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
    }
    ~search_test() override {
        // A sheet still searching asks before it closes: the answer Yes lets it
        // go. A test that ended the application has no frame left.
        for (int i = 0; i < 4 && frame != nullptr; ++i)
            env.dialogs.answer_message(1);
        if (frame != nullptr) {
            frame->mdi_1()->closeAllSubWindows();
            wait_until([&] { return frame->mdi_1()->subWindowList().isEmpty(); });
        }
        settle();
        sheet_openers::set(sheet_kind::search, nullptr);
        sheet_openers::set(sheet_kind::library, nullptr);
    }

    // Processes events until `done` holds; false after 60 seconds.
    template <class Done>
    static bool wait_until(Done done) {
        const QDeadlineTimer deadline(60'000);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    // Processes events until `sheet` says its search finished (or is gone
    // after it); false when the search stands still, neither a row nor a step
    // of its progress in 60 seconds. A search of many libraries is slow on a
    // loaded machine, and this waits for its end, not for a time.
    static bool wait_for_end(const QPointer<w_lib_search_objects>& sheet, QSignalSpy& finished) {
        std::pair<int32_t, int> seen{-1, -1};
        QDeadlineTimer still;
        while (finished.count() == 0 && !sheet.isNull()) {
            const std::pair<int32_t, int> now{sheet->dw_objects->RowCount(),
                                              sheet->uo_progressbar->value()};
            if (now != seen) {
                seen = now;
                still.setRemainingTime(60'000);
            } else if (still.hasExpired()) {
                return false;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return finished.count() > 0;
    }

    // F3, as the user opens a search: the new sheet.
    w_lib_search_objects* open_search() {
        QTest::keyClick(frame, Qt::Key_F3);
        settle();
        return qobject_cast<w_lib_search_objects*>(frame->get_active_sheet());
    }

    // Fills the criteria in the panel's form and presses Search.
    static void start(w_lib_search_objects& sheet, const QString& root, const QString& name,
                      bool pbl = true, bool pbd = false) {
        uo_seach_properties& panel = *sheet.uo_searchobjects;
        dw_store& form = panel.dw_searchprops->store();
        form.SetItem(1, QStringLiteral("rootdirectory"), dw_value(root));
        form.SetItem(1, QStringLiteral("objectname"), name.isNull() ? dw_value() : dw_value(name));
        form.SetItem(1, QStringLiteral("includepbl"), dw_value(int64_t{pbl ? 1 : 0}));
        form.SetItem(1, QStringLiteral("includepbd"), dw_value(int64_t{pbd ? 1 : 0}));
        ASSERT_TRUE(panel.cb_search->isVisible());
        QTest::mouseClick(panel.cb_search, Qt::LeftButton);
    }

    // Starts a search and waits for its end.
    static void search(w_lib_search_objects& sheet, const QString& root, const QString& name,
                       bool pbl = true, bool pbd = false) {
        QSignalSpy finished(&sheet, &w_lib_search_objects::search_finished);
        start(sheet, root, name, pbl, pbd);
        ASSERT_TRUE(wait_for_end(&sheet, finished)) << "the search did not end";
    }

    // "library path | object name" of every row, sorted, a line each.
    static std::string found_text(const w_lib_search_objects& sheet) {
        return found(sheet).join(QLatin1Char('\n')).toStdString();
    }
    static std::string lines(const QStringList& rows) {
        return rows.join(QLatin1Char('\n')).toStdString();
    }
    static QStringList found(const w_lib_search_objects& sheet) {
        QStringList rows;
        udw_pbl_dump& list = *sheet.dw_objects;
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            rows << list.GetItemString(row, QStringLiteral("filename")) + " | " +
                        list.GetItemString(row, QStringLiteral("objectname"));
        rows.sort();
        return rows;
    }

    static QString status(w_lib_search_objects& sheet, int16_t part) {
        QString text;
        sheet.uo_statusbar->of_gettext(part, text);
        return text;
    }

    // root/a.pbl, root/notes.txt, root/bad.pbl (no library), root/sub/B.PBL,
    // root/sub/c.pbd, and a link root/sub/loop back to root.
    QString small_tree() {
        const QString root = env.path(QStringLiteral("tree"));
        QDir().mkpath(root + "/sub");
        test::write_all(root + "/a.pbl", library_of({"w_main.srw", "w_main.win", "wxmain.srw",
                                                     "d_o'k.srd", "n_100%.sru", "f_a~b.srf"}));
        test::write_all(root + "/notes.txt", "notes");
        test::write_all(root + "/bad.pbl", QByteArray(4096, 'x'));
        test::write_all(root + "/sub/B.PBL", library_of({"w_main.srw"}));
        test::write_all(root + "/sub/c.pbd", library_of({"w_other.win"}));
        EXPECT_TRUE(QFile::link(root, root + "/sub/loop"));
        return root;
    }

    // `count` copies of a library of `entries` entries, ten to a folder.
    QString many_libraries(int count, int entries) {
        const QString root = env.path(QStringLiteral("many"));
        QStringList names;
        for (int i = 0; i < entries; ++i)
            names << QStringLiteral("w_object_%1.srw").arg(i);
        const QByteArray lib = library_of(names);
        for (int i = 0; i < count; ++i) {
            const QString folder = root + QStringLiteral("/f%1").arg(i / 10);
            QDir().mkpath(folder);
            test::write_all(folder + QStringLiteral("/l%1.pbl").arg(i), lib);
        }
        return root;
    }

    test::app_environment env;
    w_lib_frame* frame = nullptr;
};

// Makes `row` of the result list current, opens its context menu with the
// Menu key, as a keyboard user does, chooses `text` there and lets the posted
// command run.
void choose_by_menu_key(udw_pbl_dump& list, int32_t row, const QString& text) {
    list.SetRow(row);
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Menu);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction* chosen = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text)
            chosen = a;
    ASSERT_NE(chosen, nullptr) << text.toStdString();
    chosen->trigger();
    menu->close();
    settle();
}

}  // namespace

TEST_F(search_test, f3_and_the_tools_menu_open_a_new_idle_sheet) {
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Filesystem Search");
    EXPECT_EQ(status(*sheet, 0), "Ready");
    EXPECT_EQ(status(*sheet, 1), "");
    EXPECT_FALSE(sheet->uo_progressbar->isVisible());
    EXPECT_EQ(sheet->dw_objects->RowCount(), 0);
    const int panel = units_to_pixels(1589, unit_conversion::x_units_to_pixels);
    EXPECT_EQ(sheet->uo_searchobjects->width(), panel);
    std::vector<int32_t> parts(2);
    ASSERT_EQ(sheet->uo_statusbar->of_getparts(parts), 2);
    EXPECT_EQ(parts[0], panel);
    EXPECT_EQ(sheet->dw_objects->x(), units_to_pixels(1600, unit_conversion::x_units_to_pixels));
    EXPECT_EQ(sheet->dw_objects->y(), 0);
    // What the user types first goes into "Search in".
    QTest::keyClicks(QApplication::focusWidget(), "/data");
    EXPECT_EQ(sheet->uo_searchobjects->dw_searchprops->GetItemString(1, "rootdirectory"), "/data");

    // Resized, the list keeps its left edge and reaches the right and bottom
    // edges above the status bar; the panel's height follows.
    window_of(sheet)->resize(window_of(sheet)->size() + QSize(120, 80));
    settle();
    const int above_bar = sheet->height() - sheet->uo_statusbar->height();
    EXPECT_EQ(sheet->dw_objects->geometry(),
              QRect(units_to_pixels(1600, unit_conversion::x_units_to_pixels), 0,
                    sheet->width() - units_to_pixels(1600, unit_conversion::x_units_to_pixels),
                    above_bar));
    EXPECT_EQ(sheet->uo_searchobjects->height(), above_bar);
    EXPECT_EQ(sheet->uo_statusbar->geometry().bottom(), sheet->height() - 1);
    EXPECT_EQ(sheet->uo_statusbar->width(), sheet->width());

    // The Tools menu's item opens another sheet each time.
    frame->menu_id()->item("m_searchobjects")->action()->trigger();
    settle();
    EXPECT_EQ(frame->wf_getsheetcount(), 2);
    EXPECT_NE(frame->get_active_sheet(), sheet);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(search_test, lists_the_matching_entries_of_every_library_with_its_path) {
    const QString root = small_tree();
    const QString a = root + "/a.pbl";
    const QString b = root + "/sub/B.PBL";
    const QString c = root + "/sub/c.pbd";
    struct Case {
        QString name;
        bool pbl;
        bool pbd;
        QStringList rows;
    };
    const Case cases[] = {
        {"w_main*",
         true,
         false,
         {a + " | w_main.srw", a + " | w_main.win", a + " | wxmain.srw", b + " | w_main.srw"}},
        {"w_main", true, true, {}},   // names carry their extension
        {"W_MAIN*", true, true, {}},  // upper and lower case differ
        {"w%.srw",
         true,
         false,  // "%" typed is any run of characters
         {a + " | w_main.srw", a + " | wxmain.srw", b + " | w_main.srw"}},
        {"w_main.sr_",
         true,
         false,  // "_" is any one character, also after the "w"
         {a + " | w_main.srw", a + " | wxmain.srw", b + " | w_main.srw"}},
        {"d_o'k*", true, false, {a + " | d_o'k.srd"}},  // a quote is a character
        {"*'*", true, true, {a + " | d_o'k.srd"}},
        {"f_a~b.srf", true, false, {a + " | f_a~b.srf"}},  // so is a tilde
        {"n_100%", true, false, {a + " | n_100%.sru"}},
        {"w_other*", true, false, {}},  // c.pbd is not a PBL
        {"w_other*", false, true, {c + " | w_other.win"}},
        {"*", false, false, {}},
    };
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name.toStdString() + (k.pbl ? " pbl" : "") + (k.pbd ? " pbd" : ""));
        search(*sheet, root, k.name, k.pbl, k.pbd);
        EXPECT_EQ(found_text(*sheet), lines(k.rows));
        EXPECT_FALSE(sheet->uo_progressbar->isVisible());
        EXPECT_TRUE(sheet->uo_searchobjects->cb_search->isVisible());
        EXPECT_FALSE(sheet->uo_searchobjects->cb_stop->isVisible());
    }
    // The walk went through every folder once (the link back to the root is
    // not followed), and the status bar keeps the walk's last texts.
    EXPECT_TRUE(status(*sheet, 1).startsWith("directory: " + root));
    EXPECT_TRUE(env.dialogs.messages.empty());

    // An empty name lists every entry of every library taken.
    search(*sheet, root, QString(), true, true);
    EXPECT_EQ(found(*sheet).size(), 8);
}

TEST_F(search_test, the_fixture_libraries_list_their_exported_objects) {
    const auto libraries = test::fixture_path(QStringLiteral("libraries"));
    const auto exports = test::fixture_path(QStringLiteral("exports"));
    if (!libraries || !exports)
        GTEST_SKIP() << "the shared fixtures are absent";
    QTemporaryDir dir;
    QStringList expected;
    const QStringList copied = {QStringLiteral("webservice_sendmail.pbl"),
                                QStringLiteral("webservice_echo.pbl"),
                                QStringLiteral("pfewnsrv.pbl")};
    for (const QString& name : copied) {
        const QString copy = dir.filePath(QStringLiteral("deep/") + name);
        QDir().mkpath(dir.filePath("deep"));
        ASSERT_TRUE(QFile::copy(*libraries + "/" + name, copy));
        for (const QString& source :
             QDir(*exports + "/" + name + ".src").entryList({"*.srs"}, QDir::Files))
            expected << copy + " | " + source;
    }
    ASSERT_TRUE(
        QFile::copy(*libraries + "/pbsoapclient170.pbd", dir.filePath("pbsoapclient170.pbd")));
    expected.sort();
    ASSERT_EQ(expected.size(), 10);
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    search(*sheet, dir.path(), QStringLiteral("*.srs"), true, true);
    EXPECT_EQ(found_text(*sheet), lines(expected));
}

TEST_F(search_test, an_export_from_a_library_rewritten_since_the_search_does_nothing) {
    const QString root = env.path(QStringLiteral("changed"));
    ASSERT_TRUE(QDir().mkpath(root));
    const QString path = root + QStringLiteral("/a.pbl");
    test::write_all(path, library_of({QStringLiteral("w_main.srw")}));
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    search(*sheet, root, QStringLiteral("w_main*"));
    udw_pbl_dump& list = *sheet->dw_objects;
    ASSERT_EQ(list.RowCount(), 1);

    // As the search found it, the entry is offered for saving; once another
    // library was written in its place, nothing is, and the file is named.
    for (const bool rewritten : {false, true}) {
        SCOPED_TRACE(rewritten ? "rewritten" : "as found");
        if (rewritten)
            test::write_all(path, library_of({QStringLiteral("d_sales.srd")}));
        env.dialogs.messages.clear();
        env.dialogs.file_requests.clear();
        ASSERT_NO_FATAL_FAILURE(choose_by_menu_key(list, 1, QStringLiteral("E&xport Object...")));
        EXPECT_EQ(env.dialogs.file_requests.size(), rewritten ? 0u : 1u);
        if (!rewritten)
            continue;
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_TRUE(
            env.dialogs.messages[0].text.startsWith(path + "\r\nhas changed since it was listed."))
            << env.dialogs.messages[0].text.toStdString();
    }
}

TEST_F(search_test, a_found_entry_whose_chain_runs_into_another_is_not_read_as_its_own) {
    // z_bad.srw's chain runs on into w_main.srw's first block: View Source and
    // Dump Object of its row say that the library is damaged, where they
    // would show w_main.srw's source or bytes under its name.
    const QString root = env.path(QStringLiteral("damaged"));
    ASSERT_TRUE(QDir().mkpath(root));
    library_writer writer(library_form::unicode);
    // z_bad.srw: a full first block, and a size that holds its comment, so
    // that nothing but its chain's way into w_main.srw is at fault.
    writer.add_entry(
        {QStringLiteral("w_main.srw"), source_data(library_form::unicode, QStringLiteral("x"))});
    writer.add_entry(
        {QStringLiteral("z_bad.srw"), source_data(library_form::unicode, QString(600, u'z'))});
    writer.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::comment_length, 2000);
    writer.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::size, 8000);
    const int64_t block = writer.layout().entries[0].blocks[0];
    writer.set_chain_link(QStringLiteral("z_bad.srw"), 0, static_cast<int32_t>(block));
    const QString path = root + QStringLiteral("/a.pbl");
    test::write_all(path, writer.build());
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    search(*sheet, root, QStringLiteral("z_bad*"));
    udw_pbl_dump& list = *sheet->dw_objects;
    ASSERT_EQ(list.RowCount(), 1);
    struct Case {
        const char* item;
        const char* title;
    };
    const Case cases[] = {{"&View Source...", "View Source"}, {"D&ump Object...", "Dump Object"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        env.dialogs.messages.clear();
        const int sheets = frame->mdi_1()->subWindowList().size();
        ASSERT_NO_FATAL_FAILURE(choose_by_menu_key(list, 1, QString::fromUtf8(c.item)));
        EXPECT_EQ(frame->mdi_1()->subWindowList().size(), sheets);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, QString::fromUtf8(c.title));
        EXPECT_TRUE(env.dialogs.messages[0].text.contains(
            QStringLiteral("data block at 0x%1 is named by the chains of two entries")
                .arg(QString::number(block, 16).toUpper().rightJustified(8, u'0'))))
            << env.dialogs.messages[0].text.toStdString();
    }
}

// The rows of a library whose read met damage lack what it could not read,
// and so does a PBG made of them: the box that tells it saved says so.
TEST_F(search_test, generate_pbg_of_a_damaged_librarys_rows_says_what_it_lacks) {
    const QString root = env.path(QStringLiteral("cut"));
    ASSERT_TRUE(QDir().mkpath(root));
    // A tree R(a) with left A(b) (left B(c)) and right C(d), whose root links
    // to C past the end of the file.
    library_writer tree(library_form::ansi);
    for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
        tree.add_entry({QString::fromUtf8(name), source_data(library_form::ansi, "x")});
    tree.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
    tree.set_node_link(0, node_link::right, 1 << 30);
    library_layout layout;
    test::write_all(root + QStringLiteral("/tree.pbl"), tree.build(&layout));
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    search(*sheet, root, QStringLiteral("n_*"));
    udw_pbl_dump& list = *sheet->dw_objects;
    ASSERT_EQ(list.RowCount(), 3);

    env.dialogs.messages.clear();
    env.dialogs.answer_message(1);  // "Save informations to file ... ?": OK
    ASSERT_NO_FATAL_FAILURE(choose_by_menu_key(list, 1, QStringLiteral("&Generate PBG...")));
    const QString pbg = root + QStringLiteral("/tree.pbg");
    EXPECT_TRUE(QFile::exists(pbg));
    ASSERT_EQ(env.dialogs.messages.size(), 2u);
    EXPECT_EQ(env.dialogs.messages[1].title, "Create PBG-File");
    EXPECT_EQ(env.dialogs.messages[1].text,
              "Saved informations to file '" + pbg + "'.\r\n" +
                  test::damaged_list_text("node block", layout.nodes[0].offset,
                                          "links past the end of the file") +
                  "\r\nThe file lacks the sources of the part of the library that could not be "
                  "read.");
}

// A library whose list a node block cuts behind a record listed whole: the
// search tells the first fault, which says that the list may be incomplete,
// and the PBG made of its rows says what it lacks, in either form.
TEST_F(search_test, a_list_cut_inside_one_node_block_is_told_and_its_pbg_says_what_it_lacks) {
    struct Case {
        const char* what;
        library_form form;
        std::function<void(library_writer&)> damage;
        const char* met;      // what the node block's damage says
        int rows;             // listed
        QStringList sources;  // in the PBG
    };
    const char* const length = "states a length it does not hold";
    const QStringList first_only{QStringLiteral("n_r.sru")};
    // The root alone holds the records of n_r.sru, n_a.sru, n_b.sru and
    // n_c.sru in that order: the first listed whole with a size no chain
    // holds, the second ending the node's list; or the last with its name
    // length cut to two characters, listed as stored ("n_"); or the count
    // lowered to one and the third record lost behind it.
    const Case cases[] = {
        {"the last name's length cut to two characters",
         library_form::ansi,
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("n_c.sru"), entry_field::name_length, 2);
         },
         "holds a name that does not end at its stated length",
         4,
         {QStringLiteral("n_r.sru"), QStringLiteral("n_a.sru"), QStringLiteral("n_b.sru")}},
        {"Unicode: a count of one and the third record lost",
         library_form::unicode,
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.nodes[0].offset + 20; },
                     QByteArray("\x01\x00", 2));
             w.set_entry_tag(QStringLiteral("n_b.sru"), "ENT?");
         },
         "ends its entries before the end its free byte count states",
         2,
         {QStringLiteral("n_r.sru"), QStringLiteral("n_a.sru")}},
        {"the first record without its first block, the second without its tag", library_form::ansi,
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("n_r.sru"), entry_field::first_block, 0);
             w.set_entry_tag(QStringLiteral("n_a.sru"), "ENT?");
         },
         length, 1, first_only},
        {"Unicode: the first record's comment longer than its size, the second's name length 0",
         library_form::unicode,
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("n_r.sru"), entry_field::comment_length, 32767);
             w.set_entry_field(QStringLiteral("n_a.sru"), entry_field::name_length, 0);
         },
         length, 1, first_only},
    };
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = env.path(c.form == library_form::ansi ? QStringLiteral("one_node")
                                                                   : QStringLiteral("one_node_w"));
        ASSERT_TRUE(QDir().mkpath(root));
        library_writer writer(c.form);
        for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
            writer.add_entry({QString::fromUtf8(name), source_data(c.form, "x")});
        writer.set_node_plan({{{0, 1, 2, 3}, -1, -1}});
        c.damage(writer);
        library_layout layout;
        const QString path = root + QStringLiteral("/one.pbl");
        test::write_all(path, writer.build(&layout));
        const QString words = test::damaged_list_text("node block", layout.root_node, c.met);
        env.dialogs.messages.clear();
        search(*sheet, root, QStringLiteral("n_*"));
        udw_pbl_dump& list = *sheet->dw_objects;
        ASSERT_EQ(list.RowCount(), c.rows);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].text,
                  "The search met 1 damaged library:\r\n\r\n" + path + "\r\n" + words);

        env.dialogs.messages.clear();
        env.dialogs.answer_message(1);  // "Save informations to file ... ?": OK
        ASSERT_NO_FATAL_FAILURE(choose_by_menu_key(list, 1, QStringLiteral("&Generate PBG...")));
        const QString pbg = root + QStringLiteral("/one.pbg");
        QStringList sources;
        for (const QByteArray& line : test::read_all(pbg).split('\n'))
            if (line.startsWith(" \"n_"))
                sources << QString::fromLatin1(line.mid(2, 7));
        sources.sort();
        QStringList expected_sources = c.sources;
        expected_sources.sort();
        EXPECT_EQ(sources, expected_sources);
        ASSERT_EQ(env.dialogs.messages.size(), 2u);
        EXPECT_EQ(env.dialogs.messages[1].title, "Create PBG-File");
        EXPECT_EQ(env.dialogs.messages[1].text,
                  "Saved informations to file '" + pbg + "'.\r\n" + words +
                      "\r\nThe file lacks the sources of the part of the library that could not "
                      "be read.")
            << env.dialogs.messages[1].text.toStdString();
    }
}

TEST_F(search_test, the_damaged_libraries_read_are_told_once_when_the_search_ends) {
    const auto damaged = test::damaged_list_text;
    const library_form form = library_form::ansi;
    // Entries a to d in a tree R(a) with left A(b) (left B(c)) and right
    // C(d), whose node A is no node block: its subtree is not listed.
    library_writer tree(form);
    for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
        tree.add_entry({QString::fromUtf8(name), source_data(form, "x")});
    tree.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
    tree.set_node_tag(1, "XXX*");
    library_layout tree_layout;
    const QByteArray tree_bytes = tree.build(&tree_layout);
    const QString node_words =
        damaged("node block", tree_layout.nodes[1].offset, "does not begin with its tag");
    // z_bad.srw's chain runs on into w_main.srw's first block; its first
    // block is full and its size holds its comment, so that nothing else is
    // at fault.
    library_writer shared(form);
    shared.add_entry({QStringLiteral("w_main.srw"), source_data(form, QStringLiteral("x"))});
    shared.add_entry({QStringLiteral("z_bad.srw"), source_data(form, QString(600, u'z'))});
    shared.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::comment_length, 2000);
    shared.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::size, 8000);
    const int64_t shared_block = shared.layout().entries[0].blocks[0];
    shared.set_chain_link(QStringLiteral("z_bad.srw"), 0, static_cast<int32_t>(shared_block));
    // Ten entries of a file cut where the fourth one's chain begins: seven
    // rows without their data.
    library_writer cut(form);
    for (int i = 0; i < 10; ++i)
        cut.add_entry({QStringLiteral("w_cut_%1.srw").arg(i), source_data(form, "x")});
    cut.truncate_to(cut.layout().entries[3].blocks[0]);
    // Two files cut inside their header, which give no rows: one too short
    // for the library to be located, one long enough.
    const QByteArray sound_bytes = library_of({"w_sound.srw"});
    const QString header_words = damaged("library header", 0, "cannot be read whole");

    const QString root = env.path(QStringLiteral("told"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/many")));
    test::write_all(root + QStringLiteral("/sound.pbl"), library_of({"w_sound.srw"}));
    test::write_all(root + QStringLiteral("/tree.pbl"), tree_bytes);
    test::write_all(root + QStringLiteral("/shared.pbl"), shared.build());
    test::write_all(root + QStringLiteral("/cut.pbl"), cut.build());
    test::write_all(root + QStringLiteral("/head7.pbl"), sound_bytes.left(7));
    test::write_all(root + QStringLiteral("/head300.pbl"), sound_bytes.left(300));
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    env.dialogs.messages.clear();
    search(*sheet, root, QStringLiteral("*"));
    EXPECT_EQ(sheet->dw_objects->RowCount(), 1 + 2 + 2 + 10);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    const auto& told = env.dialogs.messages[0];
    EXPECT_EQ(told.title, QStringLiteral("Filesystem Search"));
    EXPECT_EQ(told.icon, msg_icon::exclamation);
    // In the order read: each library by itself, whether or not it gave rows.
    const QStringList parts = told.text.split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(parts.size(), 6) << told.text.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("The search met 5 damaged libraries:"));
    const QStringList named = parts.mid(1);
    for (const char* head : {"/head7.pbl", "/head300.pbl"})
        EXPECT_TRUE(named.contains(root + QString::fromLatin1(head) + QStringLiteral("\r\n") +
                                   header_words))
            << head << "\n"
            << told.text.toStdString();
    EXPECT_TRUE(named.contains(root + QStringLiteral("/tree.pbl\r\n") + node_words))
        << told.text.toStdString();
    EXPECT_TRUE(named.contains(
        root + QStringLiteral("/shared.pbl\r\n") +
        damaged("data block", shared_block, "is named by the chains of two entries")))
        << told.text.toStdString();
    const QString cut_prefix = root + QStringLiteral(
                                          "/cut.pbl\r\nThe library is damaged: the list may be "
                                          "incomplete (");
    EXPECT_EQ(std::count_if(named.begin(), named.end(),
                            [&](const QString& part) { return part.startsWith(cut_prefix); }),
              1)
        << told.text.toStdString();
    EXPECT_FALSE(told.text.contains(QStringLiteral("sound.pbl")));

    // A library none of whose rows matches is told too: its damage may
    // hide the very rows asked for.
    env.dialogs.messages.clear();
    search(*sheet, root, QStringLiteral("w_sound*"));
    EXPECT_EQ(sheet->dw_objects->RowCount(), 1);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    const QStringList matched = env.dialogs.messages[0].text.split(QStringLiteral("\r\n\r\n"));
    EXPECT_EQ(matched.value(0), QStringLiteral("The search met 5 damaged libraries:"));
    EXPECT_EQ(QStringList(matched.mid(1)).filter(QStringLiteral("/tree.pbl\r\n")).size(), 1)
        << env.dialogs.messages[0].text.toStdString();

    // Seven damaged copies: five by name, then how many more.
    for (int i = 0; i < 7; ++i)
        test::write_all(root + QStringLiteral("/many/t%1.pbl").arg(i), tree_bytes);
    env.dialogs.messages.clear();
    search(*sheet, root + QStringLiteral("/many"), QStringLiteral("*"));
    EXPECT_EQ(sheet->dw_objects->RowCount(), 7 * 2);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    const QStringList many = env.dialogs.messages[0].text.split(QStringLiteral("\r\n\r\n"));
    ASSERT_EQ(many.size(), 7) << env.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(many.front(), QStringLiteral("The search met 7 damaged libraries:"));
    EXPECT_EQ(many.back(), QStringLiteral("And 2 more damaged libraries."));
    std::set<QString> copies;
    for (const QString& part : many.mid(1, 5)) {
        const QStringList lines = part.split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 2) << part.toStdString();
        EXPECT_TRUE(lines[0].startsWith(root + QStringLiteral("/many/t"))) << part.toStdString();
        EXPECT_EQ(lines[1], node_words);
        copies.insert(lines[0]);
    }
    EXPECT_EQ(copies.size(), 5u);
}

TEST_F(search_test, a_missing_root_says_so_and_the_next_search_runs) {
    const QString root = small_tree();
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    search(*sheet, root, QStringLiteral("*"));
    ASSERT_FALSE(found(*sheet).isEmpty());
    const QString missing = env.path(QStringLiteral("missing"));
    search(*sheet, missing, QStringLiteral("*"));
    EXPECT_EQ(sheet->dw_objects->RowCount(), 0);  // the earlier rows went
    EXPECT_EQ(status(*sheet, 0), "Directory not found: " + missing);
    EXPECT_FALSE(sheet->uo_progressbar->isVisible());
    EXPECT_TRUE(sheet->uo_searchobjects->cb_search->isVisible());
    search(*sheet, root, QStringLiteral("w_main*"));
    EXPECT_EQ(found(*sheet).size(), 4);
}

TEST_F(search_test, cancel_stops_the_walk_and_keeps_the_rows_found) {
    const QString root = many_libraries(200, 20);
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    QSignalSpy finished(sheet, &w_lib_search_objects::search_finished);
    start(*sheet, root, QStringLiteral("*"));
    EXPECT_TRUE(sheet->uo_progressbar->isVisible());
    EXPECT_TRUE(sheet->uo_searchobjects->cb_stop->isVisible());
    ASSERT_TRUE(wait_until([&] { return sheet->dw_objects->RowCount() > 0; }));
    QTest::mouseClick(sheet->uo_searchobjects->cb_stop, Qt::LeftButton);
    ASSERT_TRUE(finished.count() > 0 || finished.wait(10'000));
    const int32_t rows = sheet->dw_objects->RowCount();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 200 * 20);
    EXPECT_EQ(rows % 20, 0);  // whole libraries only
    EXPECT_FALSE(sheet->uo_progressbar->isVisible());
    EXPECT_TRUE(sheet->uo_searchobjects->cb_search->isVisible());
    // Nothing more arrives.
    QTest::qWait(100);
    EXPECT_EQ(sheet->dw_objects->RowCount(), rows);

    // The next search runs to its end.
    search(*sheet, root, QStringLiteral("*"));
    EXPECT_EQ(sheet->dw_objects->RowCount(), 200 * 20);
}

namespace {

// A key as the keyboard gives it to the control with the focus: posted to the
// event queue, which the window takes while the library is read.
void post_key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

}  // namespace

namespace {

// Holds the read of the library whose path ends in `name` at its first report
// of progress until let go, and counts how its reads ended and the reports
// they gave after it, on the reading thread: a stop then comes while the read
// is under way, however fast this machine reads, and the read's next question
// is the one that must hear it.
class held_read {
public:
    explicit held_read(QString name) : name_(std::move(name)) {
        search_scan_worker::set_progress_hook([this](const QString& path, int64_t, int64_t) {
            if (!path.endsWith(name_))
                return;
            if (held_.exchange(true)) {
                ++went_on_;  // a report after the held one: the read did not stop there
                return;
            }
            while (!let_go_)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        search_scan_worker::set_read_hook([this](const library_scan& result) {
            if (result.path.endsWith(name_))
                ++(result.stopped ? stopped_ : whole_);
        });
    }
    ~held_read() {
        // A test that failed while the read was held lets it end before the
        // hooks go.
        let_go_ = true;
        const QDeadlineTimer deadline(60'000);
        while (held_ && ended() == 0 && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        search_scan_worker::set_progress_hook({});
        search_scan_worker::set_read_hook({});
    }
    // The next read is held anew, and its end counted from nothing.
    void rearm() {
        held_ = false;
        let_go_ = false;
        stopped_ = 0;
        whole_ = 0;
        went_on_ = 0;
    }
    bool held() const { return held_; }
    void let_go() { let_go_ = true; }
    int stopped() const { return stopped_; }
    int ended() const { return stopped_ + whole_; }
    // The reports the read gave after the one it was held at.
    int went_on() const { return went_on_; }

private:
    const QString name_;
    std::atomic<bool> held_{false};
    std::atomic<bool> let_go_{false};
    std::atomic<int> stopped_{0};
    std::atomic<int> whole_{0};
    std::atomic<int> went_on_{0};
};

}  // namespace

// A stop given while a library is being read stops its read at once: the
// read reports that it was stopped rather than read to its end, and none of
// its rows is listed; the library read whole before it stays listed. Esc is
// the Cancel wherever the focus is in the sheet, on the result list too,
// which takes the focus when a click on Search hides the button; Ctrl+W then
// Yes closes the sheet without waiting for the read.
TEST_F(search_test, a_stop_during_a_library_read_stops_the_read_and_lists_none_of_its_rows) {
    const QString root = env.path(QStringLiteral("large"));
    ASSERT_TRUE(QDir().mkpath(root));
    test::write_all(root + QStringLiteral("/a.pbl"), library_of({"w_a.srw", "w_b.srw", "w_c.srw"}));
    test::write_all(root + QStringLiteral("/large.pbl"),
                    library_of({"w_large_1.srw", "w_large_2.srw"}));
    held_read large(QStringLiteral("/large.pbl"));

    enum class given { cancel_click, esc_on_the_list, esc_in_a_field, ctrl_w_yes };
    const std::pair<given, const char*> cases[] = {
        {given::cancel_click, "Cancel clicked"},
        {given::esc_on_the_list, "Esc on the result list"},
        {given::esc_in_a_field, "Esc in \"Search in\""},
        {given::ctrl_w_yes, "Ctrl+W, then Yes"},
    };
    for (const auto& [how, name] : cases) {
        SCOPED_TRACE(name);
        large.rearm();
        QPointer<w_lib_search_objects> sheet = open_search();
        ASSERT_FALSE(sheet.isNull());
        QSignalSpy finished(sheet.data(), &w_lib_search_objects::search_finished);
        start(*sheet, root, QStringLiteral("*"));
        // a.pbl is read and listed, then large.pbl's read begins and is held.
        ASSERT_TRUE(wait_until([&] { return large.held() && sheet->dw_objects->RowCount() == 3; }));
        switch (how) {
            case given::cancel_click:
                QTest::mouseClick(sheet->uo_searchobjects->cb_stop, Qt::LeftButton);
                break;
            case given::esc_on_the_list:
                ASSERT_EQ(QApplication::focusWidget(), sheet->dw_objects);
                post_key(Qt::Key_Escape);
                break;
            case given::esc_in_a_field: {
                QWidget* field =
                    sheet->uo_searchobjects->form_widget(QStringLiteral("rootdirectory"));
                ASSERT_NE(field, nullptr);
                QTest::mouseClick(field, Qt::LeftButton);
                ASSERT_TRUE(wait_until([&] {
                    return field->isAncestorOf(QApplication::focusWidget()) ||
                           QApplication::focusWidget() == field;
                }));
                post_key(Qt::Key_Escape);
                break;
            }
            case given::ctrl_w_yes:
                env.dialogs.messages.clear();
                env.dialogs.answer_message(1);
                post_key(Qt::Key_W, Qt::ControlModifier);
                break;
        }
        // The window takes the stop while the read is held, then the read
        // goes on: its next question is answered.
        ASSERT_TRUE(wait_until([&] { return sheet.isNull() || sheet->ib_stop; }));
        large.let_go();
        ASSERT_TRUE(wait_until([&] { return large.ended() == 1; }));
        EXPECT_EQ(large.stopped(), 1) << "the read went on to its end";
        EXPECT_EQ(large.went_on(), 0) << "the read went on past the question after the stop";
        ASSERT_TRUE(wait_for_end(sheet, finished));
        if (how == given::ctrl_w_yes) {
            ASSERT_EQ(env.dialogs.messages.size(), 1u);
            EXPECT_EQ(env.dialogs.messages[0].text,
                      "Find in progress, do you really want to quit or cancel?");
            EXPECT_TRUE(wait_until([&] { return sheet.isNull(); }));
            continue;
        }
        settle();
        ASSERT_FALSE(sheet.isNull());
        ASSERT_EQ(sheet->dw_objects->RowCount(), 3) << "rows of the library being read came";
        EXPECT_EQ(found_text(*sheet), lines({root + "/a.pbl | w_a.srw", root + "/a.pbl | w_b.srw",
                                             root + "/a.pbl | w_c.srw"}));
        EXPECT_FALSE(sheet->uo_progressbar->isVisible());
        EXPECT_TRUE(sheet->uo_searchobjects->cb_search->isVisible());
        window_of(sheet)->close();
        settle();
        ASSERT_TRUE(sheet.isNull());
    }
}

TEST_F(search_test, closing_during_a_search_asks_yes_no_or_cancel) {
    const QString root = many_libraries(200, 20);
    struct Case {
        int answer;  // Yes 1, No 2, Cancel 3
        bool closes;
        bool all_rows;
    };
    for (const Case& k : {Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
        SCOPED_TRACE(k.answer);
        QPointer<w_lib_search_objects> sheet = open_search();
        ASSERT_NE(sheet, nullptr);
        QSignalSpy finished(sheet.data(), &w_lib_search_objects::search_finished);
        start(*sheet, root, QStringLiteral("*"));
        ASSERT_TRUE(wait_until([&] { return sheet->dw_objects->RowCount() > 0; }));
        env.dialogs.messages.clear();
        env.dialogs.answer_message(k.answer);
        window_of(sheet)->close();  // as the title bar's close button
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Tarnvik");
        EXPECT_EQ(env.dialogs.messages[0].text,
                  "Find in progress, do you really want to quit or cancel?");
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::question);
        EXPECT_EQ(env.dialogs.messages[0].buttons, msg_buttons::yes_no_cancel);
        ASSERT_FALSE(sheet.isNull());  // open until the walk has stopped
        ASSERT_TRUE(wait_for_end(sheet, finished));
        if (k.closes) {
            EXPECT_TRUE(wait_until([&] { return sheet.isNull(); }));
            continue;
        }
        settle();
        ASSERT_FALSE(sheet.isNull());
        const int32_t rows = sheet->dw_objects->RowCount();
        EXPECT_EQ(rows == 200 * 20, k.all_rows) << rows;
        // Idle now, a close asks nothing.
        window_of(sheet)->close();
        settle();
        EXPECT_TRUE(sheet.isNull());
        EXPECT_EQ(env.dialogs.messages.size(), 1u);
    }
}

TEST_F(search_test, the_run_holds_while_the_close_question_is_asked) {
    const QString root = many_libraries(40, 20);
    struct Case {
        int answer;  // Yes 1, No 2
        bool closes;
    };
    for (const Case& k : {Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(k.answer);
        QPointer<w_lib_search_objects> sheet = open_search();
        ASSERT_NE(sheet, nullptr);
        QSignalSpy finished(sheet.data(), &w_lib_search_objects::search_finished);
        start(*sheet, root, QStringLiteral("*"));
        ASSERT_TRUE(wait_until([&] { return sheet->dw_objects->RowCount() > 0; }));
        ASSERT_EQ(finished.count(), 0);

        // The user takes two seconds to answer, time enough for the rest of
        // the search; the event loop turns meanwhile, as under a real box.
        int32_t rows_asked = -1;
        int32_t rows_answered = -1;
        int ended_while_asked = -1;
        env.dialogs.while_asked = [&](const test::scripted_dialogs::message&) {
            rows_asked = sheet->dw_objects->RowCount();
            const QDeadlineTimer answer(2'000);
            while (finished.count() == 0 && !answer.hasExpired())
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            rows_answered = sheet->dw_objects->RowCount();
            ended_while_asked = int(finished.count());
        };
        env.dialogs.messages.clear();
        env.dialogs.answer_message(k.answer);
        window_of(sheet)->close();  // as the title bar's close button
        env.dialogs.while_asked = nullptr;
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(ended_while_asked, 0);
        EXPECT_EQ(rows_answered, rows_asked);
        if (k.closes) {
            // Yes: the sheet goes once the run has stopped.
            EXPECT_TRUE(wait_until([&] { return sheet.isNull(); }));
            continue;
        }
        // No: the run goes on to its end, and the sheet stays.
        ASSERT_TRUE(wait_for_end(sheet, finished));
        settle();
        ASSERT_FALSE(sheet.isNull());
        EXPECT_EQ(sheet->dw_objects->RowCount(), 40 * 20);
        window_of(sheet)->close();
        settle();
        EXPECT_TRUE(sheet.isNull());
    }
}

TEST_F(search_test, tab_and_shift_tab_leave_the_results_list) {
    // The results list takes no typing: from it, Tab and Shift+Tab move on
    // to the criteria panel, with rows in the list or without, and leave its
    // current column as it was.
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump* list = sheet->dw_objects;
    const QString root = small_tree();
    for (const bool with_rows : {false, true}) {
        SCOPED_TRACE(with_rows ? "with rows" : "without rows");
        if (with_rows) {
            search(*sheet, root, QStringLiteral("w_main*"));
            ASSERT_GT(list->RowCount(), 0);
        }
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            SCOPED_TRACE(key == Qt::Key_Tab ? "Tab" : "Shift+Tab");
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 40));
            settle();
            ASSERT_EQ(QApplication::focusWidget(), list);
            const int column = list->GetColumn();
            QTest::keyClick(list, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            settle();
            QWidget* now = QApplication::focusWidget();
            ASSERT_NE(now, nullptr);
            EXPECT_NE(now, list);
            EXPECT_TRUE(sheet->uo_searchobjects->isAncestorOf(now))
                << now->objectName().toStdString();
            EXPECT_EQ(list->GetColumn(), column);
        }
    }
}

namespace {

// The focus events the program tells, while a test listens.
std::vector<QObject*>& told_focus() {
    static std::vector<QObject*> objects;
    return objects;
}

// Listens to the focus events for the life of the object.
struct focus_listener {
    focus_listener() {
        told_focus().clear();
        dw_accessible_set_listener([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::Focus)
                told_focus().push_back(event->object());
        });
    }
    ~focus_listener() {
        dw_accessible_set_listener({});
        told_focus().clear();
    }
};

// Every interface under `root`, as an assistive tool walks the tree.
void walk(QAccessibleInterface* root, std::vector<QAccessibleInterface*>& out, int depth = 0) {
    if (root == nullptr || depth > 8)
        return;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (child == nullptr)
            continue;
        out.push_back(child);
        walk(child, out, depth + 1);
    }
}

QAccessibleInterface* found_for(const std::vector<QAccessibleInterface*>& all, QObject* object) {
    for (QAccessibleInterface* iface : all)
        if (iface->object() == object)
            return iface;
    return nullptr;
}

}  // namespace

TEST_F(search_test, a_screen_reader_tells_each_criteria_field_by_its_label_with_value_and_focus) {
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    focus_listener listening;
    uo_seach_properties& panel = *sheet->uo_searchobjects;
    panel.dw_searchprops->store().SetItem(1, QStringLiteral("objectname"),
                                          dw_value(QStringLiteral("w_main*")));
    settle();

    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(panel.dw_searchprops);
    ASSERT_NE(form, nullptr);
    // A form, not a table of columns.
    EXPECT_EQ(form->tableInterface(), nullptr);
    std::vector<QAccessibleInterface*> all;
    walk(form, all);

    // The fields, each by the label above it as the user reads it.
    for (const char* name : {"rootdirectory", "objectname", "searchstring"}) {
        SCOPED_TRACE(name);
        const QString column = QString::fromLatin1(name);
        auto* label = qobject_cast<QLabel*>(panel.form_widget(column + QStringLiteral("_t")));
        auto* field = qobject_cast<QLineEdit*>(panel.form_widget(column));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(field, nullptr);
        QAccessibleInterface* iface = found_for(all, field);
        ASSERT_NE(iface, nullptr) << "the field is not in the form's tree";
        EXPECT_EQ(iface->role(), QAccessible::EditableText);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(),
                  label->text().remove(u'&').toStdString());
        EXPECT_EQ(iface->text(QAccessible::Value).toStdString(), field->text().toStdString());
        EXPECT_GE(iface->parent()->indexOfChild(iface), 0);
    }
    EXPECT_EQ(found_for(all, panel.form_widget(QStringLiteral("objectname")))
                  ->text(QAccessible::Value)
                  .toStdString(),
              "w_main*");

    // The check boxes, each by its own text, with its state.
    for (const char* name : {"includepbl", "includepbd", "includesrx", "casesensitive"}) {
        SCOPED_TRACE(name);
        auto* box = qobject_cast<QCheckBox*>(panel.form_widget(QString::fromLatin1(name)));
        ASSERT_NE(box, nullptr);
        QAccessibleInterface* iface = found_for(all, box);
        ASSERT_NE(iface, nullptr) << "the box is not in the form's tree";
        EXPECT_EQ(iface->role(), QAccessible::CheckBox);
        EXPECT_EQ(iface->text(QAccessible::Name).toStdString(),
                  box->text().remove(u'&').toStdString());
        EXPECT_EQ(bool(iface->state().checked), box->isChecked());
    }

    // The caret in a field, by a click and by Tab: the field is told as
    // focused, and the form's focus leads to it.
    auto* root = panel.form_widget(QStringLiteral("rootdirectory"));
    QTest::mouseClick(sheet->dw_objects->viewport(), Qt::LeftButton, {}, QPoint(20, 40));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), sheet->dw_objects);
    QTest::mouseClick(root, Qt::LeftButton);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), root);
    QTest::keyClick(root, Qt::Key_Tab);
    settle();
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, root);
    for (QWidget* focused : {root, next}) {
        SCOPED_TRACE(focused->objectName().toStdString());
        EXPECT_NE(std::find(told_focus().begin(), told_focus().end(), focused), told_focus().end())
            << "no focus event";
    }
    QAccessibleInterface* now = found_for(all, next);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(now->state().focused);
    EXPECT_FALSE(found_for(all, root)->state().focused);
    QAccessibleInterface* chain = form;
    for (int depth = 0; depth < 8 && chain != nullptr && chain != now; ++depth)
        chain = chain->focusChild();
    EXPECT_EQ(chain, now) << "the form's focus does not lead to the field";
}

TEST_F(search_test, ctrl_a_in_a_criteria_field_selects_its_text) {
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    for (const char* field : {"rootdirectory", "objectname"}) {
        SCOPED_TRACE(field);
        auto* edit = qobject_cast<QLineEdit*>(
            sheet->uo_searchobjects->form_widget(QString::fromLatin1(field)));
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), edit);
        QTest::keyClicks(edit, QStringLiteral("w_main*"));
        QTest::keyClick(edit, Qt::Key_Home);
        ASSERT_FALSE(edit->hasSelectedText());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        settle();
        EXPECT_EQ(edit->selectedText(), edit->text());
        EXPECT_TRUE(edit->text().endsWith(QStringLiteral("w_main*")));
        EXPECT_EQ(QApplication::focusWidget(), edit);
    }
}

TEST_F(search_test, the_application_ending_during_a_library_read_does_not_wait_for_it) {
    const QString root = small_tree();
    QPointer<w_lib_search_objects> sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    QPointer<QThread> reader = sheet->findChild<QThread*>();
    ASSERT_FALSE(reader.isNull());
    // The reader's thread is held busy, as by the read of a large library: a
    // job of the test's own runs there first and waits until it is let go.
    auto gate = std::make_shared<std::binary_semaphore>(0);
    auto held = std::make_shared<std::binary_semaphore>(0);
    auto* job = new QObject;
    job->moveToThread(reader);
    QMetaObject::invokeMethod(
        job,
        [gate, held, job] {
            held->release();
            gate->acquire();
            job->deleteLater();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(held->try_acquire_for(std::chrono::seconds(60)));
    start(*sheet, root, QStringLiteral("*"));
    ASSERT_TRUE(wait_until([&] { return sheet->ib_running; }));
    settle();
    ASSERT_TRUE(sheet->ib_running);  // its libraries wait behind the held thread

    // Should the end wait for the thread, the thread is let go after a while
    // by a watchdog, which says so.
    std::atomic<bool> let_go_by_watchdog{false};
    std::atomic<bool> ended{false};
    std::thread watchdog([&] {
        const QDeadlineTimer deadline(10'000);
        while (!ended.load() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!ended.load()) {
            let_go_by_watchdog.store(true);
            gate->release();
        }
    });
    // The application ends: the frame goes, and the sheet with it.
    env.app().close();
    frame = nullptr;
    ended.store(true);
    watchdog.join();
    EXPECT_TRUE(sheet.isNull());
    EXPECT_FALSE(let_go_by_watchdog.load()) << "the end waited for the library read";

    // Let go, the thread ends by itself and is freed.
    if (!let_go_by_watchdog.load())
        gate->release();
    EXPECT_TRUE(wait_until([&] { return reader.isNull(); }));
}

// The results saved as PDF while the search runs are the rows the list had
// when the job began, on as many pages as they fill: the search holds still
// while the pages are painted, and then goes on to its end.
TEST_F(search_test, a_pdf_saved_during_a_search_is_of_the_rows_it_began_with) {
    const QString root = many_libraries(200, 50);
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    QSignalSpy finished(sheet, &w_lib_search_objects::search_finished);
    start(*sheet, root, QStringLiteral("*"));
    udw_pbl_dump& list = *sheet->dw_objects;
    ASSERT_TRUE(wait_until([&] { return list.RowCount() >= 100; }));
    ASSERT_TRUE(sheet->ib_running);
    const int32_t rows = list.RowCount();
    const int pages = list.Describe(QStringLiteral("evaluate('pagecount()',0)")).toInt();
    ASSERT_GT(pages, 1);

    // The rows and pages the list has at each turn of the event loop while
    // the job's progress shows.
    std::set<int32_t> rows_seen;
    std::set<int> pages_seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = frame->findChild<QProgressDialog*>(QStringLiteral("pdf_progress"));
        if (progress == nullptr || !progress->isVisible())
            return;
        rows_seen.insert(list.RowCount());
        pages_seen.insert(list.Describe(QStringLiteral("evaluate('pagecount()',0)")).toInt());
    });
    poll.start(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("found.pdf"));
    EXPECT_EQ(list.SaveAs(file, dw_save_type::pdf), 1);
    poll.stop();
    ASSERT_FALSE(rows_seen.empty());
    EXPECT_EQ(rows_seen, std::set<int32_t>{rows});
    EXPECT_EQ(pages_seen, std::set<int>{pages});
    EXPECT_EQ(test::pdf_page_count(file), pages);

    ASSERT_TRUE(wait_for_end(sheet, finished));
    EXPECT_EQ(list.RowCount(), 200 * 50);
}

// Closed with Yes while it searches, the sheet waits for the walk to stop; a
// PDF of its results saved in that time keeps the sheet open until the file
// is written whole, and the sheet closes after it.
TEST_F(search_test, a_sheet_closed_during_a_search_stays_until_a_pdf_of_it_is_written) {
    const QString root = many_libraries(200, 50);
    QPointer<w_lib_search_objects> sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    start(*sheet, root, QStringLiteral("*"));
    udw_pbl_dump* list = sheet->dw_objects;
    // Pages enough that the walk stops while they are written.
    ASSERT_TRUE(wait_until([&] { return list->RowCount() >= 2000; }));
    env.dialogs.answer_message(1);
    window_of(sheet)->close();
    ASSERT_FALSE(sheet.isNull());
    const int pages = list->Describe(QStringLiteral("evaluate('pagecount()',0)")).toInt();

    bool shown_throughout = true;
    int turns = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* progress = frame->findChild<QProgressDialog*>(QStringLiteral("pdf_progress"));
        if (progress == nullptr || !progress->isVisible())
            return;
        ++turns;
        shown_throughout = shown_throughout && !sheet.isNull() && window_of(sheet)->isVisible();
    });
    poll.start(0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("found.pdf"));
    EXPECT_EQ(list->SaveAs(file, dw_save_type::pdf), 1);
    poll.stop();
    EXPECT_GT(turns, 0);
    EXPECT_TRUE(shown_throughout);
    EXPECT_EQ(test::pdf_page_count(file), pages);
    // The close the user asked for follows.
    EXPECT_TRUE(wait_until([&] { return sheet.isNull(); }));
}

TEST_F(search_test, two_sheets_search_side_by_side) {
    const QString many = many_libraries(100, 20);
    const QString small = small_tree();
    w_lib_search_objects* first = open_search();
    w_lib_search_objects* second = open_search();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    QSignalSpy first_done(first, &w_lib_search_objects::search_finished);
    QSignalSpy second_done(second, &w_lib_search_objects::search_finished);
    start(*first, many, QStringLiteral("*"));
    start(*second, small, QStringLiteral("w_main*"));
    // The second, small search ends first, while the first goes on.
    ASSERT_TRUE(second_done.count() > 0 || second_done.wait(60'000));
    EXPECT_EQ(found(*second).size(), 4);
    EXPECT_EQ(first_done.count(), 0);
    EXPECT_TRUE(first->ib_running);
    // Cancel in the first takes effect at once, whatever the second does.
    start(*second, small, QStringLiteral("*"));
    QTest::mouseClick(first->uo_searchobjects->cb_stop, Qt::LeftButton);
    ASSERT_TRUE(first_done.count() > 0 || first_done.wait(10'000));
    EXPECT_LT(first->dw_objects->RowCount(), 100 * 20);
    ASSERT_TRUE(second_done.count() > 1 || second_done.wait(60'000));
    EXPECT_EQ(found(*second).size(), 7);
}

TEST_F(search_test, the_event_loop_keeps_turning_during_a_search_of_200_libraries) {
    const QString root = many_libraries(200, 50);
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    QSignalSpy finished(sheet, &w_lib_search_objects::search_finished);
    start(*sheet, root, QStringLiteral("*"));
    // What is measured is the search's own share of the turns. One paint of
    // the list alone takes longer than 100 ms in the sanitizer build, so the
    // frame goes off the screen here; the release benchmark
    // (BM_search_longest_stall) measures the search in the window, paints
    // included.
    frame->hide();
    test::event_loop_gaps gaps;
    gaps.start();
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60'000));
    gaps.stop();
    EXPECT_EQ(sheet->dw_objects->RowCount(), 200 * 50);
    EXPECT_LT(gaps.longest_ms(), 100.0);
}

TEST_F(search_test, a_search_runs_while_a_library_view_reloads) {
    const QString root = many_libraries(60, 30);
    const QString library = env.path(QStringLiteral("view.pbl"));
    test::write_all(library, library_of({"w_a.srw", "w_b.srw", "w_c.srw"}));
    w_lib_search_objects* sheet = open_search();
    ASSERT_NE(sheet, nullptr);
    QSignalSpy finished(sheet, &w_lib_search_objects::search_finished);
    start(*sheet, root, QStringLiteral("*"));
    frame->wf_openfile(library);
    settle();
    auto* view = qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
    ASSERT_NE(view, nullptr);
    int reloads = 0;
    while (finished.count() == 0 && reloads < 10'000) {
        view->dw_lib_blocks->ue_reload();
        ++reloads;
        QApplication::processEvents();
    }
    ASSERT_TRUE(wait_for_end(sheet, finished));
    settle();
    EXPECT_GT(reloads, 0);
    EXPECT_EQ(view->dw_lib_blocks->RowCount(), 3);
    EXPECT_EQ(sheet->dw_objects->RowCount(), 60 * 30);
}

TEST(search_scan_worker, a_large_library_comes_in_slices) {
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 4500; ++i)
        names << QStringLiteral("w_%1.srw").arg(i, 4, 10, QLatin1Char('0'));
    const QString path = test::write_file(dir, "big.pbl", library_of(names));
    const QString junk = test::write_file(dir, "junk.pbl", QByteArray(2048, 'j'));
    unv_library library;
    // The slices list the rows in the directory's own order, as a read of
    // the directory alone gives them.
    QStringList directory;
    {
        unv_library alone;
        std::vector<s_libentry> entries;
        ASSERT_EQ(alone.uf_set_filename(path), 1);
        ASSERT_EQ(alone.uf_librarydirectory(entries), 1);
        for (const s_libentry& entry : entries)
            directory << entry.s_objectname;
        ASSERT_EQ(directory.size(), names.size());
    }
    struct Case {
        QString pattern;
        std::function<bool(const QString&)> matches;
    };
    const Case cases[] = {
        {"", [](const QString&) { return true; }},
        {"w_1%", [](const QString& n) { return n.startsWith("w_1"); }},
        {"w_4___.srw", [](const QString& n) { return n.startsWith("w_4"); }},
        {"w_1999.srw", [](const QString& n) { return n == "w_1999.srw"; }},
        {"x%", [](const QString&) { return false; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern.toStdString());
        const auto scan = search_scan_worker::read_library(library, 7, path, "big.pbl", k.pattern);
        EXPECT_EQ(scan->run, 7u);
        EXPECT_TRUE(scan->located);
        uds_libraryobjects target;
        target.SetDataObject(QStringLiteral("dw_lib_find_objects"));
        int64_t total = 0;
        for (const auto& slice : scan->slices) {
            EXPECT_GE(slice->RowCount(), 1);
            EXPECT_LE(slice->RowCount(), search_scan_worker::slice_rows);
            total += slice->RowCount();
            EXPECT_EQ(search_scan_worker::append_slice(*slice, target, path), slice->RowCount());
        }
        if (k.pattern.isEmpty()) {
            EXPECT_EQ(scan->slices.size(), 5u);  // 4 × 1,000 + 500
        }
        EXPECT_EQ(scan->rows, total);
        QStringList listed;
        for (int32_t row = 1; row <= target.RowCount(); ++row) {
            listed << target.GetItemString(row, QStringLiteral("objectname"));
            ASSERT_EQ(target.GetItemString(row, QStringLiteral("filename")), path);
        }
        QStringList expected;
        for (const QString& name : directory)
            if (k.matches(name))
                expected << name;
        EXPECT_EQ(listed.join(QLatin1Char('\n')).toStdString(),
                  expected.join(QLatin1Char('\n')).toStdString());
    }
    const auto none = search_scan_worker::read_library(library, 1, junk, "junk.pbl", "");
    EXPECT_FALSE(none->located);
    EXPECT_TRUE(none->slices.empty());
}

// What a row costs varies (its local time, its texts, the fresh memory it
// is written to, a busy machine), so a read of a library's directory asks
// for the Cancel by the time gone, not only every so many rows: with a
// clock on which the rows of one look cost a tenth of a millisecond, and in
// the read's middle three milliseconds, no stretch between two questions of
// the read passes the time between questions and the rows of one look.
namespace {
int64_t rows_dearer_in_the_middle(int64_t look) {
    return look >= 100 && look < 300 ? 3'000'000 : 100'000;
}
}  // namespace

TEST(search_scan_worker, asks_for_the_cancel_by_the_time_its_rows_take) {
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("w_%1.srw").arg(i, 4, 10, QLatin1Char('0'));
    const QString path = test::write_file(dir, "big.pbl", library_of(names));
    using clock = test::costed_ask_clock<rows_dearer_in_the_middle>;
    int64_t longest = 0;
    int questions = 0;
    {
        const clock costed;
        unv_library library;
        int64_t last = clock::now();
        const auto stretch_ends = [&] {
            longest = std::max(longest, clock::now() - last);
            last = clock::now();
        };
        const auto scan = search_scan_worker::read_library(library, 1, path, "big.pbl", "", [&] {
            stretch_ends();
            ++questions;
            return true;
        });
        stretch_ends();  // the read's end
        ASSERT_EQ(scan->rows, names.size());
        // The dear rows were read.
        ASSERT_GE(clock::looks(), 300);
    }
    EXPECT_LE(longest, ask_pace::interval_ns + 3'000'000)
        << "the longest stretch between two of " << questions << " questions";
}

// A read that a stop ends lets go of the rows it made, those its library
// object set aside among them, as the lists let go of theirs: on a thread of
// their own, not the reader's, and before the next read of that object
// begins, which finds none of them still held.
TEST(search_scan_worker, a_stopped_read_lets_go_of_its_rows_before_the_next_read) {
    // Every read asks as often as the first: the time that asks with the
    // count of rows stands still.
    const test::still_ask_clock still;
    QTemporaryDir dir;
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("w_%1.srw").arg(i, 4, 10, QLatin1Char('0'));
    const QString path = test::write_file(dir, "big.pbl", library_of(names));
    const QString next = test::write_file(dir, "next.pbl", library_of({"w_next.srw"}));

    // The questions a whole read's walk asks: the last one comes among the
    // entries (before every 256th), once every row is made.
    int questions = 0;
    {
        search_scan_worker::set_progress_hook(
            [&](const QString&, int64_t, int64_t) { ++questions; });
        unv_library whole;
        const auto scan = search_scan_worker::read_library(whole, 1, path, "big.pbl", "");
        search_scan_worker::set_progress_hook({});
        ASSERT_EQ(scan->rows, names.size());
    }
    ASSERT_GT(questions, 1);

    struct Case {
        const char* what;
        int stop_at;     // the question answered no
        bool rows_made;  // the walk had made rows when it stopped
    };
    const Case cases[] = {
        {"stopped at the node walk's first question", 1, false},
        {"stopped among the entries", questions, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Where what the lists let go of is freed: the hook runs on that
        // thread, before it frees it. Taken off again once every such thread
        // has ended, however the case ends.
        struct frees_seen {
            std::mutex mutex;
            std::vector<std::thread::id> on;
            frees_seen() {
                udw_library_list::set_free_hook([this] {
                    const std::lock_guard lock(mutex);
                    on.push_back(std::this_thread::get_id());
                });
            }
            ~frees_seen() {
                udw_library_list::cancel_and_join_all();
                udw_library_list::set_free_hook({});
                search_scan_worker::set_progress_hook({});
            }
            std::vector<std::thread::id> threads() {
                const std::lock_guard lock(mutex);
                return on;
            }
        } frees;
        unv_library library;
        int asked = 0;
        const auto stopped = search_scan_worker::read_library(library, 2, path, "big.pbl", "",
                                                              [&] { return ++asked < c.stop_at; });
        EXPECT_TRUE(stopped->stopped);
        EXPECT_EQ(stopped->rows, 0);
        EXPECT_TRUE(stopped->slices.empty());

        // What the object still holds of the stopped read, as the next read
        // of it begins.
        std::optional<std::size_t> held_at_next;
        search_scan_worker::set_progress_hook([&](const QString& read, int64_t, int64_t) {
            if (read == next && !held_at_next)
                held_at_next = library.take_stopped_rows().size();
        });
        const auto after = search_scan_worker::read_library(library, 3, next, "next.pbl", "");
        search_scan_worker::set_progress_hook({});
        EXPECT_EQ(after->rows, 1);
        ASSERT_TRUE(held_at_next.has_value());
        EXPECT_EQ(*held_at_next, 0u) << "the next read found the stopped read's rows held";

        if (c.rows_made) {
            const QDeadlineTimer deadline(60'000);
            while (frees.threads().empty() && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        udw_library_list::cancel_and_join_all();
        const auto on = frees.threads();
        // One hand-over of what the stopped read made, and none of nothing.
        EXPECT_EQ(on.size(), c.rows_made ? 1u : 0u) << "the stopped read's rows were not let go";
        for (const auto& thread : on)
            EXPECT_NE(thread, std::this_thread::get_id()) << "freed on the reader's thread";
    }
}

// The frame's exit asks a search under way and a changed text before any
// sheet closes, each once. Yes to the search and No to the text keeps both,
// and the search goes on to its end; No or Cancel to the search asks nothing
// more (Cancel stops the search); Yes to both closes them, and the frame.
TEST_F(search_test, an_exit_asks_a_search_under_way_and_a_changed_text_once_each) {
    const QString root = small_tree();
    const QString find = QStringLiteral("Find in progress, do you really want to quit or cancel?");
    const QString discard =
        QStringLiteral("The text of notes.txt has been changed.\r\nDiscard the changes?");
    struct Case {
        const char* what;
        std::vector<int> answers;
        QStringList asked;
        bool closed;
        int found;  // -1: fewer than the whole tree's
    };
    const Case cases[] = {
        {"Yes, then No", {1, 2}, {find, discard}, false, 7},
        {"No", {2}, {find}, false, 7},
        {"Cancel", {3}, {find}, false, -1},
        {"Yes, then Yes", {1, 1}, {find, discard}, true, 0},  // last: the frame closes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<w_lib_search_objects> search = open_search();
        ASSERT_FALSE(search.isNull());
        QPointer<w_lib_notepad> editor = w_lib_notepad::open_sheet(*frame);
        ASSERT_FALSE(editor.isNull());
        editor->wf_set_text(QStringLiteral("text\n"), QStringLiteral("notes.txt"));
        editor->uo_editor->setFocus();
        QTest::keyClick(editor->uo_editor, Qt::Key_X);
        ASSERT_TRUE(editor->uo_editor->of_ismodified());
        QSignalSpy finished(search.data(), &w_lib_search_objects::search_finished);
        start(*search, root, QStringLiteral("*"));
        ASSERT_TRUE(search->ib_running);
        env.dialogs.messages.clear();
        for (const int answer : c.answers)
            env.dialogs.answer_message(answer);

        frame->menu_id()->item(QStringLiteral("m_exit"))->action()->trigger();
        QStringList asked;
        for (const auto& message : env.dialogs.messages)
            asked << message.text;
        EXPECT_EQ(asked, c.asked);
        if (c.closed) {
            settle();
            EXPECT_TRUE(search.isNull());
            EXPECT_TRUE(editor.isNull());
            EXPECT_FALSE(frame->isVisible());
            break;
        }
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->wf_getsheetcount(), 2);
        ASSERT_TRUE(wait_for_end(search, finished)) << "the search did not end";
        settle();
        ASSERT_FALSE(search.isNull());  // not closed once its run ended
        ASSERT_FALSE(editor.isNull());
        if (c.found >= 0)
            EXPECT_EQ(found(*search).size(), c.found);
        else
            EXPECT_LT(found(*search).size(), 7);
        EXPECT_TRUE(editor->uo_editor->of_ismodified());
        EXPECT_EQ(env.dialogs.messages.size(), c.asked.size());  // nothing asked since

        editor->uo_editor->of_setnotmodified();
        window_of(editor)->close();
        window_of(search)->close();
        settle();
        ASSERT_EQ(frame->wf_getsheetcount(), 0);
    }
}

}  // namespace tarnvik
