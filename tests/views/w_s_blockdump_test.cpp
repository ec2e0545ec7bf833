#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTextCursor>
#include <cerrno>
#include <cstring>
#include <functional>

#include "dump_view_harness.h"
#include "menus/m_frame.h"
#include "runtime/menu_item.h"
#include "runtime/system_beep.h"
#include "support/file_modes_bind.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/sparse_files.h"
#include "views/blockdump_openers.h"
#include "views/dump_panes.h"
#include "views/w_s_blockdump.h"

namespace tarnvik {

namespace {

using test::hex_line;
using test::settle;

constexpr qsizetype one_mib = 1'048'576;

// Byte i of the test files: a pattern that differs from row to row and block
// to block, in printable letters so that the character pane shows it as is.
char pattern_byte(int64_t i) {
    return static_cast<char>('A' + (i * 7 + i / 512) % 26);
}

QByteArray pattern(int64_t from, qsizetype size) {
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = pattern_byte(from + i);
    return bytes;
}

class w_s_blockdump_test : public test::dump_view_harness {
protected:
    w_s_blockdump_test() {
        register_blockdump_openers(true);
        previous_beep_ = set_system_beep_handler([this] { ++beeps; });
        frame->show();
        EXPECT_TRUE(test::make_active(*frame));
    }
    ~w_s_blockdump_test() override {
        set_system_beep_handler(previous_beep_);
        sheet_openers::set(sheet_kind::blockdump, nullptr);
    }

    // Opens `path` through the frame's File/Open: the block dump sheet that
    // opened, or null.
    w_s_blockdump* open_large(const QString& path) {
        frame->wf_openfile(path);
        settle();
        return qobject_cast<w_s_blockdump*>(frame->get_active_sheet());
    }

    // The sheet shows `bytes` as the block at `offset`: one row a 16 bytes,
    // the last one as far as the bytes go, and the navigator stands there.
    static void expect_block(const w_s_blockdump& sheet, int64_t offset, const QByteArray& bytes) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(sheet.uo_long_edit->value(), offset);
        const QStringList offsets = lines_of(sheet.uo_offset);
        const QStringList hex = lines_of(sheet.uo_hexdata);
        const QStringList chars = lines_of(sheet.uo_data);
        const int rows = static_cast<int>((bytes.size() + 15) / 16);
        ASSERT_EQ(offsets.size(), rows);
        ASSERT_EQ(hex.size(), rows);
        ASSERT_EQ(chars.size(), rows);
        for (int row = 0; row < rows; ++row) {
            const QByteArray part = bytes.mid(16 * row, 16);
            const int64_t at = offset + 16 * row;
            EXPECT_EQ(offsets[row], QString::number(at, 16).toUpper().rightJustified(8, u'0'))
                << row;
            EXPECT_EQ(hex[row], hex_line(part)) << row;
            EXPECT_EQ(chars[row].size(), part.size()) << row;
        }
    }

    int beeps = 0;

private:
    std::function<void()> previous_beep_;
};

}  // namespace

TEST_F(w_s_blockdump_test, a_large_file_opens_in_the_sheet_and_steps_with_the_navigator) {
    // One byte over 1 MiB: 2,048 whole blocks and one byte.
    const int64_t length = one_mib + 1;
    const QString path = write(QStringLiteral("big.dat"), pattern(0, length));
    w_s_blockdump* sheet = open_large(path);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "File Open");
    EXPECT_EQ(env.dialogs.messages[0].text, "File is to large\r\nFile is shown in Blockdump Mode.");
    EXPECT_EQ(frame->wf_getsheetcount(), 1);
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Block Dump: ") + path);
    ucst_long_scroller& navigator = *sheet->uo_long_edit;
    EXPECT_EQ(navigator.max_value(), length);
    EXPECT_EQ(navigator.step(), 512);
    expect_block(*sheet, 0, pattern(0, 512));
    EXPECT_EQ(lines_of(sheet->uo_offset).back(), "000001F0");
    EXPECT_EQ(lines_of(sheet->uo_data).front(), QString::fromLatin1(pattern(0, 16)));

    // The arrows step by a block; left at the start is refused.
    click_arrow(navigator, true);
    expect_block(*sheet, 512, pattern(512, 512));
    click_arrow(navigator, false);
    expect_block(*sheet, 0, pattern(0, 512));
    click_arrow(navigator, false);
    EXPECT_GT(beeps, 0);
    expect_block(*sheet, 0, pattern(0, 512));
    beeps = 0;

    // Ctrl with the right arrow: the file's last 512 bytes.
    click_arrow(navigator, true, Qt::ControlModifier);
    expect_block(*sheet, length - 512, pattern(length - 512, 512));
    EXPECT_EQ(lines_of(sheet->uo_offset).front(), "000FFE01");
    // Nothing lies past the end: one beep, the block stays.
    click_arrow(navigator, true);
    EXPECT_EQ(beeps, 1);
    expect_block(*sheet, length - 512, pattern(length - 512, 512));

    // The 2,048th block, then the arrow to the partial block of one byte.
    type_value(navigator, QStringLiteral("000FFE00"));
    expect_block(*sheet, one_mib - 512, pattern(one_mib - 512, 512));
    click_arrow(navigator, true);
    expect_block(*sheet, one_mib, pattern(one_mib, 1));
    EXPECT_EQ(beeps, 1);
    // Ctrl with the left arrow: the start again.
    click_arrow(navigator, false, Qt::ControlModifier);
    expect_block(*sheet, 0, pattern(0, 512));

    // A typed offset off the block grid shows 512 bytes from there; the
    // arrows go on by 512 from it.
    type_value(navigator, QStringLiteral("00000123"));
    expect_block(*sheet, 0x123, pattern(0x123, 512));
    click_arrow(navigator, true);
    expect_block(*sheet, 0x323, pattern(0x323, 512));
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
}

