#include "app/globals.h"
#include "app/n_appobject.h"
#include "editor/w_find.h"
#include "editor/w_lib_notepad.h"
#include "editor/w_replace.h"
#include "runtime/dialogs.h"

// The sheet's search: the Find and Replace dialogs on this sheet's editor,
// and Find Next with the search that all sheets and both dialogs share.
namespace tarnvik {

namespace {

// Makes `editor` the dialogs' target and takes the search text from its
// selection: the part before the first blank. A selection that begins with a
// blank gives no text, and the last search stays.
void take_search_from(u_scilexer& editor) {
    n_appobject& app = gn_app();
    app.iuo_editor = &editor;
    const QString selected = editor.of_getselectedtext();
    const QString search = selected.left(selected.indexOf(QLatin1Char(' ')));
    if (!search.isEmpty())
        app.is_findstr = search;
}

}  // namespace

void w_lib_notepad_editor::ue_findnext() {
    const n_appobject& app = gn_app();
    const QString search = app.is_findstr;
    if (!of_find(search, app.ib_case, app.ib_whole, app.ib_wordstart, app.ib_backwards)) {
        message_box(QStringLiteral("Find Next"),
                    QStringLiteral("Cannot find text \"") + search + QLatin1Char('"'));
    }
}

void w_lib_notepad::ue_finddlg() {
    take_search_from(*uo_editor);
    w_find::open_dialog(window());
}

void w_lib_notepad::ue_findnextdlg() {
    // With nothing searched yet there is nothing to repeat: ask for the text.
    if (gn_app().is_findstr.isEmpty()) {
        ue_finddlg();
        return;
    }
    uo_editor->ue_findnext();
}

void w_lib_notepad::ue_replacedlg() {
    take_search_from(*uo_editor);
    w_replace::open_dialog(window());
}

}  // namespace tarnvik
