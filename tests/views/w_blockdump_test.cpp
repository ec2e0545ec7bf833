#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "core/unv_block_reader.h"
#include "dump_view_harness.h"
#include "runtime/system_beep.h"
#include "support/accessible_choice.h"
#include "support/file_modes_bind.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/sparse_files.h"
#include "views/dump_panes.h"

namespace tarnvik {

namespace {

using test::hex_line;
using test::menu_by;
using test::settle;

constexpr int32_t green = w_blockdump::col_blocktype;
constexpr int32_t blue = w_blockdump::col_nextblock;
constexpr int32_t red = w_blockdump::col_blocklength;
constexpr int32_t yellow = w_blockdump::col_pblver;

// A range of a pane to be coloured: text positions [start, end).
struct range {
    bool hex;  // the hex pane, else the character pane
    int start;
    int end;
    int32_t colour;
};

// The colouring of each style as the pane positions of its fields (rows 1 to
// 4 for every style, then the style's own rows).
const std::vector<range> shared_ranges = {
    {false, 0, 4, green}, {true, 0, 8, green}, {false, 4, 8, blue}, {true, 9, 17, blue}};
const std::map<QString, std::vector<range>> own_ranges = {
    {"DAT*", {{false, 8, 10, red}, {true, 18, 22, red}}},
    {"HDR*",
     {{false, 4, 19, blue},
      {false, 19, 23, yellow},
      {true, 9, 17, blue},
      {true, 18, 26, blue},
      {true, 27, 35, blue},
      {true, 36, 40, blue},
      {true, 40, 44, yellow},
      {true, 45, 49, yellow}}},
    {"NOD*",
     {{false, 8, 12, yellow},
      {false, 12, 16, blue},
      {false, 21, 23, red},
      {true, 18, 26, yellow},
      {true, 27, 35, blue},
      {true, 45, 49, red}}},
    {"FRE*", {}},
    {"TRL*", {}},
};

// Ranges for block bytes [from, to) of a block of `size` bytes: one range in
// the character pane (17 positions a row), one per group of four in the hex
// pane (36 a row, 9 a group, 2 a byte).
void add_field(std::vector<range>& ranges, int from, int to, int32_t colour, int size) {
    to = std::min(to, size);
    if (from >= to)
        return;
    const auto char_at = [](int b) { return 17 * (b / 16) + b % 16; };
    const auto hex_at = [](int b) { return 36 * (b / 16) + 9 * (b % 16 / 4) + 2 * (b % 4); };
    ranges.push_back({false, char_at(from), char_at(to - 1) + 1, colour});
    for (int at = from; at < to;) {
        const int end = std::min(to, (at / 4 + 1) * 4);
        ranges.push_back({true, hex_at(at), hex_at(end - 1) + 2, colour});
        at = end;
    }
}

library_writer small_library(library_form form) {
    library_writer writer(form);
    writer.add_entry({QStringLiteral("w_main.win"), QByteArray(1200, '\x5A'), QString(), 0});
    writer.add_entry({QStringLiteral("d_orders.srd"),
                      datawindow_source_data(form, QStringLiteral("9"), QString(700, u'd')),
                      QString(), 0});
    return writer;
}

class w_blockdump_test : public test::dump_view_harness {
protected:
    udw_pbl_dump* open_library(const QString& name, const library_writer& writer) {
        path = write(name, writer.build(&layout));
        w_s_library_dump* sheet = open(path);
        return sheet != nullptr ? sheet->dw_lib_blocks : nullptr;
    }
    static int32_t row_of(udw_pbl_dump& list, const QString& name) {
        return column(list, QStringLiteral("objectname")).indexOf(name) + 1;
    }

    // Opens the block dump of `name`'s row: the window the list keeps, when
    // it is open.
    w_blockdump* dump_row(udw_pbl_dump& list, const QString& name,
                          menu_by how = menu_by::right_click) {
        choose_by(list, row_of(list, name), QStringLiteral("&Dump Block..."), how);
        w_blockdump* window = list.iw_blockdump.data();
        return window != nullptr && window->isVisible() ? window : nullptr;
    }

