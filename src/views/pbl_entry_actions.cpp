#include "pbl_entry_actions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "app/dw_kastel_settings.h"
#include "app/globals.h"
#include "app/nvo_app.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app/unv_filesystem.h"
#include "base/regular_file.h"
#include "base/temp_files.h"
#include "base/text_codec.h"
#include "core/library_damage.h"
#include "core/n_pb_pblraw.h"
#include "core/unv_library.h"
#include "core/unv_pbtypes.h"
#include "core/unv_rawdata_reader.h"
#include "runtime/busy_cursor.h"
#include "runtime/datawindow/dw_expression.h"
#include "runtime/desktop_handover.h"
#include "runtime/dialogs.h"
#include "views/library_messages.h"

namespace tarnvik {

namespace {

const QString header_tag = QStringLiteral("$PBExportHeader$");
const QString comment_tag = QStringLiteral("$PBExportComments$");
const QString crlf = QStringLiteral("\r\n");
const QString pbg_title = QStringLiteral("Create PBG-File");

// The entry's data chain: its comment bytes, then its object data, read as
// the entry of `size` bytes its row states: a chain that does not hold that
// entry whole gives nothing (see unv_rawdata_reader::uf_get_entry_data); in
// `damage`, where given, the damage the reader met.
int16_t read_chain(const QString& library, int64_t offset, int32_t size, QByteArray& data,
                   library_damage* damage = nullptr) {
    const unv_rawdata_reader reader;
    const int16_t result = reader.uf_get_entry_data(library, offset, size, data);
    if (damage != nullptr)
        *damage = reader.damage();
    return result;
}

bool is_source_entry(const QString& name) {
    static const unv_pbtypes types;
    return types.uf_is_exportable_extension(name.right(4).toLower());
}

encoding form_of(const QString& library) {
    unv_library lib;
    lib.uf_set_filename(library);
    return lib.uf_isunicode() ? encoding::utf16le : encoding::ansi;
}

// Why the data of the entry whose chain starts at `offset` could not be read:
// the damage the read met, in the words of the library's damage reports, or,
// where it met none, that the entry's record names no data block.
QString unread_reason(const library_damage& damage, int64_t offset) {
    if (!damage.sound())
        return damage_message(damage, damage_context::object);
    return offset < 1 ? no_data_text() : QString();
}

// Says that the entry could not be read and, on a line of its own, why.
void report_unreadable(const QString& title, const QString& library, const QString& name,
                       const QString& reason) {
    message_box(title,
                with_reason(QStringLiteral("The entry %1 of the library %2 could not be read.")
                                .arg(name, QDir::toNativeSeparators(library)),
                            reason),
                msg_icon::stop_sign);
}

int16_t source_text(const QString& library, int64_t offset, int32_t size, int16_t comment_len,
                    encoding form, QString& source, library_damage* damage = nullptr) {
    source.clear();
    QByteArray chain;
    const int16_t result = read_chain(library, offset, size, chain, damage);
    if (result != 1)
        return result;
    if (comment_len > 0) {
        const qsizetype bytes = std::min(qsizetype{comment_len} * char_width(form), chain.size());
        source = comment_tag + decode_whole_text(QByteArrayView(chain).first(bytes), form) + crlf +
                 decode_whole_text(QByteArrayView(chain).sliced(bytes), form);
    } else {
        source = decode_whole_text(chain, form);
    }
    return 1;
}

// The part of an entry name after its last "\" or "/".
QString base_name_of(const QString& name) {
    const qsizetype cut = std::max(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    return name.mid(cut + 1);
}

// The folder Export and Run writes into (ending in "/"), or, when there is
// none, a sentence that names the folder and says why.
struct export_folder {
    QString path;
    QString problem;
};

// Why `folder` cannot take the exported files; empty when it can. Any folder
// serves when the user named it; the user's own export folder below the
// shared temporary folder must be a real folder (no link) of the user's,
// closed to everyone else, or another user could read or replace the files
// that go to the desktop.
QString folder_problem(const QString& folder, bool own) {
    const QString named = QStringLiteral("The folder %1").arg(QDir::toNativeSeparators(folder));
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if ((own ? ::lstat(native.constData(), &info) : ::stat(native.constData(), &info)) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return named + QStringLiteral(" is not there.");
        if (error == ENOTDIR)
            return named + QStringLiteral(" is not a folder.");
        return named + QStringLiteral(" cannot be used: %1.").arg(qt_error_string(error));
    }
    if (S_ISLNK(info.st_mode))
        return named + QStringLiteral(" is a symbolic link.");
    if (!S_ISDIR(info.st_mode))
        return named + QStringLiteral(" is not a folder.");
    if (!own)
        return {};
    if (info.st_uid != ::geteuid())
        return named + QStringLiteral(" belongs to another user.");
    if ((info.st_mode & 0077) != 0)
        return named +
               QStringLiteral(" is open to other users (mode %1).").arg(info.st_mode & 0777, 0, 8);
    return {};
}

// The system's temporary folder, which is not there: the one TMPDIR names,
// else the usual one.
QString missing_temp_folder() {
    const QString named = qEnvironmentVariable("TMPDIR");
    return QDir::toNativeSeparators(named.isEmpty() ? QStringLiteral("/tmp") : named);
}

export_folder find_export_folder() {
    nvo_app* app = gnv_app();
    QString folder;
    if (app != nullptr)
        folder = app->uf_profilestring(dw_kastel_settings::section, dw_kastel_settings::tempdir,
                                       QString());
    const bool own = folder.isEmpty();
    if (own) {
        // The temporary folder is shared with other users: the files go
        // into a folder of this user's own below it, which they outlive. It
        // is made closed to others, never narrowed afterwards: in between,
        // someone else could open it or place a file in it.
        const QString base = app != nullptr ? app->uf_get_tarnvik_tempdir() : temp_path();
        if (base.isEmpty())
            return {
                {},
                QStringLiteral("The temporary folder %1 is not there.").arg(missing_temp_folder())};
        folder = QDir(base).filePath(QStringLiteral("tarnvik-export-%1").arg(::geteuid()));
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            const int error = errno;
            return {{},
                    QStringLiteral("The folder %1 could not be made: %2.")
                        .arg(QDir::toNativeSeparators(folder), qt_error_string(error))};
        }
    }
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // An existing folder of the user's own is looked at through its name
    // without the final "/", which would follow a link.
    QString problem = folder_problem(own ? folder.chopped(1) : folder, own);
    if (!problem.isEmpty())
        return {{}, problem};
    return {folder, {}};
}

// uf_entries_as_listed, with the damage of the listed entries' own records
// in `listed_damage` where given.
bool entries_as_listed(const QString& as_title, const QString& as_library,
                       const std::vector<s_libentry>& astr_listed,
                       library_damage* listed_damage = nullptr) {
    int16_t result = 0;
    {
        const busy_cursor busy;
        result = n_pb_pblraw().of_entries_as_listed(as_library, astr_listed, listed_damage);
    }
    if (result == 1)
        return true;
    const QString unreadable = result == -1 ? unreadable_file_text(as_library) : QString();
    message_box(as_title,
                unreadable.isEmpty() ? changed_library_text(QDir::toNativeSeparators(as_library))
                                     : unreadable,
                msg_icon::stop_sign);
    return false;
}

}  // namespace

bool pbl_entry_actions::uf_entries_as_listed(const QString& as_title, const QString& as_library,
                                             const std::vector<s_libentry>& astr_listed) {
    return entries_as_listed(as_title, as_library, astr_listed);
}

bool pbl_entry_actions::uf_entry_readable(const QString& as_title, const s_libentry& astr_listed) {
    library_damage damage;
    if (!entries_as_listed(as_title, astr_listed.s_filename, {astr_listed}, &damage))
        return false;
    if (damage.sound())
        return true;
    report_unreadable(as_title, astr_listed.s_filename, astr_listed.s_objectname,
                      damage_message(damage, damage_context::object));
    return false;
}

void pbl_entry_actions::uf_report_damaged(const QString& as_title, const QString& as_library,
                                          const QString& as_objectname,
                                          const library_damage& damage) {
    report_unreadable(as_title, as_library, as_objectname,
                      damage_message(damage, damage_context::object));
}

int16_t pbl_entry_actions::uf_getpbsourcew(const QString& as_library,
                                           const QString& /*as_objectname*/, int64_t al_offset,
                                           int32_t al_size, int16_t ai_comment_len,
                                           QString& as_source) {
    return source_text(as_library, al_offset, al_size, ai_comment_len, encoding::utf16le,
                       as_source);
}

int16_t pbl_entry_actions::uf_getpbsourcea(const QString& as_library,
                                           const QString& /*as_objectname*/, int64_t al_offset,
                                           int32_t al_size, int16_t ai_comment_len,
                                           QString& as_source) {
    return source_text(as_library, al_offset, al_size, ai_comment_len, encoding::ansi, as_source);
}

namespace {

// What Export Object saves (see of_export_data); in `damage`, where given,
// the damage the read of the chain met.
int16_t export_data(const QString& as_library, const QString& as_objectname, int64_t al_offset,
                    int32_t al_size, int16_t ai_comment_len, QByteArray& ablb_data,
                    library_damage* damage) {
    ablb_data.clear();
    QByteArray chain;
    const int16_t result = read_chain(as_library, al_offset, al_size, chain, damage);
    if (result != 1)
        return result;
    if (!is_source_entry(as_objectname)) {
        ablb_data = chain;
        return 1;
    }
    const encoding form = form_of(as_library);
    ablb_data = encode_text(QString(header_tag + as_objectname + crlf), form);
    if (ai_comment_len > 0) {
        const qsizetype bytes =
            std::min(qsizetype{ai_comment_len} * char_width(form), chain.size());
        ablb_data += encode_text(comment_tag, form);
        ablb_data += chain.left(bytes);
        ablb_data += encode_text(crlf, form);
        ablb_data += chain.mid(bytes);
    } else {
        ablb_data += chain;
    }
    return 1;
}

}  // namespace

int16_t pbl_entry_actions::of_export_data(const QString& as_library, const QString& as_objectname,
                                          int64_t al_offset, int32_t al_size,
                                          int16_t ai_comment_len, QByteArray& ablb_data) {
    return export_data(as_library, as_objectname, al_offset, al_size, ai_comment_len, ablb_data,
                       nullptr);
}

int16_t pbl_entry_actions::ue_export(const QString& as_library, const QString& as_objectname,
                                     int64_t al_offset, int32_t al_size, int16_t ai_comment_len) {
    QByteArray data;
    int16_t result = 0;
    library_damage damage;
    {
        const busy_cursor busy;
        result = export_data(as_library, as_objectname, al_offset, al_size, ai_comment_len, data,
                             &damage);
    }
    if (result != 1) {
        report_unreadable(QStringLiteral("Export Object"), as_library, as_objectname,
                          unread_reason(damage, al_offset));
        return -1;
    }
    const QString proposed = base_name_of(as_objectname);
    unv_filesystem files;
    return files.uf_blob_saveas(proposed, proposed, data, QStringLiteral("Save"),
                                QStringLiteral("PB Object Sources (*.SR*),*.SR*,"
                                               "All Files (*.*),*.*")) == 1
               ? 1
               : 0;
}

int16_t pbl_entry_actions::ue_viewsource(const QString& as_library, const QString& as_objectname,
                                         int64_t al_offset, int32_t al_size, int16_t ai_comment_len,
                                         QString& as_text, QString& as_title) {
    as_text.clear();
    as_title.clear();
    if (!is_source_entry(as_objectname)) {
        if (as_objectname.right(4).toLower() != QStringLiteral(".dwo")) {
            message_box(QStringLiteral("View Source"), QStringLiteral("No Source Object selected"));
            return 0;
        }
        nvo_app* app = gnv_app();
        if (app == nullptr || !app->inv_dw_kastel_ifc)
            return -1;
        QString syntax;
        // The tool interface reports its own failures; no second message.
        if (app->inv_dw_kastel_ifc->of_get_dw_source(as_library, as_objectname.chopped(4),
                                                     syntax) == -1)
            return -1;
        as_text = syntax;
        as_title = as_objectname;
        return 1;
    }
    QString source;
    library_damage damage;
    const int16_t result = source_text(as_library, al_offset, al_size, ai_comment_len,
                                       form_of(as_library), source, &damage);
    if (result != 1) {
        report_unreadable(QStringLiteral("View Source"), as_library, as_objectname,
                          unread_reason(damage, al_offset));
        return -1;
    }
    as_text = header_tag + as_objectname + crlf + source;
    as_title = as_objectname;
    return 1;
}

QString pbl_entry_actions::of_safe_filename(const QString& as_objectname) {
    const QString name = base_name_of(as_objectname);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(u'\0')))
        return {};
    return name;
}

