/*
 * Reads the library at TARNVIK_SAMPLE_LIBRARY back through two readers and compares it with tables
 * of expected objects. The first test takes the header and directory from n_pb_pblraw, where
 * objects appear as sources; the second loads the same file through unv_library, where they appear
 * compiled. Both index the rows by name and look each expected object up there.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "core/n_pb_pblraw.h"
#include "core/unv_library.h"
#include "support/scoped_time_zone.h"

namespace tarnvik {

TEST(sample_library, the_build_assembles_a_unicode_library_from_the_samples) {
    const QString path = QStringLiteral(TARNVIK_SAMPLE_LIBRARY);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TARNVIK_SAMPLE_LIBRARY;
    EXPECT_TRUE(file.read(4) == "HDR*");

    const n_pb_pblraw reader;
    // Starts as the form not expected, so a reader that never sets it fails the check below.
    encoding form = encoding::ansi;
    std::optional<QDateTime> date;
    QString comment;
    EXPECT_EQ(reader.of_libraryinfo(path, form, date, comment), 1);
    EXPECT_EQ(form, encoding::utf16le);
    EXPECT_EQ(comment, "Sample library of Tarnvik");

    std::vector<s_pb_direntry> entries;
    // Counts one entry more than the table below names, so a new sample changes this number even
    // if it gets no row.
    ASSERT_EQ(reader.of_librarydirectory(path, entries), 11);
    // Points into entries, which must not grow or be reordered while the map is in use.
    std::map<QString, const s_pb_direntry*> by_name;
    for (const auto& entry : entries)
        by_name[entry.s_objectname + "." + entry.s_objecttype] = &entry;
    struct Case {
        const char* name;
        const char* comment;
        bool compiled;
        const char* version;
    };
    const Case cases[] = {
        {"sample.sra", "The sample application object", true, ""},
        {"w_main.srw", "Main window: this month's orders", true, "1.4"},
        {"w_about.srw", "About box", true, ""},
        {"d_orders.srd", "Orders from a date on", true, "1.2"},
        {"f_month_start.srf", "First day of a month", true, ""},
        {"m_main.srm", "Main menu", true, ""},
        {"s_order.srs", "One order", true, ""},
        {"n_order_service.sru", "Closes orders", true, "1.1"},
        {"q_open_orders.srq", "Orders not closed", false, ""},
        {"sample.srj", "Builds the sample application", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        // Must come before the lookup: operator[] would insert a null pointer for a missing name,
        // and the next line would dereference it.
        ASSERT_EQ(by_name.count(name), 1u);
        const s_pb_direntry& entry = *by_name[name];
        EXPECT_EQ(entry.s_comment, QString::fromUtf8(c.comment));
        EXPECT_GT(entry.l_sourcesize, 0);
        EXPECT_EQ(entry.l_compiledsize > 0, c.compiled);
        EXPECT_EQ(entry.s_version, QString::fromUtf8(c.version));
    }
}

TEST(sample_library, its_compiled_objects_show_their_version_class_and_times) {
    const test::scoped_time_zone zone("UTC0");
    unv_library library;
    // The load below takes no path and reads the library set here.
    ASSERT_EQ(library.uf_set_filename(QStringLiteral(TARNVIK_SAMPLE_LIBRARY)), 1);
    std::vector<s_libentry> rows;
    ASSERT_EQ(library.uf_load_library_dump_fast(rows), 1);
    std::map<QString, const s_libentry*> by_name;
    for (const auto& row : rows)
        by_name[row.s_objectname] = &row;
    // The assembler stores every compiled object behind its comment with
    // version code 333 (PB 12.5) and the class of its kind; the n-th object
    // of its list is modified at 1,700,000,000 s + n hours and regenerated a
    // minute later. A DataWindow's header is "PDW1250" and has no times.
    struct Case {
        const char* name;
        int n;
        const char* system_class;  // nullptr: a DataWindow
    };
    const Case cases[] = {
        {"sample.apl", 1, "application"},
        {"w_main.win", 2, "window"},
        {"w_about.win", 3, "window"},
        {"d_orders.dwo", 4, nullptr},
        {"d_customers.dwo", 5, nullptr},
        {"f_month_start.fun", 6, "powerobject"},
        {"m_main.men", 7, "menu"},
        {"s_order.str", 8, "structure"},
        {"n_order_service.udo", 9, "nonvisualobject"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(by_name.count(QString::fromUtf8(c.name)), 1u);
        const s_libentry& row = *by_name[QString::fromUtf8(c.name)];
        EXPECT_EQ(row.s_pbversion, "PB 12.5");
        EXPECT_FALSE(row.s_comment.isEmpty());
        // A DataWindow's row ends here, after its version and comment have been checked like the
        // others'.
        if (!c.system_class) {
            EXPECT_EQ(row.s_systemclass, "");
            EXPECT_FALSE(row.dt_modified.has_value());
            continue;
        }
        // For sample.apl, n = 1 gives 1,700,003,600 s, which is 23:13:20 UTC, and regeneration at
        // 23:14:20.
        const int64_t modified = 1700000000 + int64_t{c.n} * 3600;
        EXPECT_EQ(row.s_systemclass, QString::fromUtf8(c.system_class));
        EXPECT_EQ(row.dt_modified, QDateTime::fromSecsSinceEpoch(modified, Qt::UTC));
        EXPECT_EQ(row.dt_regenerate, QDateTime::fromSecsSinceEpoch(modified + 60, Qt::UTC));
    }
    // The first: 14 November 2023.
    const auto& first = by_name["sample.apl"]->dt_modified;
    ASSERT_TRUE(first.has_value());
    // Less than an hour before midnight UTC, so the date is taken in UTC; a zone further east
    // would already show the 15th.
    EXPECT_EQ(first->toUTC().date(), QDate(2023, 11, 14));
}

}  // namespace tarnvik
