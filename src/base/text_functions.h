#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace tarnvik {

// The run time's text primitives, with 1-based positions counted in UTF-16
// characters. Comparisons are exact (case-sensitive).

// The smallest position at or after `start` at which `search` occurs in
// `text`; 0 when there is none, when `start` lies past the end, or when
// `search` is empty. A start below 1 counts as 1.
qsizetype pos(QStringView text, QStringView search, qsizetype start = 1);
// The position of the last occurrence of `search` in `text`; 0 when none or
// when `search` is empty.
qsizetype last_pos(QStringView text, QStringView search);

// Up to n characters from the 1-based position `start`: fewer where the text
// ends; the empty text when `start` is below 1 or past the end, or n below 1.
QString mid(QStringView text, qsizetype start, qsizetype n);
// All characters from `start` to the end.
QString mid(QStringView text, qsizetype start);
// The first or last n characters; all of them when n is at least the length,
// none when n is below 1.
QString left(QStringView text, qsizetype n);
QString right(QStringView text, qsizetype n);
// `text` with the n characters at `start` replaced by `with`.
QString replace(QStringView text, qsizetype start, qsizetype n, QStringView with);

// Each character mapped to its upper-case form, one character for one, so
// that positions in the copy are positions in `text` ("ß" stays "ß").
QString upper(QStringView text);
// The run time's WordCap: the first letter of every word upper case, its
// other letters lower case. A word is a run of letters and digits, so a digit
// does not start a new word ("4TH" becomes "4th"); every other character
// separates words and stays as it is.
QString wordcap(QStringView text);
// The text without its leading and trailing blanks.
QString trim(QStringView text);

// The run time's Integer and Long of a text: its number when the text, less
// surrounding blanks, is a whole number of that size (16 or 32 bits), else 0.
int16_t integer_of(QStringView text);
int32_t long_of(QStringView text);

}  // namespace tarnvik
