#include "unv_filesystem.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "base/regular_file.h"
#include "base/temp_files.h"
#include "base/whole_write.h"
#include "runtime/busy_cursor.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

const QString first_filter = QStringLiteral("PB Object Sources (*.SR*),*.SR*,All Files (*.*),*.*");
const QString repeated_filter = QStringLiteral(
    "Text Files (*.txt),*.txt,INI Files (*.ini),*.ini,PB Resource Files (*.PBR),*.PBR,"
    "PB Object Sources (*.SR*),*.SR*,Batch Files (*.bat),*.bat");

bool is_refused(const QString& name) {
    return name.right(4).toLower() == QStringLiteral(".pbl");
}

void show_refusal(const QString& path) {
    message_box(QStringLiteral("FileWrite"),
                QStringLiteral("This File Suffix is not allowed\r\n%1").arg(path));
}

// A chosen name that is there and no regular file (a folder, a pipe that
// would hold the write until someone reads it, a device) is refused with a
// message, before any question.
bool is_writable_kind(const QString& path) {
    const QString problem = not_a_file_text(path, kind_of_file(path));
    if (problem.isEmpty())
        return true;
    message_box(QStringLiteral("FileWrite"), problem, msg_icon::stop_sign);
    return false;
}

// 1 Yes, 2 No, 3 Cancel.
int ask_replace(const QString& title, const QString& path) {
    return message_box(title, QStringLiteral("Do you want to replace %1?").arg(path),
                       msg_icon::question, msg_buttons::yes_no_cancel, 2);
}

}  // namespace

QString with_reason(const QString& text, const QString& reason) {
    return reason.isEmpty() ? text : text + QStringLiteral("\r\n") + reason;
}

QString cannot_write_text(const QString& path, const QString& reason) {
    return with_reason(QStringLiteral("The file could not be written:\r\n%1").arg(path), reason);
}

QString unv_filesystem::uf_make_tempfile(const QString& as_filename, const QString& as_suffix) {
    return make_temp_copy(as_filename, QStringLiteral("QV"), as_suffix).value_or(QString());
}

bool unv_filesystem::uf_delete_file(const QString& as_filename) {
    return QFile::remove(as_filename);
}

int16_t unv_filesystem::uf_blob_saveas(const QString& as_filename, const QString& as_pathname,
                                       const QByteArray& albl_blob, const QString& as_title,
                                       const QString& as_filter) {
    QString path = as_pathname;
    QString file = as_filename;
    const QString title = as_title.isEmpty() ? QStringLiteral("Save") : as_title;
    const QString filter = as_filter.isEmpty() ? first_filter : as_filter;
    // The dialog opens on its list's first entry. A proposed name that entry
    // does not show, such as a raw block export's, opens it on the first entry
    // that does ("All Files (*.*)"). The first entry is not chosen by name:
    // Qt's dialog would put the entry's wildcard extension in place of the
    // proposed one ("w_main.sr*").
    int type = filter_entry_of(filter, QFileInfo(as_filename).fileName());
    const int chosen = type > 0 ? get_file_save_name_typed(title, path, file, type, filter)
                                : get_file_save_name(title, path, file, QString(), filter);
    if (chosen < 1)
        return -1;
    if (!is_writable_kind(path))
        return -1;
    if (QFileInfo::exists(path)) {
        int answer = ask_replace(title, path);
        while (answer == 2) {
            if (get_file_save_name(title, path, file, QString(), repeated_filter) < 1)
                return -1;
            if (!is_writable_kind(path))
                return -1;
            answer = QFileInfo::exists(path)
                         ? ask_replace(QStringLiteral("Sundrevale Notepad"), path)
                         : 1;
        }
        if (answer != 1)
            return -1;
    }
    if (is_refused(path)) {
        show_refusal(path);
        return -1;
    }
    QString reason;
    if (uf_filewrite(path, albl_blob, false, &reason) != 1) {
        message_box(QStringLiteral("FileWrite"), cannot_write_text(path, reason),
                    msg_icon::stop_sign);
        return -1;
    }
    return 1;
}

int16_t unv_filesystem::uf_filewrite(const QString& as_filename, const QByteArray& ablb_data,
                                     bool ab_append, QString* as_reason) {
    const auto fail = [as_reason](const QString& reason) {
        if (as_reason != nullptr)
            *as_reason = reason;
        return int16_t(-1);
    };
    if (as_reason != nullptr)
        as_reason->clear();
    if (is_refused(as_filename)) {
        show_refusal(as_filename);
        return fail(QString());
    }
    const busy_cursor busy;
    if (ab_append) {
        // Appending adds to the file in place: what was there stays.
        QFile file(as_filename);
        if (!open_regular_file(file, QIODevice::WriteOnly | QIODevice::Append)) {
            const file_kind kind = kind_of_file(as_filename);
            return fail(kind == file_kind::regular || kind == file_kind::missing
                            ? qt_error_string(errno)
                            : not_a_file_text(as_filename, kind));
        }
        if (!write_whole(file, ablb_data) || !flush_whole(file))
            return fail(file.errorString());
        return 1;
    }
    // A replaced file changes only once the whole content is on disk, so a
    // failed write leaves the old one as it was.
    const whole_file written = write_file_whole(as_filename, ablb_data);
    return written ? int16_t(1) : fail(written.reason);
}

QString unv_filesystem::uf_getfiletype(const QString& /*as_filename*/) {
    return {};
}

}  // namespace tarnvik
