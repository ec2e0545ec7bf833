#pragma once

#include <QObject>

class QsciScintillaBase;
class QWidget;

namespace tarnvik {

// Keeps each line of an edit window that holds right-to-left text drawable:
// the part of the line from where its left-to-right text last begins before
// its first right-to-left letter to its end becomes one style run, as a line
// comment is, before the lines are painted.
//
// The component measures every run of one style by itself, laid out in the
// direction of the run's own first strong letter, takes the width to the
// run's last character as the run's width, and draws the run with the
// painter, left to right, where the previous run's width ends. A run that
// holds right-to-left text measures narrower than it is drawn (its last
// character is not at its right edge), so the runs after it on the line are
// drawn over it: an Arabic word of "$PBExportComments$<Arabic> office ..."
// over "office". A run that ends its line has nothing after it to draw over,
// and one whose first strong letter is left to right is laid out as the
// painter lays it; so the run begins at the last run start before the first
// right-to-left letter from which the line's text is laid left to right
// and takes the style of the run that began there. A line whose first right-to-left run ends the
// line keeps its styles: nothing after that run is drawn over it.
//
// What styles cannot mend is drawn over the component's paint: a run of 300
// bytes or more the component cuts into pieces of about 100 bytes at blanks
// and measures each by itself, and a line whose first strong letter is right
// to left it measures the other way round, so that it is as wide as nothing
// there and is not drawn. Such a line is drawn whole, left to right as the
// painter lays a text, in its styles' fonts and colours, on the line's ground
// (the caret's line's where it is shown), its selection in the window's
// colours. The caret and the mouse still find their places in it by the
// component's measure.
//
// The lexer writes its styles again whenever it styles a line once more, so
// the runs are joined before every paint of the window, for the lines it
// shows: lines the lexer has not styled yet are styled first.
class mixed_direction_runs : public QObject {
    Q_OBJECT
public:
    // Watches the paints of `window`'s viewport; the window owns the watcher.
    explicit mixed_direction_runs(QsciScintillaBase& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Styles and joins the runs of the lines the window shows.
    void join_shown_lines();
    // Joins the runs of `line` when it holds right-to-left text.
    void join_line(long line);

    QsciScintillaBase& window_;
    QWidget* viewport_;        // the window's, whose paints are watched
    QWidget* over_ = nullptr;  // draws the lines the component lays out wrongly
};

}  // namespace tarnvik
