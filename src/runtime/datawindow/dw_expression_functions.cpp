// The functions of the list's expression language: one table of name,
// argument counts, result type and the code that computes the value. The
// parser resolves a call to its entry once; evaluating a row runs it.
#include "dw_expression_tree.h"

#include "dw_format.h"
#include "dw_number.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace tarnvik {

namespace dw_expression_detail {

// No value has two causes: a null argument, which sets no error, and a wrong type, which does.
// Callers return null for both, and the error, if set, is what evaluate reports.
std::optional<double> call_frame::num(int i) {
    if (auto d = evaluator::as_number(args[i]))
        return d;
    if (!dw_is_null(args[i]))
        fail(QStringLiteral("%1 expects a number").arg(QLatin1String(fn.name)));
    return std::nullopt;
}

// Follows the same rule as num: null passes silently and any other non-string sets the error.
// Numbers are not converted to text here.
std::optional<QString> call_frame::text(int i) {
    if (const auto* s = std::get_if<QString>(&args[i]))
        return *s;
    if (dw_is_null(args[i]))
        return std::nullopt;
    fail(QStringLiteral("%1 expects a string").arg(QLatin1String(fn.name)));
    return std::nullopt;
}

// A number that dw_whole cannot turn into 32 bits gives no value and sets no error, so the calling
// function returns null.
std::optional<int32_t> call_frame::whole(int i) {
    const auto d = num(i);
    return d ? dw_whole<int32_t>(*d) : std::nullopt;
}

namespace {

using value_t = dw_value;
using frame = call_frame;

// Only the space character is trimmed; tabs and line breaks stay, unlike with QString::trimmed.
QString pb_trim_left(const QString& s) {
    qsizetype i = 0;
    while (i < s.size() && s[i] == u' ')
        ++i;
    return s.mid(i);
}

QString pb_trim_right(const QString& s) {
    qsizetype i = s.size();
    while (i > 0 && s[i - 1] == u' ')
        --i;
    return s.left(i);
}

// The run time's Long/Integer/Number of a text: the leading number, 0 when
// there is none ("inf" and "nan" are none).
double text_to_number(const QString& s) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// ---- conditions and rows ----

value_t fn_if(frame& c) {
    // As a lazy function it reads the nodes and not c.args, which is empty. Only the chosen branch
    // is evaluated, so if(x = 0, 0, 10 / x) raises no division error for x = 0.
    const dw_value cond = c.ev.eval(*c.n.args[0]);
    return c.ev.eval(evaluator::truthy(cond) ? *c.n.args[1] : *c.n.args[2]);
}

value_t fn_getrow(frame& c) {
    return int64_t(c.ev.row);
}

value_t fn_currentrow(frame& c) {
    return int64_t(c.ev.ctx.current_row());
}

value_t fn_rowcount(frame& c) {
    return int64_t(c.ev.ctx.row_count());
}

// The answer is true or false even for a null argument, where most functions here would pass the
// null on.
value_t fn_isnull(frame& c) {
    return dw_is_null(c.args[0]);
}

// page() and pagecount() come from the owner; 1 when it does not know them.
value_t fn_page(frame& c) {
    // One function serves both table entries; the name in the node tells the owner which of the
    // two is asked for.
    const std::vector<dw_value> args(c.args, c.args + c.count);
    if (auto v = c.ev.ctx.call(c.n.text, args, c.ev.row))
        return *v;
    return int64_t(1);
}

value_t fn_describe(frame& c) {
    const auto s = c.text(0);
    if (!s)
        return {};
    return c.ev.ctx.describe(*s);
}

// ---- numbers ----

value_t fn_mod(frame& c) {
    const auto x = c.num(0), y = c.num(1);
    if (!x || !y)
        return {};
    if (*y == 0)
        return c.fail(QStringLiteral("Division by zero in mod"));
    // The result takes the sign of the first argument, as fmod does: mod(-7, 3) is -1.
    return evaluator::number_result(std::fmod(*x, *y));
}

// A function of one number to a number.
template <double (*f)(double)>
value_t of_number(frame& c) {
    // Each function passed as the template argument yields its own plain function, which the
    // constexpr table can point to.
    const auto x = c.num(0);
    if (!x)
        return {};
    return evaluator::number_result(f(*x));
}

double abs_of(double x) {
    return std::fabs(x);
}

double int_of(double x) {
    // Rounds down and not toward zero: int(-2.5) is -3, while truncate(-2.5) is -2.
    return std::floor(x);
}

value_t fn_sign(frame& c) {
    const auto x = c.num(0);
    if (!x)
        return {};
    return int64_t(*x > 0 ? 1 : (*x < 0 ? -1 : 0));
}

value_t fn_sqrt(frame& c) {
    const auto x = c.num(0);
    if (!x)
        return {};
    // Tested first because std::sqrt would give NaN for a negative number and no message.
    if (*x < 0)
        return c.fail(QStringLiteral("sqrt of a negative number"));
    return evaluator::number_result(std::sqrt(*x));
}

template <bool greater>
value_t max_or_min(frame& c) {
    // One null makes the result null: max(null, 5) is not 5.
    const auto x = c.num(0), y = c.num(1);
    if (!x || !y)
        return {};
    return evaluator::number_result(greater ? std::max(*x, *y) : std::min(*x, *y));
}

// round() and truncate(): to `digits` decimals, 0 when not given.
template <bool rounding>
value_t to_digits(frame& c) {
    const auto x = c.num(0);
    // The default of 0 digits applies only when the argument is absent; a null given for it makes
    // the result null.
    const auto d = c.count > 1 ? c.num(1) : std::optional<double>(0);
    if (!x || !d)
        return {};
    // Shifts the wanted digits before the point, cuts there and shifts back. truncate(2.789, 2)
    // goes through 278.9 and 278 to 2.78; negative digits work on whole places, so round(1234, -2)
    // goes through 12.34 and 12 to 1200. A half is rounded away from zero.
    const double scale = std::pow(10.0, *d);
    const double v = rounding ? std::round(*x * scale) / scale : std::trunc(*x * scale) / scale;
    return evaluator::number_result(v);
}

value_t fn_isnumber(frame& c) {
    const dw_value& v = c.args[0];
    if (dw_is_null(v))
        return {};
    // A string counts as a number only if all of it, apart from surrounding white space, parses:
    // "12" does and "12abc" does not. For a value that is neither number nor string, ok keeps its
    // initial false.
    if (evaluator::as_number(v))
        return true;
    const auto* s = std::get_if<QString>(&v);
    bool ok = false;
    if (s)
        s->trimmed().toDouble(&ok);
    return ok;
}

value_t fn_rgb(frame& c) {
    const auto r = c.whole(0), g = c.whole(1), b = c.whole(2);
    if (!r || !g || !b)
        return {};
    // Red is the lowest byte: rgb(255, 128, 0) is 255 + 32768 = 33023. The parts are not limited
    // to 0 to 255, so 256 for red equals 1 for green; the 64-bit sum cannot overflow.
    return int64_t(*r) + 256 * int64_t(*g) + 65536 * int64_t(*b);
}

// ---- texts ----

value_t fn_len(frame& c) {
    const auto s = c.text(0);
    // Counts UTF-16 units, so a character outside the basic plane counts as two. Positions in mid,
    // pos and replace use the same units.
    return s ? dw_value(int64_t(s->size())) : dw_value();
}

template <bool left>
value_t left_or_right(frame& c) {
    const auto s = c.text(0);
    const auto k = c.whole(1);
    if (!s || !k)
        return {};
    // A negative count must become 0 here, which gives an empty text; a count beyond the length
    // gives the whole text.
    const qsizetype count = std::max<qsizetype>(0, *k);
    return left ? s->left(count) : s->right(count);
}

value_t fn_mid(frame& c) {
    const auto s = c.text(0);
    const auto start = c.whole(1);
    const auto len =  // no length: to the end
        c.count > 2 ? c.whole(2) : std::optional<int32_t>(std::numeric_limits<int32_t>::max());
    if (!s || !start || !len)
        return {};
    // A start below 1 or a negative length gives an empty text, not null and not an error.
    if (*start < 1 || *len < 0)
        return QString();
    // Positions are 1-based in expressions and 0-based in Qt: mid("abcdef", 2, 3) becomes mid(1,
    // 3) and gives "bcd".
    return s->mid(qsizetype(*start) - 1, *len);
}

value_t fn_pos(frame& c) {
    const auto s = c.text(0);
    const auto sub = c.text(1);
    const auto start = c.count > 2 ? c.whole(2) : std::optional<int32_t>(1);
    if (!s || !sub || !start)
        return {};
    if (*start < 1)
        return int64_t(0);
    // Adding 1 turns Qt's index into a 1-based position and its -1 for "not found" into 0.
    // pos("banana", "an", 3) searches from index 2, finds index 3 and returns 4.
    return int64_t(s->indexOf(*sub, qsizetype(*start) - 1) + 1);
}

// A function of one text to a text.
template <QString (*f)(const QString&)>
value_t of_text(frame& c) {
    const auto s = c.text(0);
    if (!s)
        return {};
    return f(*s);
}

QString upper_of(const QString& s) {
    return s.toUpper();
}

QString lower_of(const QString& s) {
    return s.toLower();
}

QString trim_of(const QString& s) {
    return pb_trim_right(pb_trim_left(s));
}

value_t fn_fill(frame& c) {
    const auto s = c.text(0);
    const auto k = c.whole(1);
    if (!s || !k)
        return {};
    // The empty text must be turned away, since the loop below would add nothing and never end.
    if (s->isEmpty() || *k <= 0)
        return QString();
    // The length is capped at 1,000,000 characters, so a huge count in an expression cannot use up
    // memory.
    const qsizetype count = std::min<qsizetype>(*k, 1'000'000);
    QString out;
    while (out.size() < count)
        out += *s;
    // The loop adds whole copies and may overshoot: fill("ab", 5) builds "ababab" and cuts it to
    // "ababa".
    return out.left(count);
}

value_t fn_space(frame& c) {
    const auto k = c.whole(0);
    if (!k)
        return {};
    // Negative counts give an empty text, and the upper limit is the one fill uses.
    return QString(std::clamp<qsizetype>(*k, 0, 1'000'000), u' ');
}

value_t fn_replace(frame& c) {
    const auto s = c.text(0);
    const auto start = c.whole(1), count = c.whole(2);
    const auto with = c.text(3);
    if (!s || !start || !count || !with)
        return {};
    // A start below 1 or a negative count leaves the text as it was.
    if (*start < 1 || *count < 0)
        return *s;
    QString out = *s;
    // Qt counts from 0, hence the 1 taken off: replace("abcdef", 2, 3, "X") gives "aXef".
    return out.replace(qsizetype(*start) - 1, *count, *with);
}

value_t fn_asc(frame& c) {
    const auto s = c.text(0);
    if (!s)
        return {};
    return int64_t(s->isEmpty() ? 0 : s->at(0).unicode());
}

value_t fn_char(frame& c) {
    const auto k = c.whole(0);
    if (!k)
        return {};
    // Only the low 16 bits are used, so any code maps to one UTF-16 unit: 65601 is 65536 + 65 and
    // gives "A".
    return QString(QChar(char16_t(uint32_t(*k) & 0xFFFF)));
}

value_t fn_match(frame& c) {
    const auto s = c.text(0);
    const auto p = c.text(1);
    if (!s || !p)
        return {};
    // The pattern is a regular expression that may match anywhere in the text: match("abc", "b")
    // is true unless the pattern is anchored with ^ and $. It is compiled again for each evaluated
    // row.
    const QRegularExpression re(*p);
    if (!re.isValid())
        return c.fail(QStringLiteral("match: the pattern \"%1\" is not valid").arg(*p));
    return re.match(*s).hasMatch();
}

// ---- conversions ----

value_t fn_string(frame& c) {
    if (dw_is_null(c.args[0]))
        return {};
    if (c.count > 1) {
        const auto fmt = c.text(1);
        if (!fmt)
            return {};
        return dw_format_value(c.args[0], *fmt);
    }
    return dw_value_text(c.args[0]);
}

// The argument as a number: a number as it is, a text's leading number.
std::optional<double> number_of(frame& c) {
    // Null has to be handled by the caller beforehand; here it would end in the error for a wrong
    // type. Text that is no number gives 0 and not an error.
    if (const auto x = evaluator::as_number(c.args[0]))
        return *x;
    if (const auto* s = std::get_if<QString>(&c.args[0]))
        return text_to_number(*s);
    c.fail(QStringLiteral("%1 expects a number or a string").arg(QLatin1String(c.fn.name)));
    return std::nullopt;
}

// number(), real(), dec(), double().
value_t fn_number(frame& c) {
    if (dw_is_null(c.args[0]))
        return {};
    const auto d = number_of(c);
    // The result is a double even for a whole argument, unlike long() and integer(), which return
    // int64_t.
    return d ? dw_value(*d) : dw_value();
}

// long() and integer(): the whole part wrapped to 32 or 16 bits; a number
// with no whole part a 64-bit integer holds gives null.
template <int bits>
value_t whole_number(frame& c) {
    if (dw_is_null(c.args[0]))
        return {};
    const auto d = number_of(c);
    if (!d)
        return {};
    const auto i = dw_whole<int64_t>(*d);
    if (!i)
        return {};
    // Keeps the low bits and reads them as signed: integer(40000) is 40000 - 65536 = -25536, and
    // long(3000000000) is 3000000000 - 4294967296 = -1294967296.
    if constexpr (bits == 16)
        return int64_t(int16_t(uint16_t(uint64_t(*i) & 0xFFFF)));
    else
        return int64_t(int32_t(uint32_t(uint64_t(*i) & 0xFFFFFFFF)));
}

// date(), time() and datetime() of one value.
template <dw_type type>
value_t coerced(frame& c) {
    if (dw_is_null(c.args[0]))
        return {};
    const auto v = dw_coerce(c.args[0], type);
    // A value that cannot be converted gives null without setting an error.
    return v ? *v : dw_value();
}

value_t fn_date(frame& c) {
    // Only three arguments build the date from year, month and day; otherwise the first argument
    // is converted.
    if (c.count != 3)
        return coerced<dw_type::date>(c);
    if (dw_is_null(c.args[0]))
        return {};
    const auto y = c.whole(0), m = c.whole(1), d = c.whole(2);
    if (!y || !m || !d)
        return {};
    const QDate date{*y, *m, *d};
    // Parts that form no real date, such as month 13, give null without an error.
    return date.isValid() ? dw_value(date) : dw_value();
}

value_t fn_time(frame& c) {
    if (c.count != 3)
        return coerced<dw_type::time>(c);
    if (dw_is_null(c.args[0]))
        return {};
    const auto h = c.whole(0), m = c.whole(1), s = c.whole(2);
    if (!h || !m || !s)
        return {};
    const QTime t{*h, *m, *s};
    // Parts outside the clock, such as hour 24, give null without an error.
    return t.isValid() ? dw_value(t) : dw_value();
}

value_t fn_datetime(frame& c) {
    if (c.count != 2)
        return coerced<dw_type::datetime>(c);
    if (dw_is_null(c.args[0]))
        return {};
    const auto d = dw_coerce(c.args[0], dw_type::date);
    const auto t = dw_coerce(c.args[1], dw_type::time);
    if (!d || !t || dw_is_null(*d))
        return {};
    // A time that converts to null counts as midnight, while one that cannot be converted has
    // already made the whole result null. The date has no such default.
    return QDateTime(std::get<QDate>(*d), dw_is_null(*t) ? QTime(0, 0) : std::get<QTime>(*t));
}

// year(), month(), day() of a date.
template <int (QDate::*part)() const>
value_t date_part(frame& c) {
    // The argument goes through dw_coerce first, so whatever converts to a date is accepted; what
    // does not gives null and no error.
    const auto d = dw_coerce(c.args[0], dw_type::date);
    if (!d || dw_is_null(*d))
        return {};
    return int64_t((std::get<QDate>(*d).*part)());
}

// hour(), minute(), second() of a time.
template <int (QTime::*part)() const>
value_t time_part(frame& c) {
    const auto t = dw_coerce(c.args[0], dw_type::time);
    if (!t || dw_is_null(*t))
        return {};
    return int64_t((std::get<QTime>(*t).*part)());
}

value_t fn_today(frame&) {
    return QDate::currentDate();
}

value_t fn_now(frame&) {
    // The clock is read at each evaluation, so rows evaluated one after the other can get
    // different times.
    return QTime::currentTime();
}

// Short names for the result types in the table. The result type and the string flag serve the
// static check, and call does not read them. A function marked lazy must take its arguments from
// the nodes, because its frame is not filled.
constexpr stype any = stype::any, string = stype::string, number = stype::number,
                boolean = stype::boolean;

// name, argument counts, code, result type, first argument a string, lazy.
constexpr function functions[] = {
    {"if", 3, 3, fn_if, any, false, true},
    {"mod", 2, 2, fn_mod, number, false, false},
    {"abs", 1, 1, of_number<abs_of>, number, false, false},
    {"int", 1, 1, of_number<int_of>, number, false, false},
    {"round", 1, 2, to_digits<true>, number, false, false},
    {"truncate", 1, 2, to_digits<false>, number, false, false},
    {"getrow", 0, 0, fn_getrow, number, false, false},
    {"currentrow", 0, 0, fn_currentrow, number, false, false},
    {"rowcount", 0, 0, fn_rowcount, number, false, false},
    {"isnull", 1, 1, fn_isnull, boolean, false, false},
    {"isnumber", 1, 1, fn_isnumber, boolean, false, false},
    {"len", 1, 1, fn_len, number, true, false},
    {"left", 2, 2, left_or_right<true>, string, true, false},
    {"right", 2, 2, left_or_right<false>, string, true, false},
    {"mid", 2, 3, fn_mid, string, true, false},
    {"pos", 2, 3, fn_pos, number, true, false},
    {"upper", 1, 1, of_text<upper_of>, string, true, false},
    {"lower", 1, 1, of_text<lower_of>, string, true, false},
    {"trim", 1, 1, of_text<trim_of>, string, true, false},
    {"lefttrim", 1, 1, of_text<pb_trim_left>, string, true, false},
    {"righttrim", 1, 1, of_text<pb_trim_right>, string, true, false},
    {"fill", 2, 2, fn_fill, string, true, false},
    {"space", 1, 1, fn_space, string, false, false},
    {"string", 1, 2, fn_string, string, false, false},
    {"number", 1, 1, fn_number, number, false, false},
    {"long", 1, 1, whole_number<32>, number, false, false},
    {"integer", 1, 1, whole_number<16>, number, false, false},
    {"real", 1, 1, fn_number, number, false, false},
    {"dec", 1, 1, fn_number, number, false, false},
    {"double", 1, 1, fn_number, number, false, false},
    {"date", 1, 3, fn_date, stype::date, false, false},
    {"datetime", 1, 2, fn_datetime, stype::datetime, false, false},
    {"time", 1, 3, fn_time, stype::time, false, false},
    {"year", 1, 1, date_part<&QDate::year>, number, false, false},
    {"month", 1, 1, date_part<&QDate::month>, number, false, false},
    {"day", 1, 1, date_part<&QDate::day>, number, false, false},
    {"hour", 1, 1, time_part<&QTime::hour>, number, false, false},
    {"minute", 1, 1, time_part<&QTime::minute>, number, false, false},
    {"second", 1, 1, time_part<&QTime::second>, number, false, false},
    {"today", 0, 0, fn_today, stype::date, false, false},
    {"now", 0, 0, fn_now, stype::time, false, false},
    {"match", 2, 2, fn_match, boolean, true, false},
    {"rgb", 3, 3, fn_rgb, number, false, false},
    {"page", 0, 0, fn_page, number, false, false},
    {"pagecount", 0, 0, fn_page, number, false, false},
    {"describe", 1, 1, fn_describe, string, true, false},
    {"max", 2, 2, max_or_min<true>, number, false, false},
    {"min", 2, 2, max_or_min<false>, number, false, false},
    {"sign", 1, 1, fn_sign, number, false, false},
    {"sqrt", 1, 1, fn_sqrt, number, false, false},
    {"asc", 1, 1, fn_asc, number, false, false},
    {"char", 1, 1, fn_char, string, false, false},
    {"replace", 4, 4, fn_replace, string, false, false},
};

// Runs at compile time over the whole table. evaluator::call writes arguments into the frame's
// fixed array without a bounds test, so an entry with more than max_args arguments has to stop the
// build.
constexpr bool arguments_fit() {
    for (const function& f : functions)
        if (f.min_args > f.max_args || f.max_args > max_args)
            return false;
    return true;
}
static_assert(arguments_fit(), "a call frame holds every function's arguments");

}  // namespace

// The comparison is exact, so the caller must pass the name in lower case. The result points into
// the static table and stays valid for the whole run, which lets a node keep it; an unknown name
// gives nullptr.
const function* find_function(QStringView lower_name) {
    for (const function& f : functions)
        if (lower_name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

}  // namespace dw_expression_detail

}  // namespace tarnvik
