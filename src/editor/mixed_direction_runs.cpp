#include "mixed_direction_runs.h"

#include "editor/line_layouts.h"
#include "editor/scintilla_guards.h"
#include "editor/scintilla_text.h"

#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QByteArray>
#include <QChar>
#include <QColor>
#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QString>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace tarnvik {

namespace {

using sci = QsciScintillaBase;

// The lines the window shows, the one cut by the bottom edge among them: the
// first shown row, and the first and last lines of the document there.
// Nothing when none of them may hold right-to-left text.
struct shown_lines {
    long first_shown;
    long first;
    long last;
};

std::optional<shown_lines> shown_lines_with_right_to_left(const QsciScintillaBase& window) {
    const long lines = sci_ask(window, sci::SCI_GETLINECOUNT);
    const long first_shown = sci_ask(window, sci::SCI_GETFIRSTVISIBLELINE);
    const long first = sci_ask(window, sci::SCI_DOCLINEFROMVISIBLE, first_shown);
    const long last =
        std::min(lines - 1, sci_ask(window, sci::SCI_DOCLINEFROMVISIBLE,
                                    first_shown + sci_ask(window, sci::SCI_LINESONSCREEN)));
    if (first > last || !may_hold_right_to_left(
                            range_bytes(window, sci_ask(window, sci::SCI_POSITIONFROMLINE, first),
                                        sci_ask(window, sci::SCI_GETLINEENDPOSITION, last))))
        return std::nullopt;
    return shown_lines{first_shown, first, last};
}

// How far from the text area's edge a caret brought into view stands.
constexpr int caret_slop = 50;

// The lines of the window that hold right-to-left letters, drawn over its
// paint as their layouts lay them. A child of the window's viewport, over
// it, that lets every mouse event through: it paints wherever the viewport
// paints, after it.
class lines_drawn_over : public QWidget {
public:
    lines_drawn_over(QsciScintillaBase& window, line_layouts& layouts)
        : QWidget(window.viewport()), window_(window), layouts_(layouts) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window.viewport()->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // Draws `line`; the x of the viewport where its text ends, nothing when
    // it is not drawn here.
    std::optional<qreal> draw_line(QPainter& painter, long line, int text_left);
    // Draws the blanks of a line whose text begins at `left` as the
    // component shows them: a dot in the middle of a space, an arrow along
    // a tab, in their styles' colours.
    void draw_blanks(QPainter& painter, const laid_line& laid, int top, int height, qreal left);
    // Draws the marks of the line end at `end` from `x` on, as the component
    // marks one: each character's name in a block of its style's colour.
    void draw_line_end(QPainter& painter, long end, int top, qreal x, qreal ascent);

