#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <memory>

class QsciScintillaBase;
class QMouseEvent;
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
// window's selection colour, the caret where the next letter goes, and the
// blanks and the line's end marked where the window shows them. The
// same layout decides where a click or a drag lands on the line and which
// word a double-click takes, how wide the line is for the window's
// horizontal scroll, and where the caret stands when it is to be brought
// into view. Keys still move the caret in the text's order.
class mixed_direction_runs : public QObject {
    Q_OBJECT
public:
    // Watches the paints and the mouse of `window`'s viewport; the window
    // owns the watcher.
    explicit mixed_direction_runs(QsciScintillaBase& window);
    ~mixed_direction_runs() override;

    // Sets the background of `window`'s selection (0xBBGGRR), which the
    // component keeps to itself, and has the lines drawn over show it.
    static void set_selection_back(QsciScintillaBase& window, long bgr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes a press, a double-click, a drag or a release that the layout of
    // a line decides; false leaves it to the component.
    bool mouse(QMouseEvent& event);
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

    bool taken_ = false;           // a press here: its moves and release are taken too
    bool dragging_ = false;        // the taken press drags the selection's caret
    bool component_drag_ = false;  // a press the component took
    QElapsedTimer since_double_;   // since the last double-click taken here
    QPoint double_at_;             // where it was
};

}  // namespace tarnvik
