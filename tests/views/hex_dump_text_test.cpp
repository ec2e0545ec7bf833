/*
 * Checks how a run of bytes is laid out as three parallel texts (row offsets, hex digits and
 * characters), sixteen bytes to a row, and where each byte lands in them. The tests build their
 * bytes with small helpers, render them with an offset for the first byte, and split the texts
 * back into lines to compare them row by row. They share no state, so each can run alone. The last
 * one ties the pane positions to the same layout: a change of row width or grouping must reach
 * both the rendering and the positions.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>

#include "views/hex_dump_text.h"

namespace tarnvik {

namespace {

// Takes int so that values above 0x7F, and a test case's int variable, can stand in the braces; as
// a list of char they could be refused as narrowing.
QByteArray bytes_from(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes.append(static_cast<char>(v));
    return bytes;
}

// Bytes 0, 1, 2, ... wrapping at 256.
QByteArray counting(qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i & 0xFF);
    return bytes;
}

QStringList lines(const QString& text) {
    // Splitting an empty string gives one empty line, not none; without this check an empty dump
    // would count as one row.
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace

TEST(hex_dump_text, a_block_gives_thirty_two_rows_labelled_from_its_offset) {
    QByteArray block = counting(512);
    // Eight bytes replace eight, so the block stays 512 long and byte 8 onwards still counts 08,
    // 09, and so on.
    block.replace(0, 8, bytes_from({0x44, 0x41, 0x54, 0x2A, 0x00, 0x00, 0x01, 0x00}));
    const hex_dump_text text = render_hex_rows(block, 0x600);

    const QStringList offsets = lines(text.offsets);
    const QStringList hex = lines(text.hex);
    const QStringList chars = lines(text.chars);
    ASSERT_EQ(offsets.size(), 32);
    ASSERT_EQ(hex.size(), 32);
    ASSERT_EQ(chars.size(), 32);
    EXPECT_EQ(offsets.front(), "00000600");
    // 512 bytes are 32 rows, and the last starts 31 rows on: 0x600 + 31 * 0x10 = 0x7F0.
    EXPECT_EQ(offsets.back(), "000007F0");
    // The bytes in file order, never as little-endian numbers.
    EXPECT_EQ(hex.front(), "4441542A 00000100 08090A0B 0C0D0E0F");
    // 00 00 01 00 are controls shown as blanks, so they still take four places.
    EXPECT_EQ(chars.front().left(8), "DAT*    ");
    EXPECT_EQ(hex.back(), "F0F1F2F3 F4F5F6F7 F8F9FAFB FCFDFEFF");
    // 32 digits and the three blanks between the groups of four bytes; no blank ends the line.
    for (const QString& line : hex)
        EXPECT_EQ(line.size(), 35);
    for (const QString& line : chars)
        EXPECT_EQ(line.size(), 16);
}

TEST(hex_dump_text, a_partial_last_row_shows_the_bytes_that_exist) {
    struct Case {
        qsizetype size;
        QStringList offsets;
        QString last_hex;
        qsizetype last_chars;
    };
    const Case cases[] = {
        {0, {}, QString(), 0},  // nothing: three empty texts
        {1, {"00000010"}, "00", 1},
        {5, {"00000010"}, "00010203 04", 5},
        {16, {"00000010"}, "00010203 04050607 08090A0B 0C0D0E0F", 16},
        // 40 bytes: two whole rows and the last 8 bytes
        {40, {"00000010", "00000020", "00000030"}, "20212223 24252627", 8},
        {100,
         {"00000010", "00000020", "00000030", "00000040", "00000050", "00000060", "00000070"},
         "60616263",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // A start of 0x10 keeps labels and byte values apart: of 40 bytes the last row begins with
        // byte 0x20 but is labelled 0x10 + 0x20 = 00000030.
        const hex_dump_text text = render_hex_rows(counting(c.size), 0x10);
        EXPECT_EQ(lines(text.offsets), c.offsets);
        const QStringList hex = lines(text.hex);
        const QStringList chars = lines(text.chars);
        ASSERT_EQ(hex.size(), c.offsets.size());
        ASSERT_EQ(chars.size(), c.offsets.size());
        // With no rows there is no last line, and back() on an empty list is undefined; the texts
        // themselves must be empty here, without even a line break.
        if (c.offsets.isEmpty()) {
            EXPECT_TRUE(text.hex.isEmpty());
            EXPECT_TRUE(text.chars.isEmpty());
            continue;
        }
        EXPECT_EQ(hex.back(), c.last_hex);
        EXPECT_EQ(chars.back().size(), c.last_chars);
    }
}

TEST(hex_dump_text, characters_keep_one_position_a_byte) {
    const QChar dot(0x00B7);
    struct Case {
        int byte;
        QChar shown;
    };
    const Case cases[] = {
        {0x00, u' '},          {0x0A, u' '},          {0x0D, u' '},
        {0x14, u' '},                        // controls up to 0x14: a blank
        {0x15, dot},           {0x1F, dot},  // the other controls: a dot
        {0x20, u' '},          {0x41, u'A'},          {0x7E, u'~'},
        {0x7F, dot},           {0x80, QChar(0x20AC)},  // Windows-1252: the euro sign
        {0x81, dot},           {0x8D, dot},           {0x8F, dot},
        {0x90, dot},           {0x9D, dot},  // undefined
        {0x9C, QChar(0x0153)}, {0xA0, QChar(0x00A0)}, {0xE9, QChar(0x00E9)},
        {0xFF, QChar(0x00FF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.byte);
        const hex_dump_text text = render_hex_rows(bytes_from({c.byte}), 0);
        ASSERT_EQ(text.chars.size(), 1);
        EXPECT_EQ(text.chars.front(), c.shown);
        // The digits give the byte's true value even where the character is only a blank or a dot.
        EXPECT_EQ(text.hex, QString::asprintf("%02X", c.byte));
    }
    // No byte turns into a line break: a row of all 256 values keeps 16 lines.
    const hex_dump_text all = render_hex_rows(counting(256), 0);
    EXPECT_EQ(lines(all.chars).size(), 16);
    for (const QString& line : lines(all.chars))
        EXPECT_EQ(line.size(), 16);
}

TEST(hex_dump_text, offsets_have_eight_digits_and_more_from_4_gib) {
    struct Case {
        int64_t first;
        QStringList offsets;
    };
    const Case cases[] = {
        {0, {"00000000", "00000010"}},
        {0xFFFFFFE0LL, {"FFFFFFE0", "FFFFFFF0"}},
        {0xFFFFFFF0LL, {"FFFFFFF0", "100000000"}},
        {0x123456789ALL, {"123456789A", "12345678AA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // 32 bytes make two rows, so a case can cross 4 GiB between them: 0xFFFFFFF0 + 0x10 needs
        // a ninth digit, which must not be cut off.
        EXPECT_EQ(lines(render_hex_rows(counting(32), c.first).offsets), c.offsets);
    }
}

TEST(hex_dump_text, pane_positions_find_each_byte_in_the_texts) {
    // The texts count a line break as one position, as the panes do: every
    // byte's digits and character stand where the row layout puts them.
    QByteArray block = counting(512);
    block[0] = 'D';
    const hex_dump_text text = render_hex_rows(block, 0);
    const QString chars = dump_characters(block);
    for (qsizetype b = 0; b < block.size(); ++b) {
        SCOPED_TRACE(b);
        const qsizetype row = b / 16;
        const qsizetype k = b % 16;
        // A hex line is 35 characters and its break, hence 36; a group is 8 digits and a blank,
        // hence 9. Byte 21 is row 1, k 5: 36 + 9 + 2 = 47, and in the characters 17 + 5 = 22.
        EXPECT_EQ(hex_pane_position(b), 36 * row + 9 * (k / 4) + 2 * (k % 4));
        EXPECT_EQ(char_pane_position(b), 17 * row + k);
        // Through uint8_t, since a signed char of 0x80 or more would widen to a negative int and
        // print eight digits.
        EXPECT_EQ(text.hex.mid(hex_pane_position(b), 2),
                  QString::asprintf("%02X", static_cast<uint8_t>(block[b])));
        EXPECT_EQ(text.chars.at(char_pane_position(b)), chars.at(b));
    }
}

}  // namespace tarnvik
