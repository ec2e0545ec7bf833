// Library analysis on libraries from the library writer, each beside the time
// to read the same bytes without parsing them (warm cache):
//  - the object list (node walk, entry information with its block reads and
//    local times) of Unicode libraries of 50,000 and 100,000 entries, beside
//    reading their node blocks and first data blocks;
//  - its peak memory at both sizes, measured in fresh processes;
//  - the block cross-reference and the node listing of a 1 GiB library,
//    beside reading the whole file. The 1 GiB file is written at first use
//    and deleted when the program ends; without 2 GiB free on the disk these
//    benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/unv_library.h"
#include "large_library_measures.h"
#include "object_list_measures.h"
#include "synthetic_library.h"

using namespace tarnvik;

namespace {

using bench::BM_object_list;
using bench::BM_object_list_bytes;
using bench::BM_read_1GiB;
using bench::BM_xref_1GiB;
using bench::large_library;
using bench::measure_object_list;
using bench::peak_kib_in_child;
using bench::unicode_library;
using bench::written_library;

// --- peak memory of the object list

void BM_object_list_peak_memory(benchmark::State& state) {
    const written_library& half = unicode_library(50'000);
    const written_library& full = unicode_library(100'000);
    long peak_half = -1, peak_full = -1;
    for (auto _ : state) {
        peak_half = peak_kib_in_child("--measure-object-list", half.path);
        peak_full = peak_kib_in_child("--measure-object-list", full.path);
    }
    if (peak_half <= 0 || peak_full <= 0) {
        state.SkipWithError("the measuring process failed");
        return;
    }
    state.counters["peak_50k_KiB"] = static_cast<double>(peak_half);
    state.counters["peak_100k_KiB"] = static_cast<double>(peak_full);
    state.counters["ratio"] = static_cast<double>(peak_full) / static_cast<double>(peak_half);
}

// --- the 1 GiB library

void BM_xnod_1GiB(benchmark::State& state) {
    const written_library* lib = large_library();
    if (!lib) {
        state.SkipWithError("under 2 GiB free on the disk, or the library could not be written");
        return;
    }
    unv_library library;
    library.uf_set_filename(lib->path);
    for (auto _ : state) {
        if (library.uf_load_library_xnod() != 1) {
            state.SkipWithError("the node listing failed");
            return;
        }
    }
    std::vector<s_xnod_block> nodes;
    library.uf_get_xnod_data(&nodes);
    state.counters["nodes"] = static_cast<double>(nodes.size());
}

BENCHMARK(BM_object_list)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_object_list_bytes)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_object_list_peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xnod_1GiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--measure-object-list") == 0)
        return measure_object_list(QFile::decodeName(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
