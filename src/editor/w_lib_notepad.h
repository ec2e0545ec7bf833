#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>

class QCloseEvent;
class QResizeEvent;

#include "editor/u_scilexer.h"
#include "menus/unv_mnu_ifc.h"

namespace tarnvik {

class uo_comctl_statusbar;
class w_lib_frame;
class w_lib_notepad;

// The editor sheet's control uo_editor: the source editor with the sheet's
// extensions of its events and the search the Find and Replace dialogs fire
// by name ("ue_findnext").
class w_lib_notepad_editor : public u_scilexer {
    Q_OBJECT
public:
    explicit w_lib_notepad_editor(w_lib_notepad* sheet);

    int32_t getfocus() override;
    void scn_updateui() override;
    int32_t rbuttondown(uint32_t flags, int16_t xpos, int16_t ypos) override;

    // Searches once with the shared search text and options; says so when
    // nothing is found.
    Q_INVOKABLE void ue_findnext();

private:
    w_lib_notepad* sheet_;
};

// The text editor sheet: one source editor above a status bar that shows
// "Ready", then the caret's "line:column". It opens empty as "New"; its
// openers then hand it a file (wf_load) or a text (wf_set_text). The text
// lives only in the editor: nothing here writes a file, so closing a sheet
// whose text was changed asks before the changes are discarded, and a "No"
// keeps the sheet open (the frame then stays open too). The frame's exit asks
// the same question before any sheet closes (close_query), and the sheet
// then closes without asking again.
//
// Sources show in a fixed-pitch font; the tab width the user chose last
// ("TabWidth" in the editor's registry key, 1 to 32) applies from the open.
class w_lib_notepad : public QWidget {
    Q_OBJECT
public:
    explicit w_lib_notepad(QWidget* parent = nullptr);
    ~w_lib_notepad() override;

    // OpenSheet in `frame` and the open event: the sheet, or null when the
    // frame did not take it.
    static w_lib_notepad* open_sheet(w_lib_frame& frame);

    // Reads a file into the editor: 1, or -1 with a message naming the file.
    int16_t wf_load(const QString& as_filename);
    // Shows `as_text` under the name `as_filename`; SQL highlighting for a
    // name ending in ".sql", the object-source highlighting otherwise.
    int16_t wf_set_text(const QString& as_text, const QString& as_filename);
    // The edit-action dispatcher: an action by the context menu item's name.
    void wf_menu(const QString& as_menuaction);

    // The frame menu's Find, Find Next and Replace.
    Q_INVOKABLE void ue_finddlg();
    Q_INVOKABLE void ue_findnextdlg();
    Q_INVOKABLE void ue_replacedlg();

    // A tab width the sheet takes from the user or the registry: a whole
    // number from 1 to 32, else 0 (no tab stops would divide by zero when the
    // caret steps back to the previous stop).
    static int16_t tab_width_of(const QString& as_text);

    // The caret position in the status bar, as "line:column".
    void ue_displaycursorposition(int32_t al_line, int32_t al_column);

    w_lib_notepad_editor* uo_editor;
    uo_comctl_statusbar* uo_statusbar;
    unv_mnu_ifc inv_mnu_ifc;
    QString is_pathname;
    QString is_filename;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // True when the sheet may close: its text is unchanged, or the user
    // agreed to discard the changes.
    bool may_discard();
    // The open event: window state, font and tab width, status bar, the frame
    // hears of the sheet, an empty text named "New", the frame events served,
    // the focus to the editor.
    void open(w_lib_frame& frame);
    // The activate event: the frame menu follows the sheet.
    void activate();

    bool closed_ = false;
};

}  // namespace tarnvik
