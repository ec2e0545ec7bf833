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
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/library_format.h"
#include "core/unv_library.h"
#include "library_writer/library_payloads.h"
#include "library_writer/library_writer.h"
#include "object_list_measures.h"
#include "synthetic_library.h"

using namespace tarnvik;

namespace {

namespace format = library_format;
using bench::add_objects;
using bench::base_time;
using bench::BM_object_list;
using bench::measure_object_list;
using bench::peak_kib_in_child;
using bench::unicode_library;
using bench::work_dir;
using bench::written_library;

// The 1 GiB library: 2,048 objects of about half a megabyte each and 20,000
// small ones, so that the node tree is not trivial either. None when the
// disk has too little room or the file cannot be written.
const written_library* large_library() {
    static std::optional<written_library> made;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::error_code error;
        const auto space = std::filesystem::space(work_dir().path().toStdString(), error);
        if (error || space.available < (int64_t{2} << 30))
            return nullptr;
        library_writer writer(library_form::unicode);
        add_objects(writer, 20'000, library_form::unicode);
        // One buffer shared by every large object keeps the writer small.
        const QByteArray big = compiled_class_data(335, 10, base_time, base_time, 512 * 1024);
        const int64_t target = int64_t{1} << 30;
        for (int i = 0; writer.layout().file_size < target - big.size(); i += 64) {
            for (int j = i; j < i + 64; ++j)
                writer.add_entry({QStringLiteral("w_large_%1.win").arg(j, 5, 10, QLatin1Char('0')),
                                  big, QString(), base_time});
        }
        written_library lib;
        lib.path = work_dir().filePath(QStringLiteral("large.pbl"));
        if (!writer.write_file(lib.path, &lib.layout)) {
            QFile::remove(lib.path);
            return nullptr;
        }
        made = std::move(lib);
    }
    return made ? &*made : nullptr;
}

class descriptor {
public:
    explicit descriptor(const QString& path) : fd_(::open(QFile::encodeName(path), O_RDONLY)) {}
    ~descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// --- object list

// The bytes the object list reads: every node block and every entry's first
// data block, read with one system call each and not looked at.
void BM_object_list_bytes(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    const descriptor file(lib.path);
    if (file.get() < 0) {
        state.SkipWithError("the library could not be written or opened");
        return;
    }
    std::vector<char> buffer(format::node_size);
    int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& node : lib.layout.nodes)
            bytes += ::pread(file.get(), buffer.data(), format::node_size, node.offset);
        for (const auto& entry : lib.layout.entries)
            bytes += ::pread(file.get(), buffer.data(), format::block_size, entry.blocks.front());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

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

void BM_xref_1GiB(benchmark::State& state) {
    const written_library* lib = large_library();
    if (!lib) {
        state.SkipWithError("under 2 GiB free on the disk, or the library could not be written");
        return;
    }
    unv_library library;
    library.uf_set_filename(lib->path);
    for (auto _ : state) {
        if (library.uf_load_library_xref() != 1) {
            state.SkipWithError("the cross-reference failed");
            return;
        }
    }
    std::vector<s_xref_block> blocks;
    library.uf_get_xref_data(&blocks, nullptr);
    state.counters["blocks"] = static_cast<double>(blocks.size());
    state.SetBytesProcessed(state.iterations() * lib->layout.file_size);
}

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

// The whole file in 1 MiB reads, as the cross-reference reads it, unparsed.
void BM_read_1GiB(benchmark::State& state) {
    const written_library* lib = large_library();
    if (!lib) {
        state.SkipWithError("under 2 GiB free on the disk, or the library could not be written");
        return;
    }
    QFile file(lib->path);
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("the library could not be opened");
        return;
    }
    std::vector<char> chunk(1 << 20);
    for (auto _ : state) {
        file.seek(0);
        int64_t got = 0;
        while ((got = file.read(chunk.data(), static_cast<int64_t>(chunk.size()))) > 0)
            benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(state.iterations() * lib->layout.file_size);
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
