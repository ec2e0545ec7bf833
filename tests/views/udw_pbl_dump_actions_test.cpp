#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <functional>
#include <string>

#include "app/recording_openers.h"
#include "core/library_format.h"
#include "library_view_harness.h"
#include "runtime/desktop_handover.h"
#include "runtime/events.h"
#include "support/damaged_list_text.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/sparse_files.h"
#include "support/test_files.h"
#include "views/w_s_library_object_info.h"

namespace tarnvik {

namespace {

using test::settle;

const QString main_source =
    QStringLiteral("forward\r\nglobal type w_main from window\r\nend type\r\nend forward\r\n");

// A library of a window source with a comment, a compiled window and a
// DataWindow source long enough for a chain of several blocks.
library_writer entries(library_form form) {
    library_writer writer(form);
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(form, main_source),
                      QStringLiteral("Main window"), 1330716950});
    writer.add_entry(
        {QStringLiteral("w_main.win"), QByteArray(700, '\x11'), QString(), 1330716950});
    writer.add_entry({QStringLiteral("d_orders.srd"),
                      datawindow_source_data(form, QStringLiteral("9"), QString(1500, u'd')),
                      QString(), 1330716950});
    return writer;
}

class udw_pbl_dump_actions_test : public test::library_view_harness {
protected:
    udw_pbl_dump_actions_test() {
        // The recording openers stand for the views of other sheets; the
        // library files still open in the library view.
        register_library_view_openers(true);
        desktop_handover::set_handler([this](const QUrl& url) {
            handed_over << url.toLocalFile();
            return desktop_takes;
        });
    }
    ~udw_pbl_dump_actions_test() override { desktop_handover::set_handler(nullptr); }

    // Opens a library written by `writer` as `name`; its list.
    udw_pbl_dump* open_library(const QString& name, const library_writer& writer) {
        path = write(name, writer.build(&layout));
        w_s_library_dump* sheet = open(path);
        return sheet != nullptr ? sheet->dw_lib_blocks : nullptr;
    }

    // Chooses `text` in the context menu that the Menu key opens on `row`,
    // then lets the posted command run.
    static void choose_by_keyboard(udw_pbl_dump& list, int32_t row, const QString& text) {
        list.SetRow(row);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu on row " << row;
        QAction* chosen = action(menu, text);
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        chosen->trigger();
        menu->close();
        settle();
    }

    // Chooses, by keyboard, each action that reads the entry of `row`, and
    // expects each to refuse it: nothing opened, handed to the desktop or
    // written to `target`, and one message under the action's title that
    // says `text`.
    // With `dump_reads_itself`, Dump Object is left out: its sheet reads the
    // chain itself, and tells there what it met.
    void expect_refused(udw_pbl_dump& list, int32_t row, const QString& target, const QString& text,
                        bool dump_reads_itself = false) {
        struct Action {
            const char* item;
            const char* title;
        };
        const Action reading_actions[] = {
            {"&View Source...", "View Source"},
            {"E&xport Object...", "Export Object"},
            {"Export and &Run...", "Export and Run"},
            {"D&ump Object...", "Dump Object"},
        };
        for (const Action& a : reading_actions) {
            if (dump_reads_itself && QString::fromUtf8(a.title) == u"Dump Object")
                continue;
            SCOPED_TRACE(a.item);
            openers.opened.clear();
            handed_over.clear();
            env.dialogs.messages.clear();
            choose_by_keyboard(list, row, QString::fromUtf8(a.item));
            EXPECT_TRUE(openers.opened.isEmpty());
            EXPECT_TRUE(handed_over.isEmpty());
            EXPECT_FALSE(QFile::exists(target));
            ASSERT_EQ(env.dialogs.messages.size(), 1u);
            EXPECT_EQ(env.dialogs.messages[0].title, QString::fromUtf8(a.title));
            EXPECT_EQ(env.dialogs.messages[0].text, text);
        }
    }

    static int32_t row_of(udw_pbl_dump& list, const QString& name) {
        return column(list, QStringLiteral("objectname")).indexOf(name) + 1;
    }

