#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/n_appinfo.h"
#include "app/nvo_app.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app_environment.h"
#include "base/ini_file.h"
#include "base/temp_files.h"

namespace tarnvik {

TEST(nvo_app, finds_its_executable_and_never_counts_as_a_powerbuilder_one) {
    test::app_environment env;
    nvo_app* app = gnv_app();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->is_path, QCoreApplication::applicationDirPath());
    EXPECT_EQ(app->is_filename, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_FALSE(app->is_path.endsWith('/'));
    EXPECT_FALSE(app->ib_isexe);
    EXPECT_EQ(app->is_inifile, env.ini_path());  // named by the environment in tests
}

TEST(nvo_app, ini_lives_beside_the_executable_else_in_the_config_folder) {
    test::scoped_env no_ini("TARNVIK_INI", QByteArray());
    qunsetenv("TARNVIK_INI");
    QTemporaryDir dir;
    test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    QDir().mkpath(dir.filePath("bin"));
    EXPECT_EQ(nvo_app::locate_inifile(dir.filePath("bin")), dir.filePath("bin/tarnvik.ini"));
    const QString config_ini = nvo_app::locate_inifile(dir.filePath("no such folder"));
    EXPECT_TRUE(config_ini.startsWith(dir.filePath("config") + "/"));
    EXPECT_TRUE(config_ini.endsWith("/tarnvik.ini"));
}

// The INI file is replaced through a new file beside it, so a file that can
// be written in a folder that cannot is no place for the settings.
TEST(nvo_app, ini_beside_the_executable_needs_a_writable_folder_too) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder all the same";
    test::scoped_env no_ini("TARNVIK_INI", QByteArray());
    qunsetenv("TARNVIK_INI");
    QTemporaryDir dir;
    test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const QString bin = dir.filePath("bin");
    QDir().mkpath(bin);
    QFile ini(bin + "/tarnvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    const QFileDevice::Permissions read_only = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadUser | QFileDevice::ExeUser;
    ASSERT_TRUE(QFile::setPermissions(bin, read_only));
    const QString located = nvo_app::locate_inifile(bin);
    EXPECT_TRUE(located.startsWith(dir.filePath("config") + "/")) << located.toStdString();
    EXPECT_EQ(ini_file(located).set_profile_string("DW_Kastel", "TempDir", "/srv/work"), 1);
    QFile::setPermissions(bin, read_only | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

TEST(nvo_app, reads_and_writes_strings_and_numbers) {
    test::app_environment env;
    nvo_app& app = *gnv_app();
    EXPECT_EQ(app.uf_profilestring("DW_Kastel", "Location", "none"), "none");
    EXPECT_FALSE(QFile::exists(env.ini_path()));  // a read creates nothing

    EXPECT_EQ(app.uf_setprofilestring("DW_Kastel", "Location", "/opt/dw_kastel.exe"), 1);
    EXPECT_EQ(app.uf_profilestring("dw_kastel", "location", ""), "/opt/dw_kastel.exe");

    struct Case {
        const char* stored;  // nullptr: nothing stored
        int16_t expected;
    };
    const Case cases[] = {{nullptr, 77}, {"640", 640}, {"abc", 0}, {"", 0}, {"-5", -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(missing)");
        QTemporaryDir dir;
        app.is_inifile = dir.filePath("t.ini");
        if (c.stored != nullptr)
            app.uf_setprofilestring("w_s_library_dump", "Width", QString::fromUtf8(c.stored));
        EXPECT_EQ(app.uf_profileint("w_s_library_dump", "Width", 77), c.expected);
    }
    app.is_inifile = env.ini_path();
    EXPECT_EQ(app.uf_setprofileint("w_s_library_dump", "Height", 0), 1);
    EXPECT_EQ(app.uf_profilestring("w_s_library_dump", "Height", "x"), "0");
}

TEST(nvo_app, temp_folder_is_remembered_while_it_exists) {
    test::app_environment env;
    nvo_app& app = *gnv_app();
    EXPECT_EQ(app.uf_get_tarnvik_tempdir(), temp_path());
    QTemporaryDir gone;
    app.is_tempdir = gone.path() + "/";
    EXPECT_EQ(app.uf_get_tarnvik_tempdir(), gone.path() + "/");
    gone.remove();
    EXPECT_EQ(app.uf_get_tarnvik_tempdir(), temp_path());
}

TEST(nvo_app, ini_changes_reach_the_export_tool_interface) {
    test::app_environment env;
    nvo_app& app = *gnv_app();
    EXPECT_EQ(app.inv_dw_kastel_ifc->is_filename, "");
    EXPECT_EQ(app.inv_dw_kastel_ifc->is_temp, temp_path());  // no TempDir: the system's
    app.uf_setprofilestring("DW_Kastel", "Location", "/opt/tool/dw_kastel.exe");
    app.uf_setprofilestring("DW_Kastel", "TempDir", "/srv/work");
    app.ue_ini_changed();
    EXPECT_EQ(app.inv_dw_kastel_ifc->is_filename, "/opt/tool/dw_kastel.exe");
    EXPECT_EQ(app.inv_dw_kastel_ifc->is_temp, "/srv/work");
}

}  // namespace tarnvik