    QsciScintillaBase& window_;
    line_layouts& layouts_;
};

void lines_drawn_over::paintEvent(QPaintEvent*) {
    const std::optional<shown_lines> shown = shown_lines_with_right_to_left(window_);
    if (!shown)
        return;
    const int text_left = text_left_of(window_);
    QPainter painter(this);
    const long rows = sci_ask(window_, sci::SCI_LINESONSCREEN);
    std::optional<qreal> right;
    for (long shown_line = shown->first_shown; shown_line <= shown->first_shown + rows;
         ++shown_line) {
        const long line = sci_ask(window_, sci::SCI_DOCLINEFROMVISIBLE, shown_line);
        if (line > shown->last)
            break;
        // A wrapped line's later rows show the same line again.
        if (shown_line > shown->first_shown &&
            line == sci_ask(window_, sci::SCI_DOCLINEFROMVISIBLE, shown_line - 1))
            continue;
        if (const std::optional<qreal> end = draw_line(painter, line, text_left))
            right = std::max(right.value_or(*end), *end);
    }
    // The horizontal scroll reaches the end of the widest line drawn, the
    // caret behind it included; it is widened once this paint is over.
    if (!right)
        return;
    const long needed = scroll_width_for(window_, *right);
    if (needed > sci_ask(window_, sci::SCI_GETSCROLLWIDTH)) {
        QsciScintillaBase* window = &window_;
        QMetaObject::invokeMethod(
            window,
            [window, needed] {
                if (needed > sci_ask(*window, sci::SCI_GETSCROLLWIDTH))
                    window->SendScintilla(sci::SCI_SETSCROLLWIDTH,
                                          static_cast<unsigned long>(needed));
            },
            Qt::QueuedConnection);
    }
}

std::optional<qreal> lines_drawn_over::draw_line(QPainter& painter, long line, int text_left) {
    const std::shared_ptr<const laid_line> laid = layouts_.of(line);
    if (!laid)
        return std::nullopt;
    const line_place place = layouts_.place_of(line);
    const long start = place.start;
    const long end = start + laid->styles.size();
    const int top = static_cast<int>(sci_ask(window_, sci::SCI_POINTYFROMPOSITION, 0, start));
    const int height = static_cast<int>(sci_ask(window_, sci::SCI_TEXTHEIGHT, line));
    const qreal left = place.left;
    const QRect band(text_left, top, width() - text_left, height);
    const QTextLine text_line = laid->line();

    // The line's ground, as the component lays it under the line: the
    // caret's line has a colour of its own where it is shown, over the
    // styles' own.
    const long caret = sci_ask(window_, sci::SCI_GETCURRENTPOS);
    const bool caret_band = sci_ask(window_, sci::SCI_GETCARETLINEVISIBLE) != 0 &&
                            sci_ask(window_, sci::SCI_LINEFROMPOSITION, caret) == line;
    const QColor caret_back = style_colour(sci_ask(window_, sci::SCI_GETCARETLINEBACK));
    painter.save();
    painter.setClipRect(band);
    painter.fillRect(band, caret_band ? caret_back
                                      : style_colour(sci_ask(window_, sci::SCI_STYLEGETBACK,
                                                             sci::STYLE_DEFAULT)));
    QList<QTextLayout::FormatRange> over;
    if (caret_band) {
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = static_cast<int>(laid->characters.text.size());
        range.format.setBackground(caret_back);
        over.append(range);
    }
    // Each selection on the line in the window's selection colour, the
    // main one's or the others', its letters in their own.
    const long selections = sci_ask(window_, sci::SCI_GETSELECTIONS);
    const long main_selection = sci_ask(window_, sci::SCI_GETMAINSELECTION);
    for (long n = 0; n < selections; ++n) {
        const long from = std::max(
            start, sci_ask(window_, sci::SCI_GETSELECTIONNSTART, static_cast<unsigned long>(n)));
        const long to = std::min(
            end, sci_ask(window_, sci::SCI_GETSELECTIONNEND, static_cast<unsigned long>(n)));
        if (from >= to)
            continue;
        QTextLayout::FormatRange range;
        range.start = laid->text_index(from - start);
        range.length = laid->text_index(to - start) - range.start;
        range.format.setBackground(style_colour(
            n == main_selection ? layouts_.selection_back : layouts_.additional_selection_back));
        over.append(range);
    }
    laid->layout.draw(&painter, QPointF(left, top + laid->ascent - text_line.ascent()), over);

    // The carets on the line where the next letter goes, while the window
    // has the focus, in the visible half of their period (steady for none);
    // while text is dragged over the window, a line caret where it would be
    // dropped alone, focus or not.
    const long caret_style = sci_ask(window_, sci::SCI_GETCARETSTYLE);
    const QColor caret_fore = style_colour(sci_ask(window_, sci::SCI_GETCARETFORE));
    const int caret_width = static_cast<int>(sci_ask(window_, sci::SCI_GETCARETWIDTH));
    const auto draw_caret = [&](long at, int width) {
        painter.fillRect(
            QRect(static_cast<int>(std::floor(laid->caret_x(place, at))), top, width, height),
            caret_fore);
    };
    if (layouts_.dragged_over) {
        if (layouts_.drop_at >= start && layouts_.drop_at <= end)
            draw_caret(layouts_.drop_at, caret_width);
    } else if (sci_ask(window_, sci::SCI_GETFOCUS) != 0 &&
               caret_style != sci::CARETSTYLE_INVISIBLE &&
               (layouts_.caret_shown || sci_ask(window_, sci::SCI_GETCARETPERIOD) <= 0)) {
        for (long n = 0; n < selections; ++n) {
            const long at =
                sci_ask(window_, sci::SCI_GETSELECTIONNCARET, static_cast<unsigned long>(n));
            if (at < start || at > end)
                continue;
            int width = caret_width;
            if (caret_style == sci::CARETSTYLE_BLOCK) {
                const qreal x = laid->caret_x(place, at);
                const qreal next = laid->caret_x(place, sci_ask(window_, sci::SCI_POSITIONAFTER,
                                                                static_cast<unsigned long>(at)));
                width = std::max(1, static_cast<int>(std::lround(std::abs(next - x))));
            }
            draw_caret(at, width);
        }
    }
    if (sci_ask(window_, sci::SCI_GETVIEWWS) != sci::SCWS_INVISIBLE)
        draw_blanks(painter, *laid, top, height, left);
    if (sci_ask(window_, sci::SCI_GETVIEWEOL) != 0)
        draw_line_end(painter, end, top, left + laid->width, laid->ascent);
    painter.restore();
    return left + laid->width;
}

void lines_drawn_over::draw_blanks(QPainter& painter, const laid_line& laid, int top, int height,
                                   qreal left) {
    const line_characters& characters = laid.characters;
    const QTextLine line = laid.line();
    for (size_t n = 0; n < characters.codes.size(); ++n) {
        const char32_t code = characters.codes[n];
        if (code != U' ' && code != U'\t')
            continue;
        const QColor fore =
            laid.fores.value(static_cast<unsigned char>(laid.styles[characters.offsets[n]]));
        // The character's two edges, whichever way its run is laid.
        int index = static_cast<int>(characters.text_at[n]);
        const qreal leading = line.cursorToX(&index, QTextLine::Leading);
        index = static_cast<int>(characters.text_at[n]);
        const qreal trailing = line.cursorToX(&index, QTextLine::Trailing);
        const qreal from = left + std::min(leading, trailing);
        const qreal to = left + std::max(leading, trailing);
        const int middle = top + height / 2;
        if (code == U' ') {
            painter.fillRect(QRect(static_cast<int>(std::floor((from + to) / 2)), middle, 1, 1),
                             fore);
            continue;
        }
        const int head = std::max(1, std::min(4, height / 4));
        const int right = static_cast<int>(std::floor(to)) - 2;
        painter.setPen(fore);
        painter.drawLine(QPoint(static_cast<int>(std::ceil(from)) + 1, middle),
                         QPoint(right, middle));
        painter.drawLine(QPoint(right - head, middle - head), QPoint(right, middle));
        painter.drawLine(QPoint(right - head, middle + head), QPoint(right, middle));
    }
}

void lines_drawn_over::draw_line_end(QPainter& painter, long end, int top, qreal x, qreal ascent) {
    const long next = std::min(sci_ask(window_, sci::SCI_GETLENGTH), end + 2);
    const QByteArray bytes = range_bytes(window_, end, next);
    const QFont font = style_font(window_, sci::STYLE_CONTROLCHAR);
    const QFontMetricsF metrics(font, this);
    // The component takes a letter's height as the font's whole ascent.
    const qreal capital = std::ceil(metrics.ascent());
    painter.setFont(font);
    for (qsizetype at = 0; at < bytes.size() && (bytes[at] == '\r' || bytes[at] == '\n'); ++at) {
        // A line ends at its line feed.
        if (at > 0 && bytes[at - 1] == '\n')
            break;
        const QString name = bytes[at] == '\r' ? QStringLiteral("CR") : QStringLiteral("LF");
        const long style =
            sci_ask(window_, sci::SCI_GETSTYLEAT, static_cast<unsigned long>(end + at));
        const QColor fore = style_colour(
            sci_ask(window_, sci::SCI_STYLEGETFORE, static_cast<unsigned long>(style)));
        const QColor back = style_colour(
            sci_ask(window_, sci::SCI_STYLEGETBACK, static_cast<unsigned long>(style)));
        const qreal width = std::round(metrics.horizontalAdvance(name)) + 3;
        // A block one pixel narrower at the top and bottom rows, the name
        // in the ground's colour inside.
        const qreal block_top = top + ascent - capital;
        painter.fillRect(QRectF(x + 1, block_top + 1, width - 1, capital - 1), fore);
        painter.fillRect(QRectF(x + 2, block_top, width - 3, capital + 1), fore);
        painter.setPen(back);
        painter.drawText(QPointF(x + 2, top + ascent), name);
        x += width;
    }
}

}  // namespace

