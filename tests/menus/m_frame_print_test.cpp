/*
 * Drives the frame's Print and Printer Setup items end to end and checks what reaches the disk,
 * the status bar and the dialogs. A fixture test opens a real frame, queues answers in
 * env.dialogs, triggers the item through click() or real mouse and key events, then reads back the
 * recorded requests and messages. Answers must be queued before the trigger, because the dialogs
 * are answered while the item's handler still runs. The printer behind frame_printer() is shared
 * between tests, so a test that changes it has to put it back. The last test leaves the frame out
 * and calls print_window on an image.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "../app/app_environment.h"
#include "app/w_lib_frame.h"
#include "menus/frame_printer.h"
#include "menus/m_frame.h"
#include "runtime/dialogs.h"
#include "runtime/window_state.h"
#include "support/file_size_limit.h"
#include "support/forwarding_dialogs.h"
#include "support/make_active.h"
#include "support/pdf_tools.h"
#include "support/settle.h"

namespace tarnvik {

namespace {

using test::settle;

// Hands every dialog on to the scripted ones, and first lets the test look
// at the program while a save dialog or the printer setup is open.
class probing_dialogs final : public test::forwarding_dialogs {
public:
    using forwarding_dialogs::forwarding_dialogs;

    // Runs before the scripted answer is given, so whatever it reads or changes happens while the
    // dialog counts as open. An empty function means no probe.
    std::function<void()> on_save;
    std::function<void(QPrinter&)> on_print_setup;

    int get_file_save_name(const file_dialog_request& request, QString& path,
                           QString& file) override {
        // Calling an empty std::function throws, hence the check; most tests set at most one of
        // the two hooks.
        if (on_save)
            on_save();
        // The forwarded call records the request as usual, so a test with a probe still finds it
        // in env.dialogs.
        return forwarding_dialogs::get_file_save_name(request, path, file);
    }
    int print_setup(QPrinter& printer) override {
        if (on_print_setup)
            on_print_setup(printer);
        return forwarding_dialogs::print_setup(printer);
    }
};

// A real frame at a fixed size on a machine without printers, so every job
// goes to a PDF file.
class print_test : public ::testing::Test {
protected:
    // Forces the path without a printer, so the tests take the same way on a machine that does
    // have one.
    print_test() { set_printer_available_for_test(false); }
    // The override is not tied to this object; nullopt lifts it so that it does not reach later
    // tests.
    ~print_test() override { set_printer_available_for_test(std::nullopt); }

    void SetUp() override {
        // The fixture only borrows the frame: open_frame returns a reference, and nothing here
        // deletes it.
        frame = &env.open_frame();
        // The normal state comes first, since a maximized or full-screen window would not keep the
        // size asked for.
        frame->showNormal();
        frame->resize(1000, 700);
        settle();
    }

    // Opens a sheet in the frame and returns its content widget, which callers must not delete
    // themselves; window_of gives the window around it. The check inside is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    QWidget* open_sheet() {
        auto* sheet = new QWidget;
        sheet->setWindowTitle(QStringLiteral("Sheet"));
        sheet->resize(300, 200);
        EXPECT_EQ(frame->open_sheet(sheet), 1);
        settle();
        return sheet;
    }

    // Triggers the item's action directly, without opening a menu. The handler has finished when
    // this returns, so callers check results on the next line.
    void click(const char* item) {
        frame->menu_id()->item(QString::fromUtf8(item))->action()->trigger();
    }
    QString status() { return frame->statusBar()->currentMessage(); }

    // File/Print as the user chooses it: File in the menu bar clicked, then
    // Print in its drop-down; or Alt+F, then P.
    void print_by_mouse() {
        // The item is looked up by name and its menu through parent_item(), so the helper does not
        // depend on where File stands in the bar.
        menu_item* print = frame->menu_id()->item(QStringLiteral("m_print"));
        QMenuBar* bar = frame->menuBar();
        // actionGeometry is in the bar's own coordinates, the same that mouseClick expects for a
        // position in that widget.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(print->parent_item()->action()).center());
        settle();
        QMenu* drop = print->parent_item()->menu();
        // An ASSERT in a helper leaves only the helper, not the test that called it; the caller's
        // own check on the messages then fails as well.
        ASSERT_TRUE(drop->isVisible());
        QTest::mouseClick(drop, Qt::LeftButton, {}, drop->actionGeometry(print->action()).center());
        settle();
    }
    void print_by_keys() {
        // Alt+F opens the menu only in the active window, so activation is a precondition and not
        // just a check.
        ASSERT_TRUE(test::make_active(*frame));
        QWidget* focus = QApplication::focusWidget();
        // With no focus widget the frame itself takes the key, since keyClick needs a widget.
        QTest::keyClick(focus != nullptr ? focus : frame, Qt::Key_F, Qt::AltModifier);
        settle();
        // The open drop-down is the active popup. P is sent to it, because the widget with the
        // focus would not take it as a menu letter.
        QWidget* drop = QApplication::activePopupWidget();
        ASSERT_NE(drop, nullptr);
        QTest::keyClick(drop, Qt::Key_P);
        settle();
    }

    // Each test gets a new fixture object, so the recorded requests and messages start empty and
    // the tests can compare counts such as 1 directly.
    test::app_environment env;
    // Null until SetUp has run.
    w_lib_frame* frame = nullptr;
    QTemporaryDir out;
};

// A file that is missing or cannot be opened gives the same empty array as an empty file. Where
// the difference matters, the caller checks for existence too.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_F(print_test, print_with_no_active_sheet_does_nothing_at_all) {
    menu_item* print = frame->menu_id()->item("m_print");
    EXPECT_FALSE(print->enabled());
    // Even when the item is enabled: no dialog, no job, no status text.
    print->set_enabled(true);
    // The text is a marker: a job sets its own status and clears it at the end, so an untouched
    // "Ready" shows that no job began.
    frame->statusBar()->showMessage(QStringLiteral("Ready"));
    click("m_print");
    EXPECT_TRUE(env.dialogs.file_requests.empty());
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(status(), "Ready");
}

TEST_F(print_test, print_without_a_printer_writes_the_active_sheet_to_a_pdf_file) {
    open_sheet();
    const QString pdf = out.filePath("sheet.pdf");
    env.dialogs.answer_save(pdf);
    probing_dialogs probe(env.dialogs);
    QString status_during_job;
    // The job's text is gone again when click() returns, so it can only be caught from inside the
    // save dialog.
    probe.on_save = [&] { status_during_job = status(); };
    click("m_print");

    ASSERT_EQ(env.dialogs.file_requests.size(), 1u);
    const file_dialog_request& request = env.dialogs.file_requests[0].request;
    EXPECT_TRUE(env.dialogs.file_requests[0].save);
    EXPECT_EQ(request.title, "Print to PDF");
    EXPECT_EQ(request.extension, "pdf");
    EXPECT_EQ(request.filter, "PDF Files (*.pdf),*.pdf");
    EXPECT_EQ(status_during_job, "Printing active sheet...");
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(env.dialogs.messages.empty());
    const QByteArray written = read_all(pdf);
    EXPECT_TRUE(written.startsWith("%PDF")) << written.left(16).toStdString();
    // The signature alone would pass the check above; the size rules out a file that holds little
    // more than a header.
    EXPECT_GT(written.size(), 200);
    // The file was for that job: the shared printer is not left writing to it.
    EXPECT_NE(frame_printer().outputFileName(), pdf);
}

TEST_F(print_test, a_cancelled_pdf_dialog_prints_nothing) {
    open_sheet();
    // The request is still counted, but cancelling must leave no trace: no file in the folder, no
    // message and no leftover status text.
    env.dialogs.cancel_file();
    click("m_print");
    EXPECT_EQ(env.dialogs.file_requests.size(), 1u);
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(status(), "");
}

TEST_F(print_test, a_sheet_closed_while_the_pdf_dialog_is_open_prints_nothing) {
    QWidget* sheet = open_sheet();
    const QString pdf = out.filePath("gone.pdf");
    env.dialogs.answer_save(pdf);
    probing_dialogs probe(env.dialogs);
    // Deletes the sheet's window after Print has started and before it draws. The dialog still
    // answers with a usable file name, so only the vanished sheet can stop the job, and the job
    // must notice that without touching the deleted widget.
    probe.on_save = [&] { delete window_of(sheet); };
    click("m_print");
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(status(), "");
}

TEST_F(print_test, a_job_that_cannot_start_is_reported_with_its_file) {
    open_sheet();
    // filePath only joins the names and creates nothing, so the parent folder is missing and the
    // file cannot be opened.
    const QString pdf = out.filePath("no such folder/sheet.pdf");
    env.dialogs.answer_save(pdf);
    click("m_print");
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Print");
    EXPECT_TRUE(env.dialogs.messages[0].text.contains(pdf))
        << env.dialogs.messages[0].text.toStdString();
    EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(status(), "");
}

TEST_F(print_test, an_existing_pdf_is_replaced_only_after_the_question) {
    open_sheet();
    const QString pdf = out.filePath("old.pdf");
    {
        // The inner block closes the file, which flushes its bytes before the first print looks at
        // it.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    struct Case {
        int answer;  // 1 Yes, 2 No
        bool replaced;
    };
    // No has to come first: it needs the file to hold "keep me", and the Yes case then replaces it
    // with a PDF.
    for (const Case c : {Case{2, false}, Case{1, true}}) {
        SCOPED_TRACE(c.answer);
        // Clearing keeps the count per case; otherwise the second round would find two messages.
        env.dialogs.messages.clear();
        env.dialogs.answer_save(pdf);
        env.dialogs.answer_message(c.answer);
        click("m_print");
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Print to PDF");
        EXPECT_EQ(env.dialogs.messages[0].text,
                  QDir::toNativeSeparators(pdf) +
                      QStringLiteral(" already exists.\nDo you want to replace it?"));
        EXPECT_EQ(env.dialogs.messages[0].buttons, msg_buttons::yes_no);
        const QByteArray written = read_all(pdf);
        if (c.replaced) {
            EXPECT_TRUE(written.startsWith("%PDF")) << written.left(16).toStdString();
        } else {
            EXPECT_EQ(written, QByteArray("keep me"));
        }
        EXPECT_EQ(status(), "");
    }
}

// A folder in the chosen file's place is refused at once, in the words a
// failed print gives, and nothing asks whether to replace it.
TEST_F(print_test, a_folder_in_the_pdf_s_place_is_refused_without_a_question) {
    open_sheet();
    const QString folder = out.filePath(QStringLiteral("sheet.pdf"));
    // The name ends in .pdf like a proper answer, so only the kind of entry on disk can lead to
    // the refusal.
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case {
        const char* how;
        std::function<void()> print;
    };
    const Case cases[] = {
        {"by mouse", [this] { print_by_mouse(); }},
        {"by keys", [this] { print_by_keys(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        env.dialogs.messages.clear();
        env.dialogs.answer_save(folder);
        env.dialogs.answer_message(1);  // Yes, were it asked
        c.print();
        // The one message is the refusal itself. A question about replacing would be recorded as
        // well and make it two.
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const auto& told = env.dialogs.messages[0];
        EXPECT_EQ(told.title, "Print");
        EXPECT_EQ(told.icon, msg_icon::stop_sign);
        // The path appears twice: first with native separators, then as the dialog returned it,
        // with forward slashes.
        EXPECT_EQ(told.text, QStringLiteral("The active sheet could not be printed to ") +
                                 QDir::toNativeSeparators(folder) + QStringLiteral(".\n") + folder +
                                 QStringLiteral(" is a folder, not a file."));
        EXPECT_TRUE(QDir(folder).isEmpty());
        EXPECT_EQ(status(), "");
    }
}

// A PDF that cannot be written whole replaces nothing: the file chosen keeps
// every byte it had, and the user is told which file and why, in the
// system's words. A folder below a regular file and a full disk (a limit on
// the size of files) stop root too; a folder without write permission only
// where it stops this user.
TEST_F(print_test, a_pdf_not_written_whole_leaves_the_file_as_it_was_and_says_why) {
    open_sheet();
    const QString plain = out.filePath(QStringLiteral("plain"));
    {
        // Opening for writing and closing at once leaves an empty regular file. A path such as
        // plain/sheet.pdf then has a file where a folder should be.
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A good print first: the file the failed ones must leave as it is.
    const QString full = out.filePath(QStringLiteral("full.pdf"));
    env.dialogs.answer_save(full);
    click("m_print");
    ASSERT_TRUE(env.dialogs.messages.empty());
    const QByteArray printed = read_all(full);
    ASSERT_TRUE(printed.startsWith("%PDF")) << printed.left(16).toStdString();
    // qpdf is optional: where it is not installed, the PDF is judged by its signature alone.
    if (test::has_program(QStringLiteral("qpdf"))) {
        EXPECT_TRUE(test::qpdf_accepts(full));
    }
    const QString locked = out.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString kept = locked + QStringLiteral("/kept.pdf");
    // The copy must be made before the folder is locked, as no file can be added to it afterwards.
    ASSERT_TRUE(QFile::copy(full, kept));
    // Read and execute without write: kept.pdf can still be listed and read, but nothing in the
    // folder can be created, renamed or removed.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // Root passes over permission bits. The folder is then still writable, and the read-only case
    // below is skipped.
    const bool lock_holds = !QFileInfo(locked).isWritable();

    const auto by_mouse = [this] { print_by_mouse(); };
    const auto by_keys = [this] { print_by_keys(); };
    enum class cause { folder_is_a_file, full_disk, read_only_folder };
    struct Case {
        const char* how;
        std::function<void()> print;
        QString file;
        cause why;
    };
    const Case cases[] = {
        {"by mouse", by_mouse, plain + QStringLiteral("/sheet.pdf"), cause::folder_is_a_file},
        {"by keys", by_keys, plain + QStringLiteral("/sheet.pdf"), cause::folder_is_a_file},
        {"by mouse", by_mouse, full, cause::full_disk},
        {"by keys", by_keys, full, cause::full_disk},
        {"by mouse", by_mouse, kept, cause::read_only_folder},
    };
    for (const Case& c : cases) {
        if (c.why == cause::read_only_folder && !lock_holds)
            continue;
        SCOPED_TRACE(testing::Message() << c.how << ", " << c.file.toStdString());
        env.dialogs.messages.clear();
        // Taken before the print, as it decides both whether a question is due and what must be
        // found afterwards.
        const bool exists = QFileInfo::exists(c.file);
        const QByteArray before = read_all(c.file);
        // For plain/sheet.pdf this folder is itself a file, so the list is empty before and after.
        // Hidden files are included so that a leftover temporary file with a leading dot would
        // show.
        const QDir folder = QFileInfo(c.file).dir();
        const QStringList files_before = folder.entryList(QDir::Files | QDir::Hidden);
        env.dialogs.answer_save(c.file);
        if (exists)
            env.dialogs.answer_message(1);  // Yes, replace it
        {
            // The limit lives only as long as this block, so it covers the print and is gone
            // before the checks run, also when continue leaves early.
            std::optional<test::file_size_limit> limit;
            if (c.why == cause::full_disk) {
                limit.emplace(64);
                if (!limit->holds())
                    continue;
            }
            c.print();
        }
        EXPECT_EQ(QFileInfo::exists(c.file), exists);
        EXPECT_EQ(read_all(c.file), before);
        // An existing target gives the question and then the failure, two messages for full.pdf
        // and kept.pdf; plain/sheet.pdf gives the failure alone. back() is the failure in both
        // cases.
        ASSERT_EQ(env.dialogs.messages.size(), exists ? 2u : 1u);
        const auto& told = env.dialogs.messages.back();
        EXPECT_EQ(told.title, "Print");
        EXPECT_EQ(told.icon, msg_icon::stop_sign);
        // Opening a path below a regular file fails with ENOTDIR, writing past the file size limit
        // with EFBIG, and creating in a folder without write permission with EACCES.
        const int reason = c.why == cause::folder_is_a_file ? ENOTDIR
                           : c.why == cause::full_disk      ? EFBIG
                                                            : EACCES;
        // strerror answers in the local encoding, hence fromLocal8Bit. Both sides become
        // std::string so that a mismatch prints readably.
        EXPECT_EQ(told.text.toStdString(),
                  (QStringLiteral("The active sheet could not be printed to ") +
                   QDir::toNativeSeparators(c.file) + QStringLiteral(".\n") +
                   QString::fromLocal8Bit(std::strerror(reason)))
                      .toStdString());
        EXPECT_EQ(status(), "");
        // Nothing is left beside the file.
        EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), files_before);
    }
    // Write permission has to return, or the temporary folder could not delete kept.pdf when it
    // cleans up.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (test::has_program(QStringLiteral("qpdf"))) {
        EXPECT_TRUE(test::qpdf_accepts(full));
    }
}

TEST_F(print_test, print_setup_configures_the_printer_that_print_uses) {
    // Without a sheet as with one.
    click("m_printersetup");
    ASSERT_EQ(env.dialogs.print_setups.size(), 1u);
    // The addresses are compared: setup must be given the very object that Print uses, not a copy
    // with equal settings.
    EXPECT_EQ(env.dialogs.print_setups[0], &frame_printer());

    open_sheet();
    probing_dialogs probe(env.dialogs);
    // Stands in for the user's choice, changing the printer while the setup dialog is open; the
    // queued answer 1 then closes the dialog.
    probe.on_print_setup = [](QPrinter& printer) {
        printer.setPageOrientation(QPageLayout::Landscape);
    };
    env.dialogs.answer_print_setup(1);
    click("m_printersetup");
    ASSERT_EQ(env.dialogs.print_setups.size(), 2u);
    EXPECT_EQ(env.dialogs.print_setups[1], &frame_printer());

    const QString pdf = out.filePath("landscape.pdf");
    env.dialogs.answer_save(pdf);
    click("m_print");
    // Put back right after the job and before the ASSERT below, which could end the test and leave
    // later ones printing landscape.
    frame_printer().setPageOrientation(QPageLayout::Portrait);
    const QByteArray written = read_all(pdf);
    // Captures the page width and height. A landscape A4 page, for example, reads [0 0 842 595],
    // and 842 > 595 passes. Latin-1 maps every byte to one character, so the binary parts of the
    // file cannot upset the match.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[ ?0 0 ([0-9.]+) ([0-9.]+) ?\\]"))
            .match(QString::fromLatin1(written));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_GT(box.captured(1).toDouble(), box.captured(2).toDouble()) << "a landscape page";
}

TEST(frame_printer, the_window_prints_at_its_own_size_a_thousandth_of_an_inch_in) {
    QWidget window;
    window.resize(200, 100);
    // The window has no content of its own. Its red background is what tells the printed area from
    // the white page.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    window.setPalette(palette);

    // A page of 960 dots per inch: the window takes ten times its screen
    // size at 96 dpi, and the offset is under a dot.
    constexpr int dpi = 960;
    // Larger than the print on both sides: 2000 by 1000 dots at 96 dpi leaves 400 white dots to
    // the right and 400 below, where the last two cases look.
    QImage page(2400, 1400, QImage::Format_RGB32);
    // QImage keeps its resolution in dots per metre: 960 / 0.0254 rounds to 37795, which comes
    // back as 960 dots per inch.
    page.setDotsPerMeterX(qRound(dpi / 0.0254));
    page.setDotsPerMeterY(qRound(dpi / 0.0254));
    page.fill(Qt::white);
    ASSERT_TRUE(print_window(window, page, 1, 1));

    // Multiplied before dividing, to keep integer precision: 200 * 960 / 96 = 2000, and 100 * 960
    // / 96 = 1000 for the height.
    const int width = 200 * dpi / window.logicalDpiX();
    const int height = 100 * dpi / window.logicalDpiY();
    struct Case {
        QPoint at;
        bool red;
    };
    // Points lie three dots off the edges, which leaves room for the offset of 0.96 dot and for
    // rounding. At 96 dpi the far corner is read at (1997, 997) and the point to the right at
    // (2003, 500).
    const Case cases[] = {
        {{0, 0}, false},                   // left and above the offset
        {{3, 3}, true},                    // just inside
        {{width - 3, height - 3}, true},   // the far corner
        {{width + 3, height / 2}, false},  // right of it
        {{width / 2, height + 3}, false},  // below it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(page.pixelColor(c.at) == QColor(Qt::red), c.red);
    }
}

}  // namespace tarnvik
