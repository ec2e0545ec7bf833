/*
 * Highlights the header text under the pointer. A mouse move over a header makes it hot and starts
 * a timer, whose ticks make it cold again once the pointer is over something else.
 * idwo_columnheader_text holds the one hot header, an empty name meaning none, and the saved
 * background belongs to that header alone, so the old one must be cold before another gets hot.
 * Binding the service creates the hidden bars that the hot look shows, so a different header
 * suffix has to be set before.
 */
#include "lists/unv_dw_hottrack_srv.h"

#include <QStringList>

#include "base/text_functions.h"
#include "runtime/datawindow/dw_control.h"

namespace tarnvik {

namespace {

constexpr int timer_id = 0;
// Leaving a header for anything but another header is noticed only by a tick, so it can stay hot
// for about this long.
constexpr int timer_ms = 200;

}  // namespace

unv_dw_hottrack_srv::unv_dw_hottrack_srv() = default;

unv_dw_hottrack_srv::~unv_dw_hottrack_srv() {
    // The list outlives its services: a header that is hot now would keep
    // the hot look, and the timer would go on ticking for nobody.
    if (idw_requestor.isNull() || idwo_columnheader_text.name().isEmpty())
        return;
    // Cooling needs the header's name and the list, so it comes before the reference is cleared.
    make_cold(idwo_columnheader_text);
    idwo_columnheader_text = dwobject();
    killtimer(timer_id);
}

int32_t unv_dw_hottrack_srv::of_set_requestor(dw_control* adw_requestor) {
    if (unv_dw_base_srv::of_set_requestor(adw_requestor) != 1)
        return -1;
    // Grid ("1") and tabular or free-form ("0") lists get bars.
    const QString style = adw_requestor->Describe(QStringLiteral("DataWindow.Processing"));
    if (style == u"1" || style == u"0")
        return of_create_effect();
    // Means that no bars were made, not that the binding failed: the base call has already stored
    // the list.
    return -1;
}

int16_t unv_dw_hottrack_srv::of_create_effect() {
    dw_control* list = idw_requestor.data();
    if (list == nullptr)
        return -1;
    const QString prefix = QStringLiteral("create rectangle(band=header ");
    const QString& colour = is_httrck_underline_color;
    QString errors;
    QStringList columns;
    const int32_t count =
        of_get_objects(columns, QStringLiteral("column"), QStringLiteral("detail"), true);
    for (int32_t i = 0; i < count; ++i) {
        const QString& c = columns[i];
        const QString h = c + is_defaultheadersuffix;
        // The bar starts at the column's own x and ends 10 units above the
        // lower edge of the header text, as wide as the text.
        const QString x = list->Describe(c + QStringLiteral(".x"));
        // With y 8 and height 56 the bar starts at 54 and, 10 units high, reaches down to 64, the
        // lower edge of the text.
        const QString y = QString::number(
            int32_t(integer_of(list->Describe(h + QStringLiteral(".y"))) +
                    integer_of(list->Describe(h + QStringLiteral(".height"))) - 10));
        const QString w = QString::number(integer_of(list->Describe(h + QStringLiteral(".width"))));
        const QString request =
            prefix + QStringLiteral(" x=\"") + x + QStringLiteral("\"") + QStringLiteral(" y=\"") +
            y + QStringLiteral("\"") + QStringLiteral(" height=\"10\"") +
            QStringLiteral(" width=\"") + w + QStringLiteral("\"") + QStringLiteral(" name=") + h +
            QStringLiteral("_rect") + QStringLiteral(" visible=\"0\" brush.color=\"") + colour +
            QStringLiteral("\" pen.style=\"0\" pen.width=\"5\" pen.color=\"") + colour +
            QStringLiteral("\"  background.mode=\"2\" background.color=\"") + colour +
            QStringLiteral("\" )");
        // One refused bar does not stop the others, but any error text turns the result into -1.
        errors += list->Modify(request);
    }
    return errors.isEmpty() ? 1 : -1;
}

void unv_dw_hottrack_srv::of_set_header_suffix(const std::optional<QString>& as_suffix) {
    if (!as_suffix)
        return;
    const QString suffix = as_suffix->trimmed();
    if (!suffix.isEmpty())
        is_defaultheadersuffix = suffix;
}

// Change this while no header is hot: make_cold reads the switch again, and a border set under the
// old value would stay.
void unv_dw_hottrack_srv::of_set_useborder(std::optional<bool> ab_switch) {
    if (ab_switch)
        ib_useborder = *ab_switch;
}

int32_t unv_dw_hottrack_srv::dwnmousemove(int xpos, int ypos, int32_t row, const dwobject& dwo) {
    unv_dw_base_srv::dwnmousemove(xpos, ypos, row, dwo);
    if (row != 0)
        return 0;
    if (dwo.type() != object_type || dwo.band() != u"header")
        return 0;
    if (!idwo_columnheader_text.name().isEmpty()) {
        // Moves within the hot header end here; otherwise each would cool and heat it again and
        // restart the timer.
        if (dwo.name() == idwo_columnheader_text.name())
            return 0;
        // Must precede make_hot, which overwrites the saved background and the reference to the
        // old header.
        make_cold(idwo_columnheader_text);
    }
    make_hot(dwo);
    settimer(timer_id, timer_ms);
    return 0;
}

int32_t unv_dw_hottrack_srv::timer() {
    unv_dw_base_srv::timer();
    if (idw_requestor.isNull())
        return 0;
    QString object = idw_requestor->GetObjectAtPointer();
    if (idwo_columnheader_text.name().isEmpty())
        return 0;
    // The answer is the object's name, a TAB and its row, and only the name is compared: "name_t",
    // TAB, "0" counts as name_t.
    if (const qsizetype tab = object.indexOf(u'\t'); tab >= 0)
        object = object.left(tab);
    if (idwo_columnheader_text.name() == object)
        return 0;
    make_cold(idwo_columnheader_text);
    idwo_columnheader_text = dwobject();
    killtimer(timer_id);
    return 0;
}

void unv_dw_hottrack_srv::make_hot(const dwobject& header) {
    idwo_columnheader_text = header;
    // Read before the calls below overwrite them. The border is not saved; make_cold sets
    // ii_default_border instead.
    cold_mode_ = header.get(QStringLiteral("background.mode"));
    cold_color_ = header.get(QStringLiteral("background.color"));
    header.set(QStringLiteral("background.mode"), QString::number(opaque_mode));
    // The run time's code of the system window background colour.
    header.set(QStringLiteral("background.color"), QStringLiteral("1073741824"));
    if (ib_useborder)
        header.set(QStringLiteral("border"), QString::number(ii_hottrack_border));
    if (!idw_requestor.isNull())
        idw_requestor->Modify(header.name() + QStringLiteral("_rect.visible='1'"));
}

// Leaves idwo_columnheader_text alone: timer() and the destructor clear it afterwards, while
// dwnmousemove lets make_hot replace it.
void unv_dw_hottrack_srv::make_cold(const dwobject& header) {
    // "?" (a property the definition does not give) goes back to no value,
    // which the list draws as it drew the missing one.
    const auto own = [](const QString& answer) {
        // A refused answer, "!", is treated like "?", since writing either text back would store
        // it as the property's value.
        return answer == u"?" || answer == u"!" ? QString() : answer;
    };
    header.set(QStringLiteral("background.mode"), own(cold_mode_));
    header.set(QStringLiteral("background.color"), own(cold_color_));
    if (ib_useborder)
        header.set(QStringLiteral("border"), QString::number(ii_default_border));
    if (!idw_requestor.isNull())
        idw_requestor->Modify(header.name() + QStringLiteral("_rect.visible='0'"));
}

void unv_dw_hottrack_srv::settimer(int nidevent, int uelapse) {
    if (!idw_requestor.isNull())
        idw_requestor->set_timer(nidevent, uelapse);
}

void unv_dw_hottrack_srv::killtimer(int nidevent) {
    if (!idw_requestor.isNull())
        idw_requestor->kill_timer(nidevent);
}

}  // namespace tarnvik
