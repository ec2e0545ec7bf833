#include "uo_comctl_statusbar.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QTextOption>
#include <algorithm>

#include "runtime/accessible_name.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

// The window's own measures, in pixels: no border at the sides, two above
// the parts, two between parts; a frame of one pixel around each part's text,
// which starts three pixels into the part.
constexpr int32_t horizontal_border = 0;
constexpr int32_t vertical_border = 2;
constexpr int32_t part_gap = 2;
constexpr int32_t frame_width = 1;
constexpr int32_t text_indent = 3;
// The least height of the drawing area: the height of a size grip.
constexpr int32_t least_min_height = 18;
// The window takes at most this many parts: a part index is one byte.
constexpr size_t max_parts = 256;

// The size the control is created with, in the run time's units.
constexpr int32_t created_width_units = 896;
constexpr int32_t created_height_units = 112;

constexpr uint32_t style_bits = 0xFF00;

// Qt tells a widget of no kind it knows as a client area, which a screen
// reader on Linux reads as a "filler" with no text: the bar is told as the
// status bar it is, by the texts it shows (see tell_text()).
QAccessibleInterface* bar_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(uo_comctl_statusbar::staticMetaObject.className()) ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
}

}  // namespace

uo_comctl_statusbar::uo_comctl_statusbar(QWidget* parent)
    : QWidget(parent), parts_(1), min_height_(least_min_height), grip_(new QSizeGrip(this)) {
    static const bool told_as_status_bar = [] {
        QAccessible::installFactory(&bar_factory);
        return true;
    }();
    Q_UNUSED(told_as_status_bar);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    resize(units_to_pixels(QSize(created_width_units, created_height_units)));
    // The window places itself along its parent's bottom edge when it is made.
    if (parent != nullptr)
        Resize(-1, -1);
    // Named from the start, before it shows any text.
    tell_text();
}

uo_comctl_statusbar::~uo_comctl_statusbar() = default;

int32_t uo_comctl_statusbar::Resize(int32_t, int32_t) {
    const int32_t height = bar_height();
    if (QWidget* p = parentWidget())
        setGeometry(0, p->height() - height, p->width(), height);
    else
        resize(width(), height);
    return 1;
}

QWidget* uo_comctl_statusbar::setparent(QWidget* hwndchild, QWidget* hwndnewparent) {
    if (hwndchild == nullptr || hwndnewparent == nullptr)
        return nullptr;
    QWidget* previous = hwndchild->parentWidget();
    // The child keeps being shown, as a window keeps its visible style when it
    // changes parent: Qt hides a widget that changes parent, and one made on a
    // window already shown waits for a show() of its own. Only a child hidden
    // on purpose stays hidden.
    const bool shown =
        !hwndchild->isHidden() || !hwndchild->testAttribute(Qt::WA_WState_ExplicitShowHide);
    hwndchild->setParent(hwndnewparent);
    if (shown)
        hwndchild->show();
    // A child on the bar stays above the bar's own size grip.
    hwndchild->raise();
    return previous;
}

bool uo_comctl_statusbar::movewindow(QWidget* hwnd, int32_t xpos, int32_t ypos, int32_t nwidth,
                                     int32_t nheight, bool brepaint) {
    if (hwnd == nullptr)
        return false;
    hwnd->setGeometry(xpos, ypos, std::max(nwidth, 0), std::max(nheight, 0));
    if (brepaint)
        hwnd->update();
    return true;
}

void uo_comctl_statusbar::of_gettext(int16_t aipart, QString& astext) {
    const part* p =
        aipart >= 0 && aipart <= sb_simpleid ? part_at(static_cast<uint32_t>(aipart)) : nullptr;
    astext = p != nullptr ? p->text : QString();
}

bool uo_comctl_statusbar::of_setparts(const std::vector<int32_t>& alparts) {
    if (alparts.empty() || alparts.size() > max_parts)
        return false;
    parts_.resize(alparts.size());
    for (size_t i = 0; i < alparts.size(); ++i)
        parts_[i].right = alparts[i];
    update();
    tell_text();
    return true;
}

int32_t uo_comctl_statusbar::of_getparts(std::vector<int32_t>& alparts) {
    const auto count = static_cast<int32_t>(parts_.size());
    if (alparts.size() < parts_.size())
        alparts.resize(parts_.size());
    for (size_t i = 0; i < parts_.size(); ++i)
        alparts[i] = parts_[i].right;
    return count;
}

bool uo_comctl_statusbar::of_setsimple(bool absimple) {
    return send_message(sb_simple, absimple ? 1 : 0, 0) > 0;
}

void uo_comctl_statusbar::of_setminheight(int32_t alminheight) {
    send_message(sb_setminheight, static_cast<uint32_t>(alminheight), 0);
}

int32_t uo_comctl_statusbar::of_gettextlength(int32_t alpart) {
    // The high word of the answer is the drawing style.
    return send_message(sb_gettextlength, static_cast<uint32_t>(alpart), 0) & 0xFFFF;
}

