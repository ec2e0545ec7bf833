#include "list_load_progress.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "print/elided_label.h"

namespace tarnvik {

namespace {

// The bar's steps: a tenth of a percent each.
constexpr int bar_steps = 1000;

// What the bar is named.
QString bar_name() {
    return QStringLiteral("Progress");
}

// Qt tells a frame by its border, which a screen reader on Linux reads as a
// window of its own: the panel is told as the group of controls it is,
// within the list.
QAccessibleInterface* panel_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(list_load_progress::staticMetaObject.className()) ||
        !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
}

// The bar as Qt tells one, but while it is busy: its state says so, its value
// and description are the word for it, and its numbers are all 0, as Qt tells
// a busy bar's range. The numbers are offered busy or not: a screen reader's
// bridge asks a progress bar for them whatever it offers, and reads nothing
// defined from a bar without them.
class load_bar_accessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit load_bar_accessible(load_progress_bar* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

    QString text(QAccessible::Text t) const override {
        // Named from the start, hidden or not, though its widget is given
        // the name only as the panel first shows (see show_begun).
        if (t == QAccessible::Name)
            return bar_name();
        if (t == QAccessible::Value)
            return bar()->busy() ? load_progress_bar::busy_text()
                                 : QString::number(percent()) + u'%';
        if (t == QAccessible::Description && bar()->busy())
            return load_progress_bar::busy_text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = bar()->busy();
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->busy() ? 0 : bar()->value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return bar()->busy() ? 0 : bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->busy() ? 0 : bar()->minimum(); }
    QVariant minimumStepSize() const override { return 0; }

private:
    load_progress_bar* bar() const { return static_cast<load_progress_bar*>(widget()); }
    int percent() const {
        const int64_t span = int64_t{bar()->maximum()} - bar()->minimum();
        if (span <= 0)
            return 0;
        return int((int64_t{bar()->value()} - bar()->minimum()) * 100 / span);
    }
};

QAccessibleInterface* bar_factory(const QString& class_name, QObject* object) {
    if (class_name != QLatin1String(load_progress_bar::staticMetaObject.className()) ||
        !object->isWidgetType())
        return nullptr;
    return new load_bar_accessible(static_cast<load_progress_bar*>(object));
}

}  // namespace

