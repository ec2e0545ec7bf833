/*
 * Holds a number in il_long, which the setters replace and the getters render without changing it,
 * so a value read in one form can be written in another. The digit loops peel off or build up the
 * number by repeated division or multiplication, and uf_get_hexstring takes its digits from
 * uf_byte_to_char. The date and time conversions do not touch il_long: they work from their
 * arguments through the Windows time helpers, and the two that return a code write their outputs
 * only on success.
 */
#include "core/unv_long.h"

#include "base/byte_view.h"

namespace tarnvik {

unv_long::unv_long() {
    uf_init_timezoneinformation();
}

void unv_long::uf_set(uint32_t al_long) {
    il_long = al_long;
}

uint32_t unv_long::uf_set(std::array<QChar, 4> ac_char) {
    uint32_t result = 0;
    for (const QChar c : ac_char)
        result = result * 256u + c.unicode();  // wraps modulo 2^32
    il_long = result;
    return result;
}

int32_t unv_long::uf_set_reverse_from_blob(const QByteArray& ablb_blob, int32_t al_offset) {
    const QByteArray bytes = mid1(ablb_blob, al_offset, 4);
    uint32_t value = 0;
    // Runs from the last byte down because the last one weighs most: bytes 34 12 00 00 (hex) give
    // 0x1234. A shorter slice gives the same value as one padded with zero bytes.
    for (qsizetype i = bytes.size() - 1; i >= 0; --i)
        value = value * 256u + static_cast<unsigned char>(bytes[i]);
    il_long = value;
    return static_cast<int32_t>(il_long);
}

bool unv_long::uf_set_from_hex(const QString& as_string) {
    uint32_t value = 0;
    for (qsizetype i = 0; i < 8; ++i) {
        // Past the end the code is 0, which is in neither digit range, so a short text fails here
        // without an out-of-range read.
        const char16_t code = i < as_string.size() ? as_string[i].unicode() : 0;
        uint32_t digit = 0;
        if (code >= u'0' && code <= u'9')
            digit = code - u'0';
        else if (code >= u'A' && code <= u'F')
            digit = code - u'A' + 10;
        else
            return false;
        value = value * 16u + digit;
    }
    il_long = value;
    return true;
}

int32_t unv_long::uf_get_long() const {
    // The same bits read as signed: 0xFFFFFFFF gives -1 here, but 4294967295 in uf_get_string.
    return static_cast<int32_t>(il_long);
}

QString unv_long::uf_get_hexstring() const {
    QString text(8, u'0');
    uint32_t work = il_long;
    for (qsizetype i = 7; i >= 0; --i) {
        QChar digit;
        uf_byte_to_char(static_cast<int16_t>(work % 16), digit);
        text[i] = digit;
        work /= 16;
    }
    return text;
}

QString unv_long::uf_get_string() const {
    return QString::number(il_long);
}

void unv_long::uf_put_to_char(std::array<QChar, 4>& ac_char) const {
    uint32_t work = il_long;
    for (int i = 3; i >= 0; --i) {
        // The lowest byte goes last, undoing uf_set for codes up to 255. A larger code does not
        // come back: 256 in the last place returns as 1 in the third and 0 in the last.
        ac_char[i] = QChar(static_cast<char16_t>(work % 256));
        work /= 256;
    }
}

int16_t unv_long::uf_byte_to_char(int16_t ai_value, QChar& ac_char) const {
    if (ai_value < 0 || ai_value > 15)
        return -1;
    // 55 is the code of "A" less 10, so 10 gives 65, "A", and 15 gives 70, "F".
    ac_char = QChar(static_cast<char16_t>(ai_value < 10 ? 48 + ai_value : 55 + ai_value));
    return 1;
}

int16_t unv_long::uf_init_timezoneinformation() {
    il_tz_id = get_time_zone_information(istr_tzi);
    return 1;
}

int16_t unv_long::of_convertpbdatetimetofile(const QDate& ad_filedate, const QTime& at_filetime,
                                             s_filetime& astr_filetime) const {
    // A negative year must stop here, or the century rule below would take it: -5 would become
    // 1995.
    if (!ad_filedate.isValid() || !at_filetime.isValid() || ad_filedate.year() < 0)
        return -1;
    int year = ad_filedate.year();
    if (year <= 49)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    // The year field has 16 bits; without this check 65536 would be stored as 0.
    if (year > 0xFFFF)
        return -1;
    s_systemtime st;
    st.ui_wyear = static_cast<uint16_t>(year);
    st.ui_wmonth = static_cast<uint16_t>(ad_filedate.month());
    st.ui_wday = static_cast<uint16_t>(ad_filedate.day());
    st.ui_whour = static_cast<uint16_t>(at_filetime.hour());
    st.ui_wminute = static_cast<uint16_t>(at_filetime.minute());
    st.ui_wsecond = static_cast<uint16_t>(at_filetime.second());
    st.ui_wmilliseconds = static_cast<uint16_t>(at_filetime.msec());
    s_filetime converted;
    if (!system_time_to_file_time(st, converted))
        return -1;
    astr_filetime = converted;
    return 1;
}

int16_t unv_long::of_convertfiledatetimetopb(s_filetime astr_filetime, QDate& ad_filedate,
                                             QTime& at_filetime) const {
    s_systemtime st;
    if (!file_time_to_system_time(astr_filetime, st))
        return -1;
    const QDate date(st.ui_wyear, st.ui_wmonth, st.ui_wday);
    const QTime time(st.ui_whour, st.ui_wminute, st.ui_wsecond, st.ui_wmilliseconds);
    // Both parts are checked before either output is written, so a bad time cannot leave a new
    // date beside an old time.
    if (!date.isValid() || !time.isValid())
        return -1;
    ad_filedate = date;
    at_filetime = time;
    return 1;
}

std::optional<QDateTime> unv_long::of_convertsystemtimetopb(s_systemtime astr_systemtime,
                                                            int16_t ai_defaultyear) const {
    return datetime_of_system_time(astr_systemtime, ai_defaultyear);
}

}  // namespace tarnvik