    // Every character of both panes has the background `ranges` give it, the
    // others the panes' white; line breaks are no characters.
    static void expect_colours(const w_blockdump& window, const std::vector<range>& ranges) {
        for (const bool hex : {false, true}) {
            const ucst_ms_rte* pane = hex ? window.uo_hexdata : window.uo_data;
            const QString text = text_of(pane);
            std::vector<int32_t> expected(text.size(), dump_panes::white);
            for (const range& r : ranges) {
                if (r.hex != hex)
                    continue;
                for (int at = r.start; at < r.end && at < text.size(); ++at)
                    expected[at] = r.colour;
            }
            for (int at = 0; at < text.size(); ++at) {
                if (text[at] == u'\n')
                    continue;
                ASSERT_EQ(background_at(pane, at), colour_of(expected[at]))
                    << (hex ? "hex" : "character") << " pane at " << at;
            }
            const QTextCursor caret = pane->il_hwnd->textCursor();
            EXPECT_FALSE(caret.hasSelection());
            EXPECT_EQ(caret.position(), 0);
        }
        const QString offsets = text_of(window.uo_offset);
        for (int at = 0; at < offsets.size(); ++at) {
            if (offsets[at] == u'\n')
                continue;
            ASSERT_EQ(background_at(window.uo_offset, at), QColor(Qt::white)) << at;
        }
    }

    // The panes show `length` bytes of the file from `offset`.
    void expect_block(const w_blockdump& window, int64_t offset, int length) {
        const QByteArray bytes = test::read_all(path).mid(offset, length);
        ASSERT_EQ(bytes.size(), length);
        const int rows = (length + 15) / 16;
        const QStringList offsets = lines_of(window.uo_offset);
        const QStringList hex = lines_of(window.uo_hexdata);
        const QStringList chars = lines_of(window.uo_data);
        ASSERT_EQ(offsets.size(), rows);
        ASSERT_EQ(hex.size(), rows);
        ASSERT_EQ(chars.size(), rows);
        for (int row = 0; row < rows; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(offsets[row], hex8(offset + 16 * row));
            EXPECT_EQ(hex[row], hex_line(bytes.mid(16 * row, 16)));
            EXPECT_EQ(chars[row].size(), std::min(16, length - 16 * row));
        }
    }

    library_layout layout;
    QString path;
};

}  // namespace

TEST_F(w_blockdump_test, the_dump_block_action_shows_the_entry_block_in_three_panes) {
    for (const menu_by how : {menu_by::right_click, menu_by::menu_key}) {
        SCOPED_TRACE(how == menu_by::right_click ? "right click" : "Menu key");
        udw_pbl_dump* list = open_library(
            how == menu_by::right_click ? QStringLiteral("a.pbl") : QStringLiteral("b.pbl"),
            small_library(library_form::ansi));
        ASSERT_NE(list, nullptr);
        w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"), how);
        ASSERT_NE(window, nullptr);
        const int64_t first = layout.entries[0].blocks[0];
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Block Dump: ") + path);
        EXPECT_EQ(window->uo_long_edit->value(), first);
        EXPECT_EQ(window->uo_long_edit->max_value(), QFileInfo(path).size());
        expect_block(*window, first, 512);
        // The first row: the tag, the link as it stands in the file, the
        // used length; the characters with blanks for the small bytes.
        const QByteArray block = test::read_all(path).mid(first, 512);
        EXPECT_EQ(lines_of(window->uo_data).front().left(4), "DAT*");
        EXPECT_EQ(lines_of(window->uo_hexdata).front().left(8), "4441542A");
        // AutoColor is off: no colouring, the style list says "(None)".
        EXPECT_EQ(window->ddlb_style->currentText(), "(None)");
        expect_colours(*window, {});
        EXPECT_FALSE(window->st_message->isVisible());
        window->close();
        settle();
    }
}

TEST_F(w_blockdump_test, autocolor_marks_the_fields_of_each_tag) {
    library_writer writer = small_library(library_form::ansi);
    writer.set_executable(pe_stub());
    udw_pbl_dump* list = open_library(QStringLiteral("app.exe"), writer);
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->cbx_autocolor, Qt::LeftButton);
    settle();
    ASSERT_TRUE(window->cbx_autocolor->isChecked());

