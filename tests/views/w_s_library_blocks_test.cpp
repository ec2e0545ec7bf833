#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QThread>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/recording_openers.h"
#include "core/s_xref_block.h"
#include "library_view_harness.h"
#include "menus/m_frame.h"
#include "menus/m_popup.h"
#include "runtime/events.h"
#include "runtime/menu_item.h"
#include "support/damaged_list_text.h"
#include "support/file_modes_bind.h"
#include "support/library_writer/library_payloads.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/no_new_threads.h"
#include "support/recording_paint_device.h"
#include "support/sparse_files.h"
#include "support/test_files.h"
#include "support/turn_until.h"
#include "views/block_view_openers.h"
#include "views/udw_pbl_xnod.h"
#include "views/udw_pbl_xref.h"
#include "views/w_blockdump.h"
#include "views/w_s_library_blocks.h"
#include "views/w_s_library_object_info.h"

namespace tarnvik {

namespace {

using test::settle;

// ---- what the file holds, read here from its bytes alone ----

uint32_t u32_at(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size())
        return 0;
    uint32_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 4);
    return value;  // the tests run on little-endian machines, as the files are
}

uint16_t u16_at(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 2 > bytes.size())
        return 0;
    uint16_t value = 0;
    std::memcpy(&value, bytes.constData() + at, 2);
    return value;
}

QString tag_at(const QByteArray& bytes, qsizetype at) {
    return QString::fromLatin1(bytes.mid(at, 4));
}

bool known_tag(const QString& tag) {
    return tag == u"HDR*" || tag == u"FRE*" || tag == u"NOD*" || tag == u"DAT*" || tag == u"TRL*";
}

// A link at `at` of the block at `block_at` as a block number: the block
// that holds the offset, 0 for none; a value negative as signed that lies
// past the file's end is no offset and stays as it is.
int64_t link_block(const QByteArray& file, int64_t block_at, int at) {
    const uint32_t link = u32_at(file, block_at + at);
    if (link >= 0x80000000u && int64_t{link} >= file.size())
        return static_cast<int32_t>(link);
    return link == 0 ? 0 : int64_t{link} / 512 + 1;
}

// The entries of every node block in the file: name and first block offset.
// A record: "ENT*", the version (4 bytes, 8 in the Unicode form), first
// block, size, time (4 bytes each), comment length and name length (2 each),
// then the name. Records start at byte 32 of the 3,072-byte node.
struct file_entry {
    QString name;
    int64_t first = 0;
};
std::vector<file_entry> entries_in(const QByteArray& file, bool unicode) {
    std::vector<file_entry> result;
    const int version = unicode ? 8 : 4;
    for (qsizetype block = 0; block + 512 <= file.size(); block += 512) {
        if (tag_at(file, block) != u"NOD*")
            continue;
        const QByteArray node = file.mid(block, 3072);
        qsizetype pos = 32;
        while (tag_at(node, pos) == u"ENT*") {
            const qsizetype first_at = pos + 4 + version;
            const uint16_t name_len = u16_at(node, first_at + 14);
            const QByteArray name = node.mid(first_at + 16, name_len);
            QString text =
                unicode ? QString::fromUtf16(reinterpret_cast<const char16_t*>(name.constData()),
                                             name.size() / 2)
                        : QString::fromLatin1(name);
            text.truncate(text.indexOf(QChar(0)) < 0 ? text.size() : text.indexOf(QChar(0)));
            result.push_back({text, u32_at(node, first_at)});
            pos = first_at + 16 + name_len;
        }
    }
    return result;
}

// What the cross-reference must show for each 512-byte block of `file`.
struct expected_block {
    QString tag;
    int64_t sequence = 0;
    QString owner;
    int64_t next = 0, next2 = 0, parent = 0;
};
std::vector<expected_block> expected_xref(const QByteArray& file, bool unicode) {
    std::vector<expected_block> rows(static_cast<std::size_t>(file.size() / 512));
    QString last_tag;
    int64_t seq = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int64_t at = int64_t(i) * 512;
        expected_block& row = rows[i];
        const QString tag = tag_at(file, at);
        row.tag = known_tag(tag) ? tag : QString();
        if (row.tag == u"NOD*")
            seq = 0;
        if (!row.tag.isEmpty())
            last_tag = row.tag;
        if (last_tag == u"NOD*")
            row.sequence = ++seq;
        if (row.tag == u"DAT*" || row.tag == u"FRE*") {
            row.next = link_block(file, at, 4);
        } else if (row.tag == u"NOD*") {
            row.next = link_block(file, at, 4);
            row.parent = link_block(file, at, 8);
            row.next2 = link_block(file, at, 12);
        } else if (row.tag == u"TRL*") {
            row.next2 = link_block(file, at, 4);
        }
        // A block without an owner shows its owner id 0 as the drop-down
        // finds no name for it.
        row.owner = !row.tag.isEmpty() && row.tag != u"DAT*" ? row.tag : QStringLiteral("0");
    }
    // Each entry owns the blocks of its chain.
    for (const auto& entry : entries_in(file, unicode)) {
        std::vector<bool> seen(rows.size() + 1, false);
        for (int64_t b = entry.first / 512 + 1;
             entry.first > 0 && b >= 1 && b <= int64_t(rows.size()) && !seen[std::size_t(b)];
             b = rows[std::size_t(b - 1)].next) {
            seen[std::size_t(b)] = true;
            rows[std::size_t(b - 1)].owner = entry.name;
        }
    }
    return rows;
}

// The first `rows` rows of `list` (no more than `expected` holds): each block
// by its number, with its tag and its owner's name.
void expect_first_blocks(udw_pbl_blocks& list, const std::vector<expected_block>& expected,
                         int32_t rows) {
    for (int32_t row = 1; row <= rows && row <= int32_t(expected.size()); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("blockid")), row);
        EXPECT_EQ(list.GetItemString(row, QStringLiteral("blocktype")),
                  expected[std::size_t(row - 1)].tag);
        EXPECT_EQ(list.store().shown_text(row, QStringLiteral("objectid")),
                  expected[std::size_t(row - 1)].owner);
    }
}

// ---- the harness ----

class w_s_library_blocks_test : public test::library_view_harness {
protected:
    w_s_library_blocks_test() { register_block_view_openers(true); }
    ~w_s_library_blocks_test() override {
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }

    // Opens the library view on `path`, then from its row 1 the view behind
    // `item` with the menu opened by mouse (or, with `keyboard`, by Shift+F10
    // and the item's key): the sheet that opened.
    template <class Sheet>
    Sheet* open_from_library(const QString& path, const QString& item, bool keyboard = false,
                             Qt::Key key = Qt::Key_X) {
        w_s_library_dump* library = open(path);
        if (library == nullptr)
            return nullptr;
        udw_pbl_dump& list = *library->dw_lib_blocks;
        if (keyboard) {
            list.SetRow(1);
            list.setFocus();
            QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return nullptr;
            // The item's key: it runs a unique item at once, and moves
            // between items that share it, where Return runs the one reached.
            for (int press = 0; press < 4 && QApplication::activePopupWidget() == menu; ++press) {
                QTest::keyClick(menu, key);
                if (QApplication::activePopupWidget() == menu && menu->activeAction() != nullptr &&
                    menu->activeAction()->text() == item)
                    QTest::keyClick(menu, Qt::Key_Return);
            }
            settle();
        } else {
            choose(list, 1, item);
        }
        return qobject_cast<Sheet*>(frame->get_active_sheet());
    }

    // Right click at `at` in the list: the menu that opened.
    static QMenu* right_click_at(udw_pbl_blocks& list, QPoint at) {
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, at);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    static QMenu* right_click_row(udw_pbl_blocks& list, int32_t row) {
        return right_click_at(list, list.painted_rect(QStringLiteral("blocktype"), row).center());
    }
    // Chooses `text` in the menu opened over `row`; lets the command run.
    static void choose_on(udw_pbl_blocks& list, int32_t row, const QString& text) {
        QMenu* menu = right_click_row(list, row);
        ASSERT_NE(menu, nullptr) << "no context menu over row " << row;
        QAction* chosen = action(menu, text);
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        ASSERT_TRUE(chosen->isEnabled()) << text.toStdString();
        chosen->trigger();
        menu->close();
        settle();
    }
    // The first row of `list` whose `column` shows `value`.
    static int32_t row_with(udw_pbl_blocks& list, const QString& column, const QString& value) {
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            if (list.GetItemString(row, column) == value)
                return row;
        return 0;
    }

