// One window that places every window control side by side, as the sheets
// place them: a status bar with a busy progress bar in one of its parts, the
// three panes of a 512-byte block dump, filled and coloured, a history box
// and a bar meter at half. make_controls_window builds it so that a
// screenshot program can show the same window.

#include <gtest/gtest.h>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <array>
#include <cmath>
#include <memory>

#include "base/text_codec.h"
#include "controls/u_ddlb_history.h"
#include "controls/ucst_3d_meter.h"
#include "controls/ucst_ms_rte.h"
#include "controls/uo_comctl_progressbar.h"
#include "controls/uo_comctl_statusbar.h"
#include "support/settle.h"

namespace tarnvik {
namespace {

// Colour numbers: red + 256 green + 65536 blue.
constexpr int32_t black = 0;
constexpr int32_t white = 16777215;
constexpr int32_t yellow = 65535;
constexpr int32_t light_green = 8454016;  // 128, 255, 128
constexpr int32_t cyan = 16776960;
constexpr int32_t dark_blue = 8388608;   // 0, 0, 128
constexpr int32_t pale_grey = 15790320;  // 240, 240, 240

// A range of one pane to colour: from and to are character offsets from the
// pane's first line, running on across line breaks (one position each).
struct highlight {
    int pane;
    int32_t from, to;
    int32_t colour;
};

// The three texts of a block dump of `block`, 16 bytes a row: the rows'
// offsets in 8 hexadecimal digits, the bytes in four groups of 8 digits, and
// the bytes as characters (a blank for 20 and below).
std::array<QString, 3> dump_texts(const QByteArray& block) {
    std::array<QString, 3> texts;
    const QString line_break = QStringLiteral("\r\n");
    for (qsizetype row = 0; row + 16 <= block.size(); row += 16) {
        if (row > 0)
            for (auto& text : texts)
                text += line_break;
        texts[0] += QStringLiteral("%1").arg(row, 8, 16, QLatin1Char('0')).toUpper();
        for (int group = 0; group < 4; ++group) {
            if (group > 0)
                texts[1] += QLatin1Char(' ');
            for (int i = 0; i < 4; ++i) {
                const auto byte = static_cast<uint8_t>(block[row + group * 4 + i]);
                texts[1] += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
                texts[2] += byte > 20 ? decode_ansi(QByteArray(1, static_cast<char>(byte)))
                                      : QStringLiteral(" ");
            }
        }
    }
    return texts;
}

// A block of 512 bytes that looks like a library's: a header text, names,
// then every byte value.
QByteArray sample_block() {
    QByteArray block("HDR*PowerBuilder\0\0\0\0", 20);
    block += QByteArray("NOD*d_object_list.srd\0w_main.srw\0", 33);
    for (int i = 0; block.size() < 512; ++i)
        block += static_cast<char>(i & 0xFF);
    return block;
}

// The colours the panes' ranges get: the hex group and the characters of the
// header's tag, the second row's second group, and an offset line.
const highlight highlights[] = {
    {0, 0, 8, yellow},                  // offset 00000000
    {0, 18, 26, cyan},                  // offset 00000020 (third line)
    {1, 0, 8, yellow},                  // HDR*
    {1, 36 + 9, 36 + 17, light_green},  // second row, second group
    {1, 72 + 27, 72 + 35, cyan},        // third row, last group
    {2, 0, 4, yellow},                  // HDR*
    {2, 17 + 4, 17 + 8, light_green},
};

struct controls_window {
    std::unique_ptr<QWidget> window;
    uo_comctl_statusbar* status = nullptr;
    uo_comctl_progressbar* progress = nullptr;
    std::array<ucst_ms_rte*, 3> panes{};
    u_ddlb_history* history = nullptr;
    ucst_3d_meter* meter = nullptr;
};

// The window, shown. Panes: offsets, hexadecimal bytes, characters.
controls_window make_controls_window() {
    controls_window w;
    w.window = std::make_unique<QWidget>();
    w.window->setWindowTitle(QStringLiteral("Window controls"));
    w.window->resize(900, 600);

    w.history = new u_ddlb_history(w.window.get());
    w.history->setGeometry(8, 8, 300, 26);
    for (const char* text : {"w_main", "d_object_list", "uo_toolbar"})
        w.history->addItem(QString::fromUtf8(text));
    w.history->setEditText(QStringLiteral("w_main"));

    w.meter = new ucst_3d_meter(w.window.get());
    w.meter->move(330, 8);
    w.meter->Resize(1129, 104);
    w.meter->constructor();
    w.meter->uf_set_position(50, 100);

    const std::array<QRect, 3> pane_places = {QRect(8, 44, 110, 480), QRect(124, 44, 360, 480),
                                              QRect(490, 44, 190, 480)};
    const std::array<int32_t, 3> text_colours = {dark_blue, black, black};
    const std::array<int32_t, 3> back_colours = {pale_grey, white, white};
    const std::array<QString, 3> texts = dump_texts(sample_block());
    for (size_t i = 0; i < 3; ++i) {
        auto* pane = new ucst_ms_rte(w.window.get());
        pane->setGeometry(pane_places[i]);
        pane->textcolor = text_colours[i];
        pane->backcolor = back_colours[i];
        pane->facename = QStringLiteral("Courier New");
        pane->textsize = -10;
        pane->setEnabled(true);
        pane->hscrollbar = true;
        pane->vscrollbar = true;
        pane->constructor();
        pane->uf_set_displayonly(true);
        pane->pastetext(texts[i], false);
        w.panes[i] = pane;
    }
    for (size_t i = 0; i < 3; ++i) {
        ucst_ms_rte& pane = *w.panes[i];
        const ucst_ms_rte::edit_batch batch(pane);
        pane.setcolor(pane.textcolor, pane.backcolor, false);
        for (const auto& h : highlights) {
            if (h.pane != static_cast<int>(i))
                continue;
            pane.selecttext(1, h.from, 1, h.to);
            pane.setbackcolor(h.colour, true);
        }
        pane.selecttext(1, 0, 0, 0);
    }

    w.status = new uo_comctl_statusbar(w.window.get());
    w.status->Resize(-1, -1);
    w.status->of_setparts({300, 600, -1});
    w.status->of_settext(0, 0, QStringLiteral("Ready"));
    w.status->of_settext(2, 0, QStringLiteral("512 bytes"));

    w.progress = new uo_comctl_progressbar(w.window.get());
    w.progress->style |= uo_comctl_progressbar::pbs_marquee;
    w.progress->constructor();
    uo_comctl_statusbar::setparent(w.progress, w.status);
    int32_t top = 0, left = 0, right = 0, bottom = 0;
    w.status->of_getrect(1, top, left, right, bottom);
    uo_comctl_statusbar::movewindow(w.progress, left, top, right - left, bottom - top, true);
    w.progress->of_setmarquee(true);

    w.window->show();
    test::settle();
    return w;
}

// How many pixels of the pane's viewport, in the rectangle of the characters
// from `from` to `to` of one line, have colour `colour`; and how many there are.
std::pair<int, int> colour_in_range(ucst_ms_rte& pane, int from, int to, QColor colour) {
    QTextEdit& edit = *pane.il_hwnd;
    QTextCursor cursor(edit.document());
    cursor.setPosition(from);
    const QRect start = edit.cursorRect(cursor);
    cursor.setPosition(to);
    const QRect end = edit.cursorRect(cursor);
    const QRect area(start.left() + 1, start.top() + 1, end.left() - start.left() - 2,
                     start.height() - 2);
    const QImage image = edit.viewport()->grab().toImage();
    int hits = 0;
    int all = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            ++all;
            hits += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    return {hits, all};
}

TEST(controls_window, shows_every_control) {
    const controls_window w = make_controls_window();
    for (QWidget* control :
         std::initializer_list<QWidget*>{w.status, w.progress, w.panes[0], w.panes[1], w.panes[2],
                                         w.history, w.meter, w.meter->st_bar}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(w.window->rect().contains(control->mapTo(w.window.get(), QPoint(0, 0))));
    }
    // The status bar lies along the bottom edge across the whole window.
    EXPECT_EQ(w.status->geometry().bottom(), w.window->height() - 1);
    EXPECT_EQ(w.status->width(), w.window->width());
    // The panes stand side by side and above the status bar.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(w.panes[i]->geometry().bottom(), w.status->geometry().top());
        if (i > 0) {
            EXPECT_LT(w.panes[i - 1]->geometry().right(), w.panes[i]->geometry().left());
        }
    }
    // The window draws.
    const QImage image = w.window->grab().toImage();
    if (const QByteArray path = qgetenv("TARNVIK_CONTROLS_SHOT"); !path.isEmpty())
        image.save(QString::fromLocal8Bit(path));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), w.window->size() * w.window->devicePixelRatio());
    // The meter's bar shows blue in the window's picture, its other half not.
    const QPoint meter = w.meter->geometry().topLeft();
    const int quarter = w.meter->width() / 4;
    const int middle = w.meter->height() / 2;
    EXPECT_EQ(image.pixelColor(meter + QPoint(quarter, middle)), QColor(0, 0, 255));
    EXPECT_NE(image.pixelColor(meter + QPoint(3 * quarter, middle)), QColor(0, 0, 255));
}

