#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>
#include <optional>

#include "base/windows_time.h"

namespace tarnvik {

// One unsigned 32-bit value and its forms: four bytes of a block (least
// significant first), four characters such as a block tag (first most
// significant), eight upper-case hexadecimal digits, decimal text and a signed
// 32-bit number. Also carries conversions between dates and times and the
// Windows FILETIME and SYSTEMTIME records, which apply no time-zone bias.
class unv_long {
public:
    // Reads the current time-zone record.
    unv_long();

    void uf_set(uint32_t al_long);
    // The sum of the four character codes weighted 2^24, 2^16, 2^8 and 1,
    // modulo 2^32: a code above 255 carries into the next byte.
    uint32_t uf_set(std::array<QChar, 4> ac_char);
    // The four bytes at the 1-based position al_offset, least significant
    // first; bytes that the blob does not hold there count as 0. Returns the
    // value as a signed 32-bit number.
    int32_t uf_set_reverse_from_blob(const QByteArray& ablb_blob, int32_t al_offset);
    // True, with the value of the first eight characters, when they are all
    // "0"-"9" or "A"-"F"; false, leaving the value, otherwise (lower case and
    // a text shorter than eight included). Characters after the eighth are
    // not looked at: the offset field hands over its text untrimmed, and eight
    // digits followed by blanks must read.
    bool uf_set_from_hex(const QString& as_string);

    int32_t uf_get_long() const;
    QString uf_get_hexstring() const;
    QString uf_get_string() const;
    void uf_put_to_char(std::array<QChar, 4>& ac_char) const;
    // One hexadecimal digit: 1 with ac_char set, -1 (ac_char untouched) for a
    // value outside 0 to 15.
    int16_t uf_byte_to_char(int16_t ai_value, QChar& ac_char) const;

    int16_t uf_init_timezoneinformation();
    // 1 with the FILETIME of the date and time (years 0-49 taken as 2000-2049,
    // 50-99 as 1950-1999); -1, leaving astr_filetime, when it has none.
    int16_t of_convertpbdatetimetofile(const QDate& ad_filedate, const QTime& at_filetime,
                                       s_filetime& astr_filetime) const;
    // 1 with the date and time of the FILETIME; -1, leaving both, when it has none.
    int16_t of_convertfiledatetimetopb(s_filetime astr_filetime, QDate& ad_filedate,
                                       QTime& at_filetime) const;
    // The date-time a SYSTEMTIME names, a yearly rule taken in ai_defaultyear;
    // none for an impossible date.
    std::optional<QDateTime> of_convertsystemtimetopb(s_systemtime astr_systemtime,
                                                      int16_t ai_defaultyear) const;

private:
    uint32_t il_long = 0;
    s_time_zone_information istr_tzi;
    int32_t il_tz_id = 0;
};

}  // namespace tarnvik
