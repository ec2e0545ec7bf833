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
#include "base/ini_file.h"
#include "base/regular_file.h"
#include "base/temp_files.h"
#include "base/text_functions.h"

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

// Why the existing file `path` cannot be read; empty when it can.
QString read_problem(const QString& path) {
    const file_kind kind = kind_of_file(path);
    if (kind != file_kind::regular && kind != file_kind::missing)
        return not_a_file_text(path, kind);
    if (const int error = may_access(path, R_OK); error != 0)
        return qt_error_string(error);
    return {};
}

// Why `path` cannot be written; empty when it can. A save replaces the file
// through a new file beside it, so its folder must be writable too.
QString write_problem(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (const int error = may_access(folder, W_OK); error != 0)
        return QStringLiteral("its folder %1: %2").arg(folder, qt_error_string(error));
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
    if (beside.isEmpty())
        return {config_inifile(), {}, {}};
    if (kind_of_file(beside) == file_kind::missing) {
        // None yet: made beside the executable by the first change, unless
        // that folder cannot be written, as where a program is installed.
        if (write_problem(beside).isEmpty())
            return {beside, {}, {}};
        return {config_inifile(), {}, {}};
    }
    if (const QString problem = read_problem(beside); !problem.isEmpty()) {
        const QString config = config_inifile();
        return {config,
                {},
                QStringLiteral("The settings file %1 cannot be read (%2). The settings are read "
                               "from and kept in %3.")
                    .arg(beside, problem, config)};
    }
    if (const QString problem = write_problem(beside); !problem.isEmpty()) {
        const QString config = config_inifile();
        return {config, beside,
                QStringLiteral("The settings file %1 cannot be written (%2). Changes to the "
                               "settings are kept in %3.")
                    .arg(beside, problem, config)};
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
    return ini_file(is_inifile).set_profile_string(as_section, as_key, as_value);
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
