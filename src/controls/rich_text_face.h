#pragma once

#include <QString>
#include <cstdint>

#include "controls/typed_control.h"

namespace tarnvik {

// What the Edit menu asks of the rich-text control (`ucst_ms_rte`) of the raw
// file views: the control answers the kind query itself as a rich-text edit
// and carries the edit verbs out on its own text. A control implements it
// beside its QWidget base; it must also declare its `ue_is_ms_rte` override
// Q_INVOKABLE, because the routing service recognises the control by firing
// that event by name.
class rich_text_face : public typed_control {
public:
    control_kind typeof() const override { return control_kind::rich_text_edit; }

    // The event that tells this control from other rich-text edits: 1.
    virtual int16_t ue_is_ms_rte() = 0;
    // The selection to the clipboard and out of the text, to the clipboard,
    // the clipboard's text over the selection, the selection out of the text
    // without the clipboard: each the number of characters cut, copied,
    // pasted or removed, -1 when it failed.
    virtual int32_t cut() = 0;
    virtual int32_t copy() = 0;
    virtual int32_t paste() = 0;
    virtual int32_t clear() = 0;
    // 1 when something was undone, -1 when nothing was.
    virtual int16_t undo() = 0;
    virtual bool canundo() = 0;
    // The selected text as plain text; empty when nothing is selected.
    virtual QString selectedtext() = 0;
    // Whether the text is shown only, not edited.
    virtual bool uf_get_displayonly() = 0;
};

}  // namespace tarnvik
