/*
 * Drives the list's commands the way a menu does, by raising ue_ events with trigger_event, and
 * checks what each leaves behind: row order, files on disk, message boxes, focus and calls to
 * services. Dialogs are answered from scripts, set before the event is raised, so no test waits
 * for a user. Two kinds of script are used: one replaces the list's dialog provider outright, the
 * other lets the standard dialogs run and answers the file and message boxes beneath them. Several
 * tests change state that outlives them, such as the recording log, the preview opener, the
 * default printer and folder permissions, so the order of setup and cleanup matters.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <optional>

#include "lists/list_fixtures.h"
#include "lists/preview_opener.h"
#include "lists/udw_base.h"
#include "print/preview_openers.h"
#include "print/u_dw_preview.h"
#include "print/unv_print_srv.h"
#include "print/w_printpreview.h"
#include "runtime/datawindow/dw_dialogs.h"
#include "runtime/datawindow/dw_providers.h"
#include "runtime/events.h"
#include "support/file_size_limit.h"
#include "support/list_dialog_script.h"
#include "support/scripted_dialogs.h"

using namespace tarnvik;
using namespace tarnvik::test;

namespace {

// Reads the ids in their present row order, with rows counted from 1. The fixture numbers its rows
// 1, 2, 3 and so on, so the result shows both which rows a command left and in what order; a list
// without rows gives an empty result.
QList<qlonglong> blockids(udw_base& list) {
    QList<qlonglong> ids;
    for (int32_t r = 1; r <= list.RowCount(); ++r)
        ids << qlonglong(list.store().GetItemNumber(r, QStringLiteral("blockid")));
    return ids;
}

// A shown sheet with an edit field that holds the focus, and the list.
struct sheet_with_list {
    // Declared first and so destroyed last. The edit field and the list are its children and go
    // with it, after the log member is already gone.
    w_s_library_dump sheet;
    QLineEdit* edit = new QLineEdit(&sheet);
    udw_base* list = new udw_base(&sheet);
    test::list_dialog_script dialogs;
    event_log log;

    // Does not reset recording_srv::next_id, so a test that compares ids in the log must set it
    // before building this struct.
    sheet_with_list() {
        sheet.layout()->addWidget(edit);
        sheet.layout()->addWidget(list);
        fill_grid(*list, 4);
        list->store().set_dialog_provider(&dialogs);
        register_recording_srv();
        // Set before the service is created, so that whatever the service records goes to this log
        // from the start.
        recording_srv::log = &log;
        list->of_createservice(QStringLiteral("recording_srv"));
        sheet.show();
        sheet.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&sheet));
        // The focus starts away from the list; otherwise a later check that the list has it would
        // pass even if the command never moved it.
        edit->setFocus();
        EXPECT_EQ(sheet.focusWidget(), edit);
    }
    // The pointer is static and the log is a member here, so it is cleared before the log dies.
    // The services are destroyed later still, with the sheet.
    ~sheet_with_list() { recording_srv::log = nullptr; }
};

}  // namespace

TEST(udw_base_commands, zoom_steps_set_the_values_the_context_menu_checks) {
    udw_base list;
    fill_grid(list, 1);
    struct Case {
        const char* event;
        QString zoom;
    };
    // One list runs through all steps, so each case starts from the zoom the last one left. The
    // values are absolute: small takes 120 to 100, medium gives 110, and large gives 120 again
    // from there.
    const Case cases[] = {
        {"ue_font_large", "120"},
        {"ue_font_small", "100"},
        {"ue_font_medium", "110"},
        {"ue_font_large", "120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(trigger_event(&list, c.event), 1);
        EXPECT_EQ(list.Describe(QStringLiteral("datawindow.zoom")), c.zoom);
        EXPECT_EQ(list.zoom(), c.zoom.toInt());
    }
}

TEST(udw_base_commands, sort_dialog_sorts_on_confirmation_and_the_list_takes_the_focus) {
    struct Case {
        // An empty optional stands for a dialog the user cancels.
        std::optional<QString> answer;
        QList<qlonglong> order;
        QStringList calls;  // what the attached service heard
    };
    const Case cases[] = {
        {QStringLiteral("blockid D"), {4, 3, 2, 1}, {"1:sort_changed"}},
        {std::nullopt, {1, 2, 3, 4}, {}},                // cancelled
        {QStringLiteral("nosuch D"), {1, 2, 3, 4}, {}},  // refused by the list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("cancel").toStdString());
        // Has to come before the sheet creates its service, which then gets id 1 and logs
        // "1:sort_changed".
        recording_srv::next_id = 1;
        sheet_with_list s;
        s.dialogs.sort = c.answer;
        // Showing the sheet and moving the focus may already have reached the service; only calls
        // made by the command should be compared.
        s.log.calls.clear();
        // The event answers 1 in all three cases, so its result does not tell a sort from a cancel
        // or a refused expression. The row order and the service log do.
        EXPECT_EQ(trigger_event(s.list, "ue_sortdlg"), 1);
        EXPECT_EQ(s.dialogs.asked, 1);
        EXPECT_EQ(blockids(*s.list), c.order);
        EXPECT_EQ(s.log.calls, c.calls);
        EXPECT_EQ(s.sheet.focusWidget(), s.list);
    }
}

TEST(udw_base_commands, filter_dialog_filters_on_confirmation_and_the_list_takes_the_focus) {
    struct Case {
        std::optional<QString> answer;
        QList<qlonglong> rows;
    };
    // Of the four rows, the first and the fourth have the type t1, so the filter leaves ids 1 and
    // 4 in their old order.
    const Case cases[] = {
        {QStringLiteral("blocktype = 't1'"), {1, 4}},
        {std::nullopt, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("cancel").toStdString());
        sheet_with_list s;
        s.dialogs.filter = c.answer;
        s.log.calls.clear();
        EXPECT_EQ(trigger_event(s.list, "ue_filterdlg"), 1);
        EXPECT_EQ(s.dialogs.asked, 1);
        EXPECT_EQ(blockids(*s.list), c.rows);
        EXPECT_TRUE(s.log.calls.isEmpty());  // the services are not told
        EXPECT_EQ(s.sheet.focusWidget(), s.list);
    }
}

TEST(udw_base_commands, save_as_asks_for_the_file_and_writes_it) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("blocks.txt"));
    udw_base list;
    fill_grid(list, 2);
    test::list_dialog_script dialogs;
    list.store().set_dialog_provider(&dialogs);

    // No answer has been put into dialogs.save yet, which the script treats as a cancel: the
    // dialog is asked once and no file appears.
    trigger_event(&list, "ue_saveas");  // cancelled
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_FALSE(QFile::exists(file));

    // With false as the last value the file holds the two data rows alone, without a line of
    // column names.
    dialogs.save = dw_save_request{file, dw_save_type::text, false};
    trigger_event(&list, "ue_saveas");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The file is opened without the Text flag, so the \r\n line ends are compared byte for byte.
    EXPECT_EQ(written.readAll(), QByteArray("1\tt1\ts1\r\n2\tt2\ts2\r\n"));
}

TEST(udw_base_commands, save_as_writes_the_type_a_typed_extension_names) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    udw_base list;
    fill_grid(list, 2);
    list.show();
    dw_standard_dialogs standard;
    list.store().set_dialog_provider(&standard);
    test::scripted_dialogs files;
    // The type chosen in the dialog's list, then the name typed: an
    // extension of another type writes that type; one the chosen type also
    // has (Text and Text with headers share .txt) keeps the chosen type.
    const QByteArray rows = "1\tt1\ts1\r\n2\tt2\ts2\r\n";
    struct Case {
        const char* name;
        int chosen;        // 0 Text with headers, 1 Text, 2 CSV
        QByteArray start;  // what the file begins with
        bool report;       // a report file that loads back
    };
    // "typed.txt" with CSV chosen shows the switch: .txt is not a CSV extension, so Text with
    // headers, the first type that has it, is written. "chosen.txt" with Text chosen keeps that
    // type and has no header line. "typed.PDF" shows that letter case in the extension does not
    // matter.
    const Case cases[] = {
        {"typed.psr", 0, "", true},
        {"typed.PDF", 0, "%PDF", false},
        {"typed.csv", 0, "blockid,blocktype,secret\r\n1,t1,s1\r\n2,t2,s2\r\n", false},
        {"typed.html", 0, "<html>", false},
        {"typed.txt", 2, "blockid\tblocktype\tsecret\r\n" + rows, false},
        {"chosen.txt", 1, rows, false},
        {"chosen.txt", 0, "blockid\tblocktype\tsecret\r\n" + rows, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // "chosen.txt" occurs twice, so the earlier file is removed first; each case then reads
        // only what its own save wrote. For a name not yet used this does nothing.
        QFile::remove(path);
        files.answer_save(path, c.chosen);
        trigger_event(&list, "ue_saveas");
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_TRUE(bytes.startsWith(c.start)) << bytes.left(80).toStdString();
        // For the text and CSV cases the start value is the whole expected file, so it must match
        // exactly. PDF and HTML are checked by their first characters only, and the report, whose
        // start is empty, by loading it below.
        if (!c.start.isEmpty() && !c.start.startsWith('%') && !c.start.startsWith('<')) {
            EXPECT_EQ(bytes, c.start);
        }
        // A store accepts a path as its data object only if the file is a report, so this must
        // fail for the other formats as well as succeed for .psr.
        dw_store back;
        EXPECT_EQ(back.SetDataObject(path) == 1, c.report);
        if (c.report) {
            EXPECT_EQ(back.RowCount(), 2);
        }
    }
    EXPECT_TRUE(files.messages.empty());
}

TEST(udw_base_commands, save_as_names_the_file_and_the_reason_when_it_cannot_be_written) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    udw_base list;
    // Enough rows for the output to run past the small size limit used in the full-disk cases.
    fill_grid(list, 40);
    test::list_dialog_script dialogs;
    list.store().set_dialog_provider(&dialogs);
    test::scripted_dialogs boxes;

    // A folder that cannot hold the file: below a regular file (which stops
    // root too), a folder without write permission (only when that stops
    // this user), and a disk that is full (a limit on the size of files).
    const QString plain = dir.filePath(QStringLiteral("plain"));
    {
        // The inner block closes the file, leaving an empty regular file whose path is then used
        // as if it were a folder.
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Asked of the system, since a user such as root can write in spite of the permission bits;
    // the read-only case is then skipped, not failed.
    const bool lock_holds = !QFileInfo(locked).isWritable();
    enum class cause { folder_is_a_file, read_only_folder, full_disk };
    struct Case {
        QString file;
        dw_save_type type;
        cause why;
    };
    const Case cases[] = {
        {plain + QStringLiteral("/list.txt"), dw_save_type::text, cause::folder_is_a_file},
        {plain + QStringLiteral("/list.csv"), dw_save_type::csv, cause::folder_is_a_file},
        {plain + QStringLiteral("/list.html"), dw_save_type::html, cause::folder_is_a_file},
        {plain + QStringLiteral("/list.psr"), dw_save_type::report, cause::folder_is_a_file},
        {locked + QStringLiteral("/list.txt"), dw_save_type::text, cause::read_only_folder},
        {dir.filePath(QStringLiteral("full.html")), dw_save_type::html, cause::full_disk},
        {dir.filePath(QStringLiteral("full.psr")), dw_save_type::report, cause::full_disk},
    };
    for (const auto& c : cases) {
        if (c.why == cause::read_only_folder && !lock_holds)
            continue;
        SCOPED_TRACE(c.file.toStdString());
        boxes.messages.clear();
        dialogs.save = dw_save_request{c.file, c.type, true};
        {
            // The limit lives only until the end of this block, so it covers the save and is
            // lifted before the checks run. If it cannot be put in force, the case is skipped.
            std::optional<test::file_size_limit> full;
            if (c.why == cause::full_disk) {
                full.emplace(64);
                if (!full->holds())
                    continue;
            }
            trigger_event(&list, "ue_saveas");
        }
        // In the full-disk cases writing can begin before it fails, so this also demands that no
        // partial file stays behind.
        EXPECT_FALSE(QFileInfo::exists(c.file));
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0].title, QStringLiteral("Save As"));
        EXPECT_EQ(boxes.messages[0].icon, msg_icon::stop_sign);
        // The full disk is imitated by a limit on file size, so the system reports EFBIG and not
        // the ENOSPC of a disk that is really full. The expected text comes from strerror, which
        // keeps it in the system's own wording.
        const int reason = c.why == cause::folder_is_a_file   ? ENOTDIR
                           : c.why == cause::read_only_folder ? EACCES
                                                              : EFBIG;
        EXPECT_EQ(boxes.messages[0].text, c.file + QStringLiteral(" could not be written.\n") +
                                              QString::fromLocal8Bit(std::strerror(reason)));
    }
    // Write permission is given back before the temporary folder is removed at the end of the
    // test.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A cancelled dialog says nothing.
    boxes.messages.clear();
    dialogs.save.reset();
    trigger_event(&list, "ue_saveas");
    EXPECT_TRUE(boxes.messages.empty());
}

// A folder in the chosen file's place is refused at once, in the words a
// failed write gives, and nothing asks whether to replace it: in every
// format, whose writers differ.
TEST(udw_base_commands, save_as_refuses_a_folder_in_the_file_s_place_without_asking) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    udw_base list;
    fill_grid(list, 2);
    list.show();
    dw_standard_dialogs standard;
    list.store().set_dialog_provider(&standard);
    test::scripted_dialogs files;
    struct Case {
        const char* name;
        int type;  // 1 Text, 2 CSV, 3 HTML table, 4 PDF, 5 Report file
    };
    const Case cases[] = {
        {"list.txt", 1}, {"list.csv", 2}, {"list.html", 3}, {"list.pdf", 4}, {"list.psr", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkdir(folder));
        files.messages.clear();
        files.answer_save(folder, c.type);
        files.answer_message(1);  // Yes, were it asked
        trigger_event(&list, "ue_saveas");
        ASSERT_EQ(files.messages.size(), 1u);
        EXPECT_EQ(files.messages[0].title, QStringLiteral("Save As"));
        EXPECT_EQ(files.messages[0].icon, msg_icon::stop_sign);
        EXPECT_EQ(files.messages[0].text, folder + QStringLiteral(" could not be written.\n") +
                                              folder + QStringLiteral(" is a folder, not a file."));
        // Nothing was written inside the folder either, for instance under a temporary name.
        EXPECT_TRUE(QDir(folder).isEmpty());
    }
}

TEST(udw_base_commands, print_preview_opens_a_window_with_a_copy_of_the_list) {
    scripted_dialogs boxes;
    register_preview_opener(true);
    // A static setting that lasts beyond this test, which is why the last line puts std::nullopt
    // back.
    unv_print_srv::set_default_printer_for_test(QString());
    udw_base list;
    fill_grid(list, 2);
    EXPECT_EQ(trigger_event(&list, "ue_printpreview"), 1);
    // Lets pending events run, so that a window whose opening was queued exists before the search.
    QApplication::processEvents();
    // The event returns only a number, so the window has to be found among the application's
    // top-level widgets.
    w_printpreview* preview = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<w_printpreview*>(window))
            preview = p;
    ASSERT_NE(preview, nullptr);
    // The preview remembers the list it came from, but its rows sit in the store of its own
    // dw_report.
    EXPECT_EQ(preview->datasource(), &list);
    EXPECT_EQ(preview->dw_report->store().RowCount(), 2);
    EXPECT_EQ(preview->dw_report->store().GetItemString(2, QStringLiteral("blocktype")),
              list.GetItemString(2, QStringLiteral("blocktype")));
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(list.RowCount(), 2);
    // The window has no owner here to delete it, and one left open would be found by the next
    // test, which expects no preview window at all.
    delete preview;
    unv_print_srv::set_default_printer_for_test(std::nullopt);
}

// A build that registered no preview says so and opens nothing.
TEST(udw_base_commands, print_preview_without_an_opener_says_it_is_not_available) {
    scripted_dialogs boxes;
    // An empty opener replaces the one an earlier test in the same process may have registered.
    preview_opener::set({});
    udw_base list;
    fill_grid(list, 2);
    trigger_event(&list, "ue_printpreview");
    QApplication::processEvents();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].title, QStringLiteral("Print Preview"));
    EXPECT_EQ(boxes.messages[0].text, QStringLiteral("The print preview is not available."));
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<w_printpreview*>(window), nullptr);
}

TEST(udw_base_commands, reload_of_a_plain_list_changes_nothing) {
    udw_base list;
    fill_grid(list, 3);
    // SetSort only stores the expression; rows move when a sort is carried out. Had the reload
    // sorted, the ids would read 3, 2, 1.
    list.SetSort(QStringLiteral("blockid D"));
    trigger_event(&list, "ue_reload");
    EXPECT_EQ(blockids(list), QList<qlonglong>({1, 2, 3}));
    EXPECT_EQ(list.RowCount(), 3);
}
