#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "core/n_pb_pblraw.h"
#include "core/s_libentry.h"
#include "core/unv_library.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"

namespace tarnvik {

namespace {

constexpr uint32_t entry_time = 1330716950;  // 2012-03-02 19:35:50 UTC

const QString main_text = QStringLiteral("forward\r\nglobal type w_main from window\r\n");

// w_main.srw, whose chain comes first, a compiled window and a DataWindow
// source; `free_blocks` unused blocks before the chains move them all.
library_writer three_entries(library_form form, const QString& main = main_text,
                             uint32_t main_time = entry_time, int free_blocks = 0) {
    library_writer writer(form);
    writer.add_entry(
        {QStringLiteral("w_main.srw"), source_data(form, main), "Main window", main_time});
    writer.add_entry(
        {QStringLiteral("w_main.win"), QByteArray(700, '\x11'), QString(), entry_time});
    writer.add_entry({QStringLiteral("d_orders.srd"),
                      datawindow_source_data(form, QStringLiteral("9"), QString(1500, u'd')),
                      QString(), entry_time});
    writer.set_free_blocks(free_blocks);
    return writer;
}

// The rows the library list shows for the file.
std::vector<s_libentry> listed(const QString& path) {
    unv_library library;
    library.uf_set_filename(path);
    std::vector<s_libentry> rows;
    EXPECT_EQ(library.uf_load_library_dump_fast(rows), 1);
    return rows;
}

std::vector<s_libentry> only(const std::vector<s_libentry>& rows, const QStringList& names) {
    std::vector<s_libentry> kept;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(kept),
                 [&names](const s_libentry& row) { return names.contains(row.s_objectname); });
    return kept;
}

}  // namespace

TEST(listed_entries, a_library_rewritten_since_it_was_listed_no_longer_holds_them_as_listed) {
    const QStringList all = {QStringLiteral("w_main.srw"), QStringLiteral("w_main.win"),
                             QStringLiteral("d_orders.srd")};
    const QStringList main = {QStringLiteral("w_main.srw")};
    const QStringList orders = {QStringLiteral("d_orders.srd")};
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ANSI" : "Unicode");
        library_writer other(form);
        other.add_entry({QStringLiteral("d_sales.srd"),
                         datawindow_source_data(form, QStringLiteral("9"), QString(1500, u's')),
                         QString(), entry_time});
        // A source a few characters longer keeps its first block; the
        // chains behind it stay where they were.
        library_layout original;
        three_entries(form).build(&original);
        library_layout grown;
        three_entries(form, main_text + QStringLiteral("end\r\n")).build(&grown);
        ASSERT_EQ(grown.entries[0].blocks.front(), original.entries[0].blocks.front());
        ASSERT_NE(grown.entries[0].payload_size, original.entries[0].payload_size);
        ASSERT_EQ(grown.entries[2].blocks, original.entries[2].blocks);

        struct Case {
            const char* what;
            QByteArray rewrite;  // what replaces the file once it was listed
            QStringList names;   // the listed entries looked for
            int16_t result;
        };
        const Case cases[] = {
            {"written again alike", three_entries(form).build(), all, 1},
            {"another library", other.build(), main, 0},
            {"the entry moved two blocks on", three_entries(form, main_text, entry_time, 2).build(),
             main, 0},
            {"the entry with another size", three_entries(form, main_text + "end\r\n").build(),
             main, 0},
            {"the entry saved again a minute later",
             three_entries(form, main_text, entry_time + 60).build(), main, 0},
            {"another entry changed", three_entries(form, main_text + "end\r\n").build(), orders,
             1},
            {"one of the entries changed", three_entries(form, main_text + "end\r\n").build(), all,
             0},
            {"no library any more", QByteArray(4096, 'x'), main, 0},
            {"nothing looked for", other.build(), {}, 1},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            QTemporaryDir dir;
            const QString path = test::write_file(dir, "app.pbl", three_entries(form).build());
            const std::vector<s_libentry> rows = only(listed(path), c.names);
            ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.names.size()));
            test::write_all(path, c.rewrite);
            EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, rows), c.result);
        }
    }
}

