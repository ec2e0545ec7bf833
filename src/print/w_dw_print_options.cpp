#include "w_dw_print_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>

#include "menus/frame_printer.h"
#include "print/elided_label.h"
#include "runtime/accessible_name.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/datawindow/dw_syntax.h"
#include "runtime/dialogs.h"
#include "runtime/placed_control.h"
#include "runtime/window_font.h"

namespace tarnvik {

namespace {

// The window's width in window units, and where its lowest row ends: the
// print-file row with its name and button shown, else its check box alone.
constexpr int window_width = 1886;
constexpr int file_row_bottom = 1016 + 92;
constexpr int check_box_bottom = 1024 + 72;
constexpr int bottom_margin = 48;

// The entries of the page choice, in list order, and the code of the
// datawindow.print.page.rangeinclude property each stands for.
struct range_entry {
    const char* text;
    QChar code;
};
constexpr range_entry range_entries[] = {
    {"All pages in range", u'0'},
    {"Odd Pages", u'2'},
    {"Even Pages", u'1'},
};

}  // namespace

w_dw_print_options::w_dw_print_options(dw_store& report, QWidget* parent)
    : response_window(parent), idw_dw(report) {
    setObjectName(QStringLiteral("w_dw_print_options"));
    setWindowTitle(QStringLiteral("Print Preview Options"));
    setFont(window_font(QStringLiteral("MS Sans Serif"), 9));
    create_controls();
    open_event();
}

QString w_dw_print_options::no_printer_text() {
    return QStringLiteral("No printer: prints to a PDF file");
}

void w_dw_print_options::create_controls() {
    // Beside the check box's text, not over it; a long name leaves out its
    // middle and shows whole in the tool tip.
    st_print_file = placed(new elided_label(this), "st_print_file", {580, 1016, 840, 92});
    st_print_file->setTextFormat(Qt::PlainText);
    cb_file =
        placed(new QPushButton(QStringLiteral("File..."), this), "cb_file", {1440, 1016, 393, 92});
    st_pf = placed(new QLabel(QStringLiteral("File:"), this), "st_pf", {1518, 752, 215, 72});
    st_pf->setVisible(false);
    st_pf->setEnabled(false);
    ddlb_range = placed(new QComboBox(this), "ddlb_range", {430, 864, 965, 92});
    for (const range_entry& entry : range_entries)
        ddlb_range->addItem(QString::fromLatin1(entry.text));
    st_4 = placed(new QLabel(QStringLiteral("P&rint:"), this), "st_4", {69, 872, 215, 72});
    st_4->setBuddy(ddlb_range);
    set_accessible_name(*ddlb_range, label_name(st_4->text()));
    cb_printer = placed(new QPushButton(QStringLiteral("&Printer..."), this), "cb_printer",
                        {1440, 304, 393, 92});
    cb_cancel = new_cancel_button(1440, 196, 393, 92);
    cbx_collate =
        placed(new QCheckBox(QStringLiteral("Colla&te"), this), "cbx_collate", {654, 152, 494, 72});
    cbx_print_to_file = placed(new QCheckBox(QStringLiteral("Print to fi&le"), this),
                               "cbx_print_to_file", {73, 1024, 485, 72});
    st_3 = placed(new QLabel(QStringLiteral("Enter page numbers and/or page ranges separated by "
                                            "commas. For example: 1,4,6-11"),
                             this),
                  "st_3", {146, 620, 1207, 168});
    st_3->setWordWrap(true);
    sle_page_range = placed(new QLineEdit(this), "sle_page_range", {421, 512, 782, 88});
    rb_pages =
        placed(new QRadioButton(QStringLiteral("Pa&ges:"), this), "rb_pages", {142, 516, 302, 72});
    rb_current_page = placed(new QRadioButton(QStringLiteral("Curr&ent"), this), "rb_current_page",
                             {142, 428, 466, 72});
    rb_all = placed(new QRadioButton(QStringLiteral("&All"), this), "rb_all", {142, 340, 247, 72});
    // The field's label is the radio button before it: a screen reader tells
    // the field by it, not as an "edit".
    set_accessible_name(*sle_page_range, label_name(rb_pages->text()));
    em_copies = placed(new QSpinBox(this), "em_copies", {311, 144, 256, 80});
    em_copies->setRange(1, 999);
    em_copies->setValue(1);
    st_2 = placed(new QLabel(QStringLiteral("&Copies:"), this), "st_2", {73, 152, 215, 72});
    st_2->setBuddy(em_copies);
    set_accessible_name(*em_copies, label_name(st_2->text()));
    sle_printer = placed(new QLineEdit(this), "sle_printer", {311, 52, 869, 84});
    // It only displays the printer's name: no border, no input, on the
    // button face. Its text keeps the button text's colour, disabled as the
    // field is, so that the name reads as clearly as any label.
    sle_printer->setEnabled(false);
    sle_printer->setFrame(false);
    QPalette face = sle_printer->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        face.setColor(group, QPalette::Base, face.color(QPalette::Active, QPalette::Button));
        face.setColor(group, QPalette::Text, face.color(QPalette::Active, QPalette::ButtonText));
    }
    sle_printer->setPalette(face);
    st_1 = placed(new QLabel(QStringLiteral("Printer:"), this), "st_1", {69, 56, 215, 72});
    // A screen reader tells the printer's name by its label, not as an "edit".
    set_accessible_name(*sle_printer, label_name(st_1->text()));
    cb_ok = placed(new QPushButton(QStringLiteral("OK"), this), "cb_ok", {1440, 88, 393, 92});
    cb_ok->setDefault(true);
    gb_1 = placed(new QGroupBox(QStringLiteral("Page Range"), this), "gb_1", {64, 272, 1312, 536});
    // The frame lies under the buttons it frames, not over them.
    gb_1->lower();

