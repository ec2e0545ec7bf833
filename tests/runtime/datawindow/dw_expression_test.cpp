/*
 * Checks how expression text turns into a value, a null or an error text. Much of it runs through
 * dw_store::Evaluate on row 1, so that column names, computed fields and describe() resolve
 * against a real list, and results are compared as text. Two tests call dw_expression::parse
 * directly with a column lookup of their own, which separates what is found while parsing from
 * what shows up in evaluate or check_types. An error also yields null, so the tests read the error
 * text to tell a plain null from a failure.
 */
#include "runtime/datawindow/dw_expression.h"
#include "runtime/datawindow/dw_model_fixtures.h"
#include "runtime/datawindow/dw_store.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tarnvik;

namespace {

// gtest prints a std::string as readable text when a comparison fails, so both sides of a check go
// through here.
std::string s(const QString& q) {
    return q.toStdString();
}

// A list with one row: name "Window1", size 120, changed 2024-03-01 10:30:00.
struct one_row_list {
    dw_store store;
    // gtest's fatal ASSERT macros return from the function and cannot be used in a constructor, so
    // a failed Create is recorded here and the test runs on.
    one_row_list() {
        EXPECT_EQ(store.Create(test::small_list_syntax()), 1);
        // The values follow the order of the table's columns: name, size, changed, kind, hidden.
        // Whole numbers are given as int64_t, also for the long and ulong columns.
        store.assign_rows(
            {{QString("Window1"), int64_t(120), QDateTime(QDate(2024, 3, 1), QTime(10, 30)),
              QString("1"), int64_t(7)}});
    }
    // Evaluates for row 1 and gives the result as text. Tests that must know whether a result is
    // null call Evaluate themselves and ask dw_is_null.
    QString eval(const QString& expr, QString* error = nullptr) {
        return dw_value_text(store.Evaluate(expr, 1, error));
    }
};

}  // namespace

