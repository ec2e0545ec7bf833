#include "base/text_codec.h"

#include <array>

namespace tarnvik {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; every other byte is the Unicode character
// of the same number. The five bytes that Windows-1252 leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) become the C1 control characters of the same number
// (U+0081 ...), as Windows' own conversion does, so no byte is lost and
// encoding gives them back.
constexpr std::array<char16_t, 32> high_table = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t ansi_to_unicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return high_table[byte - 0x80];
    return byte;
}

char unicode_to_ansi(char16_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (std::size_t i = 0; i < high_table.size(); ++i) {
        if (high_table[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

// The decoders, which end at the first zero character when `stop_at_zero`
// is set and otherwise keep it as a character.
QString decode_ansi_until(QByteArrayView bytes, bool stop_at_zero) {
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        if (b == 0 && stop_at_zero)
            break;
        text.append(QChar(ansi_to_unicode(static_cast<unsigned char>(b))));
    }
    return text;
}

// The UTF-16 decoder of either byte order: `low` is the offset, 0 or 1, of
// each unit's low byte.
QString decode_utf16_until(QByteArrayView bytes, int low, bool stop_at_zero) {
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit =
            static_cast<char16_t>(static_cast<unsigned char>(bytes[i + low]) |
                                  (static_cast<unsigned char>(bytes[i + 1 - low]) << 8));
        if (unit == 0 && stop_at_zero)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QString decode_utf16le_until(QByteArrayView bytes, bool stop_at_zero) {
    return decode_utf16_until(bytes, 0, stop_at_zero);
}

QByteArray encode_utf16(QStringView text, bool big_endian) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (const QChar c : text) {
        const auto low = static_cast<char>(c.unicode() & 0xFF);
        const auto high = static_cast<char>(c.unicode() >> 8);
        bytes.append(big_endian ? high : low);
        bytes.append(big_endian ? low : high);
    }
    return bytes;
}

}  // namespace

int char_width(encoding form) {
    return form == encoding::utf16le ? 2 : 1;
}

QString decode_ansi(QByteArrayView bytes) {
    return decode_ansi_until(bytes, true);
}

QString decode_utf16le(QByteArrayView bytes) {
    return decode_utf16le_until(bytes, true);
}

QString decode_text(QByteArrayView bytes, encoding form) {
    return form == encoding::utf16le ? decode_utf16le(bytes) : decode_ansi(bytes);
}

QString decode_whole_text(QByteArrayView bytes, encoding form) {
    return form == encoding::utf16le ? decode_utf16le_until(bytes, false)
                                     : decode_ansi_until(bytes, false);
}

QByteArray encode_ansi(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(unicode_to_ansi(c.unicode()));
    return bytes;
}

QByteArray encode_utf16le(QStringView text) {
    return encode_utf16(text, false);
}

QByteArray encode_text(QStringView text, encoding form) {
    return form == encoding::utf16le ? encode_utf16le(text) : encode_ansi(text);
}

QString decode_whole_utf16be(QByteArrayView bytes) {
    return decode_utf16_until(bytes, 1, false);
}

QByteArray encode_utf16be(QStringView text) {
    return encode_utf16(text, true);
}

}  // namespace tarnvik
