#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <optional>

#include "lists/unv_dw_base_srv.h"

namespace tarnvik {

// Sorts a list when the user clicks a column header (Ctrl keeps the columns
// the list is sorted by and adds or reverses the clicked one), shows the sort
// order at the right end of the sorted headers, and keeps each list's order in
// the INI file (section: the class of the list's window, key: the list's name
// and "_sort_expr").
//
// The service keeps no sort state: the list's criteria ("name A, size D", as
// Describe("datawindow.table.sort") reports them) are read back for every
// operation. The indicators are text objects of the list's own definition,
// "pfc_sortindicator_arrow_NNN" and "pfc_sortindicator_number_NNN" in the
// foreground layer, placed by expressions over the header's geometry so that
// they follow a resized or moved column; the list draws the arrow font's
// characters "t" and "u" as up and down triangles.
class unv_dw_sort_srv : public unv_dw_base_srv {
    Q_OBJECT
public:
    static constexpr QStringView arrow_ascending = u"t";
    static constexpr QStringView arrow_descending = u"u";
    static constexpr QStringView arrow_gfx_prefix = u"pfc_sortindicator_arrow_";
    static constexpr QStringView arrow_num_prefix = u"pfc_sortindicator_number_";
    // Creation requests of a direction and a position indicator: {1} name,
    // {2} tag, {3} x, {4} text, {5} text colour.
    static constexpr QStringView dw_create_arrow_gfx =
        u" CREATE text(band=foreground alignment='0' text='{4}' tag='{2}' border='0' "
        u"color='{5}' x='{3}' y='0' height='48' width='55' html.valueishtml='0'  name={1} "
        u"visible='1'  font.face='Marlett' font.height='-12' font.weight='400'  "
        u"font.family='0' font.pitch='2' font.charset='2' background.mode='1' "
        u"background.color='553648127')";
    static constexpr QStringView dw_create_arrow_num =
        u" CREATE text(band=foreground alignment='0' text='{4}' tag='{2}' border='0' "
        u"color='{5}' x='{3}' y='8' height='48' width='55' html.valueishtml='0'  name={1} "
        u"visible='1'  font.face='Tahoma' font.height='-6' font.weight='400'  "
        u"font.family='2' font.pitch='2' font.charset='0' background.mode='1' "
        u"background.color='553648127')";

    unv_dw_sort_srv();
    ~unv_dw_sort_srv() override;

    // A click on the list: handled by of_clicked. 0, so that the services
    // attached before this one get the click as well.
    int32_t clicked(int xpos, int ypos, int32_t row, const dwobject& dwo) override;
    // The list's criteria were set elsewhere (its sort dialog): the
    // indicators show them.
    void sort_changed() override;

    // Restores the saved order of the list (without sorting the rows: the
    // list sorts after it has loaded them).
    void of_load_sortexpr();
    // Hands `as_sortexpr` to the list's SetSort: its result (1 or -1); 0 and
    // nothing done for no text. Criteria the list takes show in the
    // indicators; the rows are not sorted.
    int16_t of_set_sortexpr(const std::optional<QString>& as_sortexpr);
    // The list's criteria into `as_sortexpr`: 1, or -1 when it has none.
    int16_t of_get_sortexpr(QString& as_sortexpr);
    // Stores the list's criteria, or "NULL" when it has none.
    void of_save_sortexpr();
    // Sorts the rows by the list's criteria, when it has any.
    void of_sort();
    // A header click: 0 when the click sorts nothing (not on a header text, or
    // on its edge), 1 when the list took the new criteria and sorted, -1 when
    // it refused them (nothing changes).
    int32_t of_clicked();
    // The list's criteria parsed: column names and direction letters from
    // element 1 (index 0) on; the count, or -1 (arrays untouched) for none.
    // Elements past the count are left as they were.
    int32_t of_get_sort(QStringList& as_colname, QStringList& as_sortdirection);
    // Shows the indicators of the list's criteria, removing those of entries
    // it no longer has: 1, or -1 when no list is bound.
    int16_t of_showsortindicators();

    // Suffix of the list's INI entry name that forms the key of its order.
    const QString i_c_s_profile_sort_expr = QStringLiteral("_sort_expr");
    // Text colours of the direction and the position indicators.
    const int32_t il_sortarrowcolor = 0;
    const int32_t il_sortnumbercolor = 0;
};

}  // namespace tarnvik
