#include <gtest/gtest.h>

#include <Qsci/qsciscintilla.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "app/tarnvik_app.h"
#include "app/w_lib_frame.h"
#include "app_environment.h"
#include "denied_access.h"
#include "menus/m_frame.h"
#include "menus/unv_mnu_srv.h"
#include "recording_openers.h"
#include "runtime/instance_channel.h"
#include "runtime/menu_item.h"
#include "runtime/window_state.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/scoped_env.h"
#include "support/settle.h"
#include "support/special_files.h"
#include "views/udw_pbl_dump.h"
#include "views/w_lib_search_objects.h"
#include "views/w_s_blockdump.h"
#include "views/w_s_filemon.h"
#include "views/w_s_library_dump.h"

namespace tarnvik {

namespace {

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

using test::settle;

bool sheet_items_enabled(w_lib_frame& frame) {
    m_frame& menu = *frame.menu_id();
    bool all = true;
    bool any = false;
    for (const char* name :
         {"m_print", "m_close", "m_tilevertical", "m_tilehorizontal", "m_layer", "m_cascade"}) {
        const bool enabled = menu.item(QString::fromUtf8(name))->enabled();
        all = all && enabled;
        any = any || enabled;
    }
    EXPECT_EQ(all, any) << "the sheet-bound items switch together";
    return all;
}

// A sheet that, as it goes, reaches the frame menu: it notes whether the
// menu is still there, switches its sheet-bound items off and has the routing
// service switch the subscribed items off, as a sheet does for the items it
// served.
class menu_touching_sheet : public QWidget {
public:
    menu_touching_sheet(m_frame* menu, QStringList& log) : menu_(menu), log_(log) {
        auto* field = new QLineEdit(this);
        field->setFocus();
    }
    ~menu_touching_sheet() override {
        if (!menu_) {
            log_ << "menu gone";
            return;
        }
        log_ << "menu there";
        menu_->mf_set_sheet_options(false);
        if (unv_mnu_srv* service = gnv_mnu_srv())
            service->uf_change_by_subscription({});
    }

private:
    QPointer<m_frame> menu_;
    QStringList& log_;
};

class frame_test : public ::testing::Test {
protected:
    test::app_environment env;
    test::recording_openers openers;

