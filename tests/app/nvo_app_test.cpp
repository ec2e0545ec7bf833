#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "app/n_appinfo.h"
#include "app/nvo_app.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app_environment.h"
#include "base/ini_file.h"
#include "base/temp_files.h"
#include "denied_access.h"
#include "support/file_modes_bind.h"
#include "support/file_size_limit.h"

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
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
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

namespace {

void write_ini(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray bytes_of(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The file beside the program is read whenever it can be read; changes go to
// the config folder's file when it cannot be written, and the user is told
// where, naming both files (and the system's reason). With no file beside the
// program and a folder that cannot be written, the config folder serves
// without a word.
TEST(nvo_app, the_ini_beside_the_program_is_read_and_changes_go_where_they_can) {
    test::scoped_env no_ini("TARNVIK_INI", QByteArray());
    qunsetenv("TARNVIK_INI");
    QTemporaryDir dir;
    test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const QString bin = dir.filePath("bin");
    const QString beside = bin + "/tarnvik.ini";
    const QString config_ini =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tarnvik.ini";
    ASSERT_TRUE(config_ini.startsWith(dir.filePath("config") + "/"));
    struct Case {
        const char* what;
        bool file_there;
        std::vector<test::denied_access::denial> denials;
        QString file, fallback, notice;
        bool kept = true;
        bool config_is_a_folder = false;  // a folder where the config folder's file would be
        bool beside_is_a_folder = false;  // a folder where the file beside the program would be
    };
    const QString config_folder = QFileInfo(config_ini).absolutePath();
    const QString unkept = " The settings file " + config_ini +
                           " cannot be written (its folder: Read-only file system): changes to the "
                           "settings cannot be kept this run.";
    // A folder is a reason as the system's are: in the parentheses after the
    // file's name, which it does not name again, with no stop of its own.
    const QString unread_folder = " The settings file " + config_ini +
                                  " cannot be read (a folder, not a file): no settings are read "
                                  "from it, and changes to the settings cannot be kept this run.";
    const Case cases[] = {
        {"a file that can be written", true, {}, beside, {}, {}},
        {"no file yet", false, {}, beside, {}, {}},
        {"a read-only file",
         true,
         {{beside, W_OK, EACCES}},
         config_ini,
         beside,
         "The settings file " + beside +
             " cannot be written (Permission denied). Changes to "
             "the settings are kept in " +
             config_ini + "."},
        {"a file in a read-only folder",
         true,
         {{bin, W_OK, EROFS}},
         config_ini,
         beside,
         "The settings file " + beside +
             " cannot be written (its folder: Read-only file system). Changes to the "
             "settings are kept in " +
             config_ini + "."},
        {"a file that cannot be read",
         true,
         {{beside, R_OK, EACCES}, {beside, W_OK, EACCES}},
         config_ini,
         {},
         "The settings file " + beside +
             " cannot be read (Permission denied). The settings are "
             "read from and kept in " +
             config_ini + "."},
        // Where a program is installed: said by the README, not at each start.
        {"no file in a read-only folder", false, {{bin, W_OK, EACCES}}, config_ini, {}, {}},
        // Where neither can be written, no change can be kept, and the start says so.
        {"a read-only file and config folder",
         true,
         {{beside, W_OK, EACCES}, {config_folder, W_OK, EROFS}},
         config_ini,
         beside,
         "The settings file " + beside + " cannot be written (Permission denied)." + unkept,
         false},
        {"a file that cannot be read and a read-only config folder",
         true,
         {{beside, R_OK, EACCES}, {beside, W_OK, EACCES}, {config_folder, W_OK, EROFS}},
         config_ini,
         {},
         "The settings file " + beside + " cannot be read (Permission denied)." + unkept,
         false},
        {"no file in a read-only folder and a read-only config folder",
         false,
         {{bin, W_OK, EACCES}, {config_folder, W_OK, EROFS}},
         config_ini,
         {},
         "The settings file " + beside + " cannot be made (its folder: Permission denied)." +
             unkept,
         false},
        // A folder in the config folder's file's place is read as no settings
        // and fails every save: said at the start as well.
        {"no file in a read-only folder and a folder in the config file's place",
         false,
         {{bin, W_OK, EACCES}},
         config_ini,
         {},
         "The settings file " + beside + " cannot be made (its folder: Permission denied)." +
             unread_folder,
         false,
         true},
        {"a read-only file and a folder in the config file's place",
         true,
         {{beside, W_OK, EACCES}},
         config_ini,
         beside,
         "The settings file " + beside + " cannot be written (Permission denied)." + unread_folder,
         false,
         true},
        // A folder beside the program is read as a file that cannot be read.
        {"a folder in the place of the file beside the program",
         false,
         {},
         config_ini,
         {},
         "The settings file " + beside +
             " cannot be read (a folder, not a file). The settings are read from and kept in " +
             config_ini + ".",
         true,
         false,
         true},
        {"a folder beside the program and one in the config file's place",
         false,
         {},
         config_ini,
         {},
         "The settings file " + beside + " cannot be read (a folder, not a file)." + unread_folder,
         false,
         true,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(bin).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.file_there)
            write_ini(beside, "[DW_Kastel]\nLocation=/opt/dw_kastel.exe\n");
        if (c.beside_is_a_folder) {
            ASSERT_TRUE(QDir().mkpath(beside));
        }
        QDir(config_ini).removeRecursively();
        if (c.config_is_a_folder) {
            ASSERT_TRUE(QDir().mkpath(config_ini));
        }
        const test::denied_access denied(c.denials);
        const nvo_app::ini_place place = nvo_app::place_inifile(bin);
        EXPECT_EQ(place.file, c.file);
        EXPECT_EQ(place.fallback, c.fallback);
        EXPECT_EQ(place.notice.toStdString(), c.notice.toStdString());
        EXPECT_EQ(place.kept, c.kept);
    }
}

// A folder where the settings file of the user's config folder would be, for
// a program whose own folder cannot be written: the start says so, once,
// and no save later in the run says it again.
TEST(nvo_app, a_folder_in_the_settings_file_s_place_is_told_at_the_start) {
    test::app_environment env;
    const QString config_ini =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tarnvik.ini";
    ASSERT_TRUE(config_ini.startsWith(env.path("config") + "/"));
    ASSERT_TRUE(QDir().mkpath(config_ini));
    QFile::remove(env.ini_path());
    const test::denied_access denied({{QFileInfo(env.ini_path()).absolutePath(), W_OK, EACCES}});
    env.app().open_services();  // the settings service as a start finds it
    env.open_frame();
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Tarnvik - Settings");
    // Each file named once, each reason in the parentheses after its file.
    EXPECT_EQ(env.dialogs.messages[0].text.toStdString(),
              ("The settings file " + env.ini_path() +
               " cannot be made (its folder: Permission denied). The settings file " + config_ini +
               " cannot be read (a folder, not a file): no settings are read from it, and "
               "changes to the settings cannot be kept this run.")
                  .toStdString());
    EXPECT_EQ(gnv_app()->uf_profilestring("DW_Kastel", "Location", "none"), "none");
    EXPECT_EQ(gnv_app()->uf_setprofileint("w_s_library_dump", "Width", 640), -1);
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
}

// The same places with real modes, which only a user other than root meets.
TEST(nvo_app, read_only_and_unreadable_ini_files_are_told_with_the_system_s_reason) {
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    test::scoped_env no_ini("TARNVIK_INI", QByteArray());
    qunsetenv("TARNVIK_INI");
    QTemporaryDir dir;
    test::scoped_env config("XDG_CONFIG_HOME", dir.filePath("config").toLocal8Bit());
    const QString bin = dir.filePath("bin");
    const QString beside = bin + "/tarnvik.ini";
    ASSERT_TRUE(QDir().mkpath(bin));
    write_ini(beside, "[DW_Kastel]\nLocation=/opt/dw_kastel.exe\n");
    struct Case {
        const char* what;
        QFileDevice::Permissions mode;
        QString reason;
        bool read;
    };
    const Case cases[] = {
        {"read-only", QFileDevice::ReadOwner | QFileDevice::ReadUser, "(Permission denied)", true},
        {"no access", {}, "(Permission denied)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::setPermissions(beside, c.mode));
        const nvo_app::ini_place place = nvo_app::place_inifile(bin);
        EXPECT_TRUE(place.file.startsWith(dir.filePath("config") + "/"));
        EXPECT_EQ(place.fallback, c.read ? beside : QString());
        EXPECT_TRUE(place.notice.startsWith(
            "The settings file " + beside +
            (c.read ? QStringLiteral(" cannot be written ") : QStringLiteral(" cannot be read ")) +
            c.reason))
            << place.notice.toStdString();
        EXPECT_TRUE(place.notice.contains(place.file));
    }
    QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Changes kept in the config folder's file come first; what was never changed
// there is read from the file beside the program, which stays as it was.
TEST(nvo_app, changes_beside_a_read_only_ini_are_kept_in_the_config_folder) {
    test::app_environment env;
    write_ini(env.ini_path(),
              "[DW_Kastel]\r\nLocation=/opt/dw_kastel.exe\r\nTempDir=/srv/tmp/\r\n");
    const QByteArray before = bytes_of(env.ini_path());
    const test::denied_access denied({{env.ini_path(), W_OK, EACCES}});
    env.app().open_services();  // the settings service as a start finds it
    nvo_app& app = *gnv_app();
    ASSERT_NE(app.is_inifile, env.ini_path());
    EXPECT_EQ(app.inifile_fallback(), env.ini_path());
    EXPECT_EQ(app.uf_profilestring("DW_Kastel", "Location", "none"), "/opt/dw_kastel.exe");
    EXPECT_EQ(app.inv_dw_kastel_ifc->is_filename, "/opt/dw_kastel.exe");

    EXPECT_EQ(app.uf_setprofilestring("DW_Kastel", "TempDir", ""), 1);
    EXPECT_EQ(app.uf_setprofileint("w_s_library_dump", "Width", 640), 1);
    EXPECT_EQ(app.uf_profilestring("DW_Kastel", "TempDir", "none"), "");  // changed to empty
    EXPECT_EQ(app.uf_profileint("w_s_library_dump", "Width", 0), 640);
    EXPECT_EQ(app.uf_profilestring("DW_Kastel", "Location", "none"), "/opt/dw_kastel.exe");
    EXPECT_EQ(app.uf_profilestring("DW_Kastel", "Missing", "none"), "none");
    EXPECT_EQ(bytes_of(env.ini_path()), before);
    EXPECT_EQ(ini_file(app.is_inifile).profile_string("w_s_library_dump", "Width", ""), "640");
}

// Beside a settings file that cannot be written, a run that writes only the
// values that file holds (as every run does with the windows' sizes at its
// end) makes no settings file in the config folder; a value changed there is
// kept, whole and in its letter case, and read back as written.
TEST(nvo_app, values_the_read_only_ini_holds_are_not_copied_to_the_config_folder) {
    test::app_environment env;
    write_ini(env.ini_path(),
              "[DW_Kastel]\nLocation=/opt/Tools/dw_kastel.exe\n"
              "[w_s_library_dump]\nWidth=12\nHeight = 1604\n");
    const QByteArray before = bytes_of(env.ini_path());
    const test::denied_access denied({{env.ini_path(), W_OK, EACCES}});
    env.app().open_services();  // the settings service as a start finds it
    nvo_app& app = *gnv_app();
    ASSERT_EQ(app.inifile_fallback(), env.ini_path());
    const QString changes = app.is_inifile;
    ASSERT_NE(changes, env.ini_path());

    // What the file beside the program holds: nothing is written.
    EXPECT_EQ(app.uf_setprofilestring("dw_kastel", "LOCATION", "/opt/Tools/dw_kastel.exe"), 1);
    EXPECT_EQ(app.uf_setprofileint("w_s_library_dump", "Width", 12), 1);
    EXPECT_EQ(app.uf_setprofileint("w_s_library_dump", "Height", 1604), 1);
    EXPECT_FALSE(QFileInfo::exists(changes));

    // Changes, each read back as written.
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"w_s_library_dump", "Width", "1"},                     // the start of "12"
        {"DW_Kastel", "Location", "/opt/tools/dw_kastel.exe"},  // only the letter case
        {"w_s_library_dump", "Width", "12"},                    // back to the file's own
        {"w_s_library_dump", "Height", "16040"},                // "1604" and more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        EXPECT_EQ(app.uf_setprofilestring(section, key, QString::fromUtf8(c.value)), 1);
        EXPECT_EQ(app.uf_profilestring(section, key, "none"), QString::fromUtf8(c.value));
    }
    EXPECT_EQ(ini_file(changes).profile_string("w_s_library_dump", "Width", "none"), "12");
    EXPECT_EQ(bytes_of(env.ini_path()), before);
}

// A settings save that fails is told once a run, naming the file and the
// system's reason, and leaves the file as it was; a caller that tells the
// user itself gets the reason and no message; after a start that said no
// change can be kept, a failed save says nothing more.
TEST(nvo_app, a_failed_settings_save_is_told_once_a_run_with_its_reason) {
    const QString too_large = QString::fromLocal8Bit(std::strerror(EFBIG));
    test::app_environment env;
    const QByteArray before = "[DW_Kastel]\r\nLocation=/opt/dw_kastel.exe\r\n";
    write_ini(env.ini_path(), before);
    nvo_app& app = *gnv_app();
    {
        test::file_size_limit full(16);
        if (!full.holds())
            GTEST_SKIP() << "no file size limit can be set";
        EXPECT_EQ(app.uf_setprofileint("w_s_library_dump", "Height", 480), -1);
        EXPECT_EQ(app.uf_setprofilestring("uo_search_properties", "Pattern", "w_*"), -1);
        QString reason;
        EXPECT_EQ(app.uf_setprofilestring("DW_Kastel", "TempDir", "/srv/tmp/", reason), -1);
        EXPECT_EQ(reason, too_large);
    }
    EXPECT_EQ(bytes_of(env.ini_path()), before);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Tarnvik - Settings");
    EXPECT_EQ(env.dialogs.messages[0].text.toStdString(),
              ("The settings could not be saved in " + env.ini_path() + ".\r\n" + too_large +
               "\r\nSettings that cannot be saved are lost. This is said once a run.")
                  .toStdString());
    EXPECT_EQ(app.uf_setprofileint("w_s_library_dump", "Height", 480), 1);

    // Said at the start already: a failed save adds nothing.
    env.dialogs.messages.clear();
    const QString config_folder =
        QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
                  "/tarnvik.ini")
            .absolutePath();
    const test::denied_access denied(
        {{env.ini_path(), W_OK, EACCES}, {config_folder, W_OK, EROFS}});
    env.app().open_services();
    EXPECT_TRUE(gnv_app()->uf_take_ini_notice().endsWith("cannot be kept this run."));
    {
        test::file_size_limit full(16);
        EXPECT_EQ(gnv_app()->uf_setprofileint("w_s_library_dump", "Height", 640), -1);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

}  // namespace tarnvik
