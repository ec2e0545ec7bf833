#pragma once

#include <QObject>
#include <QRect>
#include <cstdint>

#include "views/hex_dump_text.h"

class QLineEdit;
class QScrollBar;

namespace tarnvik {

class ucst_ms_rte;

// The three panes of a dump window, side by side: the offsets (maroon), the
// hexadecimal groups (the window text colour) and the characters (navy), all
// on white in the fixed-pitch face, and the window's one scroll bar, right of
// the character pane, that moves all three.
//
// The panes are read-only: the caret moves and text is selected and copied,
// no key changes them, and Tab and Shift+Tab move the focus on to the next
// or previous control.
//
// The panes do not wrap and show no scroll bar of their own: they are made
// with a horizontal bar, which is what keeps a line whole, and that bar is
// then switched off. They are filled only after they were made, so that a
// text is never taken for RTF.
//
// How the scroll bar moves the panes is the window's choice:
//  - follow_text: the panes hold the whole text; the bar scrolls them
//    together and follows them when the caret scrolls one;
//  - paged: the panes hold only the rows in view and the window fills them
//    from its data as the bar moves (its range and steps are the window's);
//    the wheel and the Page keys over a pane move the bar.
class dump_panes : public QObject {
    Q_OBJECT
public:
    enum class scrolling { follow_text, paged };

    // The panes in `parent` at the given places in window units.
    dump_panes(QWidget& parent, const QRect& offset_units, const QRect& hex_units,
               const QRect& char_units, scrolling how);

    // The field behind the panes, "sle_dummy" at `units` in window units
    // widened by the bar: their white with a sunken border, so that the three
    // read as one. It takes no focus and no input.
    QLineEdit* make_frame(const QRect& units);

    // The texts, each pane's whole content replaced in one paste.
    void show(const hex_dump_text& text);
    // Empties the three panes.
    void clear();
    // The whole rows a pane shows at its height (which the windows never
    // change); at least 1.
    int rows_in_view() const;
    // The area the panes and the bar cover, in the parent's pixels.
    QRect covered() const;

    // Sizes the offset pane for the longest label it may have to show, that
    // of `largest_offset`: a label too long for the place the pane was made
    // with (in the panes' font, one of ten digits or more) widens the pane
    // to the label's width in its font, and the hexadecimal and character
    // panes, the bar and the frame move right by as much; a shorter one gives
    // the pane its place back. True when the panes moved.
    bool fit_offset_labels(int64_t largest_offset);
    // How much wider than made the panes and their frame stand, in pixels.
    int widened() const { return widened_; }

    ucst_ms_rte* uo_offset;
    ucst_ms_rte* uo_hexdata;
    ucst_ms_rte* uo_data;
    QScrollBar* vsb_rows;

    // The panes' own colours: what the style "(None)" gives back.
    static constexpr int32_t white = 16777215;  // RGB 255, 255, 255
    static constexpr int32_t maroon = 128;      // RGB 128, 0, 0
    static constexpr int32_t navy = 8388608;    // RGB 0, 0, 128

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow_text();
    // The bar's range from the panes' own scrolling.
    void take_text_range();

    // The width in pixels the offset pane needs for a label of `digits`
    // hexadecimal digits in its font.
    int offset_pane_width(int digits) const;

    scrolling how_;
    mutable int rows_in_view_ = 0;
    QLineEdit* frame_ = nullptr;
    int offset_width_ = 0;  // the offset pane's width as made
    int widened_ = 0;
};

}  // namespace tarnvik