    // Shows the frame as the active window, as the user meets it.
    static ::testing::AssertionResult shown_active(w_lib_frame& frame) {
        frame.show();
        return test::make_active(frame);
    }
};

}  // namespace

TEST_F(frame_test, opens_every_file_in_the_sheet_for_its_kind) {
    w_lib_frame& frame = env.open_frame();
    const QString big = env.path("big.txt");
    const QString limit = env.path("limit.txt");
    const QString backup = env.path("app.bak");
    const QString other_backup = env.path("notes.bak");
    const QString big_log = env.path("big.LOG");
    write_file(big, QByteArray(w_lib_frame::max_editor_bytes + 1, 'x'));
    write_file(limit, QByteArray(w_lib_frame::max_editor_bytes, 'x'));
    write_file(backup, "HDR*PowerBuilder\0\0");
    write_file(other_backup, "plain text");
    write_file(big_log, QByteArray(w_lib_frame::max_editor_bytes + 1, 'x'));
    struct Case {
        QString name;
        QString opened;
        bool size_box = false;
    };
    const Case cases[] = {
        {"/data/App.PBL", "library /data/App.PBL"},
        {"\"/data/my libs/app.pbl\"", "library /data/my libs/app.pbl"},
        {"'/data/app.pbd'", "library /data/app.pbd"},
        {"\"/data/app.pbl", "library \"/data/app.pbl"},  // no closing quote: nothing is cut
        {"/data/app.pbl  ", "library /data/app.pbl  "},
        {"/data/run.EXE", "library /data/run.EXE"},
        {"/data/filemon.fil", "filemon /data/filemon.fil"},
        {big_log, "filemon " + big_log},
        {backup, "library " + backup},
        {other_backup, "editor " + other_backup},
        {limit, "editor " + limit},
        {big, "blockdump " + big, true},
        {"/data/missing.txt", "editor /data/missing.txt"},
        {"pbl", "editor pbl"},
        {"", "editor "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        openers.opened.clear();
        env.dialogs.messages.clear();
        frame.wf_openfile(c.name);
        EXPECT_EQ(openers.opened, QStringList{c.opened});
        if (c.size_box) {
            ASSERT_EQ(env.dialogs.messages.size(), 1u);
            EXPECT_EQ(env.dialogs.messages[0].title, "File Open");
            EXPECT_EQ(env.dialogs.messages[0].text,
                      "File is to large\r\nFile is shown in Blockdump Mode.");
        } else {
            EXPECT_TRUE(env.dialogs.messages.empty());
        }
    }
    frame.wf_opensearch("/ignored");
    EXPECT_EQ(openers.opened.last(), "search ");
}

TEST_F(frame_test, what_is_not_a_file_gets_a_message_and_is_never_opened) {
    w_lib_frame& frame = env.open_frame();
    const QString folder = env.path("a folder.pbl");
    QDir().mkpath(folder);
    const QString fifo = test::make_fifo(env.path("pipe"));  // no one ever writes to it
    ASSERT_FALSE(fifo.isEmpty());
    const QString socket_path = env.path("socket.log");
    const test::bound_socket socket(socket_path);
    ASSERT_TRUE(socket.is_bound());
    struct Case {
        QString name;
        QString text;
    };
    const Case cases[] = {
        {folder, folder + " is a folder, not a file."},
        {"\"" + folder + "\"", folder + " is a folder, not a file."},  // quotes go first
        {fifo, fifo + " is a named pipe (FIFO), not a file."},
        {socket_path, socket_path + " is a socket, not a file."},
        {"/dev/null", "/dev/null is a device, not a file."},
        {"/dev/zero", "/dev/zero is a device, not a file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        openers.opened.clear();
        env.dialogs.messages.clear();
        const test::fifo_guard guard(fifo);
        frame.wf_openfile(c.name);
        EXPECT_FALSE(guard.released()) << "the frame waited for a writer to the pipe";
        EXPECT_TRUE(openers.opened.isEmpty());
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "File Open");
        EXPECT_EQ(env.dialogs.messages[0].text, c.text);
    }
    EXPECT_EQ(frame.wf_getsheetcount(), 0);
}

TEST_F(frame_test, a_pipe_given_in_any_way_never_holds_up_the_frame) {
    const QString fifo = test::make_fifo(env.path("pipe"));
    ASSERT_FALSE(fifo.isEmpty());
    const QString text = fifo + " is a named pipe (FIFO), not a file.";
    const test::fifo_guard guard(fifo);

    w_lib_frame& frame = env.open_frame(fifo);  // on the command line
    EXPECT_TRUE(frame.isVisible());
    env.dialogs.answer_open(fifo);  // in File/Open
    frame.menu_id()->item("m_open")->action()->trigger();
    frame.dropfiles({fifo});
    frame.remoteexec(fifo);  // handed over by a second start
    settle();

    EXPECT_FALSE(guard.released()) << "the frame waited for a writer to the pipe";
    EXPECT_TRUE(openers.opened.isEmpty());
    ASSERT_EQ(env.dialogs.messages.size(), 4u);
    for (const auto& message : env.dialogs.messages)
        EXPECT_EQ(message.text, text);
}

TEST_F(frame_test, a_kind_without_an_opener_says_its_view_is_not_available) {
    w_lib_frame& frame = env.open_frame();
    ASSERT_TRUE(shown_active(frame));
    const QString big = env.path("big.txt");
    write_file(big, QByteArray(w_lib_frame::max_editor_bytes + 1, 'x'));
    const QString big_box = "File is to large\r\nFile is shown in Blockdump Mode.";
    struct Case {
        const char* what;
        sheet_kind kind;
        std::function<void()> ask;
        QStringList texts;  // every message, in order
        QString title;      // of the last one
    };
    const Case cases[] = {
        {"library",
         sheet_kind::library,
         [&] { frame.wf_openfile("/data/app.pbl"); },
         {"The library view is not available."},
         "File Open"},
        {"FileMon log",
         sheet_kind::filemon,
         [&] { frame.wf_openfile("/data/filemon.fil"); },
         {"The FileMon log view is not available."},
         "File Open"},
        {"log",
         sheet_kind::filemon,
         [&] { frame.wf_openfile("/data/trace.log"); },
         {"The FileMon log view is not available."},
         "File Open"},
        {"large file",
         sheet_kind::blockdump,
         [&] { frame.wf_openfile(big); },
         {big_box, "The block dump view is not available."},
         "File Open"},
        {"text file",
         sheet_kind::editor,
         [&] { frame.wf_openfile("/data/notes.txt"); },
         {"The editor is not available."},
         "File Open"},
        {"Tools/Search",
         sheet_kind::search,
         [&] { frame.menu_id()->item("m_searchobjects")->action()->trigger(); },
         {"The object search is not available."},
         "Search Objects"},
        {"F3",
         sheet_kind::search,
         [&] {
             QTest::keyClick(&frame, Qt::Key_F3);
             settle();
         },
         {"The object search is not available."},
         "Search Objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sheet_openers::set(c.kind, nullptr);
        openers.opened.clear();
        env.dialogs.messages.clear();
        c.ask();
        EXPECT_TRUE(openers.opened.isEmpty());
        EXPECT_EQ(frame.wf_getsheetcount(), 0);
        QStringList texts;
        for (const auto& message : env.dialogs.messages)
            texts << message.text;
        EXPECT_EQ(texts.join(" | ").toStdString(), c.texts.join(" | ").toStdString());
        if (!env.dialogs.messages.empty()) {
            EXPECT_EQ(env.dialogs.messages.back().title, c.title);
            EXPECT_EQ(env.dialogs.messages.back().icon, msg_icon::information);
        }
    }
}

TEST_F(frame_test, the_program_s_own_openers_open_each_kind_in_its_sheet) {
    // The program's real views in place of the recording ones, whose
    // destructor removes them again.
    tarnvik_app::register_view_openers(true);
    w_lib_frame& frame = env.open_frame();
    ASSERT_TRUE(shown_active(frame));
    const QString log = env.path("trace.log");
    write_file(log,
               "1\t10:23:45\tpb125.exe:1234\tIRP_MJ_READ\tC:\\app.pbl\tSUCCESS\t"
               "Offset: 0 Length: 512\r\n");
    const QString big = env.path("big.bin");
    write_file(big, QByteArray(w_lib_frame::max_editor_bytes + 1, 'x'));
    struct Case {
        const char* what;
        std::function<void()> ask;
        std::function<bool(QWidget*)> is_its_sheet;
    };
    const Case cases[] = {
        {"a .log file", [&] { frame.wf_openfile(log); },
         [](QWidget* sheet) { return dynamic_cast<w_s_filemon*>(sheet) != nullptr; }},
        {"a file over 1 MiB", [&] { frame.wf_openfile(big); },
         [](QWidget* sheet) { return dynamic_cast<w_s_blockdump*>(sheet) != nullptr; }},
        {"F3", [&] { QTest::keyClick(&frame, Qt::Key_F3); },
         [](QWidget* sheet) { return dynamic_cast<w_lib_search_objects*>(sheet) != nullptr; }},
    };
    int sheets = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask();
        settle();
        EXPECT_EQ(frame.wf_getsheetcount(), ++sheets);
        EXPECT_TRUE(c.is_its_sheet(frame.get_active_sheet()));
    }
    QStringList texts;
    for (const auto& message : env.dialogs.messages)
        texts << message.text;
    EXPECT_EQ(texts, QStringList{"File is to large\r\nFile is shown in Blockdump Mode."});
}

TEST_F(frame_test, new_sheets_take_the_state_of_the_active_one) {
    w_lib_frame& frame = env.open_frame();
    frame.wf_openfile("/data/a.pbl");
    settle();
    QWidget* first = frame.get_active_sheet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window_state_of(first), window_state::normal);
    set_window_state(first, window_state::maximized);
    frame.wf_openfile("/data/b.pbl");
    settle();
    QWidget* second = frame.get_active_sheet();
    ASSERT_NE(second, first);
    EXPECT_EQ(window_state_of(second), window_state::maximized);

    // With no sheet left, the state noted last still holds.
    for (QMdiSubWindow* sub : frame.mdi_1()->subWindowList())
        sub->close();
    settle();
    EXPECT_EQ(frame.wf_getsheetcount(), 0);
    frame.wf_get_windowstate();
    EXPECT_EQ(frame.ie_windowstate, window_state::maximized);
    frame.wf_openfile("/data/c.pbl");
    settle();
    EXPECT_EQ(window_state_of(frame.get_active_sheet()), window_state::maximized);
}

TEST_F(frame_test, sheet_bound_items_follow_the_sheets_themselves) {
    w_lib_frame& frame = env.open_frame();
    EXPECT_FALSE(sheet_items_enabled(frame));
    // Plain sheets report neither opening nor closing, as the search sheet.
    frame.wf_openfile("/data/a.pbl");
    frame.wf_openfile("/data/b.pbl");
    settle();
    EXPECT_TRUE(sheet_items_enabled(frame));
    gnv_mnu_srv()->uf_change_by_subscription({"ue_reload"});
    EXPECT_TRUE(frame.menu_id()->item("m_refresh")->enabled());

    frame.mdi_1()->subWindowList().at(0)->close();
    settle();
    EXPECT_TRUE(sheet_items_enabled(frame));  // one is left

    frame.mdi_1()->subWindowList().at(0)->close();
    settle();
    EXPECT_FALSE(sheet_items_enabled(frame));
    EXPECT_FALSE(frame.menu_id()->item("m_refresh")->enabled());
}

TEST_F(frame_test, sheets_still_open_go_before_the_menu_when_the_frame_goes) {
    struct Case {
        const char* name;
        // The user closes the frame first: the sheets then wait for a deferred
        // deletion that the end of the run never gets to, and go with the frame.
        bool close_first;
    };
    for (const Case c : {Case{"destroyed", false}, Case{"closed, then destroyed", true}}) {
        SCOPED_TRACE(c.name);
        w_lib_frame& frame = env.open_frame();
        QPointer<m_frame> menu = frame.menu_id();
        QStringList log;
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(frame.open_sheet(new menu_touching_sheet(menu, log)), 1);
        settle();
        // A maximized sheet puts its window buttons into the frame's menu bar.
        set_window_state(frame.get_active_sheet(), window_state::maximized);
        settle();
        if (c.close_first) {
            EXPECT_TRUE(frame.close());
        }
        env.app().gw_frame.reset();
        EXPECT_EQ(log.join(", ").toStdString(), "menu there, menu there, menu there");
        EXPECT_TRUE(menu.isNull());  // the menu went with its frame
    }
}

TEST_F(frame_test, file_close_closes_the_active_sheet_and_updates_the_menu) {
    w_lib_frame& frame = env.open_frame();
    frame.wf_openfile("/data/a.pbl");
    settle();
    menu_item* close = frame.menu_id()->item("m_close");
    ASSERT_TRUE(close->enabled());
    close->action()->trigger();
    settle();
    EXPECT_EQ(frame.wf_getsheetcount(), 0);
    EXPECT_FALSE(sheet_items_enabled(frame));
}

TEST_F(frame_test, file_open_hands_the_full_path_to_the_opener) {
    w_lib_frame& frame = env.open_frame();
    env.dialogs.answer_open("/data/sub/app.PBL");
    frame.menu_id()->item("m_open")->action()->trigger();
    EXPECT_EQ(openers.opened, QStringList{"library /data/sub/app.PBL"});
    const auto& request = env.dialogs.file_requests.at(0).request;
    EXPECT_EQ(request.title, "Select File");
    EXPECT_EQ(request.extension, "PBL");
    EXPECT_EQ(request.filter, m_frame::open_filter);
    env.dialogs.cancel_file();
    frame.menu_id()->item("m_open")->action()->trigger();
    EXPECT_EQ(openers.opened.size(), 1);
}

TEST_F(frame_test, dropped_files_open_in_order_and_folders_get_a_message) {
    w_lib_frame& frame = env.open_frame();
    frame.resize(1000, 700);
    // A sheet with an editor control, which would take a drop as text.
    auto* sheet = new QWidget;
    auto* editor = new QsciScintilla(sheet);
    editor->resize(400, 300);
    frame.open_sheet(sheet);
    settle();
    const QString folder = env.path("folder");
    QDir().mkpath(folder);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile("/data/one.pbl"),
                  QUrl::fromLocalFile("/data/two.pbl")});
    QWidget* target = editor->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    settle();

    EXPECT_EQ(editor->text(), "");  // the editor did not take the names as text
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Directory Dropped");
    EXPECT_EQ(env.dialogs.messages[0].text, folder);
    EXPECT_EQ(openers.opened, (QStringList{"library /data/one.pbl", "library /data/two.pbl"}));
}