TEST_F(w_s_blockdump_test, control_bytes_show_as_one_visible_character_each) {
    // The first row: the bytes around each limit of what the character pane
    // shows as it is; the rest of the file the pattern.
    struct shown {
        uint8_t byte;
        char16_t as;
    };
    const shown row[] = {
        {0x00, u' '},    {0x09, u' '},    {0x0A, u' '},    {0x0D, u' '},
        {0x14, u' '},    {0x15, u'\xB7'}, {0x1F, u'\xB7'}, {0x20, u' '},
        {0x41, u'A'},    {0x7E, u'~'},    {0x7F, u'\xB7'}, {0x80, u'\x20AC'},
        {0x81, u'\xB7'}, {0xA1, u'\xA1'}, {0xF6, u'\xF6'}, {0xFF, u'\xFF'},
    };
    QByteArray bytes = pattern(0, one_mib + 512);
    QString expected;
    for (int i = 0; i < 16; ++i) {
        bytes[i] = static_cast<char>(row[i].byte);
        expected += QChar(row[i].as);
    }
    w_s_blockdump* sheet = open_large(write(QStringLiteral("controls.bin"), bytes));
    ASSERT_NE(sheet, nullptr);
    const QStringList chars = lines_of(sheet->uo_data);
    ASSERT_EQ(chars.size(), 32);
    EXPECT_EQ(chars[0], expected);
    EXPECT_EQ(lines_of(sheet->uo_hexdata)[0], "00090A0D 14151F20 417E7F80 81A1F6FF");
    // No byte breaks a row: 32 rows of 16 characters, no break at the end.
    for (const QString& line : chars)
        EXPECT_EQ(line.size(), 16);
    EXPECT_FALSE(text_of(sheet->uo_data).endsWith(u'\n'));
    // The panes keep their own colours: the sheet colours nothing.
    for (int at : {0, 4, 9})
        EXPECT_EQ(background_at(sheet->uo_hexdata, at), QColor(Qt::white));
}

TEST_F(w_s_blockdump_test, ctrl_right_reaches_the_last_block_of_an_8_gib_file) {
    const QString path = env.path(QStringLiteral("huge.img"));
    if (!test::sparse_files_supported(QFileInfo(path).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    constexpr int64_t length = int64_t{8} << 30;
    const QByteArray tail = pattern(length - 512, 512);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(pattern(0, 512)), 512);
        ASSERT_TRUE(file.resize(length));
        ASSERT_TRUE(file.seek(length - 512));
        ASSERT_EQ(file.write(tail), 512);
    }
    w_s_blockdump* sheet = open_large(path);
    ASSERT_NE(sheet, nullptr);
    ucst_long_scroller& navigator = *sheet->uo_long_edit;
    EXPECT_EQ(navigator.max_value(), length);
    expect_block(*sheet, 0, pattern(0, 512));

    click_arrow(navigator, true, Qt::ControlModifier);
    EXPECT_EQ(navigator.value(), length - 512);
    const QStringList offsets = lines_of(sheet->uo_offset);
    ASSERT_EQ(offsets.size(), 32);
    EXPECT_EQ(offsets.front(), "1FFFFFE00");
    EXPECT_EQ(offsets.back(), "1FFFFFFF0");
    EXPECT_EQ(lines_of(sheet->uo_hexdata).back(), hex_line(tail.right(16)));
    // A step back lands in the hole: zeros.
    click_arrow(navigator, false);
    EXPECT_EQ(navigator.value(), length - 1024);
    EXPECT_EQ(lines_of(sheet->uo_hexdata).front(), "00000000 00000000 00000000 00000000");
    EXPECT_EQ(beeps, 0);
    close(sheet);
    QFile::remove(path);
}

