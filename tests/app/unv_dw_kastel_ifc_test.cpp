#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "app/n_runandwait.h"
#include "app/nvo_app.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app_environment.h"
#include "support/file_size_limit.h"

namespace tarnvik {

namespace {

// A stand-in for the export tool: logs its arguments one per line and the
// mode of its output folder, and, as FAKE_MODE says, writes a result file
// ("write"), writes nothing ("silent"), writes one while another result file
// appears in the shared temporary folder ("planted"), writes one and leaves
// a file that cannot be removed by name beside it ("litter": its name is not
// valid UTF-8), takes its time ("sleep"), writes a result file of 64 KiB
// ("large"), or writes one and crashes ("crash").
const char* const fake_tool = R"sh(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_LOG"
stat -c %a "$6" > "$FAKE_LOG.mode"
case "$FAKE_MODE" in
  write) printf 'release 9;\r\ndatawindow(units=0)\r\n' > "$6$4.srd" ;;
  planted) printf 'planted by another user' > "$TMPDIR/$4.srd" ;;
  litter) printf 'release 9;' > "$6$4.srd"; printf 'x' > "$6$(printf 'log\377')" ;;
  utf16) printf '\377\376r\000e\000l\000' > "$6$4.srd" ;;
  ansi) printf '\200 and \344' > "$6$4.srd" ;;
  sleep) exec sleep 30 ;;
  large) exec head -c 65536 /dev/zero > "$6$4.srd" ;;
  crash) printf 'release 9;' > "$6$4.srd"; kill -SEGV $$ ;;
esac
exit 3
)sh";

QStringList read_lines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class export_tool : public ::testing::Test {
protected:
    void SetUp() override {
        tool_dir = env.path("tools dir");
        out_dir = env.path("out");
        QDir().mkpath(tool_dir);
        QDir().mkpath(out_dir);
        tool = tool_dir + "/dw_kastel.exe";
        QFile file(tool);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(fake_tool);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        gnv_app()->uf_setprofilestring("DW_Kastel", "Location", tool);
        gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", out_dir);
        gnv_app()->ue_ini_changed();
    }

    unv_dw_kastel_ifc& ifc() { return *gnv_app()->inv_dw_kastel_ifc; }

    // The shared temporary folder of the test, set before the application starts.
    QTemporaryDir shared_temp;
    // Removes it by bytes at the end, with what Qt cannot remove by name.
    struct remove_all {
        QString path;
        ~remove_all() {
            std::error_code ignored;
            std::filesystem::remove_all(QFile::encodeName(path).toStdString(), ignored);
        }
    } shared_temp_cleanup{shared_temp.path()};
    test::scoped_env tmpdir{"TMPDIR", shared_temp.path().toLocal8Bit()};
    test::app_environment env;
    test::scoped_env log{"FAKE_LOG", env.path("args.log").toLocal8Bit()};
    QString tool_dir, out_dir, tool;
};

}  // namespace

TEST_F(export_tool, runs_with_an_argument_list_and_reads_the_result_back) {
    test::scoped_env mode("FAKE_MODE", "write");
    QFile::copy(tool, out_dir + "/d_old.srd");  // a leftover of an earlier run
    QFile::rename(out_dir + "/d_old.srd", out_dir + "/d_list.srd");
    QString syntax = "stale";
    const QString library = env.path("my libs/app one.pbl");
    EXPECT_EQ(ifc().of_get_dw_source(library, "d_list", syntax), 1);
    EXPECT_EQ(syntax, "release 9;\r\ndatawindow(units=0)\r\n");  // not the leftover
    EXPECT_EQ(read_lines(env.path("args.log")),
              (QStringList{"-i", library, "-dw", "d_list", "-o", out_dir + "/", "-f", "Export"}));
    EXPECT_FALSE(QFile::exists(out_dir + "/d_list.srd"));
    EXPECT_TRUE(env.dialogs.messages.empty());

    // A link left under the result file's name is removed, not written through.
    ASSERT_TRUE(QFile::link(env.path("elsewhere.srd"), out_dir + "/d_list.srd"));
    EXPECT_EQ(ifc().of_get_dw_source(library, "d_list", syntax), 1);
    EXPECT_FALSE(QFileInfo::exists(env.path("elsewhere.srd")));
    EXPECT_FALSE(QFileInfo(out_dir + "/d_list.srd").isSymLink());

    // A folder given with its final "/" gets no second one.
    gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", out_dir + "/");
    gnv_app()->ue_ini_changed();
    EXPECT_EQ(ifc().of_get_dw_source(library, "d_list", syntax), 1);
    EXPECT_EQ(read_lines(env.path("args.log")).at(5), out_dir + "/");
}