TEST_F(frame_test, hand_overs_open_their_file_after_any_modal_window_closed) {
    w_lib_frame& frame = env.open_frame();
    frame.remoteexec("\"/data/my libs/app.pbl\"");
    frame.remoteexec("/data/plain.pbl");
    frame.remoteexec("");  // opens nothing
    EXPECT_EQ(openers.opened,
              (QStringList{"library /data/my libs/app.pbl", "library /data/plain.pbl"}));

    openers.opened.clear();
    QDialog modal(&frame);
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    frame.remoteexec("/data/later.pbl");
    settle();
    EXPECT_TRUE(openers.opened.isEmpty());
    modal.close();
    const auto deadline = QDeadlineTimer(3000);
    while (openers.opened.isEmpty() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(openers.opened, QStringList{"library /data/later.pbl"});
}

TEST_F(frame_test, the_command_line_opens_its_first_path) {
    struct Case {
        QString commandline;
        QStringList opened;
    };
    const Case cases[] = {
        {"\"/data/my libs/app.pbl\" second", {"library /data/my libs/app.pbl"}},
        {"/data/app.pbl second", {"library /data/app.pbl"}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandline.toStdString());
        openers.opened.clear();
        env.open_frame(c.commandline);
        EXPECT_EQ(openers.opened, c.opened);
        env.app().gw_frame.reset();
    }
}

// The box says why the server did not start, so that the user can mend it.
TEST_F(frame_test, a_server_that_cannot_start_is_reported_and_the_frame_runs_on) {
    const QString service = env.app().is_ddeappname;
    {
        SCOPED_TRACE("another instance serves the same name already");
        instance_channel other;
        ASSERT_EQ(other.start_server(service, "System"), 1);
        w_lib_frame& frame = env.open_frame("/data/app.pbl");
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "TarNvik - DDE");
        EXPECT_EQ(env.dialogs.messages[0].text.toStdString(),
                  ("StartServer DDE Failed\n\nAnother instance answers on " +
                   instance_channel::socket_name(service, "System") + " already.")
                      .toStdString());
        EXPECT_FALSE(frame.is_serving());
        EXPECT_TRUE(frame.isVisible());
        EXPECT_EQ(openers.opened, QStringList{"library /data/app.pbl"});
        env.app().gw_frame.reset();
    }
    {
        SCOPED_TRACE("no folder of the user's own for the socket");
        const QString open = env.path("open");
        ASSERT_TRUE(QDir().mkdir(open));
        ASSERT_TRUE(QFile::setPermissions(open, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
        write_file(env.path("file"), "a file, not a folder");
        const test::scoped_env runtime("XDG_RUNTIME_DIR", QFile::encodeName(open));
        const test::scoped_env temp("TMPDIR", QFile::encodeName(env.path("file")));
        env.dialogs.messages.clear();
        w_lib_frame& frame = env.open_frame();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const QString text = env.dialogs.messages[0].text;
        EXPECT_TRUE(text.startsWith("StartServer DDE Failed\n\nNo folder of this user's own "))
            << text.toStdString();
        EXPECT_TRUE(
            text.contains("XDG_RUNTIME_DIR (" + open + "): open to other users (mode 0705)."))
            << text.toStdString();
        EXPECT_TRUE(text.contains(env.path("file") + "/tarnvik-")) << text.toStdString();
        EXPECT_FALSE(frame.is_serving());
    }
}

namespace {

// The frame as it first shows on the screen this test program has: a wide
// one holds the whole toolbar, every button in the bar itself and no
// overflow button; on a narrow one the frame takes the screen's whole width.
void expect_first_size_on_this_screen(const QString& screen) {
    // No window manager maximizes this frame: it keeps the size it gives itself.
    w_lib_frame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    settle();
    const auto* toolbar = frame.findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    const QRect available = frame.screen()->availableGeometry();
    const QRect geometry = frame.geometry();
    SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                     .arg(geometry.x())
                     .arg(geometry.y())
                     .arg(geometry.width())
                     .arg(geometry.height())
                     .arg(available.width())
                     .arg(available.height())
                     .toStdString());
    EXPECT_GT(geometry.width(), 527);  // the frame's own size in pixels showed a part
    EXPECT_LE(geometry.width(), available.width());
    EXPECT_LE(geometry.height(), available.height());
    EXPECT_GE(geometry.height(), std::min(393, available.height()));
    if (screen == "narrow") {
        EXPECT_EQ(geometry.width(), available.width());
        return;
    }
    EXPECT_TRUE(available.contains(geometry));
    int buttons = 0;
    for (QAction* action : toolbar->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        SCOPED_TRACE(action->toolTip().toStdString());
        const QWidget* button = toolbar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(toolbar->rect().contains(button->geometry()));
        ++buttons;
    }
    EXPECT_GT(buttons, 20);
    const auto* overflow = toolbar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_FALSE(overflow->isVisible());
}

}  // namespace

TEST_F(frame_test, the_first_size_shows_the_whole_toolbar_as_far_as_the_screen_allows) {
    // The screen is chosen when the program starts: the test runs again in a
    // program of its own on each screen, which checks the frame there.
    const QString screen = qEnvironmentVariable("TARNVIK_TEST_SCREEN");
    if (!screen.isEmpty()) {
        expect_first_size_on_this_screen(screen);
        return;
    }
    const ::testing::TestInfo* self = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter =
        QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromUtf8(self->test_suite_name()), QString::fromUtf8(self->name()));
    struct Case {
        QString screen;
        QSize size;
    };
    const Case cases[] = {{"wide", {1920, 1080}}, {"narrow", {640, 480}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.toStdString());
        const QString config = env.path(QStringLiteral("%1.json").arg(c.screen));
        write_file(config, QStringLiteral("{\"screens\": [{\"name\": \"%1\", \"x\": 0, \"y\": 0, "
                                          "\"width\": %2, \"height\": %3, \"logicalDpi\": 96}]}")
                               .arg(c.screen)
                               .arg(c.size.width())
                               .arg(c.size.height())
                               .toUtf8());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
        environment.insert("TARNVIK_TEST_SCREEN", c.screen);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {filter});
        ASSERT_TRUE(child.waitForFinished(240000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
}

TEST_F(frame_test, the_edit_items_follow_every_focus_change_and_the_clipboard) {
    w_lib_frame& frame = env.open_frame();
    ASSERT_TRUE(shown_active(frame));
    QGuiApplication::clipboard()->clear();
    // A sheet that reports nothing to the routing service.
    auto* sheet = new QWidget;
    auto* selected = new QLineEdit(QStringLiteral("hello world"), sheet);
    auto* empty = new QLineEdit(sheet);
    empty->move(0, 40);
    ASSERT_EQ(frame.open_sheet(sheet), 1);
    settle();
    menu_item* copy = frame.menu_id()->item("m_copy");
    menu_item* paste = frame.menu_id()->item("m_paste");
    empty->setFocus();
    settle();
    // A line edit loses its selection with the focus: select while it has none.
    selected->setSelection(0, 5);
    EXPECT_FALSE(copy->enabled());
    EXPECT_FALSE(paste->enabled());
    selected->setFocus();
    settle();
    EXPECT_TRUE(copy->enabled());
    EXPECT_TRUE(frame.menu_id()->item("m_selectall")->enabled());

    // Text on the clipboard enables Paste at once, without a focus change.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    settle();
    EXPECT_TRUE(paste->enabled());
    QGuiApplication::clipboard()->clear();
    settle();
    EXPECT_FALSE(paste->enabled());

    // No focus at all: nothing to act on.
    selected->clearFocus();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(copy->enabled());
    EXPECT_FALSE(frame.menu_id()->item("m_selectall")->enabled());
}

// A FileMon log names itself in the frame's status bar as it is read. Once
// its sheet has closed, the status bar names it no more, however it closed.
TEST_F(frame_test, the_status_bar_names_no_sheet_that_has_closed) {
    tarnvik_app::register_view_openers(true);
    w_lib_frame& frame = env.open_frame();
    ASSERT_TRUE(shown_active(frame));
    const QByteArray line =
        "1\t10:23:45\tpb125.exe:1234\tIRP_MJ_READ\tC:\\app.pbl\tSUCCESS\t"
        "Offset: 0 Length: 512\r\n";
    const QString first = env.path("first.log");
    const QString second = env.path("second.log");
    write_file(first, line);
    write_file(second, line + line);
    const auto open_log = [&](const QString& log) {
        frame.wf_openfile(log);
        const auto deadline = QDeadlineTimer(30000);
        while (!frame.statusBar()->currentMessage().contains(log) && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(frame.statusBar()->currentMessage().contains(log))
            << frame.statusBar()->currentMessage().toStdString();
    };
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Ctrl+W",
         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); }},
        {"its window's close button", [&] { window_of(frame.get_active_sheet())->close(); }},
        {"File/Close by mouse",
         [&] {
             QMenuBar* bar = frame.menuBar();
             menu_item* file = frame.menu_id()->item("m_file");
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(file->action()).center());
             settle();
             QMenu* popup = file->menu();
             ASSERT_EQ(QApplication::activePopupWidget(), popup);
             QTest::mouseClick(
                 popup, Qt::LeftButton, {},
                 popup->actionGeometry(frame.menu_id()->item("m_close")->action()).center());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        open_log(first);
        open_log(second);
        ASSERT_EQ(frame.wf_getsheetcount(), 2);
        c.close();
        settle();
        ASSERT_EQ(frame.wf_getsheetcount(), 1);
        EXPECT_FALSE(frame.statusBar()->currentMessage().contains(second))
            << frame.statusBar()->currentMessage().toStdString();
        c.close();  // the last sheet
        settle();
        ASSERT_EQ(frame.wf_getsheetcount(), 0);
        EXPECT_FALSE(frame.statusBar()->currentMessage().contains(first))
            << frame.statusBar()->currentMessage().toStdString();
    }
}

