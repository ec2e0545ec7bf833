#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>

namespace tarnvik {

// The three texts of a run of dump rows, one line per 16 bytes: the row's
// offset in hexadecimal, the row's bytes as four groups of eight hexadecimal
// digits in file order (two digits a byte, one blank between groups) and the
// row's bytes as characters. A last row of fewer than 16 bytes shows only the
// bytes it has, at the columns a whole row gives them, so that a byte's
// position in each pane never depends on the length of the run.
//
// Lines are joined by one "\n", which the panes count as one position, as
// they count a CR LF: a row r starts at 9 r (offsets, for eight digits),
// 36 r (hexadecimal) and 17 r (characters) of the pane's whole text.
struct hex_dump_text {
    QString offsets;
    QString hex;
    QString chars;
};

// Bytes per dump row, and the widths of a whole row's line in each pane
// without the line break.
inline constexpr int64_t dump_row_bytes = 16;
inline constexpr int64_t dump_hex_line = 35;
inline constexpr int64_t dump_char_line = 16;

// The rows of `bytes`, the first one labelled `first_offset`, each further row
// 16 more. An empty run gives three empty texts.
hex_dump_text render_hex_rows(QByteArrayView bytes, int64_t first_offset);

// A byte as the character pane shows it: bytes 0x80 to 0xFF through the
// Windows-1252 table; 0x00 to 0x14 as a blank; 0x15 to 0x1F, 0x7F and the
// table's undefined bytes as a middle dot, one character that is never a
// line separator, so that the pane keeps one position per byte.
QString dump_characters(QByteArrayView bytes);

// Where byte `at` of the run stands in the character pane and where its first
// hexadecimal digit stands in the hex pane (its second follows it): positions
// in the pane's whole text, a line break counting one.
constexpr int64_t char_pane_position(int64_t at) {
    return (dump_char_line + 1) * (at / dump_row_bytes) + at % dump_row_bytes;
}
constexpr int64_t hex_pane_position(int64_t at) {
    const int64_t in_row = at % dump_row_bytes;
    return (dump_hex_line + 1) * (at / dump_row_bytes) + 9 * (in_row / 4) + 2 * (in_row % 4);
}

}  // namespace tarnvik