// One list serves all the cases, which works because none of the expressions changes the row. A
// condition comes back as 1 or 0, so comparisons can be checked as text like the numbers.
TEST(dw_expression, evaluates_operators_functions_and_columns) {
    one_row_list list;
    struct Case {
        QString expr, result;
    };
    // Several parts are packed into one result by giving each its own decimal place or piece of
    // text. The sign case is -1 + 0 * 10 + 1 * 100 = 99. The truncate case is -2 * 10 + 3 = -17:
    // truncate cuts toward zero and round takes 2.5 up. The wrapping case is 70000 - 65536 = 4464
    // plus 4294967297 - 4294967296 = 1, so 4465. The left, right and mid case joins "Win", "w1"
    // and "ind". The leap day case ends in an extra 1, since date(2023, 2, 29) is null.
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"2 ^ 10", "1024"},
        {"-size + 20", "-100"},
        {"mod(7, 3)", "1"},
        {"Mod(GetRow(),2)=1", "1"},  // row 1 is odd
        {"size * 2", "240"},
        {"double_size + 1", "241"},  // a computed field
        {"#2 + 1", "121"},           // a column by number
        {"name + \"!\"", "Window1!"},
        {"'it~'s'", "it's"},
        {"upper(name) + lower('AB')", "WINDOW1ab"},
        {"left(name, 3) + right(name, 2) + mid(name, 2, 3)", "Winw1ind"},
        {"pos(name, 'dow')", "4"},
        {"pos(name, 'x')", "0"},
        {"len(trim('  a b  '))", "3"},
        {"string(size, '#,##0.00')", "120.00"},
        {"string(1234567)", "1234567"},
        {"string(changed, 'yyyy-mm-dd hh:mm')", "2024-03-01 10:30"},
        {"long('42') + integer('8')", "50"},
        {"long('not a number')", "0"},  // as the run time's Long: not a number is 0
        {"if(size > 100, 'big', 'small')", "big"},
        {"if(isnull(hidden), 1, 0)", "0"},
        {"year(changed) * 100 + month(changed)", "202403"},
        {"rgb(255, 255, 255)", "16777215"},
        {"rgb(200, 200, 200)", "13158600"},
        {"name = 'Window1' and not size < 100", "1"},
        {"name = 'window1'", "0"},  // = on texts: letter case counts
        {"name like 'Win%'", "1"},
        {"name like 'win%'", "0"},
        {"name like 'W_ndow_'", "1"},
        {"name not like '%1'", "0"},
        {"'w_main' like 'w!_%' escape '!'", "1"},  // an escaped _ matches only itself
        {"'wxmain' like 'w!_%' escape '!'", "0"},
        {"'100%' like '%!%' escape '!'", "1"},
        {"match(name, '^Win[a-z]+[0-9]$')", "1"},
        {"int(7.9) + abs(-2) + round(2.456, 2) * 100", "255"},
        // Every other function once; names in any letter case.
        {"UPPER(name) + Lower('AB')", "WINDOW1ab"},
        {"sign(-3) + sign(0) * 10 + sign(2) * 100", "99"},
        {"sqrt(16) + max(2, 5) * 10 + min(2, 5) * 100", "254"},
        {"truncate(-2.7) * 10 + round(2.5)", "-17"},
        {"replace('abcdef', 2, 3, 'XY')", "aXYef"},
        {"asc('A') + len(char(66))", "66"},
        {"fill('ab', 5) + space(2) + 'x'", "ababa  x"},
        {"lefttrim('  a ') + '|' + righttrim(' b  ') + '|'", "a | b|"},
        {"integer(70000) + long(4294967297)", "4465"},  // wrapped to 16 and 32 bits
        {"number('2.5') + real('0.25') + dec('0.25') + double(1) = 4", "1"},
        {"isnumber('12') and not isnumber('x1')", "1"},
        {"string(date(2024, 2, 29), 'yyyy-mm-dd') + string(isnull(date(2023, 2, 29)))",
         "2024-02-291"},
        {"hour(time(13, 5, 7)) * 10000 + minute(time(13, 5, 7)) * 100 + second(time(13, 5, 7))",
         "130507"},
        {"string(datetime(date(2024, 3, 1), time(10, 30, 0)), 'yyyy-mm-dd hh:mm')",
         "2024-03-01 10:30"},
        {"day(date(changed)) + rowcount() * 10", "11"},
        {"today() = today() and not isnull(now())", "1"},
        {"page() + pagecount()", "2"},  // no pages known: page 1 of 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.expr));
        // A fresh error text per case keeps a message from one expression out of the check of the
        // next.
        QString error;
        EXPECT_EQ(s(list.eval(c.expr, &error)), s(c.result));
        EXPECT_EQ(s(error), "");
    }
}

TEST(dw_expression, null_values_propagate_without_error) {
    one_row_list list;
    // A default-constructed dw_value is null; it replaces the 120 that the fixture put into size.
    list.store.SetItem(1, "size", dw_value());
    // Arithmetic, comparison and nested calls each hand the null on: string(size) is null, so len
    // gets a null and answers null, not 0.
    const QString cases[] = {"size + 1", "size > 1", "len(string(size))"};
    for (const QString& c : cases) {
        SCOPED_TRACE(s(c));
        QString error;
        // Null alone would not prove much, since a failed evaluation gives null as well; the empty
        // error text shows that this is an ordinary null.
        EXPECT_TRUE(dw_is_null(list.store.Evaluate(c, 1, &error)));
        EXPECT_EQ(s(error), "");
    }
    // isnull is the way out of the propagation: it turns the null into 1, which if can then use as
    // its condition.
    EXPECT_EQ(s(list.eval("isnull(size)")), "1");
    EXPECT_EQ(s(list.eval("if(isnull(size), 'none', 'some')")), "none");
}