// Closing the active sheet brings back the sheet that was active before it,
// not the next one in the order of opening: the sheet the user came from,
// and when that one has closed too, the one before it. The keyboard goes
// with it, so that the next command acts on the sheet that shows.
TEST_F(frame_test, closing_a_sheet_brings_back_the_sheet_active_before_it) {
    tarnvik_app::register_view_openers(true);
    w_lib_frame& frame = env.open_frame();
    ASSERT_TRUE(shown_active(frame));
    const auto open_library = [&](const QString& name) {
        library_writer writer(library_form::ansi);
        writer.add_entry({QStringLiteral("w_main.srw"),
                          source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
        const QString path = env.path(name + QStringLiteral(".pbl"));
        write_file(path, writer.build());
        frame.wf_openfile(path);
        settle();
    };
    const auto name_of = [](const QWidget* sheet) {
        return sheet != nullptr ? QFileInfo(sheet->windowTitle()).completeBaseName()
                                : QStringLiteral("(none)");
    };
    // Window, then the sheet's number in the list of open sheets, by keys.
    const auto activate = [&](const QString& name) {
        const QList<QMdiSubWindow*> subs = frame.mdi_1()->subWindowList(QMdiArea::CreationOrder);
        const auto at = std::find_if(subs.begin(), subs.end(), [&](const QMdiSubWindow* sub) {
            return name_of(sub->widget()) == name;
        });
        ASSERT_NE(at, subs.end()) << name.toStdString();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::AltModifier);
        settle();
        QWidget* dropdown = QApplication::activePopupWidget();
        ASSERT_EQ(dropdown, frame.menu_id()->item("m_window")->menu());
        QTest::keyClick(dropdown, static_cast<Qt::Key>(Qt::Key_1 + (at - subs.begin())));
        settle();
    };
    const auto close_active = [&] {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier);
        settle();
    };

    struct Step {
        enum { activate, open, close } action;
        QString name;    // the sheet to activate or open
        QString active;  // the active sheet afterwards
    };
    // Opened a to f, f active. At every close but the last, the sheet next
    // in the order of opening is another than the one expected.
    const Step steps[] = {
        {Step::activate, "c", "c"},
        // A new sheet opened from c, and closed.
        {Step::open, "g", "g"},
        {Step::close, "", "c"},
        {Step::activate, "e", "e"},
        {Step::activate, "b", "b"},
        {Step::close, "", "e"},
        // e, the sheet active before b, has gone as well.
        {Step::close, "", "c"},
        {Step::close, "", "f"},
        {Step::close, "", "d"},
        {Step::close, "", "a"},
    };
    for (const bool maximised : {false, true}) {
        SCOPED_TRACE(maximised ? "maximised sheets" : "normal sheets");
        for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
            open_library(QString::fromLatin1(name));
            if (maximised)
                set_window_state(frame.get_active_sheet(), window_state::maximized);
        }
        ASSERT_EQ(frame.wf_getsheetcount(), 6);
        for (const Step& step : steps) {
            SCOPED_TRACE((step.action == Step::activate ? "activate "
                          : step.action == Step::open   ? "open "
                                                        : "close, then ") +
                         step.name.toStdString() + " -> " + step.active.toStdString());
            if (step.action == Step::activate)
                activate(step.name);
            else if (step.action == Step::open)
                open_library(step.name);
            else
                close_active();
            QWidget* active = frame.get_active_sheet();
            ASSERT_EQ(name_of(active).toStdString(), step.active.toStdString());
            // The keys reach the sheet that shows.
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(active->isAncestorOf(QApplication::focusWidget()))
                << QApplication::focusWidget()->metaObject()->className();
            if (maximised) {
                EXPECT_EQ(window_state_of(active), window_state::maximized);
            }
        }
        close_active();
        EXPECT_EQ(frame.wf_getsheetcount(), 0);
    }
}

