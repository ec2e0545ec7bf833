#include "uo_comctl_statusbar.h"

// To be completed.
namespace tarnvik {

uo_comctl_statusbar::uo_comctl_statusbar(QWidget* parent) : QWidget(parent) {}
uo_comctl_statusbar::~uo_comctl_statusbar() = default;
bool uo_comctl_statusbar::of_setparts(const std::vector<int32_t>&) {
    return false;
}
bool uo_comctl_statusbar::of_settext(int16_t, int16_t, const QString&) {
    return false;
}

}  // namespace tarnvik
