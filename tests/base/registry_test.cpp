/*
 * Checks that values written with registry_set come back through registry_get, and that keys under
 * the current user's Software tree end up in a .conf file inside the config folder. Each test
 * creates a scoped_config_home before its first call, so reads and writes land in a temporary
 * folder instead of the real settings. Success is expected as 1 and failure as -1.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/registry.h"
#include "base/regular_file.h"
#include "support/special_files.h"

namespace tarnvik {

namespace {

// Points the user's config folder at a temporary one for the test's length.
class scoped_config_home {
public:
    scoped_config_home() : old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    // This body runs before dir_ is destroyed, so the variable stops naming the temporary folder
    // before that folder is deleted.
    ~scoped_config_home() { qputenv("XDG_CONFIG_HOME", old_); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
};

const QString editor_key = "HKEY_CURRENT_USER\\Software\\Fendro\\Quellpad";

}  // namespace

TEST(registry, values_round_trip_under_the_key_and_its_subkeys) {
    scoped_config_home home;
    EXPECT_EQ(registry_set(editor_key, "TabWidth", "4"), 1);
    // The same value name goes under the key and its subkey with different values: if the subkey
    // were ignored, the first read below would give 8 instead of 4.
    EXPECT_EQ(registry_set(editor_key + "\\Find", "TabWidth", "8"), 1);
    EXPECT_TRUE(QFile::exists(home.path() + "/Fendro/Quellpad.conf"));

    QString value = "unchanged";
    EXPECT_EQ(registry_get(editor_key, "TabWidth", value), 1);
    EXPECT_EQ(value, "4");
    EXPECT_EQ(registry_get(editor_key + "\\Find", "TabWidth", value), 1);
    EXPECT_EQ(value, "8");
    value = "unchanged";
    // This name was never written, so the read must fail and leave the caller's string untouched.
    EXPECT_EQ(registry_get(editor_key, "linenumbers", value), -1);
    EXPECT_EQ(value, "unchanged");
}

TEST(registry, refuses_keys_outside_the_current_user_software_tree) {
    scoped_config_home home;
    QString value;
    // In turn: another root, a key with only one level below Software, and an empty key.
    for (const QString& key : QStringList{"HKEY_LOCAL_MACHINE\\Software\\Fendro\\Quellpad",
                                          "HKEY_CURRENT_USER\\Software\\Fendro", ""}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(registry_set(key, "TabWidth", "3"), -1);
        EXPECT_EQ(registry_get(key, "TabWidth", value), -1);
    }
}

// A pipe in the settings file's place holds no settings: reads and writes
// fail at once instead of waiting for a writer, and the pipe stays.
TEST(registry, a_pipe_in_the_settings_files_place_is_not_waited_on) {
    scoped_config_home home;
    ASSERT_TRUE(QDir(home.path()).mkpath("Fendro"));
    const QString fifo = test::make_fifo(home.path() + "/Fendro/Quellpad.conf");
    ASSERT_FALSE(fifo.isEmpty());
    const test::fifo_guard guard(fifo);
    QString value = "unchanged";
    EXPECT_EQ(registry_get(editor_key, "TabWidth", value), -1);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(registry_set(editor_key, "TabWidth", "4"), -1);
    EXPECT_FALSE(guard.released()) << "the settings waited for a writer";
    // A write that replaced the pipe with a new regular file would show up here.
    EXPECT_EQ(kind_of_file(fifo), file_kind::fifo);
}

}  // namespace tarnvik
