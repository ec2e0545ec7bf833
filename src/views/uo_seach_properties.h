#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

class QPushButton;

namespace tarnvik {

class dw_control;
class dwobject;
class searchprops_list;

// The criteria panel of the object search: a one-row form over the list
// definition "d_searchproperties" (root directory, object name, search string
// and five check boxes), a "..." button in the form that picks the root
// directory, and a Search and a Cancel button in one place, of which only one
// is shown at a time.
//
// The panel does not search. Search makes the form accept the value being
// edited, writes the form's data to the INI file (section(), key "data"),
// shows Cancel in place of Search and emits ue_search; Cancel emits ue_stop.
// The holder runs the search from ue_search and calls show_search_button()
// when its search has ended (ue_search does not wait for it). Focus on any
// of the panel's controls emits ue_control_getfocus.
//
// On creation the panel restores the data written last from the INI file.
// The section is the holder's class name, "_" and the panel's control name
// ("uo_searchobjects", its objectName): "w_lib_search_objects_uo_searchobjects"
// in the search sheet.
class uo_seach_properties : public QWidget {
    Q_OBJECT
public:
    // The section is worked out from `parent`'s class name (without its
    // namespace) unless `as_section` names it. The holder's class must be
    // the one `parent` reports at this point: create the panel in the
    // holder's constructor body, or pass the section.
    explicit uo_seach_properties(QWidget* parent, const QString& as_section = QString());
    ~uo_seach_properties() override;

    // The INI section the criteria are read from and written to.
    const QString& section() const { return is_section; }

    // Idle: Search shown and enabled, Cancel hidden and disabled. The holder
    // calls it when its search has ended (also after a stop). The panel
    // enters the running state itself, before ue_search.
    void show_search_button();
    // Running: the reverse.
    void show_stop_button();
    // True while Cancel is shown in place of Search.
    bool is_running() const;
    // The widget that shows an object of the form ("rootdirectory",
    // "includepbl", "b_selectfolder", "objectname_t" ...), else null.
    QWidget* form_widget(const QString& as_object) const;
    // Where the rounded border is drawn, in the panel's pixels.
    QRect border_rect() const { return border_rect_; }

    // The list control on "d_searchproperties" (owned by the panel).
    dw_control* dw_searchprops = nullptr;
    // "&Search": the panel's default button (Enter).
    QPushButton* cb_search = nullptr;
    // "&Cancel": the panel's cancel button (Esc); hidden until a search runs.
    QPushButton* cb_stop = nullptr;

signals:
    // The criteria of the form's row. A column without a value gives a null
    // string. Note the order of the flags: ignorebinaries comes second.
    void ue_search(const QString& as_rootdirectory, const QString& as_objectname,
                   const QString& as_searchstring, bool ab_includepbl, bool ab_ignorebinaries,
                   bool ab_includepbd, bool ab_includesrx, bool ab_casesensitive);
    void ue_stop();
    void ue_control_getfocus();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class searchprops_list;
    void restore_criteria();
    void write_criteria();
    void on_search_clicked();
    void on_stop_clicked();
    // The "..." button of the form.
    void select_folder();
    void place_controls();

    searchprops_list* list_ = nullptr;
    QString is_section;
    // rr_border: the rounded border, in the panel's own coordinates.
    QRect border_rect_;
};

}  // namespace tarnvik
