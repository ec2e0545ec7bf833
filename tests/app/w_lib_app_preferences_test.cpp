/*
 * Drives the options window as a user does, with typed text, clicks and keys, and then compares
 * the fields, the message boxes and the stored DW_Kastel settings. The fixture supplies a tool
 * file and a temp folder that exist on disk, because OK looks for both. Message boxes and folder
 * choices go through env.dialogs, which records what was said and gives the folder prepared
 * beforehand, so an answer has to be set before its browse button is clicked. Later tests deny
 * access to the INI file and check where the settings go instead, and what a screen reader is
 * told.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/nvo_app.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app/unv_win_srv.h"
#include "app/w_lib_app_preferences.h"
#include "app_environment.h"
#include "base/ini_file.h"
#include "denied_access.h"
#include "support/make_active.h"
#include "test_sheet.h"

namespace tarnvik {

namespace {

class preferences : public ::testing::Test {
protected:
    void SetUp() override {
        tool_dir = env.path("tools");
        QDir().mkpath(tool_dir);
        tool = tool_dir + "/dw_kastel.exe";
        // Opening for writing creates the file, and it stays empty: the tests need only that it
        // exists.
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        temp_dir = env.path("temp");
        QDir().mkpath(temp_dir);
    }

    // The default "(none)" tells a key that was never stored from one stored as an empty string.
    QString stored(const char* key) {
        return gnv_app()->uf_profilestring("DW_Kastel", QString::fromUtf8(key), "(none)");
    }

    // Clears first, so the keys replace the loaded value instead of adding to it. The text arrives
    // key by key, as typed input does.
    void type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    test::app_environment env;
    QString tool_dir, tool, temp_dir;
};

}  // namespace

TEST_F(preferences, shows_the_stored_values_when_it_opens) {
    gnv_app()->uf_setprofilestring("DW_Kastel", "Location", "/opt/dw_kastel.exe");
    gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", "/srv/tmp/");
    w_lib_app_preferences window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "General Options");
    EXPECT_EQ(window.sle_dw_kastel->text(), "/opt/dw_kastel.exe");
    EXPECT_EQ(window.sle_temp->text(), "/srv/tmp/");
    EXPECT_EQ(window.st_1->text(), "DW Kastel Location:");
}

TEST_F(preferences, ok_stores_trimmed_values_and_reloads_the_tool_settings) {
    w_lib_app_preferences window;
    window.show();
    // Blanks stand on both sides of each value, so trimming is checked at both ends. The field
    // itself shows the trimmed path after OK.
    type(window.sle_dw_kastel, "  " + tool + " ");
    type(window.sle_temp, " " + temp_dir + "  ");
    QTest::mouseClick(window.cb_2, Qt::LeftButton);
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.sle_dw_kastel->text(), tool);
    EXPECT_EQ(stored("Location"), tool);
    EXPECT_EQ(stored("TempDir"), temp_dir);
    // OK must also refresh the tool object already in use, not only the stored keys.
    EXPECT_EQ(gnv_app()->inv_dw_kastel_ifc->is_filename, tool);
    EXPECT_EQ(gnv_app()->inv_dw_kastel_ifc->is_temp, temp_dir);
}

// A wrong location does not stop OK: it warns, leaves the old Location alone, still stores TempDir
// and closes the window.
TEST_F(preferences, a_location_that_names_no_file_is_not_stored) {
    gnv_app()->uf_setprofilestring("DW_Kastel", "Location", "/kept.exe");
    w_lib_app_preferences window;
    window.show();
    type(window.sle_dw_kastel, tool_dir);  // a folder, not a file
    window.sle_temp->clear();
    QTest::mouseClick(window.cb_2, Qt::LeftButton);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Set DW Kastel Directory");
    EXPECT_EQ(env.dialogs.messages[0].text, "Warning!\r\nNo dw_kastel.exe found!");
    EXPECT_EQ(stored("Location"), "/kept.exe");
    EXPECT_EQ(stored("TempDir"), "");  // empty: the system's temporary folder
    EXPECT_FALSE(window.isVisible());
}

TEST_F(preferences, a_missing_temp_folder_keeps_the_window_open_and_writes_nothing) {
    w_lib_app_preferences window;
    window.show();
    // Both values are wrong, which shows the order of the checks: the location only warns and goes
    // on, then the temp folder ends the attempt before anything is stored.
    type(window.sle_dw_kastel, "/nothing/here.exe");
    type(window.sle_temp, env.path("no such folder"));
    QTest::mouseClick(window.cb_2, Qt::LeftButton);
    ASSERT_EQ(env.dialogs.messages.size(), 2u);  // the location's warning first
    EXPECT_EQ(env.dialogs.messages[0].text, "Warning!\r\nNo dw_kastel.exe found!");
    EXPECT_EQ(env.dialogs.messages[1].title, "Temp Directory");
    EXPECT_EQ(env.dialogs.messages[1].text, "Warning\r\nNot a valid directory");
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(QFile::exists(env.ini_path()));  // nothing written

    type(window.sle_temp, temp_dir);  // corrected, then OK again
    type(window.sle_dw_kastel, tool);
    QTest::mouseClick(window.cb_2, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(stored("TempDir"), temp_dir);
    EXPECT_EQ(stored("Location"), tool);
}

TEST_F(preferences, a_failed_write_is_shown_with_the_ini_file_and_keeps_the_window_open) {
    // The folder in this path is never made, so the write fails with the system's "No such file or
    // directory", the ending checked below.
    const QString unwritable = env.path("removed folder/tarnvik.ini");
    gnv_app()->is_inifile = unwritable;
    w_lib_app_preferences window;
    window.show();
    type(window.sle_dw_kastel, tool);
    type(window.sle_temp, temp_dir);
    QTest::mouseClick(window.cb_2, Qt::LeftButton);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "General Options");
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(unwritable))
        << env.dialogs.messages[0].text.toStdString();
    // Its own message, with the system's reason, and no second one.
    EXPECT_TRUE(env.dialogs.messages[0].text.endsWith("\r\nNo such file or directory"))
        << env.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
    EXPECT_TRUE(window.isVisible());  // not closed as if the settings were saved
    EXPECT_NE(window.result(), QDialog::Accepted);
    // The window sizes saved in the same file as the program ends fail too,
    // and add nothing: a failed save is told once a run.
    test::w_s_library_dump sheet;
    sheet.resize(640, 480);
    EXPECT_EQ(unv_win_srv().of_savesize(&sheet), -1);
    EXPECT_EQ(env.dialogs.messages.size(), 1u);

    // The same window is used again, so this also shows that the failed attempt kept the typed
    // values.
    gnv_app()->is_inifile = env.ini_path();  // writable again: OK saves and closes
    QTest::mouseClick(window.cb_2, Qt::LeftButton);
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(stored("Location"), tool);
    EXPECT_EQ(stored("TempDir"), temp_dir);
}

TEST_F(preferences, cancel_and_escape_write_nothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Esc" : "Cancel");
        w_lib_app_preferences window;
        window.show();
        // Changes a field, so that there is something to discard. The INI file must still not
        // exist after either way of closing.
        type(window.sle_temp, temp_dir);
        if (escape)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            QTest::mouseClick(window.cb_3, Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(window.result(), QDialog::Rejected);
        EXPECT_FALSE(QFile::exists(env.ini_path()));
    }
}

TEST_F(preferences, enter_clicks_ok) {
    w_lib_app_preferences window;
    window.show();
    type(window.sle_dw_kastel, tool);
    // The key goes to the line edit, not to the button, so it has to pass on to the dialog and its
    // default button.
    QTest::keyClick(window.sle_dw_kastel, Qt::Key_Return);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(stored("Location"), tool);
}

TEST_F(preferences, browse_for_the_tool) {
    w_lib_app_preferences window;
    window.show();
    // No "/" in the field: the dialog starts in the program's folder.
    env.dialogs.answer_folder(tool_dir);
    QTest::mouseClick(window.cb_1, Qt::LeftButton);
    // The chosen folder has no separator at its end, and the field gets the folder, "/" and
    // dw_kastel.exe.
    EXPECT_EQ(window.sle_dw_kastel->text(), tool);
    ASSERT_EQ(env.dialogs.folder_titles.size(), 1u);
    EXPECT_EQ(env.dialogs.folder_titles[0], "Set DW Kastel Directory");

    // A folder without the tool: a message, the field stays.
    env.dialogs.answer_folder(temp_dir + "/");
    QTest::mouseClick(window.cb_1, Qt::LeftButton);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    // Browse gives this sentence alone, while OK puts a "Warning!" line before it.
    EXPECT_EQ(env.dialogs.messages[0].text, "No dw_kastel.exe found!");
    EXPECT_EQ(window.sle_dw_kastel->text(), tool);

    // Cancelled: nothing changes, nothing is said.
    env.dialogs.cancel_folder();
    QTest::mouseClick(window.cb_1, Qt::LeftButton);
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(window.sle_dw_kastel->text(), tool);
}

TEST_F(preferences, browse_for_the_temp_folder_ends_it_with_a_separator) {
    w_lib_app_preferences window;
    window.show();
    env.dialogs.answer_folder(temp_dir);
    QTest::mouseClick(window.cb_4, Qt::LeftButton);
    EXPECT_EQ(window.sle_temp->text(), temp_dir + "/");
    env.dialogs.answer_folder("/");  // a root gets no second separator
    QTest::mouseClick(window.cb_4, Qt::LeftButton);
    EXPECT_EQ(window.sle_temp->text(), "/");
    // This folder was never made, so the choice is refused and the field keeps the "/" from the
    // step before.
    env.dialogs.answer_folder(env.path("vanished"));
    QTest::mouseClick(window.cb_4, Qt::LeftButton);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Temp Directory");
    EXPECT_EQ(window.sle_temp->text(), "/");
}

// The INI file beside the program, as a start finds it read-only or
// unreadable: the start says so once, naming it, the reason and the config
// folder's file; the window shows what can be read, and OK keeps the change
// in the config folder's file, the other left as it was.
TEST_F(preferences, a_read_only_or_unreadable_ini_is_told_once_and_changes_kept_elsewhere) {
    const QString beside = env.path("tarnvik.ini");
    // The cases write and deny this path directly, so it must be the very file the environment
    // uses.
    ASSERT_EQ(beside, env.ini_path());
    struct Case {
        const char* what;
        // The kind of access refused, W_OK for writing or R_OK for reading. EACCES is the reason
        // given, which reads as "Permission denied" in the message.
        int denied_mode;
        QString said;  // after the file's name
        QString location, temp;
    };
    // A read-only file still fills the fields with its values. An unreadable one leaves them
    // empty, although the same values stand in it.
    const Case cases[] = {
        {"read-only", W_OK, " cannot be written (Permission denied). ", tool, temp_dir},
        {"unreadable", R_OK, " cannot be read (Permission denied). ", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(beside);
        {
            QFile file(beside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(("[DW_Kastel]\nLocation=" + tool + "\nTempDir=" + temp_dir + "\n").toUtf8());
        }
        // The bytes as they stand before the denial, compared at the end to show that OK wrote
        // nothing to this file.
        const QByteArray before = [&] {
            QFile file(beside);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // Has to be in place before open_services(), which settles on the settings file. It lasts
        // until the end of this pass.
        const test::denied_access denied({{beside, c.denied_mode, EACCES}});
        // The second pass still has the frame of the first, which goes before the services are
        // opened again.
        env.app().gw_frame.reset();
        env.app().open_services();  // as a start finds the file
        const QString kept = gnv_app()->is_inifile;
        ASSERT_NE(kept, beside);
        // The first pass stores Location and TempDir in its fallback file. Left there, they could
        // fill the fields that the unreadable case expects to be empty.
        QFile::remove(kept);
        env.dialogs.messages.clear();
        env.open_frame();
        env.open_frame();  // said once a run
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Tarnvik - Settings");
        EXPECT_EQ(
            env.dialogs.messages[0].text.toStdString(),
            ("The settings file " + beside + c.said +
             (c.denied_mode == W_OK ? QStringLiteral("Changes to the settings are kept in ")
                                    : QStringLiteral("The settings are read from and kept in ")) +
             kept + ".")
                .toStdString());
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::exclamation);

        w_lib_app_preferences window;
        window.show();
        EXPECT_EQ(window.sle_dw_kastel->text(), c.location);
        EXPECT_EQ(window.sle_temp->text(), c.temp);
        // The folder must exist, or OK would refuse it. It differs from temp_dir, so the stored
        // value can only come from this change.
        const QString other_temp = env.path("other temp");
        QDir().mkpath(other_temp);
        type(window.sle_dw_kastel, tool);
        type(window.sle_temp, other_temp);
        QTest::mouseClick(window.cb_2, Qt::LeftButton);
        EXPECT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_FALSE(window.isVisible());
        EXPECT_EQ(stored("TempDir"), other_temp);
        EXPECT_EQ(stored("Location"), tool);
        // Reads the fallback file directly, since stored() goes through the application and does
        // not show which file holds the value.
        EXPECT_EQ(ini_file(kept).profile_string("DW_Kastel", "TempDir", "(none)"), other_temp);
        QFile file(beside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(preferences, each_path_box_is_named_by_its_label_and_each_browse_button_by_its_path) {
    w_lib_app_preferences window;
    window.show();
    // Qt reports a focus widget only for the active window, so the focus checks below depend on
    // this.
    ASSERT_TRUE(test::make_active(window));
    struct Case {
        const char* what;
        QLineEdit* box;
        QLabel* label;
        QPushButton* browse;
    };
    const Case cases[] = {
        {"tool location", window.sle_dw_kastel, window.st_1, window.cb_1},
        {"temp directory", window.sle_temp, window.st_2, window.cb_4},
    };
    // Both buttons have the same caption, so their spoken names are collected and compared at the
    // end.
    QStringList button_names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString label = c.label->text().trimmed();
        // As a screen reader meets them with Tab: the box, then its button.
        c.box->setFocus();
        // Lets pending events run, so that the focus change is complete before it is checked.
        QTest::qWait(0);
        ASSERT_EQ(QApplication::focusWidget(), c.box);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(QAccessible::Name).toStdString(), label.toStdString());
        EXPECT_TRUE(box->state().focused);

        // Tab from a box must land on its own browse button, which checks the tab order as well.
        QTest::keyClick(c.box, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), c.browse);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(c.browse);
        ASSERT_NE(button, nullptr);
        // The caption stays; what the button is told by names the path.
        EXPECT_EQ(c.browse->text().toStdString(), "&Browse...");
        const QString told = button->text(QAccessible::Name);
        // Drops one closing colon if there is one: "DW Kastel Location:" is looked for as "DW
        // Kastel Location", and a label without a colon stays whole.
        EXPECT_TRUE(told.contains(label.chopped(label.endsWith(u':') ? 1 : 0)))
            << told.toStdString();
        EXPECT_TRUE(told.startsWith(QStringLiteral("Browse"))) << told.toStdString();
        EXPECT_TRUE(button->state().focused);
        button_names << told;
    }
    EXPECT_NE(button_names.at(0).toStdString(), button_names.at(1).toStdString());
}

}  // namespace tarnvik
