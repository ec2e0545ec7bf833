#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "base/registry.h"

namespace tarnvik {

namespace {

// Points the user's config folder at a temporary one for the test's length.
class scoped_config_home {
public:
    scoped_config_home() : old_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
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
    EXPECT_EQ(registry_set(editor_key + "\\Find", "TabWidth", "8"), 1);
    EXPECT_TRUE(QFile::exists(home.path() + "/Fendro/Quellpad.conf"));

    QString value = "unchanged";
    EXPECT_EQ(registry_get(editor_key, "TabWidth", value), 1);
    EXPECT_EQ(value, "4");
    EXPECT_EQ(registry_get(editor_key + "\\Find", "TabWidth", value), 1);
    EXPECT_EQ(value, "8");
    value = "unchanged";
    EXPECT_EQ(registry_get(editor_key, "linenumbers", value), -1);
    EXPECT_EQ(value, "unchanged");
}

TEST(registry, refuses_keys_outside_the_current_user_software_tree) {
    scoped_config_home home;
    QString value;
    for (const QString& key : QStringList{"HKEY_LOCAL_MACHINE\\Software\\Fendro\\Quellpad",
                                          "HKEY_CURRENT_USER\\Software\\Fendro", ""}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(registry_set(key, "TabWidth", "3"), -1);
        EXPECT_EQ(registry_get(key, "TabWidth", value), -1);
    }
}

}  // namespace tarnvik
