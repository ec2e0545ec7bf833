/*
 * Exercises an object list held in a store without any window: rows come in from ready-made
 * entries or from a library file, a name filter narrows them, and the rows that pass are read back
 * or appended to another store. The helpers build entries that differ in name, comment and offset,
 * so expected results can be stated as lists of names. A filter moves rows between the shown and
 * the held-back part instead of dropping them, so one filled store serves several filters in turn.
 * The order is fill, then sort or filter, then read or copy.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "core/s_libentry.h"
#include "core/unv_library.h"
#include "runtime/datawindow/dw_store.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/test_files.h"
#include "views/uds_libraryobjects.h"

namespace tarnvik {

namespace {

// The columns a row copy must carry over. The filename column is left out on purpose: the copy
// test checks separately that it stays null in the new rows.
const QStringList copied = {"pbversion",  "systemclass",   "objecttype", "filetype",
                            "objectname", "comment_len",   "comment",    "dt_node",
                            "dt_modfied", "dt_regenerate", "blocks",     "size",
                            "l_offset",   "hexoffset",     "libversion"};

s_libentry entry(const QString& name, int32_t offset) {
    s_libentry e;
    e.s_pbversion = QStringLiteral("PB 12.5");
    e.s_systemclass = QStringLiteral("window");
    e.s_objecttype = QStringLiteral("Window");
    e.s_filetype = QStringLiteral("Source");
    e.s_objectname = name;
    e.i_comment_len = 3;
    e.s_comment = QStringLiteral("c ") + name;
    e.dt_node = QDateTime(QDate(2012, 3, 1), QTime(10, 0, 5));
    e.dt_modified = QDateTime(QDate(2012, 3, 2), QTime(11, 0));
    // Left without a value so that the copy test can show a null arriving as a null.
    e.dt_regenerate = std::nullopt;
    e.i_blocks = 2;
    e.l_size = 700;
    e.ul_offset = offset;
    // Eight upper-case hex digits, padded with zeros: 2048 is 800 in hex and becomes "00000800".
    e.s_offset = QString::number(offset, 16).toUpper().rightJustified(8, u'0');
    e.i_libversion = 1250;
    e.s_filename = QStringLiteral("/somewhere/else.pbl");
    return e;
}

// Gives each name its own offset, 512 apart from 1024 on, so the third entry lies at 1024 + 2 *
// 512 = 2048. The row copy test relies on that for n_c.sru.
std::vector<s_libentry> entries(const QStringList& names) {
    std::vector<s_libentry> rows;
    int32_t offset = 1024;
    for (const QString& n : names) {
        rows.push_back(entry(n, offset));
        offset += 512;
    }
    return rows;
}

// Reads rows 1 to RowCount, so rows held back by a filter do not appear. The result keeps the
// store's current order, which lets callers check sorting as well as filtering.
QStringList names(const dw_store& store) {
    QStringList out;
    for (int32_t r = 1; r <= store.RowCount(); ++r)
        out << store.GetItemString(r, QStringLiteral("objectname"));
    return out;
}

}  // namespace

TEST(uds_libraryobjects,
     name_filter_matches_whole_names_by_like_with_quotes_and_tildes_as_characters) {
    uds_libraryobjects store;
    EXPECT_EQ(store.DataObject(), "dw_lib_dump_objects");
    const QStringList all = {"w_main.srw", "w_main.win", "wxmain.srw", "W_MAIN.srw", "d_it's.srd",
                             "a~t.srd",    "a~~b.sru",   "100%.srd",   "ab.srd"};
    ASSERT_EQ(store.of_set_entries(entries(all)), all.size());
    struct Case {
        const char* typed;  // the object name as typed into the panel
        QStringList expected;
    };
    const Case cases[] = {
        {"*", all},
        {"", all},                                                // no pattern: no filter
        {"w_main*", {"w_main.srw", "w_main.win", "wxmain.srw"}},  // "_" is any one character
        {"W_MAIN*", {"W_MAIN.srw"}},                              // letter case counts
        {"w_main", {}},                                           // names carry their extension
        {"*.win", {"w_main.win"}},
        {"d_it's*", {"d_it's.srd"}},  // a quote is a character, not the end of the text
        {"'", {}},                    // a lone quote filters out everything
        {"a~t*", {"a~t.srd"}},        // "~t" stays a tilde and a t, not a TAB
        {"a~~b*", {"a~~b.sru"}},
        {"100%*", {"100%.srd"}},  // "%" stays a wildcard
        {"a?.srd", {}},           // "?" matches only itself
    };
    // The store is not refilled between cases, so each filter has to bring back rows the previous
    // one held back: "W_MAIN*" finds its row only among those "w_main*" left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString pattern = uds_libraryobjects::of_name_pattern(QString::fromUtf8(c.typed));
        // The result 1 says that the filter was applied, not how many rows passed: it is expected
        // for the lone quote too, which leaves no row.
        EXPECT_EQ(store.of_filter_objectname(pattern), 1);
        EXPECT_EQ(names(store), c.expected);
        // Held-back rows stay in the store.
        EXPECT_EQ(store.RowCount() + store.FilteredCount(), all.size());
    }
    // The text sits inside a quoted literal, so a quote gets a tilde before it and a tilde is
    // doubled. Tildes must not be doubled after the quotes are escaped, or the quote's own tilde
    // would double too and the quote would end the literal.
    EXPECT_EQ(uds_libraryobjects::of_name_filter("it's ~x"), "(objectname like 'it~'s ~~x')");
}

TEST(uds_libraryobjects, rowcopy_appends_the_rows_that_pass_with_fifteen_columns) {
    uds_libraryobjects store;
    store.of_set_entries(entries({"w_a.srw", "w_b.srw", "n_c.sru", "w_d.srw"}));
    // A code in objecttype travels as the code.
    store.SetItem(2, QStringLiteral("objecttype"), dw_value(QStringLiteral("7")));
    // Descending order differs from the order of filling, so the copied names show which of the
    // two the copy follows.
    store.SetSort(QStringLiteral("objectname D"));
    store.Sort();

    dw_store target;
    ASSERT_EQ(target.SetDataObject(QStringLiteral("dw_lib_find_objects")), 1);
    // The target starts with a row of its own, so a copy that replaced or overwrote rows would be
    // noticed.
    ASSERT_EQ(target.InsertRow(0), 1);
    target.SetItem(1, QStringLiteral("objectname"), dw_value(QStringLiteral("kept.srw")));
    target.SetItem(1, QStringLiteral("filename"), dw_value(QStringLiteral("/first.pbl")));

    // This takes a like pattern directly, so the wildcard is "%"; text typed with "*" goes through
    // of_name_pattern first. Only n_c.sru is held back.
    store.of_filter_objectname(QStringLiteral("w_%"));
    ASSERT_EQ(store.RowCount(), 3);
    EXPECT_EQ(store.of_rowcopy(target), 3);
    ASSERT_EQ(target.RowCount(), 4);
    // The row there before is unchanged; the new ones follow in the store's order.
    EXPECT_EQ(target.GetItemString(1, QStringLiteral("objectname")), "kept.srw");
    EXPECT_EQ(target.GetItemString(1, QStringLiteral("filename")), "/first.pbl");
    EXPECT_EQ(names(target), QStringList({"kept.srw", "w_d.srw", "w_b.srw", "w_a.srw"}));
    for (int32_t r = 1; r <= 3; ++r) {
        for (const QString& column : copied) {
            SCOPED_TRACE((column + QString::number(r)).toStdString());
            // Row r of the store lands at r + 1 because kept.srw occupies row 1. Whole values are
            // compared, so nulls count as well as text and numbers.
            EXPECT_EQ(target.GetItem(r + 1, column), store.GetItem(r, column));
        }
        EXPECT_EQ(target.GetItem(r + 1, QStringLiteral("filename")), dw_value{});
    }
    EXPECT_EQ(target.GetItemString(3, QStringLiteral("objecttype")), "7");
    EXPECT_EQ(target.GetItem(2, QStringLiteral("dt_regenerate")), dw_value{});
    // The store is as it was: its rows, filter and held-back row.
    EXPECT_EQ(names(store), QStringList({"w_d.srw", "w_b.srw", "w_a.srw"}));
    EXPECT_EQ(store.FilteredCount(), 1);

    // One row passes: one row appended.
    store.of_filter_objectname(QStringLiteral("n_c.sru"));
    // The filter now lets through the row held back before and holds back the other three. The
    // target grows from four rows to five, as earlier copies stay in it.
    EXPECT_EQ(store.of_rowcopy(target), 1);
    ASSERT_EQ(target.RowCount(), 5);
    EXPECT_EQ(target.GetItemString(5, QStringLiteral("objectname")), "n_c.sru");
    EXPECT_EQ(target.GetItemString(5, QStringLiteral("hexoffset")), "00000800");
    EXPECT_EQ(target.GetItemNumber(5, QStringLiteral("l_offset")), 2048);

    // None passes: nothing appended.
    store.of_filter_objectname(QStringLiteral("x%"));
    EXPECT_EQ(store.of_rowcopy(target), 0);
    EXPECT_EQ(target.RowCount(), 5);
}

TEST(uds_libraryobjects, reads_a_library_directory_and_lists_nothing_for_a_file_without_one) {
    QTemporaryDir dir;
    library_writer writer(library_form::ansi);
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(library_form::ansi, "x"), QString(),
                      1330716950});
    writer.add_entry({QStringLiteral("n_util.sru"), source_data(library_form::ansi, "y"), QString(),
                      1330716950});
    const QString pbl = dir.filePath("app.pbl");
    const QString other = dir.filePath("plain.pbl");
    test::write_all(pbl, writer.build());
    // Filler bytes alone, so the file exists and can be read but holds no library directory.
    test::write_all(other, QByteArray(2048, 'x'));

    uds_libraryobjects store;
    unv_library library;
    ASSERT_EQ(library.uf_set_filename(pbl), 1);
    EXPECT_EQ(store.of_librarydirectory(library), 1);
    QStringList listed = names(store);
    // Sorted here so that the test does not depend on the order in which the directory lists its
    // entries.
    listed.sort();
    EXPECT_EQ(listed, QStringList({"n_util.sru", "w_main.srw"}));
    // The object search's rows carry no file name of their own.
    EXPECT_EQ(store.GetItemString(1, QStringLiteral("filename")), "");

    // A file whose directory cannot be read leaves no rows of the one before.
    library.uf_set_filename(other);
    EXPECT_EQ(store.of_librarydirectory(library), -1);
    // Both counts must be zero: rows of the first library that were merely held back would return
    // with the next filter.
    EXPECT_EQ(store.RowCount(), 0);
    EXPECT_EQ(store.FilteredCount(), 0);
}

// The store is created, filled, filtered and destroyed inside the worker. Only the constant input
// rows and the list of found names are shared with the test's thread.
TEST(uds_libraryobjects, fills_and_filters_on_a_worker_thread) {
    const auto rows = entries({"w_a.srw", "w_b.win", "n_c.sru"});
    QStringList found;
    std::thread worker([&] {
        uds_libraryobjects store;
        store.of_set_entries(rows);
        store.of_filter_objectname(uds_libraryobjects::of_name_pattern("w_*"));
        found = names(store);
    });
    // The join must come before the names are read: it makes the worker's writes visible here, and
    // destroying a thread that is still joinable would end the program.
    worker.join();
    EXPECT_EQ(found, QStringList({"w_a.srw", "w_b.win"}));
}

}  // namespace tarnvik