TEST(dw_expression, numbers_out_of_an_integer_range_give_null_instead_of_a_wrong_integer) {
    // A function that needs a whole number gives null for a value with no
    // whole part in its range (huge, infinite or not a number); in range it
    // keeps working. Whole-number arithmetic that would overflow goes on in
    // floating point.
    one_row_list list;
    // 1e300 * 1e300 is beyond the largest double, so it becomes infinity, and infinity minus
    // infinity is not a number. The outer parentheses let either text be pasted in as an argument.
    const QString inf = "(1e300 * 1e300)";
    const QString nan = "(1e300 * 1e300 - 1e300 * 1e300)";
    struct Case {
        QString expr;
        std::optional<QString> result;  // none: null
    };
    // Two kinds of too large are kept apart. A value such as 1e300 gives null, while one that
    // merely exceeds the target type wraps: 2147483648 is 2^31 and becomes -2^31. Fractions are
    // cut, so day 29.5 is 29 and left takes 2 characters for 2.7. The last three cases compare
    // instead of printing: 8e18 + 8e18 is 1.6e19, above the 64-bit limit of about 9.22e18, and a
    // wrapped sum would be negative and fail the comparison.
    const Case cases[] = {
        {"rgb(1e300, 0, 0)", std::nullopt},
        {"rgb(0, 0, -1e300)", std::nullopt},
        {"rgb(" + nan + ", 0, 0)", std::nullopt},
        {"rgb(1, 2, 3)", "197121"},  // 1 + 2 * 256 + 3 * 65536
        {"date(1e300, 1, 1)", std::nullopt},
        {"date(2024, " + inf + ", 1)", std::nullopt},
        {"date(2024, 2, 29.5)", "2024-02-29"},
        {"time(1e300, 0, 0)", std::nullopt},
        {"time(" + nan + ", 0, 0)", std::nullopt},
        {"long(1e300)", std::nullopt},
        {"long(-1e300)", std::nullopt},
        {"long(" + inf + ")", std::nullopt},
        {"integer(" + nan + ")", std::nullopt},
        {"long(-3.9)", "-3"},
        {"long(2147483648)", "-2147483648"},  // wraps to 32 bits as the run time's Long
        {"integer(65537)", "1"},              // and to 16 bits
        {"char(1e300)", std::nullopt},
        {"left('abc', 1e300)", std::nullopt},
        {"right('abc', -1e300)", std::nullopt},
        {"left('abc', 2.7)", "ab"},
        {"mid('abc', 1e300)", std::nullopt},
        {"mid('abc', 1, " + inf + ")", std::nullopt},
        {"pos('abc', 'b', 1e300)", std::nullopt},
        {"fill('ab', 1e300)", std::nullopt},
        {"space(" + nan + ")", std::nullopt},
        {"replace('abc', 1e300, 1, 'x')", std::nullopt},
        {"replace('abc', 2, 1, 'x')", "axc"},
        // Sums and differences past the 64-bit range, and the negation of
        // its lowest value (-2^63), stay numbers.
        {"8000000000000000000 + 8000000000000000000 = 16000000000000000000", "1"},
        {"-8000000000000000000 - 8000000000000000000 < -15000000000000000000", "1"},
        {"-(-4611686018427387904 - 4611686018427387904) > 9000000000000000000", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.expr));
        QString error;
        const dw_value v = list.store.Evaluate(c.expr, 1, &error);
        // Out of range is a null result and not an error, so the error text must stay empty in
        // both branches below.
        EXPECT_EQ(s(error), "");
        if (c.result) {
            EXPECT_EQ(s(dw_value_text(v)), s(*c.result));
        } else {
            // If the value is not null after all, its text is added to the failure message.
            EXPECT_TRUE(dw_is_null(v)) << s(dw_value_text(v));
        }
    }
}

