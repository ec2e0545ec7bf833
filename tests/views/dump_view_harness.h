#pragma once

// The library view's harness with what the dump views' tests share: the
// panes' texts and colours, the block dump windows open, the navigator driven
// by keyboard and mouse, and the library list's context menu opened both ways.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "controls/ucst_ms_rte.h"
#include "library_view_harness.h"
#include "views/block_dump_view.h"
#include "views/dump_panes.h"
#include "views/ucst_long_scroller.h"
#include "views/w_blockdump.h"

namespace tarnvik::test {

// One dump row as the hex pane shows it: two digits a byte, a blank after
// every fourth byte but the last.
inline QString hex_line(const QByteArray& row) {
    QString line;
    for (int i = 0; i < row.size(); ++i) {
        if (i > 0 && i % 4 == 0)
            line += u' ';
        line += QString::asprintf("%02X", static_cast<uint8_t>(row[i]));
    }
    return line;
}

// How the user opens the list's context menu.
enum class menu_by { right_click, menu_key };

class dump_view_harness : public library_view_harness {
protected:
    // Opens the context menu of `list` over `row` the way `how` says and
    // chooses `text` in it; then lets the posted command run.
    static void choose_by(udw_pbl_dump& list, int32_t row, const QString& text, menu_by how) {
        if (how == menu_by::right_click) {
            choose(list, row, text);
            return;
        }
        list.SetRow(row);
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_Menu);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu from the Menu key";
        QAction* chosen = action(menu, text);
        ASSERT_NE(chosen, nullptr) << text.toStdString();
        chosen->trigger();
        menu->close();
        settle();
    }

