#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "base/text_codec.h"
#include "core/library_damage.h"
#include "dump_view_harness.h"
#include "menus/m_frame.h"
#include "runtime/datawindow/dw_store.h"
#include "runtime/menu_item.h"
#include "support/library_writer/library_writer.h"
#include "support/make_active.h"
#include "support/sparse_files.h"
#include "views/dump_panes.h"
#include "views/hexview_valueinfo.h"
#include "views/w_s_hexview.h"

namespace tarnvik {

namespace {

using test::hex_line;
using test::menu_by;
using test::settle;

QByteArray random_bytes(qsizetype size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = static_cast<char>(generator.bounded(256));
    return bytes;
}

class w_s_hexview_test : public test::dump_view_harness {
protected:
    // Opens the object dump of the only entry of a library written with it.
    w_s_hexview* dump(const library_writer& writer, menu_by how = menu_by::right_click) {
        path = write(QStringLiteral("lib%1.pbl").arg(++files), writer.build(&layout));
        w_s_library_dump* sheet = open(path);
        if (sheet == nullptr)
            return nullptr;
        choose_by(*sheet->dw_lib_blocks, 1, QStringLiteral("D&ump Object..."), how);
        return qobject_cast<w_s_hexview*>(frame->get_active_sheet());
    }

    // Shows the frame and makes it the active window, for tests that type.
    ::testing::AssertionResult show_active_frame() {
        frame->show();
        return test::make_active(*frame);
    }

    // The panes show the rows in view from `offset` of `payload`, and the
    // navigator and the bar stand there.
    static void expect_rows(const w_s_hexview& view, const QByteArray& payload, int64_t offset) {
        SCOPED_TRACE(offset);
        EXPECT_EQ(view.top_offset(), offset);
        EXPECT_EQ(view.uo_displayposition->value(), offset);
        const int in_view = view.panes->rows_in_view();
        const QByteArray shown = payload.mid(offset, 16 * in_view);
        const int rows = static_cast<int>((shown.size() + 15) / 16);
        const QStringList offsets = lines_of(view.uo_offset);
        const QStringList hex = lines_of(view.uo_hexdata);
        const QStringList chars = lines_of(view.uo_data);
        ASSERT_EQ(offsets.size(), rows);
        ASSERT_EQ(hex.size(), rows);
        ASSERT_EQ(chars.size(), rows);
        for (int row = 0; row < rows; ++row) {
            EXPECT_EQ(offsets[row], hex8(offset + 16 * row)) << row;
            EXPECT_EQ(hex[row], hex_line(shown.mid(16 * row, 16))) << row;
        }
        EXPECT_EQ(view.panes->vsb_rows->value(), offset / 16);
    }

