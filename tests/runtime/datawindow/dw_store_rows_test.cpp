// The rows of the list component held column by column: every column type and
// null through assignment, edits, copies between stores, shared rows, filter,
// delete and restore, and the sort's order and stability.
#include "runtime/datawindow/dw_counting_sort.h"
#include "runtime/datawindow/dw_rows.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <ranges>
#include <tuple>
#include <utility>
#include <vector>

using namespace tarnvik;

namespace {

// A list of every column type, one column object each.
QString all_types_syntax() {
    const char* columns[][2] = {{"t", "char(40)"},  {"l", "long"},    {"u", "ulong"},
                                {"n", "number"},    {"d", "decimal"}, {"dt", "date"},
                                {"ts", "datetime"}, {"tm", "time"}};
    QString table, objects;
    int id = 1;
    for (const auto& [name, type] : columns) {
        table += QStringLiteral(" column=(type=%1 name=%2 dbname=\"%2\" )")
                     .arg(QLatin1String(type), QLatin1String(name));
        objects += QStringLiteral(
                       "column(band=detail id=%1 x=\"%2\" y=\"4\" height=\"60\" "
                       "width=\"90\" name=%3 visible=\"1\" )\r\n")
                       .arg(id)
                       .arg(id * 100)
                       .arg(QLatin1String(name));
        ++id;
    }
    return QStringLiteral("release 9;\r\ndatawindow(units=0 )\r\ndetail(height=68 )\r\ntable(") +
           table + QStringLiteral(" )\r\n") + objects;
}

using all_types = std::tuple<std::optional<QString>, std::optional<int64_t>, std::optional<int64_t>,
                             std::optional<double>, std::optional<double>, std::optional<QDate>,
                             std::optional<QDateTime>, std::optional<QTime>>;

const QDate day(2024, 2, 29);
const QDateTime moment(QDate(2023, 12, 31), QTime(23, 59, 58, 250));
const QTime noon(12, 0, 1, 5);

std::vector<all_types> sample_rows() {
    return {
        {QStringLiteral("Ærø – ünïcode"), -7, 4294967295, 2.5, -0.125, day, moment, noon},
        {QString(), 0, 0, 0.0, 0.0, QDate(1, 1, 1), moment.addDays(-40000), QTime(0, 0)},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {QString(3000, QChar(u'x')), std::numeric_limits<int64_t>::min(), 1, 1e300, 3.0, day,
         moment, QTime(23, 59, 59, 999)},
    };
}

// The value a tuple field should read back as.
template <class T>
dw_value expected(const std::optional<T>& v) {
    if (!v)
        return {};
    if constexpr (std::is_same_v<T, QString>)
        return *v;  // an empty text stays an empty text, not null
    else
        return dw_value(*v);
}

void expect_row(const dw_store& store, int32_t row, const all_types& r,
                dw_buffer buffer = dw_buffer::primary) {
    const std::vector<dw_value> want = std::apply(
        [](const auto&... field) { return std::vector<dw_value>{expected(field)...}; }, r);
    for (int column = 1; column <= int(want.size()); ++column)
        EXPECT_EQ(store.GetItem(row, column, buffer), want[size_t(column - 1)])
            << "row " << row << " column " << column;
}

struct all_types_store : ::testing::Test {
    dw_store store;
    void SetUp() override {
        ASSERT_EQ(store.Create(all_types_syntax()), 1);
        ASSERT_EQ(store.assign_records(sample_rows()), 4);
    }
};

QStringList texts_of(const dw_store& store, int column) {
    QStringList out;
    for (int32_t r = 1; r <= store.RowCount(); ++r)
        out << store.GetItemString(r, column);
    return out;
}

}  // namespace

TEST_F(all_types_store, every_type_null_and_empty_text_read_back_as_assigned) {
    const auto rows = sample_rows();
    for (int32_t r = 1; r <= 4; ++r)
        expect_row(store, r, rows[size_t(r - 1)]);
    // An empty text is a value, a missing one is null.
    EXPECT_FALSE(dw_is_null(store.GetItem(2, 1)));
    EXPECT_TRUE(dw_is_null(store.GetItem(3, 1)));
}

