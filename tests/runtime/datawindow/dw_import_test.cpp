/*
 * Checks the two splitters that cut imported text into records, one for tab-separated text and one
 * for CSV. Each calls a receiver once per record with the fields and goes on while it returns
 * true. The helper split collects these records for comparison, and a separate test covers a
 * receiver that stops early.
 */
#include "runtime/datawindow/dw_import.h"

#include <gtest/gtest.h>
#include <QStringList>

using namespace tarnvik;

namespace {

using records = std::vector<QStringList>;

records split(bool csv, const QString& text) {
    records out;
    // The fields arrive as views that own no characters, so they are copied into strings before
    // they are kept. Returning true asks for the next record.
    const auto take = [&](const dw_import_fields& fields) {
        QStringList r;
        for (const QStringView f : fields)
            r << f.toString();
        out.push_back(r);
        return true;
    };
    const qsizetype count = csv ? dw_split_csv(text, take) : dw_split_tab_text(text, take);
    // The returned count must equal the number of records handed over, which is checked for each
    // text in passing.
    EXPECT_EQ(count, qsizetype(out.size()));
    return out;
}

}  // namespace

TEST(dw_import, text_splits_into_records_of_fields) {
    struct Case {
        const char* what;
        bool csv;
        QString text;
        records expected;
    };
    // Traced for the quoted part inside a field: ab"c,d"e,f opens a quote after ab, so the first
    // comma is text, and after the closing quote e is added. That gives abc,de and then f.
    const Case cases[] = {
        {"tab: LF and CR LF, no break at the end", false, "a\tb\r\nc", {{"a", "b"}, {"c"}}},
        {"tab: empty lines are no records", false, "\n\r\na\t\t\n\n", {{"a", "", ""}}},
        {"tab: one CR before the LF belongs to the break", false, "a\r\r\n", {{"a\r"}}},
        {"tab: nothing", false, "", {}},
        {"csv: LF and CR LF", true, "a,b\r\nc", {{"a", "b"}, {"c"}}},
        {"csv: quoted commas and doubled quotes",
         true,
         "\"x, y\",\"say \"\"hi\"\"\"",
         {{"x, y", "say \"hi\""}}},
        {"csv: a quoted part inside a field", true, "ab\"c,d\"e,f", {{"abc,de", "f"}}},
        {"csv: text after the closing quote", true, "\"a\"\"\",\"b\"c", {{"a\"", "bc"}}},
        {"csv: a line break inside quotes, a CR alone ends a record",
         true,
         "\"two\nlines\",x\r3",
         {{"two\nlines", "x"}, {"3"}}},
        {"csv: empty and \"\" lines are no records, a comma is two fields",
         true,
         "\n\"\"\n,\n",
         {{"", ""}}},
        {"csv: \"\" on the last line is a record", true, "a\n\"\"", {{"a"}, {""}}},
        {"csv: an open quote runs to the end",
         true,
         "\"open, to\nthe end",
         {{"open, to\nthe end"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(split(c.csv, c.text), c.expected);
    }
}

TEST(dw_import, the_walk_ends_when_the_receiver_says_so) {
    for (const bool csv : {false, true}) {
        SCOPED_TRACE(csv ? "csv" : "tab");
        int calls = 0;
        // Answers true for the first record and false for the second. The count is 2, so the
        // record that ended the walk is included, and "c" is never delivered.
        const auto two = [&](const dw_import_fields&) { return ++calls < 2; };
        const QString text = QStringLiteral("a\nb\nc\n");
        EXPECT_EQ(csv ? dw_split_csv(text, two) : dw_split_tab_text(text, two), 2);
        EXPECT_EQ(calls, 2);
    }
}
