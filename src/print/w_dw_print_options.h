#pragma once

#include <QString>
#include <cstdint>

#include "runtime/response_window.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tarnvik {

class dw_store;

// "Print Preview Options": shows the print properties of a report (printer,
// copies, collation, page range, all, odd or even pages, print file) and, on
// OK, writes them back into the report with one Modify command. The dialog
// itself never prints. Values go into the command escaped ("~" as "~~", "'"
// as "~'"), so that a quote or a tilde in a page list or a path arrives as
// typed; the report's own values are shown as Describe gives them.
class w_dw_print_options : public response_window {
    Q_OBJECT
public:
    // Filled from `report`'s print properties; OK applies the options to it.
    w_dw_print_options(dw_store& report, QWidget* parent);

    // Runs the dialog on `report`: 1 once OK applied the options, -1 when it
    // was cancelled (Cancel, Esc or the close box). `replace_agreed`, when
    // given, receives the print file the user agreed to replace in the
    // dialog (empty for none), so that the print does not ask again.
    static int32_t open_options(dw_store& report, QWidget* parent,
                                QString* replace_agreed = nullptr);

    // What the printer field shows while the report names no printer.
    static QString no_printer_text();

    // The page range of the radio button `who`: "a" (all pages, field
    // emptied and disabled), "c" (the page in view, the same) or "p" (the
    // pages typed, field enabled). Any other widget changes nothing.
    void wf_page_range(QRadioButton* who);
    // Shows the print-file row's name and button.
    void wf_enable_printfile();
    // Hides them and forgets the file name. The check box stays in view.
    void wf_disable_printfile();

    // The page range chosen: "a", "c" or "p".
    const QString& page_range() const { return is_page_range; }

    QLabel* st_print_file = nullptr;
    QPushButton* cb_file = nullptr;
    QLabel* st_pf = nullptr;
    QComboBox* ddlb_range = nullptr;
    QLabel* st_4 = nullptr;
    QPushButton* cb_printer = nullptr;
    QPushButton* cb_cancel = nullptr;
    QCheckBox* cbx_collate = nullptr;
    QCheckBox* cbx_print_to_file = nullptr;
    QLabel* st_3 = nullptr;
    QLineEdit* sle_page_range = nullptr;
    QRadioButton* rb_pages = nullptr;
    QRadioButton* rb_current_page = nullptr;
    QRadioButton* rb_all = nullptr;
    QSpinBox* em_copies = nullptr;
    QLabel* st_2 = nullptr;
    QLineEdit* sle_printer = nullptr;
    QLabel* st_1 = nullptr;
    QPushButton* cb_ok = nullptr;
    QGroupBox* gb_1 = nullptr;

private:
    void create_controls();
    void open_event();
    void show_printer();
    // The print file's name, and the same in the tool tip; empty for none.
    void show_print_file(const QString& path);
    // Asks for the print file, and before an existing one is replaced;
    // false when the user chose none.
    bool choose_print_file(const QString& title);
    void ok_clicked();
    void printer_clicked();
    // The window's height for the print-file row as it now shows.
    void fit_height();

    dw_store& idw_dw;
    QString is_page_range;
    // The existing print file the user agreed to replace.
    QString replace_agreed_;
};

}  // namespace tarnvik
