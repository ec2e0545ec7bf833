/*
 * Sets up a sunken, live-scrolling list control that starts with one fixed definition, and offers
 * a populate call that only empties it.
 */
#include "lists/udw_columnvalues.h"

#include "runtime/units.h"

namespace tarnvik {

udw_columnvalues::udw_columnvalues(QWidget* parent) : dw_control(parent) {
    resize(units_to_pixels(QSize(686, 400)));
    SetDataObject(QStringLiteral("dw_columnvalues"));
    set_live_scroll(true);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
}

int16_t udw_columnvalues::of_populate(dw_control&, const QString&) {
    Reset();
    return 1;
}

}  // namespace tarnvik