TEST_F(export_tool, result_files_are_read_in_the_encoding_their_mark_names) {
    struct Case {
        const char* mode;
        QString expected;
    };
    const Case cases[] = {
        {"utf16", "rel"},
        {"ansi", QString::fromUtf8("\u20ac and \u00e4")},  // Windows-1252 without a mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        test::scoped_env mode("FAKE_MODE", c.mode);
        QString syntax;
        EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_w", syntax), 1);
        EXPECT_EQ(syntax, c.expected);
    }
}

TEST_F(export_tool, nothing_back_is_a_failure_with_a_message) {
    test::scoped_env mode("FAKE_MODE", "silent");
    QString syntax = "stale";
    EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), -1);
    EXPECT_EQ(syntax, "");
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "DW Kastel");
}

TEST_F(export_tool, without_temp_dir_the_tool_works_in_a_private_folder_removed_afterwards) {
    gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", "");
    gnv_app()->ue_ini_changed();
    const QString shared = shared_temp.path() + "/";
    const QString planted = shared + "d_list.srd";  // placed there by someone else
    {
        QFile file(planted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("planted before the run");
    }

    QStringList folders;
    for (const char* mode : {"write", "write"}) {
        test::scoped_env fake_mode("FAKE_MODE", mode);
        QString syntax;
        EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), 1);
        EXPECT_EQ(syntax, "release 9;\r\ndatawindow(units=0)\r\n");
        const QString output = read_lines(env.path("args.log")).value(5);
        SCOPED_TRACE(output.toStdString());
        EXPECT_TRUE(output.startsWith(shared));
        EXPECT_NE(output, shared);
        EXPECT_TRUE(output.endsWith('/'));
        EXPECT_EQ(read_lines(env.path("args.log.mode")), QStringList{"700"});
        EXPECT_FALSE(QFileInfo::exists(output)) << "the work folder is removed afterwards";
        folders << output;
    }
    EXPECT_NE(folders[0], folders[1]);

    // A result that appears in the shared folder is never taken for the tool's.
    test::scoped_env fake_mode("FAKE_MODE", "planted");
    QString syntax = "stale";
    EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), -1);
    EXPECT_EQ(syntax, "");
    QFile file(planted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "planted by another user");  // and not touched either
    EXPECT_TRUE(env.dialogs.messages.size() == 1 &&
                env.dialogs.messages[0].text.startsWith("DW_Kastel returned no source"));
}

TEST_F(export_tool, a_failed_removal_is_reported) {
    // A private work folder that keeps a file the program cannot remove: the
    // source still comes back, and the user learns what is left.
    gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", "");
    gnv_app()->ue_ini_changed();
    {
        test::scoped_env mode("FAKE_MODE", "litter");
        QString syntax;
        EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), 1);
        EXPECT_EQ(syntax, "release 9;");
    }
    const QString output = read_lines(env.path("args.log")).value(5);
    ASSERT_TRUE(output.startsWith(shared_temp.path() + "/"));
    const QString folder = output.chopped(1);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "DW Kastel");
    EXPECT_EQ(env.dialogs.messages[0].text,
              "The temporary folder " + folder + " could not be removed.");

    // A result file of an earlier run in the configured folder that cannot be
    // removed: the tool is not run and nothing is read.
    gnv_app()->uf_setprofilestring("DW_Kastel", "TempDir", out_dir);
    gnv_app()->ue_ini_changed();
    env.dialogs.messages.clear();
    QFile::remove(env.path("args.log"));
    QDir().mkpath(out_dir + "/d_list.srd/inside");
    test::scoped_env mode("FAKE_MODE", "write");
    QString syntax = "stale";
    EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), -1);
    EXPECT_EQ(syntax, "");
    EXPECT_FALSE(QFile::exists(env.path("args.log")));  // the tool never ran
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "DW Kastel");
    EXPECT_EQ(env.dialogs.messages[0].text,
              "The result file " + out_dir + "/d_list.srd of an earlier run cannot be removed.");
}

