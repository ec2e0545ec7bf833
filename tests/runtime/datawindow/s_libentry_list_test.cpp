// The library entry record against the list definitions that show it: a list
// puts field n of s_libentry into its column n, so the record's field list and
// the definitions the program loads must agree column by column.
#include "core/s_libentry.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace tarnvik;

namespace {

std::string s(const QString& q) {
    return q.toStdString();
}

dw_type column_type_of(column_kind kind) {
    switch (kind) {
        case column_kind::text:
            return dw_type::string;
        case column_kind::long_:
            return dw_type::long_;
        case column_kind::ulong:
            return dw_type::ulong;
        case column_kind::datetime:
            return dw_type::datetime;
    }
    return dw_type::string;
}

// The field list as (column name, column type) pairs.
std::vector<std::pair<QString, dw_type>> field_columns() {
    std::vector<std::pair<QString, dw_type>> out;
    std::apply(
        [&out](const auto&... f) {
            (out.emplace_back(QString::fromLatin1(f.column), column_type_of(f.kind)), ...);
        },
        s_libentry_fields);
    return out;
}

// One entry whose every field holds a value no other field holds, with an
// offset of 2^31 + 512, which the record holds as a negative number.
s_libentry distinct_entry() {
    s_libentry e;
    e.s_pbversion = "PB 12.5";
    e.s_systemclass = "window";
    e.s_objecttype = "8";
    e.s_filetype = "Source";
    e.s_objectname = "w_main.srw";
    e.i_comment_len = 15;
    e.s_comment = "the main window";
    e.dt_node = QDateTime(QDate(2021, 2, 3), QTime(4, 5, 6));
    e.dt_modified = QDateTime(QDate(2022, 3, 4), QTime(5, 6, 7));
    e.dt_regenerate = std::nullopt;
    e.i_blocks = 3;
    e.l_size = 1490;
    e.ul_offset = int32_t(0x80000200u - 0x100000000ll);
    e.s_offset = "80000200";
    e.i_libversion = 1250;
    e.s_filename = "/work/lib/a.pbl";
    return e;
}

}  // namespace

TEST(s_libentry, field_list_names_and_types_the_columns_of_the_entry_lists) {
    const auto fields = field_columns();
    for (const QString& name : QStringList{"dw_lib_dump_objects", "dw_lib_find_objects"}) {
        SCOPED_TRACE(s(name));
        dw_store store;
        ASSERT_EQ(store.SetDataObject(name), 1);
        const auto& columns = store.definition().columns;
        ASSERT_EQ(columns.size(), fields.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            SCOPED_TRACE("column " + std::to_string(i + 1));
            EXPECT_EQ(s(columns[i].name), s(fields[i].first));
            EXPECT_EQ(columns[i].type.type, fields[i].second) << s(columns[i].type_text);
        }
    }
}

TEST(s_libentry, field_list_takes_every_field_in_declaration_order) {
    // The list's own reading of a plain record takes the fields in declaration
    // order; the field list must give the same values in the same places.
    s_libentry e = distinct_entry();
    e.ul_offset = 0x200;  // a signed and an unsigned reading agree
    std::vector<dw_value> declared = dw_record_detail::aggregate_row(e);
    std::vector<dw_value> listed = dw_record_detail::tuple_row(dw_fields(e));
    ASSERT_EQ(listed.size(), declared.size());
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE("field " + std::to_string(i + 1));
        EXPECT_EQ(s(dw_value_text(listed[i])), s(dw_value_text(declared[i])));
    }
}

TEST(s_libentry, entries_fill_the_library_list_field_n_to_column_n) {
    dw_store store;
    ASSERT_EQ(store.SetDataObject("dw_lib_dump_objects"), 1);
    ASSERT_EQ(store.assign_records(std::vector<s_libentry>{distinct_entry(), s_libentry{}}), 2);
    struct column_case {
        const char* column;
        const char* first;   // as the data text writes it; "" for null
        const char* second;  // a new record: empty texts, zeros, no times
    };
    const column_case cases[] = {
        {"pbversion", "PB 12.5", ""},
        {"systemclass", "window", ""},
        {"objecttype", "8", ""},
        {"filetype", "Source", ""},
        {"objectname", "w_main.srw", ""},
        {"comment_len", "15", "0"},
        {"comment", "the main window", ""},
        {"dt_node", "2021-02-03 04:05:06", ""},
        {"dt_modfied", "2022-03-04 05:06:07", ""},
        {"dt_regenerate", "", ""},
        {"blocks", "3", "0"},
        {"size", "1490", "0"},
        {"l_offset", "2147484160", "0"},  // 0x80000200: the offset itself, not its signed reading
        {"hexoffset", "80000200", ""},
        {"libversion", "1250", "0"},
        {"filename", "/work/lib/a.pbl", ""},
    };
    ASSERT_EQ(std::size(cases), size_t(store.column_count()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(s(dw_value_text(store.GetItem(1, QString::fromUtf8(c.column)))), c.first);
        EXPECT_EQ(s(dw_value_text(store.GetItem(2, QString::fromUtf8(c.column)))), c.second);
    }
}
