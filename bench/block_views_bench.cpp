// The block views' benchmarks: the dump views (dump_view_measures.h) on the
// offscreen platform, in one process so that their ratios come from one run.
#include <benchmark/benchmark.h>

#include "dump_view_measures.h"
#include "widget_bench_main.h"

namespace {

using tarnvik::bench::BM_blockdump_show_block;
using tarnvik::bench::BM_hexview_first_screen;
using tarnvik::bench::BM_hexview_page_step;

}  // namespace

BENCHMARK(BM_hexview_first_screen)
    ->Arg(4096)
    ->Arg(67'108'864)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hexview_page_step)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_blockdump_show_block)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return tarnvik::bench::run_widget_benchmarks(argc, argv);
}