TEST_F(export_tool, failed_checks_stop_before_the_tool_runs) {
    struct Case {
        const char* name;
        QString location;
        QString temp;
        QString datawindow;
        QString text;
    };
    const Case cases[] = {
        {"no tool", "", out_dir, "d_list", "DW_Kastel.EXE not found"},
        {"tool missing", tool_dir + "/nothing.exe", out_dir, "d_list", "DW_Kastel.EXE not found"},
        {"temp missing", tool, env.path("gone"), "d_list",
         "Temp Directory <" + env.path("gone") + ">not exists"},
        {"name leads out of the folder", tool, out_dir, "../d_list", ""},
        {"name is a folder step", tool, out_dir, "..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(env.path("args.log"));
        env.dialogs.messages.clear();
        ifc().is_filename = c.location;
        ifc().is_temp = c.temp;
        QString syntax = "stale";
        EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", c.datawindow, syntax), -1);
        EXPECT_EQ(syntax, "");
        EXPECT_FALSE(QFile::exists(env.path("args.log")));  // the tool never ran
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        if (!c.text.isEmpty()) {
            EXPECT_EQ(env.dialogs.messages[0].title, "DW Kastel Config");
            EXPECT_EQ(env.dialogs.messages[0].text, c.text);
        }
    }
}

TEST_F(export_tool, cancel_ends_the_tool_and_returns_without_a_message) {
    test::scoped_env mode("FAKE_MODE", "sleep");
    bool saw_wait = false;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (auto* waiting = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            saw_wait = waiting->labelText() == n_runandwait::waiting_text(tool);
            if (auto* button = waiting->findChild<QPushButton*>())
                button->click();
        }
    });
    cancel.start(50);
    QElapsedTimer clock;
    clock.start();
    QString syntax;
    EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), -1);
    EXPECT_LT(clock.elapsed(), 20000);
    EXPECT_TRUE(saw_wait);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// A tool that a signal ends has not finished, whatever it left: the program
// takes nothing of it and says which signal ended it. Under a file size limit
// (a shell's `ulimit -f`) the tool is ended at its first write past the limit,
// as the system does, although the program itself ignores that signal.
TEST_F(export_tool, a_tool_ended_by_a_signal_has_failed_and_what_it_wrote_is_not_used) {
    struct Case {
        const char* mode;
        int signal;
    };
    const Case cases[] = {{"large", SIGXFSZ}, {"crash", SIGSEGV}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        env.dialogs.messages.clear();
        test::scoped_env mode("FAKE_MODE", c.mode);
        test::file_size_limit limit(4096);
        ASSERT_TRUE(limit.holds());
        QString syntax = "stale";
        EXPECT_EQ(ifc().of_get_dw_source("/lib.pbl", "d_list", syntax), -1);
        EXPECT_EQ(syntax, "");
        EXPECT_FALSE(QFile::exists(out_dir + "/d_list.srd"));
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "DW Kastel");
        EXPECT_EQ(env.dialogs.messages[0].text.toStdString(),
                  QStringLiteral("DW_Kastel was ended by signal %1 (%2) and returned no source "
                                 "for d_list of /lib.pbl.")
                      .arg(c.signal)
                      .arg(QString::fromLocal8Bit(::strsignal(c.signal)))
                      .toStdString());
    }
}

TEST(n_runandwait, results_and_selectors) {
    n_runandwait runner;
    EXPECT_EQ(runner.of_run("/bin/true", {}, std::optional<int16_t>(1)), int16_t{1});
    EXPECT_EQ(runner.of_run("/bin/false", {}, std::optional<int16_t>(1)), int16_t{1});
    EXPECT_EQ(runner.of_run("/no/such/program", {}, std::optional<int16_t>(1)), int16_t{-1});
    EXPECT_EQ(runner.of_run("/bin/true", {}, std::optional<int16_t>()), std::nullopt);
    EXPECT_EQ(runner.of_run("/bin/true", {}, std::optional<window_state>()), 0);
    EXPECT_EQ(runner.of_run("/bin/true", {}, std::optional(window_state::maximized)), 1);
    EXPECT_EQ(runner.of_run("/bin/true", {}, std::optional(trigevent{31})), std::nullopt);
    EXPECT_EQ(runner.of_run("/bin/true", {}, std::optional(trigevent_hidden)), int16_t{1});
}

}  // namespace tarnvik
