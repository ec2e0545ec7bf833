#include "unv_mnu_srv.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <optional>

#include "app/globals.h"
#include "app/w_lib_frame.h"
#include "controls/rich_text_face.h"
#include "core/unv_stringf.h"
#include "editor/u_scilexer.h"
#include "lists/udw_base.h"
#include "menus/control_kind.h"
#include "menus/m_frame.h"
#include "runtime/busy_cursor.h"
#include "runtime/clipboard_text.h"
#include "runtime/datawindow/dw_control.h"
#include "runtime/dialogs.h"
#include "runtime/events.h"

namespace tarnvik {

namespace {

const QString event_marker = QStringLiteral("event:");
const QString subscribe_marker = QStringLiteral("subscribe:");

// The tag's tokens, split at ";" as the string service splits.
std::vector<QString> tag_tokens(const QString& tag) {
    string_array parts;
    const auto count = gnv_stringf()->of_explode(tag, QStringLiteral(";"), parts);
    std::vector<QString> tokens;
    for (int32_t i = 0; i < count.value_or(0) && i < static_cast<int32_t>(parts.size()); ++i)
        tokens.push_back(parts[static_cast<size_t>(i)].value_or(QString()));
    return tokens;
}

// The event a token names: the lower-cased text after its first "event:";
// none when the token names no event.
std::optional<QString> event_of(const QString& token) {
    const QString lower = token.toLower();
    const auto at = lower.indexOf(event_marker);
    if (at < 0)
        return std::nullopt;
    return lower.mid(at + event_marker.size());
}

// The control that has the keyboard focus, as the run time's GetFocus gives
// it; with a frame, the one its menu serves (a sheet's control while the menu
// bar holds the focus), which the items were set from.
QWidget* focused_control(const w_lib_frame* frame) {
    return logical_control(frame != nullptr ? frame->wf_menu_control()
                                            : QApplication::focusWidget());
}

// Writes an item's Enabled only when it differs, so that an unchanged state
// leaves menu and toolbar untouched.
void set_enabled_if_changed(menu_item* item, bool enabled) {
    if (item != nullptr && item->enabled() != enabled)
        item->set_enabled(enabled);
}

// ---- the edit verbs on the Qt edit widgets ----
//
// The results are the run time's for its edit controls: Cut, Copy, Paste and
// Clear answer the number of characters cut, copied, pasted or cleared (0 when
// nothing was selected), and -1 when the control cannot do it (a display-only
// field for all but Copy); Undo answers 1 when it undid something and -1 when
// there was nothing to undo or the field is display-only. Select All selects
// the whole text and, as on a list, leaves the result at -1.

int32_t line_verb(QLineEdit* line, const QString& verb) {
    if (line == nullptr)
        return -1;
    const auto selected = static_cast<int32_t>(line->selectedText().size());
    if (verb == u"copy") {
        line->copy();
        return selected;
    }
    if (verb == u"selectall") {
        line->selectAll();
        return -1;
    }
    if (line->isReadOnly())
        return -1;
    if (verb == u"cut") {
        line->cut();
        return selected;
    }
    if (verb == u"paste") {
        const auto before = line->text().size() - selected;
        line->paste();
        return static_cast<int32_t>(line->text().size() - before);
    }
    if (verb == u"clear") {
        if (selected > 0)
            line->del();
        return selected;
    }
    if (verb == u"undo") {
        if (!line->isUndoAvailable())
            return -1;
        line->undo();
        return 1;
    }
    return -1;
}

// QTextEdit and QPlainTextEdit offer the same operations without a common base.
template <class Edit>
int32_t text_verb(Edit* edit, const QString& verb) {
    QTextCursor cursor = edit->textCursor();
    const auto selected = static_cast<int32_t>(cursor.selectedText().size());
    if (verb == u"copy") {
        edit->copy();
        return selected;
    }
    if (verb == u"selectall") {
        edit->selectAll();
        return -1;
    }
    if (edit->isReadOnly())
        return -1;
    QTextDocument* document = edit->document();
    if (verb == u"cut") {
        edit->cut();
        return selected;
    }
    if (verb == u"paste") {
        const int before = document->characterCount() - selected;
        edit->paste();
        return document->characterCount() - before;
    }
    if (verb == u"clear") {
        cursor.removeSelectedText();
        edit->setTextCursor(cursor);
        return selected;
    }
    if (verb == u"undo") {
        if (!document->isUndoAvailable())
            return -1;
        edit->undo();
        return 1;
    }
    return -1;
}

int32_t list_verb(dw_control* list, const QString& verb) {
    if (verb == u"undo")
        return list->Undo();
    if (verb == u"cut")
        return list->Cut();
    if (verb == u"copy")
        return list->Copy();
    if (verb == u"paste")
        return list->Paste();
    if (verb == u"clear")
        return list->Clear();
    if (verb == u"selectall") {
        // The whole text of the edit field over the current cell; the
        // selection's count is not the result.
        const auto length = static_cast<int32_t>(list->GetText().size());
        if (length > 0)
            list->SelectText(1, length);
    }
    return -1;
}

int32_t rich_text_verb(rich_text_face* rte, const QString& verb) {
    if (verb == u"undo")
        return rte->undo();
    if (verb == u"cut")
        return rte->cut();
    if (verb == u"copy")
        return rte->copy();
    if (verb == u"paste")
        return rte->paste();
    if (verb == u"clear")
        return rte->clear();
    return -1;
}

int32_t editor_verb(u_scilexer* editor, const QString& verb) {
    if (verb == u"cut")
        return editor->of_cut();
    if (verb == u"copy")
        return editor->of_copy();
    if (verb == u"paste")
        return editor->of_paste();
    if (verb == u"clear")
        return editor->of_delete();
    if (verb == u"undo")
        return editor->of_undo();
    if (verb == u"redo")
        return editor->of_redo();
    if (verb == u"selectall")
        return editor->of_selectall();
    return -1;
}

// The verb on `control` of kind `kind`: the operation's result, or -1 when the
// kind or the control does not serve the verb.
int32_t carry_out(QWidget* control, control_kind kind, const QString& verb) {
    switch (kind) {
        case control_kind::datawindow:
            if (auto* list = qobject_cast<dw_control*>(control))
                return list_verb(list, verb);
            return -1;
        case control_kind::single_line_edit:
        case control_kind::edit_mask:
            return line_verb(qobject_cast<QLineEdit*>(control), verb);
        case control_kind::multi_line_edit:
            if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
                return text_verb(plain, verb);
            if (auto* rich = qobject_cast<QTextEdit*>(control))
                return text_verb(rich, verb);
            return -1;
        case control_kind::drop_down_list_box:
            // Only an editable list box has a text to edit.
            if (auto* combo = qobject_cast<QComboBox*>(control))
                return line_verb(combo->lineEdit(), verb);
            return -1;
        case control_kind::rich_text_edit:
            if (auto* rte = dynamic_cast<rich_text_face*>(control))
                return rich_text_verb(rte, verb);
            return -1;
        case control_kind::user_object:
            // Only the source editor; another user object gets nothing.
            if (is_source_editor(control))
                return editor_verb(static_cast<u_scilexer*>(control), verb);
            return -1;
        case control_kind::other:
            break;
    }
    return -1;
}

// The six flags of the Edit items (Delete follows Cut).
struct edit_flags {
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool undo = false;
    bool redo = false;
    bool selectall = false;
};

// Single-line edit, multi-line edit, edit mask, drop-down list box and the
// rich-text control: the same rule over their selection and edit state.
edit_flags text_field_flags(bool selection, bool editable, bool can_undo) {
    edit_flags f;
    f.cut = selection && editable;
    f.copy = selection;
    f.paste = editable && clipboard_has_text();
    f.undo = can_undo;
    f.selectall = editable;
    return f;
}

template <class Edit>
edit_flags text_edit_flags(const Edit* edit) {
    return text_field_flags(edit->textCursor().hasSelection(), !edit->isReadOnly(),
                            edit->document()->isUndoAvailable());
}

// A list: what its current column's edit style lets through.
edit_flags list_flags(dw_control* list) {
    edit_flags f;
    const QString column = list->GetColumnName();
    const QString style = list->Describe(column + QStringLiteral(".edit.style")).toLower();
    QString editallowed;
    const QString prefix = column + QLatin1Char('.') + style;
    if (style == u"ddlb" || style == u"dddw") {
        editallowed = list->Describe(prefix + QStringLiteral(".AllowEdit")).toLower();
        f.selectall = editallowed == u"yes";
    } else if (style == u"edit" || style == u"editmask") {
        const QString property =
            style == u"edit" ? QStringLiteral(".DisplayOnly") : QStringLiteral(".Readonly");
        const QString answer = list->Describe(prefix + property).toLower();
        editallowed = answer == u"no" ? QStringLiteral("yes") : QStringLiteral("no");
        f.selectall = true;
    }
    if (editallowed == u"yes" || editallowed == u"no") {
        const bool selection = !list->SelectedText().isEmpty();
        f.copy = selection;
        if (editallowed == u"yes") {
            f.cut = selection;
            f.paste = clipboard_has_text();
        }
    }
    f.undo = list->CanUndo();
    return f;
}

edit_flags flags_for(QWidget* control) {
    if (control == nullptr)
        return {};
    switch (type_of(control)) {
        case control_kind::single_line_edit:
        case control_kind::edit_mask: {
            const auto* line = qobject_cast<const QLineEdit*>(control);
            if (line == nullptr)
                return {};
            return text_field_flags(line->hasSelectedText(), !line->isReadOnly(),
                                    line->isUndoAvailable());
        }
        case control_kind::multi_line_edit:
            if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
                return text_edit_flags(plain);
            if (const auto* rich = qobject_cast<const QTextEdit*>(control))
                return text_edit_flags(rich);
            return {};
        case control_kind::drop_down_list_box: {
            // AllowEdit: an editable combo box whose text may be changed.
            const auto* combo = qobject_cast<const QComboBox*>(control);
            const QLineEdit* line = combo != nullptr ? combo->lineEdit() : nullptr;
            const bool selection = line != nullptr && line->hasSelectedText();
            const bool editable = line != nullptr && !line->isReadOnly();
            return text_field_flags(selection, editable, false);
        }
        case control_kind::datawindow:
            if (auto* list = qobject_cast<dw_control*>(control))
                return list_flags(list);
            return {};
        case control_kind::rich_text_edit: {
            // Only the program's rich-text control, which answers its event;
            // Select All stays off there.
            auto* rte = dynamic_cast<rich_text_face*>(control);
            if (rte == nullptr || trigger_event(control, "ue_is_ms_rte") != 1)
                return {};
            edit_flags f = text_field_flags(!rte->selectedtext().isEmpty(),
                                            !rte->uf_get_displayonly(), rte->canundo());
            f.selectall = false;
            return f;
        }
        case control_kind::user_object: {
            if (!is_source_editor(control))
                return {};
            auto* editor = static_cast<u_scilexer*>(control);
            edit_flags f;
            f.cut = f.copy = editor->of_cancopy();
            f.paste = editor->of_canpaste();
            f.undo = editor->of_canundo();
            f.redo = editor->of_canredo();
            f.selectall = true;
            return f;
        }
        case control_kind::other:
            break;
    }
    return {};
}

}  // namespace

int32_t unv_mnu_srv::uf_set_frame(w_lib_frame* aw_frame) {
    iw_frame = aw_frame;
    im_menu = aw_frame != nullptr ? aw_frame->menu_id() : nullptr;
    istr_menu_subscription.clear();
    if (im_menu) {
        im_menu->mf_set_mnu_srv(this);
        uf_init_subscriptions(im_menu);
    }
    return 1;
}

void unv_mnu_srv::uf_init_subscriptions(menu_item* amn_item) {
    if (amn_item == nullptr)
        return;
    QString event;
    bool subscribed = false;
    for (const QString& token : tag_tokens(amn_item->tag())) {
        if (const auto named = event_of(token))
            event = *named;  // a later event token replaces an earlier one
        else if (token.toLower().contains(subscribe_marker))
            subscribed = true;
    }
    if (subscribed) {
        istr_menu_subscription.push_back({amn_item, event});
        amn_item->set_enabled(false);
    }
    for (menu_item* child : amn_item->items())
        uf_init_subscriptions(child);
}

void unv_mnu_srv::uf_change_by_subscription(const QStringList& as_event) {
    string_array events;
    for (const QString& event : as_event)
        events.emplace_back(event);
    for (const auto& row : istr_menu_subscription) {
        if (row.mn_item)
            row.mn_item->set_enabled(gnv_stringf()->uf_exists(events, row.s_event));
    }
}

int32_t unv_mnu_srv::ue_control_getfocus() {
    if (im_menu)
        im_menu->mf_control_getfocus();
    return 1;
}

int16_t unv_mnu_srv::uf_clicked(menu_item* amn_item) {
    if (amn_item == nullptr)
        return 0;
    // The active sheet is taken once per click; when it is gone (or there is
    // none) the frame stands in for the rest of the click.
    QPointer<QWidget> lw_sheet = iw_frame ? iw_frame->get_active_sheet() : nullptr;
    std::optional<busy_cursor> hourglass;
    QString event;
    for (const QString& token : tag_tokens(amn_item->tag())) {
        const auto named = event_of(token);
        if (!named)
            continue;
        event = *named;
        if (!hourglass)
            hourglass.emplace();
        if (lw_sheet.isNull())
            lw_sheet = iw_frame.data();
        const QByteArray name = event.toUtf8();
        if (!lw_sheet.isNull() && trigger_event(lw_sheet, name.constData()) == 1)
            return 1;
        // The focus is taken again for each event: the sheet's handler may
        // have moved it.
        if (QWidget* control = focused_control(iw_frame.data());
            control != nullptr && trigger_event(control, name.constData()) == 1)
            return 1;
    }
    hourglass.reset();
    if (event.isEmpty())
        message_box(QStringLiteral("Menu Error"), QStringLiteral("No Event Found!"));
    return 0;
}

int16_t unv_mnu_srv::uf_do_edit_command(const QString& as_command) {
    int32_t result = -1;
    // No control with the focus: nothing to do, but the items still follow.
    if (QWidget* control = focused_control(iw_frame.data()))
        result = carry_out(control, type_of(control), as_command.toLower());
    ue_control_getfocus();
    return static_cast<int16_t>(result);
}

void unv_mnu_srv::uf_change_find_options(bool /*ab_find*/, bool /*ab_findnext*/) {}

void unv_mnu_srv::uf_change_edit_for_control(QWidget* ago_control, menu_item* am_cut,
                                             menu_item* am_copy, menu_item* am_paste,
                                             menu_item* am_clear, menu_item* am_undo,
                                             menu_item* am_redo, menu_item* am_selectall) {
    const edit_flags f = flags_for(logical_control(ago_control));
    set_enabled_if_changed(am_copy, f.copy);
    set_enabled_if_changed(am_paste, f.paste);
    set_enabled_if_changed(am_undo, f.undo);
    set_enabled_if_changed(am_redo, f.redo);
    set_enabled_if_changed(am_cut, f.cut);
    set_enabled_if_changed(am_clear, f.cut);
    set_enabled_if_changed(am_selectall, f.selectall);
}

void unv_mnu_srv::uf_change_options_for_dw(QWidget* ago_control, menu_item* am_sort,
                                           menu_item* am_filter, menu_item* am_printpreview,
                                           menu_item* am_saveas) {
    // Only the program's lists serve Sort, Filter, Print Preview and Save As;
    // another list (a column's values, a print preview's report) and the
    // rich-text control would take the click and do nothing.
    const bool is_list = qobject_cast<const udw_base*>(logical_control(ago_control)) != nullptr;
    set_enabled_if_changed(am_sort, is_list);
    set_enabled_if_changed(am_filter, is_list);
    set_enabled_if_changed(am_printpreview, is_list);
    set_enabled_if_changed(am_saveas, is_list);
}

}  // namespace tarnvik