    struct Case {
        QString tag;
        int64_t offset;
    };
    const Case cases[] = {
        {"HDR*", layout.library_start}, {"FRE*", layout.bitmap_blocks.at(0)},
        {"NOD*", layout.root_node},     {"DAT*", layout.entries[1].blocks[0]},
        {"TRL*", layout.trailer},
    };
    const QByteArray file = test::read_all(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.toStdString());
        ASSERT_EQ(file.mid(c.offset, 4), c.tag.toLatin1());
        type_value(*window->uo_long_edit, hex8(c.offset));
        EXPECT_EQ(window->uo_long_edit->value(), c.offset);
        expect_block(*window, c.offset, 512);
        EXPECT_EQ(window->ddlb_style->currentText(), c.tag);
        std::vector<range> expected = shared_ranges;
        const auto& own = own_ranges.at(c.tag);
        expected.insert(expected.end(), own.begin(), own.end());
        expect_colours(*window, expected);
    }

    // A block that starts with no tag of the list: no colouring.
    type_value(*window->uo_long_edit, hex8(layout.library_start + 1));
    EXPECT_EQ(window->ddlb_style->currentText(), "(None)");
    expect_colours(*window, {});

    // The name decides, not the block: "DAT*" picked on a node block marks its
    // fields; the next block shown takes the style its tag gives again.
    type_value(*window->uo_long_edit, hex8(layout.root_node));
    window->ddlb_style->setFocus();
    QTest::keyClick(window->ddlb_style, Qt::Key_Home);
    QTest::keyClick(window->ddlb_style, Qt::Key_Down);
    settle();
    EXPECT_EQ(window->ddlb_style->currentText(), "DAT*");
    std::vector<range> picked = shared_ranges;
    picked.insert(picked.end(), own_ranges.at("DAT*").begin(), own_ranges.at("DAT*").end());
    expect_colours(*window, picked);
    EXPECT_EQ(window->uo_long_edit->value(), layout.root_node);  // nothing read again
}

TEST_F(w_blockdump_test, a_unicode_header_marks_its_longer_title_and_version) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("wide.pbl"), small_library(library_form::unicode));
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    window->cbx_autocolor->click();
    settle();
    ASSERT_EQ(test::read_all(path).at(5), '\0');
    type_value(*window->uo_long_edit, hex8(0));
    EXPECT_EQ(window->ddlb_style->currentText(), "HDR*");
    // Title bytes 4-31, version 32-39, on top of the tag and bytes 4-7.
    std::vector<range> expected = shared_ranges;
    add_field(expected, 4, 32, blue, 512);
    add_field(expected, 32, 40, yellow, 512);
    expect_colours(*window, expected);
}

TEST_F(w_blockdump_test, the_last_partial_block_and_row_are_shown_and_coloured_as_far_as_they_go) {
    struct Case {
        QByteArray tail;
        QString style;
        std::vector<std::tuple<int, int, int32_t>> fields;  // bytes [from, to), colour
    };
    const Case cases[] = {
        // 100 bytes of a data block: seven rows, the last of four bytes
        {QByteArray("DAT*\x00\x00\x00\x00\x05\x00", 10) + QByteArray(90, 'x'),
         "DAT*",
         {{0, 4, green}, {4, 8, blue}, {8, 10, red}}},
        // ten bytes of a node: its parent link cut after two bytes
        {QByteArray("NOD*\x01\x02\x03\x04\x05\x06", 10),
         "NOD*",
         {{0, 4, green}, {4, 8, blue}, {8, 12, yellow}}},
        // three bytes: not even the tag whole
        {QByteArray("HDR"), "(None)", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail.size());
        library_writer writer = small_library(library_form::ansi);
        writer.set_trailing_bytes(c.tail);
        udw_pbl_dump* list = open_library(QStringLiteral("tail%1.pbl").arg(c.tail.size()), writer);
        ASSERT_NE(list, nullptr);
        w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
        ASSERT_NE(window, nullptr);
        if (!window->cbx_autocolor->isChecked())
            window->cbx_autocolor->click();
        settle();
        const int64_t at = QFileInfo(path).size() - c.tail.size();
        type_value(*window->uo_long_edit, hex8(at));
        EXPECT_EQ(window->uo_long_edit->value(), at);
        expect_block(*window, at, static_cast<int>(c.tail.size()));
        EXPECT_EQ(window->ddlb_style->currentText(), c.style);
        std::vector<range> expected;
        for (const auto& [from, to, colour] : c.fields)
            add_field(expected, from, to, colour, static_cast<int>(c.tail.size()));
        expect_colours(*window, expected);
        window->close();
        settle();
    }
}