TEST_F(all_types_store, a_value_that_does_not_fit_refuses_the_whole_assignment) {
    struct cases {
        const char* what;
        std::vector<std::tuple<QString, QString>> rows;  // text column, long column
    };
    const cases table[] = {
        {"a text that is no number into a long column", {{"a", "12"}, {"b", "twelve"}}},
        {"a fraction into a long column", {{"a", "1.5"}}},
    };
    for (const auto& c : table) {
        EXPECT_EQ(store.assign_records(c.rows), -1) << c.what;
        EXPECT_EQ(store.RowCount(), 4) << c.what;
        expect_row(store, 1, sample_rows()[0]);
    }
    // Out of an unsigned long's range.
    EXPECT_EQ(
        store.assign_records(std::vector<std::tuple<QString, int64_t, int64_t>>{{"a", 1, -1}}), -1);
    EXPECT_EQ(store.assign_records(
                  std::vector<std::tuple<QString, int64_t, int64_t>>{{"a", 1, int64_t{1} << 32}}),
              -1);
    // Integers into number columns and numbers into long columns convert.
    ASSERT_EQ(store.assign_records(std::vector<std::tuple<int, double, int, int>>{{5, 7.0, 2, 3}}),
              1);
    EXPECT_EQ(store.GetItem(1, 1), dw_value(QStringLiteral("5")));
    EXPECT_EQ(store.GetItem(1, 2), dw_value(int64_t{7}));
    EXPECT_EQ(store.GetItem(1, 4), dw_value(3.0));
}

TEST_F(all_types_store, rows_edited_after_a_whole_assignment_keep_the_others) {
    ASSERT_EQ(store.SetItem(2, 1, QStringLiteral("edited")), 1);
    ASSERT_EQ(store.SetItem(3, 2, dw_value(QStringLiteral(" 42 "))), 1);  // converted
    ASSERT_EQ(store.SetItem(1, 1, dw_value()), 1);                        // to null
    EXPECT_EQ(store.SetItem(1, 2, QStringLiteral("nope")), -1);
    EXPECT_EQ(store.SetItem(1, 3, dw_value(int64_t{-1})), -1);
    EXPECT_EQ(store.GetItemString(2, 1), QStringLiteral("edited"));
    EXPECT_EQ(store.GetItem(3, 2), dw_value(int64_t{42}));
    EXPECT_TRUE(dw_is_null(store.GetItem(1, 1)));
    EXPECT_EQ(store.GetItem(1, 2), dw_value(int64_t{-7}));  // the refused edit changed nothing
    expect_row(store, 4, sample_rows()[3]);
}

TEST(dw_store_rows, texts_edited_many_times_read_back_right) {
    // Edits leave old characters behind until the table copies the live
    // texts anew; the reads before and after must agree with a plain model.
    dw_store store;
    ASSERT_EQ(store.Create(all_types_syntax()), 1);
    std::vector<std::tuple<QString>> records(500);
    std::vector<QString> model(500);
    for (size_t i = 0; i < records.size(); ++i)
        std::get<0>(records[i]) = model[i] = QString::number(i);
    ASSERT_EQ(store.assign_records(records), 500);
    std::mt19937 random(7);
    for (int edit = 0; edit < 20000; ++edit) {
        const auto row = int32_t(random() % 500);
        const QString text(int(random() % 300), QChar(u'a' + char16_t(random() % 26)));
        model[size_t(row)] = text;
        ASSERT_EQ(store.SetItem(row + 1, 1, text), 1);
    }
    for (int32_t r = 1; r <= 500; ++r)
        ASSERT_EQ(store.GetItemString(r, 1), model[size_t(r - 1)]) << r;
    // A text longer than the cells' own length field holds.
    const QString huge(3'000'000, QChar(u'z'));
    ASSERT_EQ(store.SetItem(7, 1, huge), 1);
    ASSERT_EQ(store.SetItem(8, 1, QStringLiteral("after")), 1);
    EXPECT_EQ(store.GetItemString(7, 1), huge);
    EXPECT_EQ(store.GetItemString(8, 1), QStringLiteral("after"));
    EXPECT_EQ(store.GetItemString(6, 1), model[5]);
}

