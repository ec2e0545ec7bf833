// The rich-text control as the raw views use it, on a shown window:
//  - colouring one 512-byte block dump's hexadecimal pane (32 lines of 16
//    bytes, no wrapping): the pane reset to its own colours with setcolor,
//    then 40 byte ranges each selected and given a background colour, in
//    one edit_batch, and the window brought up to date;
//  - 64 KiB of text (4,096 lines of 15 characters) filled into a new pane
//    with pastetext, and its first paint.
//
// Always on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "controls/ucst_ms_rte.h"
#include "widget_bench_main.h"

using namespace tarnvik;

namespace {

constexpr int block_bytes = 512;
constexpr int bytes_per_line = 16;
constexpr int ranges = 40;
constexpr int32_t pane_text = 33554432;    // window text
constexpr int32_t pane_back = 1073741824;  // window background
constexpr int32_t range_colours[] = {8454080, 16777088, 12632319, 16761024};

// A window with one pane on it, made as its owner makes it.
struct pane {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ucst_ms_rte* rte = nullptr;

    explicit pane(bool hscrollbar) {
        window->resize(640, 720);
        rte = new ucst_ms_rte(window.get());
        rte->setGeometry(0, 0, 640, 720);
        rte->hscrollbar = hscrollbar;
        rte->vscrollbar = true;
        rte->constructor();
        window->show();
        QApplication::processEvents();
    }
};

// The hexadecimal pane's text of one block: "00 01 02 ..." per line.
QString hex_pane() {
    QString text;
    for (int b = 0; b < block_bytes; ++b) {
        if (b > 0)
            text += b % bytes_per_line == 0 ? u'\n' : u' ';
        text += QStringLiteral("%1").arg((b * 37 + 11) & 0xFF, 2, 16, QChar(u'0')).toUpper();
    }
    return text;
}

void BM_rte_colour_block_dump(benchmark::State& state) {
    pane p(true);
    p.rte->pastetext(hex_pane(), false);
    QApplication::processEvents();
    for (auto _ : state) {
        {
            ucst_ms_rte::edit_batch batch(*p.rte);
            p.rte->setcolor(pane_text, pane_back, false);
            for (int r = 0; r < ranges; ++r) {
                // Ranges of 2 to 10 bytes spread over the block, some across
                // a line end, as a block's structures lie.
                const int first = r * 12;
                const int last = std::min(block_bytes - 1, first + 1 + r % 9);
                p.rte->selecttext(first / bytes_per_line + 1, (first % bytes_per_line) * 3,
                                  last / bytes_per_line + 1, (last % bytes_per_line) * 3 + 2);
                p.rte->setbackcolor(range_colours[r % 4], true);
            }
        }
        QApplication::processEvents();
    }
    // What was measured did colour: the characters in a range's colour.
    int coloured = 0;
    const QTextDocument& document = *p.rte->il_hwnd->document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
            if (const QColor c = it.fragment().charFormat().background().color();
                std::find(std::begin(range_colours), std::end(range_colours),
                          c.red() + 256 * c.green() + 65536 * c.blue()) != std::end(range_colours))
                coloured += it.fragment().length();
    state.counters["coloured_characters"] = coloured;
}

BENCHMARK(BM_rte_colour_block_dump)->Unit(benchmark::kMillisecond);

void BM_rte_fill_64k(benchmark::State& state) {
    QString text;
    for (int line = 0; line < 4096; ++line)
        text += QStringLiteral("%1 abcdefghij\n").arg(line, 4, 10, QChar(u'0'));
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<pane>(true);
        QImage image(p->rte->size(), QImage::Format_RGB32);
        state.ResumeTiming();
        p->rte->pastetext(text, false);
        p->rte->render(&image);
        state.PauseTiming();
        p.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["characters"] = static_cast<double>(text.size());
}

BENCHMARK(BM_rte_fill_64k)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_widget_benchmarks(argc, argv);
}