TEST_F(w_blockdump_test, a_block_that_cannot_be_read) {
    int beeps = 0;
    const auto previous = set_system_beep_handler([&beeps] { ++beeps; });
    library_writer good = small_library(library_form::ansi);
    udw_pbl_dump* list = open_library(QStringLiteral("good.pbl"), good);
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    const int64_t length = QFileInfo(path).size();

    // The navigator's step past the end is refused: the block stays, one beep.
    type_value(*window->uo_long_edit, hex8(length - 512));
    expect_block(*window, length - 512, 512);
    click_arrow(*window->uo_long_edit, true);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(window->uo_long_edit->value(), length - 512);
    expect_block(*window, length - 512, 512);
    EXPECT_FALSE(window->st_message->isVisible());

    // A row of another library whose entry starts past the end of its file:
    // the window names the new file and shows none of the old one's bytes.
    library_writer bad = small_library(library_form::ansi);
    bad.set_entry_field(QStringLiteral("w_main.win"), entry_field::first_block, 0x7FFFF000);
    udw_pbl_dump* bad_list = open_library(QStringLiteral("bad.pbl"), bad);
    ASSERT_NE(bad_list, nullptr);
    w_blockdump* other = dump_row(*bad_list, QStringLiteral("w_main.win"));
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, window);  // another list, its own window
    EXPECT_EQ(other->windowTitle(), QStringLiteral("Block Dump: ") + path);
    EXPECT_TRUE(text_of(other->uo_offset).isEmpty());
    EXPECT_TRUE(text_of(other->uo_hexdata).isEmpty());
    EXPECT_TRUE(text_of(other->uo_data).isEmpty());
    EXPECT_TRUE(other->st_message->isVisible());
    // The message says why: the file ends before the block.
    const int64_t bad_length = QFileInfo(path).size();
    EXPECT_EQ(other->st_message->text().toStdString(),
              "Block at 7FFFF000 cannot be read: past the end of the file at " +
                  hex8(bad_length).toStdString());

    // In decimal the message gives the offsets as the navigator shows them.
    other->uo_long_edit->cbx_hex->click();
    settle();
    ASSERT_FALSE(other->uo_long_edit->cbx_hex->isChecked());
    choose(*bad_list, row_of(*bad_list, QStringLiteral("w_main.win")),
           QStringLiteral("&Dump Block..."));
    EXPECT_EQ(other->st_message->text().toStdString(),
              "Block at 2147479552 cannot be read: past the end of the file at " +
                  std::to_string(bad_length));
    // The whole message shows.
    EXPECT_LE(other->st_message->fontMetrics().horizontalAdvance(other->st_message->text()),
              other->st_message->contentsRect().width());

    // The same list's good row shows its block and the message goes.
    choose(*bad_list, row_of(*bad_list, QStringLiteral("d_orders.srd")),
           QStringLiteral("&Dump Block..."));
    EXPECT_FALSE(other->st_message->isVisible());
    EXPECT_EQ(lines_of(other->uo_offset).size(), 32);
    set_system_beep_handler(previous);
}

