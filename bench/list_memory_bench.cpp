// The memory and time of a large list under the program's heap settings
// (base/heap_memory.h), each beside glibc's own defaults:
//  - BM_large_list_closed: the resident set after a list of 6,000,000 rows
//    is filled, sorted and closed and the event loop has turned once, as
//    when a sheet closes, and while it was open; measured in a fresh copy of
//    this program for each setting, so that nothing from before blurs it.
//  - BM_list_refilled_and_sorted: a list of 2,100,000 rows (the blocks of the
//    1 GiB library) filled again and sorted, the work for which the settings
//    keep freed arrays in the heap: with glibc's defaults every array of more
//    than 32 MiB (the sort's entries) is mapped anew and faulted in again.
//    Timed with the settings; run the program with --heap-defaults to time
//    it with glibc's defaults.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "base/heap_memory.h"
#include "object_list_measures.h"
#include "runtime/datawindow/dw_store.h"

using namespace tarnvik;

namespace {

using bench::peak_kib_in_child;
using bench::status_kib;

// A row of a block list, as the cross-reference lists a library's blocks.
struct block_row {
    int32_t blockid;
    QString blocktype;
    int32_t sequence;
    int32_t objectid;
    int32_t nextblock;
};

const QString block_syntax = QStringLiteral(
    "release 9;\ndatawindow(units=0 processing=0 )\n"
    "header(height=80 )\ndetail(height=80 )\n"
    "table(column=(type=long name=blockid dbname=\"blockid\" )\n"
    " column=(type=char(4) name=blocktype dbname=\"blocktype\" )\n"
    " column=(type=long name=sequence dbname=\"sequence\" )\n"
    " column=(type=long name=objectid dbname=\"objectid\" )\n"
    " column=(type=long name=nextblock dbname=\"nextblock\" ) )\n"
    "column(band=detail id=1 x=\"0\" y=\"4\" height=\"64\" width=\"300\" name=blockid )\n"
    "column(band=detail id=2 x=\"320\" y=\"4\" height=\"64\" width=\"300\" name=blocktype )\n"
    "column(band=detail id=3 x=\"640\" y=\"4\" height=\"64\" width=\"300\" name=sequence )\n"
    "column(band=detail id=4 x=\"960\" y=\"4\" height=\"64\" width=\"300\" name=objectid )\n"
    "column(band=detail id=5 x=\"1280\" y=\"4\" height=\"64\" width=\"300\" name=nextblock )\n");

const QString block_sort = QStringLiteral("objectid A, blockid D");

// `n` blocks of 20,000 owners in runs of one to eight, as a library's
// entries own runs of data blocks; the types share their texts.
std::vector<block_row> make_rows(int32_t n) {
    const QString types[] = {QStringLiteral("NOD*"), QStringLiteral("DAT*"), QString()};
    std::mt19937 random(12);
    std::vector<block_row> rows;
    rows.reserve(size_t(n));
    for (int32_t i = 0; i < n;) {
        const int32_t owner = int32_t(random() % 20'000) + 1;
        const int32_t run = int32_t(random() % 8) + 1;
        for (int32_t k = 0; k < run && i < n; ++k, ++i)
            rows.push_back({i + 1, types[k == 0 ? 0 : 1 + k % 2], k + 1, owner, i + 2});
    }
    return rows;
}

// The child's side: the list filled from rows that then go (as a view's
// records do once taken), sorted, closed, and the event loop's turn after
// the close. Prints the resident set in KiB after the close, or while the
// list was open.
int measure_closed(bool settings, bool open_figure, int32_t n) {
    if (settings)
        heap_keep_freed_arrays();
    long open = 0;
    {
        dw_store store;
        {
            const std::vector<block_row> rows = make_rows(n);
            if (store.Create(block_syntax) != 1 || store.assign_records(rows) != n)
                return 1;
        }
        if (store.SetSort(block_sort) != 1 || store.Sort() != 1)
            return 1;
        open = status_kib("VmRSS");
    }
    QCoreApplication::sendPostedEvents();
    std::printf("%ld\n", open_figure ? open : status_kib("VmRSS"));
    return 0;
}

void BM_large_list_closed(benchmark::State& state) {
    const QString rows = QString::number(state.range(0));
    long closed = 0, closed_defaults = 0, open = 0, open_defaults = 0;
    for (auto _ : state) {
        closed = peak_kib_in_child("--closed-with-settings", rows);
        closed_defaults = peak_kib_in_child("--closed-with-defaults", rows);
        open = peak_kib_in_child("--open-with-settings", rows);
        open_defaults = peak_kib_in_child("--open-with-defaults", rows);
    }
    if (closed <= 0 || closed_defaults <= 0 || open <= 0 || open_defaults <= 0) {
        state.SkipWithError("a measuring process failed");
        return;
    }
    state.counters["closed_kib"] = double(closed);
    state.counters["closed_defaults_kib"] = double(closed_defaults);
    state.counters["open_kib"] = double(open);
    state.counters["open_defaults_kib"] = double(open_defaults);
}

bool heap_defaults = false;

void BM_list_refilled_and_sorted(benchmark::State& state) {
    const std::vector<block_row> rows = make_rows(int32_t(state.range(0)));
    dw_store store;
    if (store.Create(block_syntax) != 1 || store.SetSort(block_sort) != 1) {
        state.SkipWithError("the definition or the sort was refused");
        return;
    }
    // Once untimed, so that every timed run finds the memory a list that was
    // filled before left, as a list filled again does.
    store.assign_records(rows);
    store.Sort();
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.assign_records(rows));
        benchmark::DoNotOptimize(store.Sort());
    }
    state.counters["rows"] = store.RowCount();
    state.counters["heap_settings"] = heap_defaults ? 0 : 1;
}

BENCHMARK(BM_large_list_closed)->Arg(6'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_refilled_and_sorted)->Arg(2'100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strncmp(argv[1], "--", 2) == 0) {
        const bool settings = std::strstr(argv[1], "-with-settings") != nullptr;
        const int32_t n = int32_t(std::strtol(argv[2], nullptr, 10));
        if (std::strncmp(argv[1], "--closed-", 9) == 0)
            return measure_closed(settings, false, n);
        if (std::strncmp(argv[1], "--open-", 7) == 0)
            return measure_closed(settings, true, n);
    }
    if (argc > 1 && std::strcmp(argv[1], "--heap-defaults") == 0) {
        heap_defaults = true;
        argv[1] = argv[0];
        ++argv;
        --argc;
    } else {
        heap_keep_freed_arrays();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