    QString copy_fixture(const QString& name) {
        const auto fixture = test::fixture_path(QStringLiteral("libraries/") + name);
        if (!fixture)
            return {};
        const QString path = env.path(name);
        QFile::remove(path);
        if (!QFile::copy(*fixture, path))
            return {};
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

library_writer small_library(library_form form = library_form::ansi) {
    library_writer writer(form);
    writer.add_entry({QStringLiteral("w_main.srw"),
                      source_data(form, QStringLiteral("forward\r\nend forward\r\n")),
                      QStringLiteral("Main"), 1330716950});
    writer.add_entry(
        {QStringLiteral("d_long.srd"), QByteArray(3 * 502 + 17, 'd'), QString(), 1330716950});
    return writer;
}

}  // namespace

TEST_F(w_s_library_blocks_test, the_cross_reference_of_a_real_library_shows_its_blocks) {
    struct Case {
        const char* file;
        bool unicode;
        bool keyboard;
    };
    const Case cases[] = {{"test_app.pbl", false, false}, {"webservice_sendmail.pbl", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = copy_fixture(QString::fromLatin1(c.file));
        if (path.isEmpty())
            GTEST_SKIP() << "shared fixtures absent";
        auto* sheet = open_from_library<w_s_library_xref>(path, QStringLiteral("&XRef..."),
                                                          c.keyboard, Qt::Key_X);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->windowTitle(), path);
        udw_pbl_blocks& list = *sheet->dw_lib;
        EXPECT_EQ(list.DataObject(), "dw_lib_xref_block");

        const QByteArray file = test::read_all(path);
        const auto expected = expected_xref(file, c.unicode);
        ASSERT_EQ(list.RowCount(), int32_t(expected.size()));
        int owned = 0;
        for (int32_t row = 1; row <= list.RowCount(); ++row) {
            const expected_block& e = expected[std::size_t(row - 1)];
            SCOPED_TRACE(row);
            ASSERT_EQ(list.store().GetItemNumber(row, QStringLiteral("blockid")), row);
            ASSERT_EQ(list.GetItemString(row, QStringLiteral("blocktype")), e.tag);
            ASSERT_EQ(list.store().GetItemNumber(row, QStringLiteral("sequence")), e.sequence);
            ASSERT_EQ(list.store().GetItemNumber(row, QStringLiteral("nextblock")), e.next);
            ASSERT_EQ(list.store().GetItemNumber(row, QStringLiteral("nextblock2")), e.next2);
            ASSERT_EQ(list.store().GetItemNumber(row, QStringLiteral("parentblock")), e.parent);
            // The owner column shows the owner's name, not its id.
            ASSERT_EQ(list.store().shown_text(row, QStringLiteral("objectid")), e.owner);
            owned += e.owner != u"0" && e.tag == u"DAT*" ? 1 : 0;
        }
        EXPECT_GT(owned, 10);
        EXPECT_TRUE(env.dialogs.messages.empty());
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(w_s_library_blocks_test, the_node_list_follows_the_tree_in_the_file) {
    struct Case {
        const char* file;
        bool unicode;
        bool keyboard;
    };
    const Case cases[] = {{"pfewnsrv.pbl", true, false}, {"test_app.pbl", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = copy_fixture(QString::fromLatin1(c.file));
        if (path.isEmpty())
            GTEST_SKIP() << "shared fixtures absent";
        auto* sheet = open_from_library<w_s_library_xnod>(path, QStringLiteral("X&NOD*..."),
                                                          c.keyboard, Qt::Key_N);
        ASSERT_NE(sheet, nullptr);
        udw_pbl_blocks& list = *sheet->dw_lib;
        EXPECT_EQ(list.DataObject(), "dw_lib_xnod_block");

        // The walk, done here: a node, its left subtree, its right subtree,
        // from the root in the third (Unicode: fourth) block.
        const QByteArray file = test::read_all(path);
        std::vector<int64_t> order;
        std::vector<int64_t> stack{c.unicode ? 1536 : 1024};
        while (!stack.empty()) {
            const int64_t at = stack.back();
            stack.pop_back();
            if (at < 1 || at + 512 > file.size() || tag_at(file, at) != u"NOD*" ||
                std::count(order.begin(), order.end(), at) != 0)
                continue;
            order.push_back(at);
            stack.push_back(u32_at(file, at + 12));
            stack.push_back(u32_at(file, at + 4));
        }
        ASSERT_EQ(list.RowCount(), int32_t(order.size()));
        for (int32_t row = 1; row <= list.RowCount(); ++row) {
            const int64_t at = order[std::size_t(row - 1)];
            SCOPED_TRACE(at);
            EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("nodeoffset")), at);
            EXPECT_EQ(list.GetItemString(row, QStringLiteral("blocktype")), "NOD*");
            EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("offset_left")),
                      u32_at(file, at + 4));
            EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("offset_parent")),
                      u32_at(file, at + 8));
            EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("offset_right")),
                      u32_at(file, at + 12));
            EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("spaceleft")),
                      u16_at(file, at + 16));
            EXPECT_EQ(list.store().GetItemNumber(row, QStringLiteral("ent_count")),
                      u16_at(file, at + 20));
        }
        EXPECT_TRUE(env.dialogs.messages.empty());
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(w_s_library_blocks_test, a_negative_node_link_shows_as_the_node_holds_it_in_both_lists) {
    // The root node's links hold -512 and -1, which name no byte of the file:
    // the cross-reference shows them as the node list does, not as blocks.
    library_writer writer = small_library();
    writer.set_node_link(0, node_link::left, -512);
    writer.set_node_link(0, node_link::right, -1);
    library_layout layout;
    const QString path = write(QStringLiteral("negative.pbl"), writer.build(&layout));
    const int32_t root_block = int32_t(layout.root_node / 512) + 1;

    auto* xref = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(xref, nullptr);
    settle();
    udw_pbl_blocks& blocks = *xref->dw_lib;
    const int32_t root_row =
        row_with(blocks, QStringLiteral("blockid"), QString::number(root_block));
    ASSERT_GT(root_row, 0);
    ASSERT_EQ(blocks.GetItemString(root_row, QStringLiteral("blocktype")), "NOD*");
    EXPECT_EQ(blocks.painted_text(QStringLiteral("nextblock"), root_row), "-512");
    EXPECT_EQ(blocks.painted_text(QStringLiteral("nextblock2"), root_row), "-1");

    auto* xnod = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_NE(xnod, nullptr);
    settle();
    udw_pbl_blocks& nodes = *xnod->dw_lib;
    const int32_t node_row =
        row_with(nodes, QStringLiteral("nodeoffset"), QString::number(layout.root_node));
    ASSERT_GT(node_row, 0);
    EXPECT_EQ(nodes.painted_text(QStringLiteral("offset_left"), node_row), "-512");
    EXPECT_EQ(nodes.painted_text(QStringLiteral("offset_right"), node_row), "-1");
}

TEST_F(w_s_library_blocks_test, a_node_block_past_2_gib_is_listed_at_its_offset) {
    const QString path = env.path(QStringLiteral("far.pbl"));
    if (!test::sparse_files_supported(QFileInfo(path).absolutePath()))
        GTEST_SKIP() << "the temporary folder's file system keeps no holes";
    // Twelve entries, three to a node: node 1, the root's left child with a
    // child of its own, lies at 2.5 GiB (A0000000) of a sparse file.
    library_writer writer;
    for (int i = 0; i < 12; ++i)
        writer.add_entry({QStringLiteral("w_%1.srw").arg(i, 2, 10, QLatin1Char('0')), "data"});
    writer.set_entries_per_node(3).set_node_at(1, 0xA0000000);
    library_layout layout;
    ASSERT_TRUE(writer.write_file(path, &layout));
    ASSERT_EQ(layout.nodes.size(), 4u);

    auto* xnod = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_NE(xnod, nullptr);
    settle();
    udw_pbl_blocks& nodes = *xnod->dw_lib;
    EXPECT_EQ(nodes.RowCount(), 4);
    const int32_t far_row = row_with(nodes, QStringLiteral("nodeoffset"), "2684354560");
    ASSERT_GT(far_row, 0);
    EXPECT_EQ(nodes.painted_text(QStringLiteral("nodeoffset"), far_row), "2684354560");
    const int32_t root_row =
        row_with(nodes, QStringLiteral("nodeoffset"), QString::number(layout.root_node));
    ASSERT_GT(root_row, 0);
    EXPECT_EQ(nodes.painted_text(QStringLiteral("offset_left"), root_row), "2684354560");
    const int32_t child_row =
        row_with(nodes, QStringLiteral("nodeoffset"), QString::number(layout.nodes[2].offset));
    ASSERT_GT(child_row, 0);
    EXPECT_EQ(nodes.painted_text(QStringLiteral("offset_parent"), child_row), "2684354560");
    EXPECT_TRUE(env.dialogs.messages.empty());  // a sound library
    frame->mdi_1()->closeAllSubWindows();
    settle();
    EXPECT_TRUE(QFile::remove(path));
}