TEST_F(w_blockdump_test, a_library_saved_meanwhile_is_dumped_as_it_is_now) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("saved.pbl"), small_library(library_form::ansi));
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    const int64_t first = layout.entries[0].blocks[0];
    expect_block(*window, first, 512);

    // The library is saved in place: every byte from the block shown on
    // changes. The window's next block, beside the one it read, and the list's
    // next dump through the reader it keeps show the bytes as they are now.
    const int64_t length = QFileInfo(path).size();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(first));
        ASSERT_EQ(file.write(QByteArray(length - first, '\x33')), length - first);
    }
    click_arrow(*window->uo_long_edit, true);
    expect_block(*window, first + 512, 512);
    choose(*list, row_of(*list, QStringLiteral("w_main.win")), QStringLiteral("&Dump Block..."));
    expect_block(*window, first, 512);
    EXPECT_EQ(lines_of(window->uo_data).front().left(4), "3333");
}

TEST_F(w_blockdump_test, each_list_keeps_one_window_and_reader) {
    udw_pbl_dump* first_list =
        open_library(QStringLiteral("one.pbl"), small_library(library_form::ansi));
    ASSERT_NE(first_list, nullptr);
    const library_layout first_layout = layout;
    w_blockdump* window = dump_row(*first_list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(first_list->iw_blockdump.data(), window);
    ASSERT_TRUE(first_list->inv_block_reader);
    EXPECT_EQ(window->inv_block_reader, first_list->inv_block_reader);
    const unv_block_reader* reader = first_list->inv_block_reader.get();
    EXPECT_EQ(window->parentWidget(), frame);
    EXPECT_TRUE(window->isWindow());

    // A second list opens its own window.
    udw_pbl_dump* second_list =
        open_library(QStringLiteral("two.pbl"), small_library(library_form::unicode));
    ASSERT_NE(second_list, nullptr);
    w_blockdump* second = dump_row(*second_list, QStringLiteral("w_main.win"));
    ASSERT_EQ(block_windows().size(), 2u);
    EXPECT_NE(second, window);
    EXPECT_EQ(second_list->iw_blockdump.data(), second);

    // The first list's next dump, by the Menu key, comes back to its window,
    // in front, with the same reader.
    frame->mdi_1()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(window_of(first_list->parentWidget())));
    settle();
    choose_by(*first_list, row_of(*first_list, QStringLiteral("d_orders.srd")),
              QStringLiteral("&Dump Block..."), menu_by::menu_key);
    EXPECT_EQ(block_windows().size(), 2u);
    EXPECT_EQ(first_list->iw_blockdump.data(), window);
    EXPECT_EQ(QApplication::activeWindow(), window);
    EXPECT_EQ(first_list->inv_block_reader.get(), reader);
    EXPECT_EQ(window->uo_long_edit->value(), first_layout.entries[1].blocks[0]);

    // Closed, the list's next dump opens a new window with the same reader.
    window->close();
    settle();
    EXPECT_TRUE(first_list->iw_blockdump.isNull());
    EXPECT_EQ(block_windows().size(), 1u);
    choose(*first_list, row_of(*first_list, QStringLiteral("w_main.win")),
           QStringLiteral("&Dump Block..."));
    EXPECT_EQ(block_windows().size(), 2u);
    ASSERT_FALSE(first_list->iw_blockdump.isNull());
    EXPECT_EQ(first_list->iw_blockdump->inv_block_reader.get(), reader);

    // A request that names no list opens a window of its own each time.
    const dump_block_request lone{first_list->GetItemString(1, QStringLiteral("filename")), 0};
    sheet_openers::open_request(*frame, lone);
    sheet_openers::open_request(*frame, lone);
    settle();
    EXPECT_EQ(block_windows().size(), 4u);
}