TEST(controls_window, the_progress_bar_runs_its_marquee_inside_the_status_bar_s_second_part) {
    const controls_window w = make_controls_window();
    EXPECT_EQ(w.progress->parentWidget(), w.status);
    int32_t top = 0, left = 0, right = 0, bottom = 0;
    ASSERT_TRUE(w.status->of_getrect(1, top, left, right, bottom));
    EXPECT_EQ(w.progress->geometry(), QRect(left, top, right - left, bottom - top));
    EXPECT_EQ(left, 302);  // a gap of 2 after the first part's edge at 300
    EXPECT_EQ(right, 600);
    EXPECT_EQ(w.status->childAt((left + right) / 2, (top + bottom) / 2), w.progress);
    EXPECT_TRUE(w.progress->marquee_on());
    EXPECT_EQ(w.progress->minimum(), 0);
    EXPECT_EQ(w.progress->maximum(), 0);
    EXPECT_EQ(w.progress->backcolor, 536870912);
}

TEST(controls_window, the_panes_hold_the_block_dump_line_for_line) {
    const controls_window w = make_controls_window();
    struct Case {
        QString first, second, last;
        int32_t length;  // of a line, without its break
    };
    const Case cases[] = {
        {QStringLiteral("00000000"), QStringLiteral("00000010"), QStringLiteral("000001F0"), 8},
        {QStringLiteral("4844522A 506F7765 72427569 6C646572"),
         QStringLiteral("00000000 4E4F442A 645F6F62 6A656374"),
         QStringLiteral("BBBCBDBE BFC0C1C2 C3C4C5C6 C7C8C9CA"), 35},
        {QStringLiteral("HDR*PowerBuilder"), QStringLiteral("    NOD*d_object"),
         QStringLiteral("\u00BB\u00BC\u00BD\u00BE\u00BF\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5"
                        "\u00C6\u00C7\u00C8\u00C9\u00CA"),
         16},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ucst_ms_rte& pane = *w.panes[i];
        ASSERT_NE(pane.il_hwnd, nullptr);
        EXPECT_EQ(pane.linecount(), 32);
        EXPECT_EQ(pane.linelength(2), cases[i].length);
        const QTextDocument& document = *pane.il_hwnd->document();
        EXPECT_EQ(document.blockCount(), 32);
        EXPECT_EQ(document.findBlockByNumber(0).text(), cases[i].first);
        EXPECT_EQ(document.findBlockByNumber(1).text(), cases[i].second);
        EXPECT_EQ(document.findBlockByNumber(31).text(), cases[i].last);
        // Display-only, with both scroll bars, the caret back at the start.
        EXPECT_TRUE(pane.uf_get_displayonly());
        EXPECT_TRUE(pane.il_hwnd->isReadOnly());
        EXPECT_NE(pane.il_hwnd->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_NE(pane.il_hwnd->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_TRUE(pane.isEnabled());
        int32_t start = -1, end = -1;
        EXPECT_EQ(pane.getselection(start, end), 0);
        EXPECT_EQ(start, 0);
    }
}

TEST(controls_window, the_panes_show_their_colours_and_ranges) {
    const controls_window w = make_controls_window();
    for (const auto& h : highlights) {
        SCOPED_TRACE(testing::Message() << "pane " << h.pane << " " << h.from << ".." << h.to);
        const auto [hits, all] =
            colour_in_range(*w.panes[static_cast<size_t>(h.pane)], h.from, h.to,
                            QColor(h.colour & 0xFF, (h.colour >> 8) & 0xFF, h.colour >> 16));
        ASSERT_GT(all, 0);
        // The background of the range shows the colour around the glyphs
        // (digits in a small face ink half the line's height).
        EXPECT_GT(hits * 3, all);
    }
    // Outside the ranges the panes keep their own background: the hex pane's
    // second group of the first row is white.
    const auto [hits, all] = colour_in_range(*w.panes[1], 9, 17, QColor(255, 255, 255));
    EXPECT_GT(hits * 3, all);
    EXPECT_EQ(colour_in_range(*w.panes[1], 9, 17, QColor(255, 255, 0)).first, 0);
}

TEST(controls_window, the_history_and_the_meter_show_their_state) {
    const controls_window w = make_controls_window();
    EXPECT_EQ(w.history->count(), 3);
    EXPECT_EQ(w.history->of_getdata(), QStringLiteral("w_main"));
    // 1129 units at 50 of 100: 564.5, truncated.
    EXPECT_EQ(w.meter->st_bar->Width, 564);
    EXPECT_EQ(w.meter->st_bar->height(), w.meter->height());
    EXPECT_LE(std::abs(w.meter->st_bar->width() * 2 - w.meter->width()), 2);
}

}  // namespace
}  // namespace tarnvik