TEST_F(all_types_store, rows_copy_between_assigned_imported_and_inserted_rows) {
    // The target gets its rows by import and by insert and edit, the source
    // by assignment; copies go both ways and into the store itself.
    dw_store other;
    ASSERT_EQ(other.Create(all_types_syntax()), 1);
    ASSERT_EQ(other.ImportString(QStringLiteral(
                  "imported\t1\t2\t3.5\t4\t2020-01-02\t2020-01-02 03:04:05\t06:07:08")),
              1);
    ASSERT_EQ(other.InsertRow(0), 2);
    ASSERT_EQ(other.SetItem(2, 1, QStringLiteral("inserted")), 1);
    ASSERT_EQ(store.RowsCopy(1, 4, dw_buffer::primary, other, 2, dw_buffer::primary), 1);
    ASSERT_EQ(other.RowCount(), 6);
    EXPECT_EQ(texts_of(other, 1).front(), QStringLiteral("imported"));
    EXPECT_EQ(other.GetItemString(6, 1), QStringLiteral("inserted"));
    const auto rows = sample_rows();
    for (int32_t r = 0; r < 4; ++r)
        expect_row(other, r + 2, rows[size_t(r)]);
    ASSERT_EQ(other.RowsCopy(1, 1, dw_buffer::primary, store, 1, dw_buffer::primary), 1);
    EXPECT_EQ(store.GetItemString(1, 1), QStringLiteral("imported"));
    EXPECT_EQ(store.GetItem(1, 8), dw_value(QTime(6, 7, 8)));
    // Into itself, in front of the rows copied: the copies read the old rows.
    ASSERT_EQ(store.RowsCopy(2, 5, dw_buffer::primary, store, 1, dw_buffer::primary), 1);
    ASSERT_EQ(store.RowCount(), 9);
    for (int32_t r = 0; r < 4; ++r) {
        expect_row(store, r + 1, rows[size_t(r)]);
        expect_row(store, r + 6, rows[size_t(r)]);
    }
    // The copies are rows of their own.
    ASSERT_EQ(store.SetItem(1, 1, QStringLiteral("changed")), 1);
    EXPECT_EQ(store.GetItem(6, 1), expected(std::get<0>(rows[0])));
}

TEST_F(all_types_store, shared_rows_and_rows_of_their_own_again) {
    dw_store view;
    ASSERT_EQ(view.Create(all_types_syntax()), 1);
    ASSERT_EQ(store.ShareData(view), 1);
    ASSERT_EQ(view.SetItem(2, 2, dw_value(int64_t{99})), 1);
    EXPECT_EQ(store.GetItem(2, 2), dw_value(int64_t{99}));
    ASSERT_EQ(store.InsertRow(1), 1);
    EXPECT_EQ(view.RowCount(), 5);
    expect_row(view, 5, sample_rows()[3]);
    ASSERT_EQ(view.ShareDataOff(), 1);
    EXPECT_EQ(view.RowCount(), 0);
    EXPECT_EQ(store.RowCount(), 5);
    // The rows of its own take every type again.
    ASSERT_EQ(view.InsertRow(0), 1);
    for (int c = 1; c <= 8; ++c)
        ASSERT_EQ(view.SetItem(1, c, store.GetItem(2, c)), 1) << c;
    expect_row(view, 1, sample_rows()[0]);
}

TEST_F(all_types_store, rows_made_in_another_store_are_taken_in_their_buffers_and_order) {
    // Made apart: one row shown, one hidden by a filter, one deleted.
    const auto rows = sample_rows();
    dw_store made;
    ASSERT_EQ(made.Create(all_types_syntax()), 1);
    ASSERT_EQ(made.assign_records(std::vector<all_types>{rows[3], rows[1], rows[0]}), 3);
    ASSERT_EQ(made.SetFilter(QStringLiteral("l < 0")), 1);
    ASSERT_EQ(made.Filter(), 1);
    ASSERT_EQ(made.DeleteRow(1), 1);
    // A store that shows the taker's rows hears that they changed.
    dw_store view;
    ASSERT_EQ(view.Create(all_types_syntax()), 1);
    ASSERT_EQ(store.ShareData(view), 1);
    int resets = 0;
    QObject::connect(&view, &dw_store::rows_reset, [&resets] { ++resets; });

    ASSERT_EQ(store.take_rows(made), 1);
    for (const dw_store* s : {&store, &view}) {
        ASSERT_EQ(s->RowCount(), 1);
        ASSERT_EQ(s->FilteredCount(), 1);
        ASSERT_EQ(s->DeletedCount(), 1);
        expect_row(*s, 1, rows[0]);
        expect_row(*s, 1, rows[1], dw_buffer::filter);
        expect_row(*s, 1, rows[3], dw_buffer::deleted);
    }
    EXPECT_GE(resets, 1);
    // The maker is left without rows, and takes new ones as any store.
    EXPECT_EQ(made.RowCount() + made.FilteredCount() + made.DeletedCount(), 0);
    ASSERT_EQ(made.assign_records(rows), 4);
    expect_row(made, 4, rows[3]);

    // Rows of other columns, or the very rows the store shows: nothing changes.
    dw_store other;
    ASSERT_EQ(other.Create(QStringLiteral("release 9;\r\ndatawindow(units=0 )\r\n"
                                          "table( column=(type=long name=l dbname=\"l\" ) )\r\n")),
              1);
    ASSERT_EQ(other.InsertRow(0), 1);
    EXPECT_EQ(store.take_rows(other), -1);
    EXPECT_EQ(store.take_rows(view), -1);
    EXPECT_EQ(other.RowCount(), 1);
    ASSERT_EQ(store.RowCount(), 1);
    expect_row(store, 1, rows[0]);
}