TEST_F(w_blockdump_test, blocks_past_2_and_4_gib_in_a_sparse_file) {
    const QString far_path = env.path(QStringLiteral("far.pbl"));
    if (!test::sparse_files_supported(QFileInfo(far_path).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    constexpr int64_t two_gib = int64_t{1} << 31;
    constexpr int64_t four_gib = int64_t{1} << 32;
    library_writer writer;
    writer.add_entry({QStringLiteral("w_far.win"), QByteArray(1300, '\x33'), QString(), 0});
    writer.set_chains_at(two_gib);
    ASSERT_TRUE(writer.write_file(far_path, &layout));
    path = far_path;
    // The file reaches past 4 GiB: its last 100 bytes there, a hole before.
    {
        QFile file(far_path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(four_gib + 612));
        ASSERT_TRUE(file.seek(four_gib + 512));
        ASSERT_EQ(file.write(QByteArray(100, 'T')), 100);
    }
    w_s_library_dump* sheet = open(far_path);
    ASSERT_NE(sheet, nullptr);
    w_blockdump* window = dump_row(*sheet->dw_lib_blocks, QStringLiteral("w_far.win"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->uo_long_edit->value(), two_gib);
    EXPECT_EQ(window->uo_long_edit->max_value(), four_gib + 612);
    EXPECT_EQ(lines_of(window->uo_offset).front(), "80000000");
    EXPECT_EQ(lines_of(window->uo_data).front().left(4), "DAT*");

    // Past 4 GiB the offsets take more than eight digits.
    type_value(*window->uo_long_edit, QStringLiteral("100000000"));
    EXPECT_EQ(window->uo_long_edit->value(), four_gib);
    QStringList offsets = lines_of(window->uo_offset);
    ASSERT_EQ(offsets.size(), 32);
    EXPECT_EQ(offsets.front(), "100000000");
    EXPECT_EQ(offsets.back(), "1000001F0");
    // The last partial block: 100 bytes, seven rows.
    type_value(*window->uo_long_edit, QStringLiteral("100000200"));
    offsets = lines_of(window->uo_offset);
    ASSERT_EQ(offsets.size(), 7);
    EXPECT_EQ(offsets.back(), "100000260");
    EXPECT_EQ(lines_of(window->uo_hexdata).back(), "54545454");
    window->close();
    settle();
    close(sheet);
    QFile::remove(far_path);
}

TEST_F(w_blockdump_test, the_panes_take_no_typing_and_tab_leads_out_of_them) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("keys.pbl"), small_library(library_form::ansi));
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::make_active(*window));
    expect_panes_read_only_with_tab_out({window->uo_offset, window->uo_hexdata, window->uo_data},
                                        window->uo_long_edit->sle_value);
    expect_block(*window, layout.entries[0].blocks[0], 512);
}

// The sunken field behind the three panes is told by what it is: a screen
// reader says more of it than "text".
TEST_F(w_blockdump_test, the_field_behind_the_panes_is_named) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("named.pbl"), small_library(library_form::ansi));
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(window->sle_dummy);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(QAccessible::Name), "Dump frame");
    EXPECT_EQ(told->text(QAccessible::Description),
              "Frames the offsets, the hexadecimal bytes and the characters");
}