TEST(tarnvik_app, command_line_is_the_first_argument_absolute_and_quoted_when_it_holds_a_blank) {
    QTemporaryDir dir;
    const QString relative = QDir::current().relativeFilePath(dir.filePath("rel.pbl"));
    write_file(dir.filePath("rel.pbl"), "x");
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{"tarnvik"}, ""},
        {{"tarnvik", "/data/app.pbl", "ignored"}, "/data/app.pbl"},
        {{"tarnvik", "/data/my libs/app.pbl"}, "\"/data/my libs/app.pbl\""},
        // a relative name is made absolute in this process's folder, there or not
        {{"tarnvik", "missing.pbl"}, QDir::currentPath() + "/missing.pbl"},
        {{"tarnvik", "my missing.pbl", "x"}, "\"" + QDir::currentPath() + "/my missing.pbl\""},
        {{"tarnvik", relative}, dir.filePath("rel.pbl")},
        {{"tarnvik", ""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(tarnvik_app::command_line(c.arguments).toStdString(), c.expected.toStdString());
    }
}

namespace {

// The title the desktop shows for `window`: the title the program gave its
// window, and after it, as Qt's X11 and Wayland platforms add them, " — "
// and the application's display name, when the program set a display name of
// its own and the title does not end with it already. (The offscreen
// platform of the tests adds nothing.)
QString desktop_title(const QWidget& window) {
    const QString title = window.windowHandle()->title();
    // A display name of its own stays when the application's name changes;
    // the one Qt derives from that name follows it.
    const QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name + QStringLiteral(" probe"));
    const bool own_display_name =
        QGuiApplication::applicationDisplayName() != QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(name);
    const QString display_name = QGuiApplication::applicationDisplayName();
    if (!own_display_name || title.endsWith(display_name))
        return title;
    return title + QStringLiteral(" \u2014 ") + display_name;
}

}  // namespace