TEST_F(w_s_blockdump_test, each_block_shown_is_what_the_file_holds_when_it_is_shown) {
    const QString path = write(QStringLiteral("saved.dat"), pattern(0, one_mib + 512));
    w_s_blockdump* sheet = open_large(path);
    ASSERT_NE(sheet, nullptr);
    ucst_long_scroller& navigator = *sheet->uo_long_edit;
    expect_block(*sheet, 0, pattern(0, 512));

    // Bytes other than the pattern's capitals, so that no old block passes.
    const auto lower = [](qsizetype size, char from) {
        QByteArray bytes(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(from + i % 13);
        return bytes;
    };
    // Each step saves the file another way, then moves the navigator; the
    // block shown is the file's bytes at the navigator's offset as they are
    // now, as far as they go.
    struct Step {
        const char* what;
        std::function<void()> save;
        std::function<void()> move;
        int64_t offset;
    };
    const auto rewrite = [&](qint64 at, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(at));
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const Step steps[] = {
        // The next block lies beside the one shown.
        {"in place, the next block", [&] { rewrite(0, lower(64 * 1024, 'a')); },
         [&] { click_arrow(navigator, true); }, 512},
        {"in place, the block shown again", [&] { rewrite(512, lower(512, 'n')); },
         [&] { type_value(navigator, QStringLiteral("00000200")); }, 512},
        {"grown: the old end is a block now",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write(lower(700, 'a')), 700);
         },
         [&] { type_value(navigator, hex8(one_mib + 512)); }, one_mib + 512},
        {"replaced by another file under the name",
         [&] {
             QSaveFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_EQ(file.write(lower(4096, 'b')), 4096);
             ASSERT_TRUE(file.commit());
         },
         [&] { click_arrow(navigator, false, Qt::ControlModifier); }, 0},
        {"cut: the navigator's end follows", [&] { ASSERT_TRUE(QFile::resize(path, 3000)); },
         [&] {
             click_arrow(navigator, true);
             click_arrow(navigator, true, Qt::ControlModifier);
         },
         3000 - 512},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.save();
        step.move();
        const QByteArray now = test::read_all(path);
        EXPECT_EQ(navigator.max_value(), now.size());
        expect_block(*sheet, step.offset, now.mid(step.offset, 512));
    }
    EXPECT_EQ(beeps, 0);
}