mixed_direction_runs::mixed_direction_runs(QsciScintillaBase& window)
    : QObject(&window),
      window_(window),
      viewport_(window.viewport()),
      layouts_(std::make_unique<line_layouts>(window, *window.viewport())),
      blink_(new QTimer(this)) {
    viewport_->installEventFilter(this);
    window.installEventFilter(this);
    over_ = new lines_drawn_over(window, *layouts_);
    // A timer that fires late shows the caret late, never early.
    blink_->setTimerType(Qt::PreciseTimer);
    connect(blink_, &QTimer::timeout, this, &mixed_direction_runs::blink);
    // The caret's place is known once the component has moved it; a caret
    // moved is shown for a whole period.
    connect(&window, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if ((updated & (sci::SC_UPDATE_SELECTION | sci::SC_UPDATE_CONTENT)) != 0)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    restart_blink();
                    bring_caret_into_view();
                },
                Qt::QueuedConnection);
    });
}

mixed_direction_runs::~mixed_direction_runs() = default;

void mixed_direction_runs::set_selection_back(QsciScintillaBase& window, long bgr) {
    window.SendScintilla(sci::SCI_SETSELBACK, 1UL, bgr);
    if (auto* runs =
            window.findChild<mixed_direction_runs*>(QString(), Qt::FindDirectChildrenOnly)) {
        runs->layouts_->selection_back = bgr;
        runs->layouts_->additional_selection_back = bgr;
        runs->over_->update();
    }
}