TEST_F(all_types_store, rows_exchanged_leave_the_old_ones_with_the_maker) {
    // The list takes the made rows; the maker keeps the list's old ones, for
    // the caller to free where it likes.
    const auto rows = sample_rows();
    dw_store made;
    ASSERT_EQ(made.Create(all_types_syntax()), 1);
    ASSERT_EQ(made.assign_records(std::vector<all_types>{rows[1], rows[0]}), 2);
    ASSERT_EQ(store.exchange_rows(made), 2);
    ASSERT_EQ(store.RowCount(), 2);
    expect_row(store, 1, rows[1]);
    expect_row(store, 2, rows[0]);
    ASSERT_EQ(made.RowCount(), 4);
    for (int32_t row = 1; row <= 4; ++row)
        expect_row(made, row, rows[std::size_t(row - 1)]);
}

// A store filled or sorted on a thread of a list's own stops at a Cancel: the
// long loops ask the flag of the thread's scope, and throw once it is set.
TEST(dw_store_interrupt, fills_and_sorts_stop_once_cancelled) {
    // Enough rows for every loop to ask several times.
    constexpr int rows = 50'000;
    std::vector<std::tuple<std::optional<QString>, std::optional<int64_t>>> records;
    records.reserve(rows);
    for (int i = 0; i < rows; ++i)
        records.emplace_back(QStringLiteral("name %1").arg(int64_t{i} * 7919 % rows),
                             int64_t{i} * 104729 % rows);
    const QString syntax = QStringLiteral(
        "release 9;\r\ndatawindow(units=0 )\r\ntable( column=(type=char(40) name=t dbname=\"t\" ) "
        "column=(type=long name=l dbname=\"l\" ) )\r\n");
    struct Case {
        const char* name;
        const char* sort;  // none: the fill alone
    };
    const Case cases[] = {
        {"fill", nullptr},
        {"sort by a number", "l A"},
        {"sort by a text", "t D"},
        {"sort by a text and a number", "t A, l D"},
        {"sort by a number and a text", "l A, t A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dw_store store;
        ASSERT_EQ(store.Create(syntax), 1);
        std::atomic<bool> cancelled{false};
        const dw_interrupt_scope scope(cancelled);
        if (c.sort == nullptr) {
            cancelled = true;
            EXPECT_THROW(store.assign_records(records), dw_interrupted);
            continue;
        }
        ASSERT_EQ(store.assign_records(records), rows);
        ASSERT_EQ(store.SetSort(QString::fromLatin1(c.sort)), 1);
        cancelled = true;
        EXPECT_THROW(store.Sort(), dw_interrupted);
        // Not cancelled, the same work ends.
        cancelled = false;
        EXPECT_EQ(store.Sort(), 1);
    }
    // Outside a scope nothing is asked.
    dw_store store;
    ASSERT_EQ(store.Create(syntax), 1);
    EXPECT_EQ(store.assign_records(records), rows);
}

// The store's sorts ask for the Cancel between runs and merges, not in their
// comparisons: the order is the one std::stable_sort gives (std::sort's, where
// places break ties), on either side of a run's length, and a Cancel given
// while the sort runs stops it before its end.
TEST(dw_store_interrupt, sorts_in_runs_keep_the_order_and_stop_once_cancelled) {
    // A key with many equal values, and the place that tells them apart.
    struct element {
        int key;
        int place;
        bool operator==(const element&) const = default;
    };
    const auto by_key = [](const element& a, const element& b) { return a.key < b.key; };
    const auto by_key_and_place = [](const element& a, const element& b) {
        return a.key != b.key ? a.key < b.key : a.place < b.place;
    };
    const size_t run = dw_sort_run;
    const size_t sizes[] = {0, 1, 2, run - 1, run, run + 1, 2 * run, 3 * run + 17, 9 * run + 5};
    for (const size_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<element> elements(n);
        for (size_t i = 0; i < n; ++i)
            elements[i] = {int(i * 7919 % 97), int(i)};
        auto expected = elements;
        std::stable_sort(expected.begin(), expected.end(), by_key);
        auto stable = elements;
        dw_interruptible_stable_sort(stable.begin(), stable.end(), by_key);
        EXPECT_EQ(stable, expected);
        EXPECT_TRUE(dw_is_sorted_in_runs(stable.begin(), stable.end(), by_key_and_place));
        auto unstable = elements;
        dw_interruptible_sort(unstable.begin(), unstable.end(), by_key_and_place);
        EXPECT_EQ(unstable, expected);
        if (n > 1) {
            std::swap(stable.front(), stable.back());
            EXPECT_FALSE(dw_is_sorted_in_runs(stable.begin(), stable.end(), by_key_and_place));
        }
    }
    // The flag set by the sort's own thousandth comparison: the sort throws
    // before it has made as many again as a whole sort makes.
    constexpr size_t n = 20 * dw_sort_run;
    std::vector<element> elements(n);
    for (size_t i = 0; i < n; ++i)
        elements[i] = {int(i * 7919 % 100'003), int(i)};
    const std::pair<bool, const char*> kinds[] = {{true, "stable"}, {false, "places break ties"}};
    for (const auto& [stable, name] : kinds) {
        SCOPED_TRACE(name);
        std::atomic<bool> cancelled{false};
        const dw_interrupt_scope scope(cancelled);
        size_t comparisons = 0, whole = 0;
        auto counted = [&](const element& a, const element& b) {
            if (++comparisons == 1000)
                cancelled = true;
            return by_key_and_place(a, b);
        };
        auto copy = elements;
        if (stable)
            EXPECT_THROW(dw_interruptible_stable_sort(copy.begin(), copy.end(), counted),
                         dw_interrupted);
        else
            EXPECT_THROW(dw_interruptible_sort(copy.begin(), copy.end(), counted), dw_interrupted);
        const size_t stopped_after = comparisons;
        cancelled = false;
        comparisons = 0;
        copy = elements;
        auto whole_count = [&](const element& a, const element& b) {
            ++whole;
            return by_key_and_place(a, b);
        };
        if (stable)
            dw_interruptible_stable_sort(copy.begin(), copy.end(), whole_count);
        else
            dw_interruptible_sort(copy.begin(), copy.end(), whole_count);
        EXPECT_LT(stopped_after, whole / 4);
    }
}

// A sort by one number whose keys span no more values than there are rows
// counts the keys into place: the order is the one std::stable_sort gives,
// ascending and descending, and keys of a wider range are left to the other
// sorts, untouched. It reads every key three times (their range, the count,
// the placing): the count and the placing each stop at a Cancel given while
// they run, before their end.
TEST(dw_store_interrupt, the_counting_sort_keeps_the_stable_order_and_stops_once_cancelled) {
    struct element {
        uint64_t key;
        int place;
        bool operator==(const element&) const = default;
    };
    constexpr size_t n = 50'000;
    std::vector<element> narrow(n), wide(n);
    for (size_t i = 0; i < n; ++i) {
        narrow[i] = {i * 7919 % 1000, int(i)};
        wide[i] = {i * 7919 % 100'003, int(i)};
    }
    const auto key = [](const element& e) { return e.key; };
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "descending" : "ascending");
        auto expected = narrow;
        std::stable_sort(expected.begin(), expected.end(), [&](const element& a, const element& b) {
            return descending ? a.key > b.key : a.key < b.key;
        });
        auto counted = narrow;
        EXPECT_TRUE(dw_interruptible_counting_sort(counted, key, descending));
        EXPECT_EQ(counted, expected);
        auto untouched = wide;
        EXPECT_FALSE(dw_interruptible_counting_sort(untouched, key, descending));
        EXPECT_EQ(untouched, wide);
    }

    // The flag set by the pass's thousandth key: the pass throws before its
    // last key.
    struct Case {
        const char* pass;
        size_t keys_before;  // the keys the passes before it read
    };
    const Case cases[] = {{"the count", n}, {"the placing", 2 * n}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pass);
        std::atomic<bool> cancelled{false};
        const dw_interrupt_scope scope(cancelled);
        size_t keys = 0;
        const auto counting_key = [&](const element& e) {
            if (++keys == c.keys_before + 1000)
                cancelled = true;
            return e.key;
        };
        auto copy = narrow;
        EXPECT_THROW(dw_interruptible_counting_sort(copy, counting_key, false), dw_interrupted);
        EXPECT_GT(keys, c.keys_before + 1000);
        EXPECT_LT(keys, c.keys_before + n);
    }
}

// A list sorted inside each of the sort's runs but not across the edge
// between two of them is not in order: the check that spares a list already
// in order its sort holds the last row of a run against the next run's first,
// and the store sorts such a list, on each of its ways with that check.
TEST(dw_store_interrupt, rows_in_order_inside_each_run_but_not_across_an_edge_are_sorted) {
    const size_t run = dw_sort_run;
    struct Case {
        const char* name;
        size_t rows;
        size_t edge;  // the first row of the run that begins out of order
    };
    const Case cases[] = {
        {"the first edge", 2 * run, run},
        {"the second edge, the last run short", 2 * run + 100, 2 * run},
        {"the second edge of four runs", 4 * run, 2 * run},
    };
    const QString syntax = QStringLiteral(
        "release 9;\r\ndatawindow(units=0 )\r\ntable( column=(type=long name=l dbname=\"l\" ) "
        "column=(type=long name=m dbname=\"m\" ) column=(type=char(20) name=t dbname=\"t\" ) "
        ")\r\n");
    // Sorts by one number, by two numbers, and by a number then a text with
    // a null (the store's three ways that look first whether the rows are in
    // order).
    const char* sorts[] = {"l A", "l A, m A", "l A, t A"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row's number is its place, but the last row before the edge
        // holds more than the rows after it: every run is in order, the pair
        // across the edge is not.
        std::vector<int64_t> keys(c.rows);
        for (size_t i = 0; i < c.rows; ++i)
            keys[i] = int64_t(i);
        keys[c.edge - 1] = int64_t(c.edge) + 5;
        const auto less = std::less<int64_t>();
        for (size_t at = 0; at < c.rows; at += run)
            ASSERT_TRUE(std::is_sorted(keys.begin() + std::ptrdiff_t(at),
                                       keys.begin() + std::ptrdiff_t(std::min(c.rows, at + run))));
        EXPECT_FALSE(dw_is_sorted_in_runs(keys.begin(), keys.end(), less));
        auto expected = keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_TRUE(dw_is_sorted_in_runs(expected.begin(), expected.end(), less));

        std::vector<
            std::tuple<std::optional<int64_t>, std::optional<int64_t>, std::optional<QString>>>
            records;
        for (size_t i = 0; i < c.rows; ++i)
            records.emplace_back(keys[i], int64_t{0},
                                 i == 0 ? std::nullopt : std::optional(QStringLiteral("x")));
        for (const char* sort : sorts) {
            SCOPED_TRACE(sort);
            dw_store store;
            ASSERT_EQ(store.Create(syntax), 1);
            ASSERT_EQ(store.assign_records(records), int32_t(c.rows));
            ASSERT_EQ(store.SetSort(QString::fromLatin1(sort)), 1);
            ASSERT_EQ(store.Sort(), 1);
            std::vector<int64_t> shown(c.rows);
            for (size_t i = 0; i < c.rows; ++i)
                shown[i] = int64_t(store.GetItemNumber(int32_t(i + 1), QStringLiteral("l")));
            EXPECT_EQ(shown, expected);
        }
    }
}

// The fill's last loop, which gives every row its key, asks too: a Cancel
// that comes as the last record is read stops the fill there.
TEST(dw_store_interrupt, a_cancel_as_the_last_record_is_read_stops_the_fill) {
    // Not a multiple of the rows between two questions: the last record's
    // turn asks nothing, and what follows it must.
    constexpr int rows = 50'000;
    static_assert(rows % 4096 != 0);
    std::vector<std::tuple<std::optional<int64_t>>> records;
    for (int i = 0; i < rows; ++i)
        records.emplace_back(int64_t{i});
    const QString syntax = QStringLiteral(
        "release 9;\r\ndatawindow(units=0 )\r\ntable( column=(type=long name=l dbname=\"l\" ) "
        ")\r\n");
    dw_store store;
    ASSERT_EQ(store.Create(syntax), 1);
    std::atomic<bool> cancelled{false};
    const dw_interrupt_scope scope(cancelled);
    // The records as the fill reads them, the last one setting the flag.
    const auto read = records | std::views::transform([&](const auto& record) {
                          if (&record == &records.back())
                              cancelled = true;
                          return record;
                      });
    // A long column takes every record as it is: no check reads them first.
    EXPECT_THROW(store.assign_records(read), dw_interrupted);
    EXPECT_TRUE(cancelled);
    cancelled = false;
    EXPECT_EQ(store.assign_records(records), rows);
}

TEST_F(all_types_store, filter_delete_and_restore_keep_every_value) {
    ASSERT_EQ(store.SetFilter(QStringLiteral("l < 0")), 1);
    ASSERT_EQ(store.Filter(), 1);
    ASSERT_EQ(store.RowCount(), 2);
    ASSERT_EQ(store.FilteredCount(), 2);
    const auto rows = sample_rows();
    expect_row(store, 1, rows[0]);
    expect_row(store, 2, rows[3]);
    expect_row(store, 1, rows[1], dw_buffer::filter);
    ASSERT_EQ(store.DeleteRow(1), 1);
    expect_row(store, 1, rows[0], dw_buffer::deleted);
    ASSERT_EQ(store.SetFilter(QStringLiteral("")), 1);
    ASSERT_EQ(store.Filter(), 1);
    ASSERT_EQ(store.RowCount(), 3);
    expect_row(store, 1, rows[1]);
    expect_row(store, 2, rows[2]);
    expect_row(store, 3, rows[3]);
    // Restored from the deleted buffer to where it stood.
    ASSERT_EQ(store.RowsCopy(1, 1, dw_buffer::deleted, store, 1, dw_buffer::primary), 1);
    ASSERT_EQ(store.RowsDiscard(1, 1, dw_buffer::deleted), 1);
    for (int32_t r = 1; r <= 4; ++r)
        expect_row(store, r, rows[size_t(r - 1)]);
    // Discarded rows make room for new ones that start null.
    ASSERT_EQ(store.RowsDiscard(2, 3, dw_buffer::primary), 1);
    ASSERT_EQ(store.InsertRow(0), 3);
    for (int c = 1; c <= 8; ++c)
        EXPECT_TRUE(dw_is_null(store.GetItem(3, c))) << c;
    expect_row(store, 2, rows[3]);
}

namespace {

struct sort_row {
    std::optional<int64_t> number;
    std::optional<QString> text;
    int64_t tag;  // the row's place before the sort
};

// The order a plain stable sort gives: nulls first, texts without regard
// to letter case and then with it, descending the whole order reversed.
std::vector<int64_t> reference_order(std::vector<sort_row> rows, bool number_desc, bool text_desc) {
    const auto three_way_number = [](const sort_row& a, const sort_row& b) {
        if (!a.number || !b.number)
            return int(bool(a.number)) - int(bool(b.number));
        return *a.number < *b.number ? -1 : (*a.number > *b.number ? 1 : 0);
    };
    const auto three_way_text = [](const sort_row& a, const sort_row& b) {
        if (!a.text || !b.text)
            return int(bool(a.text)) - int(bool(b.text));
        const int c = QString::compare(*a.text, *b.text, Qt::CaseInsensitive);
        return c != 0 ? c : QString::compare(*a.text, *b.text, Qt::CaseSensitive);
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const sort_row& a, const sort_row& b) {
        if (const int c = three_way_number(a, b))
            return number_desc ? c > 0 : c < 0;
        if (const int c = three_way_text(a, b))
            return text_desc ? c > 0 : c < 0;
        return false;
    });
    std::vector<int64_t> tags;
    for (const auto& r : rows)
        tags.push_back(r.tag);
    return tags;
}

QString sort_syntax() {
    return QStringLiteral(
        "release 9;\r\ndatawindow(units=0 )\r\ndetail(height=68 )\r\n"
        "table( column=(type=long name=number dbname=\"number\" )"
        " column=(type=char(20) name=text dbname=\"text\" )"
        " column=(type=long name=tag dbname=\"tag\" ) )\r\n");
}

std::vector<int64_t> tags_of(const dw_store& store) {
    std::vector<int64_t> tags;
    for (int32_t r = 1; r <= store.RowCount(); ++r)
        tags.push_back(int64_t(store.GetItemNumber(r, 3)));
    return tags;
}

}  // namespace