TEST(listed_entries,
     each_entry_counts_as_listed_also_where_names_repeat_or_the_library_is_appended) {
    QTemporaryDir dir;
    // Two entries of one name: the second is found though the first comes
    // first in the tree.
    library_writer twice(library_form::ansi);
    twice.add_entry({QStringLiteral("n_dup.sru"), source_data(library_form::ansi, "one"), QString(),
                     entry_time});
    twice.add_entry({QStringLiteral("n_dup.sru"), source_data(library_form::ansi, "second"),
                     QString(), entry_time + 1});
    const QString dup = test::write_file(dir, "dup.pbl", twice.build());
    const std::vector<s_libentry> rows = listed(dup);
    ASSERT_EQ(rows.size(), 2u);
    for (const s_libentry& row : rows)
        EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(dup, {row}), 1);

    // A library behind an executable's stub is located again.
    const QString exe = test::write_file(
        dir, "app.exe", three_entries(library_form::unicode).set_executable(pe_stub(1300)).build());
    EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(exe, listed(exe)), 1);

    // A file gone cannot be opened; with nothing to look for it is not opened.
    const QString gone =
        test::write_file(dir, "gone.pbl", three_entries(library_form::ansi).build());
    const std::vector<s_libentry> gone_rows = listed(gone);
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(gone, gone_rows), -1);
    EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(gone, {}), 1);
}

namespace {

// A node's 16-bit entry count as it is stored, low byte first.
QByteArray count_field(int16_t count) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(count & 0xff);
    bytes[1] = static_cast<char>((count >> 8) & 0xff);
    return bytes;
}

}  // namespace

TEST(listed_entries, entries_past_their_node_count_are_listed_and_found_as_listed) {
    // A node's entries are read while the records hold "ENT*": the count at
    // offset 20 does not bound them. So every row the list shows, also one
    // past the count, is one the check finds in the unchanged file.
    const QStringList all = {QStringLiteral("w_main.srw"), QStringLiteral("w_main.win"),
                             QStringLiteral("d_orders.srd")};
    for (const auto form : {library_form::ansi, library_form::unicode}) {
        SCOPED_TRACE(form == library_form::ansi ? "ANSI" : "Unicode");
        struct Case {
            const char* what;
            int16_t count;  // what the root node's count says of its three records
        };
        const Case cases[] = {
            {"the count says two", 2},
            {"the count says one", 1},
            {"the count says none", 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            QTemporaryDir dir;
            library_writer writer = three_entries(form);
            writer.patch(
                [](const library_layout& layout) { return layout.nodes.at(0).offset + 20; },
                count_field(c.count));
            const QString path = test::write_file(dir, "app.pbl", writer.build());
            const std::vector<s_libentry> rows = listed(path);
            QStringList names;
            for (const s_libentry& row : rows)
                names << row.s_objectname;
            ASSERT_EQ(names, all);
            EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, rows), 1);
            for (const s_libentry& row : rows) {
                SCOPED_TRACE(row.s_objectname.toStdString());
                EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, {row}), 1);
            }
        }
    }
}

TEST(listed_entries, a_real_library_replaced_by_another_no_longer_holds_its_entries) {
    const auto echo = test::fixture_path(QStringLiteral("libraries/webservice_echo.pbl"));
    const auto pfe = test::fixture_path(QStringLiteral("libraries/pfewnsrv.pbl"));
    if (!echo || !pfe)
        GTEST_SKIP() << "the shared fixtures are absent";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("echo.pbl"));
    ASSERT_TRUE(QFile::copy(*echo, path));
    const std::vector<s_libentry> rows = listed(path);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, rows), 1);
    test::write_all(path, test::read_all(*pfe));
    for (const s_libentry& row : rows) {
        SCOPED_TRACE(row.s_objectname.toStdString());
        EXPECT_EQ(n_pb_pblraw().of_entries_as_listed(path, {row}), 0);
    }
}

}  // namespace tarnvik