    // The list just opened on a library whose n_long.sru, the fourth entry,
    // has a record its node block cannot answer for: the open tells the node
    // once, "node block at X" and `fault`; each reading action on the row
    // `shown` refuses it in the same words, where it would write or show the
    // entry's source (an export to `export_name`); the intact w_main.srw
    // reads as ever.
    void expect_only_the_damaged_entry_refused(udw_pbl_dump& list, const QString& shown,
                                               const QString& fault, const QString& export_name) {
        const QString node = QStringLiteral("0x%1").arg(
            QString::number(layout.nodes[*layout.entries[3].node].offset, 16)
                .toUpper()
                .rightJustified(8, u'0'));
        const QString damage = QStringLiteral("node block at %1 %2").arg(node, fault);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_TRUE(env.dialogs.messages[0].text.contains(damage))
            << env.dialogs.messages[0].text.toStdString();
        const int32_t row = row_of(list, shown);
        ASSERT_GE(row, 1);
        // Were the export to go ahead, its save dialog would write here.
        const QString target = env.path(export_name);
        env.dialogs.answer_save(target);
        expect_refused(list, row, target,
                       QStringLiteral("The entry %1 of the library %2 could not be read.\r\n"
                                      "The library is damaged (%3)")
                           .arg(shown, QDir::toNativeSeparators(path), damage));
        env.dialogs.messages.clear();
        choose_by_keyboard(list, row_of(list, QStringLiteral("w_main.srw")),
                           QStringLiteral("&View Source..."));
        EXPECT_EQ(openers.opened, QStringList{QStringLiteral("view_source w_main.srw")});
        EXPECT_TRUE(env.dialogs.messages.empty());
    }

    test::recording_openers openers;
    QStringList handed_over;
    bool desktop_takes = true;  // false: the desktop has no program to open it
    library_layout layout;
    QString path;
};

}  // namespace

TEST_F(udw_pbl_dump_actions_test, export_saves_the_entry_of_the_clicked_row) {
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    list->SetRow(row_of(*list, QStringLiteral("w_main.win")));
    const QString target = env.path(QStringLiteral("exported.srw"));
    env.dialogs.answer_save(target);

    // The right click makes the clicked row current: its entry is saved.
    choose(*list, row_of(*list, QStringLiteral("w_main.srw")), QStringLiteral("E&xport Object..."));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "$PBExportHeader$w_main.srw\r\n$PBExportComments$Main window\r\n" +
                                  main_source.toLatin1());
}