QString pbl_entry_actions::of_export_folder() {
    return find_export_folder().path;
}

int16_t pbl_entry_actions::ue_export_and_run(const QString& as_library,
                                             const QString& as_objectname, int64_t al_offset,
                                             int32_t al_size, QString* as_written) {
    const QString title = QStringLiteral("Export and Run");
    if (as_written != nullptr)
        as_written->clear();
    QByteArray data;
    {
        const busy_cursor busy;
        if (library_damage damage; read_chain(as_library, al_offset, al_size, data, &damage) != 1) {
            report_unreadable(title, as_library, as_objectname, unread_reason(damage, al_offset));
            return -1;
        }
    }
    const QString name = of_safe_filename(as_objectname);
    if (name.isEmpty()) {
        message_box(title,
                    QStringLiteral("The entry name %1 cannot name a file.").arg(as_objectname),
                    msg_icon::stop_sign);
        return -1;
    }
    const export_folder folder = find_export_folder();
    if (folder.path.isEmpty()) {
        message_box(title,
                    QStringLiteral("There is no folder to write the entry %1 into.\r\n%2")
                        .arg(as_objectname, folder.problem),
                    msg_icon::stop_sign);
        return -1;
    }
    const QString path = folder.path + name;
    unv_filesystem files;
    QString reason;
    if (files.uf_filewrite(path, data, false, &reason) != 1) {
        // A name ending in ".pbl" was refused with the file service's own message.
        if (!path.endsWith(QStringLiteral(".pbl"), Qt::CaseInsensitive))
            message_box(title,
                        with_reason(QStringLiteral("The file %1 could not be written.")
                                        .arg(QDir::toNativeSeparators(path)),
                                    reason),
                        msg_icon::stop_sign);
        return -1;
    }
    if (as_written != nullptr)
        *as_written = path;
    // Only source text goes to the desktop: the program for any other kind
    // of file could be the file itself.
    if (!is_source_entry(as_objectname)) {
        message_box(title, QStringLiteral("There is no viewer for %1.\r\nIts data was saved to %2.")
                               .arg(as_objectname, QDir::toNativeSeparators(path)));
        return 0;
    }
    // The desktop refuses what it has no program for (or has no xdg-open at
    // all), at once or once its opener has looked: the file is there all the
    // same, and the user is told where.
    const QString refused =
        QStringLiteral("The desktop could not open %1.\r\nIts data was saved to %2.")
            .arg(as_objectname, QDir::toNativeSeparators(path));
    const auto say_refused = [title, refused] {
        message_box(title, refused, msg_icon::exclamation);
    };
    if (!desktop_handover::open_url(QUrl::fromLocalFile(path), say_refused)) {
        say_refused();
        return 0;
    }
    return 1;
}

