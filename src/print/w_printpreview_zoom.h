#pragma once

#include <QPointer>
#include <cstdint>

#include "print/palette_dialog.h"
#include "print/u_dw_preview.h"

class QComboBox;
class QLabel;

namespace tarnvik {

// "Zoom": the preview's floating list of zoom factors. A factor picked from
// the list or typed and confirmed (Enter, or leaving the field) goes at once
// to the requestor's event ue_dwn_zoom(int32_t), called by name; the dialog
// stays open. Only factors from 10 to 400 % are taken: other typed text is
// not taken, and the field shows the current factor again. The list holds
// whole numbers in ascending order without repeats; the current factor and
// every typed factor join it.
class w_printpreview_zoom : public palette_dialog {
    Q_OBJECT
public:
    // The zoom range of the report control it serves.
    static constexpr int32_t min_zoom = u_dw_preview::min_zoom;
    static constexpr int32_t max_zoom = u_dw_preview::max_zoom;

    explicit w_printpreview_zoom(QWidget* parent);
    ~w_printpreview_zoom() override;

    // Binds the dialog to `apo_requestor` (normally the preview's report
    // control); a null requestor changes nothing.
    void wf_set_requestor(QObject* apo_requestor);
    // Puts `zoom` into the list in ascending order unless it is there, and
    // shows it as the current factor.
    Q_INVOKABLE void ue_set_zoom(int32_t zoom);
    // Sends the factor in the field to the requestor; nothing without one.
    Q_INVOKABLE void ue_zoom_dw();

    QLabel* st_2 = nullptr;
    QLabel* st_1 = nullptr;
    QComboBox* ddlb_zoom = nullptr;

protected:
    void focus_value() override;

private:
    void picked();
    void modified();
    // The field shows the current factor again (empty before there is one).
    void show_current();

    QPointer<QObject> ipo_requestor;
    int32_t current_zoom_ = 0;  // 0: none shown yet
    bool typed_ = false;        // the field was edited since the last factor was taken
};

}  // namespace tarnvik
