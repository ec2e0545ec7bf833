/*
 * Turns action names into calls on the sheet's editor, and shows the context menu on a right
 * click. The dispatcher looks a name up in a table, reports an unknown one, and otherwise switches
 * on the value found. Plain edits go straight to the editor, while actions that ask for a number
 * or depend on the caret's line run through small helpers. The view actions apply what the
 * registry holds, so a changed setting has to be stored before its action is called.
 */
#include "w_lib_notepad.h"

#include <QPoint>
#include <optional>

#include "app/globals.h"
#include "app/n_appobject.h"
#include "base/text_functions.h"
#include "editor/m_popup_menu.h"
#include "editor/w_goto.h"
#include "editor/w_tabwidth.h"
#include "runtime/dialogs.h"
#include "runtime/window_state.h"

// The sheet's edit actions, by the names of the context menu's items, and the
// context menu itself.
namespace tarnvik {

namespace {

// The action names in the dispatcher's order.
enum class edit_action {
    // The code below uses these values by name only, so their order has no effect. A new action
    // needs a value here, a row in the table of action_of and a case in wf_menu.
    m_new,
    m_open,
    m_print,
    m_save,
    m_saveas,
    m_exit,
    m_undo,
    m_redo,
    m_cut,
    m_copy,
    m_paste,
    m_delete,
    m_selectall,
    m_find,
    m_findnext,
    m_replace,
    m_commentselection,
    m_uncommentselection,
    m_linenumbers,
    m_indentguides,
    m_whitespace,
    m_eolmarks,
    m_overtype,
    m_font,
    m_tabwidth,
    m_gotoline,
    m_togglemarker,
    m_deleteallmarkers,
    m_gotonextmarker,
    m_gotoprevmarker,
    m_lower,
    m_upper,
    m_wordcap,
};

// The action of a name, compared exactly: letter case counts, no trimming.
std::optional<edit_action> action_of(const QString& name) {
    // Static, so the table is not rebuilt for each call. A value without a row here cannot be
    // reached by name.
    static const std::pair<const char*, edit_action> names[] = {
        {"m_new", edit_action::m_new},
        {"m_open", edit_action::m_open},
        {"m_print", edit_action::m_print},
        {"m_save", edit_action::m_save},
        {"m_saveas", edit_action::m_saveas},
        {"m_exit", edit_action::m_exit},
        {"m_undo", edit_action::m_undo},
        {"m_redo", edit_action::m_redo},
        {"m_cut", edit_action::m_cut},
        {"m_copy", edit_action::m_copy},
        {"m_paste", edit_action::m_paste},
        {"m_delete", edit_action::m_delete},
        {"m_selectall", edit_action::m_selectall},
        {"m_find", edit_action::m_find},
        {"m_findnext", edit_action::m_findnext},
        {"m_replace", edit_action::m_replace},
        {"m_commentselection", edit_action::m_commentselection},
        {"m_uncommentselection", edit_action::m_uncommentselection},
        {"m_linenumbers", edit_action::m_linenumbers},
        {"m_indentguides", edit_action::m_indentguides},
        {"m_whitespace", edit_action::m_whitespace},
        {"m_eolmarks", edit_action::m_eolmarks},
        {"m_overtype", edit_action::m_overtype},
        {"m_font", edit_action::m_font},
        {"m_tabwidth", edit_action::m_tabwidth},
        {"m_gotoline", edit_action::m_gotoline},
        {"m_togglemarker", edit_action::m_togglemarker},
        {"m_deleteallmarkers", edit_action::m_deleteallmarkers},
        {"m_gotonextmarker", edit_action::m_gotonextmarker},
        {"m_gotoprevmarker", edit_action::m_gotoprevmarker},
        {"m_lower", edit_action::m_lower},
        {"m_upper", edit_action::m_upper},
        {"m_wordcap", edit_action::m_wordcap},
    };
    for (const auto& [text, action] : names) {
        if (name == QLatin1String(text))
            return action;
    }
    // An empty name ends here too; wf_menu turns the missing value into its error message.
    return std::nullopt;
}

// A stored view setting: shown only when the registry value is "true"
// exactly; missing, empty or any other text hides the feature.
bool view_setting(const char* valuename) {
    // The comparison is by exact letters: a stored "True" or "1" counts as off. A missing value
    // takes the default "false".
    return gn_app().of_getreg(QString::fromLatin1(valuename), QStringLiteral("false")) == u"true";
}

// The tab-width dialog's answer: a width the editor takes, and then stores.
void set_tabwidth(u_scilexer& editor, QWidget* sheet) {
    const QString answer = w_tabwidth::open(sheet);
    if (answer == u"cancel")
        return;
    // An answer of "8" gives 8 and is used; "0" or "33" gives 0, which leaves both the registry
    // and the editor as they were.
    const int16_t li_tabwidth = w_lib_notepad::tab_width_of(answer);
    if (li_tabwidth == 0)
        return;
    // The checked number is stored, not the typed text. A sheet opened later reads it back through
    // the same tab_width_of.
    gn_app().of_setreg(QStringLiteral("TabWidth"), QString::number(li_tabwidth));
    editor.of_settabwidth(li_tabwidth);
}

// The go-to-line dialog's answer: a line number greater than 0 moves the caret.
void go_to_line(u_scilexer& editor, QWidget* sheet) {
    const QString answer = w_goto::open(sheet);
    if (answer == u"cancel")
        return;
    const int32_t ll_line = long_of(answer);
    // Only the lower bound is tested here: "0" moves nothing, while "99999" is passed to
    // of_gotoline as it stands.
    if (ll_line > 0)
        editor.of_gotoline(ll_line);
}

// Adds the line marker to the caret's line, or removes it when it is there.
void toggle_marker(u_scilexer& editor) {
    const int32_t ll_line = editor.of_getcurrentline();
    // The editor is asked each time, so no toggle state is kept here that could get out of step
    // with its markers.
    if (editor.of_markeractive(ll_line))
        editor.of_markerdelete(ll_line);
    else
        editor.of_markeradd(0, ll_line, editor.of_color(QStringLiteral("Red")));
}

// Moves to the nearest marked line after (before) the caret's line, and
// gives the editor the focus; nothing when there is none.
void go_to_marker(u_scilexer& editor, bool next) {
    const int32_t current = editor.of_getcurrentline();
    const int32_t ll_line = next ? editor.of_markernext(current) : editor.of_markerprev(current);
    // A result of 0 or less means no marked line in that direction; caret and focus then stay
    // where they are.
    if (ll_line > 0) {
        editor.of_gotoline(ll_line);
        editor.setFocus();
    }
}

}  // namespace

// The base class handles the click first and its result is returned unchanged; the menu is an
// addition. The position counts from the editor's own corner, so it is mapped to screen
// coordinates before the menu is placed.
int32_t w_lib_notepad_editor::rbuttondown(uint32_t flags, int16_t xpos, int16_t ypos) {
    const int32_t result = u_scilexer::rbuttondown(flags, xpos, ypos);
    auto* lm_popup = new m_popup_menu();
    // Asked after the base class has run, so that the menu reflects any change the click made to
    // the editor.
    const bool lb_cancopy = of_cancopy();
    const bool lb_canpaste = of_canpaste();
    const bool lb_canredo = of_canredo();
    const bool lb_canundo = of_canundo();
    const int32_t ll_textlen = of_gettextlength();
    // The items get their state before the menu is shown, or it would open without regard to what
    // the editor can do.
    lm_popup->mf_editstatus(lb_cancopy, lb_canpaste, lb_canredo, lb_canundo, ll_textlen);
    // At the place of the click: the pointer's for the mouse, the caret's for
    // the Menu key.
    lm_popup->popmenu(sheet_, mapToGlobal(QPoint(xpos, ypos)));
    return result;
}

void w_lib_notepad::wf_menu(const QString& as_menuaction) {
    const std::optional<edit_action> action = action_of(as_menuaction);
    // An unknown name, "m_Undo" for one, is shown to the user and changes nothing.
    if (!action) {
        message_box(QStringLiteral("wf_menu Error"),
                    QStringLiteral("Invalid Action: ") + as_menuaction, msg_icon::stop_sign,
                    msg_buttons::ok);
        return;
    }
    u_scilexer& editor = *uo_editor;
    // There is no default label, so a compiler that checks switches over enums can point out an
    // action without a case.
    switch (*action) {
        // These names are known, so they bring no error message, but the dispatcher does nothing
        // for them.
        case edit_action::m_new:
        case edit_action::m_open:
        case edit_action::m_print:
        case edit_action::m_save:
        case edit_action::m_saveas:
        case edit_action::m_findnext:
        case edit_action::m_font:
            break;
        case edit_action::m_exit:
            // This is a close request and not a delete, so the question about changed text can
            // still be asked and the close refused.
            window_of(this)->close();
            break;
        case edit_action::m_undo:
            editor.of_undo();
            break;
        case edit_action::m_redo:
            editor.of_redo();
            break;
        case edit_action::m_cut:
            editor.of_cut();
            break;
        case edit_action::m_copy:
            editor.of_copy();
            break;
        case edit_action::m_paste:
            editor.of_paste();
            break;
        case edit_action::m_delete:
            editor.of_delete();
            break;
        case edit_action::m_selectall:
            editor.of_selectall();
            break;
        case edit_action::m_find:
            ue_finddlg();
            break;
        case edit_action::m_replace:
            ue_replacedlg();
            break;
        case edit_action::m_commentselection:
            editor.of_commentselected();
            break;
        case edit_action::m_uncommentselection:
            editor.of_uncommentselected();
            break;
        case edit_action::m_linenumbers:
            // The stored value is applied, not flipped: while "linenumbers" holds "true", calling
            // this again keeps the numbers shown. The next three actions work the same way.
            editor.of_showlinenumbers(view_setting("linenumbers"));
            break;
        case edit_action::m_indentguides:
            editor.of_showindentguides(view_setting("indentguides"));
            break;
        case edit_action::m_whitespace:
            editor.of_showwhitespace(view_setting("whitespace"));
            break;
        case edit_action::m_eolmarks:
            editor.of_showeol(view_setting("eolmarks"));
            break;
        case edit_action::m_overtype:
            // Unlike the view settings, this flips the editor's present state, and nothing is
            // stored.
            editor.of_setovertype(!editor.of_isovertype());
            break;
        case edit_action::m_tabwidth:
            // The sheet is passed along as the parent of the dialog that the helper opens.
            set_tabwidth(editor, this);
            break;
        case edit_action::m_gotoline:
            go_to_line(editor, this);
            break;
        case edit_action::m_togglemarker:
            toggle_marker(editor);
            break;
        case edit_action::m_deleteallmarkers:
            editor.of_markerdeleteall();
            break;
        case edit_action::m_gotonextmarker:
            go_to_marker(editor, /*next=*/true);
            break;
        case edit_action::m_gotoprevmarker:
            go_to_marker(editor, /*next=*/false);
            break;
        case edit_action::m_lower:
            editor.of_changecase(2);
            break;
        case edit_action::m_upper:
            editor.of_changecase(1);
            break;
        case edit_action::m_wordcap:
            editor.of_wordcap();
            break;
    }
}

}  // namespace tarnvik