TEST_F(frame_test, the_title_names_the_program_once_as_the_desktop_shows_it) {
    // The program's names, as it gives them when it starts; this test
    // program's name comes back after.
    struct restore_name {
        QString name = QCoreApplication::applicationName();
        ~restore_name() { QCoreApplication::setApplicationName(name); }
    } restore;
    tarnvik_app::name_application();
    w_lib_frame& frame = env.open_frame();
    frame.show();
    settle();
    ASSERT_EQ(frame.wf_newsheet(), 1);  // the editor's "New" sheet
    settle();
    QWidget* sheet = frame.get_active_sheet();
    ASSERT_NE(sheet, nullptr);
    struct Case {
        window_state state;
        QString shown;
    };
    const Case cases[] = {
        {window_state::normal, QStringLiteral("Tarnvik")},
        {window_state::maximized, QStringLiteral("Tarnvik - [New]")},
        {window_state::normal, QStringLiteral("Tarnvik")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        set_window_state(sheet, c.state);
        settle();
        EXPECT_EQ(desktop_title(frame).toStdString(), c.shown.toStdString());
    }
}

namespace {

// Answers the next file dialog in Qt's own dialog as a user does: the file
// type chosen with the keys in the type box, the full path typed into the
// name field, and Return pressed in the completer's popup that shows under
// the field, so that the dialog closes while the popup is open. A dialog
// whose popup does not show in time is cancelled.
class file_dialog_typist {
public:
    file_dialog_typist(QString type, QString path)
        : type_(std::move(type)), path_(std::move(path)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start(10);
    }

    bool closed_with_popup = false;

private:
    void step() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || QApplication::activeWindow() != dialog || done_)
            return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (name == nullptr || types == nullptr || name->completer() == nullptr) {
            done_ = true;
            dialog->reject();
            return;
        }
        if (!typed_) {
            typed_ = true;
            deadline_ = QDeadlineTimer(10'000);
            // Down the type box to the type, as the keys go.
            for (int i = 0;
                 !type_.isEmpty() && !types->currentText().startsWith(type_) && i < types->count();
                 ++i)
                QTest::keyClick(types, Qt::Key_Down);
            name->setFocus();
            QTest::keyClicks(name, path_);
            return;
        }
        QWidget* popup = QApplication::activePopupWidget();
        if (popup != nullptr && popup == static_cast<QWidget*>(name->completer()->popup())) {
            done_ = true;
            closed_with_popup = true;
            QTest::keyClick(popup, Qt::Key_Return);
        } else if (deadline_.hasExpired()) {
            done_ = true;
            dialog->reject();
        }
    }

    QString type_;
    QString path_;
    QTimer timer_;
    QDeadlineTimer deadline_;
    bool typed_ = false;
    bool done_ = false;
};

}  // namespace

