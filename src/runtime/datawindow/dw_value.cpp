/*
 * Converts cell values of the typed columns between text and dw_value, fits a value to another
 * column type, and orders and compares values. Text goes through dw_value_from_text, which picks a
 * reader by column type; the readers try a strict form straight on the view first and turn to Qt's
 * slower parsers only when that form is not met. dw_coerce sends strings down the same path, so
 * typed text and converted strings obey the same rules. An empty optional means the input does not
 * fit the type, while an optional holding an empty dw_value is a valid null. dw_compare and
 * dw_equal treat nulls differently.
 */
#include "dw_value.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <limits>

namespace tarnvik {

// Splits a column type such as "char(25)" into base name and length, here "char" and 25, then maps
// the aliases to one dw_type. Blanks around the text and letter case do not matter. An unknown
// name gives no value.
std::optional<dw_column_type> dw_column_type::parse(const QString& text) {
    const QString t = text.trimmed().toLower();
    static const QRegularExpression with_length(QStringLiteral(R"(^([a-z]+)\s*\(\s*(\d+)\s*\)$)"));
    // Without a well-formed length the whole text stays the base name, so "long" is found below,
    // while "char(25" matches no name and is refused.
    QString base = t;
    int32_t length = 0;
    if (const auto m = with_length.match(t); m.hasMatch()) {
        base = m.captured(1);
        // Digits too many for an int make toInt return 0, the same length as a type written
        // without parentheses.
        length = m.captured(2).toInt();
    }
    dw_column_type result;
    // The length is kept whatever the base is, so "decimal(2)" carries 2 just as "char(2)" does.
    result.length = length;
    if (base == u"char" || base == u"string" || base == u"varchar")
        result.type = dw_type::string;
    else if (base == u"long" || base == u"int" || base == u"integer")
        result.type = dw_type::long_;
    else if (base == u"ulong" || base == u"unsignedlong" || base == u"uint")
        result.type = dw_type::ulong;
    else if (base == u"number" || base == u"real" || base == u"double")
        result.type = dw_type::number;
    else if (base == u"decimal")
        result.type = dw_type::decimal;
    else if (base == u"date")
        result.type = dw_type::date;
    else if (base == u"datetime" || base == u"timestamp")
        result.type = dw_type::datetime;
    else if (base == u"time")
        result.type = dw_type::time;
    else
        return std::nullopt;
    return result;
}

namespace {

QString number_text(double d) {
    // These must leave before the cast below, which is undefined for values an int64_t cannot
    // hold.
    if (std::isnan(d) || std::isinf(d))
        return QString::number(d);
    // Whole values are written without point or exponent: 110.0 gives "110", and negative zero
    // gives "0". The limit of 1e15 also keeps the cast in range.
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<int64_t>(d));
    // Fifteen significant digits hide binary rounding, so the sum of 0.1 and 0.2 is written "0.3".
    // A double that needs 16 or 17 digits does not read back bit for bit.
    return QString::number(d, 'g', 15);
}

// Milliseconds appear only when they are not zero, and both shapes are ones plain_clock reads
// back.
QString time_text(const QTime& t) {
    return t.msec() != 0 ? t.toString(QStringLiteral("hh:mm:ss.zzz"))
                         : t.toString(QStringLiteral("hh:mm:ss"));
}

// ASCII digits only, unlike QChar::isDigit, because the readers compute a digit's value by
// subtracting u'0'.
bool is_digit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The number of the `n` ASCII digits at `at`; empty when one is missing.
std::optional<int> digits_at(QStringView s, qsizetype at, qsizetype n) {
    // This bound lets callers probe positions past the end of a short text; they get an empty
    // optional instead of an index out of range.
    if (at + n > s.size())
        return std::nullopt;
    int v = 0;
    for (qsizetype i = at; i < at + n; ++i) {
        if (!is_digit(s[i]))
            return std::nullopt;
        v = v * 10 + (s[i].unicode() - u'0');
    }
    return v;
}

// The forms below read the usual texts of a column straight from the view;
// an empty optional from them means "not this form", and the general reading
// on Qt's parsers, which accepts more, decides.

// "[+-]ddd" with at most 18 digits, so that it cannot overflow.
std::optional<int64_t> plain_integer(QStringView s) {
    qsizetype i = 0;
    const bool negative = !s.isEmpty() && s[0] == u'-';
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+'))
        i = 1;
    // A lone sign leaves no digits and is refused. Nineteen digits may still fit an int64_t, but
    // that is left to toLongLong in dw_value_from_text.
    if (s.size() - i < 1 || s.size() - i > 18)
        return std::nullopt;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!is_digit(s[i]))
            return std::nullopt;
        v = v * 10 + (s[i].unicode() - u'0');
    }
    return negative ? -v : v;
}