void mixed_direction_runs::set_additional_selection_back(QsciScintillaBase& window, long bgr) {
    window.SendScintilla(sci::SCI_SETADDITIONALSELBACK, static_cast<unsigned long>(bgr));
    if (auto* runs =
            window.findChild<mixed_direction_runs*>(QString(), Qt::FindDirectChildrenOnly)) {
        runs->layouts_->additional_selection_back = bgr;
        runs->over_->update();
    }
}

bool mixed_direction_runs::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        switch (event->type()) {
            case QEvent::KeyPress: {
                restart_blink();
                const auto& key = static_cast<const QKeyEvent&>(*event);
                if (vertical_key(key))
                    return true;
                if (key.key() != Qt::Key_Up && key.key() != Qt::Key_Down)
                    vertical_caret_ = -1;
                return false;
            }
            case QEvent::FocusIn:
                restart_blink();
                return false;
            case QEvent::FocusOut:
                // Asks nothing of the window: it may be going.
                blink_->stop();
                layouts_->caret_shown = true;
                return false;
            default:
                return false;
        }
    }
    // The viewport as it was made: its events go on while the window goes.
    if (watched != viewport_)
        return false;
    switch (event->type()) {
        case QEvent::Resize:
            over_->setGeometry(viewport_->rect());
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return mouse(static_cast<QMouseEvent&>(*event));
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return drag_over(static_cast<QDropEvent&>(*event));
        case QEvent::DragLeave:
            layouts_->dragged_over = false;
            over_->update();
            return false;
        default:
            return false;
    }
}