QString pbl_entry_actions::of_pbg_filename(const QString& as_library) {
    const QFileInfo info(as_library);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    return QDir(info.path()).filePath(stem + QStringLiteral(".pbg"));
}

QString pbl_entry_actions::of_pbg_libname(const QString& as_library) {
    const QString name = QFileInfo(as_library).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot) + QStringLiteral(".pbl");
}

QByteArray pbl_entry_actions::of_pbg_text(const QString& as_libname,
                                          const std::vector<QString>& objects) {
    const QString library_field = QStringLiteral(" \"") + as_libname + QStringLiteral("\"");
    QString text = QStringLiteral("Save Format v3.0(19990112)\r\n@begin Libraries\r\n") +
                   library_field + QStringLiteral(" \"\";\r\n@end;\r\n@begin Objects\r\n");
    for (const QString& object : objects)
        text += QStringLiteral(" \"") + object + QStringLiteral("\"") + library_field +
                QStringLiteral(";\r\n");
    text += QStringLiteral("@end;\r\n");
    return encode_ansi(text);
}

std::vector<std::size_t> pbl_entry_actions::of_pbg_rows(const std::vector<pbg_row>& astr_rows,
                                                        const QString& as_current_filename) {
    // The rows the list's Find gives for "objectname like '%.sr%' ", by the
    // list component's own `like`, which compares letter case: W_MAIN.SRW is
    // not matched. Only the current row's library is listed, since the file
    // records one library.
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < astr_rows.size(); ++row) {
        if (astr_rows[row].filename == as_current_filename &&
            dw_like(astr_rows[row].objectname, QStringLiteral("%.sr%")))
            rows.push_back(row);
    }
    return rows;
}

