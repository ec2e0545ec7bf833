/*
 * Lets the user edit two paths kept in the INI file. The constructor lays out the controls and
 * loads the stored values into the two edit boxes, which hold the working state from then on. The
 * Browse handlers replace a box's text after checking the chosen folder, and nothing reaches the
 * file before OK. OK checks the texts again, since they can also be typed, then writes them, tells
 * the application object and closes the dialog.
 */
#include "w_lib_app_preferences.h"

#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "app/globals.h"
#include "app/nvo_app.h"
#include "app/unv_filesystem.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

namespace tarnvik {

namespace {

const QString tool_name = QStringLiteral("dw_kastel.exe");

// Places a control at a position and size given in window units.
template <typename W>
W* place(W* widget, int x, int y, int width, int height) {
    // Returns the widget with its own type, so that creating, placing and assigning a control fit
    // in one expression.
    widget->setGeometry(units_to_pixels(QRect(x, y, width, height)));
    return widget;
}

QFont dialog_font() {
    QFont font(QStringLiteral("Arial"));
    // Lets Qt choose another sans serif font where Arial is not installed.
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

// The text before the last "/", or nothing when there is none.
std::optional<QString> folder_part(const QString& text) {
    // "/opt/kastel/dw_kastel.exe" gives "/opt/kastel" and "/tmp/out/" gives "/tmp/out". "/x" gives
    // an empty string, which is a value, so a caller's value_or default does not replace it;
    // with_separator turns it back into "/".
    const auto slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    return text.left(slash);
}

QString with_separator(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

}  // namespace

w_lib_app_preferences::w_lib_app_preferences(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("w_lib_app_preferences"));
    setWindowTitle(QStringLiteral("General Options"));
    setModal(true);
    setFont(dialog_font());
    setFixedSize(units_to_pixels(QSize(1554, 852)));

    // The controls are not created in reading order, so the tab order is set explicitly further
    // down.
    st_4 =
        place(new QLabel(QStringLiteral("Empty String means \"Use Windows Temp Directory\""), this),
              59, 400, 1330, 76);
    st_3 = place(
        new QLabel(QStringLiteral("\"Extract and Run...\" Files will not be deleted after run!"),
                   this),
        59, 468, 1330, 76);
    cb_4 = place(new QPushButton(QStringLiteral("&Browse..."), this), 1115, 312, 334, 88);
    sle_temp = place(new QLineEdit(this), 50, 312, 1038, 84);
    st_2 = place(
        new QLabel(QStringLiteral("DW Kastel and \"Extract and Run...\" Temp Directory "), this),
        50, 244, 1275, 68);
    cb_3 = place(new QPushButton(QStringLiteral("&Cancel"), this), 754, 600, 334, 88);
    cb_2 = place(new QPushButton(QStringLiteral("&OK"), this), 384, 600, 334, 88);
    sle_dw_kastel = place(new QLineEdit(this), 50, 104, 1038, 84);
    st_1 = place(new QLabel(QStringLiteral("DW Kastel Location:"), this), 50, 32, 562, 68);
    cb_1 = place(new QPushButton(QStringLiteral("&Browse..."), this), 1115, 104, 334, 88);

    const std::pair<QWidget*, const char*> names[] = {
        {st_4, "st_4"}, {st_3, "st_3"}, {cb_4, "cb_4"}, {sle_temp, "sle_temp"},
        {st_2, "st_2"}, {cb_3, "cb_3"}, {cb_2, "cb_2"}, {sle_dw_kastel, "sle_dw_kastel"},
        {st_1, "st_1"}, {cb_1, "cb_1"},
    };
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    // A screen reader names each box by its label and each Browse button by
    // the path it browses for: the two buttons share their caption.
    const std::pair<QLabel*, std::pair<QLineEdit*, QPushButton*>> paths[] = {
        {st_1, {sle_dw_kastel, cb_1}},
        {st_2, {sle_temp, cb_4}},
    };
    // Turns "DW Kastel Location:" into the button name "Browse for DW Kastel Location": the blanks
    // around the label text go first, so that a closing colon is really the last character.
    for (const auto& [label, controls] : paths) {
        const QString name = label->text().trimmed();
        controls.first->setAccessibleName(name);
        QString path = name;
        if (path.endsWith(u':'))
            path.chop(1);
        controls.second->setAccessibleName(QStringLiteral("Browse for ") + path);
    }

    cb_2->setDefault(true);  // Enter clicks OK; Esc rejects, which is Cancel
    for (QWidget* label : {static_cast<QWidget*>(st_1), static_cast<QWidget*>(st_2),
                           static_cast<QWidget*>(st_3), static_cast<QWidget*>(st_4)})
        label->setFocusPolicy(Qt::NoFocus);
    // Each call links one pair, and each pair starts where the one before ended; a control added
    // between two others needs both links changed.
    setTabOrder(sle_dw_kastel, cb_1);
    setTabOrder(cb_1, sle_temp);
    setTabOrder(sle_temp, cb_4);
    setTabOrder(cb_4, cb_2);
    setTabOrder(cb_2, cb_3);

    connect(cb_1, &QPushButton::clicked, this, &w_lib_app_preferences::browse_tool);
    connect(cb_4, &QPushButton::clicked, this, &w_lib_app_preferences::browse_temp);
    connect(cb_2, &QPushButton::clicked, this, &w_lib_app_preferences::ok);
    connect(cb_3, &QPushButton::clicked, this, &QDialog::reject);

    // A key that is not in the file shows as an empty box.
    sle_dw_kastel->setText(
        gnv_app()->uf_profilestring(ics_dw_kastel_section, ics_dw_kastel_location, {}));
    sle_temp->setText(
        gnv_app()->uf_profilestring(ics_dw_kastel_section, ics_dw_kastel_tempdir, {}));
    sle_dw_kastel->setFocus();
}

void w_lib_app_preferences::browse_tool() {
    const QString title = QStringLiteral("Set DW Kastel Directory");
    // Starts at the folder of the path in the box, or at the program's own path when the text has
    // no "/". The variable then also carries the user's choice back.
    QString folder = folder_part(sle_dw_kastel->text()).value_or(gnv_app()->is_path);
    if (get_folder(title, folder) != 1)
        return;
    const QString path = with_separator(folder) + tool_name;
    // The user picks a folder, not a file, so the tool must be found in it under its fixed name.
    // Otherwise the box keeps its old text.
    if (!QFileInfo(path).isFile()) {
        message_box(title, QStringLiteral("No dw_kastel.exe found!"));
        return;
    }
    sle_dw_kastel->setText(path);
}

void w_lib_app_preferences::browse_temp() {
    QString folder = folder_part(sle_temp->text()).value_or(QString());
    if (get_folder(QStringLiteral("Set DW Kastel Temp Directory:"), folder) != 1)
        return;
    // The closing "/" matters for the next browse: folder_part would cut "/tmp/out" down to
    // "/tmp", but gives "/tmp/out" for "/tmp/out/".
    folder = with_separator(folder);
    if (!QFileInfo(folder).isDir()) {
        message_box(QStringLiteral("Temp Directory"), QStringLiteral("Not a valid directory"));
        return;
    }
    sle_temp->setText(folder);
}

void w_lib_app_preferences::ok() {
    // The trimmed texts go back into the boxes, so the user sees exactly what is checked and
    // stored.
    const QString location = sle_dw_kastel->text().trimmed();
    sle_dw_kastel->setText(location);
    const QString temp = sle_temp->text().trimmed();
    sle_temp->setText(temp);

    // An empty location fails this test too and brings the warning. The folder is still checked
    // afterwards, so one click can show both messages.
    const bool location_ok = QFileInfo(location).isFile();
    if (!location_ok)
        message_box(QStringLiteral("Set DW Kastel Directory"),
                    QStringLiteral("Warning!\r\nNo dw_kastel.exe found!"));
    // An empty folder is valid and is stored as such; the dialog's own label tells the user what
    // it means.
    if (!temp.isEmpty() && !QFileInfo(temp).isDir()) {
        message_box(QStringLiteral("Temp Directory"),
                    QStringLiteral("Warning\r\nNot a valid directory"));
        return;  // nothing is written; the user corrects the folder
    }

    // This window tells a failed save itself, with the system's reason.
    bool saved = true;
    QString reason;
    if (location_ok)
        saved = gnv_app()->uf_setprofilestring(ics_dw_kastel_section, ics_dw_kastel_location,
                                               location, reason) == 1;
    if (saved)
        saved = gnv_app()->uf_setprofilestring(ics_dw_kastel_section, ics_dw_kastel_tempdir, temp,
                                               reason) == 1;
    // Called after a failure as well, because the location may have been written before the folder
    // failed.
    gnv_app()->ue_ini_changed();  // the tool takes up whatever the file now holds
    if (!saved) {
        message_box(windowTitle(),
                    with_reason(QStringLiteral("The settings could not be saved in\r\n%1")
                                    .arg(gnv_app()->is_inifile),
                                reason),
                    msg_icon::stop_sign);
        // Said: the saves of the window sizes as the program ends say nothing more.
        gnv_app()->uf_save_failure_told(gnv_app()->is_inifile);
        return;  // the window stays open: the user may try again or cancel
    }
    accept();
}

}  // namespace tarnvik
