#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <cstdint>
#include <optional>
#include <variant>

namespace tarnvik {

// The value of one cell of a list, or of an expression. std::monostate is
// null. Columns of the list definition hold QString (char(n)), int64_t (long,
// ulong), double (number, decimal), QDate, QDateTime or QTime; bool appears
// only as the result of a comparison in an expression.
using dw_value =
    std::variant<std::monostate, QString, int64_t, double, QDate, QDateTime, QTime, bool>;

// The column types of the definition syntax.
enum class dw_type { string, long_, ulong, number, decimal, date, datetime, time };

// A column type as the syntax writes it ("char(25)", "long", "datetime").
struct dw_column_type {
    dw_type type = dw_type::string;
    int32_t length = 0;  // for char(n); 0 when none was given

    // Reads a type text; empty for a name this component does not know.
    static std::optional<dw_column_type> parse(const QString& text);
};

inline bool dw_is_null(const dw_value& v) {
    return std::holds_alternative<std::monostate>(v);
}

// The value as the data text writes it: numbers in decimal, dates as
// yyyy-MM-dd, times as hh:mm:ss, date-times as "yyyy-MM-dd hh:mm:ss"
// (fractions of a second only when there are some), true/false as 1/0, null
// as the empty text.
QString dw_value_text(const dw_value& v);

// A text read into a column of type `type` (import, SetItem with a text,
// Modify of data). Accepts what dw_value_text writes and the common variants
// (a "T" between date and time, "/" dates, surrounding blanks for numbers,
// times of a 12-hour clock: "1:05:09.25 PM", "12:00 am" is midnight).
// Empty text is null. No value (an empty optional) when the text does not
// fit the type.
//
// Import reads millions of fields through it: the usual forms of integers,
// numbers, dates and times are read from the view itself without a copy.
std::optional<dw_value> dw_value_from_text(QStringView text, dw_type type);
// The same for a whole text; a string column keeps `text` itself.
std::optional<dw_value> dw_value_from_text(const QString& text, dw_type type);

// A value converted for a column of type `type`: integers and numbers into
// each other, texts parsed, a date to a date-time at midnight and back. No
// value when it does not fit (a text that is no number into a long column).
// Null stays null.
std::optional<dw_value> dw_coerce(const dw_value& v, dw_type type);

// Orders two values of the same column: null first, numbers by value, texts
// without regard to letter case (then with it, so that the order is total),
// dates and times by time. Values of different kinds order by kind. Returns
// <0, 0 or >0.
int dw_compare(const dw_value& a, const dw_value& b);

// Equality as the run time's "=" on two values of one column; null equals
// nothing. Texts compare with letter case.
bool dw_equal(const dw_value& a, const dw_value& b);

}  // namespace tarnvik