// "[+-]ddd[.ddd][e[+-]ddd]", correctly rounded as Qt's reading is. Zero from
// a mantissa that is not zero, infinities and subnormals (an exponent past
// the range) are left to the general reading, which decides about them.
std::optional<double> plain_number(QStringView s) {
    // The copy never grows longer than the text, so refusing texts of 64 characters or more keeps
    // all writes inside the buffer.
    char ascii[64];
    if (s.isEmpty() || s.size() >= qsizetype(sizeof ascii))
        return std::nullopt;
    qsizetype i = 0, n = 0;
    // A leading plus is dropped because std::from_chars does not accept one; the plus of an
    // exponent is accepted and is copied further down.
    if (s[0] == u'-' || s[0] == u'+') {
        if (s[0] == u'-')
            ascii[n++] = '-';
        i = 1;
    }
    // Tells a true zero such as "0.00" or "0e5" from a number that only became zero by underflow.
    // Exponent digits do not count, hence the flag passed to take_digits.
    bool nonzero = false;
    const auto take_digits = [&](bool mantissa) {
        const qsizetype from = i;
        for (; i < s.size() && is_digit(s[i]); ++i) {
            nonzero = nonzero || (mantissa && s[i] != u'0');
            ascii[n++] = char(s[i].unicode());
        }
        return i > from;
    };
    if (!take_digits(true))
        return std::nullopt;
    if (i < s.size() && s[i] == u'.') {
        ascii[n++] = '.';
        ++i;
        if (!take_digits(true))
            return std::nullopt;
    }
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ascii[n++] = 'e';
        ++i;
        if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
            ascii[n++] = char(s[i++].unicode());
        if (!take_digits(false))
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    double d = 0;
    const auto [end, error] = std::from_chars(ascii, ascii + n, d);
    if (error != std::errc() || end != ascii + n || !std::isfinite(d) ||
        (nonzero && std::fabs(d) < std::numeric_limits<double>::min()))
        return std::nullopt;
    return d;
}

// "yyyy-MM-dd", "yyyy/MM/dd" or "yyyy.MM.dd" with every digit written; the
// date is not checked here.
std::optional<QDate> plain_date(QStringView s) {
    // Both separators must be the same character, so "2024-03/05" is not of this form. The length
    // check comes first and makes the fixed indexes valid.
    if (s.size() != 10 || (s[4] != u'-' && s[4] != u'/' && s[4] != u'.') || s[7] != s[4])
        return std::nullopt;
    const auto y = digits_at(s, 0, 4), m = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
    if (!y || !m || !d)
        return std::nullopt;
    return QDate(*y, *m, *d);  // invalid for a day that does not exist
}

// "h:mm", "h:mm:ss" and "h:mm:ss.f..." (or ":f..."), one or two digits of
// hour, fractions of any length (cut to milliseconds). The numbers are not
// checked here: the caller knows the clock.
struct clock_reading {
    int hour = 0, minute = 0, second = 0, msec = 0;
};

