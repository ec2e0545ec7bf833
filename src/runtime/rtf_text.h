#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>
#include <vector>

namespace tarnvik {

// The rich text that the rich-text control takes in and gives out as RTF, as
// a model of runs: text with one character format each. Only what the
// control shows is kept: plain text and paragraphs, text and background
// colour, bold, italic, underline, strike-out, face and size. Nothing here
// knows a widget, so the reader can be fed anything on its own.

// Character format of a run. Colours are the run time's numbers (red + 256
// green + 65536 blue); an absent colour is the automatic text colour or no
// background.
struct rtf_format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    std::optional<int32_t> color;
    std::optional<int32_t> background;
    QString face;             // empty: the reader's default face
    int32_t half_points = 0;  // font size in half points; 0: the reader's default

    bool operator==(const rtf_format&) const = default;
};

// Text in one format. "\n" ends a paragraph; U+2028 is a line break inside
// one.
struct rtf_run {
    QString text;
    rtf_format format;

    bool operator==(const rtf_run&) const = default;
};

struct rtf_document {
    // Adjacent runs never share a format and no run is empty.
    std::vector<rtf_run> runs;

    // Appends text in a format, joining it to the last run when the format is
    // the same.
    void append(QStringView text, const rtf_format& format);
    QString plain_text() const;

    bool operator==(const rtf_document&) const = default;
};

// Groups nest at most this deep; deeper input is refused.
inline constexpr int rtf_max_depth = 256;

// Whether a text is meant as RTF: it starts with "{\rtf".
bool rtf_is_rtf(QStringView text);

// Reads an RTF text: one group starting "{\rtf", only white space after it.
// Understood: \par, \line, \tab and the named punctuation characters;
// \fonttbl with \f and \fs; \colortbl with \cf, \highlight, \cb and \chcbpat;
// \b, \i, \ul (and the other underline kinds), \ulnone, \strike, \striked,
// \plain; escapes \\ \{ \}, \'hh (Windows-1252), \uN with \ucN; \binN.
// Ignorable destinations ({\* ...}) and the destinations that hold no shown
// text (style sheet, document information, pictures, objects, headers ...)
// are skipped whole; other unknown control words are ignored.
//
// Refused with a message in `error` (and no document): a text not starting
// "{\rtf", unbalanced braces, a control word cut off by the end, a control
// word longer than 32 letters, a number of more than 10 digits or outside 32
// bits, \' without two hex digits, groups nested deeper than rtf_max_depth,
// anything but white space after the document. Time is linear in the text.
std::optional<rtf_document> rtf_read(QStringView text, QString* error = nullptr);

// Writes a document as RichEdit wrote RTF: "{\rtf1\ansi\ansicpg1252\deff0",
// a font table of the faces used, a colour table of the colours used whose
// first entry is the empty automatic one ("{\colortbl ;\red255\green0\blue0;}")
// when any colour is used, then the runs. Reading the result gives the same
// document back.
QString rtf_write(const rtf_document& document);

// The rewrite of a written colour table that turns its empty automatic first
// entry into explicit black when more entries follow: the first occurrence of
// "{\colortbl ;\" becomes "{\colortbl\red0\green0\blue0;\". The entries
// behind it keep their numbers; a table of only the empty entry, a text
// without a table and any later occurrence stay as they are.
QString rtf_black_first_colour(QString rtf);

}  // namespace tarnvik