long mixed_direction_runs::position_at(QPoint point) const {
    const long line = layouts_->line_at(point.y());
    if (line >= 0) {
        if (const auto laid = layouts_->of(line))
            return laid->position_at(layouts_->place_of(line), point.x());
    }
    return sci_ask(window_, sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(point.x()),
                   point.y());
}

bool mixed_direction_runs::mouse(QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The margins, the other buttons and a rectangle's drag are the
            // component's.
            if (event.button() != Qt::LeftButton || (event.modifiers() & Qt::AltModifier) ||
                point.x() < text_left_of(window_))
                return false;
            const long line = layouts_->line_at(point.y());
            const auto laid = line < 0 ? nullptr : layouts_->of(line);
            if (!laid) {
                component_drag_ = event.type() == QEvent::MouseButtonPress;
                vertical_caret_ = -1;
                return false;
            }
            window_.setFocus(Qt::MouseFocusReason);
            taken_ = true;
            dragging_ = drag_unit::none;
            vertical_caret_ = -1;
            const line_place place = layouts_->place_of(line);
            const long start = place.start;
            const long end = start + laid->styles.size();
            if (event.type() == QEvent::MouseButtonDblClick) {
                // The word, or the run of blanks or marks, of the character
                // under the pointer, as the component takes one.
                const int index =
                    laid->line().xToCursor(point.x() - place.left, QTextLine::CursorOnCharacter);
                const long at = start + laid->byte_offset(index);
                long from = at;
                long to = at;
                if (at < end) {
                    from =
                        sci_ask(window_, sci::SCI_WORDSTARTPOSITION,
                                static_cast<unsigned long>(sci_ask(window_, sci::SCI_POSITIONAFTER,
                                                                   static_cast<unsigned long>(at))),
                                0);
                    to = sci_ask(window_, sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(at),
                                 0);
                } else if (at > start) {
                    from = sci_ask(window_, sci::SCI_WORDSTARTPOSITION,
                                   static_cast<unsigned long>(at), 0);
                    to = sci_ask(window_, sci::SCI_WORDENDPOSITION,
                                 static_cast<unsigned long>(from), 0);
                }
                sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(from), to);
                since_double_.start();
                double_at_ = point;
                dragging_ = drag_unit::word;
                clicked_from_ = from;
                clicked_to_ = to;
                return true;
            }
            // A third click soon after a double-click takes the whole line.
            if (since_double_.isValid() &&
                since_double_.elapsed() < QApplication::styleHints()->mouseDoubleClickInterval() &&
                (point - double_at_).manhattanLength() <= QApplication::startDragDistance()) {
                since_double_.invalidate();
                const long next = line + 1 < sci_ask(window_, sci::SCI_GETLINECOUNT)
                                      ? sci_ask(window_, sci::SCI_POSITIONFROMLINE,
                                                static_cast<unsigned long>(line + 1))
                                      : end;
                sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(start), next);
                dragging_ = drag_unit::line;
                clicked_from_ = line;
                return true;
            }
            since_double_.invalidate();
            const long position = laid->position_at(place, point.x());
            const long anchor = (event.modifiers() & Qt::ShiftModifier)
                                    ? sci_ask(window_, sci::SCI_GETANCHOR)
                                    : position;
            sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(anchor), position);
            sci_ask(window_, sci::SCI_CHOOSECARETX);
            dragging_ = drag_unit::letter;
            return true;
        }
        case QEvent::MouseMove:
            if (taken_) {
                if (event.buttons() & Qt::LeftButton)
                    drag_by_unit(point);
                return true;
            }
            if (component_drag_ && (event.buttons() & Qt::LeftButton))
                follow_drag(point);
            return false;
        case QEvent::MouseButtonRelease:
            if (taken_) {
                taken_ = false;
                dragging_ = drag_unit::none;
                return true;
            }
            if (component_drag_ && event.button() == Qt::LeftButton) {
                follow_drag(point);
                component_drag_ = false;
            }
            return false;
        default:
            return false;
    }
}

