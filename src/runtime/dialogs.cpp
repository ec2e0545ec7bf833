#include "dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>

#include "base/regular_file.h"
#include "runtime/activation_return.h"

namespace tarnvik {

namespace {

QList<QMessageBox::StandardButton> button_set(msg_buttons buttons) {
    switch (buttons) {
        case msg_buttons::ok:
            return {QMessageBox::Ok};
        case msg_buttons::ok_cancel:
            return {QMessageBox::Ok, QMessageBox::Cancel};
        case msg_buttons::yes_no:
            return {QMessageBox::Yes, QMessageBox::No};
        case msg_buttons::yes_no_cancel:
            return {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel};
        case msg_buttons::retry_cancel:
            return {QMessageBox::Retry, QMessageBox::Cancel};
        case msg_buttons::abort_retry_ignore:
            return {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore};
    }
    return {QMessageBox::Ok};
}

// The program's texts end their lines with "\r\n", as the run time's did;
// Qt's box and what it tells a screen reader end them with "\n" alone.
QString box_text(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QMessageBox::Icon qt_icon(msg_icon icon) {
    switch (icon) {
        case msg_icon::information:
            return QMessageBox::Information;
        case msg_icon::stop_sign:
            return QMessageBox::Critical;
        case msg_icon::exclamation:
            return QMessageBox::Warning;
        case msg_icon::question:
            return QMessageBox::Question;
        case msg_icon::none:
            return QMessageBox::NoIcon;
    }
    return QMessageBox::NoIcon;
}

// Starts the dialog in the folder of the proposed path, else in `initdir`.
QString start_path(const file_dialog_request& request) {
    if (request.path.isEmpty())
        return request.initdir;
    if (QFileInfo(request.path).isAbsolute() || request.initdir.isEmpty())
        return request.path;
    return request.initdir + QLatin1Char('/') + request.path;
}

// Adds the default extension to a name chosen without one.
QString with_extension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    return path + QLatin1Char('.') + extension.toLower();
}

// The patterns of each entry of the run time's filter text, in lower case.
QList<QStringList> filter_patterns(const QString& filter) {
    QList<QStringList> entries;
    const QStringList parts = filter.split(QLatin1Char(','));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const auto& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            patterns << p.trimmed().toLower();
        entries << patterns;
    }
    return entries;
}

// The extension of an entry's first pattern ("*.txt" gives "txt"), else "".
QString entry_extension(const QStringList& patterns) {
    if (patterns.isEmpty() || !patterns.front().startsWith(QLatin1String("*.")))
        return {};
    const QString ext = patterns.front().mid(2);
    return ext.contains(QLatin1Char('*')) ? QString() : ext;
}

// The file type that `name` chooses among the entries of `filter`: `chosen`
// when its patterns match the name, else the first entry whose patterns do,
// so that a name typed with a known extension ("x.psr" while "Text" is
// chosen) is saved as that extension says; `chosen` for a name no entry
// matches.
int type_of_name(const QString& filter, const QString& name, int chosen) {
    const QList<QStringList> entries = filter_patterns(filter);
    const QString lower = name.toLower();
    const auto matches = [&](qsizetype entry) {
        return std::any_of(entries[entry].begin(), entries[entry].end(),
                           [&](const QString& pattern) { return QDir::match(pattern, lower); });
    };
    if (chosen >= 0 && chosen < entries.size() && matches(chosen))
        return chosen;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (matches(i))
            return static_cast<int>(i);
    return chosen;
}

// The arrow over the application while a box or dialog waits for the user,
// also over work that shows the wait cursor. A native file dialog is no Qt
// window, so the program's watch for modal windows does not see it: every
// dialog of this service puts the arrow up itself.
class arrow_cursor {
public:
    arrow_cursor() : set_(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (set_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~arrow_cursor() {
        if (set_)
            QGuiApplication::restoreOverrideCursor();
    }
    arrow_cursor(const arrow_cursor&) = delete;
    arrow_cursor& operator=(const arrow_cursor&) = delete;

private:
    bool set_;
};

class qt_dialog_service final : public dialog_service {
public:
    int message_box(const QString& title, const QString& text, msg_icon icon, msg_buttons buttons,
                    int default_button) override {
        const arrow_cursor arrow;
        QMessageBox box(qt_icon(icon), title, box_text(text), QMessageBox::NoButton,
                        dialog_parent());
        const auto set = button_set(buttons);
        for (const auto b : set)
            box.addButton(b);
        if (default_button >= 1 && default_button <= set.size())
            box.setDefaultButton(set[default_button - 1]);
        box.exec();
        const auto clicked = box.standardButton(box.clickedButton());
        const auto index = set.indexOf(clicked);
        if (index >= 0)
            return static_cast<int>(index) + 1;
        // Closed with Escape or the window's close button: its Cancel, else the last button.
        const auto cancel = set.indexOf(QMessageBox::Cancel);
        return static_cast<int>(cancel >= 0 ? cancel : set.size() - 1) + 1;
    }

    int get_file_open_name(const file_dialog_request& request, QString& path, QStringList& files,
                           bool allow_multiple) override {
        const arrow_cursor arrow;
        const QString filter = qt_name_filters(request.filter).join(QStringLiteral(";;"));
        if (allow_multiple) {
            const QStringList chosen = QFileDialog::getOpenFileNames(dialog_parent(), request.title,
                                                                     start_path(request), filter);
            if (chosen.isEmpty())
                return 0;
            path = QFileInfo(chosen.first()).absolutePath();
            files.clear();
            for (const auto& c : chosen)
                files.append(QFileInfo(c).fileName());
            return 1;
        }
        const QString chosen = QFileDialog::getOpenFileName(dialog_parent(), request.title,
                                                            start_path(request), filter);
        if (chosen.isEmpty())
            return 0;
        path = chosen;
        files = {QFileInfo(chosen).fileName()};
        return 1;
    }

    int get_file_save_name(const file_dialog_request& request, QString& path,
                           QString& file) override {
        const arrow_cursor arrow;
        const QString filter = qt_name_filters(request.filter).join(QStringLiteral(";;"));
        // The program asks before it replaces a file, so the dialog does not.
        const QString chosen =
            QFileDialog::getSaveFileName(dialog_parent(), request.title, start_path(request),
                                         filter, nullptr, QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return 0;
        path = with_extension(chosen, request.extension);
        file = QFileInfo(path).fileName();
        return 1;
    }

    int get_file_save_name_typed(const file_dialog_request& request, QString& path, QString& file,
                                 int& type) override {
        const arrow_cursor arrow;
        const QStringList filters = qt_name_filters(request.filter);
        QString selected = filters.value(type);
        const QString chosen = QFileDialog::getSaveFileName(
            dialog_parent(), request.title, start_path(request), filters.join(QStringLiteral(";;")),
            &selected, QFileDialog::DontConfirmOverwrite);
        if (chosen.isEmpty())
            return 0;
        const auto index = filters.indexOf(selected);
        if (index >= 0)
            type = static_cast<int>(index);
        // A name typed without an extension takes the chosen type's.
        const QString ext = entry_extension(filter_patterns(request.filter).value(type));
        path = with_extension(chosen, ext.isEmpty() ? request.extension : ext);
        file = QFileInfo(path).fileName();
        return 1;
    }

    int get_folder(const QString& title, QString& directory) override {
        const arrow_cursor arrow;
        const QString chosen = QFileDialog::getExistingDirectory(dialog_parent(), title, directory);
        if (chosen.isEmpty())
            return 0;
        directory = chosen;
        return 1;
    }
};

qt_dialog_service& qt_service() {
    static qt_dialog_service service;
    return service;
}

dialog_service* current_service = nullptr;

}  // namespace

int dialog_service::get_file_save_name_typed(const file_dialog_request& request, QString& path,
                                             QString& file, int& type) {
    const int rc = get_file_save_name(request, path, file);
    if (rc != 1)
        return rc;
    const int by_name = type_of_name(request.filter, QFileInfo(path).fileName(), -1);
    if (by_name >= 0)
        type = by_name;
    return rc;
}

int dialog_service::print_setup(QPrinter& printer) {
    // The printer, its paper and orientation are chosen here for later jobs;
    // the dialog prints nothing, so it accepts with OK. What is printed and
    // which pages is the printing command's own, so the dialog offers no
    // page range or selection, and no output file either: a job without a
    // printer asks for its own PDF file. Without any printer only the paper
    // is left to choose, which Qt's page setup does (its print dialog would
    // offer nothing but a file then).
    const arrow_cursor arrow;
    const QString title = QStringLiteral("Print Setup");
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QPageSetupDialog dialog(&printer, dialog_parent());
        dialog.setWindowTitle(title);
        return dialog.exec() == QDialog::Accepted ? 1 : 0;
    }
    QPrintDialog dialog(&printer, dialog_parent());
    dialog.setWindowTitle(title);
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    for (const QDialogButtonBox* buttons : dialog.findChildren<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

dialog_service& dialogs() {
    return current_service != nullptr ? *current_service : qt_service();
}

void set_dialog_service(dialog_service* service) {
    current_service = service;
}

int message_box(const QString& title, const QString& text, msg_icon icon, msg_buttons buttons,
                int default_button) {
    return dialogs().message_box(title, text, icon, buttons, default_button);
}

int get_file_open_name(const QString& title, QString& path, QString& file, const QString& extension,
                       const QString& filter, const QString& initdir) {
    QStringList files;
    QString chosen;
    const int rc = dialogs().get_file_open_name({title, path, file, extension, filter, initdir},
                                                chosen, files, false);
    if (rc == 1) {
        path = chosen;
        file = files.value(0);
    }
    return rc;
}

int get_file_save_name(const QString& title, QString& path, QString& file, const QString& extension,
                       const QString& filter, const QString& initdir) {
    QString chosen_path;
    QString chosen_file;
    const int rc = dialogs().get_file_save_name({title, path, file, extension, filter, initdir},
                                                chosen_path, chosen_file);
    if (rc == 1) {
        path = chosen_path;
        file = chosen_file;
    }
    return rc;
}

int get_folder(const QString& title, QString& directory) {
    return dialogs().get_folder(title, directory);
}

int print_setup(QPrinter& printer) {
    return dialogs().print_setup(printer);
}

int get_file_save_name_typed(const QString& title, QString& path, QString& file, int& type,
                             const QString& filter, const QString& initdir) {
    QString chosen_path;
    QString chosen_file;
    const int rc = dialogs().get_file_save_name_typed({title, path, file, {}, filter, initdir},
                                                      chosen_path, chosen_file, type);
    if (rc == 1) {
        path = chosen_path;
        file = chosen_file;
        // A dialog tells the entry chosen in its list, whatever the name
        // typed says; a known extension typed with the name wins.
        type = type_of_name(filter, QFileInfo(path).fileName(), type);
    }
    return rc;
}

bool confirm_replace(const QString& title, const QString& path) {
    if (kind_of_file(path) != file_kind::regular)
        return true;
    return message_box(title,
                       QCoreApplication::translate("dialogs",
                                                   "%1 already exists.\nDo you want to replace it?")
                           .arg(QDir::toNativeSeparators(path)),
                       msg_icon::question, msg_buttons::yes_no, 2) == 1;
}

int filter_entry_of(const QString& filter, const QString& name) {
    return type_of_name(filter, name, -1);
}

QStringList qt_name_filters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char(','));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const auto& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            if (pattern == QStringLiteral("*.*")) {
                patterns << QStringLiteral("*");
                continue;
            }
            for (const auto& variant : {pattern.toLower(), pattern.toUpper()}) {
                if (!patterns.contains(variant))
                    patterns << variant;
            }
        }
        // The description often repeats the patterns in brackets; Qt reads the
        // patterns from the last brackets, so put ours there.
        const auto open = description.lastIndexOf(QLatin1Char('('));
        if (open > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(open).trimmed();
        result << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return result;
}

QWidget* dialog_parent() {
    return activation_return::active_window();
}

}  // namespace tarnvik