TEST_F(udw_pbl_dump_actions_test, view_source_asks_for_an_editor_with_the_source_text) {
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ANSI" : "Unicode");
        openers.opened.clear();
        openers.source_texts.clear();
        udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(form));
        ASSERT_NE(list, nullptr);
        choose(*list, row_of(*list, QStringLiteral("w_main.srw")),
               QStringLiteral("&View Source..."));
        EXPECT_EQ(openers.opened, QStringList{QStringLiteral("view_source w_main.srw")});
        EXPECT_EQ(openers.source_texts,
                  QStringList{QStringLiteral("$PBExportHeader$w_main.srw\r\n$PBExportComments$Main "
                                             "window\r\n") +
                              main_source});
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(udw_pbl_dump_actions_test, the_dump_and_library_views_get_the_rows_file_and_entry) {
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    // d_orders.srd is the third entry added.
    const written_entry& orders = layout.entries[2];
    const QString offset = QString::number(orders.blocks.front());
    const int32_t row = row_of(*list, QStringLiteral("d_orders.srd"));
    struct Case {
        const char* item;
        QString opened;
    };
    const Case cases[] = {
        {"&Dump Block...", QStringLiteral("dump_block ") + path + u' ' + offset},
        {"D&ump Object...", QStringLiteral("dump_object %1 d_orders.srd %2 %3")
                                .arg(path, offset)
                                .arg(orders.payload_size)},
        {"&XRef...", QStringLiteral("xref ") + path},
        {"X&NOD*...", QStringLiteral("xnod ") + path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        openers.opened.clear();
        choose(*list, row, QString::fromUtf8(c.item));
        EXPECT_EQ(openers.opened, QStringList{c.opened});
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(udw_pbl_dump_actions_test, an_entry_past_2_gib_keeps_its_offset_on_the_way_to_the_views) {
    // The chains lie at 2 GiB + 1,536 in a sparse file: the rows' offsets have
    // the top bit set and stay positive 64-bit offsets in every request.
    const QString far_path = env.path(QStringLiteral("far.pbl"));
    if (!test::sparse_files_supported(QFileInfo(far_path).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    const int64_t first = (int64_t{1} << 31) + 3 * 512;
    library_writer writer = entries(library_form::ansi);
    writer.set_chains_at(first);
    ASSERT_TRUE(writer.write_file(far_path, &layout));
    path = far_path;
    w_s_library_dump* sheet = open(path);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump* list = sheet->dw_lib_blocks;
    ASSERT_EQ(layout.entries[0].blocks.front(), first);
    const written_entry& orders = layout.entries[2];
    ASSERT_GT(orders.blocks.front(), first);
    const QString offset = QString::number(orders.blocks.front());
    const int32_t row = row_of(*list, QStringLiteral("d_orders.srd"));
    struct Case {
        const char* item;
        QString opened;
    };
    const Case cases[] = {
        {"&Dump Block...", QStringLiteral("dump_block ") + path + u' ' + offset},
        {"D&ump Object...", QStringLiteral("dump_object %1 d_orders.srd %2 %3")
                                .arg(path, offset)
                                .arg(orders.payload_size)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        openers.opened.clear();
        choose(*list, row, QString::fromUtf8(c.item));
        EXPECT_EQ(openers.opened, QStringList{c.opened});
    }

    // Export reads the whole chain there: the window's source as it was added.
    const QString target = env.path(QStringLiteral("far_exported.srw"));
    env.dialogs.answer_save(target);
    choose(*list, row_of(*list, QStringLiteral("w_main.srw")), QStringLiteral("E&xport Object..."));
    EXPECT_EQ(
        test::read_all(target),
        "$PBExportHeader$w_main.srw\r\n$PBExportComments$Main window\r\n" + main_source.toLatin1());
    EXPECT_TRUE(env.dialogs.messages.empty());
    frame->mdi_1()->closeAllSubWindows();
    settle();
    QFile::remove(far_path);
}

TEST_F(udw_pbl_dump_actions_test, an_entry_whose_chain_runs_into_another_is_not_read_as_its_own) {
    // z_bad.srw claims a comment longer than its first block, whose link
    // leads into w_main.srw's chain: the load finds it damaged, and its
    // actions say so where they would show w_main.srw's source under its
    // name (Dump Object would show them as the row's bytes). The intact
    // entry reads as ever.
    library_writer writer = entries(library_form::ansi);
    // A full first block, and a size that holds the comment, so that
    // nothing but the chain's way into w_main.srw is at fault.
    writer.add_entry(
        {QStringLiteral("z_bad.srw"), source_data(library_form::ansi, QString(600, u'z'))});
    writer.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::comment_length, 2000);
    writer.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::size, 4000);
    writer.set_chain_link(QStringLiteral("z_bad.srw"), 0,
                          static_cast<int32_t>(writer.layout().entries[0].blocks[0]));
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), writer);
    ASSERT_NE(list, nullptr);
    const QString block = QStringLiteral("0x%1").arg(
        QString::number(layout.entries[0].blocks[0], 16).toUpper().rightJustified(8, u'0'));
    // The open tells the block once.
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(
        QStringLiteral("data block at %1 is named by the chains of two entries").arg(block)));
    env.dialogs.messages.clear();

    expect_refused(*list, row_of(*list, QStringLiteral("z_bad.srw")),
                   env.path(QStringLiteral("bad.srw")),
                   QStringLiteral("The entry z_bad.srw of the library %1 could not be read.\r\n"
                                  "The library is damaged (data block at %2 is named by the "
                                  "chains of two entries)")
                       .arg(QDir::toNativeSeparators(path), block));
    env.dialogs.messages.clear();
    choose_by_keyboard(*list, row_of(*list, QStringLiteral("w_main.srw")),
                       QStringLiteral("&View Source..."));
    EXPECT_EQ(openers.opened, QStringList{QStringLiteral("view_source w_main.srw")});
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(udw_pbl_dump_actions_test, an_entry_whose_name_does_not_end_at_its_length_is_not_read) {
    // n_long.sru's record states a name length of two: the row shows the
    // name as stored, "n_", which is not the entry's name. The open names its
    // node block, and each action on the row refuses it in the same words,
    // where it would write or show the entry's source under that name. The
    // intact entry reads as ever.
    library_writer writer = entries(library_form::ansi);
    writer.add_entry({QStringLiteral("n_long.sru"), QByteArray(2287, 'l')});
    writer.set_entry_field(QStringLiteral("n_long.sru"), entry_field::name_length, 2);
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), writer);
    ASSERT_NE(list, nullptr);
    expect_only_the_damaged_entry_refused(
        *list, QStringLiteral("n_"),
        QStringLiteral("holds a name that does not end at its stated length"),
        QStringLiteral("n_.sru"));
}

TEST_F(udw_pbl_dump_actions_test, an_entry_whose_comment_runs_past_its_size_is_not_read) {
    // n_long.sru holds 2,287 bytes, as its size states, but claims a comment
    // of 32,767 characters, which no chain of that size holds: the comment
    // would take the whole source. The open names its node block, and each
    // action on the row refuses it in the same words, where it would show or
    // write the source as its comment. The intact entry reads as ever.
    library_writer writer = entries(library_form::ansi);
    writer.add_entry({QStringLiteral("n_long.sru"), QByteArray(2287, 'l')});
    writer.set_entry_field(QStringLiteral("n_long.sru"), entry_field::comment_length, 32767);
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), writer);
    ASSERT_NE(list, nullptr);
    const int32_t row = row_of(*list, QStringLiteral("n_long.sru"));
    ASSERT_GE(row, 1);
    EXPECT_EQ(column(*list, QStringLiteral("comment"))[row - 1], QString());
    expect_only_the_damaged_entry_refused(*list, QStringLiteral("n_long.sru"),
                                          QStringLiteral("states a length it does not hold"),
                                          QStringLiteral("n_long.sru"));
}