void mixed_direction_runs::drag_by_unit(QPoint point) {
    const long at = position_at(point);
    switch (dragging_) {
        case drag_unit::none:
            return;
        case drag_unit::letter:
            sci_ask(window_, sci::SCI_SETSEL,
                    static_cast<unsigned long>(sci_ask(window_, sci::SCI_GETANCHOR)), at);
            break;
        case drag_unit::word:
            // The word clicked stays taken; the caret goes to the far edge of
            // the word the pointer is on.
            if (at < clicked_from_)
                sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(clicked_to_),
                        sci_ask(window_, sci::SCI_WORDSTARTPOSITION, static_cast<unsigned long>(at),
                                0));
            else if (at > clicked_to_)
                sci_ask(
                    window_, sci::SCI_SETSEL, static_cast<unsigned long>(clicked_from_),
                    sci_ask(window_, sci::SCI_WORDENDPOSITION, static_cast<unsigned long>(at), 0));
            else
                sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(clicked_from_),
                        clicked_to_);
            break;
        case drag_unit::line: {
            // The lines from the one clicked to the pointer's, whole, the
            // caret at the far end.
            const long lines = sci_ask(window_, sci::SCI_GETLINECOUNT);
            const auto line_start = [&](long line) {
                return line < lines ? sci_ask(window_, sci::SCI_POSITIONFROMLINE,
                                              static_cast<unsigned long>(line))
                                    : sci_ask(window_, sci::SCI_GETLENGTH);
            };
            const long line =
                sci_ask(window_, sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(at));
            if (line < clicked_from_)
                sci_ask(window_, sci::SCI_SETSEL,
                        static_cast<unsigned long>(line_start(clicked_from_ + 1)),
                        line_start(line));
            else
                sci_ask(window_, sci::SCI_SETSEL,
                        static_cast<unsigned long>(line_start(clicked_from_)),
                        line_start(line + 1));
            break;
        }
    }
    sci_ask(window_, sci::SCI_CHOOSECARETX);
}

bool mixed_direction_runs::vertical_key(const QKeyEvent& event) {
    const bool up = event.key() == Qt::Key_Up;
    if ((!up && event.key() != Qt::Key_Down) ||
        (event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != 0 ||
        sci_ask(window_, sci::SCI_GETSELECTIONS) != 1)
        return false;
    const long caret = sci_ask(window_, sci::SCI_GETCURRENTPOS);
    const long line =
        sci_ask(window_, sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    // The line shown above or below, past those folded away; none at either
    // end, where the component's move is kept.
    const long next =
        sci_ask(window_, sci::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line)) +
        (up ? -1 : 1);
    const long target =
        next < 0 ? line
                 : sci_ask(window_, sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(next));
    const bool moves = target != line && target < sci_ask(window_, sci::SCI_GETLINECOUNT);
    const auto from = layouts_->of(line);
    const auto onto = moves ? layouts_->of(target) : nullptr;
    const long offset = sci_ask(window_, sci::SCI_GETXOFFSET);
    // The first of a run of them takes the place where the caret is drawn.
    const bool going_on = vertical_caret_ == caret;
    if (!going_on) {
        vertical_x_ =
            (from ? from->caret_x(layouts_->place_of(line), caret)
                  : static_cast<qreal>(sci_ask(window_, sci::SCI_POINTXFROMPOSITION, 0, caret))) +
            static_cast<qreal>(offset);
        vertical_ours_ = false;
    }
    if (!moves || (!from && !onto && !(going_on && vertical_ours_))) {
        // The component's own move between lines it draws, which keeps the
        // same place; where it leaves the caret is known once it has taken
        // the key.
        vertical_ours_ = false;
        vertical_caret_ = -1;
        QMetaObject::invokeMethod(
            this, [this] { vertical_caret_ = sci_ask(window_, sci::SCI_GETCURRENTPOS); },
            Qt::QueuedConnection);
        return false;
    }
    const qreal x = vertical_x_ - static_cast<qreal>(offset);
    long position = 0;
    if (onto) {
        position = onto->position_at(layouts_->place_of(target), x);
    } else {
        const long top = sci_ask(
            window_, sci::SCI_POINTYFROMPOSITION, 0,
            sci_ask(window_, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(target)));
        position = sci_ask(
            window_, sci::SCI_POSITIONFROMPOINT,
            static_cast<unsigned long>(std::max(0L, std::lround(x))),
            top + sci_ask(window_, sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(target)) / 2);
    }
    const long anchor =
        (event.modifiers() & Qt::ShiftModifier) ? sci_ask(window_, sci::SCI_GETANCHOR) : position;
    sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(anchor), position);
    vertical_caret_ = position;
    vertical_ours_ = true;
    return true;
}

