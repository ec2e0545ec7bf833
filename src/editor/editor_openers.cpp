/*
 * Puts three callbacks into sheet_openers, one keyed by sheet kind and two by request type; each
 * asks w_lib_notepad for a sheet in the given frame, and two then fill it.
 */
#include "editor_openers.h"

#include "app/sheet_openers.h"
#include "editor/w_lib_notepad.h"
#include "runtime/window_state.h"

namespace tarnvik {

void register_editor_openers(bool replace) {
    // Each slot is tested on its own, so without `replace` one taken slot does not stop the others
    // from being filled.
    if (replace || !sheet_openers::has(sheet_kind::editor))
        sheet_openers::set(sheet_kind::editor, [](w_lib_frame& frame, const QString& name) {
            // A null sheet skips both the load and the close.
            w_lib_notepad* sheet = w_lib_notepad::open_sheet(frame);
            // A file that could not be read has been named in a message: no
            // empty sheet stands for it.
            if (sheet != nullptr && sheet->wf_load(name) != 1)
                window_of(sheet)->close();
        });
    if (replace || !sheet_openers::has_request<new_editor_request>())
        sheet_openers::set_request<new_editor_request>(
            [](w_lib_frame& frame, const new_editor_request&) {
                // Nothing is loaded, so the result needs no null check.
                w_lib_notepad::open_sheet(frame);
            });
    if (replace || !sheet_openers::has_request<view_source_request>())
        sheet_openers::set_request<view_source_request>(
            [](w_lib_frame& frame, const view_source_request& request) {
                if (w_lib_notepad* sheet = w_lib_notepad::open_sheet(frame))
                    sheet->wf_set_text(request.text, request.title);
            });
}

}  // namespace tarnvik