std::optional<clock_reading> plain_clock(QStringView s) {
    // The hour is whatever stands before the first colon, so its position, 1 or 2, is also the
    // number of hour digits.
    const qsizetype colon = s.indexOf(u':');
    if (colon < 1 || colon > 2)
        return std::nullopt;
    clock_reading r;
    const auto h = digits_at(s, 0, colon), m = digits_at(s, colon + 1, 2);
    if (!h || !m)
        return std::nullopt;
    r.hour = *h;
    r.minute = *m;
    // Just past the two minute digits, which digits_at has already found to exist, so i is at most
    // the size here. In "9:05:07.25" the colon is at 1 and i becomes 4.
    qsizetype i = colon + 3;
    if (i == s.size())
        return r;
    const auto sec = s[i] == u':' ? digits_at(s, i + 1, 2) : std::nullopt;
    if (!sec)
        return std::nullopt;
    r.second = *sec;
    i += 3;
    if (i == s.size())
        return r;
    // A separator with nothing after it, as in "10:20:30.", is not a time of this form.
    if ((s[i] != u'.' && s[i] != u':') || i + 1 == s.size())
        return std::nullopt;
    // The weight of the next fraction digit in milliseconds: ".25" adds 2 * 100 and 5 * 10, giving
    // 250. After three digits it is 0, so later ones are still checked to be digits but add
    // nothing.
    int scale = 100;
    for (++i; i < s.size(); ++i) {
        if (!is_digit(s[i]))
            return std::nullopt;
        r.msec += (s[i].unicode() - u'0') * scale;
        scale /= 10;
    }
    return r;
}

// Whether Qt's parsers could read `s` at all: they match the separators of
// their formats literally and read nothing but digits, signs and blanks
// between them, so a text of another kind (a word, a date where a time
// belongs) is refused at once instead of after every format was tried.
bool could_be_general(QStringView s, QStringView required_one_of, QStringView also) {
    // The text must hold at least one required separator; digits and blanks alone are refused, and
    // so is an empty text.
    bool separator = false;
    for (const QChar c : s) {
        if (required_one_of.contains(c))
            separator = true;
        else if (!c.isDigit() && !c.isSpace() && !also.contains(c))
            return false;
    }
    return separator;
}

