#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTest>
#include <vector>

#include "app/app_environment.h"
#include "app/sheet_openers.h"
#include "app/tarnvik_app.h"
#include "controls/uo_comctl_statusbar.h"
#include "editor/w_lib_notepad.h"
#include "menus/m_frame.h"
#include "print/u_dw_preview.h"
#include "print/w_dw_print_options.h"
#include "print/w_printpreview.h"
#include "runtime/menu_item.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/settle.h"
#include "support/test_files.h"
#include "views/object_info_action.h"
#include "views/udw_pbl_blocks.h"
#include "views/udw_pbl_dump.h"
#include "views/w_lib_search_objects.h"
#include "views/w_s_filemon.h"
#include "views/w_s_library_blocks.h"
#include "views/w_s_library_dump.h"
#include "views/w_s_library_object_info.h"

namespace tarnvik {

namespace {

using test::settle;

QString name_of(QWidget* control) {
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(control);
    return told != nullptr ? told->text(QAccessible::Name) : QString();
}

// The frame's sheet of class T whose title ends with `title`, or null.
template <class T>
T* sheet(w_lib_frame& frame, const QString& title) {
    for (QMdiSubWindow* sub : frame.mdi_1()->subWindowList())
        if (auto* found = qobject_cast<T*>(sub->widget());
            found != nullptr && found->windowTitle().endsWith(title))
            return found;
    return nullptr;
}

}  // namespace

// A control that takes the focus is told by what it shows: each list, the
// source editor and the print preview's page, in every sheet and window the
// program opens them in, whichever file they show. None a keyboard user can
// reach is left without a name.
TEST(screen_reader_names, every_control_that_takes_the_focus_is_named_by_what_it_shows) {
    test::app_environment env;
    tarnvik_app::register_view_openers(true);
    w_lib_frame& frame = env.open_frame();
    frame.show();
    ASSERT_TRUE(test::make_active(frame));

    library_writer writer(library_form::ansi);
    for (const char* name : {"w_main.srw", "d_orders.srd", "n_util.sru"})
        writer.add_entry({QString::fromLatin1(name),
                          source_data(library_form::ansi, QStringLiteral("forward\r\n"))});
    const QString library = env.path("app.pbl");
    test::write_all(library, writer.build());
    test::write_all(env.path("notes.txt"), "notes\n");
    test::write_all(env.path("trace.log"),
                    "1\t10:23:45\tpb125.exe:1234\tIRP_MJ_READ\tC:\\x\\app.pbl\tSUCCESS\t"
                    "Offset: 0 Length: 512\r\n");

    // Each view as the program opens it.
    frame.wf_openfile(library);
    settle();
    auto* objects = sheet<w_s_library_dump>(frame, library);
    ASSERT_NE(objects, nullptr);
    frame.menu_id()->item("m_printpreview")->action()->trigger();  // of the object list
    sheet_openers::open_request(frame, xref_view_request{library});
    sheet_openers::open_request(frame, node_view_request{library});
    sheet_openers::open_request(
        frame, view_source_request{QStringLiteral("forward\r\n"), QStringLiteral("w_main.srw")});
    sheet_openers::open_request(frame, dump_block_request{library, 512});
    open_object_info(library);
    frame.wf_openfile(env.path("notes.txt"));
    frame.wf_openfile(env.path("trace.log"));
    // Back in the frame, over the preview and the block dump opened beside
    // it, the user asks for the object search.
    ASSERT_TRUE(test::make_active(frame));
    QTest::keyClick(&frame, Qt::Key_F3);
    settle();
    auto* filemon = sheet<w_s_filemon>(frame, QStringLiteral("trace.log"));
    ASSERT_NE(filemon, nullptr);
    const QDeadlineTimer deadline(30'000);
    while (filemon->is_loading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    settle();
    w_printpreview* preview = frame.findChild<w_printpreview*>();
    ASSERT_NE(preview, nullptr);
    // The boxes a user opens over them: Find and Replace over a file's
    // text, the print options over the preview (shown as it shows, without
    // the wait for its answer), and FileMon's edit field on the cell the
    // user clicks.
    auto* notes = sheet<w_lib_notepad>(frame, QStringLiteral("notes.txt"));
    ASSERT_NE(notes, nullptr);
    notes->ue_finddlg();
    notes->ue_replacedlg();
    {
        dw_control* lines = filemon->dw_filemon;
        const QRect cell = lines->painted_rect(QStringLiteral("request"), 1);
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(lines->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        ASSERT_NE(lines->findChild<QLineEdit*>(), nullptr) << "no edit field on the cell";
    }
    w_dw_print_options options(preview->dw_report->store(), preview);
    options.show();
    settle();

    struct Case {
        const char* what;
        QWidget* control;
        QString name;
    };
    const auto list_of = [](auto* found) -> QWidget* {
        return found != nullptr ? found->dw_lib : nullptr;
    };
    auto* source = sheet<w_lib_notepad>(frame, QStringLiteral("w_main.srw"));
    auto* info = sheet<w_s_library_object_info>(frame, library);
    auto* search = sheet<w_lib_search_objects>(frame, QString());
    const Case cases[] = {
        {"the object list", objects->dw_lib_blocks, "Objects of app.pbl"},
        {"the cross-reference", list_of(sheet<w_s_library_xref>(frame, library)),
         "Cross-reference of app.pbl"},
        {"the node view", list_of(sheet<w_s_library_xnod>(frame, library)), "Nodes of app.pbl"},
        {"the object information", info != nullptr ? info->dw_1 : nullptr,
         "Object information of app.pbl"},
        {"the search results", search != nullptr ? search->dw_objects : nullptr, "Objects found"},
        {"FileMon", filemon->dw_filemon, "Lines of trace.log"},
        {"a file's text", notes != nullptr ? notes->uo_editor : nullptr, "Source of notes.txt"},
        {"an object's source", source != nullptr ? source->uo_editor : nullptr,
         "Source of w_main.srw"},
        {"the print preview's page", preview->dw_report, "Page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(name_of(c.control).toStdString(), c.name.toStdString());
    }

    // Every control a user reads in these windows, those of the block dumps
    // and the hex view among them, has a name: each a keyboard user reaches,
    // each field, also one that takes no input (the printer's name), a
    // status bar and a progress bar (shown while work runs, so hidden or
    // not). A status bar's name is what it shows.
    std::vector<QWidget*> windows;
    for (QMdiSubWindow* sub : frame.mdi_1()->subWindowList())
        windows.push_back(sub->widget());
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window != &frame && window->isVisible())
            windows.push_back(window);
    ASSERT_GE(windows.size(), 12u);
    int fields = 0, status_bars = 0, bars = 0;
    for (QWidget* window : windows) {
        for (QWidget* control : window->findChildren<QWidget*>()) {
            QAccessibleInterface* told = QAccessible::queryAccessibleInterface(control);
            const QAccessible::Role role = told != nullptr ? told->role() : QAccessible::NoRole;
            const bool bar = role == QAccessible::ProgressBar;
            const bool status = role == QAccessible::StatusBar;
            // A field that shows a text or takes the keys; a blank one that
            // takes neither only frames others.
            const auto* line = qobject_cast<QLineEdit*>(control);
            const bool field = line != nullptr && (!line->text().isEmpty() ||
                                                   (control->focusPolicy() & Qt::TabFocus) != 0);
            if (!bar && !control->isVisible())
                continue;
            if ((control->focusPolicy() & Qt::TabFocus) == 0 && !field && !bar && !status)
                continue;
            SCOPED_TRACE(window->windowTitle().toStdString() + ": " +
                         control->metaObject()->className() + " " +
                         control->objectName().toStdString());
            EXPECT_FALSE(name_of(control).isEmpty());
            fields += field;
            bars += bar;
            status_bars += status;
        }
    }
    // The search sheet's and a file's text's status bars, its progress bar;
    // the boxes' fields.
    EXPECT_GE(status_bars, 2);
    EXPECT_GE(bars, 1);
    EXPECT_GE(fields, 4);
    ASSERT_NE(search, nullptr);
    ASSERT_NE(search->uo_statusbar, nullptr);
    QString shown;
    search->uo_statusbar->of_gettext(0, shown);
    EXPECT_EQ(shown, "Ready");
    EXPECT_EQ(name_of(search->uo_statusbar), shown);
    search->uo_statusbar->of_settext(0, 0, QStringLiteral("Scanning app.pbl"));
    EXPECT_EQ(name_of(search->uo_statusbar), "Scanning app.pbl");
}

// The frame's status bar is named by the message it shows, and by what it
// is while it shows none: before any message, and after a FileMon log that
// named itself there has closed.
TEST(screen_reader_names, the_frames_status_bar_is_named_also_without_a_message) {
    test::app_environment env;
    tarnvik_app::register_view_openers(true);
    w_lib_frame& frame = env.open_frame();
    QStatusBar* status = frame.statusBar();
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_EQ(name_of(status), "Status");

    const QString log = env.path("trace.log");
    test::write_all(log,
                    "1\t10:23:45\tpb125.exe:1234\tIRP_MJ_READ\tC:\\x\\app.pbl\tSUCCESS\t"
                    "Offset: 0 Length: 512\r\n");
    frame.wf_openfile(log);
    const QDeadlineTimer deadline(30'000);
    while (!status->currentMessage().contains(log) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(status->currentMessage().contains(log));
    EXPECT_EQ(name_of(status), status->currentMessage());

    frame.mdi_1()->closeAllSubWindows();
    settle();
    EXPECT_TRUE(status->currentMessage().isEmpty());
    EXPECT_EQ(name_of(status), "Status");
}

}  // namespace tarnvik
