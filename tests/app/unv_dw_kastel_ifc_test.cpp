#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "app/n_runandwait.h"
#include "app/nvo_app.h"
#include "app/unv_dw_kastel_ifc.h"
#include "app_environment.h"

namespace tarnvik {

namespace {

// A stand-in for the export tool: logs its arguments one per line and, as
// FAKE_MODE says, writes a result file ("write"), writes nothing ("silent")
// or takes its time ("sleep").
const char* const fake_tool = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > "$FAKE_LOG"
case "$FAKE_MODE" in
  write) printf 'release 9;\r\ndatawindow(units=0)\r\n' > "$6$4.srd" ;;
  utf16) printf '\377\376r\000e\000l\000' > "$6$4.srd" ;;
  ansi) printf '\200 and \344' > "$6$4.srd" ;;
  sleep) exec sleep 30 ;;
esac
exit 3
)";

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