    // The list's and the copies' own keys, beside their labels' letters.
    auto* range_key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_U), this);
    connect(range_key, &QShortcut::activated, this,
            [this] { ddlb_range->setFocus(Qt::ShortcutFocusReason); });
    auto* copies_key = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Z), this);
    connect(copies_key, &QShortcut::activated, this,
            [this] { em_copies->setFocus(Qt::ShortcutFocusReason); });

    QWidget* const tab_order[] = {
        em_copies,         cbx_collate, rb_all,    rb_current_page, rb_pages,   sle_page_range,
        cbx_print_to_file, cb_ok,       cb_cancel, cb_printer,      ddlb_range, cb_file};
    for (size_t i = 1; i < std::size(tab_order); ++i)
        setTabOrder(tab_order[i - 1], tab_order[i]);
    em_copies->setFocus();

    connect(cb_ok, &QPushButton::clicked, this, &w_dw_print_options::ok_clicked);
    connect(cb_printer, &QPushButton::clicked, this, &w_dw_print_options::printer_clicked);
    connect(cb_file, &QPushButton::clicked, this,
            [this] { choose_print_file(QStringLiteral("Print to File")); });
    // Toggled, not clicked: assistive tools toggle the box without a click.
    connect(cbx_print_to_file, &QCheckBox::toggled, this, [this](bool ticked) {
        if (ticked)
            wf_enable_printfile();
        else
            wf_disable_printfile();
    });
    // The same for the page range: the button that turns on is the choice,
    // however it turned on (a click, an arrow key, a screen reader's Toggle).
    for (QRadioButton* button : {rb_all, rb_current_page, rb_pages})
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on)
                wf_page_range(button);
        });
}

void w_dw_print_options::open_event() {
    show_printer();

    // The first entry stays chosen unless the report names another.
    const QString include = idw_dw.Describe(QStringLiteral("datawindow.print.page.rangeinclude"));
    for (int i = 0; i < int(std::size(range_entries)); ++i)
        if (include.startsWith(range_entries[i].code))
            ddlb_range->setCurrentIndex(i);

    cbx_collate->setChecked(idw_dw.Describe(QStringLiteral("datawindow.print.collate")) == u"yes");

    const QString range = idw_dw.Describe(QStringLiteral("datawindow.print.page.range"));
    // The button turned on sets the range (see create_controls).
    if (range.isEmpty()) {
        rb_all->setChecked(true);
    } else {
        sle_page_range->setText(range);
        rb_pages->setChecked(true);
    }

    // "0" means none set: one copy.
    const int copies = idw_dw.Describe(QStringLiteral("datawindow.print.copies")).toInt();
    em_copies->setValue(copies < 1 ? 1 : copies);

    const QString file = idw_dw.Describe(QStringLiteral("datawindow.print.filename"));
    if (!file.isEmpty() && file != u"!") {
        cbx_print_to_file->setChecked(true);
        wf_enable_printfile();
        show_print_file(file);
    } else {
        cbx_print_to_file->setChecked(false);
        wf_disable_printfile();
    }
}