void mixed_direction_runs::restart_blink() {
    layouts_->caret_shown = true;
    const long period = sci_ask(window_, sci::SCI_GETCARETPERIOD);
    if (period > 0 && window_.hasFocus())
        blink_->start(static_cast<int>(period));
    else
        blink_->stop();
    update_caret_lines();
}

void mixed_direction_runs::blink() {
    const long period = sci_ask(window_, sci::SCI_GETCARETPERIOD);
    if (period <= 0 || !window_.hasFocus()) {
        blink_->stop();
        layouts_->caret_shown = true;
    } else {
        layouts_->caret_shown = !layouts_->caret_shown;
        if (blink_->interval() != period)
            blink_->start(static_cast<int>(period));
    }
    update_caret_lines();
}

void mixed_direction_runs::update_caret_lines() {
    const long selections = sci_ask(window_, sci::SCI_GETSELECTIONS);
    for (long n = 0; n < selections; ++n) {
        const long line =
            sci_ask(window_, sci::SCI_LINEFROMPOSITION,
                    static_cast<unsigned long>(sci_ask(window_, sci::SCI_GETSELECTIONNCARET,
                                                       static_cast<unsigned long>(n))));
        if (!layouts_->of(line))
            continue;
        const int top = static_cast<int>(
            sci_ask(window_, sci::SCI_POINTYFROMPOSITION, 0,
                    sci_ask(window_, sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line))));
        over_->update(QRect(0, top, over_->width(),
                            static_cast<int>(sci_ask(window_, sci::SCI_TEXTHEIGHT,
                                                     static_cast<unsigned long>(line)))));
    }
}

