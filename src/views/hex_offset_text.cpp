/*
 * Writes and reads offsets as upper-case hexadecimal text; what hex_offset_text writes for an
 * offset of 0 or more, read_hex_offset reads back.
 */
#include "views/hex_offset_text.h"

#include <limits>

namespace tarnvik {

QString hex_offset_text(int64_t al_offset) {
    return QString::number(static_cast<quint64>(al_offset), 16).toUpper().rightJustified(8, u'0');
}

std::optional<int64_t> read_hex_offset(QStringView as_text, int ai_min_digits) {
    constexpr uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t value = 0;
    int digits = 0;
    for (const QChar c : as_text) {
        const char16_t u = c.unicode();
        uint64_t digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            break;
        // Tested before the multiplication, so that `value` cannot wrap: 15 digits 7FFFFFFFFFFFFFF
        // may still take an F, which gives exactly 2^63 - 1.
        if (value > (limit - digit) / 16)
            return std::nullopt;  // past 2^63 - 1: no offset of ours
        value = value * 16 + digit;
        ++digits;
    }
    if (digits < ai_min_digits || digits == 0)
        return std::nullopt;
    return static_cast<int64_t>(value);
}

}  // namespace tarnvik