TEST_F(w_s_library_blocks_test, block_ids_of_eight_digits_and_the_widest_show_whole) {
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    // The definition's width first; then, after the column was dragged
    // narrow, the width that sheet stored.
    for (const bool stored_narrow : {false, true}) {
        SCOPED_TRACE(stored_narrow ? "stored narrow" : "definition");
        auto* sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        udw_pbl_blocks& list = *sheet->dw_lib;
        // A block id lies at (id - 1) * 512: 8 digits from 5 GB, and the
        // largest 32-bit number.
        for (const int64_t id :
             {int64_t{10'000'000}, int64_t{99'999'999}, int64_t{2'147'483'647}}) {
            const QString text = QString::number(id);
            SCOPED_TRACE(text.toStdString());
            ASSERT_EQ(list.store().SetItem(1, QStringLiteral("blockid"), dw_value(id)), 1);
            ASSERT_EQ(list.painted_text(QStringLiteral("blockid"), 1), text);
            // The text as painted, in the font it is painted in, ends inside
            // its cell.
            test::recording_paint_device device;
            list.viewport()->render(&device);
            const auto placed = std::find_if(device.placed().begin(), device.placed().end(),
                                             [&](const auto& p) { return p.text == text; });
            ASSERT_NE(placed, device.placed().end());
            const QRect cell = list.painted_rect(QStringLiteral("blockid"), 1);
            EXPECT_GE(placed->x, cell.left());
            EXPECT_LE(placed->x + QFontMetricsF(placed->font).horizontalAdvance(text),
                      cell.left() + cell.width())
                << "cell " << cell.left() << " + " << cell.width();
        }
        if (!stored_narrow) {
            // Narrow as the header "BlockID": the drag the user may have made.
            const QRect header = list.painted_rect(QStringLiteral("blockid_t"), 0);
            const QPoint edge(header.right(), header.center().y());
            const QPoint narrow(header.left() + header.width() / 3, edge.y());
            QTest::mousePress(list.viewport(), Qt::LeftButton, {}, edge);
            QTest::mouseMove(list.viewport(), narrow + QPoint(10, 0));
            QTest::mouseMove(list.viewport(), narrow);
            QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, narrow);
            ASSERT_LT(list.painted_rect(QStringLiteral("blockid"), 1).width(), header.width());
        }
        close(sheet);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_blocks_test, the_pb_version_and_the_owner_names_show_whole_at_first_look) {
    // An owner whose name is far longer than the Objectid column's width in
    // the definition, and entries of PowerBuilder 12.5: a compiled window
    // (version code 333) and a DataWindow source of release 12.5.
    const QString owner = QStringLiteral("n_cst_pfc_application_manager_service.sru");
    library_writer writer(library_form::ansi);
    writer.add_entry(
        {owner, source_data(library_form::ansi, QString(900, u'x')), QString(), 1330716950});
    writer.add_entry(
        {QStringLiteral("w_frame.win"), compiled_class_data(333, 16517, 0, 0), QString(), 0});
    writer.add_entry({QStringLiteral("d_orders.srd"),
                      datawindow_source_data(library_form::ansi, QStringLiteral("12.5")), QString(),
                      0});
    const QString path = write(QStringLiteral("wide.pbl"), writer.build());
    // An owner whose Arabic name reads only shaped, and is far narrower so
    // than set letter by letter; shaped, still wider than the column.
    const QString arabic_owner =
        QStringLiteral(u"سلسلة_بيانات_المكتبة_الرئيسية_للتطبيق_العام_").repeated(3);
    library_writer arabic_writer(library_form::unicode);
    arabic_writer.add_entry({arabic_owner, source_data(library_form::unicode, QString(900, u'x')),
                             QString(), 1330716950});
    const QString arabic_path = write(QStringLiteral("arabic.pbl"), arabic_writer.build());

    struct Case {
        const char* what;
        std::function<udw_base*()> open;
        const char* section;  // where the sheet keeps the list's widths
        const char* key;
        QString column;
        QString text;  // the text of one of its rows
        int definition_width;
    };
    const Case cases[] = {
        {"library list",
         [&]() -> udw_base* {
             w_s_library_dump* sheet = open(path);
             return sheet == nullptr ? nullptr : sheet->dw_lib_blocks;
         },
         "w_s_library_dump", "dw_lib_blocks_grid_layout", QStringLiteral("pbversion"),
         QStringLiteral("PB 12.5"), 187},
        {"cross-reference",
         [&]() -> udw_base* {
             auto* sheet = w_s_library_xref::open_sheet(*frame, path);
             settle();
             return sheet == nullptr ? nullptr : sheet->dw_lib;
         },
         "w_s_library_xref", "dw_lib_grid_layout", QStringLiteral("objectid"), owner, 229},
        {"cross-reference of an Arabic owner",
         [&]() -> udw_base* {
             auto* sheet = w_s_library_xref::open_sheet(*frame, arabic_path);
             settle();
             return sheet == nullptr ? nullptr : sheet->dw_lib;
         },
         // Wider than the widest width the user stores here.
         "w_s_library_xref", "dw_lib_grid_layout", QStringLiteral("objectid"), arabic_owner, 2400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto store_width = [&](int width) {
            env.app().gnv_app->uf_setprofilestring(QString::fromLatin1(c.section),
                                                   QString::fromLatin1(c.key),
                                                   c.column + QStringLiteral(" %1 ").arg(width));
        };
        // Nothing stored; the definition's width stored, as a run that showed
        // the text cut left it; a wide width the user set.
        for (const int stored : {0, c.definition_width, 2400}) {
            SCOPED_TRACE(stored);
            if (stored > 0)
                store_width(stored);
            udw_base* list = c.open();
            ASSERT_NE(list, nullptr);
            int32_t row = 1;
            while (row <= list->RowCount() && list->painted_text(c.column, row) != c.text)
                ++row;
            ASSERT_LE(row, list->RowCount());
            list->ScrollToRow(row);
            // The sheet is wide enough to show the whole cell: a page shows
            // only the letters within the window.
            QWidget* sheet_window = list;
            while (sheet_window != nullptr && qobject_cast<QMdiSubWindow*>(sheet_window) == nullptr)
                sheet_window = sheet_window->parentWidget();
            ASSERT_NE(sheet_window, nullptr);
            frame->resize(std::max(frame->width(), 1800), frame->height());
            sheet_window->resize(std::max(sheet_window->width(), 1600), sheet_window->height());
            settle();
            // The text as painted, in the font it is painted in, ends inside
            // its cell.
            test::recording_paint_device device;
            list->viewport()->render(&device);
            const auto placed = std::find_if(device.placed().begin(), device.placed().end(),
                                             [&](const auto& p) { return p.text == c.text; });
            ASSERT_NE(placed, device.placed().end());
            const double text_width = QFontMetricsF(placed->font).horizontalAdvance(c.text);
            const QRect cell = list->painted_rect(c.column, row);
            EXPECT_GE(cell.width(), text_width);
            EXPECT_GE(placed->x, cell.left());
            EXPECT_LE(placed->x + text_width, cell.left() + cell.width())
                << "cell " << cell.left() << " + " << cell.width();
            // A column fitted to the name is as wide as the name set as it is
            // drawn, not as its letters one by one.
            if (stored < 2400) {
                QFont letter_by_letter = placed->font;
                letter_by_letter.setStyleStrategy(QFont::PreferNoShaping);
                const double unshaped = QFontMetricsF(letter_by_letter).horizontalAdvance(c.text);
                if (c.text == arabic_owner) {
                    ASSERT_GT(unshaped, text_width + 20) << "the case is what it says";
                }
                if (unshaped > text_width + 20) {
                    EXPECT_LT(cell.width(), unshaped) << "the text " << text_width << " wide";
                }
            }
            if (stored > c.definition_width) {
                EXPECT_EQ(list->Describe(c.column + QStringLiteral(".width")),
                          QString::number(stored));
            }
            // Closing stores the widths; the next round stores its own.
            frame->mdi_1()->closeAllSubWindows();
            settle();
        }
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_blocks_test,
       an_owner_name_of_thousands_of_letters_leaves_the_next_columns_near) {
    // A node whose entry name runs to 3,000 characters, as a damaged node
    // may hold, beside an owner of an ordinary name.
    const QString long_name = QString(2996, u'n') + QStringLiteral(".srw");
    library_writer writer(library_form::ansi);
    writer.add_entry({long_name, source_data(library_form::ansi, QStringLiteral("x"))});
    writer.add_entry({QStringLiteral("w_main.srw"), source_data(library_form::ansi, "y")});
    const QString path = write(QStringLiteral("long.pbl"), writer.build());

    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    udw_pbl_blocks& list = *sheet->dw_lib;
    int32_t row = 1;
    while (row <= list.RowCount() &&
           list.painted_text(QStringLiteral("objectid"), row) != long_name)
        ++row;
    ASSERT_LE(row, list.RowCount());
    list.ScrollToRow(row);
    settle();
    const int shown = list.viewport()->width();
    // The owner column is no wider than the list shows at once (a pixel more
    // where the cell's edges round outwards) ...
    EXPECT_LE(list.painted_rect(QStringLiteral("objectid"), row).width(), shown + 1);
    // ... so that one page to the right, a click in the scroll bar's track
    // right of its handle, brings each column right of it into view.
    QScrollBar* bar = list.horizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect track_right = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                           QStyle::SC_ScrollBarAddPage, bar);
    ASSERT_FALSE(track_right.isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, track_right.center());
    settle();
    for (const QString& column : {QStringLiteral("nextblock"), QStringLiteral("nextblock2"),
                                  QStringLiteral("parentblock")}) {
        SCOPED_TRACE(column.toStdString());
        const QRect cell = list.painted_rect(column, row);
        EXPECT_GE(cell.left(), 0);
        EXPECT_LT(cell.left(), shown);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_blocks_test, a_reload_reads_the_file_again_with_each_owner_once) {
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
    menu_item* reload = frame->menu_id()->item(QStringLiteral("m_refresh"));
    ASSERT_NE(reload, nullptr);
    EXPECT_TRUE(reload->enabled());

    // One entry more on disk: each Reload of the frame shows the file as it
    // is, and lists every owner once: the four tags met and the entries.
    library_writer more = small_library();
    more.add_entry({QStringLiteral("n_more.sru"), source_data(library_form::ansi, "m"), QString(),
                    1330716950});
    const QByteArray bytes = more.build();
    write(QStringLiteral("two.pbl"), bytes);
    const auto expected = expected_xref(bytes, false);
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        list.setFocus();
        reload->clicked();
        settle();
        ASSERT_EQ(list.RowCount(), int32_t(expected.size()));
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            EXPECT_EQ(list.store().shown_text(row, QStringLiteral("objectid")),
                      expected[std::size_t(row - 1)].owner);
        // HDR*, FRE*, NOD* and three entries.
        EXPECT_EQ(list.idw_lib_xref_objectid.RowCount(), 6);
        dw_store* child = nullptr;
        ASSERT_EQ(list.GetChild(QStringLiteral("objectid"), child), 1);
        EXPECT_EQ(child->RowCount(), 6);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

// The rows hold what the load's block records said: the records go once the
// rows are made, before the rows are sorted, so that the load of a large
// library does not hold the records, the rows and the sort's room at once.
TEST_F(w_s_library_blocks_test, a_load_lets_go_of_its_block_records_once_its_rows_hold_them) {
    const QByteArray bytes = small_library().build();
    const QString path = write(QStringLiteral("two.pbl"), bytes);
    const auto expected = expected_xref(bytes, false);
    struct held {
        std::size_t blocks = 0, owners = 0;  // the records' room, whether used or not
    };
    std::optional<held> after_fill;
    udw_pbl_xref::set_filled_hook([&](const unv_library& library) {
        after_fill = held{library.xref_blocks().capacity(), library.xref_libentries().capacity()};
    });
    struct unhook {
        ~unhook() { udw_pbl_xref::set_filled_hook({}); }
    } unhooked;
    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
    ASSERT_EQ(list.RowCount(), int32_t(expected.size()));
    for (int32_t row = 1; row <= list.RowCount(); ++row)
        EXPECT_EQ(list.store().shown_text(row, QStringLiteral("objectid")),
                  expected[std::size_t(row - 1)].owner);
    // HDR*, FRE*, NOD* and the two entries.
    EXPECT_EQ(list.idw_lib_xref_objectid.RowCount(), 5);
    ASSERT_TRUE(after_fill.has_value());
    EXPECT_EQ(after_fill->blocks, 0u);
    EXPECT_EQ(after_fill->owners, 0u);
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_blocks_test, sort_and_widths_are_kept_per_sheet_class) {
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    udw_pbl_blocks& list = *sheet->dw_lib;
    ASSERT_EQ(list.Describe(QStringLiteral("blocktype.width")), "283");

    // A header click sorts by the block type; a drag widens its column.
    const QPoint type_header = list.painted_rect(QStringLiteral("blocktype_t"), 0).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, type_header);
    QStringList types;
    for (int32_t row = 1; row <= list.RowCount(); ++row)
        types << list.GetItemString(row, QStringLiteral("blocktype"));
    QStringList sorted_types = types;
    std::sort(sorted_types.begin(), sorted_types.end());
    EXPECT_EQ(types, sorted_types);
    const QString order = list.Describe(QStringLiteral("datawindow.table.sort"));
    EXPECT_TRUE(order.startsWith(QStringLiteral("blocktype"))) << order.toStdString();
    const QRect header = list.painted_rect(QStringLiteral("blocktype_t"), 0);
    const QPoint edge(header.right(), header.center().y());
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, edge);
    QTest::mouseMove(list.viewport(), edge + QPoint(20, 0));
    QTest::mouseMove(list.viewport(), edge + QPoint(40, 0));
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
    const QString width = list.Describe(QStringLiteral("blocktype.width"));
    EXPECT_GT(width.toInt(), 283 + 100);
    close(sheet);

    const QString ini = ini_text();
    EXPECT_TRUE(ini.contains(QStringLiteral("[w_s_library_xref]")));
    EXPECT_TRUE(ini.contains(QStringLiteral("dw_lib_sort_expr=") + order));
    EXPECT_TRUE(ini.contains(QStringLiteral("dw_lib_grid_layout=")));

    // The next cross-reference comes up so; a node list does not.
    sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    EXPECT_EQ(sheet->dw_lib->Describe(QStringLiteral("datawindow.table.sort")), order);
    EXPECT_EQ(sheet->dw_lib->Describe(QStringLiteral("blocktype.width")), width);
    QStringList again;
    for (int32_t row = 1; row <= sheet->dw_lib->RowCount(); ++row)
        again << sheet->dw_lib->GetItemString(row, QStringLiteral("blocktype"));
    EXPECT_EQ(again, sorted_types);
    auto* nodes = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_NE(nodes, nullptr);
    settle();
    EXPECT_NE(nodes->dw_lib->Describe(QStringLiteral("datawindow.table.sort")), order);
    EXPECT_EQ(nodes->dw_lib->Describe(QStringLiteral("blocktype.width")), "311");
}

TEST_F(w_s_library_blocks_test, cells_are_read_only_and_no_drop_down_opens) {
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    udw_pbl_blocks& list = *sheet->dw_lib;
    const QByteArray before = test::read_all(path);
    const QString owner = list.store().shown_text(1, QStringLiteral("objectid"));
    for (const char* column : {"blockid", "blocktype", "sequence", "objectid", "nextblock",
                               "nextblock2", "parentblock"}) {
        SCOPED_TRACE(column);
        const QPoint cell = list.painted_rect(QString::fromLatin1(column), 1).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, cell);
        QTest::keyClicks(&list, QStringLiteral("77"));
        QTest::keyClick(&list, Qt::Key_F4);
        QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        settle();
    }
    EXPECT_EQ(list.store().GetItemNumber(1, QStringLiteral("blockid")), 1);
    EXPECT_EQ(list.store().shown_text(1, QStringLiteral("objectid")), owner);
    EXPECT_EQ(test::read_all(path), before);
}

TEST_F(w_s_library_blocks_test, export_saves_what_the_tag_in_the_file_starts) {
    // An executable with the library behind a stub, free blocks and a trailer.
    library_writer writer = small_library();
    writer.set_executable(pe_stub(2048));
    library_layout layout;
    const QByteArray bytes = writer.build(&layout);
    const QString path = write(QStringLiteral("app.exe"), bytes);
    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    udw_pbl_blocks& list = *sheet->dw_lib;
    ASSERT_GE(layout.trailer, 0);
    ASSERT_FALSE(layout.bitmap_blocks.empty());

    struct Case {
        const char* what;
        int64_t offset;
        QByteArray saved;
    };
    const auto& chain = layout.entries[1].blocks;  // d_long.srd, no comment
    const Case cases[] = {
        // A data chain: the payloads in chain order, the entry's data.
        {"chain", chain[0], QByteArray(3 * 502 + 17, 'd')},
        // From its second block on: what follows in the chain.
        {"chain tail", chain[1], QByteArray(2 * 502 + 17, 'd')},
        // A node: the whole 3,072 bytes; any other tag: its 512 bytes.
        {"node", layout.root_node, bytes.mid(layout.root_node, 3072)},
        {"header", layout.library_start, bytes.mid(layout.library_start, 512)},
        {"free-block map", layout.bitmap_blocks[0], bytes.mid(layout.bitmap_blocks[0], 512)},
        {"trailer", layout.trailer, bytes.mid(layout.trailer, 512)},
        {"stub", 512, bytes.mid(512, 512)},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.offset % 512, 0);
        const int64_t blockid = c.offset / 512 + 1;
        const int32_t row = row_with(list, QStringLiteral("blockid"), QString::number(blockid));
        ASSERT_GT(row, 0);
        const QString target = env.path(QStringLiteral("saved_%1.raw").arg(++n));
        env.dialogs.answer_save(target);
        const auto requests = env.dialogs.file_requests.size();
        choose_on(list, row, QStringLiteral("E&xport Object..."));
        ASSERT_EQ(env.dialogs.file_requests.size(), requests + 1);
        EXPECT_EQ(QFileInfo(env.dialogs.file_requests.back().request.path).fileName(),
                  QStringLiteral("Start_at_block_%1.raw").arg(blockid));
        EXPECT_EQ(test::read_all(target), c.saved);
        EXPECT_EQ(list.window()->focusWidget(), &list);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_blocks_test, export_from_a_node_row_saves_the_node) {
    const QByteArray bytes = small_library().build();
    const QString path = write(QStringLiteral("two.pbl"), bytes);
    auto* sheet = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    udw_pbl_blocks& list = *sheet->dw_lib;
    ASSERT_EQ(list.RowCount(), 1);
    const QString target = env.path(QStringLiteral("node.raw"));
    env.dialogs.answer_save(target);
    choose_on(list, 1, QStringLiteral("E&xport Object..."));
    ASSERT_EQ(env.dialogs.file_requests.size(), 1u);
    EXPECT_EQ(QFileInfo(env.dialogs.file_requests[0].request.path).fileName(),
              "Start_at_block_1024.raw");
    EXPECT_EQ(test::read_all(target), bytes.mid(1024, 3072));
}

TEST_F(w_s_library_blocks_test, a_chain_that_cannot_be_read_is_said_and_nothing_saved) {
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        const char* words;
    };
    const Case cases[] = {
        {"loop", [](library_writer& w) { w.loop_chain(QStringLiteral("d_long.srd"), 2, 1); },
         "links back to a block read before"},
        {"past the end",
         [](library_writer& w) { w.set_chain_link(QStringLiteral("d_long.srd"), 1, 0x7FFFFE00); },
         "links past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library();
        c.damage(writer);
        library_layout layout;
        const QString path = write(QStringLiteral("bad.pbl"), writer.build(&layout));
        env.dialogs.messages.clear();
        env.dialogs.file_requests.clear();
        auto* sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        udw_pbl_blocks& list = *sheet->dw_lib;
        // The damaged library is said once when the list is read, with what
        // the list may lack.
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::exclamation);
        EXPECT_TRUE(env.dialogs.messages[0].text.contains(QString::fromLatin1(c.words)));
        EXPECT_TRUE(env.dialogs.messages[0].text.contains(
            QStringLiteral("The library is damaged: the list may be incomplete (")));

        const int64_t first = layout.entries[1].blocks[0];
        const int32_t row =
            row_with(list, QStringLiteral("blockid"), QString::number(first / 512 + 1));
        ASSERT_GT(row, 0);
        env.dialogs.answer_save(env.path(QStringLiteral("never.raw")));
        choose_on(list, row, QStringLiteral("E&xport Object..."));
        EXPECT_TRUE(env.dialogs.file_requests.empty());
        EXPECT_FALSE(QFile::exists(env.path(QStringLiteral("never.raw"))));
        ASSERT_EQ(env.dialogs.messages.size(), 2u);
        const auto& said = env.dialogs.messages[1];
        EXPECT_EQ(said.icon, msg_icon::stop_sign);
        EXPECT_TRUE(said.text.contains(path));
        EXPECT_TRUE(said.text.contains(QStringLiteral("block %1").arg(first / 512 + 1)));
        EXPECT_TRUE(said.text.contains(QString::fromLatin1(c.words)));
        // The export builds no list: nothing of one is said.
        EXPECT_TRUE(said.text.contains(QStringLiteral("The library is damaged (")))
            << said.text.toStdString();
        EXPECT_FALSE(said.text.contains(QStringLiteral("list"))) << said.text.toStdString();
        EXPECT_EQ(list.window()->focusWidget(), &list);
        env.dialogs.file_requests.clear();
        close(sheet);
    }
}

TEST_F(w_s_library_blocks_test, below_the_last_row_the_menu_has_no_block_actions) {
    // The small library's blocks, and the nodes of one with one entry a node.
    const QString two = write(QStringLiteral("two.pbl"), small_library().build());
    library_writer writer = small_library();
    writer.add_entry({QStringLiteral("n_third.sru"), source_data(library_form::ansi, "n")});
    writer.set_entries_per_node(1);
    const QString three = write(QStringLiteral("three.pbl"), writer.build());
    for (const bool nodes : {false, true}) {
        SCOPED_TRACE(nodes ? "nodes" : "cross-reference");
        const QString& path = nodes ? three : two;
        w_s_library_blocks* sheet =
            nodes ? static_cast<w_s_library_blocks*>(w_s_library_xnod::open_sheet(*frame, path))
                  : w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        udw_pbl_blocks& list = *sheet->dw_lib;
        list.SetRow(1);
        const QRect last = list.painted_rect(QStringLiteral("blocktype"), list.RowCount());
        const QPoint below(last.center().x(), list.viewport()->height() - 3);
        ASSERT_GT(below.y(), last.bottom()) << "the rows fill the list";

        QMenu* menu = right_click_at(list, below);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(list.GetRow(), 1);
        const std::map<QString, bool> states = {{QStringLiteral("&Sort..."), true},
                                                {QStringLiteral("&Filter..."), true},
                                                {QStringLiteral("E&xport Object..."), false},
                                                {QStringLiteral("&Dump Block..."), false},
                                                {QStringLiteral("Ver. Control &Info..."), true},
                                                {QStringLiteral("Export and &Run..."), false},
                                                {QStringLiteral("&View Source..."), false},
                                                {QStringLiteral("&XRef..."), false},
                                                {QStringLiteral("X&NOD*..."), false},
                                                {QStringLiteral("D&ump Object..."), false},
                                                {QStringLiteral("&Generate PBG..."), false}};
        for (const auto& [text, enabled] : states) {
            QAction* item = action(menu, text);
            ASSERT_NE(item, nullptr) << text.toStdString();
            EXPECT_EQ(item->isEnabled(), enabled) << text.toStdString();
        }
        menu->close();
        settle();

        // Over a row they are back, and the row is current.
        menu = right_click_row(list, 2);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(list.GetRow(), 2);
        EXPECT_TRUE(action(menu, QStringLiteral("E&xport Object..."))->isEnabled());
        EXPECT_TRUE(action(menu, QStringLiteral("&Dump Block..."))->isEnabled());
        menu->close();
        settle();

        // The Menu key and Shift+F10 open it under the current cell.
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
              std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
            list.setFocus();
            QTest::keyClick(&list, key, modifiers);
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            const QRect cell = list.painted_rect(list.GetColumnName(), 2);
            EXPECT_EQ(popup->pos(), list.viewport()->mapToGlobal(cell.bottomLeft()));
            EXPECT_TRUE(action(popup, QStringLiteral("&Dump Block..."))->isEnabled());
            popup->close();
            settle();
        }
        close(sheet);
    }
}

