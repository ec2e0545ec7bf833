/*
 * Builds three text edits and one scroll bar on a parent widget and keeps them in step. With
 * follow_text, the edits' own vertical bars give the shared bar its range, and value changes pass
 * both ways between them. With paged, an event filter turns the wheel and the Page keys into moves
 * of the shared bar, whose range the window sets. fit_offset_labels remembers the width it has
 * added, so that a later call moves the neighbouring widgets only by the difference.
 */
#include "dump_panes.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QString>
#include <QTextDocument>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "controls/ucst_ms_rte.h"
#include "runtime/units.h"
#include "views/hex_offset_text.h"

namespace tarnvik {

namespace {

// The class's default text colour, the window text.
constexpr int32_t window_text = 33554432;

// A pane named `name`, which a screen reader calls `spoken`.
ucst_ms_rte* make_pane(QWidget& parent, const QString& name, const QString& spoken,
                       const QRect& units, int32_t textcolor) {
    auto* pane = new ucst_ms_rte(&parent);
    pane->setObjectName(name);
    pane->setAccessibleName(spoken);
    pane->setGeometry(units_to_pixels(units));
    pane->facename = QStringLiteral("Courier New");
    pane->textcolor = textcolor;
    pane->backcolor = dump_panes::white;
    pane->border = false;
    pane->disabledlook = false;
    pane->hscrollbar = true;  // no wrapping
    pane->vscrollbar = false;
    pane->setEnabled(true);
    // The properties above are set first, so that they are in place when constructor() runs.
    pane->constructor();
    if (pane->il_hwnd != nullptr) {
        pane->il_hwnd->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The edit takes the focus: it is what a screen reader names.
        pane->il_hwnd->setAccessibleName(spoken);
    }
    // The panes show a file's bytes: no key changes them, while the caret and
    // the selection still move for copying. Tab then leaves the pane for the
    // next control instead of typing a tab.
    pane->uf_set_displayonly(true);
    return pane;
}

}  // namespace

// The members are made in the order the class declares them, panes before bar, and all are
// children of `parent`, as this object is: they go with the window.
dump_panes::dump_panes(QWidget& parent, const QRect& offset_units, const QRect& hex_units,
                       const QRect& char_units, scrolling how)
    : QObject(&parent),
      uo_offset(make_pane(parent, QStringLiteral("uo_offset"), QStringLiteral("Offsets"),
                          offset_units, maroon)),
      uo_hexdata(make_pane(parent, QStringLiteral("uo_hexdata"),
                           QStringLiteral("Hexadecimal bytes"), hex_units, window_text)),
      uo_data(make_pane(parent, QStringLiteral("uo_data"), QStringLiteral("Characters"), char_units,
                        navy)),
      vsb_rows(new QScrollBar(Qt::Vertical, &parent)),
      how_(how) {
    // The base that each later widening is measured from.
    offset_width_ = uo_offset->width();
    vsb_rows->setObjectName(QStringLiteral("vsb_rows"));
    const QRect chars = uo_data->geometry();
    const int width = vsb_rows->sizeHint().width();
    // QRect::right() is the last pixel inside: a pane at 100, 50 wide, has right() 149, and the
    // bar starts at 150.
    vsb_rows->setGeometry(chars.right() + 1, chars.top(), width, chars.height());
    vsb_rows->setRange(0, 0);
    if (how_ == scrolling::follow_text) {
        follow_text();
        return;
    }
    for (ucst_ms_rte* pane : {uo_offset, uo_hexdata, uo_data}) {
        if (pane->il_hwnd == nullptr)
            continue;
        // Both are watched because keys reach the edit itself, while the wheel reaches its
        // viewport.
        pane->il_hwnd->installEventFilter(this);
        pane->il_hwnd->viewport()->installEventFilter(this);
    }
}

void dump_panes::follow_text() {
    // The two-way connection comes to rest because a scroll bar signals valueChanged only when its
    // value really changes.
    connect(vsb_rows, &QScrollBar::valueChanged, this, [this](int value) {
        for (ucst_ms_rte* pane : {uo_offset, uo_hexdata, uo_data})
            if (pane->il_hwnd != nullptr)
                pane->il_hwnd->verticalScrollBar()->setValue(value);
    });
    for (ucst_ms_rte* pane : {uo_offset, uo_hexdata, uo_data}) {
        if (pane->il_hwnd == nullptr)
            continue;
        QScrollBar* own = pane->il_hwnd->verticalScrollBar();
        connect(own, &QScrollBar::rangeChanged, this, &dump_panes::take_text_range);
        // The caret scrolled one pane: the others and the bar go with it.
        connect(own, &QScrollBar::valueChanged, vsb_rows, &QScrollBar::setValue);
    }
}

// Runs at each range change of a pane. The largest maximum of the three lets the bar reach the end
// of the longest text.
void dump_panes::take_text_range() {
    int maximum = 0;
    int page = 1;
    for (ucst_ms_rte* pane : {uo_offset, uo_hexdata, uo_data}) {
        if (pane->il_hwnd == nullptr)
            continue;
        const QScrollBar* own = pane->il_hwnd->verticalScrollBar();
        maximum = std::max(maximum, own->maximum());
        page = std::max(page, own->pageStep());
    }
    vsb_rows->setRange(0, maximum);
    vsb_rows->setPageStep(page);
    // A text edit's vertical bar counts pixels, not lines, so a single step is the height of a
    // line.
    vsb_rows->setSingleStep(QFontMetrics(uo_hexdata->font()).lineSpacing());
}

// Comes before the first fit_offset_labels: the field is made at the width given here, and only
// shifts after that are added to it.
QLineEdit* dump_panes::make_frame(const QRect& units) {
    auto* field = new QLineEdit(uo_offset->parentWidget());
    field->setObjectName(QStringLiteral("sle_dummy"));
    // A screen reader that meets it says what it is, not "text" alone.
    field->setAccessibleName(QStringLiteral("Dump frame"));
    field->setAccessibleDescription(
        QStringLiteral("Frames the offsets, the hexadecimal bytes and the characters"));
    field->setFocusPolicy(Qt::NoFocus);
    field->setReadOnly(true);
    QPalette white = field->palette();
    white.setColor(QPalette::Base, Qt::white);
    field->setPalette(white);
    QRect place = units_to_pixels(units);
    place.setWidth(place.width() + vsb_rows->width());
    field->setGeometry(place);
    // Made after the panes, the field would lie on top of them; this puts it at the bottom of the
    // parent's stack.
    field->lower();
    frame_ = field;
    return field;
}

void dump_panes::show(const hex_dump_text& text) {
    uo_offset->pastetext(text.offsets, false);
    uo_hexdata->pastetext(text.hex, false);
    uo_data->pastetext(text.chars, false);
}

void dump_panes::clear() {
    show(hex_dump_text{});
}

int dump_panes::rows_in_view() const {
    const QTextEdit* edit = uo_hexdata->il_hwnd;
    if (edit == nullptr)
        return 1;
    // 0 stands for not measured yet, as a result is at least 1. The first result is kept, so the
    // edit's height and font have to stay as they were then.
    if (rows_in_view_ > 0)
        return rows_in_view_;
    // A line's height as the pane lays it out: two lines less one, in a
    // document with the pane's font and margin.
    QTextDocument probe;
    probe.setDefaultFont(edit->document()->defaultFont());
    probe.setDocumentMargin(edit->document()->documentMargin());
    probe.setPlainText(QStringLiteral("0"));
    const qreal one = probe.size().height();
    probe.setPlainText(QStringLiteral("0\n0"));
    const qreal line = std::max<qreal>(1, probe.size().height() - one);
    // The difference `one - line` is the margins alone. With a line of 15 and a margin of 4, `one`
    // is 23 and two lines are 38, so the line is 15 and the margins 8; an edit 308 high has room
    // for 300, which is 20 rows.
    const qreal room = edit->contentsRect().height() - (one - line);
    // The cast drops a row that is only partly in view.
    rows_in_view_ = std::max(1, static_cast<int>(room / line));
    return rows_in_view_;
}

QRect dump_panes::covered() const {
    return uo_offset->geometry() | uo_hexdata->geometry() | uo_data->geometry() |
           vsb_rows->geometry();
}

// Without an edit the width as made is returned, which fit_offset_labels takes as no widening.
int dump_panes::offset_pane_width(int digits) const {
    const QTextEdit* edit = uo_offset->il_hwnd;
    if (edit == nullptr)
        return offset_width_;
    // The widest digit of the font for each place, the text's margins on both
    // sides and the edit's frame (the edit fills the pane).
    const QFontMetricsF metrics(edit->document()->defaultFont());
    qreal digit = 0;
    for (const QChar c : QStringView(u"0123456789ABCDEF"))
        digit = std::max(digit, metrics.horizontalAdvance(c));
    const qreal text = digit * digits + 2 * edit->document()->documentMargin();
    // Rounded up, so that the last digit is not cut. Nine digits of 8 pixels with margins of 4 and
    // a frame of 1 need 72 + 8 + 2 = 82.
    return static_cast<int>(std::ceil(text)) + 2 * edit->frameWidth();
}

bool dump_panes::fit_offset_labels(int64_t largest_offset) {
    // Held at 0 or more, since a negative offset would be measured as sixteen digits.
    const int digits =
        static_cast<int>(hex_offset_text(std::max<int64_t>(0, largest_offset)).size());
    // Measured against the width as made, not the present one. If the pane was made 80 wide and a
    // label needs 88, `wider` is 8 and the neighbours move right by 8; when 80 is enough again,
    // `wider` is 0 and the shift of -8 moves them back.
    const int wider = std::max(0, offset_pane_width(digits) - offset_width_);
    const int shift = wider - widened_;
    if (shift == 0)
        return false;
    widened_ = wider;
    uo_offset->resize(offset_width_ + widened_, uo_offset->height());
    for (QWidget* moved : {static_cast<QWidget*>(uo_hexdata), static_cast<QWidget*>(uo_data),
                           static_cast<QWidget*>(vsb_rows)})
        moved->move(moved->x() + shift, moved->y());
    // The frame keeps its left edge and only grows, as it encloses the panes that moved.
    if (frame_ != nullptr)
        frame_->resize(frame_->width() + shift, frame_->height());
    return true;
}

// Installed for paged scrolling only. An event answered with true never reaches the edit.
bool dump_panes::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    if (event->type() == QEvent::Wheel) {
        // A wheel notch is 120 units, and three rows are moved for each. Turning away from the
        // user is positive and lowers the value: one notch takes the bar from 40 to 37.
        const QPoint steps = static_cast<QWheelEvent*>(event)->angleDelta() / 120;
        const int rows = steps.y() * 3;
        if (rows != 0)
            vsb_rows->setValue(vsb_rows->value() - rows);
        // Taken even when the bar does not move, so that an edit cannot scroll by itself away from
        // the other two.
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
            // Moves by the bar's own page step and stays within its range, both set by the window.
            vsb_rows->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                            : QAbstractSlider::SliderPageStepSub);
            return true;
        }
    }
    // Other keys go on to the edit, which moves the caret, selects and copies.
    return false;
}

}  // namespace tarnvik
