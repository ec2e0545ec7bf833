#include <gtest/gtest.h>

#include "base/text_codec.h"

namespace tarnvik {

TEST(text_codec, ansi_is_windows_1252_with_its_undefined_bytes_kept) {
    struct Case {
        unsigned char byte;
        char16_t expected;
    };
    const Case cases[] = {
        {0x41, u'A'},
        {0x80, 0x20AC},
        {0x8A, 0x0160},
        {0x92, 0x2019},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xE9, 0x00E9},
        {0xFF, 0x00FF},
        // the five bytes the code page leaves undefined become C1 controls
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.byte));
        const char byte = static_cast<char>(c.byte);
        EXPECT_EQ(decode_ansi(QByteArrayView(&byte, 1)), QString(QChar(c.expected)));
    }
}

TEST(text_codec, every_ansi_byte_survives_decoding_and_encoding) {
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = decode_ansi(all);
    EXPECT_EQ(text.size(), 255);
    EXPECT_EQ(encode_ansi(text), all);
    EXPECT_EQ(encode_ansi(u"\u4E2D\u00E9"), QByteArray("?\xE9"));  // not in the code page
}

TEST(text_codec, decoding_ends_at_the_first_nul) {
    EXPECT_EQ(decode_ansi(QByteArray("ab\0cd", 5)), "ab");
    EXPECT_EQ(decode_ansi(QByteArray()), "");
    EXPECT_EQ(decode_utf16le(QByteArray("a\0b\0\0\0c\0", 8)), "ab");
    // A zero byte inside a character does not end the text, and an odd last
    // byte is no character.
    EXPECT_EQ(decode_utf16le(QByteArray("\0\x01"
                                        "a",
                                        3)),
              QString(QChar(0x0100)));
    EXPECT_EQ(decode_text(QByteArray("x\0y\0", 4), encoding::utf16le), "xy");
    EXPECT_EQ(decode_text(QByteArray("x\0y\0", 4), encoding::ansi), "x");
}

TEST(text_codec, whole_decoding_keeps_zero_characters) {
    EXPECT_EQ(decode_whole_text(QByteArray("ab\0\x80", 4), encoding::ansi),
              QStringLiteral("ab") + QChar(0) + QChar(0x20AC));
    EXPECT_EQ(decode_whole_text(QByteArray("a\0\0\0b\0c", 7), encoding::utf16le),
              QStringLiteral("a") + QChar(0) + QChar(u'b'));  // the odd last byte is no character
    EXPECT_EQ(decode_whole_text(QByteArray(), encoding::utf16le), "");
}

TEST(text_codec, utf16le_round_trip_and_widths) {
    const QString text = QStringLiteral("w_main\u00E9\u20AC");
    const QByteArray bytes = encode_utf16le(text);
    EXPECT_EQ(bytes.size(), text.size() * 2);
    EXPECT_EQ(bytes.left(2), QByteArray("w\0", 2));
    EXPECT_EQ(decode_utf16le(bytes), text);
    EXPECT_EQ(encode_text(text, encoding::ansi), encode_ansi(text));
    EXPECT_EQ(char_width(encoding::ansi), 1);
    EXPECT_EQ(char_width(encoding::utf16le), 2);
}

// Big-endian UTF-16 puts each unit's high byte first: "A" is 00 41, the euro
// sign (U+20AC) 20 AC, and a character beyond the first plane two units.
TEST(text_codec, utf16be_puts_the_high_byte_first_and_keeps_every_unit) {
    const QString text = QStringLiteral("A\u20AC") + QChar(0) + QStringLiteral("\U0001F600");
    const QByteArray bytes("\x00\x41\x20\xAC\x00\x00\xD8\x3D\xDE\x00", 10);
    EXPECT_EQ(encode_utf16be(text), bytes);
    EXPECT_EQ(decode_whole_utf16be(bytes), text);
    EXPECT_EQ(decode_whole_utf16be(bytes + '\x41'), text);  // an odd last byte is no character
    EXPECT_EQ(decode_whole_utf16be(QByteArray()), "");
    EXPECT_EQ(encode_utf16le(text), QByteArray("\x41\x00\xAC\x20\x00\x00\x3D\xD8\x00\xDE", 10));
}

}  // namespace tarnvik
