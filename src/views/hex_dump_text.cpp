/*
 * Turns a run of bytes into the three texts of a dump. render_hex_rows has dump_characters decode
 * the whole run once and then cuts the result by byte index, which needs exactly one character for
 * each byte. Line breaks stand between rows only, with none after the last.
 */
#include "hex_dump_text.h"

#include <algorithm>

#include "base/text_codec.h"
#include "views/hex_offset_text.h"

namespace tarnvik {

namespace {

constexpr char16_t hex_digits[] = u"0123456789ABCDEF";
constexpr char16_t middle_dot = u'\u00B7';

}  // namespace

QString dump_characters(QByteArrayView bytes) {
    QString text = decode_whole_text(bytes, encoding::ansi);
    for (QChar& c : text) {
        const char16_t code = c.unicode();
        // Tab, line feed and carriage return fall in this range; left in, they would break the
        // lines of the pane.
        if (code < 0x15)
            c = QChar(u' ');
        else if (code < 0x20 || (code >= 0x7F && code < 0xA0))
            // What decoding leaves below 0xA0 is a control: 0x7F and the C1
            // codes the table gives its undefined bytes.
            c = QChar(middle_dot);
    }
    return text;
}

hex_dump_text render_hex_rows(QByteArrayView bytes, int64_t first_offset) {
    hex_dump_text text;
    const qsizetype size = bytes.size();
    // Rounded up: 33 bytes give 48 / 16 = 3 rows, the last with one byte.
    const qsizetype rows = (size + dump_row_bytes - 1) / dump_row_bytes;
    if (rows == 0)
        return text;
    text.offsets.reserve(rows * 9);
    text.hex.reserve(rows * (dump_hex_line + 1));
    text.chars.reserve(rows * (dump_char_line + 1));
    const QString chars = dump_characters(bytes);
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype start = row * dump_row_bytes;
        const qsizetype end = std::min<qsizetype>(start + dump_row_bytes, size);
        if (row > 0) {
            text.offsets.append(u'\n');
            text.hex.append(u'\n');
            text.chars.append(u'\n');
        }
        text.offsets.append(hex_offset_text(first_offset + start));
        for (qsizetype at = start; at < end; ++at) {
            // A blank before bytes 4, 8 and 12 makes a whole row 32 digits and 3 blanks, the 35 of
            // dump_hex_line.
            if (at > start && (at - start) % 4 == 0)
                text.hex.append(u' ');
            const auto byte = static_cast<uint8_t>(bytes[at]);
            text.hex.append(QChar(hex_digits[byte >> 4]));
            text.hex.append(QChar(hex_digits[byte & 0xF]));
        }
        text.chars.append(QStringView(chars).mid(start, end - start));
    }
    return text;
}

}  // namespace tarnvik