TEST_F(udw_pbl_dump_actions_test, an_entry_whose_first_block_holds_no_data_is_told_and_refused) {
    // n_long.sru states 2,287 bytes, but its record names a first block that
    // holds none of them: no block at all, a place inside the header, the
    // root node block, one byte off the grid, or a block that links back to
    // itself. The open reads the record and that block, and tells what it
    // met there; each action on the row refuses it with that reason, where
    // it would show an empty or foreign source as the entry's. A record that
    // names no block is refused by Dump Object too, which would show an
    // empty dump; for a block that is no data block, Dump Object's sheet
    // reads the chain itself and says what it met there (the entry's read
    // tells the same words: see entry_record_damage). The intact entry reads
    // as ever.
    const QString n_long = QStringLiteral("n_long.sru");
    // The damage's words, from where the writer put the blocks.
    using words_of = std::function<QString(const library_layout&)>;
    const auto at = [](int64_t offset) {
        return QStringLiteral("0x%1").arg(
            QString::number(offset, 16).toUpper().rightJustified(8, u'0'));
    };
    struct Case {
        const char* what;
        std::function<void(library_writer&, const library_layout&)> damage;
        words_of words;
        bool in_the_record = false;  // the listed record itself is at fault
    };
    const Case cases[] = {
        {"no first block",
         [&](library_writer& w, const library_layout&) {
             w.set_entry_field(n_long, entry_field::first_block, 0);
         },
         [at](const library_layout& l) {
             return QStringLiteral("node block at %1 states a length it does not hold")
                 .arg(at(l.nodes[*l.entries[3].node].offset));
         },
         true},
        {"a first block inside the header",
         [&](library_writer& w, const library_layout&) {
             w.set_entry_field(n_long, entry_field::first_block, 100);
         },
         [at](const library_layout&) {
             return QStringLiteral("library header at %1 is linked as a data block").arg(at(100));
         }},
        {"a first block at the root node block",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.root_node);
         },
         [at](const library_layout& l) {
             return QStringLiteral("node block at %1 is linked as a data block")
                 .arg(at(l.root_node));
         }},
        {"a first block one byte off the grid",
         [&](library_writer& w, const library_layout& l) {
             w.set_entry_field(n_long, entry_field::first_block, l.entries[3].blocks[0] + 1);
         },
         [at](const library_layout& l) {
             return QStringLiteral("middle of a data block at %1 is linked as a data block")
                 .arg(at(l.entries[3].blocks[0] + 1));
         }},
        {"a first block that links to itself",
         [&](library_writer& w, const library_layout& l) {
             w.set_chain_link(n_long, 0, static_cast<int32_t>(l.entries[3].blocks[0]));
         },
         [at](const library_layout& l) {
             return QStringLiteral("data block at %1 links back to a block read before")
                 .arg(at(l.entries[3].blocks[0]));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = entries(library_form::ansi);
        writer.add_entry({n_long, QByteArray(2287, 'l')});
        c.damage(writer, writer.layout());
        env.dialogs.messages.clear();
        udw_pbl_dump* list = open_library(QStringLiteral("app%1.pbl").arg(++n), writer);
        ASSERT_NE(list, nullptr);
        const QString damage = c.words(layout);
        // The open tells it once.
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_TRUE(env.dialogs.messages[0].text.contains(
            QStringLiteral("The library is damaged: the list may be incomplete (%1)").arg(damage)))
            << env.dialogs.messages[0].text.toStdString();
        env.dialogs.messages.clear();

        expect_refused(*list, row_of(*list, n_long), env.path(n_long),
                       QStringLiteral("The entry %1 of the library %2 could not be read.\r\n"
                                      "The library is damaged (%3)")
                           .arg(n_long, QDir::toNativeSeparators(path), damage),
                       !c.in_the_record);
        env.dialogs.messages.clear();
        openers.opened.clear();
        choose_by_keyboard(*list, row_of(*list, QStringLiteral("w_main.srw")),
                           QStringLiteral("&View Source..."));
        EXPECT_EQ(openers.opened, QStringList{QStringLiteral("view_source w_main.srw")});
        EXPECT_TRUE(env.dialogs.messages.empty());
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(udw_pbl_dump_actions_test, an_entry_without_data_is_refused_with_its_reason) {
    // n_empty.sru states 0 bytes and names no first block, which a size of 0
    // needs none of: no damage, which the open does not tell, but nothing to
    // read either. Each action that reads it refuses it and says why; Dump
    // Object's sheet reads the entry itself and says it there.
    const QString n_empty = QStringLiteral("n_empty.sru");
    library_writer writer = entries(library_form::ansi);
    writer.add_entry({n_empty, QByteArray()});
    writer.set_entry_field(n_empty, entry_field::first_block, 0);
    writer.set_entry_field(n_empty, entry_field::size, 0);
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), writer);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(env.dialogs.messages.empty());
    const QString target = env.path(n_empty);
    env.dialogs.answer_save(target);
    expect_refused(*list, row_of(*list, n_empty), target,
                   QStringLiteral("The entry %1 of the library %2 could not be read.\r\n"
                                  "The entry holds no data (its record names no data block)")
                       .arg(n_empty, QDir::toNativeSeparators(path)),
                   true);
}

