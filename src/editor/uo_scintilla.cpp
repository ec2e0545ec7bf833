#include "uo_scintilla.h"

#include <QFrame>

#include "editor/mixed_direction_runs.h"
#include "runtime/units.h"

namespace tarnvik {

uo_scintilla::uo_scintilla(QWidget* parent) : QsciScintillaBase(parent) {
    // A raised border, as the control is drawn before an owner sets another.
    setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    resize(units_to_pixels(QSize(initial_width, initial_height)));
    // A line that mixes right-to-left and left-to-right text is drawn whole.
    new mixed_direction_runs(*this);
}

uo_scintilla::~uo_scintilla() = default;

QSize uo_scintilla::owner_size() const {
    // While the window keeps the size a placement gave it, the owner's size
    // is the one from before; any other size is the owner's own.
    return size() == placed_size_ ? owner_size_ : size();
}

int32_t uo_scintilla::unit_width() const {
    return pixels_to_units(owner_size().width(), unit_conversion::x_pixels_to_units);
}

int32_t uo_scintilla::unit_height() const {
    return pixels_to_units(owner_size().height(), unit_conversion::y_pixels_to_units);
}

void uo_scintilla::place_window(const QRect& area) {
    owner_size_ = owner_size();
    placed_size_ = area.size();
    setGeometry(area);
    raise();
}

}  // namespace tarnvik
