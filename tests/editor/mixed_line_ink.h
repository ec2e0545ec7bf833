#pragma once

// The pixels of a line of an edit window against those of the same text
// behind "//" (or another prefix) on the line below it: a line comment, or a
// line whose first strong letter is the prefix's, which the component draws
// whole.

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <limits>

#include "support/settle.h"

namespace tarnvik::test {

// How much ink a pixel holds over the white page, whatever its text's colour:
// how far its darkest channel falls below white.
inline int ink(QRgb pixel) {
    return 255 - std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

// How line `line` of the editor is drawn against line `comment`, which holds
// "//" and the same text (one comment, drawn whole), after the event loop has
// turned, left of `right` in the line's pixels: the pixels of ink in the
// comment behind its "//", the pixels inked in one of the two with no ink in
// the other within one pixel across, and the right edge of the comment's ink
// as it would stand in the line. The comment's letters stand a fraction of a
// pixel apart from the line's, so they are smoothed otherwise; and ink is
// read whatever the colour, since a comment has a colour of its own.
struct ink_match {
    int inked = 0;
    int unmatched = 0;
    int right = 0;
};

// How the two lines are set: the text stands behind `prefix` on the line
// below and behind `own_prefix` on the line itself; the caret stands apart
// from both, or at the line's start.
struct twin_lines {
    QString prefix = QStringLiteral("//");
    QString own_prefix;
    bool caret_on_line = false;
};

inline ink_match match_behind_slashes(QsciScintillaBase& editor, int line, int comment,
                                      int right = std::numeric_limits<int>::max(),
                                      const twin_lines& twins = {}) {
    const bool caret_on_line = twins.caret_on_line;
    // The caret stands apart from both lines, or at the line's start, drawn
    // with no width (its own ink is no letter's).
    if (caret_on_line) {
        editor.SendScintilla(QsciScintillaBase::SCI_SETCARETWIDTH, 0UL);
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                             editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    } else {
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    }
    settle();
    const QImage image = editor.viewport()->grab().toImage();
    const auto top = [&](int n) {
        return static_cast<int>(
            editor.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                 editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, n)));
    };
    const int line_top = top(line);
    const int comment_top = top(comment);
    const int left = static_cast<int>(
        editor.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL,
                             editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line)));
    // The line's rows but its last, which the line-end marks of the line
    // below reach into.
    const int height =
        static_cast<int>(editor.SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, line)) - 1;
    // The width of the prefix in the comment's font.
    const unsigned long style = static_cast<unsigned long>(editor.SendScintilla(
        QsciScintillaBase::SCI_GETSTYLEAT,
        editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, comment)));
    QByteArray family(256, '\0');
    editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, family.data());
    QFont font(QString::fromUtf8(family.constData()));
    font.setPointSizeF(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZEFRACTIONAL, style) /
                       100.0);
    const auto width_of = [&](const QString& text) {
        return static_cast<int>(
            std::lround(QFontMetricsF(font, editor.viewport()).horizontalAdvance(text)));
    };
    const int own = width_of(twins.own_prefix);
    const int slashes = width_of(twins.prefix) - own;
    const auto inked_near = [&](int x, int y, int threshold) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (x + dx >= 0 && x + dx < image.width() && ink(image.pixel(x + dx, y)) >= threshold)
                return true;
        }
        return false;
    };
    ink_match match;
    for (int y = 0; y < height; ++y) {
        for (int x = left + own; x + slashes < image.width() && x < right; ++x) {
            const bool drawn = ink(image.pixel(x, line_top + y)) >= 128;
            const bool expected = ink(image.pixel(x + slashes, comment_top + y)) >= 128;
            match.inked += expected ? 1 : 0;
            if (expected)
                match.right = std::max(match.right, x + 1);
            if (drawn && !inked_near(x + slashes, comment_top + y, 64))
                ++match.unmatched;
            if (expected && !inked_near(x, line_top + y, 64))
                ++match.unmatched;
        }
    }
    return match;
}

}  // namespace tarnvik::test