bool uo_comctl_statusbar::of_getrect(int32_t alpart, int32_t& altop, int32_t& alleft,
                                     int32_t& alright, int32_t& albottom) {
    QRect bounds;
    if (simple_mode_)
        bounds = simple_rect();
    else if (alpart >= 0 && static_cast<size_t>(alpart) < parts_.size())
        bounds = part_rect(alpart);
    else
        return false;
    const rect r{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    altop = r.top;
    alleft = r.left;
    alright = r.right;
    albottom = r.bottom;
    return true;
}

bool uo_comctl_statusbar::of_getborders(int32_t& alhorizontalwidth, int32_t& alverticalwidth,
                                        int16_t& alseperatorwidth) {
    alhorizontalwidth = horizontal_border;
    alverticalwidth = vertical_border;
    alseperatorwidth = static_cast<int16_t>(part_gap);
    return true;
}

bool uo_comctl_statusbar::of_settext(int16_t aipart, int16_t aistyle, const QString& astext) {
    // A part index beyond one byte would run into the style bits.
    if (aipart < 0 || aipart > sb_simpleid)
        return false;
    const auto wparam = static_cast<uint32_t>(int32_t{aipart} + int32_t{aistyle});
    part* p = part_at(wparam & 0xFF);
    if (p == nullptr)
        return false;
    p->text = astext;
    p->style = static_cast<int32_t>(wparam & style_bits);
    update();
    tell_text();
    return true;
}

int32_t uo_comctl_statusbar::send_message(uint32_t msg, uint32_t wparam, int32_t) {
    switch (msg) {
        case sb_gettextlength: {
            const part* p = part_at(wparam & 0xFF);
            if (p == nullptr || wparam > 0xFF)
                return 0;
            const auto length = std::min<qsizetype>(p->text.size(), 0xFFFF);
            return static_cast<int32_t>((static_cast<uint32_t>(p->style) << 16) |
                                        static_cast<uint32_t>(length));
        }
        case sb_setminheight:
            min_height_ = std::max(static_cast<int32_t>(wparam), least_min_height);
            return 1;
        case sb_simple:
            simple_mode_ = wparam != 0;
            update();
            tell_text();
            return 1;
        default:
            return 0;
    }
}

void uo_comctl_statusbar::tell_text() {
    // What the bar shows, part by part: the pieces of a text split at its
    // TABs are told apart; an owner-drawn part shows no text of its own.
    QStringList shown;
    const auto add = [&shown](const part& p) {
        if ((p.style & sbt_ownerdraw) != 0)
            return;
        for (const QString& piece : p.text.split(u'\t'))
            if (!piece.trimmed().isEmpty())
                shown << piece.trimmed();
    };
    if (simple_mode_)
        add(simple_);
    else
        for (const part& p : parts_)
            add(p);
    // A bar that shows no text is named by what it is.
    const QString name = shown.isEmpty() ? empty_status_name() : shown.join(u' ');
    if (name != accessibleName())
        setAccessibleName(name);
}

QSize uo_comctl_statusbar::sizeHint() const {
    return {width(), bar_height()};
}

uo_comctl_statusbar::part* uo_comctl_statusbar::part_at(uint32_t index) {
    if (index == static_cast<uint32_t>(sb_simpleid))
        return &simple_;
    return index < parts_.size() ? &parts_[index] : nullptr;
}

QRect uo_comctl_statusbar::simple_rect() const {
    return QRect(QPoint(horizontal_border, vertical_border), QPoint(width() - 1, height() - 1));
}

QRect uo_comctl_statusbar::part_rect(int index) const {
    // Each part begins a gap after the previous one's right edge; -1 reaches
    // the right border.
    int32_t left = horizontal_border;
    for (int i = 0;; ++i) {
        const int32_t edge = parts_[static_cast<size_t>(i)].right;
        const int32_t right = edge == -1 ? width() : edge;
        if (i == index)
            return QRect(left, vertical_border, std::max(right - left, 0),
                         std::max(height() - vertical_border, 0));
        left = right + part_gap;
    }
}

int32_t uo_comctl_statusbar::bar_height() const {
    const int32_t text = QFontMetrics(font()).height() + 2 * frame_width + 2;
    return std::max(text, min_height_) + vertical_border;
}

void uo_comctl_statusbar::paint_part(QPainter& painter, const QRect& bounds, const part& p) const {
    if (bounds.isEmpty())
        return;
    if ((p.style & sbt_noborders) == 0)
        qDrawShadePanel(&painter, bounds, palette(), (p.style & sbt_popout) == 0, frame_width);
    if ((p.style & sbt_ownerdraw) != 0 || p.text.isEmpty())
        return;

    const QRect inner = bounds.adjusted(frame_width + text_indent, frame_width,
                                        -(frame_width + text_indent), -frame_width);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    if ((p.style & sbt_rtlreading) != 0)
        option.setTextDirection(Qt::RightToLeft);
    const QStringList pieces =
        (p.style & sbt_notabparsing) != 0 ? QStringList{p.text} : p.text.split(QLatin1Char('\t'));
    // Text before the first TAB stands at the left, after it centred, after a
    // second one at the right.
    static constexpr Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    painter.save();
    painter.setClipRect(inner);
    painter.setPen(palette().color(QPalette::WindowText));
    for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
        option.setAlignment(alignments[i] | Qt::AlignAbsolute | Qt::AlignVCenter);
        painter.drawText(QRectF(inner), pieces[i], option);
    }
    painter.restore();
}

void uo_comctl_statusbar::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setFont(font());
    if (simple_mode_) {
        paint_part(painter, simple_rect(), simple_);
        return;
    }
    for (size_t i = 0; i < parts_.size(); ++i)
        paint_part(painter, part_rect(static_cast<int>(i)), parts_[i]);
}

void uo_comctl_statusbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize grip = grip_->sizeHint();
    grip_->setGeometry(width() - grip.width(), height() - grip.height(), grip.width(),
                       grip.height());
}

}  // namespace tarnvik