TEST_F(w_s_library_blocks_test, each_list_class_has_its_own_menu_while_a_list_lives) {
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    auto* xref = w_s_library_xref::open_sheet(*frame, path);
    auto* second = w_s_library_xref::open_sheet(*frame, path);
    auto* xnod = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_TRUE(xref && second && xnod);
    settle();
    ASSERT_NE(udw_pbl_xref::im_popup, nullptr);
    ASSERT_NE(udw_pbl_xnod::im_popup, nullptr);
    EXPECT_NE(static_cast<void*>(udw_pbl_xref::im_popup.get()),
              static_cast<void*>(udw_pbl_xnod::im_popup.get()));

    // One cross-reference closed: the other's menu still opens; both closed:
    // the node list's still does.
    close(xref);
    QMenu* menu = right_click_row(*second->dw_lib, 1);
    ASSERT_NE(menu, nullptr);
    menu->close();
    settle();
    close(second);
    EXPECT_EQ(udw_pbl_xref::im_popup, nullptr);
    menu = right_click_row(*xnod->dw_lib, 1);
    ASSERT_NE(menu, nullptr);
    menu->close();
    settle();
}

TEST_F(w_s_library_blocks_test, dump_block_asks_for_the_rows_block_with_the_list) {
    test::recording_openers recorded;
    register_block_view_openers(true);
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());

    auto* xref = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(xref, nullptr);
    settle();
    // Block 7 lies at 3,072; block 1 at 0.
    for (const int32_t block : {7, 1}) {
        const int32_t row =
            row_with(*xref->dw_lib, QStringLiteral("blockid"), QString::number(block));
        ASSERT_GT(row, 0);
        choose_on(*xref->dw_lib, row, QStringLiteral("&Dump Block..."));
    }
    auto* xnod = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_NE(xnod, nullptr);
    settle();
    choose_on(*xnod->dw_lib, 1, QStringLiteral("&Dump Block..."));
    EXPECT_EQ(recorded.opened, (QStringList{QStringLiteral("dump_block %1 3072").arg(path),
                                            QStringLiteral("dump_block %1 0").arg(path),
                                            QStringLiteral("dump_block %1 1024").arg(path)}));
}

TEST_F(w_s_library_blocks_test, the_requests_carry_the_asking_list_and_a_64_bit_offset) {
    std::vector<dump_block_request> asked;
    sheet_openers::set_request<dump_block_request>(
        [&asked](w_lib_frame&, const dump_block_request& request) { asked.push_back(request); });
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    auto* xref = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(xref, nullptr);
    settle();
    // A row of a block past 4 GiB, as a file of that size would list it.
    udw_pbl_blocks& list = *xref->dw_lib;
    ASSERT_EQ(list.store().SetItem(1, QStringLiteral("blockid"), dw_value(int64_t{8'388'608})), 1);
    choose_on(list, 1, QStringLiteral("&Dump Block..."));
    sheet_openers::set_request<dump_block_request>(nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].offset, int64_t{8'388'607} * 512);
    EXPECT_EQ(asked[0].requester, static_cast<block_dump_owner*>(&list));
    EXPECT_EQ(asked[0].path, path);
}

