#include "print/unv_print_srv.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

#include "print/pdf_pages.h"
#include "runtime/datawindow/dw_report.h"
#include "runtime/datawindow/dw_store.h"
#include "support/scripted_dialogs.h"

namespace tarnvik {
namespace {

using test::pdf_page_count;
using test::scripted_dialogs;

// A store of `rows` rows of one text column.
void fill(dw_store& store, int rows) {
    store.Create(QStringLiteral(
        "release 9;\r\n"
        "datawindow(units=0 color=1073741824 processing=1 )\r\n"
        "header(height=72 color=\"536870912\" )\r\n"
        "detail(height=68 color=\"536870912\" )\r\n"
        "table(column=(type=char(20) updatewhereclause=yes name=line dbname=\"line\" ) )\r\n"
        "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"400\" name=line "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n"));
    std::vector<std::vector<dw_value>> values;
    for (int r = 1; r <= rows; ++r)
        values.push_back({dw_value(QStringLiteral("line %1").arg(r))});
    store.assign_rows(std::move(values));
}

// The default printer the test names, restored afterwards.
class unv_print_srv_test : public ::testing::Test {
protected:
    ~unv_print_srv_test() override { unv_print_srv::set_default_printer_for_test(std::nullopt); }
};

TEST_F(unv_print_srv_test, the_default_printer_is_asked_anew_at_every_call) {
    unv_print_srv service;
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
    unv_print_srv::set_default_printer_for_test(QString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    scripted_dialogs dialogs;
    dw_store store;
    fill(store, 150);
    store.Modify(QStringLiteral("datawindow.print.documentname='Object list'"));
    dw_report report(store);
    const int pages = report.page_count();
    ASSERT_GE(pages, 2);

    // Cancelled: nothing written, a cancel and no failure.
    unv_print_srv service;
    EXPECT_EQ(service.uf_print(report).rc, 0);
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    const file_dialog_request& asked = dialogs.file_requests[0].request;
    EXPECT_TRUE(dialogs.file_requests[0].save);
    EXPECT_EQ(asked.filter, QStringLiteral("PDF (*.pdf),*.pdf"));
    EXPECT_EQ(asked.extension, QStringLiteral("pdf"));
    EXPECT_EQ(asked.path, QStringLiteral("Object list.pdf"));  // from the document name

    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    dialogs.answer_save(file);
    const unv_print_srv::print_result printed = service.uf_print(report);
    EXPECT_EQ(printed.rc, 1);
    EXPECT_EQ(printed.target, file);
    EXPECT_EQ(pdf_page_count(file), pages);
    EXPECT_TRUE(dialogs.messages.empty());

    // A page range prints its pages only.
    store.Modify(QStringLiteral("datawindow.print.page.range='1'"));
    dialogs.answer_save(file);
    dialogs.answer_message(1);  // replace it
    EXPECT_EQ(service.uf_print(report).rc, 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(pdf_page_count(file), 1);
}

TEST_F(unv_print_srv_test, a_print_file_is_used_without_asking_and_a_failure_names_it) {
    unv_print_srv::set_default_printer_for_test(QString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    scripted_dialogs dialogs;
    dw_store store;
    fill(store, 10);
    dw_report report(store);
    unv_print_srv service;

    const QString file = dir.filePath(QStringLiteral("out.pdf"));
    store.Modify(QStringLiteral("datawindow.print.filename='") + file + u'\'');
    EXPECT_EQ(service.uf_print(report).rc, 1);
    EXPECT_TRUE(dialogs.file_requests.empty());
    EXPECT_EQ(pdf_page_count(file), report.page_count());

    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    store.Modify(QStringLiteral("datawindow.print.filename='") + nowhere + u'\'');
    const unv_print_srv::print_result failed = service.uf_print(report);
    EXPECT_EQ(failed.rc, -1);
    EXPECT_EQ(failed.target, nowhere);
    EXPECT_FALSE(QFileInfo::exists(nowhere));

    // Progress is told after every page; false stops the job.
    fill(store, 150);
    store.Modify(QStringLiteral("datawindow.print.filename='") + file + u'\'');
    int told = 0;
    const unv_print_srv::print_result cancelled = service.uf_print(report, [&](int done, int) {
        told = done;
        return done < 1;
    });
    EXPECT_EQ(cancelled.rc, 0);
    EXPECT_EQ(told, 1);
}

}  // namespace
}  // namespace tarnvik