TEST_F(w_blockdump_test, the_panes_have_names_and_autocolor_acts_on_its_accessible_actions) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("named.pbl"), small_library(library_form::ansi));
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);

    // What a screen reader says for each pane, the host and the edit that
    // takes the focus alike.
    const std::pair<const ucst_ms_rte*, const char*> panes[] = {
        {window->uo_offset, "Offsets"},
        {window->uo_hexdata, "Hexadecimal bytes"},
        {window->uo_data, "Characters"}};
    for (const auto& [pane, name] : panes) {
        SCOPED_TRACE(name);
        for (QWidget* widget : {static_cast<QWidget*>(const_cast<ucst_ms_rte*>(pane)),
                                static_cast<QWidget*>(pane->il_hwnd)}) {
            QAccessibleInterface* named = QAccessible::queryAccessibleInterface(widget);
            ASSERT_NE(named, nullptr);
            EXPECT_EQ(named->text(QAccessible::Name).toStdString(), name);
        }
    }

    // AutoColor ticked or cleared through its accessible actions colours the
    // block as a click does.
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window->cbx_autocolor);
    ASSERT_NE(box, nullptr);
    QAccessibleActionInterface* actions = box->actionInterface();
    ASSERT_NE(actions, nullptr);
    std::vector<range> data_colours = shared_ranges;
    data_colours.insert(data_colours.end(), own_ranges.at("DAT*").begin(),
                        own_ranges.at("DAT*").end());
    struct Case {
        QString action;
        bool ticked;
    };
    const Case cases[] = {{QAccessibleActionInterface::toggleAction(), true},
                          {QAccessibleActionInterface::toggleAction(), false},
                          {QAccessibleActionInterface::pressAction(), true},
                          {QAccessibleActionInterface::pressAction(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString() + (c.ticked ? " on" : " off"));
        actions->doAction(c.action);
        // A press is shown for a moment before the click.
        for (int turn = 0; turn < 100 && window->cbx_autocolor->isChecked() != c.ticked; ++turn)
            QTest::qWait(10);
        settle();
        ASSERT_EQ(window->cbx_autocolor->isChecked(), c.ticked);
        EXPECT_EQ(window->ddlb_style->currentText(),
                  QString::fromLatin1(c.ticked ? "DAT*" : "(None)"));
        expect_colours(*window, c.ticked ? data_colours : std::vector<range>{});
    }
}

TEST_F(w_blockdump_test, a_screen_reader_tells_the_block_type_box_by_name_and_its_choice_as_value) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("told.pbl"), small_library(library_form::ansi));
    ASSERT_NE(list, nullptr);
    w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(test::make_active(*window));
    // Tab from the offset field reaches the box, as a keyboard user meets it:
    // told by what it chooses, not by its choice alone.
    window->uo_long_edit->sle_value->setFocus();
    QTest::keyClick(window->uo_long_edit->sle_value, Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), window->ddlb_style);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(window->ddlb_style);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->role(), QAccessible::ComboBox);
    EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Block type");
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "(None)");
    EXPECT_EQ(test::selected_in_list(*told), "(None)");
    EXPECT_TRUE(told->state().focused);
    QTest::keyClick(window->ddlb_style, Qt::Key_Down);
    settle();
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "DAT*");
    EXPECT_EQ(test::selected_in_list(*told), "DAT*");
    EXPECT_EQ(told->text(QAccessible::Name).toStdString(), "Block type");
    // The list opened with F4 and closed with Escape chooses nothing; Down
    // after it is told, not the choice the list showed.
    QTest::keyClick(window->ddlb_style, Qt::Key_F4);
    settle();
    QWidget* dropdown = QApplication::activePopupWidget();
    ASSERT_NE(dropdown, nullptr);
    QTest::keyClick(dropdown, Qt::Key_Escape);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), window->ddlb_style);
    QTest::keyClick(window->ddlb_style, Qt::Key_Down);
    settle();
    EXPECT_EQ(told->text(QAccessible::Value).toStdString(), "FRE*");
    EXPECT_EQ(test::selected_in_list(*told), "FRE*");
    // Through its list the box tells what it shows.
    test::expect_told_through_its_list(*window->ddlb_style, "FRE*", "HDR*");
}

