#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "lists/unv_dw_base_srv.h"

namespace tarnvik {

// Marks the column header under the pointer: while the pointer rests on a
// header text, that text is "hot" (opaque, in the window background colour,
// with an orange bar along its lower edge and, when borders are switched on,
// a raised border). Moving to another header text swaps the hot one at once;
// leaving the headers is noticed by a 200 ms timer of the list, which then
// gives the header back the look its definition gave it.
//
// The bars are rectangles "<header>_rect" that binding adds to the list's
// definition, one per visible detail column, hidden; afterwards only their
// visibility changes.
class unv_dw_hottrack_srv : public unv_dw_base_srv {
    Q_OBJECT
public:
    static constexpr int16_t transparent_mode = 1;
    static constexpr int16_t opaque_mode = 2;
    static constexpr QStringView object_type = u"text";

    unv_dw_hottrack_srv();
    // Gives a hot header its own look back, hides its bar and stops the timer.
    ~unv_dw_hottrack_srv() override;

    // Binds the service and creates the bars: 1 when every bar was created,
    // -1 otherwise (also for a list whose style is neither grid nor tabular or
    // free form; the headers still become hot, without bars).
    int32_t of_set_requestor(dw_control* adw_requestor) override;
    // The pointer moved over the list (coordinates in the list's units).
    int32_t dwnmousemove(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    // The list's timer: makes the hot header cold once the pointer has left it.
    int32_t timer() override;

    // Creates the bars under the visible columns' header texts: 1, or -1 when
    // the list refused any of them (every column is tried).
    int16_t of_create_effect();
    // The suffix that turns a column name into its header text's name; read
    // only when the bars are created. No text, or blanks only, change nothing.
    void of_set_header_suffix(const std::optional<QString>& as_suffix);
    // Whether the hot header gets a raised border (and a cold one none); no
    // value changes nothing.
    void of_set_useborder(std::optional<bool> ab_switch);

    QString is_defaultheadersuffix = QStringLiteral("_t");
    // The hot header; none while no header is hot.
    dwobject idwo_columnheader_text;
    int16_t ii_default_border = 0;
    int16_t ii_hottrack_border = 6;
    // Orange: red 255, green 128, blue 64.
    QString is_httrck_underline_color = QStringLiteral("4227327");
    bool ib_useborder = false;

protected:
    // The watch timer on the list's window: started (or restarted) and
    // stopped.
    void settimer(int nidevent, int uelapse);
    void killtimer(int nidevent);

private:
    // The hot header gets its own background back; its bar is hidden.
    void make_cold(const dwobject& header);
    void make_hot(const dwobject& header);

    // The background the hot header's definition gave it, restored when it
    // goes cold.
    QString cold_mode_;
    QString cold_color_;
};

}  // namespace tarnvik
