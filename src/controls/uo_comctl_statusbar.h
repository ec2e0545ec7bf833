#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <vector>

class QPainter;
class QSizeGrip;

namespace tarnvik {

// The status bar: parts along the bottom edge of its window, each with a text
// in a drawing style, and a size grip in the corner.
//
// It stands for the common-controls status bar window and keeps that window's
// rules. The bar paints its parts itself, because its callers give each part
// its right edge in pixels (-1 reaching the right border) and read the parts'
// rectangles back to place a child widget inside one; a QStatusBar lays out
// its own items and could honour neither. Each operation hands back what that
// window would answer (false or 0 where it would refuse). Resize with any size
// places the bar along the bottom edge of its parent, across the parent's whole
// width, at the bar's own height (the font's height with margins, at least the
// minimum height), as the window did on every size change.
//
// Texts keep every character: nothing passes through a narrower code page.
// A text splits at TAB characters into a left-aligned, a centred and a
// right-aligned piece unless its style holds sbt_notabparsing. An owner-drawn
// part (sbt_ownerdraw) shows its frame but no text: nothing here draws for an
// owner. A screen reader is told the bar as a status bar whose name is the
// texts it shows.
class uo_comctl_statusbar : public QWidget {
    Q_OBJECT
public:
    // The message numbers of the window's operations.
    static constexpr int32_t wm_user = 1024;
    static constexpr int32_t sb_settext = 1025;
    static constexpr int32_t sb_gettext = 1026;
    static constexpr int32_t sb_gettextlength = 1027;
    static constexpr int32_t sb_setparts = 1028;
    static constexpr int32_t sb_getparts = 1030;
    static constexpr int32_t sb_getborders = 1031;
    static constexpr int32_t sb_setminheight = 1032;
    static constexpr int32_t sb_simple = 1033;
    static constexpr int32_t sb_getrect = 1034;
    // Drawing styles for of_settext's `aistyle`: no frame, a raised frame,
    // right-to-left reading order, drawn by an owner. The default (0) is a
    // sunken frame.
    static constexpr int32_t sbt_noborders = 256;
    static constexpr int32_t sbt_popout = 512;
    static constexpr int32_t sbt_rtlreading = 1024;
    static constexpr int32_t sbt_notabparsing = 2048;
    static constexpr int32_t sbt_ownerdraw = 4096;
    // The part index that addresses the one part of simple mode.
    static constexpr int32_t sb_simpleid = 255;

    // A part's rectangle in the bar's pixels.
    struct rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    };

    explicit uo_comctl_statusbar(QWidget* parent = nullptr);
    ~uo_comctl_statusbar() override;

    // The run time's Resize: whatever the size asked, the bar lays itself out
    // along the bottom edge of its parent (the callers pass -1, -1). 1.
    int32_t Resize(int32_t newwidth, int32_t newheight);

    // Makes `hwndchild` a child of `hwndnewparent` (a progress bar placed into
    // the bar), shown there unless its owner hid it, also when the bar is
    // already on screen. The previous parent; null when it had none or either
    // widget is missing.
    static QWidget* setparent(QWidget* hwndchild, QWidget* hwndnewparent);
    // Moves and sizes `hwnd` in its parent's pixels; false when it is missing.
    static bool movewindow(QWidget* hwnd, int32_t xpos, int32_t ypos, int32_t nwidth,
                           int32_t nheight, bool brepaint);

    // The text of part `aipart`; an empty text for a part the bar does not
    // have.
    void of_gettext(int16_t aipart, QString& astext);
    // The right edges of the parts in pixels, -1 reaching the right border;
    // an empty list changes nothing. True when the parts were taken (at most
    // 256). Parts that remain keep their texts; new parts start empty.
    bool of_setparts(const std::vector<int32_t>& alparts);
    // Copies the right edges into `alparts` from its first element on,
    // growing it when it is shorter; elements past the bar's parts keep their
    // values. The number of parts.
    int32_t of_getparts(std::vector<int32_t>& alparts);
    // Simple mode shows one part across the bar with the text of part
    // sb_simpleid; the parts and their texts come back when it ends. True.
    bool of_setsimple(bool absimple);
    // The least height of the bar's drawing area in pixels; it takes effect at
    // the next Resize, as the window did.
    void of_setminheight(int32_t alminheight);
    // The number of characters of part `alpart`'s text; 0 for a part the bar
    // does not have.
    int32_t of_gettextlength(int32_t alpart);
    // The rectangle of part `alpart` (of the one part in simple mode); false,
    // leaving the out-arguments alone, for a part the bar does not have.
    bool of_getrect(int32_t alpart, int32_t& altop, int32_t& alleft, int32_t& alright,
                    int32_t& albottom);
    // The widths of the horizontal and vertical border and of the gap between
    // parts, in pixels. True.
    bool of_getborders(int32_t& alhorizontalwidth, int32_t& alverticalwidth,
                       int16_t& alseperatorwidth);
    // The text of part `aipart` in drawing style `aistyle` (their sum: the part
    // in the low byte, the style bits above it). False for a part the bar does
    // not have.
    bool of_settext(int16_t aipart, int16_t aistyle, const QString& astext);

    // The run time's Send for the messages that carry numbers only
    // (sb_gettextlength, sb_setminheight, sb_simple): the window's answer. The
    // answer to sb_gettextlength holds the length in its low word and the
    // part's drawing style in its high word.
    int32_t send_message(uint32_t msg, uint32_t wparam, int32_t lparam);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct part {
        int32_t right = -1;
        QString text;
        int32_t style = 0;
    };

    // The part that `index` addresses (the simple part for sb_simpleid), or
    // null when the bar has none.
    part* part_at(uint32_t index);
    QRect part_rect(int index) const;
    QRect simple_rect() const;
    int32_t bar_height() const;
    // Names the bar for screen readers by the texts it shows, as they change.
    void tell_text();
    void paint_part(QPainter& painter, const QRect& bounds, const part& p) const;

    std::vector<part> parts_;
    part simple_;
    bool simple_mode_ = false;
    int32_t min_height_;
    QSizeGrip* grip_;
};

}  // namespace tarnvik
