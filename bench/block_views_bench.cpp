// The cross-reference and node views on the bench's 1 GiB library (2.1
// million blocks, 22,048 owners), in a frame of the program with an INI of its
// own in a temporary folder and the saved sort "objectid A" (what a click on
// the Objectid header saves):
//  - from the library list's XRef action until the cross-reference sheet has
//    finished its first paint, owner names and saved sort in place, and the
//    longest time the window's thread goes meanwhile without turning its
//    event loop;
//  - one page-down of that list until it has repainted;
//  - on a library of 1,000,001 entries, the window's part of the
//    cross-reference's load once its job has ended (xref_view_take);
//  - the fit of the columns its first load widens;
//  - the peak memory of opening the view (measured in a fresh process) beside
//    the core's two arrays it shows;
// and the cross-reference itself, so that the ratio comes from one run; then
// the dump views (dump_view_measures.h): the hex view's first screen and page
// step, one block shown and coloured in the block dump window; and the block
// dump sheet on an 8 GiB sparse file: from its opener to the panes' first
// paint, and the navigator's Ctrl with the right arrow to the last block,
// painted.
//
// Always on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/sheet_openers.h"
#include "core/unv_library.h"
#include "dump_view_measures.h"
#include "frame_program.h"
#include "large_library_measures.h"
#include "object_list_measures.h"
#include "support/sparse_files.h"
#include "views/ucst_long_scroller.h"
#include "views/udw_pbl_dump.h"
#include "views/udw_pbl_xref.h"
#include "views/w_s_blockdump.h"
#include "views/w_s_library_blocks.h"
#include "views/w_s_library_dump.h"
#include "xref_view_measures.h"

using namespace tarnvik;

namespace {

// ---- the cross-reference and node views ----

using bench::BM_xref_1GiB;
using bench::large_library;
using bench::peak_kib_in_child;
using bench::reset_peak;
using bench::status_kib;

using bench::frame_program;
using bench::open_library;
using bench::open_xref;
using bench::save_xref_sort;
using bench::saved_xref_sort;
using bench::the_program;

// The child's side: the library view open, a small cross-reference opened
// and closed first (so that what every such sheet shares is loaded), then the
// XRef action until the first paint. Prints the growth of the peak over the
// resident set before.
int measure_xref_view(const QString& path) {
    frame_program& p = *the_program();
    save_xref_sort(p, saved_xref_sort);
    w_s_library_dump* warm_library = open_library(p, bench::unicode_library(2).path);
    if (warm_library == nullptr)
        return 1;
    w_s_library_xref* warm = open_xref(p, *warm_library);
    if (warm == nullptr)
        return 1;
    frame_program::close(warm);
    w_s_library_dump* library = open_library(p, path);
    if (library == nullptr)
        return 1;
    reset_peak();
    const long before = status_kib("VmRSS");
    w_s_library_xref* sheet = open_xref(p, *library);
    if (sheet == nullptr || sheet->dw_lib->RowCount() < 1)
        return 1;
    std::printf("%ld\n", status_kib("VmHWM") - before);
    std::fflush(stdout);
    return 0;
}

void BM_xref_view_open(benchmark::State& state) {
    bench::xref_view_open(state, "--measure-xref-view");
}

// Arg 1: two owners in three named in Arabic or Hebrew, whose shaped names
// the Owner column's fit measures.
void BM_xref_view_take(benchmark::State& state) {
    const auto names =
        state.range(1) != 0 ? bench::name_script::arabic_and_hebrew : bench::name_script::latin;
    bench::xref_view_take(
        state, bench::unicode_library(static_cast<int>(state.range(0)), false, names).path);
    state.SetLabel(state.range(1) != 0 ? "two thirds Arabic and Hebrew" : "Latin");
}

void BM_xref_view_page_down(benchmark::State& state) {
    w_s_library_dump* library = nullptr;
    w_s_library_xref* sheet = bench::open_large_xref(state, *the_program(), library);
    if (sheet == nullptr)
        return;
    udw_pbl_blocks& list = *sheet->dw_lib;
    list.setFocus();
    bool moved = true;
    for (auto _ : state) {
        const int paints = list.last_paint().paints;
        const int32_t row = list.GetRow();
        const auto start = std::chrono::steady_clock::now();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(&list, &press);
        if (!frame_program::wait_for_paint(list, paints)) {
            state.SkipWithError("no repaint after the page-down");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        moved = moved && list.GetRow() > row;
    }
    state.counters["rows"] = list.RowCount();
    frame_program::close(sheet);
    frame_program::close(library);
    if (!moved)
        state.SkipWithError("a page-down did not move the current row");
}

// The fit of the columns the first load widens, on the list of the
// 2.1 million blocks and 22,048 owners in the saved order. Each round starts
// from columns one unit wide, so that every fit widens them.
void BM_xref_view_column_fit(benchmark::State& state) {
    w_s_library_dump* library = nullptr;
    w_s_library_xref* sheet = bench::open_large_xref(state, *the_program(), library);
    if (sheet == nullptr)
        return;
    auto& list = static_cast<udw_pbl_xref&>(*sheet->dw_lib);
    bool widened = true;
    for (auto _ : state) {
        list.Modify(QStringLiteral("blockid.width=1"));
        list.Modify(QStringLiteral("objectid.width=1"));
        state.SetIterationTime(bench::seconds_of([&] { list.fit_columns(); }));
        widened = widened && list.Describe(QStringLiteral("objectid.width")).toInt() > 1 &&
                  list.Describe(QStringLiteral("blockid.width")).toInt() > 1;
    }
    state.counters["rows"] = list.RowCount();
    state.counters["owners"] = list.idw_lib_xref_objectid.RowCount();
    state.counters["objectid_width"] = list.Describe(QStringLiteral("objectid.width")).toInt();
    frame_program::close(sheet);
    frame_program::close(library);
    if (!widened)
        state.SkipWithError("the fit left a column one unit wide");
}

BENCHMARK(BM_xref_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_view_open)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_view_take)
    ->Args({1'000'001, 0})
    ->Args({1'000'001, 1})
    ->ArgNames({"entries", "shaped"})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_view_page_down)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_view_column_fit)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- end of the cross-reference and node views ----