void w_dw_print_options::show_printer() {
    const QString printer = idw_dw.Describe(QStringLiteral("datawindow.printer"));
    sle_printer->setText(printer.isEmpty() ? no_printer_text() : printer);
}

void w_dw_print_options::wf_page_range(QRadioButton* who) {
    if (who == rb_all || who == rb_current_page) {
        sle_page_range->clear();
        sle_page_range->setEnabled(false);
        is_page_range = who == rb_all ? QStringLiteral("a") : QStringLiteral("c");
    } else if (who == rb_pages) {
        sle_page_range->setEnabled(true);
        is_page_range = QStringLiteral("p");
    }
}

void w_dw_print_options::wf_enable_printfile() {
    st_pf->setVisible(true);
    st_print_file->setVisible(true);
    cb_file->setVisible(true);
    fit_height();
}

void w_dw_print_options::wf_disable_printfile() {
    st_pf->setVisible(false);
    st_print_file->setVisible(false);
    cb_file->setVisible(false);
    show_print_file(QString());
    fit_height();
}

void w_dw_print_options::show_print_file(const QString& path) {
    st_print_file->setText(path);
    st_print_file->setToolTip(path);
}

void w_dw_print_options::fit_height() {
    const int bottom = st_print_file->isHidden() ? check_box_bottom : file_row_bottom;
    set_size_units(window_width, bottom + bottom_margin);
}

bool w_dw_print_options::choose_print_file(const QString& title) {
    // A print file is always written as PDF.
    QString path;
    QString name;
    if (get_file_save_name(title, path, name, QStringLiteral("pdf"),
                           QStringLiteral("PDF (*.pdf),*.pdf")) != 1)
        return false;
    const bool exists = QFileInfo::exists(path);
    if (!confirm_replace(title, path))
        return false;
    replace_agreed_ = exists ? path : QString();
    show_print_file(path);
    return true;
}

void w_dw_print_options::printer_clicked() {
    QPrinter& printer = frame_printer();
    if (print_setup(printer) == 1)
        idw_dw.Modify(QStringLiteral("datawindow.printer=") +
                      dw_syntax::quote_single(printer.printerName()));
    show_printer();
}

void w_dw_print_options::ok_clicked() {
    QString code;
    const QString choice = ddlb_range->currentText().toLower();
    if (choice.startsWith(u'a'))
        code = QStringLiteral("0");
    else if (choice.startsWith(u'e'))
        code = QStringLiteral("1");
    else if (choice.startsWith(u'o'))
        code = QStringLiteral("2");
    QString command = QStringLiteral("datawindow.print.page.rangeinclude = ") + code;
    command += cbx_collate->isChecked() ? QStringLiteral(" datawindow.print.collate = yes")
                                        : QStringLiteral(" datawindow.print.collate = no");

    QString range;
    if (is_page_range == u"c")
        // The page in view, not the page of the current row.
        range = idw_dw.Describe(QStringLiteral("Evaluate('Page()',0)"));
    else if (is_page_range == u"p")
        range = sle_page_range->text();
    command += QStringLiteral(" datawindow.print.page.range = ") + dw_syntax::quote_single(range);

    const QString copies = em_copies->cleanText();
    if (!copies.isEmpty())
        command += QStringLiteral(" datawindow.print.copies = ") + copies;

    const bool to_file = cbx_print_to_file->isChecked();
    if (to_file && st_print_file->text().isEmpty() &&
        !choose_print_file(QStringLiteral("Print To File")))
        return;
    command += to_file ? QStringLiteral(" datawindow.print.filename = ") +
                             dw_syntax::quote_single(st_print_file->text())
                       : QStringLiteral(" datawindow.print.filename = '' ");

    const QString error = idw_dw.Modify(command);
    if (!error.isEmpty()) {
        message_box(QStringLiteral("Error Setting Print Options"),
                    QStringLiteral("Error message = ") + error + QStringLiteral("\r\nCommand = ") +
                        command);
        return;
    }
    close_with_return(QStringLiteral("1"));
}

int32_t w_dw_print_options::open_options(dw_store& report, QWidget* parent,
                                         QString* replace_agreed) {
    w_dw_print_options dialog(report, parent);
    const int32_t result = open_response(dialog) == u"1" ? 1 : -1;
    if (replace_agreed != nullptr)
        *replace_agreed = result == 1 && dialog.cbx_print_to_file->isChecked() &&
                                  dialog.st_print_file->text() == dialog.replace_agreed_
                              ? dialog.replace_agreed_
                              : QString();
    return result;
}

}  // namespace tarnvik
