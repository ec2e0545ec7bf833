#pragma once

// The real source editor opened by View Source on lines that hold
// right-to-left text, and what the tests of those lines read from its
// pictures: where a word, the caret or a colour is drawn on a line.

#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "editor/editor_openers.h"
#include "editor/mixed_line_ink.h"
#include "editor/scilexer_probe.h"
#include "editor/w_lib_notepad.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "views/library_view_harness.h"

namespace tarnvik::mixed_lines {

using sci = QsciScintillaBase;
using test::ink;
using test::position_of;
using test::send;
using test::settle;
using test::text_of;

inline const QString greeting = QStringLiteral(u"سلام عليكم");
inline const QString welcome = QStringLiteral(u"مرحبا");
inline const QString shalom = QStringLiteral(u"שלום עולם");

// The source's lines: comments, strings and code that mix directions, a
// Latin line for the colours the component itself draws, and a long comment
// that begins right to left.
inline const QString arabic_comment = QStringLiteral("// ") + greeting +
                                      QStringLiteral(" office flow affine ") + welcome +
                                      QStringLiteral(" fluffy file");
inline const QString hebrew_string =
    QStringLiteral("string ls_he = \"") + shalom + QStringLiteral(" office\"");
inline const QString code_and_comment =
    QStringLiteral("ls_x = \"office\" // ") + welcome + QStringLiteral(" fluffy");
inline const QString latin_line = QStringLiteral("string ls_latin = \"office\"");

inline QString long_comment() {
    QStringList words{QStringLiteral("//"), greeting};
    for (int n = 0; n < 150; ++n)
        words << QStringLiteral("w%1").arg(n);
    words << QStringLiteral("fluffy file end");
    return words.join(QLatin1Char(' '));
}

// A colour as the component keeps it, 0xBBGGRR.
inline QColor from_bgr(long bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The rows of a line in the viewport: its top, and its height less the last
// row, which the next line's marks may reach.
struct band {
    int top = 0;
    int height = 0;
    int middle() const { return top + height / 2; }
};

inline band band_of(const u_scilexer& editor, long line) {
    return {
        static_cast<int>(
            send(editor, sci::SCI_POINTYFROMPOSITION, 0,
                 send(editor, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)))),
        static_cast<int>(send(editor, sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line))) - 1};
}

inline QImage shot(u_scilexer& editor) {
    settle();
    return editor.viewport()->grab().toImage();
}

// The columns of a band where two pictures differ, and how many pixels.
struct columns {
    int left = -1;
    int right = -1;  // the last column
    int pixels = 0;
    bool found() const { return left >= 0; }
    int middle() const { return (left + right) / 2; }
};

inline columns differing(const QImage& a, const QImage& b, const band& rows) {
    columns found;
    for (int y = rows.top; y < rows.top + rows.height && y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            ++found.pixels;
            found.left = found.left < 0 ? x : std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

// Where the `n`-th `word` of the text is drawn: the columns whose ink goes
// when the word's letters become blanks (the font is of one width, so
// nothing else moves). The caret is drawn without width meanwhile.
inline columns drawn_at(u_scilexer& editor, const QString& word, int n = 0) {
    const long at = position_of(editor, word, n);
    const long line = send(editor, sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
    const long caret_width = send(editor, sci::SCI_GETCARETWIDTH);
    send(editor, sci::SCI_SETCARETWIDTH, 0);
    const QString text = text_of(editor);
    const QImage before = shot(editor);
    const QByteArray blanks(word.toUtf8().size(), ' ');
    send(editor, sci::SCI_BEGINUNDOACTION);
    send(editor, sci::SCI_SETTARGETSTART, static_cast<unsigned long>(at));
    send(editor, sci::SCI_SETTARGETEND, static_cast<unsigned long>(at + blanks.size()));
    editor.SendScintilla(sci::SCI_REPLACETARGET, static_cast<unsigned long>(blanks.size()),
                         blanks.constData());
    send(editor, sci::SCI_ENDUNDOACTION);
    const QImage after = shot(editor);
    send(editor, sci::SCI_UNDO);
    send(editor, sci::SCI_SETCARETWIDTH, static_cast<unsigned long>(caret_width));
    settle();
    EXPECT_EQ(text_of(editor), text);
    return differing(before, after, band_of(editor, line));
}

// The columns of the caret on `line`: where the picture with a caret two
// pixels wide differs from one without a caret.
inline columns caret_drawn(u_scilexer& editor, long line) {
    const long caret_width = send(editor, sci::SCI_GETCARETWIDTH);
    send(editor, sci::SCI_SETCARETWIDTH, 2);
    const QImage with = shot(editor);
    send(editor, sci::SCI_SETCARETWIDTH, 0);
    const QImage without = shot(editor);
    send(editor, sci::SCI_SETCARETWIDTH, static_cast<unsigned long>(caret_width));
    return differing(with, without, band_of(editor, line));
}

// The pixels of `line`'s band in `colour`, and their columns.
inline columns in_colour(const QImage& image, const band& rows, QColor colour) {
    columns found;
    for (int y = rows.top; y < rows.top + rows.height && y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != colour.rgb())
                continue;
            ++found.pixels;
            found.left = found.left < 0 ? x : std::min(found.left, x);
            found.right = std::max(found.right, x);
        }
    }
    return found;
}

// The mean colour of the inked pixels between columns `from` and `to` of a
// band.
inline QColor ink_colour(const QImage& image, const band& rows, const columns& where) {
    long red = 0;
    long green = 0;
    long blue = 0;
    long count = 0;
    for (int y = rows.top; y < rows.top + rows.height; ++y) {
        for (int x = where.left; x <= where.right; ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (ink(pixel) < 160)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    if (count == 0)
        return {};
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                  static_cast<int>(blue / count));
}

inline int colour_distance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

inline long line_of(const u_scilexer& editor, const QString& word, int n = 0) {
    return send(editor, sci::SCI_LINEFROMPOSITION,
                static_cast<unsigned long>(position_of(editor, word, n)));
}

class mixed_direction_runs_test : public test::library_view_harness {
protected:
    mixed_direction_runs_test() { register_editor_openers(true); }
    ~mixed_direction_runs_test() override {
        sheet_openers::set(sheet_kind::editor, nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
    }

    // Opens the source of the lines in the real editor, with the focus, its
    // caret steady.
    u_scilexer* open_source() {
        library_writer writer(library_form::unicode);
        const QString source = QStringLiteral("forward\r\nend forward\r\n") + arabic_comment +
                               QStringLiteral("\r\n") + hebrew_string + QStringLiteral("\r\n") +
                               code_and_comment + QStringLiteral("\r\n") + latin_line +
                               QStringLiteral("\r\n") + long_comment() + QStringLiteral("\r\n");
        writer.add_entry({QStringLiteral("w_mixed.srw"), source_data(library_form::unicode, source),
                          QString(), 1330716950});
        w_s_library_dump* list_sheet = open(write(QStringLiteral("mixed.pbl"), writer.build()));
        if (list_sheet == nullptr)
            return nullptr;
        choose(*list_sheet->dw_lib_blocks, 1, QStringLiteral("&View Source..."));
        auto* sheet = qobject_cast<w_lib_notepad*>(frame->get_active_sheet());
        if (sheet == nullptr)
            return nullptr;
        u_scilexer& editor = *sheet->uo_editor;
        send(editor, sci::SCI_SETCARETPERIOD, 0);
        frame->show();
        if (!test::make_active(*frame))
            return nullptr;
        editor.setFocus();
        settle();
        return &editor;
    }
};

}  // namespace tarnvik::mixed_lines
