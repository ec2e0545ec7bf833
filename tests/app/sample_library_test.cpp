#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "core/n_pb_pblraw.h"

namespace tarnvik {

TEST(sample_library, the_build_assembles_a_unicode_library_from_the_samples) {
    const QString path = QStringLiteral(TARNVIK_SAMPLE_LIBRARY);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << TARNVIK_SAMPLE_LIBRARY;
    EXPECT_TRUE(file.read(4) == "HDR*");

    const n_pb_pblraw reader;
    encoding form = encoding::ansi;
    std::optional<QDateTime> date;
    QString comment;
    EXPECT_EQ(reader.of_libraryinfo(path, form, date, comment), 1);
    EXPECT_EQ(form, encoding::utf16le);
    EXPECT_EQ(comment, "Sample library of Tarnvik");

    std::vector<s_pb_direntry> entries;
    ASSERT_EQ(reader.of_librarydirectory(path, entries), 11);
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
        ASSERT_EQ(by_name.count(name), 1u);
        const s_pb_direntry& entry = *by_name[name];
        EXPECT_EQ(entry.s_comment, QString::fromUtf8(c.comment));
        EXPECT_GT(entry.l_sourcesize, 0);
        EXPECT_EQ(entry.l_compiledsize > 0, c.compiled);
        EXPECT_EQ(entry.s_version, QString::fromUtf8(c.version));
    }
}

}  // namespace tarnvik
