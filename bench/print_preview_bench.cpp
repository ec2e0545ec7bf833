// Printing the library entry list of 100,000 entries: its pages written to
// a PDF file through the report's own PDF job, with the interface's page
// progress turning the event loop (its longest pause a counter), beside the
// same pages painted into an image, so that the ratio comes from one run.
//
// Always on the offscreen platform unless the environment names another.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "print_preview_measures.h"
#include "runtime/datawindow/dw_page_job.h"
#include "widget_bench_main.h"

using namespace tarnvik;

namespace {

using bench::BM_paint_pages_qimage;
using bench::printed_library_list;
using bench::printed_list;

void BM_print_pdf(benchmark::State& state) {
    printed_list& list = printed_library_list(static_cast<int>(state.range(0)));
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    double longest_gap_ms = 0;
    int pages = 0;
    for (auto _ : state) {
        dw_page_job job([&pages](int, int count) { pages = count; });
        if (list.pages.save_pdf(list.store, file, job.progress()) != 1) {
            state.SkipWithError("the PDF file could not be written");
            return;
        }
        longest_gap_ms = std::max(longest_gap_ms, job.longest_gap_ms());
    }
    state.counters["pages"] = pages;
    state.counters["longest_gap_ms"] = longest_gap_ms;
    state.counters["file_MiB"] = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
}

BENCHMARK(BM_paint_pages_qimage)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_print_pdf)->Arg(100'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_widget_benchmarks(argc, argv);
}