// File/Open in Qt's own file dialog, closed with Return while the popup of
// its name field shows the typed path: the frame is the active window again
// as the dialog returns, and the new sheet's list has the focus, with no
// window manager to activate the frame. A library opens beside another
// library's sheet, and a FileMon log, its type chosen, once it is read; by
// Ctrl+O, and by the File menu opened with Alt+F and with the mouse.
TEST_F(frame_test, a_sheet_opened_from_the_file_dialog_takes_the_focus_however_the_dialog_closed) {
    tarnvik_app::register_view_openers(true);
    w_lib_frame& frame = env.open_frame();
    library_writer writer(library_form::ansi);
    for (const char* name : {"w_main.srw", "d_orders.srd", "n_util.sru"})
        writer.add_entry({QString::fromLatin1(name),
                          source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
    for (const char* name : {"first.pbl", "by_keys.pbl", "by_menu_keys.pbl"})
        write_file(env.path(QString::fromLatin1(name)), writer.build());
    QByteArray log;
    for (int line = 1; line <= 3; ++line)
        log += QStringLiteral(
                   "%1\t10:23:45\tpb125.exe:1234\tIRP_MJ_READ\tC:\\x\\app.pbl\tSUCCESS\t"
                   "Offset: 0 Length: 512\r\n")
                   .arg(line)
                   .toLatin1();
    for (const char* name : {"by_mouse.log", "by_keys.log"})
        write_file(env.path(QString::fromLatin1(name)), log);
    ASSERT_TRUE(shown_active(frame));
    frame.wf_openfile(env.path("first.pbl"));
    settle();

    menu_item& file = *frame.menu_id()->item("m_file");
    const auto by_ctrl_o = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &frame, Qt::Key_O, Qt::ControlModifier);
    };
    const auto by_menu_keys = [&] {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &frame, Qt::Key_F, Qt::AltModifier);
        settle();
        ASSERT_EQ(QApplication::activePopupWidget(), file.menu());
        QTest::keyClick(file.menu(), Qt::Key_O);
    };
    const auto by_mouse = [&] {
        QMenuBar* bar = frame.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file.action()).center());
        settle();
        QMenu* menu = file.menu();
        ASSERT_EQ(QApplication::activePopupWidget(), menu);
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(frame.menu_id()->item("m_open")->action()).center());
    };
    struct Case {
        const char* name;
        const char* type;  // chosen in the dialog, or none
        std::function<void()> open;
    };
    const Case cases[] = {
        {"by_keys.pbl", "", by_ctrl_o},
        {"by_menu_keys.pbl", "", by_menu_keys},
        {"by_mouse.log", "FileMon Log", by_mouse},
        {"by_keys.log", "FileMon Log", by_ctrl_o},
    };
    int sheets = frame.wf_getsheetcount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = env.path(QString::fromLatin1(c.name));
        {
            file_dialog_typist typist(QString::fromLatin1(c.type), path);
            set_dialog_service(nullptr);  // Qt's own dialogs
            c.open();
            set_dialog_service(&env.dialogs);
            ASSERT_TRUE(typist.closed_with_popup);
        }
        settle();
        ASSERT_EQ(frame.wf_getsheetcount(), ++sheets);
        QWidget* sheet = frame.get_active_sheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->windowTitle().endsWith(path)) << sheet->windowTitle().toStdString();
        EXPECT_EQ(QApplication::activeWindow(), &frame);

        dw_control* list = nullptr;
        if (auto* library = qobject_cast<w_s_library_dump*>(sheet)) {
            list = library->dw_lib_blocks;
        } else if (auto* filemon = qobject_cast<w_s_filemon*>(sheet)) {
            const QDeadlineTimer deadline(30'000);
            while (filemon->is_loading() && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            settle();
            ASSERT_FALSE(filemon->is_loading());
            list = filemon->dw_filemon;
        }
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), list);
        // The keys reach its rows.
        const int32_t row = list->GetRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_EQ(list->GetRow(), row + 1);
        // Each way starts from the frame as the user left it.
        ASSERT_TRUE(shown_active(frame));
    }
}

