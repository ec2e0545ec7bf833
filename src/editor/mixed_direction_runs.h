#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <memory>

class QsciScintillaBase;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QTimer;
class QWidget;

namespace tarnvik {

class line_layouts;

// Lays out each line of an edit window that holds a right-to-left letter
// once, as the painter lays a text, left to right, and lets that layout
// stand for the line wherever the component's own measure would.
//
// The component measures every run of one style by itself and places the
// runs side by side; a run that mixes directions is drawn wider or narrower
// than it measures, a long run is cut into pieces measured each by itself,
// and a line whose first strong letter is right to left is measured the
// other way round. So a line with a right-to-left letter is drawn over the
// component's paint, whole, in its styles' fonts and colours, on the line's
// ground (the caret's line's where it is shown), with the selections in the
// window's selection colours (the main one's, and the other selections' of a
// rectangle), the caret where the next letter goes, blinking as the
// component's does, and the blanks and the line's end marked where the
// window shows them. The same layout decides where a click or a drag lands
// on the line, which word a double-click takes (and a drag after it, by
// words, or after a triple click by lines), where text dragged there is
// dropped and its drop caret drawn, how wide the line is for the window's
// horizontal scroll, and where the caret stands when it is to be brought
// into view. Keys still move the caret in the text's order, but Up and Down
// keep the place where the caret is drawn.
class mixed_direction_runs : public QObject {
    Q_OBJECT
public:
    // Watches the paints and the mouse of `window`'s viewport; the window
    // owns the watcher.
    explicit mixed_direction_runs(QsciScintillaBase& window);
    ~mixed_direction_runs() override;

    // Sets the background of `window`'s selection (0xBBGGRR), which the
    // component keeps to itself, and has the lines drawn over show it. The
    // component takes it for the other selections of a rectangle too, until
    // they are given one of their own.
    static void set_selection_back(QsciScintillaBase& window, long bgr);
    // Gives the other selections of a rectangle a background of their own.
    static void set_additional_selection_back(QsciScintillaBase& window, long bgr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes a press, a double-click, a drag or a release that the layout of
    // a line decides; false leaves it to the component.
    bool mouse(QMouseEvent& event);
    // Takes Up or Down, with Shift or not, that leaves, reaches or crosses
    // a line drawn over; false leaves the key to the component.
    bool vertical_key(const QKeyEvent& event);
    // Shows where text dragged over a line drawn over would be dropped, and
    // drops it there, where the pointer is in the line's layout; false
    // leaves the event to the component.
    bool drag_over(QDropEvent& event);
    // Extends the selection of a drag begun by a double or a triple click
    // to the word or the line under `point`.
    void drag_by_unit(QPoint point);
    // Shows the caret for a whole period from now, as the component does on
    // every move of the caret and every key.
    void restart_blink();
    // Shows or hides the caret at the end of a period.
    void blink();
    // Repaints the lines drawn over that hold a caret.
    void update_caret_lines();
    // The document position the point of the viewport stands for.
    long position_at(QPoint point) const;
    // Puts the caret where a drag of the component's own that ended on a
    // line drawn over has come to, as that line is drawn.
    void follow_drag(QPoint point);
    // Scrolls the caret's drawn place into view when its line is drawn over.
    void bring_caret_into_view();

    QsciScintillaBase& window_;
    QWidget* viewport_;  // the window's, whose paints and mouse are watched
    std::unique_ptr<line_layouts> layouts_;
    QWidget* over_ = nullptr;  // draws the lines laid out here

    bool taken_ = false;  // a press here: its moves and release are taken too
    // What the taken press drags: nothing, the selection's caret, or whole
    // words or lines from those clicked.
    enum class drag_unit { none, letter, word, line };
    drag_unit dragging_ = drag_unit::none;
    long clicked_from_ = 0;  // the word clicked, or the line
    long clicked_to_ = 0;
    bool component_drag_ = false;  // a press the component took
    QElapsedTimer since_double_;   // since the last double-click taken here
    QPoint double_at_;             // where it was

    QTimer* blink_;  // the caret's period while the window has the focus

    // The place Up and Down keep: the x where the caret was drawn before the
    // first of them, from the text's left edge with the scroll, while the
    // caret stays where the last of them put it.
    qreal vertical_x_ = 0;
    long vertical_caret_ = -1;    // -1 once the caret has moved otherwise
    bool vertical_ours_ = false;  // the last of them was taken here
};

}  // namespace tarnvik