TEST_F(w_s_library_blocks_test, version_control_info_is_for_pbl_files) {
    const QByteArray bytes = small_library().build();
    struct Case {
        const char* name;
        bool sheet;
    };
    const Case cases[] = {{"app.PBL", true}, {"app.pbd", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), bytes);
        env.dialogs.messages.clear();
        auto* xref = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(xref, nullptr);
        settle();
        choose_on(*xref->dw_lib, 1, QStringLiteral("Ver. Control &Info..."));
        if (c.sheet) {
            EXPECT_NE(qobject_cast<w_s_library_object_info*>(frame->get_active_sheet()), nullptr);
        } else {
            EXPECT_EQ(frame->get_active_sheet(), xref);
            ASSERT_EQ(env.dialogs.messages.size(), 1u);
            EXPECT_EQ(env.dialogs.messages[0].title, "Object Info");
        }
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(w_s_library_blocks_test, a_file_without_a_library_or_gone_is_said_and_the_list_cleared) {
    const QString notes = write(QStringLiteral("notes.pbl"), QByteArray(4096, 'x'));
    const QString lib = write(QStringLiteral("two.pbl"), small_library().build());
    for (const bool nodes : {false, true}) {
        SCOPED_TRACE(nodes ? "nodes" : "cross-reference");
        const auto open_on = [&](const QString& path) -> w_s_library_blocks* {
            if (nodes)
                return w_s_library_xnod::open_sheet(*frame, path);
            return w_s_library_xref::open_sheet(*frame, path);
        };
        env.dialogs.messages.clear();
        w_s_library_blocks* sheet = open_on(notes);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_EQ(sheet->windowTitle(), notes);
        EXPECT_EQ(sheet->dw_lib->RowCount(), 0);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
        EXPECT_TRUE(env.dialogs.messages[0].text.contains(notes));
        EXPECT_TRUE(
            env.dialogs.messages[0].text.contains(QStringLiteral("holds no PowerBuilder library")));

        // A library whose file is gone before Reload.
        const QString gone = env.path(QStringLiteral("gone.pbl"));
        ASSERT_TRUE(QFile::copy(lib, gone));
        sheet = open_on(gone);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_GT(sheet->dw_lib->RowCount(), 0);
        ASSERT_TRUE(QFile::remove(gone));
        sheet->dw_lib->setFocus();
        ASSERT_EQ(trigger_event(sheet->dw_lib, "ue_reload"), 1);
        settle();
        EXPECT_EQ(sheet->dw_lib->RowCount(), 0);
        ASSERT_EQ(env.dialogs.messages.size(), 2u);
        EXPECT_TRUE(env.dialogs.messages[1].text.contains(gone));
        EXPECT_TRUE(env.dialogs.messages[1].text.contains(QStringLiteral("does not exist")));
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(w_s_library_blocks_test, a_library_that_cannot_be_read_is_said_with_the_systems_reason) {
    // The file without read permission stops root too: the test runs bound
    // by the file modes.
    if (!test::file_modes_bind_process())
        GTEST_SKIP() << test::file_modes_unbound;
    const QString lib = write(QStringLiteral("locked.pbl"), small_library().build());
    ASSERT_TRUE(QFile::setPermissions(lib, QFileDevice::WriteOwner));
    struct Case {
        QString path;
        int error;  // what the system says about it
    };
    // A name that takes the library for a folder on its way.
    const Case cases[] = {{lib + QStringLiteral("/inner.pbl"), ENOTDIR}, {lib, EACCES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        env.dialogs.messages.clear();
        w_s_library_blocks* sheet = w_s_library_xref::open_sheet(*frame, c.path);
        ASSERT_NE(sheet, nullptr);
        settle();
        EXPECT_EQ(sheet->dw_lib->RowCount(), 0);
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, QStringLiteral("Library"));
        EXPECT_EQ(env.dialogs.messages[0].text,
                  c.path + QStringLiteral("\r\ncannot be read: %1.")
                               .arg(QString::fromLocal8Bit(std::strerror(c.error))));
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
    QFile::setPermissions(lib, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

namespace {

using test::turn_until;

// The progress over `list` once it shows, with its text; null when it does
// not show within a few seconds.
QFrame* shown_progress(udw_pbl_blocks& list, QString& text) {
    auto* progress = list.findChild<QFrame*>(QStringLiteral("load_progress"));
    if (progress == nullptr || !turn_until([&] { return progress->isVisible(); }))
        return nullptr;
    if (auto* label = progress->findChild<QLabel*>(QStringLiteral("load_progress_text")))
        text = label->text();
    return progress;
}

}  // namespace

TEST_F(w_s_library_blocks_test, a_long_cross_reference_walk_shows_progress_and_stops) {
    // A small library with a hole behind it up to 6 GiB: the cross-reference
    // reads its 12,582,912 blocks, which takes far more than a second.
    const QString path = env.path(QStringLiteral("large.pbl"));
    if (!test::sparse_files_supported(QFileInfo(path).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    test::write_all(path, small_library().build());
    ASSERT_TRUE(QFile::resize(path, int64_t{6} << 30));
    frame->show();

    // How the walk is stopped: the progress's Cancel, or the frame closed,
    // which ends the program at once.
    enum class stop { cancel, close_frame };
    for (const stop how : {stop::cancel, stop::close_frame}) {
        SCOPED_TRACE(how == stop::cancel ? "Cancel" : "frame closed");
        env.dialogs.messages.clear();
        QPointer<w_s_library_blocks> sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_FALSE(sheet.isNull());
        ASSERT_TRUE(sheet->dw_lib->loading()) << "the open waited for the walk";
        QString text;
        QFrame* progress = shown_progress(*sheet->dw_lib, text);
        ASSERT_NE(progress, nullptr) << "no progress during the walk";
        EXPECT_EQ(text,
                  "Reading the blocks of " + QDir::toNativeSeparators(path) + ": every block");
        // It keeps no window from the user.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QElapsedTimer stopping;
        stopping.start();
        if (how == stop::cancel) {
            auto* button =
                progress->findChild<QPushButton*>(QStringLiteral("load_progress_cancel"));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(progress->isVisible());
            // The walk stops within a moment, and the list takes nothing.
            ASSERT_TRUE(turn_until([&] { return !sheet->dw_lib->loading(); }));
            EXPECT_LT(stopping.elapsed(), 5'000);
            EXPECT_EQ(sheet->dw_lib->RowCount(), 0);
            // The sheet says that its list is not the file's whole story ...
            EXPECT_EQ(sheet->windowTitle(), path + " (cancelled: the list is incomplete)");
            EXPECT_TRUE(env.dialogs.messages.empty());
            // ... until a Reload reads the file to its end.
            ASSERT_TRUE(QFile::resize(path, small_library().build().size()));
            sheet->dw_lib->setFocus();
            ASSERT_EQ(trigger_event(sheet->dw_lib, "ue_reload"), 1);
            settle();
            EXPECT_GT(sheet->dw_lib->RowCount(), 0);
            EXPECT_EQ(sheet->windowTitle(), path);
            ASSERT_TRUE(QFile::resize(path, int64_t{6} << 30));
            frame->mdi_1()->closeAllSubWindows();
            settle();
        } else {
            // The frame closes while the walk runs: its sheet goes with it.
            frame->close();
            EXPECT_FALSE(frame->isVisible());
            EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
            settle();
            EXPECT_TRUE(env.dialogs.messages.empty());
        }
        EXPECT_EQ(frame->wf_getsheetcount(), 0);
        EXPECT_EQ(udw_library_list::loads_under_way(), 0);
    }
    QFile::remove(path);
}

TEST_F(w_s_library_blocks_test, the_node_list_reads_off_the_window_s_thread_and_closes_at_once) {
    // The node walk of a crafted tree of tens of thousands of node blocks
    // takes seconds: it runs as the other lists' loads do, and the sheet
    // answers meanwhile. The read is held on its thread until the sheet has
    // closed.
    const QString path = write(QStringLiteral("nodes.pbl"), small_library().build());
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    test::held_reads held;
    QPointer<w_s_library_blocks> sheet = w_s_library_xnod::open_sheet(*frame, path);
    ASSERT_FALSE(sheet.isNull());
    EXPECT_TRUE(sheet->dw_lib->loading()) << "the open waited for the walk";
    ASSERT_TRUE(held.wait_held());
    EXPECT_NE(*held.held_on(), std::this_thread::get_id())
        << "the nodes were read on the window's thread";
    QString text;
    QFrame* progress = shown_progress(*sheet->dw_lib, text);
    EXPECT_NE(progress, nullptr);
    EXPECT_EQ(text, "Reading the node blocks of " + QDir::toNativeSeparators(path));
    // Ctrl+W, as it arrives from the keyboard, closes the sheet at once.
    sheet->dw_lib->setFocus();
    QCoreApplication::postEvent(sheet->dw_lib,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier));
    EXPECT_TRUE(turn_until([&] { return sheet.isNull(); })) << "the sheet stayed while it loaded";
    held.release();
    settle();
    EXPECT_TRUE(env.dialogs.messages.empty());
    EXPECT_EQ(frame->wf_getsheetcount(), 0);
}

// The rows are made off the window's thread once the walk has ended, while
// the progress says so. A Cancel pressed then closes the progress at once,
// though the making goes on, and ends the reload as a Cancel during the walk
// does: nothing listed, the sheet's title saying that the list is
// incomplete, and no message. The frame closed then ends the program at once.
TEST_F(w_s_library_blocks_test,
       a_cancel_while_the_rows_are_made_off_the_window_thread_ends_the_reload_as_cancelled) {
    // Empty blocks behind the library up to 2 MiB: the walk tells how far it
    // is (every megabyte), so that the progress has a bar to show.
    QByteArray bytes = small_library().build();
    bytes.append(QByteArray((int64_t{2} << 20) - bytes.size(), '\0'));
    const QString path = write(QStringLiteral("held.pbl"), bytes);
    const auto expected = expected_xref(bytes, false);
    frame->show();

    // Each reload is held where its rows are made, after the walk and before
    // the list shows them, until the test has seen the progress say so and
    // done what the case says.
    enum class stop { none, cancel, close_frame };
    const std::pair<stop, const char*> cases[] = {
        {stop::none, "let go"}, {stop::cancel, "Cancel"}, {stop::close_frame, "frame closed"}};
    for (const auto& [how, name] : cases) {
        SCOPED_TRACE(name);
        env.dialogs.messages.clear();
        test::job_gate made(&udw_pbl_xref::set_rows_made_hook);
        QPointer<w_s_library_blocks> sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_FALSE(sheet.isNull());
        QString text;
        QFrame* progress = shown_progress(*sheet->dw_lib, text);
        ASSERT_NE(progress, nullptr);
        // The job held where its rows are made: what follows acts there, not
        // while the rows are still being made, which a Cancel would cut short.
        EXPECT_TRUE(turn_until([&] { return made.reached(); })) << "the rows were never made";
        // Past the walk, the progress says what it waits for.
        EXPECT_TRUE(turn_until([&] {
            text = progress->findChild<QLabel*>(QStringLiteral("load_progress_text"))->text();
            return text == u"Making the rows...";
        })) << text.toStdString();
        if (how == stop::cancel) {
            QTest::mouseClick(
                progress->findChild<QPushButton*>(QStringLiteral("load_progress_cancel")),
                Qt::LeftButton);
            EXPECT_FALSE(progress->isVisible()) << "the progress stayed while the rows were made";
        } else if (how == stop::close_frame) {
            frame->close();
            EXPECT_FALSE(frame->isVisible()) << "the frame waited for the rows";
        }
        made.release();
        settle();
        const std::optional<std::thread::id> made_on = made.held_on();
        ASSERT_TRUE(made_on.has_value());
        EXPECT_NE(*made_on, std::this_thread::get_id())
            << "the rows were made on the window's thread";
        // A stopped reload says nothing.
        EXPECT_TRUE(env.dialogs.messages.empty());
        if (how == stop::close_frame) {
            EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
            EXPECT_EQ(frame->wf_getsheetcount(), 0);
            continue;
        }
        ASSERT_FALSE(sheet.isNull());
        auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
        EXPECT_FALSE(list.loading());
        if (how == stop::cancel) {
            // As a Cancel during the walk: nothing listed, and the sheet says
            // that its list is not the file's whole story ...
            EXPECT_EQ(list.RowCount(), 0);
            EXPECT_EQ(list.idw_lib_xref_objectid.RowCount(), 0);
            EXPECT_EQ(sheet->windowTitle(), path + " (cancelled: the list is incomplete)");
            // ... until a Reload reads the file to its end.
            list.setFocus();
            ASSERT_EQ(trigger_event(&list, "ue_reload"), 1);
            settle();
        }
        EXPECT_EQ(sheet->windowTitle(), path);
        ASSERT_EQ(list.RowCount(), int32_t(expected.size()));
        expect_first_blocks(list, expected, list.RowCount());
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

// A Cancel given as the load ends, while its progress still shows over the
// list, is a Cancel: a click on the progress's Cancel, Esc on the list, or
// Tab to the Cancel and Space, each arriving right behind the job's news
// that it has ended. The list then takes no row, and the sheet says that it
// is incomplete.
TEST_F(w_s_library_blocks_test, a_cancel_given_as_the_load_ends_is_honoured) {
    const QString path = write(QStringLiteral("ending.pbl"), small_library().build());
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const auto post_key = [](QWidget* to, int key) {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
    };
    const auto post_click = [](QWidget* on) {
        const QPointF at = QRectF(on->rect()).center();
        const QPointF global = on->mapToGlobal(at);
        QCoreApplication::postEvent(
            on, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(
            on, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier));
    };
    enum class way { click, escape, tab_space };
    const std::pair<way, const char*> cases[] = {
        {way::click, "a click on Cancel"}, {way::escape, "Esc"}, {way::tab_space, "Tab, Space"}};
    for (const auto& [how, name] : cases) {
        SCOPED_TRACE(name);
        env.dialogs.messages.clear();
        // The read is held until the progress shows.
        test::held_reads held;
        QPointer<w_s_library_blocks> sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_FALSE(sheet.isNull());
        auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
        QString text;
        QFrame* progress = shown_progress(list, text);
        ASSERT_NE(progress, nullptr);
        auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("load_progress_cancel"));
        ASSERT_NE(cancel, nullptr);
        if (how == way::tab_space) {
            list.setFocus();
            ASSERT_TRUE(turn_until([&] { return list.hasFocus(); }));
        }
        // The job runs to its end while the window's thread waits: its news
        // that it ended comes first, the user's input right behind it.
        held.release();
        ASSERT_TRUE(test::jobs_ended_without_a_turn());
        ASSERT_TRUE(progress->isVisible());
        switch (how) {
            case way::click:
                post_click(cancel);
                break;
            case way::escape:
                post_key(&list, Qt::Key_Escape);
                break;
            case way::tab_space:
                post_key(&list, Qt::Key_Tab);
                post_key(cancel, Qt::Key_Space);
                break;
        }
        ASSERT_TRUE(turn_until([&] { return !list.loading(); }));
        settle();
        EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(list.RowCount(), 0) << "the list filled after the Cancel";
        EXPECT_EQ(list.idw_lib_xref_objectid.RowCount(), 0);
        EXPECT_EQ(sheet->windowTitle(), path + " (cancelled: the list is incomplete)");
        EXPECT_TRUE(env.dialogs.messages.empty());
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

// A header click given after the load's job has sorted the rows, and before
// the window takes them, gives the rows shown the clicked order, in the
// cross-reference as in the node list: neither shows the old order under the
// new header.
TEST_F(w_s_library_blocks_test, a_header_click_after_the_job_sorted_orders_the_rows_shown) {
    // Two entries a node: node blocks enough for their order to show.
    library_writer writer = small_library();
    for (int i = 0; i < 6; ++i)
        writer.add_entry({QStringLiteral("n_%1.sru").arg(i), "data"});
    writer.set_entries_per_node(2);
    const QString path = write(QStringLiteral("nodes.pbl"), writer.build());
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    const auto numbers = [](udw_pbl_blocks& list, const QString& column) {
        std::vector<double> values;
        for (int32_t row = 1; row <= list.RowCount(); ++row)
            values.push_back(list.store().GetItemNumber(row, column));
        return values;
    };
    struct Case {
        const char* name;
        bool nodes;  // else the cross-reference
        QString column;
    };
    const Case cases[] = {
        {"the cross-reference", false, QStringLiteral("blockid")},
        {"the node list", true, QStringLiteral("nodeoffset")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w_s_library_blocks* sheet = nullptr;
        if (c.nodes)
            sheet = w_s_library_xnod::open_sheet(*frame, path);
        else
            sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        udw_pbl_blocks& list = *sheet->dw_lib;
        // The rows rising, as the list shows them before the reload.
        ASSERT_EQ(list.SetSort(c.column + " A"), 1);
        ASSERT_EQ(list.Sort(), 1);
        const std::vector<double> rising = numbers(list, c.column);
        ASSERT_GE(rising.size(), 3u);
        ASSERT_TRUE(std::is_sorted(rising.begin(), rising.end()));
        ASSERT_EQ(std::adjacent_find(rising.begin(), rising.end()), rising.end());
        const QPoint header = list.painted_rect(c.column + "_t", 0).center();
        // F5, the job held once it has sorted the rows, the click posted, and
        // the job let go to its end before the window's thread turns again:
        // the click waits in the queue, ahead of the job's news.
        test::job_gate gate(&udw_library_list::set_sorted_hook, 1);
        list.setFocus();
        ASSERT_TRUE(turn_until([&] { return list.hasFocus(); }));
        QTest::keyClick(&list, Qt::Key_F5);
        ASSERT_TRUE(turn_until([&] { return gate.reached(); }));
        ASSERT_TRUE(list.loading());
        test::post_click(list.viewport(), header);
        gate.release();
        EXPECT_TRUE(test::jobs_ended_without_a_turn());
        settle();
        EXPECT_FALSE(list.loading());
        EXPECT_EQ(list.Describe(QStringLiteral("datawindow.table.sort")), c.column + " D");
        EXPECT_EQ(numbers(list, c.column), std::vector<double>(rising.rbegin(), rising.rend()));
        close(sheet);
    }
}

// What a list's first load works out of every row for the window is worked
// out on the load's thread: neither the window's take nor its first paint
// reads the rows whole. The cross-reference's drop-down of owners, indexed by
// their ids and measured for the names the column is fitted to (a million
// owners take seconds); the object list's versions, one row of each, which
// its version column is fitted to (a million entries take a second), whether
// the load sorts its rows or leaves them as the walk gave them, the order of
// a new sheet.
TEST_F(w_s_library_blocks_test, a_first_load_reads_no_rows_whole_on_the_window_s_thread) {
    const QByteArray bytes = small_library().build();
    const QString path = write(QStringLiteral("owners.pbl"), bytes);
    frame->show();
    struct Case {
        const char* name;
        QString saved_order;  // the object list's, as a closed sheet left it
        bool xref;            // else the object list
    };
    const Case cases[] = {
        {"the cross-reference", QString(), true},
        {"the object list in no order", QString(), false},
        {"the object list by name", QStringLiteral("objectname A"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.app().gnv_app->uf_setprofilestring(QStringLiteral("w_s_library_dump"),
                                               QStringLiteral("dw_lib_blocks_sort_expr"),
                                               c.saved_order);
        std::mutex mutex;
        std::vector<std::thread::id> reads;
        dw_store::set_read_whole_hook([&] {
            const std::lock_guard lock(mutex);
            reads.push_back(std::this_thread::get_id());
        });
        udw_base* list = nullptr;
        if (c.xref) {
            w_s_library_blocks* sheet = w_s_library_xref::open_sheet(*frame, path);
            ASSERT_NE(sheet, nullptr);
            list = sheet->dw_lib;
        } else {
            frame->wf_openfile(path);
            auto* sheet = qobject_cast<w_s_library_dump*>(frame->get_active_sheet());
            ASSERT_NE(sheet, nullptr);
            list = sheet->dw_lib_blocks;
        }
        auto* loading = qobject_cast<udw_library_list*>(list);
        ASSERT_NE(loading, nullptr);
        ASSERT_TRUE(turn_until([&] { return !loading->loading(); }));
        // The rows painted, each owner or version by its name.
        ASSERT_TRUE(turn_until([&] { return list->last_paint().painted_rows > 0; }));
        if (c.xref) {
            const auto expected = expected_xref(bytes, false);
            ASSERT_EQ(list->RowCount(), int32_t(expected.size()));
            expect_first_blocks(static_cast<udw_pbl_blocks&>(*list), expected, list->RowCount());
        } else {
            ASSERT_GT(list->RowCount(), 0);
            EXPECT_EQ(list->Describe(QStringLiteral("datawindow.table.sort")),
                      c.saved_order.isEmpty() ? QStringLiteral("?") : c.saved_order);
        }
        dw_store::set_read_whole_hook({});
        {
            const std::lock_guard lock(mutex);
            EXPECT_FALSE(reads.empty()) << "the rows were never read for the window";
            EXPECT_EQ(std::count(reads.begin(), reads.end(), std::this_thread::get_id()), 0)
                << "the rows were read whole on the window's thread";
        }
        frame->mdi_1()->closeAllSubWindows();
        settle();
    }
}

TEST_F(w_s_library_blocks_test,
       without_a_thread_to_be_had_the_rows_are_made_on_the_windows_thread) {
    const QByteArray bytes = small_library().build();
    const QString path = write(QStringLiteral("here.pbl"), bytes);
    const auto expected = expected_xref(bytes, false);
    std::optional<std::thread::id> made_on;
    QPointer<w_s_library_blocks> sheet;
    {
        test::no_new_threads none;
        bool refused = false;
        try {
            std::thread([] {}).join();
        } catch (const std::system_error&) {
            refused = true;
        }
        if (!none.holds() || !refused)
            GTEST_SKIP() << "threads cannot be kept from starting here";
        udw_pbl_xref::set_rows_made_hook([&made_on] { made_on = std::this_thread::get_id(); });
        // Without a thread the load runs within the open. The list is
        // painted once threads can be had again: the raster engine hands its
        // fills to a pool of threads and waits for them.
        sheet = w_s_library_xref::open_sheet(*frame, path);
        udw_pbl_xref::set_rows_made_hook({});
    }
    ASSERT_FALSE(sheet.isNull());
    settle();
    EXPECT_EQ(made_on, std::this_thread::get_id());
    EXPECT_EQ(sheet->windowTitle(), path);
    EXPECT_TRUE(env.dialogs.messages.empty());
    udw_pbl_blocks& list = *sheet->dw_lib;
    ASSERT_EQ(list.RowCount(), int32_t(expected.size()));
    for (int32_t row = 1; row <= list.RowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list.GetItemString(row, QStringLiteral("blocktype")),
                  expected[std::size_t(row - 1)].tag);
        EXPECT_EQ(list.store().shown_text(row, QStringLiteral("objectid")),
                  expected[std::size_t(row - 1)].owner);
    }
}

TEST_F(w_s_library_blocks_test, a_damaged_library_lists_its_whole_blocks_and_says_so) {
    // A loop in a chain, in a library appended to an executable (trailer
    // block at the end) and in one with a partial last block. The block that
    // links back is full, so that the loop is the chain's only fault.
    struct Case {
        const char* name;
        bool executable;
    };
    const Case cases[] = {{"app.exe", true}, {"tail.pbl", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        library_writer writer = small_library();
        if (c.executable)
            writer.set_executable(pe_stub(1024));
        else
            writer.set_trailing_bytes(QByteArray(100, 't'));
        writer.loop_chain(QStringLiteral("d_long.srd"), 2, 1);
        library_layout layout;
        const QByteArray bytes = writer.build(&layout);
        const QString path = write(QString::fromLatin1(c.name), bytes);
        env.dialogs.messages.clear();

        auto* sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        udw_pbl_blocks& list = *sheet->dw_lib;
        const auto expected = expected_xref(bytes, false);
        ASSERT_EQ(list.RowCount(), int32_t(bytes.size() / 512));
        for (int32_t row = 1; row <= list.RowCount(); ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(list.GetItemString(row, QStringLiteral("blocktype")),
                      expected[std::size_t(row - 1)].tag);
            EXPECT_EQ(list.store().shown_text(row, QStringLiteral("objectid")),
                      expected[std::size_t(row - 1)].owner);
        }
        if (c.executable) {
            ASSERT_EQ(bytes.size() % 512, 0);
            const int32_t trailer = int32_t(layout.trailer / 512 + 1);
            EXPECT_EQ(list.GetItemString(trailer, QStringLiteral("blocktype")), "TRL*");
            EXPECT_EQ(list.store().GetItemNumber(trailer, QStringLiteral("nextblock2")),
                      layout.library_start / 512 + 1);
        } else {
            EXPECT_EQ(bytes.size() % 512, 100);
        }
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const auto& said = env.dialogs.messages[0];
        EXPECT_EQ(said.icon, msg_icon::exclamation);
        EXPECT_TRUE(said.text.contains(path));
        EXPECT_TRUE(said.text.contains(QStringLiteral("links back to a block read before")));
        EXPECT_TRUE(said.text.contains(
            QString::number(layout.entries[1].blocks[2], 16).rightJustified(8, u'0'),
            Qt::CaseInsensitive));
        close(sheet);
    }
}

TEST_F(w_s_library_blocks_test, each_list_tells_the_damage_its_own_walk_meets_once) {
    const auto damaged = test::damaged_list_text;
    enum class list_kind { xref, xnod };
    struct Case {
        const char* what;
        const char* name;
        list_kind list;
        std::function<void(library_writer&)> damage;
        std::function<QString(const library_layout&)> words;
        int32_t rows;  // 0: as many as the file has whole blocks
    };
    // The root's links and its first record overwritten with zeros: the tree
    // ends at the root, whose count of two has no record.
    const auto overwrite_root = [](library_writer& w) {
        w.patch([](const library_layout& l) { return l.nodes[0].offset + 4; },
                QByteArray(12, '\0'));
        w.patch([](const library_layout& l) { return l.nodes[0].records[0]; },
                QByteArray(64, '\0'));
    };
    const auto root_words = [&](const library_layout& l) {
        return damaged("node block", l.nodes[0].offset,
                       "counts an entry that does not begin with its tag");
    };
    // One entry a node, the second node laid behind everything else and the
    // file cut inside it, behind its first block.
    const auto cut_in_node = [](library_writer& w) {
        w.set_entries_per_node(1);
        w.set_node_at(1, w.layout().file_size);
        w.truncate_to(w.layout().nodes[1].offset + 1000);
    };
    // The used length of block `block` of d_long.srd's chain overwritten.
    const auto used_in_long = [](std::size_t block, QByteArray used) {
        return [=](library_writer& w) {
            w.patch([=](const library_layout& l) { return l.entries[1].blocks[block] + 8; }, used);
        };
    };
    const auto in_long = [&](std::size_t block, const char* met) {
        return [=](const library_layout& l) {
            return damaged("data block", l.entries[1].blocks[block], met);
        };
    };
    // The root's last record, d_long.srd's, with its name length set to two
    // characters; or its count lowered to one and its second record lost.
    const auto name_cut = [](library_writer& w) {
        w.set_entry_field(QStringLiteral("d_long.srd"), entry_field::name_length, 2);
    };
    const auto name_words = [&](const library_layout& l) {
        return damaged("node block", l.nodes[0].offset,
                       "holds a name that does not end at its stated length");
    };
    const auto count_lowered = [](library_writer& w) {
        w.patch([](const library_layout& l) { return l.nodes[0].offset + 20; },
                QByteArray("\x01\x00", 2));
        w.set_entry_tag(QStringLiteral("d_long.srd"), "ENT?");
    };
    const auto count_words = [&](const library_layout& l) {
        return damaged("node block", l.nodes[0].offset,
                       "ends its entries before the end its free byte count states");
    };
    // The root's left link to d_long.srd's third data block, or into the
    // middle of the root itself: named by what stands there.
    const auto left_to = [](std::function<int64_t(const library_layout&)> target) {
        return [=](library_writer& w) {
            w.set_node_link(0, node_link::left, static_cast<int32_t>(target(w.layout())));
        };
    };
    const auto data_block = [](const library_layout& l) { return l.entries[1].blocks[2]; };
    const auto root_middle = [](const library_layout& l) { return l.root_node + 1024; };
    const Case cases[] = {
        {"node list, a left link to a data block", "data.pbl", list_kind::xnod, left_to(data_block),
         [&](const library_layout& l) {
             return damaged("data block", data_block(l), "is linked as a node block");
         },
         1},
        {"cross-reference, a left link into the middle of the root", "middle.pbl", list_kind::xref,
         left_to(root_middle),
         [&](const library_layout& l) {
             return damaged("middle of a node block", root_middle(l), "is linked as a node block");
         },
         0},
        {"node list, a name cut by its length", "name.pbl", list_kind::xnod, name_cut, name_words,
         1},
        {"cross-reference, a name cut by its length", "name.pbl", list_kind::xref, name_cut,
         name_words, 0},
        {"node list, a count lowered and a record lost", "count.pbl", list_kind::xnod,
         count_lowered, count_words, 1},
        {"cross-reference, a count lowered and a record lost", "count.pbl", list_kind::xref,
         count_lowered, count_words, 0},
        {"node list, overwritten node", "over.pbl", list_kind::xnod, overwrite_root, root_words, 1},
        {"cross-reference, overwritten node", "over.pbl", list_kind::xref, overwrite_root,
         root_words, 0},
        // z_bad.srw's first block links into the middle of d_long.srd's chain.
        {"cross-reference, chains that meet", "shared.pbl", list_kind::xref,
         [](library_writer& w) {
             w.add_entry({QStringLiteral("z_bad.srw"), source_data(library_form::ansi, "z")});
             w.set_chain_link(QStringLiteral("z_bad.srw"), 0,
                              static_cast<int32_t>(w.layout().entries[1].blocks[1]));
             // A full first block and a size past it, so that nothing but the
             // way into d_long.srd's chain is at fault.
             w.patch([](const library_layout& l) { return l.entries[2].blocks[0] + 8; },
                     QByteArray("\xF6\x01", 2));
             w.set_entry_field(QStringLiteral("z_bad.srw"), entry_field::size, 4000);
         },
         [&](const library_layout& l) {
             return damaged("data block", l.entries[1].blocks[1],
                            "is named by the chains of two entries");
         },
         0},
        {"cross-reference, a PBD cut inside a node", "cut.pbd", list_kind::xref, cut_in_node,
         [&](const library_layout& l) {
             return damaged("node block", l.nodes[1].offset, "cannot be read whole");
         },
         0},
        // What the entry actions refuse in d_long.srd's chain of 502, 502,
        // 502 and 17 bytes, in their words.
        {"cross-reference, a middle block of 0 bytes", "zero.pbl", list_kind::xref,
         used_in_long(1, QByteArray(2, '\0')),
         in_long(1, "links on with less than a full block of data"), 0},
        {"cross-reference, a middle block of -1 bytes", "minus.pbl", list_kind::xref,
         used_in_long(1, QByteArray("\xFF\xFF", 2)), in_long(1, "states a length it does not hold"),
         0},
        {"cross-reference, a middle block of 300 bytes", "short.pbl", list_kind::xref,
         used_in_long(1, QByteArray("\x2C\x01", 2)),
         in_long(1, "links on with less than a full block of data"), 0},
        {"cross-reference, a chain longer than its entry's size", "long.pbl", list_kind::xref,
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("d_long.srd"), entry_field::size, 1000);
         },
         in_long(1, "takes its entry's chain past the entry's size"), 0},
        {"cross-reference, a chain shorter than its entry's size", "shorter.pbl", list_kind::xref,
         [](library_writer& w) {
             w.set_entry_field(QStringLiteral("d_long.srd"), entry_field::size, 1600);
         },
         in_long(3, "ends its entry's chain short of the entry's size"), 0},
        {"cross-reference, a block that lost its tag", "tag.pbl", list_kind::xref,
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[1].blocks[2]; }, "XXXX");
         },
         in_long(2, "does not begin with its tag"), 0},
        // Cuts the open tells: d_long.srd's chain is the file's last.
        {"cross-reference, a PBD cut inside a data block", "data.pbd", list_kind::xref,
         [](library_writer& w) { w.truncate_to(w.layout().entries[1].blocks[2] + 100); },
         in_long(2, "cannot be read whole"), 0},
        {"cross-reference, a cut before a node the root links to", "root.pbd", list_kind::xref,
         [](library_writer& w) {
             w.set_entries_per_node(1);
             w.set_node_at(1, w.layout().file_size);
             w.truncate_to(w.layout().nodes[1].offset);
         },
         [&](const library_layout& l) {
             return damaged("node block", l.nodes[0].offset, "links past the end of the file");
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library();
        c.damage(writer);
        library_layout layout;
        const QByteArray bytes = writer.build(&layout);
        const QString path = write(QString::fromLatin1(c.name), bytes);
        env.dialogs.messages.clear();
        w_s_library_blocks* sheet = nullptr;
        if (c.list == list_kind::xref)
            sheet = w_s_library_xref::open_sheet(*frame, path);
        else
            sheet = w_s_library_xnod::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        // The load may end after the open: its message tells when.
        const QDeadlineTimer deadline(60'000);
        while (env.dialogs.messages.empty() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        settle();
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const auto& said = env.dialogs.messages[0];
        EXPECT_EQ(said.icon, msg_icon::exclamation);
        EXPECT_EQ(said.text, path + QStringLiteral("\r\n") + c.words(layout));
        EXPECT_EQ(sheet->dw_lib->RowCount(), c.rows > 0 ? c.rows : int32_t(bytes.size() / 512));
        close(sheet);
    }
}

TEST_F(w_s_library_blocks_test, the_cross_reference_says_what_it_cannot_show_and_no_more) {
    // An executable whose library starts 1,000 bytes in, off the blocks the
    // cross-reference counts from the file's start: the list cannot show its
    // tags and owners, and says why, naming the file and where the library
    // starts. A library whose node block was moved, its old copy left
    // behind where the tree no longer reaches it, is sound: the chain both
    // copies name is one entry's, and nothing is said.
    struct Case {
        const char* what;
        const char* name;
        std::function<void(library_writer&)> change;
        bool off_grid;
    };
    const Case cases[] = {
        {"off the grid", "app.exe", [](library_writer& w) { w.set_executable(pe_stub(1000)); },
         true},
        {"a moved node's old copy", "moved.pbl",
         [](library_writer& w) {
             w.set_entries_per_node(1);
             library_layout l;
             const QByteArray before = w.build(&l);
             const int64_t old_node = l.nodes[0].left != 0 ? l.nodes[0].left : l.nodes[0].right;
             ASSERT_NE(old_node, 0);
             w.set_trailing_bytes(before.mid(old_node, 6 * 512));
             w.set_node_link(0, l.nodes[0].left != 0 ? node_link::left : node_link::right,
                             static_cast<int32_t>(l.file_size));
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        library_writer writer = small_library();
        c.change(writer);
        library_layout layout;
        const QString path = write(QString::fromLatin1(c.name), writer.build(&layout));
        env.dialogs.messages.clear();
        w_s_library_blocks* sheet = w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        // The rows come with the load's end, and its messages in the same turn.
        ASSERT_TRUE(test::turn_until([&] { return sheet->dw_lib->RowCount() > 0; }));
        settle();
        if (!c.off_grid) {
            EXPECT_TRUE(env.dialogs.messages.empty());
        } else {
            ASSERT_EQ(env.dialogs.messages.size(), 1u);
            EXPECT_EQ(
                env.dialogs.messages[0].text,
                path + QStringLiteral("\r\nholds its library from offset 0x%1 (%2), off the "
                                      "512-byte blocks the cross-reference lists from the "
                                      "file's start: the library's blocks are not among them, "
                                      "and they show none of its tags or owners.")
                           .arg(QString::number(layout.library_start, 16)
                                    .toUpper()
                                    .rightJustified(8, u'0'),
                                QLocale(QLocale::English, QLocale::UnitedStates)
                                    .toString(qlonglong{layout.library_start})));
        }
        close(sheet);
    }
}

TEST_F(w_s_library_blocks_test, reload_serves_the_list_again_when_its_block_dump_was_active) {
    frame->show();
    ASSERT_TRUE(test::make_active(*frame));
    menu_item* reload = frame->menu_id()->item(QStringLiteral("m_refresh"));
    menu_item* data = frame->menu_id()->item(QStringLiteral("m_data"));
    ASSERT_TRUE(reload && data);
    auto* toolbar = frame->findChild<QToolBar*>(QStringLiteral("toolbar"));
    ASSERT_NE(toolbar, nullptr);
    QWidget* button = toolbar->widgetForAction(reload->toolbar_action());
    ASSERT_NE(button, nullptr);

    // How the user asks for a reload once back in the list.
    enum class by { f5, menu_by_mouse, menu_by_keys, toolbar };
    const auto ask = [&](by how) {
        switch (how) {
            case by::f5:
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
                break;
            case by::menu_by_mouse:
            case by::menu_by_keys: {
                if (how == by::menu_by_mouse) {
                    QMenuBar* bar = frame->menuBar();
                    QTest::mouseClick(bar, Qt::LeftButton, {},
                                      bar->actionGeometry(data->action()).center());
                } else {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
                }
                settle();
                auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                ASSERT_EQ(popup, data->menu());
                const QRect place = popup->actionGeometry(reload->action());
                ASSERT_TRUE(place.isValid());
                QTest::mouseClick(popup, Qt::LeftButton, {}, place.center());
                break;
            }
            case by::toolbar:
                QTest::mouseClick(button, Qt::LeftButton);
                break;
        }
        settle();
    };
    // Rows a list of each kind shows for a file: one a block, one a node block.
    const auto rows_for = [](const QByteArray& file, bool nodes) {
        int32_t rows = 0;
        for (qsizetype at = 0; at + 512 <= file.size(); at += 512)
            rows += !nodes || tag_at(file, at) == u"NOD*" ? 1 : 0;
        return rows;
    };

    for (const bool nodes : {false, true}) {
        SCOPED_TRACE(nodes ? "nodes" : "cross-reference");
        QStringList names = {QStringLiteral("w_main.srw"), QStringLiteral("d_long.srd")};
        const auto library_of = [&names] {
            library_writer writer;
            for (const QString& name : names)
                writer.add_entry({name, source_data(library_form::ansi, name), QString(), 0});
            writer.set_entries_per_node(1);
            return writer.build();
        };
        const QString path = write(QStringLiteral("grows.pbl"), library_of());
        w_s_library_blocks* sheet =
            nodes ? static_cast<w_s_library_blocks*>(w_s_library_xnod::open_sheet(*frame, path))
                  : w_s_library_xref::open_sheet(*frame, path);
        ASSERT_NE(sheet, nullptr);
        settle();
        udw_pbl_blocks& list = *sheet->dw_lib;
        ASSERT_TRUE(reload->enabled());

        for (const by how : {by::f5, by::menu_by_mouse, by::menu_by_keys, by::toolbar}) {
            SCOPED_TRACE(static_cast<int>(how));
            // The list's block dump window comes to the front and serves no
            // frame command while it is active.
            choose_on(list, 1, QStringLiteral("&Dump Block..."));
            ASSERT_FALSE(list.iw_blockdump.isNull());
            ASSERT_TRUE(test::make_active(*list.iw_blockdump));
            settle();
            EXPECT_FALSE(reload->enabled());

            // Back in the frame, on the same sheet: Reload serves the list.
            ASSERT_TRUE(test::make_active(*frame));
            settle();
            ASSERT_EQ(frame->get_active_sheet(), sheet);
            ASSERT_EQ(QApplication::focusWidget(), &list);
            EXPECT_TRUE(reload->enabled());
            EXPECT_TRUE(reload->action()->isEnabled());
            EXPECT_TRUE(button->isEnabled());

            names << QStringLiteral("n_more%1.sru").arg(names.size());
            const QByteArray bytes = library_of();
            write(QStringLiteral("grows.pbl"), bytes);
            ask(how);
            EXPECT_EQ(list.RowCount(), rows_for(bytes, nodes));
        }
        list.iw_blockdump->close();
        close(sheet);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

TEST_F(w_s_library_blocks_test, the_export_dialog_shows_its_proposal_under_a_filter_that_matches) {
    const QString path = write(QStringLiteral("two.pbl"), small_library().build());
    auto* sheet = w_s_library_xref::open_sheet(*frame, path);
    ASSERT_NE(sheet, nullptr);
    settle();
    udw_pbl_blocks& blocks = *sheet->dw_lib;
    const int32_t data_row = row_with(blocks, QStringLiteral("blocktype"), QStringLiteral("DAT*"));
    ASSERT_GT(data_row, 0);
    const QString raw = QStringLiteral("Start_at_block_%1.raw")
                            .arg(blocks.store().GetItemNumber(data_row, QStringLiteral("blockid")));
    w_s_library_dump* library = open(path);
    ASSERT_NE(library, nullptr);
    udw_pbl_dump& entries = *library->dw_lib_blocks;
    const int32_t entry_row =
        column(entries, QStringLiteral("objectname")).indexOf("w_main.srw") + 1;
    ASSERT_GT(entry_row, 0);

    // Qt's own save dialog, as the user sees it: what it proposes, the
    // filters it lists and the one it shows; then it is cancelled.
    struct seen_dialog {
        QString name;
        QStringList filters;
        QString selected;
    };
    const auto seen_by = [&](const std::function<void()>& export_object) {
        std::optional<seen_dialog> seen;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            seen = seen_dialog{name != nullptr ? name->text() : QString(), dialog->nameFilters(),
                               dialog->selectedNameFilter()};
            dialog->reject();
        });
        watch.start(10);
        set_dialog_service(nullptr);
        export_object();
        set_dialog_service(&env.dialogs);
        watch.stop();
        return seen;
    };
    // Export Object from the block list's menu opened with the Menu key.
    const auto by_menu_key = [&] {
        frame->mdi_1()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window_of(sheet)));
        blocks.SetRow(data_row);
        blocks.setFocus();
        QTest::keyClick(&blocks, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* chosen = action(menu, QStringLiteral("E&xport Object..."));
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
        menu->close();
        settle();
    };
    // The patterns of a Qt name filter ("All Files (*)") match the name.
    const auto shows = [](const QString& filter, const QString& name) {
        const auto inside = QRegularExpression(QStringLiteral("\\(([^)]*)\\)")).match(filter);
        if (!inside.hasMatch())
            return false;
        const QStringList patterns = inside.captured(1).split(u' ', Qt::SkipEmptyParts);
        return std::any_of(patterns.begin(), patterns.end(),
                           [&](const QString& p) { return QDir::match(p, name); });
    };

    struct Case {
        const char* what;
        std::function<void()> export_object;
        QString proposed;
        const char* selected;
    };
    const Case cases[] = {
        {"block, right click",
         [&] {
             frame->mdi_1()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window_of(sheet)));
             choose_on(blocks, data_row, QStringLiteral("E&xport Object..."));
         },
         raw, "All Files (*)"},
        {"block, Menu key", by_menu_key, raw, "All Files (*)"},
        // An entry's source keeps the object sources' entry.
        {"entry of the library list",
         [&] {
             frame->mdi_1()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window_of(library)));
             choose(entries, entry_row, QStringLiteral("E&xport Object..."));
         },
         QStringLiteral("w_main.srw"), "PB Object Sources (*.sr* *.SR*)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<seen_dialog> seen = seen_by(c.export_object);
        ASSERT_TRUE(seen.has_value()) << "no save dialog";
        EXPECT_EQ(seen->name.toStdString(), c.proposed.toStdString());
        // The object sources and all files, as ever; the dialog opens on the
        // first entry that shows the proposed name.
        EXPECT_EQ(seen->filters, (QStringList{QStringLiteral("PB Object Sources (*.sr* *.SR*)"),
                                              QStringLiteral("All Files (*)")}));
        EXPECT_TRUE(shows(seen->selected, c.proposed)) << seen->selected.toStdString();
        EXPECT_EQ(seen->selected.toStdString(), c.selected);
    }
    EXPECT_TRUE(env.dialogs.messages.empty());
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

// The cross-reference's memory for the test's length, the machine's own
// again after it, whatever the test's end.
class scoped_xref_budget {
public:
    explicit scoped_xref_budget(int64_t bytes) { udw_pbl_xref::set_memory_budget(bytes); }
    ~scoped_xref_budget() { udw_pbl_xref::set_memory_budget(0); }
    scoped_xref_budget(const scoped_xref_budget&) = delete;
    scoped_xref_budget& operator=(const scoped_xref_budget&) = delete;
};

QString thousands(int64_t n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong{n});
}

}  // namespace

TEST_F(w_s_library_blocks_test, blocks_past_what_memory_holds_are_told_and_the_first_are_listed) {
    // The list may hold 64 KiB: a block costs at least its record, so it
    // lists no more than that holds, and at least the first block. The
    // library is padded to 1 MiB, or lies at the start of a sparse file of
    // 64 GiB, whose length holds no more than its blocks do.
    constexpr int64_t budget = 64 << 10;
    const QByteArray library = small_library().build();
    QByteArray padded = library;
    padded.append(QByteArray((int64_t{1} << 20) - padded.size(), '\0'));
    struct Case {
        const char* name;
        QByteArray bytes;
        int64_t length;  // the file's length: the bytes, then a hole
    };
    const Case cases[] = {
        {"padded.pbl", padded, padded.size()},
        {"huge.pbl", library, int64_t{64} << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        if (c.length > c.bytes.size()) {
            if (!test::sparse_files_supported(QFileInfo(path).absolutePath()) ||
                !QFile::resize(path, c.length)) {
                QFile::remove(path);
                continue;  // the test folder keeps no sparse file of 64 GiB
            }
        }
        env.dialogs.messages.clear();
        QPointer<w_s_library_blocks> sheet;
        {
            const scoped_xref_budget small(budget);
            sheet = w_s_library_xref::open_sheet(*frame, path);
            ASSERT_FALSE(sheet.isNull());
            settle();
        }
        udw_pbl_blocks& list = *sheet->dw_lib;
        const int32_t rows = list.RowCount();
        EXPECT_GE(rows, 1);
        EXPECT_LE(int64_t{rows} * int64_t(sizeof(s_xref_block)), budget);
        // The first blocks, each as the file holds it.
        const auto expected = expected_xref(c.bytes, false);
        expect_first_blocks(list, expected, rows);
        // Said once, naming the file, how many blocks it has and how many
        // the list shows.
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        const auto& said = env.dialogs.messages[0];
        EXPECT_EQ(said.icon, msg_icon::exclamation);
        EXPECT_EQ(said.text, path + "\r\nhas " + thousands(c.length / 512) +
                                 " blocks, of which the cross-reference lists the first " +
                                 thousands(rows) + ": no more fit in memory.");
        EXPECT_EQ(sheet->windowTitle(), path);
        // The program goes on: with the machine's memory, a Reload lists
        // every block of the padded library.
        if (c.length == c.bytes.size()) {
            list.setFocus();
            ASSERT_EQ(trigger_event(&list, "ue_reload"), 1);
            settle();
            EXPECT_EQ(list.RowCount(), int32_t(c.length / 512));
            EXPECT_EQ(env.dialogs.messages.size(), 1u);
        }
        close(sheet);
        EXPECT_TRUE(QFile::remove(path));
    }
}

TEST_F(w_s_library_blocks_test, a_cross_reference_memory_cannot_hold_is_told_and_the_list_empty) {
    // Memory runs out where the rows are made, on the walk's thread: the
    // system had less to give than the list's share.
    const QByteArray bytes = small_library().build();
    const QString path = write(QStringLiteral("short.pbl"), bytes);
    udw_pbl_xref::set_rows_made_hook([] { throw std::bad_alloc(); });
    QPointer<w_s_library_blocks> sheet = w_s_library_xref::open_sheet(*frame, path);
    settle();
    udw_pbl_xref::set_rows_made_hook({});
    ASSERT_FALSE(sheet.isNull());
    settle();
    auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.idw_lib_xref_objectid.RowCount(), 0);
    EXPECT_FALSE(list.loading());
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].icon, msg_icon::stop_sign);
    EXPECT_EQ(env.dialogs.messages[0].text,
              path + "\r\ncannot be listed: there is not enough memory for its blocks.");
    // The program goes on, and a Reload lists the blocks.
    list.setFocus();
    ASSERT_EQ(trigger_event(&list, "ue_reload"), 1);
    settle();
    EXPECT_EQ(list.RowCount(), int32_t(bytes.size() / 512));
    EXPECT_EQ(env.dialogs.messages.size(), 1u);
    close(sheet);
}

}  // namespace tarnvik