TEST_F(udw_pbl_dump_actions_test, a_view_that_is_not_there_says_so) {
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    sheet_openers::set_request<xref_view_request>(nullptr);
    choose(*list, 1, QStringLiteral("&XRef..."));
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(QStringLiteral("not available")));
}

TEST_F(udw_pbl_dump_actions_test, object_info_opens_for_a_pbl_only) {
    library_writer writer = entries(library_form::ansi);
    writer.set_object_info(checkout_records({{"app.pbl", "w_main.srw", "anna", 'o'}}));
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), writer);
    ASSERT_NE(list, nullptr);
    choose(*list, 1, QStringLiteral("Ver. Control &Info..."));
    auto* info = qobject_cast<w_s_library_object_info*>(frame->get_active_sheet());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->windowTitle(), path);
    EXPECT_EQ(info->dw_1->RowCount(), 1);
    EXPECT_EQ(info->dw_1->GetItemString(1, QStringLiteral("s_username")), "anna");

    // A PBD has no object info.
    list = open_library(QStringLiteral("app.pbd"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    const int sheets = frame->wf_getsheetcount();
    choose(*list, 1, QStringLiteral("Ver. Control &Info..."));
    EXPECT_EQ(frame->wf_getsheetcount(), sheets);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
    EXPECT_EQ(env.dialogs.messages[0].text,
              "Object Info (Registered/Checked in/Checked out)\r\nis only available for PBLs");
}

TEST_F(udw_pbl_dump_actions_test, export_and_run_writes_the_entry_and_hands_it_to_the_desktop) {
    const QString folder = env.path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    gnv_app()->uf_setprofilestring(QStringLiteral("DW_Kastel"), QStringLiteral("TempDir"), folder);
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    choose(*list, row_of(*list, QStringLiteral("w_main.srw")),
           QStringLiteral("Export and &Run..."));
    const QString written = folder + QStringLiteral("/w_main.srw");
    EXPECT_EQ(handed_over, QStringList{written});
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The data chain unchanged: the comment, then the source.
    EXPECT_EQ(file.readAll(), "Main window" + main_source.toLatin1());
}

TEST_F(udw_pbl_dump_actions_test, export_and_run_says_when_the_desktop_cannot_open_the_file) {
    const QString folder = env.path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    gnv_app()->uf_setprofilestring(QStringLiteral("DW_Kastel"), QStringLiteral("TempDir"), folder);
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    desktop_takes = false;
    choose(*list, row_of(*list, QStringLiteral("w_main.srw")),
           QStringLiteral("Export and &Run..."));
    const QString written = folder + QStringLiteral("/w_main.srw");
    EXPECT_EQ(handed_over, QStringList{written});
    EXPECT_TRUE(QFileInfo(written).isFile());
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Export and Run");
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(written))
        << env.dialogs.messages[0].text.toStdString();
}

