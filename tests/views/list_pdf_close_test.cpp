// A close asked of the frame while one of its lists is saved as PDF, as the
// user asks it: the frame's close box (the window system's close of the
// frame's window), or Alt+F4 over the job's progress (the window system's
// close of the progress). The frame stays while the pages are written and
// takes no other input meanwhile; once the job ends it closes: the PDF
// written whole, or, cancelled, not written and the old file as it was.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <utility>

#include "library_view_harness.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/pdf_tools.h"
#include "support/turn_until.h"
#include "support/window_system_close.h"

namespace tarnvik {

namespace {

class list_pdf_close_test : public test::library_view_harness {};

QByteArray many_entries(int count) {
    library_writer writer(library_form::ansi);
    for (int i = 0; i < count; ++i)
        writer.add_entry({QStringLiteral("o_%1.sru").arg(i, 4, 10, QLatin1Char('0')),
                          source_data(library_form::ansi, QStringLiteral("x")), QString(),
                          1330716950});
    return writer.build();
}

}  // namespace

TEST_F(list_pdf_close_test, a_close_asked_during_a_list_s_pdf_closes_the_frame_after_it) {
    const QString library = write(QStringLiteral("many.pbl"), many_entries(600));
    struct Case {
        const char* asked;
        bool over_progress;  // the close is asked of the progress window, not the frame
        bool cancel;         // Cancel is clicked after the close was asked
    };
    const Case cases[] = {
        {"the frame's close box", false, false},
        {"the frame's close box, then Cancel", false, true},
        {"Alt+F4 over the progress", true, false},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        if (!std::exchange(first, false))
            frame = &env.open_frame();  // the last case closed its frame
        frame->show();
        ASSERT_TRUE(test::make_active(*frame));
        w_s_library_dump* sheet = open(library);
        ASSERT_NE(sheet, nullptr);
        udw_pbl_dump& list = *sheet->dw_lib_blocks;
        ASSERT_EQ(list.RowCount(), 600);
        const int pages = list.Describe(QStringLiteral("evaluate('pagecount()',0)")).toInt();
        ASSERT_GT(pages, 4);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("list.pdf"));
        test::write_all(file, "old");
        QSignalSpy closing(frame, &w_lib_frame::closing_for_good);

        // At each turn of the event loop while the progress shows: first the
        // close, from the window system; then a click on the frame's menu
        // bar and Alt+F, which open nothing while the job runs; then Cancel.
        int turns = 0;
        bool held_open = true, menu_opened = false, cancelled = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress = frame->findChild<QProgressDialog*>(QStringLiteral("pdf_progress"));
            if (progress == nullptr || !progress->isVisible())
                return;
            held_open = held_open && frame->isVisible() && sheet->isVisible();
            menu_opened = menu_opened || QApplication::activePopupWidget() != nullptr;
            switch (turns++) {
                case 0:
                    test::window_system_close(c.over_progress ? progress->windowHandle()
                                                              : frame->windowHandle());
                    break;
                case 1: {
                    QMenuBar* bar = frame->menuBar();
                    const QRect file_menu = bar->actionGeometry(bar->actions().value(0));
                    QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {},
                                      bar->mapTo(frame, file_menu.center()));
                    QTest::keyClick(frame->windowHandle(), Qt::Key_F, Qt::AltModifier);
                    break;
                }
                default:
                    if (c.cancel && !cancelled) {
                        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                        cancelled = true;
                    }
            }
        });
        poll.start(0);
        const int32_t rc = list.SaveAs(file, dw_save_type::pdf);
        poll.stop();
        ASSERT_GT(turns, 2) << "the job ended before the close and the clicks were given";
        EXPECT_TRUE(held_open);
        EXPECT_FALSE(menu_opened);
        if (c.cancel) {
            EXPECT_NE(rc, 1);
            EXPECT_EQ(test::read_all(file), "old");
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      QStringList{QStringLiteral("list.pdf")});
        } else {
            EXPECT_EQ(rc, 1);
            EXPECT_EQ(test::pdf_page_count(file), pages);
        }
        // The close the user asked for follows the job.
        EXPECT_TRUE(test::turn_until([&] { return !closing.isEmpty() && !frame->isVisible(); }));
        ASSERT_FALSE(closing.isEmpty());
        EXPECT_EQ(closing.first().value(0).toBool(), true);
    }
}

// While a list's pages are written as PDF, the windows the job works for
// take no input, and none of it waits for the job's end: with the frame
// active again (as the window system makes it when the user clicks it), a
// key the list acts on, a key of the frame's menu, the mnemonic of its menu
// bar and a click on a row of the list do nothing. Once the job is done the
// same input acts.
TEST_F(list_pdf_close_test, a_list_s_pdf_holds_the_keys_shortcuts_and_clicks_of_its_windows) {
    const QString library = write(QStringLiteral("many.pbl"), many_entries(600));
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    w_s_library_dump* sheet = open(library);
    ASSERT_NE(sheet, nullptr);
    udw_pbl_dump& list = *sheet->dw_lib_blocks;
    ASSERT_EQ(list.RowCount(), 600);
    const QPoint fifth = list.painted_rect(QStringLiteral("objectname"), 5).center();
    struct Case {
        const char* input;
        std::function<void()> give;
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"Down, to the list", [&] { QTest::keyClick(frame->windowHandle(), Qt::Key_Down); },
         [&] { return list.GetRow() != 1; }},
        {"Ctrl+O, the frame's File/Open",
         [&] { QTest::keyClick(frame->windowHandle(), Qt::Key_O, Qt::ControlModifier); },
         [&] { return !env.dialogs.file_requests.empty(); }},
        {"Alt+F, the menu bar's File",
         [&] { QTest::keyClick(frame->windowHandle(), Qt::Key_F, Qt::AltModifier); },
         [] { return QApplication::activePopupWidget() != nullptr; }},
        {"a click on the fifth row", [&] { test::post_click(list.viewport(), fifth); },
         [&] { return list.GetRow() == 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ASSERT_EQ(list.SetRow(1), 1);
        list.setFocus();
        env.dialogs.file_requests.clear();
        test::settle();
        ASSERT_FALSE(c.acted());
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("list.pdf"));

        // At the turns of the event loop while the progress shows: the frame
        // asks to be active; once the window system made it so, the input is
        // given; at every turn after that it is looked for.
        int turns_after = 0;
        bool asked = false, given = false, acted_meanwhile = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* progress = frame->findChild<QProgressDialog*>(QStringLiteral("pdf_progress"));
            if (progress == nullptr || !progress->isVisible())
                return;
            if (!std::exchange(asked, true)) {
                frame->activateWindow();
            } else if (!given) {
                if (QApplication::activeWindow() == frame) {
                    c.give();
                    given = true;
                }
            } else {
                ++turns_after;
                acted_meanwhile = acted_meanwhile || c.acted();
            }
        });
        poll.start(0);
        const int32_t rc = list.SaveAs(file, dw_save_type::pdf);
        poll.stop();
        ASSERT_TRUE(given) << "the frame was not active again while the job ran";
        ASSERT_GT(turns_after, 1) << "the job ended before the input was looked for";
        EXPECT_EQ(rc, 1);
        EXPECT_FALSE(acted_meanwhile);
        test::settle();
        EXPECT_FALSE(c.acted()) << "the input waited for the job's end";

        c.give();
        test::settle();
        EXPECT_TRUE(c.acted()) << "the input does nothing, job or not";
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        test::settle();
    }
}

}  // namespace tarnvik