    // The block dump windows that are open.
    static std::vector<w_blockdump*> block_windows() {
        std::vector<w_blockdump*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<w_blockdump*>(widget); window && window->isVisible())
                windows.push_back(window);
        return windows;
    }

    static QString text_of(const ucst_ms_rte* pane) { return pane->il_hwnd->toPlainText(); }
    static QStringList lines_of(const ucst_ms_rte* pane) {
        const QString text = text_of(pane);
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }

    // The background of the character at `at` of the pane's whole text; white
    // when none is set.
    static QColor background_at(const ucst_ms_rte* pane, int at) {
        QTextCursor cursor(pane->il_hwnd->document());
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        const QBrush brush = cursor.charFormat().background();
        return brush.style() == Qt::NoBrush ? QColor(Qt::white) : brush.color();
    }

    // A colour number of the run time (red + 256 green + 65536 blue).
    static QColor colour_of(int32_t value) {
        return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    }

    // Types `text` into the navigator's field in place of what it holds and
    // confirms it with Enter.
    static void type_value(ucst_long_scroller& navigator, const QString& text) {
        navigator.sle_value->setFocus();
        QTest::keyClick(navigator.sle_value, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(navigator.sle_value, text);
        QTest::keyClick(navigator.sle_value, Qt::Key_Return);
        settle();
    }

    // Clicks an arrow of the navigator, with the keyboard modifiers given.
    static void click_arrow(ucst_long_scroller& navigator, bool right,
                            Qt::KeyboardModifiers modifiers = {}) {
        auto* button = navigator.hsb_move->findChild<QWidget*>(right ? QStringLiteral("pb_right")
                                                                     : QStringLiteral("pb_left"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, modifiers);
        settle();
    }

    // The keys a user presses in each pane (`offset`, `hex`, `chars`, in the
    // order given) leave every pane's text as it was: typing, deleting,
    // pasting and cutting change nothing. Tab moves the focus from the pane
    // to another control and Shift+Tab brings it back; Tab after Tab leads
    // out of the panes to the navigator's field `field`.
    static void expect_panes_read_only_with_tab_out(const std::vector<ucst_ms_rte*>& panes,
                                                    const QLineEdit* field) {
        const auto texts = [&panes] {
            QStringList all;
            for (const ucst_ms_rte* pane : panes)
                all << text_of(pane);
            return all;
        };
        const QStringList before = texts();
        ASSERT_FALSE(before.front().isEmpty());
        const auto unchanged = [&] { return texts() == before; };
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        for (ucst_ms_rte* pane : panes) {
            SCOPED_TRACE(pane->objectName().toStdString());
            QTextEdit* edit = pane->il_hwnd;
            QTest::mouseClick(edit->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
            settle();
            ASSERT_EQ(QApplication::focusWidget(), edit);

            struct press {
                Qt::Key key;
                Qt::KeyboardModifiers modifiers;
            };
            const press changing[] = {
                {Qt::Key_Right, Qt::ShiftModifier},  // a selection for what follows
                {Qt::Key_X, Qt::ControlModifier},
                {Qt::Key_V, Qt::ControlModifier},
                {Qt::Key_A, {}},
                {Qt::Key_Space, {}},
                {Qt::Key_Delete, {}},
                {Qt::Key_Backspace, {}},
                {Qt::Key_Return, {}},
            };
            for (const press& p : changing) {
                QTest::keyClick(QApplication::focusWidget(), p.key, p.modifiers);
                settle();
            }
            EXPECT_TRUE(unchanged()) << "a pane's text changed";
            ASSERT_EQ(QApplication::focusWidget(), edit);

            QTest::keyClick(edit, Qt::Key_Tab);
            settle();
            QWidget* next = QApplication::focusWidget();
            ASSERT_NE(next, nullptr);
            EXPECT_NE(next, edit);
            EXPECT_TRUE(unchanged()) << "a pane's text changed";
            QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
            settle();
            EXPECT_EQ(QApplication::focusWidget(), edit);
            EXPECT_TRUE(unchanged()) << "a pane's text changed";

            for (int presses = 0; presses < 8 && QApplication::focusWidget() != field; ++presses) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                settle();
            }
            EXPECT_EQ(QApplication::focusWidget(), field);
            EXPECT_TRUE(unchanged()) << "a pane's text changed";
        }
    }

    // Every line of the three panes of `view` shows whole: an offset label's
    // width in the pane's font, with the text's margins, fits the pane, no
    // pane's text reaches past its right edge, the panes stand side by side
    // in `frame`, the field around them, and the view holds that whole.
    static void expect_lines_whole(const QWidget& view, const dump_panes& panes,
                                   const QWidget& frame) {
        const QTextEdit* offsets = panes.uo_offset->il_hwnd;
        const QFontMetricsF metrics(offsets->document()->defaultFont());
        const qreal margins = 2 * offsets->document()->documentMargin();
        for (const QString& label : lines_of(panes.uo_offset)) {
            SCOPED_TRACE(label.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(label) + margins, offsets->viewport()->width());
        }
        for (const ucst_ms_rte* pane : {panes.uo_offset, panes.uo_hexdata, panes.uo_data}) {
            SCOPED_TRACE(pane->objectName().toStdString());
            EXPECT_EQ(pane->il_hwnd->horizontalScrollBar()->maximum(), 0) << "a line is cut";
        }
        EXPECT_LE(panes.uo_offset->geometry().right(), panes.uo_hexdata->geometry().left());
        EXPECT_LE(panes.uo_hexdata->geometry().right(), panes.uo_data->geometry().left());
        EXPECT_LE(panes.uo_data->geometry().right(), panes.vsb_rows->geometry().left());
        EXPECT_TRUE(frame.geometry().contains(panes.covered())) << "the frame cuts the panes";
        EXPECT_TRUE(view.rect().contains(frame.geometry())) << "the view cuts the panes' frame";
    }

    // The ways a file goes from under a block dump, each with the reason the
    // view gives for the next block asked for.
    struct file_change {
        const char* what;
        std::function<bool(const QString& path)> apply;
        std::string reason;
    };
    static std::vector<file_change> file_changes() {
        return {
            {"deleted", [](const QString& path) { return QFile::remove(path); },
             std::strerror(ENOENT)},
            {"renamed away",
             [](const QString& path) { return QFile::rename(path, path + QStringLiteral(".old")); },
             std::strerror(ENOENT)},
            // 100 bytes are 64 in hexadecimal.
            {"cut before the block shown",
             [](const QString& path) { return QFile::resize(path, 100); },
             "past the end of the file at 00000064"},
        };
    }

    // Steps the navigator of `view` to the next block with Page Down in its
    // field, as a user does, after the file went from under the block shown
    // at `shown`: the panes are emptied, the view says that the block after
    // it cannot be read, for `reason`, and the navigator's field shows that
    // block's offset; the same for an offset typed after it.
    static void expect_next_block_said_unreadable(block_dump_view& view, int64_t shown,
                                                  const std::string& reason) {
        ASSERT_FALSE(text_of(view.uo_hexdata).isEmpty());
        QLineEdit* field = view.uo_long_edit->sle_value;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_PageDown);
        settle();
        EXPECT_TRUE(view.st_message->isVisible());
        EXPECT_EQ(view.st_message->text().toStdString(),
                  "Block at " + hex8(shown + 512).toStdString() + " cannot be read: " + reason);
        EXPECT_TRUE(text_of(view.uo_offset).isEmpty());
        EXPECT_TRUE(text_of(view.uo_hexdata).isEmpty());
        EXPECT_TRUE(text_of(view.uo_data).isEmpty());
        // The field names the block the message names, not the one before.
        EXPECT_EQ(field->text().toStdString(), hex8(shown + 512).toStdString());
        EXPECT_EQ(view.uo_long_edit->value(), shown + 512);

        // A typed offset that cannot be read either: the field keeps what was
        // typed, as the message says it.
        type_value(*view.uo_long_edit, hex8(shown + 1024));
        EXPECT_EQ(view.st_message->text().toStdString(),
                  "Block at " + hex8(shown + 1024).toStdString() + " cannot be read: " + reason);
        EXPECT_EQ(field->text().toStdString(), hex8(shown + 1024).toStdString());
        EXPECT_EQ(view.uo_long_edit->value(), shown + 1024);
    }

    // Eight hexadecimal digits, upper case: an offset as the panes show it
    // below 4 GiB.
    static QString hex8(int64_t value) {
        return QString::asprintf("%08llX", static_cast<unsigned long long>(value));
    }
};

}  // namespace tarnvik::test