TEST_F(udw_pbl_dump_actions_test, generate_pbg_writes_the_sources_of_the_list_beside_it) {
    udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
    ASSERT_NE(list, nullptr);
    env.dialogs.answer_message(1);  // "Save informations to file ... ?": OK
    choose(*list, 1, QStringLiteral("&Generate PBG..."));
    QFile file(env.path(QStringLiteral("app.pbg")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("Save Format v3.0(19990112)\r\n"));
    EXPECT_TRUE(text.contains(" \"w_main.srw\" \"app.pbl\";\r\n"));
    EXPECT_TRUE(text.contains(" \"d_orders.srd\" \"app.pbl\";\r\n"));
    EXPECT_FALSE(text.contains("w_main.win"));
}

// A PBG made from a list whose load met damage lacks the sources of what the
// load could not read: the box that tells it saved says so, with the damage
// the open told. A sound library's box says only that it saved, and so does
// that of a library whose damage left every entry in the list.
TEST_F(udw_pbl_dump_actions_test, generate_pbg_of_an_incomplete_list_says_what_it_lacks) {
    // A tree R(a) with left A(b) (left B(c)) and right C(d).
    const auto tree = [] {
        library_writer writer(library_form::ansi);
        for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
            writer.add_entry(
                {QString::fromUtf8(name), source_data(library_form::ansi, "x"), "", 1330716950});
        writer.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
        return writer;
    };
    struct Case {
        const char* what;
        library_writer writer;
        QStringList sources;  // in the PBG file
        QString damage;       // the open's words after the file's name; empty for none
        bool lacks;           // the list, and so the file, lacks entries
    };
    library_writer cut = tree();
    cut.set_node_link(0, node_link::right, 1 << 30);  // C(d) is lost
    // The record of n_c.sru, held by node C, names no first block for its
    // bytes: its node block states a length it does not hold, but the record
    // is listed whole.
    library_writer no_first_block = tree();
    no_first_block.set_entry_field(QStringLiteral("n_c.sru"), entry_field::first_block, 0);
    // The record of n_b.sru, held by node B, which the walk reads before C,
    // names no first block; then the root's right link cuts C(d) off. The
    // open tells the first fault; the list lacks n_c.sru all the same.
    library_writer row_then_cut = tree();
    row_then_cut.set_entry_field(QStringLiteral("n_b.sru"), entry_field::first_block, 0);
    row_then_cut.set_node_link(0, node_link::right, 1 << 30);
    // The root alone, holding the records of n_r.sru, n_a.sru, n_b.sru and
    // n_c.sru in that order. Its first record is listed whole though its
    // size is held by no chain (no first block for its bytes, or a comment
    // longer than its size); its second, without its tag or with a name
    // length of 0, ends the node's list there. The open tells the first
    // fault; the list lacks the records behind the second all the same.
    const auto one_node = [](library_form form) {
        library_writer writer(form);
        for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
            writer.add_entry({QString::fromUtf8(name), source_data(form, "x"), "", 1330716950});
        writer.set_node_plan({{{0, 1, 2, 3}, -1, -1}});
        return writer;
    };
    library_writer node_cut_after_no_first_block = one_node(library_form::ansi);
    node_cut_after_no_first_block.set_entry_field(QStringLiteral("n_r.sru"),
                                                  entry_field::first_block, 0);
    node_cut_after_no_first_block.set_entry_tag(QStringLiteral("n_a.sru"), "ENT?");
    library_writer node_cut_after_a_long_comment = one_node(library_form::unicode);
    node_cut_after_a_long_comment.set_entry_field(QStringLiteral("n_r.sru"),
                                                  entry_field::comment_length, 32767);
    node_cut_after_a_long_comment.set_entry_field(QStringLiteral("n_a.sru"),
                                                  entry_field::name_length, 0);
    const int64_t root = one_node(library_form::ansi).layout().root_node;
    const int64_t root_unicode = one_node(library_form::unicode).layout().root_node;
    // The root's last record with its name length set to two characters:
    // listed as stored, "n_", with n_c.sru's first block and size; and in
    // the Unicode form a NUL inside the second name, listed as "n_".
    library_writer name_cut = one_node(library_form::ansi);
    name_cut.set_entry_field(QStringLiteral("n_c.sru"), entry_field::name_length, 2);
    library_writer name_with_a_nul = one_node(library_form::unicode);
    name_with_a_nul.patch(
        [](const library_layout& l) {
            return l.nodes[0].records[1] + library_format::unicode_entry.name() + 2 * 2;
        },
        QByteArray(2, '\0'));
    // The root's count lowered to one, or negative: the records past it are
    // listed, and one lost behind them leaves the rest of the node out.
    const auto root_count = [](library_writer& w, const char* count) {
        w.patch(
            [](const library_layout& l) {
                return l.nodes[0].offset + library_format::node_entry_count_at;
            },
            QByteArray(count, 2));
    };
    library_writer count_lowered_and_lost = one_node(library_form::ansi);
    root_count(count_lowered_and_lost, "\x01\x00");
    count_lowered_and_lost.set_entry_tag(QStringLiteral("n_b.sru"), "ENT?");
    library_writer count_negative_and_lost = one_node(library_form::unicode);
    root_count(count_negative_and_lost, "\xFF\xFF");
    count_negative_and_lost.set_entry_tag(QStringLiteral("n_a.sru"), "ENT?");
    library_writer count_negative = one_node(library_form::ansi);
    root_count(count_negative, "\xFF\xFF");
    const Case cases[] = {
        {"sound", tree(), {"n_a.sru", "n_b.sru", "n_c.sru", "n_r.sru"}, QString(), false},
        {"the root's first record without its first block, its second without its tag",
         node_cut_after_no_first_block,
         {"n_r.sru"},
         test::damaged_list_text("node block", root, "states a length it does not hold"),
         true},
        {"Unicode: the root's first record's comment longer than its size, its second's name "
         "length 0",
         node_cut_after_a_long_comment,
         {"n_r.sru"},
         test::damaged_list_text("node block", root_unicode, "states a length it does not hold"),
         true},
        {"the root's right link past the end",
         cut,
         {"n_a.sru", "n_b.sru", "n_r.sru"},
         test::damaged_list_text("node block", tree().layout().nodes[0].offset,
                                 "links past the end of the file"),
         true},
        {"a record without its first block",
         no_first_block,
         {"n_a.sru", "n_b.sru", "n_c.sru", "n_r.sru"},
         test::damaged_list_text("node block", tree().layout().nodes[3].offset,
                                 "states a length it does not hold"),
         false},
        {"the root's last name cut to two characters by its length",
         name_cut,
         {"n_a.sru", "n_b.sru", "n_r.sru"},
         test::damaged_list_text("node block", root,
                                 "holds a name that does not end at its stated length"),
         true},
        {"Unicode: a NUL inside the root's second name",
         name_with_a_nul,
         {"n_b.sru", "n_c.sru", "n_r.sru"},
         test::damaged_list_text("node block", root_unicode,
                                 "holds a name that does not end at its stated length"),
         true},
        {"the root's count lowered to one and its third record lost",
         count_lowered_and_lost,
         {"n_a.sru", "n_r.sru"},
         test::damaged_list_text("node block", root,
                                 "ends its entries before the end its free byte count states"),
         true},
        {"Unicode: the root's count negative and its second record lost",
         count_negative_and_lost,
         {"n_r.sru"},
         test::damaged_list_text("node block", root_unicode,
                                 "ends its entries before the end its free byte count states"),
         true},
        // Every record held is listed: the file names every source.
        {"the root's count negative, every record held",
         count_negative,
         {"n_a.sru", "n_b.sru", "n_c.sru", "n_r.sru"},
         test::damaged_list_text("node block", root, "counts fewer entries than it holds"),
         false},
        {"a record without its first block, then the root's right link past the end",
         row_then_cut,
         {"n_a.sru", "n_b.sru", "n_r.sru"},
         test::damaged_list_text("node block", tree().layout().nodes[2].offset,
                                 "states a length it does not hold"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.messages.clear();
        udw_pbl_dump* list = open_library(QStringLiteral("tree.pbl"), c.writer);
        ASSERT_NE(list, nullptr);
        // The open told the damage, once.
        ASSERT_EQ(env.dialogs.messages.size(), c.damage.isEmpty() ? 0u : 1u);
        if (!c.damage.isEmpty()) {
            EXPECT_EQ(env.dialogs.messages[0].text, path + "\r\n" + c.damage);
        }
        env.dialogs.messages.clear();
        env.dialogs.answer_message(1);  // "Save informations to file ... ?": OK
        choose(*list, 1, QStringLiteral("&Generate PBG..."));
        const QString pbg = env.path(QStringLiteral("tree.pbg"));
        QStringList listed;
        for (const QByteArray& line : test::read_all(pbg).split('\n'))
            if (line.startsWith(" \"n_"))
                listed << QString::fromLatin1(line.mid(2, 7));
        listed.sort();
        EXPECT_EQ(listed, c.sources);
        ASSERT_EQ(env.dialogs.messages.size(), 2u);
        const auto& saved = env.dialogs.messages[1];
        EXPECT_EQ(saved.title, "Create PBG-File");
        const QString said = "Saved informations to file '" + pbg + "'.";
        if (!c.lacks) {
            EXPECT_EQ(saved.text, said);
        } else {
            EXPECT_EQ(saved.text, said + "\r\n" + c.damage +
                                      "\r\nThe file lacks the sources of the part of the library "
                                      "that could not be read.")
                << saved.text.toStdString();
            EXPECT_EQ(saved.icon, msg_icon::exclamation);
        }
        frame->mdi_1()->closeAllSubWindows();
        settle();
        QFile::remove(pbg);
    }
}

TEST_F(udw_pbl_dump_actions_test,
       an_action_on_a_library_rewritten_since_it_was_listed_does_nothing) {
    // The development environment rewrites a library in place while its list
    // is open here: the listed offset may then lead to another object's bytes.
    const QString folder = env.path(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(folder));
    gnv_app()->uf_setprofilestring(QStringLiteral("DW_Kastel"), QStringLiteral("TempDir"), folder);
    const QString pbg = env.path(QStringLiteral("app.pbg"));
    const auto run_files = [&folder] {
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
    };

    // The listed w_main.srw is the first chain of entries(): the same entry
    // behind two free blocks lies two blocks further on; with a longer source
    // it starts at the same block with another size.
    library_writer moved = entries(library_form::ansi);
    moved.set_free_blocks(2);
    library_writer grown(library_form::ansi);
    grown.add_entry({QStringLiteral("w_main.srw"),
                     source_data(library_form::ansi, main_source + QStringLiteral("// more\r\n")),
                     QStringLiteral("Main window"), 1330716950});
    library_writer other(library_form::ansi);
    other.add_entry(
        {QStringLiteral("d_sales.srd"),
         datawindow_source_data(library_form::ansi, QStringLiteral("9"), QString(1500, u's')),
         QString(), 1330716950});
    library_layout original;
    entries(library_form::ansi).build(&original);
    library_layout moved_layout;
    moved.build(&moved_layout);
    library_layout grown_layout;
    grown.build(&grown_layout);
    ASSERT_EQ(moved_layout.entries[0].blocks.front(), original.entries[0].blocks.front() + 1024);
    ASSERT_EQ(grown_layout.entries[0].blocks.front(), original.entries[0].blocks.front());
    ASSERT_NE(grown_layout.entries[0].payload_size, original.entries[0].payload_size);

    struct Rewrite {
        const char* what;
        QByteArray file;
        bool changed;
    };
    const Rewrite rewrites[] = {
        {"the same library written again", entries(library_form::ansi).build(), false},
        {"another library", other.build(), true},
        {"the entry moved to another block", moved.build(), true},
        {"the entry with another size", grown.build(), true},
    };
    // Each action, and how to see that it read the entry or wrote its file.
    struct Action {
        const char* item;
        std::function<bool()> acted;
    };
    const Action actions[] = {
        {"E&xport Object...", [this] { return !env.dialogs.file_requests.empty(); }},
        {"Export and &Run...", [&] { return !handed_over.isEmpty() || !run_files().isEmpty(); }},
        {"&View Source...", [this] { return !openers.opened.isEmpty(); }},
        {"D&ump Object...", [this] { return !openers.opened.isEmpty(); }},
        {"&Generate PBG...", [&pbg] { return QFileInfo::exists(pbg); }},
    };
    for (const auto& r : rewrites) {
        SCOPED_TRACE(r.what);
        udw_pbl_dump* list = open_library(QStringLiteral("app.pbl"), entries(library_form::ansi));
        ASSERT_NE(list, nullptr);
        test::write_all(path, r.file);  // in place, without a reload
        const int32_t row = row_of(*list, QStringLiteral("w_main.srw"));
        for (const auto& a : actions) {
            for (const bool by_keyboard : {false, true}) {
                SCOPED_TRACE(std::string(a.item) + (by_keyboard ? " by keyboard" : " by mouse"));
                env.dialogs.messages.clear();
                env.dialogs.file_requests.clear();
                openers.opened.clear();
                handed_over.clear();
                if (by_keyboard)
                    choose_by_keyboard(*list, row, QString::fromUtf8(a.item));
                else
                    choose(*list, row, QString::fromUtf8(a.item));
                EXPECT_EQ(a.acted(), !r.changed);
                QFile::remove(pbg);
                for (const QString& name : run_files())
                    QFile::remove(QDir(folder).filePath(name));
                if (!r.changed)
                    continue;
                // Nothing read or written; one message that names the file.
                ASSERT_EQ(env.dialogs.messages.size(), 1u);
                EXPECT_EQ(env.dialogs.messages[0].text,
                          path +
                              "\r\nhas changed since it was listed.\r\nReload (F5) reads it "
                              "again.");
            }
        }
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(udw_pbl_dump_actions_test, an_action_without_a_current_row_does_nothing) {
    udw_pbl_dump* list = open_library(QStringLiteral("empty.pbl"), library_writer());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->RowCount(), 0);
    for (const char* event :
         {"ue_export", "ue_viewsource", "ue_export_and_run", "ue_generatepbg", "ue_dumpblock",
          "ue_dumpobject", "ue_object_info", "ue_show_xref", "ue_show_xnod"}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(trigger_event(list, event), 1);
    }
    settle();
    EXPECT_TRUE(openers.opened.filter(QStringLiteral("library")).size() == openers.opened.size());
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_TRUE(env.dialogs.file_requests.empty());
    EXPECT_TRUE(handed_over.isEmpty());
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

// A window that counts the notices its list gives it.
class notice_window : public QWidget {
    Q_OBJECT
public:
    QStringList notices;
    Q_INVOKABLE void ue_control_getfocus() { notices << QStringLiteral("getfocus"); }
    Q_INVOKABLE void ue_control_editaction() { notices << QStringLiteral("editaction"); }
};

}  // namespace

TEST(udw_pbl_dump, tells_its_window_of_its_focus_and_its_edit_activity) {
    notice_window window;
    auto* list = new udw_pbl_dump(&window);
    window.show();
    window.activateWindow();
    list->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window.notices, QStringList{QStringLiteral("getfocus")});
    list->editaction();
    EXPECT_EQ(window.notices,
              (QStringList{QStringLiteral("getfocus"), QStringLiteral("editaction")}));
}

}  // namespace tarnvik

#include "udw_pbl_dump_actions_test.moc"