// A message the start shows in Qt's own box (the settings that cannot be
// kept, the damage of the library named on the command line), closed with
// Return or Esc: the frame is the active window again and the library's list
// has the keys, with no window manager to activate the frame. The box shows
// before the window system has told Qt of the frame's activation.
TEST_F(frame_test, a_message_at_the_start_gives_the_keys_to_the_list_as_it_closes) {
    tarnvik_app::register_view_openers(true);
    library_writer sound(library_form::ansi);
    for (const char* name : {"w_main.srw", "d_orders.srd", "n_util.sru"})
        sound.add_entry({QString::fromLatin1(name),
                         source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
    write_file(env.path("sound.pbl"), sound.build());
    // A tree whose third node links back to the root: told at the open.
    library_writer looped(library_form::ansi);
    for (const char* name : {"n_r.sru", "n_a.sru", "n_b.sru", "n_c.sru"})
        looped.add_entry({QString::fromLatin1(name), source_data(library_form::ansi, "x")});
    looped.set_node_plan({{{0}, 1, 3}, {{1}, 2, -1}, {{2}, -1, -1}, {{3}, -1, -1}});
    looped.loop_node(2, node_link::left, 0);
    write_file(env.path("damaged.pbl"), looped.build());
    // No settings file can be made beside the program, nor one in the config
    // folder, where a folder stands in its place.
    const QString config_ini =
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/tarnvik.ini";
    ASSERT_TRUE(config_ini.startsWith(env.path("config") + "/"));
    QFile::remove(env.ini_path());
    const QString ini_folder = QFileInfo(env.ini_path()).absolutePath();

    struct Case {
        const char* what;
        const char* library;
        bool settings_unkept;
        Qt::Key key;
        const char* title;  // of the message
    };
    const Case cases[] = {
        {"the settings, closed with Return", "sound.pbl", true, Qt::Key_Return,
         "Tarnvik - Settings"},
        {"the settings, closed with Esc", "sound.pbl", true, Qt::Key_Escape, "Tarnvik - Settings"},
        {"the damage, closed with Return", "damaged.pbl", false, Qt::Key_Return, ""},
        {"the damage, closed with Esc", "damaged.pbl", false, Qt::Key_Escape, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<test::denied_access> denied;
        if (c.settings_unkept) {
            ASSERT_TRUE(QDir().mkpath(config_ini));
            denied.emplace(std::vector<test::denied_access::denial>{{ini_folder, W_OK, EACCES}});
        } else {
            QDir(config_ini).removeRecursively();
        }
        env.app().open_services();  // the settings as this start finds them

        // The box is closed by its key once it has the keys.
        QString title;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeWindow());
            QWidget* focus = QApplication::focusWidget();
            if (!title.isNull() || box == nullptr || focus == nullptr || focus->window() != box)
                return;
            title = box->windowTitle();
            QTest::keyClick(focus, c.key);
        });
        closer.start(10);
        set_dialog_service(nullptr);  // Qt's own boxes
        w_lib_frame& frame = env.open_frame(env.path(QString::fromLatin1(c.library)));
        const bool closed = QTest::qWaitFor(
            [&] { return !title.isNull() && QApplication::activeModalWidget() == nullptr; });
        set_dialog_service(&env.dialogs);
        closer.stop();
        ASSERT_TRUE(closed) << "no message had the keys";
        if (*c.title != '\0') {
            EXPECT_EQ(title.toStdString(), c.title);
        }

        auto* sheet = qobject_cast<w_s_library_dump*>(frame.get_active_sheet());
        ASSERT_NE(sheet, nullptr);
        udw_pbl_dump* list = sheet->dw_lib_blocks;
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &frame; }))
            << "the keys went to "
            << (QApplication::activeWindow() != nullptr ? "another window" : "no window");
        ASSERT_EQ(QApplication::focusWidget(), list);
        // The keys reach its rows.
        const int32_t row = list->GetRow();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_EQ(list->GetRow(), row + 1);
        env.app().gw_frame.reset();
        settle();
    }
}

}  // namespace tarnvik
