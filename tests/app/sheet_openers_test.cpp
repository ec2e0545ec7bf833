/*
 * Checks how requests to open a sheet reach the code that opens it. An opener is registered per
 * request type through static calls on sheet_openers, and open_request passes the frame and the
 * request to it, or returns false and leaves one message in env.dialogs when there is none. The
 * openers are not held by a frame, so a test that sets one has to take it away again before the
 * next test counts on an empty start. The tests do this with a null opener or with the lifetime of
 * a recording_openers object.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"
#include "app_environment.h"
#include "menus/m_frame.h"
#include "recording_openers.h"

namespace tarnvik {

namespace {

class sheet_openers_test : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, and a test's locals, such as its
    // recording_openers, are destroyed before this member.
    test::app_environment env;
};

}  // namespace

TEST_F(sheet_openers_test, a_request_opener_is_set_replaced_and_removed) {
    w_lib_frame& frame = env.open_frame();
    QStringList calls;
    EXPECT_FALSE(sheet_openers::has_request<xref_view_request>());
    // The lambda holds a reference to the local calls, so it must be unregistered before the test
    // returns; the null opener set further down does that.
    sheet_openers::set_request<xref_view_request>(
        [&calls](w_lib_frame&, const xref_view_request& request) {
            calls << QStringLiteral("first ") + request.path;
        });
    EXPECT_TRUE(sheet_openers::has_request<xref_view_request>());
    EXPECT_FALSE(sheet_openers::has_request<node_view_request>()) << "one type, one opener";
    EXPECT_TRUE(sheet_openers::open_request(frame, xref_view_request{QStringLiteral("/a.pbl")}));

    // Set over the first opener without removing it: /b.pbl must be recorded once, as "second",
    // which shows that openers replace each other and do not add up.
    sheet_openers::set_request<xref_view_request>(
        [&calls](w_lib_frame&, const xref_view_request& request) {
            calls << QStringLiteral("second ") + request.path;
        });
    EXPECT_TRUE(sheet_openers::open_request(frame, xref_view_request{QStringLiteral("/b.pbl")}));

    sheet_openers::set_request<xref_view_request>(nullptr);
    EXPECT_FALSE(sheet_openers::has_request<xref_view_request>());
    EXPECT_FALSE(sheet_openers::open_request(frame, xref_view_request{QStringLiteral("/c.pbl")}));
    EXPECT_EQ(calls, (QStringList{"first /a.pbl", "second /b.pbl"}));
    // Of the three opens only the last, for /c.pbl, found no opener, so exactly one message is
    // expected.
    EXPECT_TRUE(env.dialogs.messages.size() == 1u);
}

TEST_F(sheet_openers_test, a_request_without_an_opener_names_the_missing_view) {
    w_lib_frame& frame = env.open_frame();
    struct expected {
        // A lambda without captures converts to this plain pointer, which lets requests of
        // different types share one table.
        bool (*open)(w_lib_frame&);
        const char* title;
        const char* text;
    };
    const expected cases[] = {
        {[](w_lib_frame& f) { return sheet_openers::open_request(f, view_source_request{}); },
         "View Source", "The source view is not available."},
        {[](w_lib_frame& f) { return sheet_openers::open_request(f, xref_view_request{}); }, "XRef",
         "The cross-reference view is not available."},
        {[](w_lib_frame& f) { return sheet_openers::open_request(f, node_view_request{}); }, "XNOD",
         "The node view is not available."},
        {[](w_lib_frame& f) { return sheet_openers::open_request(f, dump_object_request{}); },
         "Dump Object", "The object dump view is not available."},
        {[](w_lib_frame& f) { return sheet_openers::open_request(f, dump_block_request{}); },
         "Dump Block", "The block dump view is not available."},
        {[](w_lib_frame& f) { return sheet_openers::open_request(f, new_editor_request{}); }, "New",
         "The editor is not available."},
    };
    for (const expected& one : cases) {
        // Without this the second case would find two messages, and index 0 would still be the
        // first case's.
        env.dialogs.messages.clear();
        EXPECT_FALSE(one.open(frame)) << one.text;
        // Must stop the test on failure, because the lines below read element 0.
        ASSERT_EQ(env.dialogs.messages.size(), 1u) << one.text;
        EXPECT_EQ(env.dialogs.messages[0].title, QString::fromUtf8(one.title));
        EXPECT_EQ(env.dialogs.messages[0].text, QString::fromUtf8(one.text));
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::information);
    }
    EXPECT_EQ(frame.wf_getsheetcount(), 0);
}

TEST_F(sheet_openers_test, recording_openers_record_every_request_and_leave_none_behind) {
    w_lib_frame& frame = env.open_frame();
    {
        // The inner block ends the recorder's life before the checks that no opener is left.
        test::recording_openers openers;
        sheet_openers::open_request(
            frame, view_source_request{QStringLiteral("text\r\n"), QStringLiteral("w_main.srw")});
        sheet_openers::open_request(frame, xref_view_request{QStringLiteral("/l/a.pbl")});
        sheet_openers::open_request(frame, node_view_request{QStringLiteral("/l/b.pbl")});
        sheet_openers::open_request(
            frame,
            dump_object_request{QStringLiteral("/l/a.pbl"), QStringLiteral("w_x.win"), 1536, 700});
        sheet_openers::open_request(frame, dump_block_request{QStringLiteral("/l/a.pbl"), 2048});
        sheet_openers::open_request(frame, new_editor_request{});
        // A library is opened by sheet kind and path instead of by a request type, so it has its
        // own check with has() below.
        sheet_openers::open(sheet_kind::library, frame, QStringLiteral("/l/c.pbl"));
        EXPECT_EQ(openers.opened,
                  (QStringList{"view_source w_main.srw", "xref /l/a.pbl", "xnod /l/b.pbl",
                               "dump_object /l/a.pbl w_x.win 1536 700", "dump_block /l/a.pbl 2048",
                               "new_editor", "library /l/c.pbl"}));
        // The opened list shows only the source's title; its text is kept apart and must arrive
        // with its line end unchanged.
        EXPECT_EQ(openers.source_texts, QStringList{"text\r\n"});
        // Six requests and one library make seven sheets.
        EXPECT_EQ(frame.wf_getsheetcount(), 7);
    }
    EXPECT_FALSE(sheet_openers::has_request<view_source_request>());
    EXPECT_FALSE(sheet_openers::has_request<xref_view_request>());
    EXPECT_FALSE(sheet_openers::has_request<node_view_request>());
    EXPECT_FALSE(sheet_openers::has_request<dump_object_request>());
    EXPECT_FALSE(sheet_openers::has_request<dump_block_request>());
    EXPECT_FALSE(sheet_openers::has_request<new_editor_request>());
    EXPECT_FALSE(sheet_openers::has(sheet_kind::library));
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(sheet_openers_test, file_new_opens_an_editor_or_says_there_is_none) {
    w_lib_frame& frame = env.open_frame();
    frame.menu_id()->item(QStringLiteral("m_new"))->clicked();
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].text, QStringLiteral("The editor is not available."));
    EXPECT_EQ(frame.wf_getsheetcount(), 0);

    // Declared only after the first click, so the same menu item is tried without an opener and
    // then with one.
    test::recording_openers openers;
    frame.menu_id()->item(QStringLiteral("m_new"))->clicked();
    EXPECT_EQ(openers.opened, QStringList{"new_editor"});
    EXPECT_EQ(frame.wf_getsheetcount(), 1);
    // Still the one message of the first click: the second click opened its sheet without adding
    // another.
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
}

}  // namespace tarnvik
