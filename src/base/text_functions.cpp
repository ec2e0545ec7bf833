/*
 * Text helpers with 1-based positions on top of Qt's 0-based views: positions are shifted down by
 * one on the way in and up by one on the way out, which leaves 0 free for "not found". Arguments
 * are bounded before a view is cut, because sliced(), first() and last() require them to lie
 * within it.
 */
#include "base/text_functions.h"

#include <algorithm>

namespace tarnvik {

qsizetype pos(QStringView text, QStringView search, qsizetype start) {
    // Qt finds an empty string at any position, so without this check it would count as a hit.
    if (search.isEmpty())
        return 0;
    start = std::max<qsizetype>(start, 1);
    if (start > text.size())
        return 0;
    // For pos("abcabc", "bc", 3) the search starts at index 2, finds index 4 and returns 5.
    const qsizetype at = text.indexOf(search, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

qsizetype last_pos(QStringView text, QStringView search) {
    if (search.isEmpty())
        return 0;
    const qsizetype at = text.lastIndexOf(search, -1, Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

QString mid(QStringView text, qsizetype start, qsizetype n) {
    if (start < 1 || start > text.size() || n < 1)
        return {};
    // Comparing n with what is left avoids the sum start + n, which could overflow for a huge n.
    return text.sliced(start - 1, std::min(n, text.size() - (start - 1))).toString();
}

QString mid(QStringView text, qsizetype start) {
    if (start < 1 || start > text.size())
        return {};
    return text.sliced(start - 1).toString();
}

QString left(QStringView text, qsizetype n) {
    if (n < 1)
        return {};
    return text.first(std::min(n, text.size())).toString();
}

QString right(QStringView text, qsizetype n) {
    if (n < 1)
        return {};
    return text.last(std::min(n, text.size())).toString();
}

QString replace(QStringView text, qsizetype start, qsizetype n, QStringView with) {
    // Clamping turns a start past the end into an append and a negative n into a plain insertion.
    // With "abcdef", 3, 2 and "X", at and count are both 2, giving "abXef".
    const qsizetype at = std::clamp<qsizetype>(start - 1, 0, text.size());
    const qsizetype count = std::clamp<qsizetype>(n, 0, text.size() - at);
    QString result;
    result.reserve(text.size() - count + with.size());
    result.append(text.first(at));
    result.append(with);
    result.append(text.sliced(at + count));
    return result;
}

QString upper(QStringView text) {
    QString result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        result[i] = text[i].toUpper();
    return result;
}

QString wordcap(QStringView text) {
    QString result = text.toString();
    bool in_word = false;
    for (QChar& c : result) {
        if (c.isLetterOrNumber()) {
            c = in_word ? c.toLower() : c.toUpper();
            in_word = true;
        } else {
            in_word = false;
        }
    }
    return result;
}

// Strips only U+0020; tabs and line breaks stay.
QString trim(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.sliced(first, last - first).toString();
}

int16_t integer_of(QStringView text) {
    bool ok = false;
    // toShort() fails out of range, so "40000" gives 0 here but 40000 from long_of().
    const short value = text.trimmed().toShort(&ok);
    return ok ? value : 0;
}

int32_t long_of(QStringView text) {
    bool ok = false;
    const int32_t value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

}  // namespace tarnvik
