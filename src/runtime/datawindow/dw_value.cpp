#include "dw_value.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace tarnvik {

std::optional<dw_column_type> dw_column_type::parse(const QString& text) {
    const QString t = text.trimmed().toLower();
    static const QRegularExpression with_length(QStringLiteral(R"(^([a-z]+)\s*\(\s*(\d+)\s*\)$)"));
    QString base = t;
    int32_t length = 0;
    if (const auto m = with_length.match(t); m.hasMatch()) {
        base = m.captured(1);
        length = m.captured(2).toInt();
    }
    dw_column_type result;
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
    if (std::isnan(d) || std::isinf(d))
        return QString::number(d);
    if (d == std::floor(d) && std::fabs(d) < 1e15)
        return QString::number(static_cast<int64_t>(d));
    return QString::number(d, 'g', 15);
}

QString time_text(const QTime& t) {
    return t.msec() != 0 ? t.toString(QStringLiteral("hh:mm:ss.zzz"))
                         : t.toString(QStringLiteral("hh:mm:ss"));
}

std::optional<QDate> parse_date(const QString& s) {
    for (const auto* fmt : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy.MM.dd", "M/d/yyyy", "d.M.yyyy"}) {
        const QDate d = QDate::fromString(s, QString::fromLatin1(fmt));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

std::optional<QTime> parse_time(const QString& s) {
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

std::optional<QDateTime> parse_datetime(const QString& s) {
    QString text = s;
    qsizetype split = text.indexOf(u'T');
    if (split < 0)
        split = text.indexOf(u' ');
    if (split < 0) {
        if (const auto d = parse_date(text))
            return QDateTime(*d, QTime(0, 0));
        return std::nullopt;
    }
    const auto d = parse_date(text.left(split));
    const auto t = parse_time(text.mid(split + 1).trimmed());
    if (!d || !t)
        return std::nullopt;
    return QDateTime(*d, *t);
}

std::optional<double> parse_number(const QString& s) {
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

int kind_rank(const dw_value& v) {
    return static_cast<int>(v.index());
}

template <class T>
int three_way(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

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

std::optional<dw_value> dw_value_from_text(const QString& text, dw_type type) {
    if (type == dw_type::string)
        return text.isEmpty() ? dw_value() : dw_value(text);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return dw_value();
    switch (type) {
        case dw_type::long_:
        case dw_type::ulong: {
            bool ok = false;
            qint64 i = t.toLongLong(&ok);
            if (!ok) {
                // A whole number written with a fraction ("12.0") still fits.
                const auto d = parse_number(t);
                if (!d || *d != std::floor(*d) || std::fabs(*d) > 9e18)
                    return std::nullopt;
                i = static_cast<qint64>(*d);
            }
            if (type == dw_type::ulong && (i < 0 || i > std::numeric_limits<uint32_t>::max()))
                return std::nullopt;
            return dw_value(static_cast<int64_t>(i));
        }
        case dw_type::number:
        case dw_type::decimal:
            if (const auto d = parse_number(t))
                return dw_value(*d);
            return std::nullopt;
        case dw_type::date:
            if (const auto d = parse_date(t))
                return dw_value(*d);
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
            if (const auto dt = parse_datetime(t))
                return dw_value(dt->time());
            return std::nullopt;
        case dw_type::string:
            break;
    }
    return std::nullopt;
}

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
