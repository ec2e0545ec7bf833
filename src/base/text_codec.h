#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tarnvik {

// The two text forms of library files: the ANSI code page, one byte per
// character, and UTF-16 little-endian, two bytes per character.
enum class encoding { ansi, utf16le };

// Bytes per character: 1 for ANSI, 2 for UTF-16LE.
int char_width(encoding form);

// ANSI text is Windows-1252, decoded with a table of our own so that no ICU
// or system code page is involved. Decoding ends at the first zero byte.
QString decode_ansi(QByteArrayView bytes);
// UTF-16LE text; decoding ends at the first zero code unit (two zero bytes at
// an even distance from the start). An odd last byte is not a character.
QString decode_utf16le(QByteArrayView bytes);
QString decode_text(QByteArrayView bytes, encoding form);
// Every character of the bytes, zero characters included: for a text that
// must come back whole, such as a source that holds a zero.
QString decode_whole_text(QByteArrayView bytes, encoding form);

// The reverse, without a terminating zero. A character that Windows-1252
// cannot hold becomes "?".
QByteArray encode_ansi(QStringView text);
QByteArray encode_utf16le(QStringView text);
QByteArray encode_text(QStringView text, encoding form);

// UTF-16 big-endian, the byte order that the mark FE FF names in a text file:
// every code unit, zero units included; an odd last byte is not a character.
// No library holds it, so it is no `encoding`.
QString decode_whole_utf16be(QByteArrayView bytes);
QByteArray encode_utf16be(QStringView text);

}  // namespace tarnvik