list_load_progress::list_load_progress(QWidget& list)
    : QFrame(&list),
      label_(new elided_label(this)),
      bar_(new load_progress_bar(this)),
      cancel_(new QPushButton(this)),
      dwell_(new QTimer(this)) {
    static const bool told_as_group = [] {
        QAccessible::installFactory(&panel_factory);
        QAccessible::installFactory(&bar_factory);
        return true;
    }();
    Q_UNUSED(told_as_group);
    setObjectName(QStringLiteral("load_progress"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    label_->setObjectName(QStringLiteral("load_progress_text"));
    // One line, however long the path: the middle of a long one is left
    // out on screen, and the whole text stays the label's, its tooltip and
    // the panel's name.
    label_->setWordWrap(false);
    label_->setMinimumWidth(1);
    bar_->setObjectName(QStringLiteral("load_progress_bar"));
    bar_->setRange(0, bar_steps);
    bar_->setTextVisible(false);
    cancel_->setObjectName(QStringLiteral("load_progress_cancel"));
    cancel_->setAutoDefault(false);
    cancel_->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignRight);
    connect(cancel_, &QPushButton::clicked, this, &list_load_progress::cancel_requested);
    dwell_->setSingleShot(true);
    connect(dwell_, &QTimer::timeout, this, [this] {
        dwell_time_over_ = true;
        show_next();
    });
    // An ended step's bar is known painted full when the paint after its
    // change comes.
    bar_->installEventFilter(this);
    hide();
}

void list_load_progress::set_text(const QString& label) {
    // The same words again are no news to a screen reader.
    if (accessibleName() == label && label_->text() == label)
        return;
    label_->setText(label);
    label_->setToolTip(label);
    setAccessibleName(label);
}

QString list_load_progress::step_text(int step) const {
    if (steps_.isEmpty())
        return label_text_;
    const qsizetype at = std::clamp<qsizetype>(step, 1, steps_.size()) - 1;
    return label_text_ + QStringLiteral(": ") + steps_[at];
}

void list_load_progress::begin(const QString& label, const QStringList& steps) {
    dwell_->stop();
    label_text_ = label;
    steps_ = steps;
    done_ = 0;
    total_ = 0;
    step_ = 1;
    ended_ = 0;
    making_.reset();
    begun_ = false;
    shown_ended_ = 0;
    dwelling_ = false;
    painted_ = false;
    showing_making_ = false;
    work_ended_ = false;
    // The words and the bar's start are set as the panel shows: set now, on
    // the hidden panel, a screen reader would hear of a panel that a load
    // which ends within a moment never shows.
    if (isVisible())
        show_begun();
}

void list_load_progress::show_begun() {
    begun_ = true;
    // The bar's name and the button's words, given as the panel is made,
    // would be told of a panel that a load may never show: they come with its
    // first showing.
    if (cancel_->text().isEmpty()) {
        bar_->setAccessibleName(bar_name());
        cancel_->setText(QStringLiteral("Cancel"));
    }
    set_text(step_text(step_));
    bar_->setRange(0, bar_steps);
    bar_->setValue(0);
}

void list_load_progress::work_ended() {
    work_ended_ = true;
    dwell_->stop();
    dwelling_ = false;
}

void list_load_progress::set_read(int64_t done, int64_t total, int step, int ended) {
    ended_ = std::max(ended_, ended);
    if (total > 0) {
        done_ = std::clamp<int64_t>(done, 0, total);
        total_ = total;
        step_ = step;
    }
    show_next();
}

void list_load_progress::set_making(const QString& label) {
    if (making_)
        return;
    making_ = label;
    show_next();
}

bool list_load_progress::dwell_over() const {
    if (!dwell_time_over_)
        return false;
    // A window the system shows nowhere (minimised) paints nothing: there
    // the time alone counts, as it does once a paint has been waited for
    // long enough.
    const QWindow* shown_in = window()->windowHandle();
    return painted_ || shown_in == nullptr || !shown_in->isExposed() ||
           dwell_clock_.hasExpired(longest_unpainted_ms);
}

void list_load_progress::start_dwell() {
    dwelling_ = true;
    painted_ = false;
    dwell_time_over_ = false;
    dwell_clock_.start();
    // Painted anew, though a full bar's value may have been full before.
    bar_->update();
    dwell_->start(step_dwell_ms);
}

void list_load_progress::show_next() {
    // What the panel shows is told to a screen reader as it shows: nothing
    // while it is hidden, nothing after the making or once the work has
    // ended, and an ended step stands full until its time is over.
    if (!isVisible() || showing_making_ || work_ended_)
        return;
    if (dwelling_ && !dwell_over()) {
        // Its time over but not yet painted: looked at again as its paint
        // comes, or once no paint is waited for any longer.
        if (dwell_time_over_ && !dwell_->isActive())
            dwell_->start(int(std::max<qint64>(1, longest_unpainted_ms - dwell_clock_.elapsed())));
        return;
    }
    dwelling_ = false;
    if (shown_ended_ < ended_) {
        // Every step in turn, those the window never saw under way too:
        // its words first, then its bar full.
        ++shown_ended_;
        set_text(step_text(shown_ended_));
        bar_->setValue(bar_steps);
        start_dwell();
        return;
    }
    if (making_) {
        showing_making_ = true;
        set_text(*making_);
        bar_->setRange(0, 0);
        // Qt puts a bar whose range shrinks below its value back to -1.
        bar_->setValue(0);
        // Busy is no change of value: a screen reader hears of it as of a new
        // state.
        QAccessible::State busy;
        busy.busy = true;
        QAccessibleStateChangeEvent busy_told(bar_, busy);
        QAccessible::updateAccessibility(&busy_told);
        return;
    }
    // The step under way, once the ones before it have been shown ended.
    if (total_ > 0 && step_ > shown_ended_) {
        set_text(step_text(step_));
        bar_->setValue(static_cast<int>(done_ * bar_steps / total_));
    }
}

void list_load_progress::focus_cancel() {
    cancel_->setFocus(Qt::TabFocusReason);
}

void list_load_progress::place() {
    const QWidget* list = parentWidget();
    if (list == nullptr)
        return;
    const QSize wanted = sizeHint().expandedTo(QSize(list->width() * 2 / 3, 0));
    const QSize size = wanted.boundedTo(list->size());
    setGeometry(QRect(
        QPoint((list->width() - size.width()) / 2, (list->height() - size.height()) / 2), size));
}

void list_load_progress::keyPressEvent(QKeyEvent* event) {
    // A button outside a dialog takes Return and Enter only as the dialog's
    // default, and passes them here: on the focused Cancel they press it,
    // as Space does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        cancel_->hasFocus()) {
        cancel_->click();
        return;
    }
    QFrame::keyPressEvent(event);
}

void list_load_progress::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    if (!begun_) {
        show_begun();
        // Placed for its own words, not those of the load before.
        place();
    }
    show_next();
}

bool list_load_progress::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && event->type() == QEvent::Paint && dwelling_) {
        painted_ = true;
        // Its time over already, the next words come once this paint is
        // done, not inside it.
        if (dwell_time_over_)
            QMetaObject::invokeMethod(this, &list_load_progress::show_next, Qt::QueuedConnection);
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace tarnvik
