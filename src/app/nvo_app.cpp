#include "nvo_app.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/n_appinfo.h"
#include "app/unv_dw_kastel_ifc.h"
#include "base/ini_file.h"
#include "base/temp_files.h"
#include "base/text_functions.h"

namespace tarnvik {

namespace {

const QString ini_name = QStringLiteral("tarnvik.ini");

// A save replaces the INI file through a new file beside it, so the folder
// must be writable even when the file already is.
bool can_write_beside(const QString& dir) {
    if (!QFileInfo(dir).isWritable())
        return false;
    const QFileInfo file(dir + QLatin1Char('/') + ini_name);
    return !file.exists() || file.isWritable();
}

}  // namespace

nvo_app::nvo_app() {
    uf_load_app_path();
    inv_dw_kastel_ifc = std::make_unique<unv_dw_kastel_ifc>();
    inv_dw_kastel_ifc->of_set_app_mgr(this);
    inv_dw_kastel_ifc->ue_load_cfg();
}

nvo_app::~nvo_app() = default;

QString nvo_app::locate_inifile(const QString& app_dir) {
    const QString named = qEnvironmentVariable("TARNVIK_INI");
    if (!named.isEmpty())
        return named;
    if (!app_dir.isEmpty() && can_write_beside(app_dir))
        return app_dir + QLatin1Char('/') + ini_name;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config + QLatin1Char('/') + ini_name;
}

void nvo_app::uf_load_app_path() {
    const n_appinfo info;
    if (info.uf_get_info(iul_handle, is_path, is_filename) == 1)
        is_inifile = locate_inifile(is_path);
    else
        is_inifile = locate_inifile(QString());
}

QString nvo_app::uf_profilestring(const QString& as_section, const QString& as_key,
                                  const QString& as_default) const {
    return ini_file(is_inifile).profile_string(as_section, as_key, as_default);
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