TEST(dw_expression, errors_come_back_as_text) {
    one_row_list list;
    // Parse failures and failures on the row's values are mixed here, as a caller of Evaluate sees
    // both the same way: null plus a message.
    const QString cases[] = {
        "1 +",                // syntax
        "name > 5",           // a text compared with a number
        "size like 'a%'",     // like on a number
        "name - 1",           // arithmetic on a text
        "nosuchcolumn + 1",   // unknown name
        "nosuchfunction(1)",  // unknown function
        "left('a')",          // wrong argument count
        "1 / 0",              // division by zero
        "'unterminated",
        "(1 + 2",
    };
    for (const QString& c : cases) {
        SCOPED_TRACE(s(c));
        QString error;
        const dw_value v = list.store.Evaluate(c, 1, &error);
        EXPECT_TRUE(dw_is_null(v));
        EXPECT_FALSE(error.isEmpty());
    }
}

// What was wrong and where: unknown functions and argument counts when the
// text is parsed, arguments of the wrong type when a row is evaluated.
TEST(dw_expression, errors_name_the_function) {
    // The cases below use only literals and functions, so a context that knows no column and no
    // name is enough to evaluate them.
    struct no_columns : dw_eval_context {
        dw_value column_value(int32_t, int) override { return {}; }
        std::optional<dw_value> named_value(int32_t, const QString&) override {
            return std::nullopt;
        }
    } context;
    struct Case {
        QString expr, error;
    };
    // Positions count characters from 1: in "1 + Case(1)" the C is the fifth. The messages give
    // the function name in lower case however it was typed, so MID is reported as mid. Messages
    // about argument types or values carry no position.
    const Case cases[] = {
        {"nosuchfunction(1)", "Unknown function \"nosuchfunction\" at position 1"},
        {"1 + Case(1)", "Unknown function \"case\" at position 5"},
        {"left('a')", "Wrong number of arguments for left at position 1"},
        {"MID('a', 1, 2, 3)", "Wrong number of arguments for mid at position 1"},
        {"len(5)", "len expects a string"},
        {"abs('x')", "abs expects a number"},
        {"long(today())", "long expects a number or a string"},
        {"sqrt(-1)", "sqrt of a negative number"},
        {"mod(1, 0)", "Division by zero in mod"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.expr));
        QString error;
        const auto e = dw_expression::parse(c.expr, {}, &error);
        // An expression that failed to parse has already filled the error text. One that parsed
        // must fail on evaluation, with a null result, and writes into the same variable, so the
        // check after this covers both stages.
        if (e) {
            EXPECT_TRUE(dw_is_null(e->evaluate(1, context, &error)));
        }
        EXPECT_EQ(s(error), s(c.error));
    }
}

TEST(dw_expression, finds_type_mismatches_without_evaluating) {
    // The place in this vector is the column index: 0 is a text of up to 10 characters, 1 is a
    // long.
    const std::vector<dw_column_type> types = {{dw_type::string, 10}, {dw_type::long_, 0}};
    // The parser asks this lookup for the index of a name. It must agree with the order of the
    // types above; -1 stands for a name that is not a column.
    const auto columns = [](const QString& n) { return n == u"a" ? 0 : (n == u"b" ? 1 : -1); };
    struct Case {
        QString expr;
        bool mismatch;
    };
    // "a * 2 > 1" is a mismatch because of the arithmetic on a text, before the comparison
    // matters. The if case passes since both of its branches are texts, as is the 'z' it is
    // compared with.
    const Case cases[] = {
        {"a = 'x'", false},        {"b > 3", false},    {"a like '%x'", false},
        {"a + 'x' = 'yx'", false}, {"a = 3", true},     {"b = 'x'", true},
        {"b like '%x'", true},     {"a * 2 > 1", true}, {"if(b > 1, a, 'z') = 'z'", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.expr));
        const auto e = dw_expression::parse(c.expr, columns);
        ASSERT_TRUE(e);
        // check_types answers with an empty result when the types fit, hence the negation.
        EXPECT_EQ(!e->check_types(types).isEmpty(), c.mismatch);
    }
}