TEST_F(w_s_blockdump_test, a_file_that_cannot_be_read_is_named_with_the_reason) {
    // The file without read permission stops root too: the test runs bound
    // by the file modes.
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    const QString missing = env.path(QStringLiteral("gone.dat"));
    const QString empty = write(QStringLiteral("empty.dat"), QByteArray());
    const QString folder = env.path(QStringLiteral("folder.dat"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString locked = write(QStringLiteral("locked.dat"), pattern(0, 2048));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // A name that takes a file for a folder on its way.
    const QString under_a_file = empty + QStringLiteral("/large.dat");
    struct Case {
        QString path;
        QString text;
    };
    const auto because = [](int error) {
        return QStringLiteral("\r\ncannot be read: %1.")
            .arg(QString::fromLocal8Bit(std::strerror(error)));
    };
    std::vector<Case> cases = {
        {missing, missing + "\r\ndoes not exist."},
        {empty, empty + "\r\nis empty."},
        {folder, folder + " is a folder, not a file."},
        {under_a_file, under_a_file + because(ENOTDIR)},
        {locked, locked + because(EACCES)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        env.dialogs.messages.clear();
        // How the frame hands a large file on.
        EXPECT_TRUE(sheet_openers::open(sheet_kind::blockdump, *frame, c.path));
        settle();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Block Dump");
        EXPECT_EQ(env.dialogs.messages[0].text, c.text);
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
        // An empty sheet would serve nothing: it is gone.
        EXPECT_EQ(frame->wf_getsheetcount(), 0);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(w_s_blockdump_test, sheets_close_alone_and_serve_no_subscribed_command) {
    // A library sheet serves Refresh; the block dump sheet serves none.
    const QString library = write(QStringLiteral("one.pbl"), [] {
        library_writer writer(library_form::ansi);
        writer.add_entry({QStringLiteral("w_main.win"), QByteArray(600, 'w'), QString(), 0});
        return writer.build();
    }());
    ASSERT_NE(open(library), nullptr);
    menu_item* refresh = frame->menu_id()->item(QStringLiteral("m_refresh"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->enabled());

    const QString first_path = write(QStringLiteral("first.dat"), pattern(0, one_mib + 100));
    const QString second_path = write(QStringLiteral("second.dat"), pattern(512, one_mib + 100));
    w_s_blockdump* first = open_large(first_path);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(refresh->enabled());
    w_s_blockdump* second = open_large(second_path);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(frame->wf_getsheetcount(), 3);

    // The sheet keeps its controls where they are at any size.
    const QRect hex = second->uo_hexdata->geometry();
    const QRect navigator = second->uo_long_edit->geometry();
    window_of(second)->showMaximized();
    settle();
    EXPECT_EQ(second->uo_hexdata->geometry(), hex);
    EXPECT_EQ(second->uo_long_edit->geometry(), navigator);

    // Closed by the frame's Ctrl+W: the other sheet goes on by itself.
    QPointer<w_s_blockdump> closing = second;
    ASSERT_TRUE(test::make_active(*frame));
    QTest::keyClick(frame, Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(frame->wf_getsheetcount(), 2);
    frame->mdi_1()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window_of(first)));
    settle();
    EXPECT_FALSE(refresh->enabled());
    click_arrow(*first->uo_long_edit, true);
    expect_block(*first, 512, pattern(512, 512));
    // And by File/Close.
    closing = first;
    frame->menu_id()->item(QStringLiteral("m_close"))->action()->trigger();
    settle();
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(frame->wf_getsheetcount(), 1);
}

TEST_F(w_s_blockdump_test, a_selection_in_a_pane_sets_the_edit_items) {
    w_s_blockdump* sheet =
        open_large(write(QStringLiteral("select.dat"), pattern(0, one_mib + 512)));
    ASSERT_NE(sheet, nullptr);
    menu_item* copy = frame->menu_id()->item(QStringLiteral("m_copy"));
    ASSERT_NE(copy, nullptr);
    QTextEdit* chars = sheet->uo_data->il_hwnd;
    ASSERT_TRUE(test::make_active(*frame));
    QTest::mouseClick(chars->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), chars);
    EXPECT_FALSE(copy->enabled());
    QTest::keyClick(chars, Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(chars->textCursor().hasSelection());
    EXPECT_TRUE(copy->enabled());
}

TEST_F(w_s_blockdump_test, the_panes_take_no_typing_and_tab_leads_out_of_them) {
    w_s_blockdump* sheet = open_large(write(QStringLiteral("keys.dat"), pattern(0, one_mib + 512)));
    ASSERT_NE(sheet, nullptr);
    expect_panes_read_only_with_tab_out({sheet->uo_offset, sheet->uo_hexdata, sheet->uo_data},
                                        sheet->uo_long_edit->sle_value);
    expect_block(*sheet, 0, pattern(0, 512));
}

TEST_F(w_s_blockdump_test, offsets_of_ten_and_more_digits_show_whole) {
    const QString path = env.path(QStringLiteral("vast.img"));
    if (!test::sparse_files_supported(QFileInfo(path).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    struct Case {
        int64_t length;
        int digits;  // of the last row's offset
    };
    // 8 GiB, 64 GiB and 1 TiB, and 612 bytes more.
    const Case cases[] = {{(int64_t{1} << 33) + 612, 9},
                          {(int64_t{1} << 36) + 612, 10},
                          {(int64_t{1} << 40) + 612, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(pattern(0, 512)), 512);
            if (!file.resize(c.length)) {
                file.close();
                QFile::remove(path);
                GTEST_SKIP() << "the file system keeps no file of " << c.length << " bytes";
            }
        }
        w_s_blockdump* sheet = open_large(path);
        ASSERT_NE(sheet, nullptr);
        expect_lines_whole(*sheet, *sheet->panes, *sheet->sle_dummy);
        click_arrow(*sheet->uo_long_edit, true, Qt::ControlModifier);
        const QStringList offsets = lines_of(sheet->uo_offset);
        ASSERT_EQ(offsets.size(), 32);
        EXPECT_EQ(offsets.back(), QString::number(c.length - 16, 16).toUpper());
        EXPECT_EQ(offsets.back().size(), c.digits);
        expect_lines_whole(*sheet, *sheet->panes, *sheet->sle_dummy);
        // The sheet's window is as wide as its panes and their frame need.
        EXPECT_TRUE(sheet->visibleRegion().boundingRect().contains(sheet->sle_dummy->geometry()));
        close(sheet);
    }
    QFile::remove(path);
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(w_s_blockdump_test, a_step_after_the_file_went_says_why_and_keeps_no_old_bytes) {
    for (const file_change& change : file_changes()) {
        SCOPED_TRACE(change.what);
        const QString path = write(QStringLiteral("gone.dat"), pattern(0, one_mib + 512));
        w_s_blockdump* sheet = open_large(path);
        ASSERT_NE(sheet, nullptr);
        expect_block(*sheet, 0, pattern(0, 512));
        EXPECT_FALSE(sheet->st_message->isVisible());
        ASSERT_TRUE(change.apply(path));
        expect_next_block_said_unreadable(*sheet, 0, change.reason);
        close(sheet);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".old"));
    }
}

}  // namespace tarnvik