    library_layout layout;
    QString path;
    int files = 0;
};

}  // namespace

TEST_F(w_s_hexview_test, shows_the_payload_and_pages_with_the_navigator) {
    const QByteArray data = random_bytes(5000, 7);
    library_writer writer;
    writer.add_entry({QStringLiteral("big.bin"), data, QStringLiteral("Notes"), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    // The comment comes first, then the entry's bytes.
    const QByteArray payload = encode_ansi(u"Notes") + data;
    EXPECT_EQ(view->windowTitle(), QStringLiteral("big.bin (") + path + u')');
    EXPECT_EQ(view->iblb_data, payload);
    EXPECT_TRUE(env.dialogs.messages.empty());
    ucst_long_scroller& navigator = *view->uo_displayposition;
    EXPECT_EQ(navigator.max_value(), payload.size() - 16);
    EXPECT_EQ(navigator.step(), 16);
    EXPECT_GE(view->panes->rows_in_view(), 20);
    expect_rows(*view, payload, 0);

    // A typed offset that is no multiple of 16 heads the first row.
    type_value(navigator, QStringLiteral("00000028"));
    expect_rows(*view, payload, 40);
    click_arrow(navigator, true);
    expect_rows(*view, payload, 56);
    click_arrow(navigator, false);
    expect_rows(*view, payload, 40);
    // Ctrl: the last step before the maximum, then the start.
    click_arrow(navigator, true, Qt::ControlModifier);
    expect_rows(*view, payload, payload.size() - 32);
    click_arrow(navigator, false, Qt::ControlModifier);
    expect_rows(*view, payload, 0);

    // The Page keys in the navigator's field step, with Ctrl they jump.
    navigator.sle_value->setFocus();
    QTest::keyClick(navigator.sle_value, Qt::Key_PageDown);
    settle();
    expect_rows(*view, payload, 16);
    QTest::keyClick(navigator.sle_value, Qt::Key_PageDown, Qt::ControlModifier);
    settle();
    expect_rows(*view, payload, payload.size() - 32);
    QTest::keyClick(navigator.sle_value, Qt::Key_PageUp, Qt::ControlModifier);
    settle();
    expect_rows(*view, payload, 0);
}

TEST_F(w_s_hexview_test, the_scroll_bar_wheel_and_page_keys_page_the_rows) {
    const QByteArray data = random_bytes(70000, 11);
    library_writer writer;
    writer.add_entry({QStringLiteral("big.bin"), data, QString(), 0});
    w_s_hexview* view = dump(writer, menu_by::menu_key);
    ASSERT_NE(view, nullptr);
    const QByteArray& payload = data;
    const int page = view->panes->rows_in_view();
    QScrollBar* bar = view->panes->vsb_rows;
    EXPECT_EQ(bar->maximum(), (payload.size() - 16) / 16);
    EXPECT_EQ(bar->pageStep(), page);

    // A click into the bar below its handle: one page down.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 24));
    settle();
    expect_rows(*view, payload, 16 * page);

    // From an unaligned offset the rows keep their phase.
    type_value(*view->uo_displayposition, QStringLiteral("00000028"));
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    settle();
    expect_rows(*view, payload, 56);
    // The wheel over a pane: three rows a notch.
    QWheelEvent wheel(QPointF(10, 10), view->uo_hexdata->il_hwnd->mapToGlobal(QPointF(10, 10)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(view->uo_hexdata->il_hwnd->viewport(), &wheel);
    settle();
    expect_rows(*view, payload, 56 + 48);
    // Page Down and Page Up in a pane: a page of rows.
    view->uo_data->il_hwnd->setFocus();
    QTest::keyClick(view->uo_data->il_hwnd, Qt::Key_PageDown);
    settle();
    expect_rows(*view, payload, 104 + 16 * page);
    QTest::keyClick(view->uo_data->il_hwnd, Qt::Key_PageUp);
    settle();
    expect_rows(*view, payload, 104);
    // To the bar's end: the last rows, as far as the navigator's maximum.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    settle();
    const int64_t last = 8 + 16 * ((payload.size() - 16) / 16);
    ASSERT_LT(last, payload.size());
    expect_rows(*view, payload, last);
}

TEST_F(w_s_hexview_test, small_entries_show_their_bytes_and_nothing_past_them) {
    struct Case {
        qsizetype size;
        int64_t maximum;
    };
    const Case cases[] = {{0, 0}, {5, 0}, {16, 0}, {100, 84}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray data = random_bytes(c.size, 3);
        library_writer writer;
        writer.add_entry({QStringLiteral("tiny.bin"), data, QString(), 0});
        w_s_hexview* view = dump(writer);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->uo_displayposition->max_value(), c.maximum);
        expect_rows(*view, data, 0);
        // An offset past the last byte shows nothing new: refused.
        const int before = static_cast<int>(env.dialogs.messages.size());
        EXPECT_EQ(view->uo_displayposition->ue_modified(c.size + 16), -1);
        expect_rows(*view, data, 0);
        EXPECT_EQ(static_cast<int>(env.dialogs.messages.size()), before);
        close(view);
    }
}

TEST_F(w_s_hexview_test, a_damaged_chain_shows_nothing_and_is_said) {
    const QByteArray data = random_bytes(3000, 5);
    library_writer writer;
    writer.add_entry({QStringLiteral("cut.bin"), data, QString(), 0});
    writer.set_chain_link(QStringLiteral("cut.bin"), 1, 0x7FFFF000);
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    // What came before the link that leads out of the file is not the entry.
    EXPECT_TRUE(view->iblb_data.isEmpty());
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    const auto& message = env.dialogs.messages.front();
    EXPECT_EQ(message.title, "Dump Object");
    EXPECT_TRUE(message.text.contains(QStringLiteral("cut.bin")));
    EXPECT_TRUE(message.text.contains(path));
    // The second block holds the link; the dump builds no list.
    const QString second = QString::number(layout.entries[0].blocks[1], 16).toUpper();
    EXPECT_TRUE(message.text.endsWith(
        QStringLiteral("\r\nThe library is damaged (data block at 0x") +
        second.rightJustified(8, u'0') + QStringLiteral(" links past the end of the file)")))
        << message.text.toStdString();
}

TEST_F(w_s_hexview_test, a_chain_that_does_not_hold_its_entry_shows_nothing_and_names_the_block) {
    // The entry dumped is the only one with data: the other has none and
    // only lends its chain.
    struct Case {
        const char* what;
        std::function<void(library_writer&)> damage;
        std::function<int64_t(const library_layout&)> block;
        const char* met;
    };
    const QString name = QStringLiteral("a_list.bin");
    const Case cases[] = {
        // a_list's first block links to the second block of z_win's chain:
        // the chain holds 502 + 502 + 196 of the 1,500 bytes a_list states.
        {"a chain that runs into the middle of another",
         [&](library_writer& w) {
             w.set_chain_link(name, 0, static_cast<int32_t>(w.layout().entries[0].blocks[1]));
         },
         [](const library_layout& l) { return l.entries[0].blocks[2]; },
         "ends its entry's chain short of the entry's size"},
        {"a block before the last of 0 bytes",
         [](library_writer& w) {
             w.patch([](const library_layout& l) { return l.entries[1].blocks[1] + 8; },
                     QByteArray(2, '\0'));
         },
         [](const library_layout& l) { return l.entries[1].blocks[1]; },
         "links on with less than a full block of data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        env.dialogs.messages.clear();
        library_writer writer;
        writer.add_entry({QStringLiteral("z_win.bin"), random_bytes(1200, 7), QString(), 0});
        writer.add_entry({name, random_bytes(1500, 8), QString(), 0});
        c.damage(writer);
        path = write(QStringLiteral("lib%1.pbl").arg(++files), writer.build(&layout));
        w_s_library_dump* sheet = open(path);
        ASSERT_NE(sheet, nullptr);
        udw_pbl_dump& list = *sheet->dw_lib_blocks;
        int32_t row = 0;
        for (int32_t r = 1; r <= list.RowCount(); ++r)
            if (list.GetItemString(r, QStringLiteral("objectname")) == name)
                row = r;
        ASSERT_GT(row, 0);
        env.dialogs.messages.clear();
        choose_by(list, row, QStringLiteral("D&ump Object..."), menu_by::right_click);
        auto* view = qobject_cast<w_s_hexview*>(frame->get_active_sheet());
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(view->iblb_data.isEmpty());
        ASSERT_EQ(env.dialogs.messages.size(), 1u);
        EXPECT_EQ(env.dialogs.messages[0].title, "Dump Object");
        const QString expected =
            name + QStringLiteral(" (") + path +
            QStringLiteral(")\r\nThe library is damaged (data block at 0x%1 %2)")
                .arg(QString::number(c.block(layout), 16).toUpper().rightJustified(8, u'0'),
                     QString::fromUtf8(c.met));
        EXPECT_EQ(env.dialogs.messages[0].text.toStdString(), expected.toStdString());
        close(view);
    }
}

TEST_F(w_s_hexview_test, an_entry_whose_first_block_lies_past_the_end_is_said_so) {
    library_writer writer;
    writer.add_entry({QStringLiteral("gone.bin"), random_bytes(700, 6), QString(), 0});
    writer.set_entry_field(QStringLiteral("gone.bin"), entry_field::first_block, 0x7FFFF000);
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->iblb_data.isEmpty());
    const auto said = std::find_if(env.dialogs.messages.begin(), env.dialogs.messages.end(),
                                   [](const auto& m) { return m.title == "Dump Object"; });
    ASSERT_NE(said, env.dialogs.messages.end());
    EXPECT_EQ(said->text, QStringLiteral("gone.bin (") + path +
                              QStringLiteral(")\r\nThe library is damaged (data block at "
                                             "0x7FFFF000 lies past the end of the file)"));
}

// An entry of 0 bytes whose record names no first block holds nothing to
// dump, which is no damage: the sheet says so, not that a chain was cut.
TEST_F(w_s_hexview_test, an_entry_without_a_first_block_is_said_to_hold_no_data) {
    library_writer writer;
    writer.add_entry({QStringLiteral("empty.bin"), QByteArray(), QString(), 0});
    writer.set_entry_field(QStringLiteral("empty.bin"), entry_field::first_block, 0);
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->iblb_data.isEmpty());
    ASSERT_EQ(env.dialogs.messages.size(), 1u);
    EXPECT_EQ(env.dialogs.messages[0].title, "Dump Object");
    EXPECT_EQ(env.dialogs.messages[0].text,
              QStringLiteral("empty.bin (") + path +
                  QStringLiteral(")\r\nThe entry holds no data (its record names no data block)"));
}

// The value panel shows no title of its own: a screen reader is told it as
// the group of fields it is, by name.
TEST_F(w_s_hexview_test, the_value_panel_is_a_named_group) {
    library_writer writer;
    writer.add_entry({QStringLiteral("a.bin"), random_bytes(600, 1), QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(view->dw_1);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(QAccessible::Name), "Values");
    EXPECT_EQ(told->role(), QAccessible::Grouping);
}

// The sunken field behind the panes, beside the value panel, is told by
// what it is: a screen reader says more of it than "text".
TEST_F(w_s_hexview_test, the_field_behind_the_panes_is_named) {
    library_writer writer;
    writer.add_entry({QStringLiteral("a.bin"), random_bytes(600, 1), QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    QAccessibleInterface* told = QAccessible::queryAccessibleInterface(view->sle_dummy);
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->text(QAccessible::Name), "Dump frame");
    EXPECT_EQ(told->text(QAccessible::Description),
              "Frames the offsets, the hexadecimal bytes and the characters");
}

TEST_F(w_s_hexview_test, the_value_panel_and_log_stay_empty) {
    library_writer writer;
    writer.add_entry({QStringLiteral("a.bin"), random_bytes(600, 1), QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    type_value(*view->uo_displayposition, QStringLiteral("00000100"));
    EXPECT_EQ(view->mle_log->toPlainText(), "none");
    dw_store& store = view->dw_1->store();
    ASSERT_EQ(store.RowCount(), 1);
    for (const QString& column : {QStringLiteral("sizehex"), QStringLiteral("cursoroffsethex")})
        EXPECT_TRUE(store.GetItemString(1, column).isEmpty());
    EXPECT_EQ(view->inv_mnu_ifc.is_event, QStringList{QString()});
}

TEST_F(w_s_hexview_test, an_entry_past_2_gib_shows_whole) {
    const QString far_path = env.path(QStringLiteral("far.pbl"));
    if (!test::sparse_files_supported(QFileInfo(far_path).absolutePath()))
        GTEST_SKIP() << "the test folder's file system keeps no holes";
    for (const int64_t first : {int64_t{1} << 31, (int64_t{1} << 32) - 4096}) {
        SCOPED_TRACE(first);
        const QByteArray data = random_bytes(1300, 17);
        library_writer writer;
        writer.add_entry({QStringLiteral("w_far.srw"), data, QStringLiteral("far away"), 0});
        writer.set_chains_at(first);
        ASSERT_TRUE(writer.write_file(far_path, &layout));
        ASSERT_EQ(layout.entries.at(0).blocks.front(), first);
        w_s_library_dump* sheet = open(far_path);
        ASSERT_NE(sheet, nullptr);
        choose(*sheet->dw_lib_blocks, 1, QStringLiteral("D&ump Object..."));
        auto* view = qobject_cast<w_s_hexview*>(frame->get_active_sheet());
        ASSERT_NE(view, nullptr);
        const QByteArray payload = encode_ansi(u"far away") + data;
        EXPECT_EQ(view->iblb_data, payload);
        EXPECT_TRUE(env.dialogs.messages.empty());
        expect_rows(*view, payload, 0);
        close(view);
        close(sheet);
        QFile::remove(far_path);
    }
}

TEST_F(w_s_hexview_test, a_selection_in_a_pane_sets_the_edit_items) {
    library_writer writer;
    writer.add_entry({QStringLiteral("a.bin"), random_bytes(600, 2), QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    menu_item* copy = frame->menu_id()->item(QStringLiteral("m_copy"));
    ASSERT_NE(copy, nullptr);
    QTextEdit* hex = view->uo_hexdata->il_hwnd;
    ASSERT_TRUE(test::make_active(*frame));
    QTest::mouseClick(hex->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), hex);
    EXPECT_FALSE(copy->enabled());
    // Shift+Right selects a digit: the Edit items follow the selection.
    QTest::keyClick(hex, Qt::Key_Right, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(hex->textCursor().hasSelection());
    EXPECT_TRUE(copy->enabled());
}

TEST_F(w_s_hexview_test, the_panes_take_no_typing_and_tab_leads_out_of_them) {
    const QByteArray data = random_bytes(2000, 9);
    library_writer writer;
    writer.add_entry({QStringLiteral("keys.bin"), data, QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(show_active_frame());
    expect_panes_read_only_with_tab_out({view->uo_offset, view->uo_hexdata, view->uo_data},
                                        view->uo_displayposition->sle_value);
    expect_rows(*view, data, 0);
}

}  // namespace tarnvik

namespace tarnvik {

TEST_F(w_s_hexview_test, tab_leads_through_the_log_box_which_takes_no_typing) {
    library_writer writer;
    writer.add_entry({QStringLiteral("keys.bin"), random_bytes(300, 11), QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(show_active_frame());
    QLineEdit* field = view->uo_displayposition->sle_value;
    QPlainTextEdit* log = view->mle_log;
    // A screen reader says what the navigator's field holds.
    EXPECT_EQ(field->accessibleName(), QStringLiteral("Offset"));

    field->setFocus();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), log);
    // Typing, deleting and pasting into the box change nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(log, QStringLiteral("abc "));
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete})
        QTest::keyClick(log, key);
    QTest::keyClick(log, Qt::Key_V, Qt::ControlModifier);
    settle();
    EXPECT_EQ(log->toPlainText(), QStringLiteral("none"));
    ASSERT_EQ(QApplication::focusWidget(), log);

    // Shift+Tab goes back to the field, Tab leaves the box for the next
    // control, and Tab after Tab comes round to the field again.
    QTest::keyClick(log, Qt::Key_Backtab, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), field);
    QTest::keyClick(field, Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), log);
    QTest::keyClick(log, Qt::Key_Tab);
    settle();
    EXPECT_NE(QApplication::focusWidget(), log);
    EXPECT_NE(QApplication::focusWidget(), nullptr);
    for (int presses = 0; presses < 20 && QApplication::focusWidget() != field; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
    }
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(log->toPlainText(), QStringLiteral("none"));
}

}  // namespace tarnvik

namespace tarnvik {

namespace {

// The controls the focus visits from `start`, pressing `key` until it comes
// back to `start` (at most `limit` presses): in the order visited.
std::vector<QWidget*> focus_ring(QWidget* start, Qt::Key key, int limit) {
    std::vector<QWidget*> visited;
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    for (int presses = 0; presses < limit; ++presses) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        test::settle();
        QWidget* now = QApplication::focusWidget();
        if (now == start || now == nullptr)
            break;
        visited.push_back(now);
    }
    return visited;
}

// A control as a trace names it: its own name, or its holder's (a pane's
// edit by its pane).
QString name_of(const QWidget* widget) {
    if (widget == nullptr)
        return QStringLiteral("(none)");
    if (!widget->objectName().isEmpty() || widget->parentWidget() == nullptr)
        return widget->objectName();
    return widget->parentWidget()->objectName() + QStringLiteral("'s edit");
}

}  // namespace

TEST_F(w_s_hexview_test, tab_and_shift_tab_go_round_every_control_once_in_screen_order) {
    library_writer writer;
    writer.add_entry({QStringLiteral("ring.bin"), random_bytes(700, 12), QString(), 0});
    w_s_hexview* view = dump(writer);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(show_active_frame());

    // The value panel's columns have no tab order in its definition: its
    // fields are no tab stops. The others in screen order, by their top
    // edges and then left to right: the three panes, the navigator's Offset
    // field under them, the log box under that.
    const QList<QLineEdit*> values = view->dw_1->findChildren<QLineEdit*>();
    ASSERT_EQ(values.size(), 19);
    for (const QLineEdit* value : values)
        EXPECT_FALSE(value->focusPolicy() & Qt::TabFocus) << value->objectName().toStdString();
    const std::vector<QWidget*> expected = {view->uo_offset->il_hwnd, view->uo_hexdata->il_hwnd,
                                            view->uo_data->il_hwnd,
                                            view->uo_displayposition->sle_value, view->mle_log};

    // Every control of the sheet that Tab may stop at is one of these.
    for (QWidget* w : view->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(view) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (w->focusProxy() != nullptr)
            continue;
        EXPECT_NE(std::find(expected.begin(), expected.end(), w), expected.end())
            << name_of(w).toStdString() << " has a tab stop outside the ring";
    }

    const auto names = [](const std::vector<QWidget*>& widgets) {
        QStringList all;
        for (const QWidget* w : widgets)
            all << name_of(w);
        return all.join(u' ').toStdString();
    };
    // From each control, Tab visits all the others in order and comes back;
    // Shift+Tab visits them in reverse.
    for (size_t from = 0; from < expected.size(); ++from) {
        QWidget* start = expected[from];
        SCOPED_TRACE(name_of(start).toStdString());
        start->setFocus(Qt::OtherFocusReason);
        test::settle();
        ASSERT_EQ(QApplication::focusWidget(), start);
        std::vector<QWidget*> forward;
        for (size_t i = 1; i < expected.size(); ++i)
            forward.push_back(expected[(from + i) % expected.size()]);
        const int limit = int(expected.size()) + 4;
        EXPECT_EQ(names(focus_ring(start, Qt::Key_Tab, limit)), names(forward)) << "Tab";
        ASSERT_EQ(QApplication::focusWidget(), start);
        const std::vector<QWidget*> backward(forward.rbegin(), forward.rend());
        EXPECT_EQ(names(focus_ring(start, Qt::Key_Backtab, limit)), names(backward)) << "Shift+Tab";
    }

    // A screen reader names the log box, as it names the Offset field.
    QAccessibleInterface* log = QAccessible::queryAccessibleInterface(view->mle_log);
    ASSERT_NE(log, nullptr);
    EXPECT_FALSE(log->text(QAccessible::Name).isEmpty());
}

// The sheet opens with the focus in the Offsets pane, the first of its tab
// stops, whichever way the dump was asked for; Tab goes on from there.
TEST_F(w_s_hexview_test, opens_with_the_focus_in_the_offsets_pane) {
    ASSERT_TRUE(show_active_frame());
    library_writer writer;
    writer.add_entry({QStringLiteral("first.bin"), random_bytes(300, 5), QString(), 0});
    for (const menu_by how : {menu_by::right_click, menu_by::menu_key}) {
        SCOPED_TRACE(how == menu_by::right_click ? "right click" : "Menu key");
        w_s_hexview* view = dump(writer, how);
        ASSERT_NE(view, nullptr);
        // Offscreen, the closed context menu stays the active window: the
        // frame is made active again, as a window manager does.
        ASSERT_TRUE(show_active_frame());
        EXPECT_EQ(name_of(QApplication::focusWidget()).toStdString(),
                  name_of(view->uo_offset->il_hwnd).toStdString());
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        test::settle();
        EXPECT_EQ(name_of(QApplication::focusWidget()).toStdString(),
                  name_of(view->uo_hexdata->il_hwnd).toStdString());
    }
}

}  // namespace tarnvik