TEST(dw_expression, describe_inside_an_expression_asks_the_list) {
    // The sort indicator's position: the header text's right edge less 68.
    dw_store store;
    ASSERT_EQ(store.Create(test::small_list_syntax()), 1);
    store.InsertRow(0);
    // describe answers with text, so Long has to convert both parts before they can be added. For
    // the header in the fixture this is 420 + 200 - 68 = 552.
    const QString expr = "Long(describe(\"size_t.x\")) + Long(describe(\"size_t.width\"))- 68";
    EXPECT_EQ(s(dw_value_text(store.Evaluate(expr, 1))), "552");
    // Moved or resized, the same expression follows the header.
    EXPECT_EQ(s(store.Modify("size_t.x=500 size_t.width=300")), "");
    // 500 + 300 - 68 = 732: the properties are read anew at each evaluation, not fixed when the
    // text was first used.
    EXPECT_EQ(s(dw_value_text(store.Evaluate(expr, 1))), "732");
    // An object the list does not have answers "!", which Long reads as 0.
    EXPECT_EQ(s(dw_value_text(store.Evaluate("Long(describe(\"nothing.x\")) - 68", 1))), "-68");
}

TEST(dw_expression, progress_bar_expressions_follow_the_row) {
    dw_store store;
    ASSERT_EQ(store.Create(test::progress_syntax()), 1);
    ASSERT_EQ(store.InsertRow(0), 1);
    store.SetItem(1, "maxdim", int64_t(400));
    store.SetItem(1, "height", int64_t(100));
    store.SetItem(1, "maxvalue", int64_t(100));
    store.SetItem(1, "value", int64_t(-1));
    // With maxdim 400 and height 100 the position is int(400 / 2) - 100 = 100 and int(100 / 2) -
    // 35 = 15. The numbers 371 and 72 before the expressions are not used here.
    EXPECT_EQ(s(store.property_value("c_percent", "x", 1)), "100");
    EXPECT_EQ(s(store.property_value("c_percent", "y", 1)), "15");
    EXPECT_EQ(s(store.property_value("t_bar", "height", 1)), "100");
    EXPECT_EQ(s(dw_value_text(store.object_value("c_percent", 1))), "");  // value not above 0
    store.SetItem(1, "value", int64_t(75));
    EXPECT_EQ(s(dw_value_text(store.object_value("c_percent", 1))), "75%");
    // The width is 75 * 400 / 100 = 300. That is more than half of maxdim, 200, so the colour
    // expression answers rgb(255, 255, 255).
    EXPECT_EQ(s(store.property_value("t_bar", "width", 1)), "300");
    EXPECT_EQ(s(store.property_value("c_percent", "color", 1)), "16777215");  // white over the bar
    store.SetItem(1, "value", int64_t(30));
    // At 30 the bar is 30 * 400 / 100 = 120 wide, not past 200, so the text turns black. No call
    // other than SetItem is needed for the new value to count.
    EXPECT_EQ(s(store.property_value("c_percent", "color", 1)), "0");
    store.SetItem(1, "value", dw_value());
    EXPECT_EQ(s(store.property_value("t_bar", "visible", 1)), "0");  // null hides the bar
}

TEST(dw_expression, like_matches_the_whole_value_with_percent_and_underscore) {
    struct Case {
        QString value, pattern;
        bool match;
    };
    // A % also matches an empty run, so it fits the empty text, while _ needs exactly one
    // character. "a_" fails on "abc" because one character is left over, and "ab" fails on "a%b%c"
    // because no c follows.
    const Case cases[] = {
        {"abc", "abc", true},     {"abc", "a%", true},    {"abc", "%c", true},
        {"abc", "%b%", true},     {"abc", "a_c", true},   {"abc", "a_", false},
        {"abc", "ABC", false},    {"", "%", true},        {"", "_", false},
        {"aXbXc", "a%b%c", true}, {"ab", "a%b%c", false}, {"a%c", "a%c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(s(c.value + " like " + c.pattern));
        EXPECT_EQ(dw_like(c.value, c.pattern), c.match);
    }
}