int16_t pbl_entry_actions::ue_generatepbg(const std::vector<pbg_row>& astr_rows,
                                          const QString& as_current_filename,
                                          const library_damage& load_damage) {
    if (astr_rows.empty()) {
        message_box(pbg_title + QStringLiteral(" Error"),
                    QStringLiteral("No Objects in Library selected"));
        return 0;
    }
    std::vector<QString> objects;
    for (const std::size_t row : of_pbg_rows(astr_rows, as_current_filename))
        objects.push_back(astr_rows[row].objectname);
    if (objects.empty()) {
        message_box(pbg_title + QStringLiteral(" Error"),
                    QStringLiteral("No Sources (*.sr*) found in this list."));
        return 0;
    }
    const QString outfile = of_pbg_filename(as_current_filename);
    const QString shown = QDir::toNativeSeparators(outfile);
    const auto not_created = [&shown](const QString& reason) {
        message_box(
            pbg_title + QStringLiteral(" Error"),
            with_reason(QStringLiteral("Could not create file '") + shown + QStringLiteral("'."),
                        reason));
        return int16_t(-1);
    };
    // A folder, pipe or device in the file's place is no file to overwrite:
    // it is refused at once, as the write would refuse it.
    if (const file_kind kind = kind_of_file(outfile);
        kind != file_kind::regular && kind != file_kind::missing)
        return not_created(not_a_file_text(outfile, kind));
    if (QFileInfo::exists(outfile)) {
        if (message_box(pbg_title + QStringLiteral(" Warning"),
                        QStringLiteral(" File '") + shown +
                            QStringLiteral("' exists!\r\n\r\nOverwrite existing file?"),
                        msg_icon::exclamation, msg_buttons::yes_no, 2) != 1)
            return 0;
    } else if (message_box(pbg_title + QStringLiteral(" Information"),
                           QStringLiteral("Save informations to file\r\n\r\n '") + shown +
                               QStringLiteral("' ?"),
                           msg_icon::information, msg_buttons::ok_cancel, 1) != 1) {
        return 0;
    }
    int16_t written = -1;
    QString reason;
    {
        const busy_cursor busy;
        unv_filesystem files;
        written = files.uf_filewrite(
            outfile, of_pbg_text(of_pbg_libname(as_current_filename), objects), false, &reason);
    }
    if (written != 1)
        return not_created(reason);
    const QString saved =
        QStringLiteral("Saved informations to file '") + shown + QStringLiteral("'.");
    // Damage that left every entry in the list (an entry's chain, a record
    // listed whole) leaves the file whole too: it names every source.
    if (!leaves_entries_out(load_damage)) {
        message_box(pbg_title, saved);
        return 1;
    }
    // The list lacks the entries of what its load could not read, and so
    // does the file made from it: the same box says so, in the words the
    // load used.
    message_box(pbg_title,
                saved + QStringLiteral("\r\n") + damage_message(load_damage) +
                    QStringLiteral("\r\nThe file lacks the sources of the part of the library "
                                   "that could not be read."),
                msg_icon::exclamation);
    return 1;
}

}  // namespace tarnvik
