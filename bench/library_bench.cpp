// Library analysis on libraries from the library writer, each beside the time
// to read the same bytes without parsing them (warm cache):
//  - the object list (node walk, entry information with its block reads and
//    local times) of Unicode libraries of 50,000 and 100,000 entries, beside
//    reading their node blocks and first data blocks;
//  - its peak memory at both sizes, measured in fresh processes;
//  - the block cross-reference and the node listing of a 1 GiB library,
//    beside reading the whole file. The 1 GiB file is written at first use
//    and deleted when the program ends; without 2 GiB free on the disk these
//    benchmarks are skipped;
//  - the longest stretch of each read's thread time between two questions
//    of its Cancel (see cancel_ask_measures.h), each read the first of a
//    process of its own: the object list, the cross-reference, FileMon's
//    owners and the node list, of a library of 1,000,001 entries (arg 0)
//    and of the 1 GiB library (arg 1).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cancel_ask_measures.h"
#include "core/block_owner_index.h"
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
using bench::large_library_or_skip;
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
    const written_library* lib = large_library_or_skip(state);
    if (!lib)
        return;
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

// --- the longest stretch between two questions of a read's Cancel

// The library of the benchmark's argument: 1,000,001 entries (0) or the
// 1 GiB library (1); null when it could not be written.
const written_library* stretch_library(const benchmark::State& state) {
    if (state.range(0) == 1)
        return large_library();
    const written_library& lib = unicode_library(1'000'001);
    return lib.path.isEmpty() ? nullptr : &lib;
}

// The reads whose stretches are measured, by the name the measuring
// process is given: each on a library object of its own, as every view
// reads, made before the read (a view makes it on the window's thread).
// What a read made outside its library object it hands to `made`, which
// keeps it past the read's end: a view keeps what its read made, and frees
// it on its own time.
using library_read = bool (*)(unv_library&, const unv_library::walk_progress&,
                              std::shared_ptr<const void>& made);

bool read_object_list(unv_library& library, const unv_library::walk_progress& progress,
                      std::shared_ptr<const void>& made) {
    auto rows = std::make_shared<std::vector<s_libentry>>();
    made = rows;
    return library.uf_load_library_dump_fast(*rows, progress) == 1;
}

bool read_xref(unv_library& library, const unv_library::walk_progress& progress,
               std::shared_ptr<const void>&) {
    return library.uf_load_library_xref(progress) == 1;
}

// FileMon's read: the blocks' owners, then their index (see
// unv_pb_to_filemon's read_owners).
bool read_filemon(unv_library& library, const unv_library::walk_progress& progress,
                  std::shared_ptr<const void>& made) {
    std::shared_ptr<const block_owner_index> index;
    const bool read = block_owner_index::load_while_still_wanted(library, index, progress) == 1;
    made = index;
    return read;
}

bool read_node_list(unv_library& library, const unv_library::walk_progress& progress,
                    std::shared_ptr<const void>&) {
    return library.uf_load_library_xnod(progress) == 1;
}

struct named_read {
    const char* name;
    library_read read;
};
constexpr named_read library_reads[] = {
    {"object_list", read_object_list},
    {"xref", read_xref},
    {"filemon", read_filemon},
    {"node_list", read_node_list},
};

// The measuring process's side: the read named `name` of the library at
// `path`, once (see print_ask_stretches). What it made goes after the last
// question, as a view frees it on its own time.
int measure_stretch(const char* name, const QString& path) {
    for (const named_read& r : library_reads) {
        if (std::strcmp(r.name, name) != 0)
            continue;
        unv_library library;
        std::shared_ptr<const void> made;
        return bench::print_ask_stretches([&](const std::function<bool()>& ask) {
            return library.uf_set_filename(path) == 1 &&
                   r.read(
                       library, [&ask](int64_t, int64_t) { return ask(); }, made);
        });
    }
    return 1;
}

// The stretches of the read named `name` on the library of the benchmark's
// argument, each read in a process of its own.
void measure_library_read(benchmark::State& state, const char* name) {
    const written_library* lib = stretch_library(state);
    if (!lib) {
        state.SkipWithError("the library could not be written");
        return;
    }
    bench::measure_ask_stretches_in_children(
        state, {QByteArray("--measure-stretch"), QByteArray(name), QFile::encodeName(lib->path)});
}

void BM_cancel_stretch_object_list(benchmark::State& state) {
    measure_library_read(state, "object_list");
}

void BM_cancel_stretch_xref(benchmark::State& state) {
    measure_library_read(state, "xref");
}

void BM_cancel_stretch_filemon(benchmark::State& state) {
    measure_library_read(state, "filemon");
}

void BM_cancel_stretch_node_list(benchmark::State& state) {
    measure_library_read(state, "node_list");
}

BENCHMARK(BM_object_list)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_object_list_bytes)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_object_list_peak_memory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xnod_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cancel_stretch_object_list)->DenseRange(0, 1)->ArgNames({"gib"})->Iterations(5);
BENCHMARK(BM_cancel_stretch_xref)->DenseRange(0, 1)->ArgNames({"gib"})->Iterations(5);
BENCHMARK(BM_cancel_stretch_filemon)->DenseRange(0, 1)->ArgNames({"gib"})->Iterations(5);
BENCHMARK(BM_cancel_stretch_node_list)->DenseRange(0, 1)->ArgNames({"gib"})->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--measure-object-list") == 0)
        return measure_object_list(QFile::decodeName(argv[2]));
    if (argc == 4 && std::strcmp(argv[1], "--measure-stretch") == 0)
        return measure_stretch(argv[2], QFile::decodeName(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
