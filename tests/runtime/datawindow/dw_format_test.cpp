/*
 * Checks how stored values become the text a user sees. The first test gives values and format
 * strings straight to dw_format_value; the next goes through a loaded definition, where a code
 * table or a column's format decides the text. The rest fill a list from a record type with its
 * own field list and check that the program's named definitions load with headers for their
 * visible columns. The default QLocale is shared state that affects dates, so the first test sets
 * it and later resets it.
 */
#include "runtime/datawindow/dw_format.h"
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>
#include <QLocale>

using namespace tarnvik;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

}  // namespace

TEST(dw_format, shows_values_through_the_definition_formats) {
    // The expected texts rely on US English conventions, so the result must not depend on the
    // machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime dt(QDate(2024, 3, 9), QTime(14, 5, 6));
    // Taken from Qt and not written out, so the expectation follows the locale data of the Qt in
    // use.
    const QString short_date = QLocale().toString(dt.date(), QLocale::ShortFormat);
    struct Case {
        dw_value value;
        QString format, shown;
    };
    // In "dd.mm.yyyy hh:mm" the first mm is the month and the one after hh the minutes: 03 and 05.
    // A percent format multiplies by 100 first, so 0.256 shows as 25.6%. A zero under "###" still
    // shows a digit.
    const Case cases[] = {
        {int64_t(1234), "[general]", "1234"},
        {int64_t(1234), "[general] ", "1234"},  // blanks around the keyword
        {int64_t(1234), " [general]", "1234"},
        {int64_t(1234), "[GENERAL]", "1234"},  // any letter case
        {int64_t(1234), "", "1234"},
        {QString("text"), "[general]", "text"},
        {dw_value(), "[general]", ""},  // null shows nothing
        {dt, "[shortdate] [time]", short_date + " 14:05:06"},
        {dt, "[time]", "14:05:06"},
        {QTime(9, 8, 7), "[time]", "09:08:07"},
        {dt, "dd.mm.yyyy hh:mm", "09.03.2024 14:05"},
        {QDate(2024, 3, 9), "yyyy-mm-dd", "2024-03-09"},
        {int64_t(1234567), "#,##0", "1,234,567"},
        {2.5, "0.00", "2.50"},
        {0.256, "0.0%", "25.6%"},
        {int64_t(75), "###", "75"},
        {int64_t(0), "###", "0"},
        {-3.0, "0.0", "-3.0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(s(dw_format_value(c.value, c.format)), s(c.shown));
    }
    // The default locale holds for the whole process, so without this the tests that run later
    // would see US English.
    QLocale::setDefault(QLocale::system());
}

TEST(dw_format, display_text_maps_code_tables_and_formats) {
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    store.InsertRow(0);
    store.SetItem(1, "objecttype", QString("10"));
    store.SetItem(1, "objectname", QString("p_project"));
    store.SetItem(1, "dt_regenerate", QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(s(store.display_text("objecttype", 1)), "Project");
    EXPECT_EQ(s(store.display_text("objectname", 1)), "p_project");
    // The date part depends on the locale, which this test does not set, so only the time is
    // compared.
    EXPECT_TRUE(store.display_text("dt_regenerate", 1).endsWith("03:04:05"));
    EXPECT_EQ(s(store.display_text("objectname_t", 1)), "Name");
    store.SetItem(1, "objecttype", QString("99"));  // not in the table: the stored value
    EXPECT_EQ(s(store.display_text("objecttype", 1)), "99");
    EXPECT_EQ(s(store.display_text("nosuch", 1)), "");
}

namespace recordns {
// A record that is no plain aggregate: its fields come from dw_fields.
class entry {
public:
    entry(QString n, int size) : name_(std::move(n)), size_(size) {}
    const QString& name() const { return name_; }
    int size() const { return size_; }

private:
    QString name_;
    int size_;
};
// Stands in the namespace of entry so that argument-dependent lookup can find it. The order of the
// tuple is the order of the columns: name first, then size.
inline auto dw_fields(const entry& e) {
    return std::make_tuple(e.name(), e.size());
}
}  // namespace recordns

TEST(dw_format, records_with_their_own_field_list_are_assigned_too) {
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    const std::vector<recordns::entry> rows = {{"a", 1}, {"b", 2}};
    ASSERT_EQ(store.assign_records(rows), 2);
    // The record fills two of the five columns; the other three are empty but keep their tabs, so
    // each row has four. CR LF stands between rows, not after the last.
    EXPECT_EQ(s(store.data_text()), "a\t1\t\t\t\r\nb\t2\t\t\t");
}

TEST(dw_format, every_definition_of_the_program_loads) {
    for (const QString& name :
         QStringList{"dw_lib_dump_objects", "dw_lib_find_objects", "dw_columnvalues"}) {
        SCOPED_TRACE(s(name));
        dw_store store;
        ASSERT_EQ(store.SetDataObject(name), 1);
        EXPECT_GT(store.column_count(), 0);
        // Every column object has a header text named after it, or is hidden.
        for (const auto& o : store.definition().objects)
            if (o.kind == u"column" && store.Describe(o.name() + ".visible") == u"1") {
                EXPECT_EQ(s(store.Describe(o.name() + "_t.type")), "text") << s(o.name());
            }
    }
    dw_store find;
    ASSERT_EQ(find.SetDataObject("dw_lib_find_objects"), 1);
    // Several properties in one Describe are answered in the order asked, one per line.
    EXPECT_EQ(s(find.Describe("filename_t.text filename.visible")), "Filename\n1");
}
