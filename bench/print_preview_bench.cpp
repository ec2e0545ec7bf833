// The print preview and printing, each beside what it is measured against,
// so that every ratio comes from one run, in a frame of the program:
//  - opening the preview of the library view of 100,000 entries, beside
//    opening that view (preview_open_measures.h, library_view_measures.h);
//  - a page step and a change of zoom in the preview, four pages in view
//    (preview_view_measures.h);
//  - the library entry list of 100,000 entries written to a PDF file through
//    the report's own PDF job, with the interface's page progress turning the
//    event loop (its longest pause a counter), beside the same pages painted
//    into images (print_preview_measures.h); and the same with a comment
//    of a shaped script for every entry (the _shaped cases), whose runs a
//    PDF keeps as text, each in a span that gives its letters;
//  - opening the preview of the cross-reference view of the 1 GiB library,
//    beside opening that view (xref_view_measures.h).
//
// Always on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "frame_program.h"
#include "preview_open_measures.h"
#include "preview_view_measures.h"
#include "print_preview_measures.h"
#include "runtime/datawindow/dw_page_job.h"

using namespace tarnvik;

namespace {

using bench::BM_library_view_open;
using bench::BM_paint_pages_qimage;
using bench::BM_paint_pages_qimage_shaped;
using bench::BM_print_preview_open;
using bench::BM_print_preview_page_step;
using bench::BM_print_preview_xref_open;
using bench::BM_print_preview_zoom_repaint;
using bench::printed_library_list;
using bench::printed_list;

void print_pdf(benchmark::State& state, bool shaped) {
    printed_list& list = printed_library_list(static_cast<int>(state.range(0)), shaped);
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    double longest_gap_ms = 0;
    int pages = 0;
    for (auto _ : state) {
        dw_page_job job([&pages](int, int count, bool) { pages = count; });
        QString reason;
        if (list.pages.save_pdf(list.store, file, job.progress(), reason) != 1) {
            const std::string why = "the PDF file could not be written: " + reason.toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        job.ended();  // what the job does after its last page counts too
        longest_gap_ms = std::max(longest_gap_ms, job.longest_gap_ms());
    }
    state.counters["pages"] = pages;
    state.counters["longest_gap_ms"] = longest_gap_ms;
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

void BM_print_pdf(benchmark::State& state) {
    print_pdf(state, false);
}

void BM_print_pdf_shaped(benchmark::State& state) {
    print_pdf(state, true);
}

// Without the measure of its peak memory, which its own program makes.
void BM_xref_view_open(benchmark::State& state) {
    bench::xref_view_open(state, nullptr);
}

BENCHMARK(BM_library_view_open)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_preview_open)->Arg(100'000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_preview_page_step)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_preview_zoom_repaint)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_paint_pages_qimage)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_pdf)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_paint_pages_qimage_shaped)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_pdf_shaped)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_view_open)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_preview_xref_open)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_frame_benchmarks(argc, argv);
}