TEST(dw_store_rows, the_sort_is_stable_and_orders_nulls_texts_and_numbers) {
    // Few distinct keys, so that most rows tie; texts differing in letter
    // case only, and nulls in both columns.
    std::mt19937 random(11);
    const QString words[] = {"b", "B", "a", "A", "ab", "Ab", "abcde", "ABCDE", "abcdf", ""};
    std::vector<sort_row> rows;
    for (int64_t i = 0; i < 3000; ++i) {
        sort_row r;
        if (random() % 7 != 0)
            r.number = int64_t(random() % 5) - 2;
        if (random() % 9 != 0)
            r.text = words[random() % std::size(words)];
        r.tag = i;
        rows.push_back(r);
    }
    struct order {
        const char* criteria;
        bool number_desc, text_desc;
    };
    const order table[] = {
        {"number A, text A", false, false},
        {"number D, text A", true, false},
        {"number A, text D", false, true},
        {"number D, text D", true, true},
    };
    for (const auto& o : table) {
        dw_store store;
        ASSERT_EQ(store.Create(sort_syntax()), 1);
        ASSERT_EQ(store.assign_records(rows), int32_t(rows.size()));
        ASSERT_EQ(store.SetSort(QString::fromLatin1(o.criteria)), 1);
        ASSERT_EQ(store.Sort(), 1);
        EXPECT_EQ(tags_of(store), reference_order(rows, o.number_desc, o.text_desc)) << o.criteria;
    }
    // Two number keys (without nulls, and with them): the number's ties
    // ordered by the row's place, turned round.
    for (const bool with_nulls : {false, true}) {
        std::vector<sort_row> numbered = rows;
        for (auto& r : numbered)
            if (!with_nulls && !r.number)
                r.number = 1;
        dw_store store;
        ASSERT_EQ(store.Create(sort_syntax()), 1);
        ASSERT_EQ(store.assign_records(numbered), int32_t(numbered.size()));
        ASSERT_EQ(store.SetSort(QStringLiteral("number A, tag D")), 1);
        ASSERT_EQ(store.Sort(), 1);
        std::vector<sort_row> expected_rows = numbered;
        std::stable_sort(expected_rows.begin(), expected_rows.end(),
                         [](const sort_row& a, const sort_row& b) {
                             if (a.number != b.number)
                                 return a.number < b.number;  // no number first
                             return a.tag > b.tag;
                         });
        std::vector<int64_t> expected_tags;
        for (const auto& r : expected_rows)
            expected_tags.push_back(r.tag);
        EXPECT_EQ(tags_of(store), expected_tags) << with_nulls;
    }
    // One key: equal keys keep their order, ascending and descending.
    for (const bool desc : {false, true}) {
        dw_store store;
        ASSERT_EQ(store.Create(sort_syntax()), 1);
        ASSERT_EQ(store.assign_records(rows), int32_t(rows.size()));
        ASSERT_EQ(store.SetSort(desc ? QStringLiteral("text D") : QStringLiteral("text A")), 1);
        ASSERT_EQ(store.Sort(), 1);
        std::vector<sort_row> by_text = rows;
        for (auto& r : by_text)
            r.number.reset();
        EXPECT_EQ(tags_of(store), reference_order(by_text, false, desc)) << desc;
    }
    // One number key, its keys no more (counted) and more (compared) than
    // the rows are many: equal keys keep their order, nulls first
    // ascending and last descending.
    for (const int64_t spread : {int64_t{1}, int64_t{100'000}}) {
        std::vector<sort_row> by_number = rows;
        for (auto& r : by_number) {
            r.text.reset();
            if (r.number)
                *r.number *= spread;
        }
        for (const bool desc : {false, true}) {
            SCOPED_TRACE(testing::Message() << "spread " << spread << (desc ? " D" : " A"));
            dw_store store;
            ASSERT_EQ(store.Create(sort_syntax()), 1);
            ASSERT_EQ(store.assign_records(by_number), int32_t(by_number.size()));
            ASSERT_EQ(store.SetSort(desc ? QStringLiteral("number D") : QStringLiteral("number A")),
                      1);
            ASSERT_EQ(store.Sort(), 1);
            EXPECT_EQ(tags_of(store), reference_order(by_number, desc, false));
        }
    }
}

TEST(dw_store_rows, an_expression_key_sorts_with_the_columns) {
    dw_store store;
    ASSERT_EQ(store.Create(sort_syntax()), 1);
    ASSERT_EQ(store.assign_records(std::vector<sort_row>{
                  {3, "c", 1}, {-3, "a", 2}, {2, "b", 3}, {-2, "b", 4}, {std::nullopt, "a", 5}}),
              5);
    ASSERT_EQ(store.SetSort(QStringLiteral("abs(number) D, text A")), 1);
    ASSERT_EQ(store.Sort(), 1);
    // |3| twice: "a" before "c"; |2| twice: both "b", so their order stays;
    // the null absolute value comes last when descending.
    EXPECT_EQ(tags_of(store), (std::vector<int64_t>{2, 1, 3, 4, 5}));
}