bool mixed_direction_runs::drag_over(QDropEvent& event) {
    const QPoint point = event.position().toPoint();
    const long line = layouts_->line_at(point.y());
    const auto laid = line >= 0 ? layouts_->of(line) : nullptr;
    const long position = laid ? laid->position_at(layouts_->place_of(line), point.x()) : -1;
    layouts_->dragged_over = event.type() != QEvent::Drop;
    layouts_->drop_at = position;
    over_->update();
    // The component takes and refuses what is dragged, and drops it on the
    // lines it draws; on a line drawn over it would place it by its own
    // measure of the point.
    const QMimeData* dragged = event.mimeData();
    if (event.type() != QEvent::Drop || !laid || dragged == nullptr || !dragged->hasText() ||
        dragged->hasUrls() || dragged->hasFormat(QStringLiteral("text/x-qscintilla-rectangular")) ||
        sci_ask(window_, sci::SCI_GETREADONLY) != 0)
        return false;
    // Text moved from this window leaves its place; dropped on itself, it
    // stays where it is.
    const bool inside = event.source() == &window_;
    const bool moving = inside && event.dropAction() == Qt::MoveAction;
    const long from = sci_ask(window_, sci::SCI_GETSELECTIONSTART);
    const long to = sci_ask(window_, sci::SCI_GETSELECTIONEND);
    if (inside && position >= from && position <= to &&
        (moving || (position > from && position < to))) {
        sci_ask(window_, sci::SCI_SETEMPTYSELECTION, static_cast<unsigned long>(position));
    } else {
        // The text's line ends become the document's.
        QString text = dragged->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const long eol = sci_ask(window_, sci::SCI_GETEOLMODE);
        text.replace(QLatin1Char('\n'), eol == sci::SC_EOL_CRLF ? QStringLiteral("\r\n")
                                        : eol == sci::SC_EOL_CR ? QStringLiteral("\r")
                                                                : QStringLiteral("\n"));
        const QByteArray bytes = text.toUtf8();
        const undo_step step(window_);
        long at = position;
        if (moving) {
            if (at > from)
                at -= to - from;
            sci_ask(window_, sci::SCI_DELETERANGE, static_cast<unsigned long>(from), to - from);
        }
        window_.SendScintilla(sci::SCI_INSERTTEXT, static_cast<unsigned long>(at),
                              bytes.constData());
        sci_ask(window_, sci::SCI_SETSEL, static_cast<unsigned long>(at), at + bytes.size());
    }
    event.setDropAction(moving ? Qt::MoveAction : Qt::CopyAction);
    event.accept();
    // The component's own drop caret goes with the drag.
    QDragLeaveEvent left;
    QCoreApplication::sendEvent(viewport_, &left);
    return true;
}

void mixed_direction_runs::follow_drag(QPoint point) {
    const long line = layouts_->line_at(point.y());
    const auto laid = line >= 0 ? layouts_->of(line) : nullptr;
    if (!laid)
        return;
    // The component moves the caret by its own measure as it takes the
    // event; the caret goes where the line is drawn after that.
    const long position = laid->position_at(layouts_->place_of(line), point.x());
    QMetaObject::invokeMethod(
        this,
        [this, position] {
            if (position <= sci_ask(window_, sci::SCI_GETLENGTH))
                sci_ask(window_, sci::SCI_SETCURRENTPOS, static_cast<unsigned long>(position));
        },
        Qt::QueuedConnection);
}

void mixed_direction_runs::bring_caret_into_view() {
    const long caret = sci_ask(window_, sci::SCI_GETCURRENTPOS);
    const long line =
        sci_ask(window_, sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret));
    const auto laid = layouts_->of(line);
    if (!laid)
        return;
    const line_place place = layouts_->place_of(line);
    // The scroll reaches the line's end before the caret is brought there.
    const long needed = scroll_width_for(window_, place.left + laid->width);
    if (needed > sci_ask(window_, sci::SCI_GETSCROLLWIDTH))
        sci_ask(window_, sci::SCI_SETSCROLLWIDTH, static_cast<unsigned long>(needed));
    const int text_left = text_left_of(window_);
    const long offset = sci_ask(window_, sci::SCI_GETXOFFSET);
    const int x = static_cast<int>(std::floor(laid->caret_x(place, caret)));
    const int right =
        viewport_->width() - static_cast<int>(sci_ask(window_, sci::SCI_GETCARETWIDTH));
    const int slop = std::min(caret_slop, std::max(0, (right - text_left) / 3));
    long wanted = offset;
    if (x < text_left)
        wanted = offset - (text_left - x) - slop;
    else if (x >= right)
        wanted = offset + (x - right) + slop;
    wanted = std::max(0L, wanted);
    if (wanted != offset)
        sci_ask(window_, sci::SCI_SETXOFFSET, static_cast<unsigned long>(wanted));
}

}  // namespace tarnvik