// ---- the dump views ----

using bench::BM_blockdump_show_block;
using bench::BM_hexview_first_screen;
using bench::BM_hexview_page_step;

BENCHMARK(BM_hexview_first_screen)
    ->Arg(4096)
    ->Arg(67'108'864)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hexview_page_step)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blockdump_show_block)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- the block dump sheet ----

// An 8 GiB file in a temporary folder, a hole but for its first and last
// block; null where the folder's file system keeps no holes.
const QString* sparse_8gib() {
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file_path = folder.filePath(QStringLiteral("huge.img"));
        if (!folder.isValid() || !test::sparse_files_supported(folder.path()))
            return QString();
        constexpr int64_t length = int64_t{8} << 30;
        QFile file(file_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(512, 'H')) != 512 ||
            !file.resize(length) || !file.seek(length - 512) ||
            file.write(QByteArray(512, 'T')) != 512)
            return QString();
        return file_path;
    }();
    return path.isEmpty() ? nullptr : &path;
}

// The block dump sheet the frame's opener opened last, or null.
w_s_blockdump* open_blockdump(frame_program& p, const QString& path) {
    sheet_openers::open(sheet_kind::blockdump, *p.frame, path);
    return qobject_cast<w_s_blockdump*>(p.frame->get_active_sheet());
}

void BM_blockdump_sheet_open(benchmark::State& state) {
    const QString* path = sparse_8gib();
    if (path == nullptr) {
        state.SkipWithError("no sparse 8 GiB file could be written");
        return;
    }
    frame_program& p = *the_program();
    for (auto _ : state) {
        w_s_blockdump* sheet = nullptr;
        state.SetIterationTime(bench::seconds_of([&] {
            sheet = open_blockdump(p, *path);
            if (sheet != nullptr)
                bench::paint_panes(*sheet->panes);
        }));
        if (sheet == nullptr || sheet->uo_long_edit->max_value() != int64_t{8} << 30) {
            state.SkipWithError("the sheet did not open on the whole file");
            return;
        }
        frame_program::close(sheet);
    }
}

void BM_blockdump_sheet_to_end(benchmark::State& state) {
    const QString* path = sparse_8gib();
    if (path == nullptr) {
        state.SkipWithError("no sparse 8 GiB file could be written");
        return;
    }
    frame_program& p = *the_program();
    w_s_blockdump* sheet = open_blockdump(p, *path);
    if (sheet == nullptr) {
        state.SkipWithError("the sheet did not open");
        return;
    }
    auto* right =
        sheet->uo_long_edit->hsb_move->findChild<QToolButton*>(QStringLiteral("pb_right"));
    const QPointF at = QRectF(right->rect()).center();
    const int64_t last = (int64_t{8} << 30) - 512;
    bool reached = true;
    for (auto _ : state) {
        sheet->wf_read_block(0);
        frame_program::settle();
        state.SetIterationTime(bench::seconds_of([&] {
            QMouseEvent press(QEvent::MouseButtonPress, at, right->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::ControlModifier);
            QApplication::sendEvent(right, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, right->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
            QApplication::sendEvent(right, &release);
            bench::paint_panes(*sheet->panes);
        }));
        reached = reached && sheet->uo_long_edit->value() == last;
    }
    frame_program::close(sheet);
    if (!reached)
        state.SkipWithError("Ctrl with the right arrow did not reach the last block");
}

BENCHMARK(BM_blockdump_sheet_open)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blockdump_sheet_to_end)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_frame_benchmarks(argc, argv, "--measure-xref-view", measure_xref_view);
}
