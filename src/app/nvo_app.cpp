#include "nvo_app.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <utility>

#include "app/n_appinfo.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app/unv_filesystem.h"
#include "base/ini_file.h"
#include "base/regular_file.h"
#include "base/temp_files.h"
#include "base/text_functions.h"
#include "runtime/dialogs.h"

namespace tarnvik {

namespace {

const QString ini_name = QStringLiteral("tarnvik.ini");

int system_access(const QString& path, int mode) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0
               ? 0
               : errno;
}

nvo_app::access_check& access_of() {
    static nvo_app::access_check check;
    return check;
}

int may_access(const QString& path, int mode) {
    const nvo_app::access_check& check = access_of();
    return check ? check(path, mode) : system_access(path, mode);
}

// Why the existing file `path` cannot be read, for the parentheses after its
// name: the system's reason, or what stands there instead of a file ("a
// folder, not a file"), without naming the file again; empty when it can.
QString read_problem(const QString& path) {
    const file_kind kind = kind_of_file(path);
    if (kind != file_kind::regular && kind != file_kind::missing)
        return not_a_file_reason(kind);
    if (const int error = may_access(path, R_OK); error != 0)
        return qt_error_string(error);
    return {};
}

// Why `path` cannot be written; empty when it can. A save replaces the file
// through a new file beside it, so its folder must be writable too. The
// message names the file just before its reason, and the file's name holds
// its folder's: the reason says "its folder" without naming it again.
QString write_problem(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (const int error = may_access(folder, W_OK); error != 0)
        return QStringLiteral("its folder: %1").arg(qt_error_string(error));
    if (QFileInfo::exists(path))
        if (const int error = may_access(path, W_OK); error != 0)
            return qt_error_string(error);
    return {};
}

QString config_inifile() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + QLatin1Char('/') + ini_name;
}

}  // namespace

nvo_app::nvo_app() {
    uf_load_app_path();
    inv_dw_kastel_ifc = std::make_unique<unv_dw_kastel_ifc>();
    inv_dw_kastel_ifc->of_set_app_mgr(this);
    inv_dw_kastel_ifc->ue_load_cfg();
}

nvo_app::~nvo_app() = default;

void nvo_app::set_access_check(access_check check) {
    access_of() = std::move(check);
}

nvo_app::ini_place nvo_app::place_inifile(const QString& app_dir) {
    QString beside = qEnvironmentVariable("TARNVIK_INI");
    if (beside.isEmpty() && !app_dir.isEmpty())
        beside = app_dir + QLatin1Char('/') + ini_name;
    // The config folder's file, where the one beside the program is not
    // written. The start says `said` of the file beside the program, then
    // `kept_text` with "%1" for the config folder's file; an empty
    // `kept_text` says nothing. When that file cannot be written either,
    // every change would be lost: the start says so with the reasons, and no
    // save later in the run says it again.
    const auto in_config = [](const QString& fallback, const QString& said,
                              const QString& kept_text) {
        const QString config = config_inifile();
        QString unkept;
        // Something other than a file in its place (a folder) is read as no
        // settings and fails every save, as a file that cannot be read does:
        // a save reads the file first.
        const QString unread =
            kind_of_file(config) == file_kind::missing ? QString() : read_problem(config);
        if (!unread.isEmpty())
            unkept = QStringLiteral(
                         "The settings file %1 cannot be read (%2): no settings are read from "
                         "it, and changes to the settings cannot be kept this run.")
                         .arg(config, unread);
        else if (const QString problem = write_problem(config); !problem.isEmpty())
            unkept = QStringLiteral(
                         "The settings file %1 cannot be written (%2): changes "
                         "to the settings cannot be kept this run.")
                         .arg(config, problem);
        if (unkept.isEmpty())
            return ini_place{config, fallback,
                             kept_text.isEmpty() ? QString() : said + kept_text.arg(config)};
        return ini_place{config, fallback,
                         said.isEmpty() ? unkept : said + QLatin1Char(' ') + unkept, false};
    };
    if (beside.isEmpty())
        return in_config({}, {}, {});
    if (kind_of_file(beside) == file_kind::missing) {
        // None yet: made beside the executable by the first change, unless
        // that folder cannot be written, as where a program is installed.
        const QString problem = write_problem(beside);
        if (problem.isEmpty())
            return {beside, {}, {}};
        return in_config(
            {}, QStringLiteral("The settings file %1 cannot be made (%2).").arg(beside, problem),
            {});
    }
    if (const QString problem = read_problem(beside); !problem.isEmpty()) {
        const QString said =
            QStringLiteral("The settings file %1 cannot be read (%2).").arg(beside, problem);
        return in_config({}, said, QStringLiteral(" The settings are read from and kept in %1."));
    }
    if (const QString problem = write_problem(beside); !problem.isEmpty()) {
        const QString said =
            QStringLiteral("The settings file %1 cannot be written (%2).").arg(beside, problem);
        return in_config(beside, said, QStringLiteral(" Changes to the settings are kept in %1."));
    }
    return {beside, {}, {}};
}

