// The FileMon log sheet and its library look-up at the sizes they must
// handle, each beside the reference it is held to, measured in one run:
//  - a FileMon log of 1,000,000 lines (about 120 MB) opened through the
//    frame, from the open to the list's first paint after the log is read
//    and its objects looked up, beside reading the log and splitting it into
//    lines and fields (BM_read_split); the open's peak memory, measured in a
//    fresh process, beside the file's size;
//  - the first look-up of an access to the 1 GiB library, which reads the
//    library into the look-up's cache, beside building the library's block
//    cross-reference (BM_xref_1GiB); the cache's size beside the library's.
// The log and the library are written at first use into a temporary folder
// and deleted when the program ends; without 2 GiB free on the disk the
// benchmarks on the library are skipped.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "filemon_log_measures.h"
#include "frame_program.h"
#include "large_library_measures.h"
#include "lists/udw_base.h"
#include "object_list_measures.h"
#include "views/unv_pb_to_filemon.h"
#include "views/w_s_filemon.h"

using namespace tarnvik;

namespace {

using bench::BM_read_split;
using bench::BM_xref_1GiB;
using bench::frame_program;
using bench::the_program;

// Opens `path` in the program's frame and waits until the sheet has read the
// log, looked up its objects and painted its list once more: the sheet, or
// null when that did not happen within a minute.
w_s_filemon* open_and_paint(frame_program& program, const QString& path) {
    program.frame->wf_openfile(path);
    auto* sheet = qobject_cast<w_s_filemon*>(program.frame->get_active_sheet());
    if (sheet == nullptr)
        return nullptr;
    const QDeadlineTimer deadline(60'000);
    while (sheet->is_loading() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (sheet->is_loading())
        return nullptr;
    const int paints = sheet->dw_filemon->last_paint().paints;
    sheet->dw_filemon->viewport()->update();
    return frame_program::wait_for_paint(*sheet->dw_filemon, paints) ? sheet : nullptr;
}

// The child's side of the open's peak: the program and a small log opened
// first, so that the figure is what the large log itself costs. Prints the
// growth of the peak over the resident set before.
int measure_open(const QString& path) {
    frame_program& program = *the_program();
    if (w_s_filemon* warm = open_and_paint(program, bench::log_file(1'000)))
        frame_program::close(warm);
    bench::reset_peak();
    const long before = bench::status_kib("VmRSS");
    if (open_and_paint(program, path) == nullptr)
        return 1;
    std::printf("%ld\n", bench::status_kib("VmHWM") - before);
    return 0;
}

void BM_filemon_open(benchmark::State& state) {
    const QString path = bench::log_file(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    static const long peak = bench::peak_kib_in_child("--measure-open", path);
    if (peak <= 0) {
        state.SkipWithError("the measuring process failed");
        return;
    }
    frame_program& program = *the_program();
    int32_t rows = 0;
    for (auto _ : state) {
        w_s_filemon* sheet = open_and_paint(program, path);
        if (sheet == nullptr) {
            state.SkipWithError("the sheet did not open, load or paint");
            return;
        }
        state.PauseTiming();
        rows = sheet->dw_filemon->store().RowCount();
        frame_program::close(sheet);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["file_kib"] = double(QFile(path).size()) / 1024.0;
    state.counters["peak_kib"] = double(peak);
}

void BM_filemon_lookup_1GiB(benchmark::State& state) {
    const bench::written_library* lib = bench::large_library();
    if (!lib) {
        state.SkipWithError("under 2 GiB free on the disk, or the library could not be written");
        return;
    }
    QString owners;
    for (auto _ : state) {
        state.PauseTiming();
        unv_pb_to_filemon::clear_cache();
        unv_pb_to_filemon lookup;
        QString path = lib->path;
        state.ResumeTiming();
        owners = lookup.uf_get_info(path, 1, 3);
        if (owners.isEmpty()) {
            state.SkipWithError("the look-up found no owners");
            return;
        }
    }
    state.counters["cache_kib"] = double(unv_pb_to_filemon::cache_bytes()) / 1024.0;
    state.counters["file_kib"] = double(lib->layout.file_size) / 1024.0;
    state.SetBytesProcessed(state.iterations() * lib->layout.file_size);
}

BENCHMARK(BM_read_split)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_open)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_lookup_1GiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_frame_benchmarks(argc, argv, "--measure-open", measure_open);
}