TEST_F(w_blockdump_test, esc_closes_the_window_which_a_screen_reader_is_told_is_one) {
    udw_pbl_dump* list =
        open_library(QStringLiteral("closed.pbl"), small_library(library_form::ansi));
    ASSERT_NE(list, nullptr);
    // Where the focus is when Esc is pressed; with the Block type list open,
    // the first Esc shuts the list and leaves the window.
    struct Case {
        const char* what;
        QWidget* (*focus)(w_blockdump&);
        bool list_open;
    };
    const auto field = [](w_blockdump& w) -> QWidget* { return w.uo_long_edit->sle_value; };
    const auto box = [](w_blockdump& w) -> QWidget* { return w.ddlb_style; };
    const auto pane = [](w_blockdump& w) -> QWidget* { return w.uo_hexdata->il_hwnd; };
    const Case cases[] = {
        {"the offset field", field, false},
        {"the Block type box", box, false},
        {"the hexadecimal pane", pane, false},
        {"the Block type box with its list open", box, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<w_blockdump> window = dump_row(*list, QStringLiteral("w_main.win"));
        ASSERT_FALSE(window.isNull());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(window.data());
        ASSERT_NE(told, nullptr);
        EXPECT_EQ(told->role(), QAccessible::Window);
        EXPECT_EQ(told->text(QAccessible::Name), window->windowTitle());
        QWidget* focus = c.focus(*window);
        focus->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }));
        if (c.list_open) {
            QTest::keyClick(focus, Qt::Key_F4);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->ddlb_style->view()->isVisible(); }));
            QTest::keyClick(window->ddlb_style->view(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->ddlb_style->view()->isVisible(); }));
            settle();
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
        }
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    }
}

TEST_F(w_blockdump_test, offsets_of_ten_and_more_digits_show_whole) {
    const QString vast = env.path(QStringLiteral("vast.pbl"));
    if (!test::sparse_files_supported(QFileInfo(vast).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    constexpr int64_t length = (int64_t{1} << 36) + 612;  // 64 GiB and a bit
    {
        const QByteArray library = small_library(library_form::ansi).build();
        QFile file(vast);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(library), library.size());
        ASSERT_TRUE(file.resize(length));
    }
    // The block dump of the last block, as a request names it.
    sheet_openers::open_request(*frame, dump_block_request{vast, length - 512});
    settle();
    const std::vector<w_blockdump*> windows = block_windows();
    ASSERT_EQ(windows.size(), 1u);
    w_blockdump& window = *windows.front();
    const QStringList offsets = lines_of(window.uo_offset);
    ASSERT_EQ(offsets.size(), 32);
    EXPECT_EQ(offsets.front(), "1000000064");
    EXPECT_EQ(offsets.back(), "1000000254");
    expect_lines_whole(window, *window.panes, *window.sle_dummy);
    window.close();
    settle();
    QFile::remove(vast);
}

TEST_F(w_blockdump_test, a_file_that_cannot_be_opened_is_said_with_the_systems_reason) {
    // The file without read permission stops root too: the test runs bound
    // by the file modes.
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    const QString missing = env.path(QStringLiteral("gone.pbl"));
    const QString locked = write(QStringLiteral("locked.pbl"), QByteArray(2048, 'x'));
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    struct Case {
        QString path;
        int error;  // what the system says about it
    };
    const Case cases[] = {{missing, ENOENT}, {locked, EACCES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        sheet_openers::open_request(*frame, dump_block_request{c.path, 512});
        settle();
        const std::vector<w_blockdump*> windows = block_windows();
        ASSERT_EQ(windows.size(), 1u);
        w_blockdump& window = *windows.front();
        EXPECT_TRUE(window.st_message->isVisible());
        EXPECT_EQ(window.st_message->text().toStdString(),
                  std::string("Block at 00000200 cannot be read: ") + std::strerror(c.error));
        EXPECT_TRUE(text_of(window.uo_hexdata).isEmpty());
        window.close();
        settle();
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(w_blockdump_test, a_step_after_the_library_went_says_why_and_keeps_no_old_bytes) {
    int library = 0;
    for (const file_change& change : file_changes()) {
        SCOPED_TRACE(change.what);
        udw_pbl_dump* list = open_library(QStringLiteral("gone%1.pbl").arg(++library),
                                          small_library(library_form::ansi));
        ASSERT_NE(list, nullptr);
        w_blockdump* window = dump_row(*list, QStringLiteral("w_main.win"));
        ASSERT_NE(window, nullptr);
        const int64_t first = layout.entries[0].blocks[0];
        expect_block(*window, first, 512);
        EXPECT_FALSE(window->st_message->isVisible());
        ASSERT_TRUE(change.apply(path));
        expect_next_block_said_unreadable(*window, first, change.reason);
        window->close();
        settle();
    }
}

}  // namespace tarnvik