QString nvo_app::locate_inifile(const QString& app_dir) {
    return place_inifile(app_dir).file;
}

void nvo_app::uf_load_app_path() {
    const n_appinfo info;
    ini_place place;
    if (info.uf_get_info(iul_handle, is_path, is_filename) == 1)
        place = place_inifile(is_path);
    else
        place = place_inifile(QString());
    is_inifile = place.file;
    ini_fallback_ = place.fallback;
    ini_notice_ = place.notice;
    // Changes that cannot be kept anywhere were said at the start.
    if (!place.kept)
        told_files_.insert(is_inifile);
}

QString nvo_app::uf_take_ini_notice() {
    return std::exchange(ini_notice_, QString());
}

QString nvo_app::uf_profilestring(const QString& as_section, const QString& as_key,
                                  const QString& as_default) const {
    if (!ini_fallback_.isEmpty())
        if (auto changed = ini_file(is_inifile).profile_value(as_section, as_key))
            return *changed;
    return ini_file(ini_fallback_.isEmpty() ? is_inifile : ini_fallback_)
        .profile_string(as_section, as_key, as_default);
}

int16_t nvo_app::uf_setprofilestring(const QString& as_section, const QString& as_key,
                                     const QString& as_value) {
    QString reason;
    const int16_t rc = uf_setprofilestring(as_section, as_key, as_value, reason);
    if (rc != 1)
        uf_tell_save_failure(is_inifile, reason);
    return rc;
}

void nvo_app::uf_tell_save_failure(const QString& as_file, const QString& as_reason) {
    if (told_files_.contains(as_file))
        return;
    told_files_.insert(as_file);
    message_box(QStringLiteral("Tarnvik - Settings"),
                with_reason(QStringLiteral("The settings could not be saved in %1.").arg(as_file),
                            as_reason) +
                    QStringLiteral("\r\nSettings that cannot be saved are lost. This is said "
                                   "once a run."),
                msg_icon::exclamation);
}

int16_t nvo_app::uf_setprofilestring(const QString& as_section, const QString& as_key,
                                     const QString& as_value, QString& as_reason) {
    // Beside a settings file that cannot be written, the changes are kept in
    // the config folder's file. A value the file beside the program holds
    // already, where the changes hold none for its key, is no change: it is
    // not copied there, so that a run that changes nothing writes nothing.
    if (!ini_fallback_.isEmpty() && !ini_file(is_inifile).profile_value(as_section, as_key) &&
        ini_file(ini_fallback_).holds(as_section, as_key, as_value)) {
        as_reason.clear();
        return 1;
    }
    ini_file file(is_inifile);
    const int16_t rc = file.set_profile_string(as_section, as_key, as_value);
    as_reason = rc == 1 ? QString() : file.error_string();
    return rc;
}

int16_t nvo_app::uf_profileint(const QString& as_section, const QString& as_key,
                               int16_t ai_default) const {
    return integer_of(uf_profilestring(as_section, as_key, QString::number(ai_default)));
}

int16_t nvo_app::uf_setprofileint(const QString& as_section, const QString& as_key,
                                  int16_t ai_value) {
    return uf_setprofilestring(as_section, as_key, QString::number(ai_value));
}

QString nvo_app::uf_get_tarnvik_tempdir() {
    if (!is_tempdir.isEmpty() && QFileInfo(is_tempdir).isDir())
        return is_tempdir;
    is_tempdir = temp_path();
    return is_tempdir;
}

void nvo_app::ue_ini_changed() {
    inv_dw_kastel_ifc->ue_load_cfg();
}

}  // namespace tarnvik
