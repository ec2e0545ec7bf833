// The 1 GiB library and what the benchmarks measure on the libraries from the
// library writer, shared by the programs that quote them beside their own
// figures in the same run:
//  - the 1 GiB library itself, written at first use into the benchmarks'
//    temporary folder (deleted when the program ends), or none without 2 GiB
//    free on the disk;
//  - its block cross-reference;
//  - its bytes, read unparsed;
//  - the bytes the object list reads, read unparsed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "core/library_format.h"
#include "core/unv_library.h"
#include "library_writer/library_payloads.h"
#include "library_writer/library_writer.h"
#include "synthetic_library.h"

namespace tarnvik::bench {

// The 1 GiB library: 2,048 objects of about half a megabyte each and 20,000
// small ones, so that the node tree is not trivial either. None when the
// disk has too little room or the file cannot be written.
inline const written_library* large_library() {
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

// A file opened read-only for pread, closed with the object.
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

// The bytes the object list reads: every node block and every entry's first
// data block of the Unicode library of state.range(0) entries, read with one
// system call each and not looked at.
inline void BM_object_list_bytes(benchmark::State& state) {
    namespace format = library_format;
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

// The cross-reference's two arrays in a library object, in KiB: each vector's
// capacity times its element, and the owners' names. The block types are
// shared texts and cost nothing per block.
inline double xref_arrays_kib(const unv_library& library) {
    const auto& blocks = library.xref_blocks();
    const auto& owners = library.xref_libentries();
    int64_t bytes = int64_t(blocks.capacity() * sizeof(s_xref_block)) +
                    int64_t(owners.capacity() * sizeof(s_xref_libentry));
    for (const auto& o : owners)
        bytes += int64_t(o.s_objectname.capacity()) * int64_t(sizeof(QChar));
    return double(bytes) / 1024.0;
}

// The 1 GiB library for a benchmark, or null with the benchmark skipped and
// told why.
inline const written_library* large_library_or_skip(benchmark::State& state) {
    const written_library* lib = large_library();
    if (!lib)
        state.SkipWithError("under 2 GiB free on the disk, or the library could not be written");
    return lib;
}

// The whole file in 1 MiB reads, as the cross-reference reads it, unparsed.
inline void BM_read_1GiB(benchmark::State& state) {
    const written_library* lib = large_library_or_skip(state);
    if (!lib)
        return;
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

// The block cross-reference of the 1 GiB library.
inline void BM_xref_1GiB(benchmark::State& state) {
    const written_library* lib = large_library_or_skip(state);
    if (!lib)
        return;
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

}  // namespace tarnvik::bench
