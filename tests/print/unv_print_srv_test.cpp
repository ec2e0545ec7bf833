/*
 * Checks the print service end to end against real PDF files: each test puts print properties on a
 * small report, calls uf_print, then reads the result code, the target and the pages written. The
 * fixture takes the default printer away, so jobs go to a file, either the report's own print file
 * or one the scripted save question supplies. The printer override is static and outlives a test,
 * which is why the destructor lifts it. Answers must be queued before the call that asks for them.
 */
#include "print/unv_print_srv.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

#include "print/print_test_report.h"
#include "runtime/datawindow/dw_report.h"
#include "support/pdf_tools.h"
#include "support/scripted_dialogs.h"

namespace tarnvik {
namespace {

using test::pdf_page_count;
using test::print_test_report;

// No default printer unless a test names one; scripted dialogs; a folder for
// the files printed.
class unv_print_srv_test : public ::testing::Test {
protected:
    unv_print_srv_test() { unv_print_srv::set_default_printer_for_test(QString()); }
    ~unv_print_srv_test() override { unv_print_srv::set_default_printer_for_test(std::nullopt); }

    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Wraps the path in the single quotes Modify takes around a string value. A later call
    // replaces the earlier print file.
    static void set_print_file(dw_store& store, const QString& file) {
        store.Modify(QStringLiteral("datawindow.print.filename='") + file + u'\'');
    }

    QTemporaryDir dir;
    test::scripted_dialogs dialogs;
    unv_print_srv service;
};

TEST_F(unv_print_srv_test, the_default_printer_is_asked_anew_at_every_call) {
    // Starts with a text no printer has, so a name that was not written would show.
    QString name = QStringLiteral("unchanged");
    unv_print_srv::set_default_printer_for_test(QStringLiteral("Office Laser"));
    EXPECT_EQ(service.uf_get_defaultprinter(name, true), 1);
    EXPECT_EQ(name, QStringLiteral("Office Laser"));
    EXPECT_TRUE(service.uf_exists_defaultprinter());

    // Gone: -1, the name left as it was; the warning flag changes nothing.
    unv_print_srv::set_default_printer_for_test(QString());
    for (const bool warn : {true, false}) {
        QString kept = QStringLiteral("kept");
        EXPECT_EQ(service.uf_get_defaultprinter(kept, warn), -1);
        EXPECT_EQ(kept, QStringLiteral("kept"));
    }
    EXPECT_FALSE(service.uf_exists_defaultprinter());
}

TEST_F(unv_print_srv_test, without_a_printer_a_report_prints_into_the_pdf_file_chosen) {
    // The 150 rows fall into pages of 62, 62 and 26.
    print_test_report list(150);  // three pages of 62 rows
    list.store.Modify(QStringLiteral("datawindow.print.documentname='Object list'"));
    dw_report& report = list.pages.report();
    ASSERT_EQ(report.page_count(), 3);

    // Cancelled: nothing written, a cancel and no failure.
    EXPECT_EQ(service.uf_print(report).rc, 0);
    // No answer was queued, so the save question counted as cancelled. The assertion guards the
    // element access below.
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    const file_dialog_request& asked = dialogs.file_requests[0].request;
    EXPECT_TRUE(dialogs.file_requests[0].save);
    EXPECT_EQ(asked.filter, QStringLiteral("PDF (*.pdf),*.pdf"));
    EXPECT_EQ(asked.extension, QStringLiteral("pdf"));
    EXPECT_EQ(asked.path, QStringLiteral("Object list.pdf"));  // from the document name

    const QString file = path("list.pdf");
    // The question is asked inside uf_print, so its answer has to be waiting before the call.
    dialogs.answer_save(file);
    const unv_print_srv::print_result printed = service.uf_print(report);
    EXPECT_EQ(printed.rc, 1);
    EXPECT_EQ(printed.target, file);
    EXPECT_EQ(pdf_page_count(file), 3);
    EXPECT_TRUE(dialogs.messages.empty());

    // A page range prints its pages only; the existing file is replaced
    // after a question.
    list.store.Modify(QStringLiteral("datawindow.print.page.range='1'"));
    // Two answers are needed now: the same file again, then 1 to the question about replacing it.
    dialogs.answer_save(file);
    dialogs.answer_message(1);
    EXPECT_EQ(service.uf_print(report).rc, 1);
    // The first job raised no message, so this one is the replace question.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(pdf_page_count(file), 1);
}

TEST_F(unv_print_srv_test, a_print_file_is_used_without_asking_and_a_failure_names_it) {
    print_test_report list(10);
    dw_report& report = list.pages.report();

    const QString file = path("out.pdf");
    set_print_file(list.store, file);
    EXPECT_EQ(service.uf_print(report).rc, 1);
    EXPECT_TRUE(dialogs.file_requests.empty());
    EXPECT_EQ(pdf_page_count(file), 1);

    // The folders do not exist, so the file cannot be created; the result still carries the path
    // for the caller to name.
    const QString nowhere = path("no/such/folder/out.pdf");
    set_print_file(list.store, nowhere);
    const unv_print_srv::print_result failed = service.uf_print(report);
    EXPECT_EQ(failed.rc, -1);
    EXPECT_EQ(failed.target, nowhere);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
}

TEST_F(unv_print_srv_test, progress_is_told_after_every_page_and_false_stops_the_job) {
    print_test_report list(150);
    set_print_file(list.store, path("cancelled.pdf"));
    // The callback returns true after page 1 and false after page 2, so page 3 is never told and
    // the list ends as 1, 2. Stopping gives rc 0, the same as a cancelled save question, not the
    // -1 of a failure.
    std::vector<int> told;
    const unv_print_srv::print_result cancelled =
        service.uf_print(list.pages.report(), [&](int done, int count, bool) {
            told.push_back(done);
            EXPECT_EQ(count, 3);
            return done < 2;
        });
    EXPECT_EQ(cancelled.rc, 0);
    EXPECT_EQ(told, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace tarnvik