// The general readings: the other forms the column types have always taken.
std::optional<QDate> general_date(const QString& s) {
    // The separator decides the order of day and month: "3/4/2024" is the 4th of March, "3.4.2024"
    // the 3rd of April. The first format that gives a valid date wins.
    for (const auto* fmt : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd", "M/d/yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QTime> general_time(const QString& s) {
    for (const auto* fmt : {"hh:mm:ss", "h:mm:ss", "hh:mm:ss.zzz", "hh:mm", "h:mm"}) {
        const QTime t = QTime::fromString(s, QString::fromLatin1(fmt));
        if (t.isValid())
            return t;
    }
    // "hh:mm:ss.ffffff" and "hh:mm:ss:ffffff": fractions of any length.
    static const QRegularExpression fraction(
        QStringLiteral(R"(^(\d{1,2}):(\d{2}):(\d{2})[.:](\d+)$)"));
    if (const auto m = fraction.match(s); m.hasMatch()) {
        const int ms = m.captured(4).left(3).leftJustified(3, u'0').toInt();
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
        if (t.isValid())
            return t;
    }
    return std::nullopt;
}

// A text of the plain form is decided by it, valid or not: no other format
// reads it.
std::optional<QDate> parse_date(QStringView s) {
    // "2023-02-30" ends here with no value, since it has the plain form but names no real day.
    if (const auto d = plain_date(s))
        return d->isValid() ? d : std::nullopt;
    if (!could_be_general(s, u"-/.", u"+,"))
        return std::nullopt;
    return general_date(s.toString());
}

// A 12-hour time ends in AM or PM (any letter case, a blank before it or
// not): hours 1 to 12, 12 AM being midnight and 12 PM noon. Other forms only
// on the 24-hour clock.
std::optional<QTime> parse_time(QStringView s) {
    if (s.size() > 2 &&
        (s.endsWith(u"am", Qt::CaseInsensitive) || s.endsWith(u"pm", Qt::CaseInsensitive))) {
        const bool pm = s[s.size() - 2].toLower() == u'p';
        // The suffix and any blank before it are cut, so "12:30 AM" is read as "12:30". The
        // remainder of 12 turns hour 12 into 0 before PM adds 12: 12:30 AM becomes 00:30 and 12:30
        // PM stays 12:30.
        const auto r = plain_clock(s.chopped(2).trimmed());
        if (!r || r->hour < 1 || r->hour > 12)
            return std::nullopt;
        const QTime t(r->hour % 12 + (pm ? 12 : 0), r->minute, r->second, r->msec);
        return t.isValid() ? std::optional(t) : std::nullopt;
    }
    // As with dates, the plain form decides when it is met.
    if (const auto r = plain_clock(s)) {
        const QTime t(r->hour, r->minute, r->second, r->msec);
        return t.isValid() ? std::optional(t) : std::nullopt;
    }
    if (!could_be_general(s, u":", u"+-.,"))
        return std::nullopt;
    return general_time(s.toString());
}

// A date, then a "T" or a blank and a time; a date alone is its midnight.
std::optional<QDateTime> parse_datetime(QStringView s) {
    // Only a capital T splits, and it is looked for before a blank. The first blank is used, so in
    // "2024-03-05 10:20 PM" the time part keeps its own blank and suffix.
    qsizetype split = s.indexOf(u'T');
    if (split < 0)
        split = s.indexOf(u' ');
    if (split < 0) {
        if (const auto d = parse_date(s))
            return QDateTime(*d, QTime(0, 0));
        return std::nullopt;
    }
    const auto d = parse_date(s.left(split));
    // Extra blanks after the separator are dropped. Once a separator is found the time is
    // required, so "2024-03-05T" gives no value instead of midnight.
    const auto t = parse_time(s.mid(split + 1).trimmed());
    if (!d || !t)
        return std::nullopt;
    return QDateTime(*d, *t);
}

std::optional<double> parse_number(QStringView s) {
    if (const auto d = plain_number(s))
        return d;
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// The position of the type in the variant serves as its sort rank between kinds; changing the
// order of the alternatives changes sorting and the case numbers in dw_compare.
int kind_rank(const dw_value& v) {
    return static_cast<int>(v.index());
}

template <class T>
int three_way(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Null and an empty string both come out as empty text, so the text alone cannot tell them apart.
QString dw_value_text(const dw_value& v) {
    struct visitor {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(const QString& s) const { return s; }
        QString operator()(int64_t i) const { return QString::number(i); }
        QString operator()(double d) const { return number_text(d); }
        QString operator()(const QDate& d) const {
            return d.toString(QStringLiteral("yyyy-MM-dd"));
        }
        QString operator()(const QDateTime& dt) const {
            return dt.date().toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time_text(dt.time());
        }
        QString operator()(const QTime& t) const { return time_text(t); }
        QString operator()(bool b) const { return b ? QStringLiteral("1") : QStringLiteral("0"); }
    };
    return std::visit(visitor{}, v);
}

// String columns take the text untrimmed, and only an empty one becomes null. For the other types
// the text is trimmed first, and one of blanks alone is null too.
std::optional<dw_value> dw_value_from_text(QStringView text, dw_type type) {
    if (type == dw_type::string)
        return text.isEmpty() ? dw_value() : dw_value(text.toString());
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return dw_value();
    switch (type) {
        case dw_type::long_:
        case dw_type::ulong: {
            std::optional<int64_t> i = plain_integer(t);
            if (!i) {
                bool ok = false;
                i = t.toLongLong(&ok);
                if (!ok) {
                    // A whole number written with a fraction ("12.0") still fits.
                    const auto d = parse_number(t);
                    // "12.5" is refused, not rounded. The bound lies below the int64_t maximum of
                    // about 9.22e18, so the cast is defined; NaN fails the floor comparison and
                    // infinity fails the bound.
                    if (!d || *d != std::floor(*d) || std::fabs(*d) > 9e18)
                        return std::nullopt;
                    i = static_cast<int64_t>(*d);
                }
            }
            // A ulong value is stored in the same int64_t, so its range, 0 to 4294967295, has to
            // be checked here; "-1" and "4294967296" give no value.
            if (type == dw_type::ulong && (*i < 0 || *i > std::numeric_limits<uint32_t>::max()))
                return std::nullopt;
            return dw_value(*i);
        }
        case dw_type::number:
        case dw_type::decimal:
            if (const auto d = parse_number(t))
                return dw_value(*d);
            return std::nullopt;
        case dw_type::date:
            if (const auto d = parse_date(t))
                return dw_value(*d);
            // A date column also takes a full date and time and drops the time.
            if (const auto dt = parse_datetime(t))
                return dw_value(dt->date());
            return std::nullopt;
        case dw_type::datetime:
            if (const auto dt = parse_datetime(t))
                return dw_value(*dt);
            return std::nullopt;
        case dw_type::time:
            if (const auto tm = parse_time(t))
                return dw_value(*tm);
            // A time column takes the time part of a date and time. A date alone passes through
            // parse_datetime as midnight, so "2024-03-05" gives 00:00:00.
            if (const auto dt = parse_datetime(t))
                return dw_value(dt->time());
            return std::nullopt;
        case dw_type::string:
            break;
    }
    return std::nullopt;
}

// Stores the QString itself for string columns, so its characters are shared instead of copied as
// in the view overload. Other types go through the view.
std::optional<dw_value> dw_value_from_text(const QString& text, dw_type type) {
    if (type == dw_type::string)
        return text.isEmpty() ? dw_value() : dw_value(text);
    return dw_value_from_text(QStringView(text), type);
}

// Null fits every type and stays null. A value already of the right kind is returned as it is, so
// an empty string stays an empty string for a string column, while for the other types it is read
// as text and becomes null.
std::optional<dw_value> dw_coerce(const dw_value& v, dw_type type) {
    if (dw_is_null(v))
        return v;
    switch (type) {
        case dw_type::string:
            if (std::holds_alternative<QString>(v))
                return v;
            return dw_value(dw_value_text(v));
        case dw_type::long_:
        case dw_type::ulong: {
            std::optional<int64_t> i;
            if (const auto* p = std::get_if<int64_t>(&v))
                i = *p;
            else if (const auto* d = std::get_if<double>(&v)) {
                // Fractions round to the nearest whole number, halves away from zero: 2.5 gives 3
                // and -2.5 gives -3. The string "2.5" is refused instead, because strings follow
                // the text rules. Values outside the bound, NaN and infinities leave i empty.
                if (std::isfinite(*d) && std::fabs(*d) < 9e18)
                    i = static_cast<int64_t>(std::llround(*d));
            } else if (const auto* b = std::get_if<bool>(&v))
                i = *b ? 1 : 0;
            else if (const auto* s = std::get_if<QString>(&v))
                return dw_value_from_text(*s, type);
            if (!i ||
                (type == dw_type::ulong && (*i < 0 || *i > std::numeric_limits<uint32_t>::max())))
                return std::nullopt;
            return dw_value(*i);
        }
        case dw_type::number:
        case dw_type::decimal:
            if (const auto* p = std::get_if<int64_t>(&v))
                return dw_value(static_cast<double>(*p));
            if (std::holds_alternative<double>(v))
                return v;
            if (const auto* b = std::get_if<bool>(&v))
                return dw_value(*b ? 1.0 : 0.0);
            if (const auto* s = std::get_if<QString>(&v))
                return dw_value_from_text(*s, type);
            return std::nullopt;
        case dw_type::date:
            if (std::holds_alternative<QDate>(v))
                return v;
            if (const auto* dt = std::get_if<QDateTime>(&v))
                return dw_value(dt->date());
            if (const auto* s = std::get_if<QString>(&v))
                return dw_value_from_text(*s, type);
            return std::nullopt;
        case dw_type::datetime:
            if (std::holds_alternative<QDateTime>(v))
                return v;
            // A date becomes its midnight. A time alone has no day to go with it and gives no
            // value.
            if (const auto* d = std::get_if<QDate>(&v))
                return dw_value(QDateTime(*d, QTime(0, 0)));
            if (const auto* s = std::get_if<QString>(&v))
                return dw_value_from_text(*s, type);
            return std::nullopt;
        case dw_type::time:
            if (std::holds_alternative<QTime>(v))
                return v;
            if (const auto* dt = std::get_if<QDateTime>(&v))
                return dw_value(dt->time());
            if (const auto* s = std::get_if<QString>(&v))
                return dw_value_from_text(*s, type);
            return std::nullopt;
    }
    return std::nullopt;
}

// Nulls sort before all other values and are equal to each other, which gives sorting a fixed
// place for them. Only the sign of the result has meaning, since the string case passes on what
// QString::compare returns.
int dw_compare(const dw_value& a, const dw_value& b) {
    const bool an = dw_is_null(a), bn = dw_is_null(b);
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // Whole numbers and fractions compare by value.
    const auto as_double = [](const dw_value& v) -> std::optional<double> {
        if (const auto* i = std::get_if<int64_t>(&v))
            return static_cast<double>(*i);
        if (const auto* d = std::get_if<double>(&v))
            return *d;
        return std::nullopt;
    };
    // A whole number and a fraction meet as doubles, so 2 sorts before 2.5 and equals 2.0. Other
    // mixed kinds sort by rank, strings before numbers and numbers before dates. A bool is not
    // taken as a number here, so true and 1 differ.
    if (a.index() != b.index()) {
        const auto da = as_double(a), db = as_double(b);
        if (da && db)
            return three_way(*da, *db);
        return three_way(kind_rank(a), kind_rank(b));
    }
    switch (a.index()) {
        case 1: {
            const auto& x = std::get<QString>(a);
            const auto& y = std::get<QString>(b);
            // Letter case only breaks ties: "apple" comes before "Banana", and "Apple" before
            // "apple". The second comparison keeps texts that differ only in case from counting as
            // equal.
            const int c = x.compare(y, Qt::CaseInsensitive);
            return c != 0 ? c : x.compare(y, Qt::CaseSensitive);
        }
        case 2:
            return three_way(std::get<int64_t>(a), std::get<int64_t>(b));
        case 3:
            return three_way(std::get<double>(a), std::get<double>(b));
        case 4:
            return three_way(std::get<QDate>(a), std::get<QDate>(b));
        case 5:
            return three_way(std::get<QDateTime>(a), std::get<QDateTime>(b));
        case 6:
            return three_way(std::get<QTime>(a), std::get<QTime>(b));
        case 7:
            return three_way(std::get<bool>(a), std::get<bool>(b));
        default:
            return 0;
    }
}

// Null equals nothing here, not even another null, whereas dw_compare returns 0 for two nulls; the
// two functions are not interchangeable. Strings must match exactly, including case, and numbers
// of different kinds match by value.
bool dw_equal(const dw_value& a, const dw_value& b) {
    if (dw_is_null(a) || dw_is_null(b))
        return false;
    if (const auto* x = std::get_if<QString>(&a)) {
        const auto* y = std::get_if<QString>(&b);
        return y && *x == *y;
    }
    return dw_compare(a, b) == 0;
}

}  // namespace tarnvik
