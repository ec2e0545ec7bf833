/*
 * Turns a value into display text. Null and the general format are settled first, then a format
 * with a bracket has its keywords replaced whatever the value's type. Otherwise the type picks the
 * path: numbers go through a number picture worked out here, while date and time pictures are
 * rewritten in Qt's notation and left to Qt. The helpers keep no state between calls.
 */
#include "dw_format.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace tarnvik {

namespace {

// A date picture of the run time ("dd.mm.yyyy hh:mm:ss") in Qt's notation:
// "m" is the month unless it follows an hour or precedes seconds.
QString qt_date_picture(const QString& picture) {
    QString out;
    bool after_hour = false;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar c = picture[i];
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run].toLower() == c.toLower())
            ++run;
        const QChar lc = c.toLower();
        if (lc == u'm') {
            // Minutes after an hour, or when seconds follow.
            qsizetype j = i + run;
            while (j < picture.size() && !picture[j].isLetter())
                ++j;
            const bool before_seconds = j < picture.size() && picture[j].toLower() == u's';
            if (after_hour || before_seconds)
                out += QString(run > 2 ? 2 : run, u'm');
            else
                out += QString(run, u'M');
            // An hour claims one run of m only: in "hh:mm/mm" the first is minutes, the second
            // becomes "MM".
            after_hour = false;
        } else if (lc == u'h') {
            // Qt counts "h" to 12 only beside an AM/PM marker; letters such as "a" go out quoted
            // below, so hours run to 23.
            out += QString(run, u'h');
            after_hour = true;
        } else if (lc == u'd' || lc == u'y' || lc == u's') {
            out += QString(run, lc);
            if (lc != u's')
                after_hour = false;
        } else if (lc == u'f') {
            out += QString(std::min<qsizetype>(run, 3), u'z');
        } else if (c.isLetter()) {
            // Quoted, or Qt could read the letter as a code of its own.
            out += u'\'' + picture.mid(i, run) + u'\'';
        } else {
            out += picture.mid(i, run);
        }
        i += run;
    }
    return out;
}

// The part after the first semicolon serves negative values: -5 under "0;(0)" gives "(5)", with no
// minus added. When that part is missing or empty, the first one serves and a minus goes in front.
QString format_number(double value, const QString& picture) {
    QString pic = picture.section(u';', value < 0 ? 1 : 0, value < 0 ? 1 : 0);
    bool negative_section = value < 0 && !pic.isEmpty() && picture.contains(u';');
    if (pic.isEmpty())
        pic = picture.section(u';', 0, 0);
    const qsizetype first = pic.indexOf(QRegularExpression(QStringLiteral("[#0]")));
    // A picture without a digit place is shown as it stands, whatever the value.
    if (first < 0)
        return pic;
    // The number's place is one unbroken stretch of "#", "0", comma and point; the text on either
    // side is kept as prefix and suffix.
    qsizetype last = first;
    for (qsizetype i = first; i < pic.size(); ++i)
        if (pic[i] == u'#' || pic[i] == u'0' || pic[i] == u',' || pic[i] == u'.')
            last = i;
        else
            break;
    const QString prefix = pic.left(first);
    QString suffix = pic.mid(last + 1);
    const QString body = pic.mid(first, last - first + 1);
    const qsizetype point = body.indexOf(u'.');
    const QString int_part = point < 0 ? body : body.left(point);
    const QString frac_part = point < 0 ? QString() : body.mid(point + 1);
    const bool grouping = int_part.contains(u',');
    const int min_int = int(int_part.count(u'0'));
    const int decimals = int(frac_part.count(u'0') + frac_part.count(u'#'));
    const int min_decimals = int(frac_part.count(u'0'));
    double v = std::fabs(value);
    if (suffix.contains(u'%') || prefix.contains(u'%'))
        v *= 100;
    // Rounds to the most decimals allowed; the loop below then drops zeros that only a "#" asked
    // for: 1.5 under "0.0#" goes from "1.50" to "1.5".
    QString digits = QString::number(v, 'f', decimals);
    QString ip = digits.section(u'.', 0, 0);
    QString fp = digits.section(u'.', 1, 1);
    while (fp.size() > min_decimals && fp.endsWith(u'0'))
        fp.chop(1);
    // Without a "0" before the point, 0.5 under "#.##" shows as ".5".
    if (ip == u"0" && min_int == 0)
        ip.clear();
    while (ip.size() < min_int)
        ip.prepend(u'0');
    if (grouping) {
        // Working from the right keeps the places still to come valid: "1234567" becomes
        // "1234,567", then "1,234,567".
        for (qsizetype i = ip.size() - 3; i > 0; i -= 3)
            ip.insert(i, u',');
    }
    QString out = ip;
    if (!fp.isEmpty())
        out += u'.' + fp;
    // Zero under "###" has lost all its digits by now and still shows as "0".
    if (out.isEmpty())
        out = QStringLiteral("0");
    // No minus for a value rounded to zero: -0.4 under "0" gives "0".
    const bool minus =
        value < 0 && !negative_section && out.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return (minus ? QStringLiteral("-") : QString()) + prefix + out + suffix;
}

// Text outside brackets is copied unread, so "hh" beside a keyword stays "hh". A date keyword on a
// value without a date gives nothing, as the date stays invalid.
QString substitute_keywords(const dw_value& value, const QString& format) {
    QDate date;
    QTime time;
    if (const auto* d = std::get_if<QDate>(&value))
        date = *d;
    else if (const auto* dt = std::get_if<QDateTime>(&value)) {
        date = dt->date();
        time = dt->time();
    } else if (const auto* t = std::get_if<QTime>(&value))
        time = *t;
    QString out;
    const QLocale locale;
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'[') {
            const qsizetype close = format.indexOf(u']', i);
            // An unclosed bracket is copied like other text.
            if (close > i) {
                const QString kw = format.mid(i + 1, close - i - 1).toLower();
                if (kw == u"shortdate")
                    out += locale.toString(date, QLocale::ShortFormat);
                else if (kw == u"longdate")
                    out += locale.toString(date, QLocale::LongFormat);
                else if (kw == u"date")
                    out += date.toString(QStringLiteral("yyyy-MM-dd"));
                else if (kw == u"time")
                    out += time.toString(QStringLiteral("hh:mm:ss"));
                else if (kw == u"general")
                    out += dw_value_text(value);
                else
                    out += format.mid(i, close - i + 1);
                i = close + 1;
                continue;
            }
        }
        out += format[i++];
    }
    return out;
}

}  // namespace

QString dw_format_value(const dw_value& value, const QString& format) {
    if (dw_is_null(value))
        return {};
    const QString f = format.trimmed();
    if (f.isEmpty() || f.compare(u"[general]", Qt::CaseInsensitive) == 0)
        return dw_value_text(value);
    if (f.contains(u'['))
        return substitute_keywords(value, f);
    if (const auto* i = std::get_if<int64_t>(&value))
        return format_number(double(*i), f);
    if (const auto* d = std::get_if<double>(&value))
        return format_number(*d, f);
    if (const auto* d = std::get_if<QDate>(&value))
        return d->toString(qt_date_picture(f));
    if (const auto* dt = std::get_if<QDateTime>(&value))
        return dt->toString(qt_date_picture(f));
    if (const auto* t = std::get_if<QTime>(&value))
        return t->toString(qt_date_picture(f));
    // Values of other types ignore the picture.
    return dw_value_text(value);
}

}  // namespace tarnvik
