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

using namespace tarnvik;

namespace {

namespace format = library_format;
constexpr uint32_t base_time = 1'600'000'000;  // 2020-09-13

// A folder for the generated libraries, removed with everything in it when
// the program ends.
QTemporaryDir& work_dir() {
    static QTemporaryDir dir;
    return dir;
}

struct written_library {
    QString path;
    library_layout layout;
};

// Entries as a development environment stores them: per object its source
// and its compiled form, of the common kinds, some with a comment, all with
// times.
void add_objects(library_writer& writer, int entries, library_form form) {
    struct kind {
        const char* prefix;
        const char* source;
        const char* compiled;
        bool datawindow;
    };
    static const kind kinds[] = {
        {"w_", "srw", "win", false},
        {"u_", "sru", "udo", false},
        {"d_", "srd", "dwo", true},
        {"f_", "srf", "fun", false},
    };
    const QByteArray source_text =
        source_data(form, QStringLiteral("forward\r\nglobal type object from window\r\n"
                                         "end type\r\nend forward\r\n"));
    const QByteArray dw_source = datawindow_source_data(form, QStringLiteral("12.5"));
    const QByteArray dw_compiled = compiled_datawindow_data();
    for (int i = 0; i < entries; ++i) {
        const kind& k = kinds[(i / 2) % 4];
        const QString stem = QLatin1String(k.prefix) +
                             QStringLiteral("object_%1").arg(i / 2, 6, 10, QLatin1Char('0'));
        const uint32_t time = base_time + static_cast<uint32_t>(i) * 37;
        const QString comment =
            (i / 2) % 3 == 0 ? QStringLiteral("Object %1").arg(i / 2) : QString();
        if (i % 2 == 0) {
            writer.add_entry({stem + '.' + QLatin1String(k.source),
                              k.datawindow ? dw_source : source_text, comment, time});
        } else {
            writer.add_entry(
                {stem + '.' + QLatin1String(k.compiled),
                 k.datawindow ? dw_compiled : compiled_class_data(335, 10, time, time + 5), comment,
                 time});
        }
    }
}

const written_library& unicode_library(int entries) {
    static std::map<int, written_library> made;
    auto it = made.find(entries);
    if (it == made.end()) {
        library_writer writer(library_form::unicode);
        add_objects(writer, entries, library_form::unicode);
        written_library lib;
        lib.path = work_dir().filePath(QStringLiteral("unicode_%1.pbl").arg(entries));
        if (!writer.write_file(lib.path, &lib.layout))
            lib.path.clear();
        it = made.emplace(entries, std::move(lib)).first;
    }
    return it->second;
}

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

void BM_object_list(benchmark::State& state) {
    const written_library& lib = unicode_library(static_cast<int>(state.range(0)));
    unv_library library;
    if (lib.path.isEmpty() || library.uf_set_filename(lib.path) != 1) {
        state.SkipWithError("the library could not be written or located");
        return;
    }
    std::vector<s_libentry> rows;
    for (auto _ : state) {
        library.uf_load_library_dump_fast(rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}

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

// The growth of the resident set while one object list of the library is
// made, in KiB, measured in a fresh copy of this program (see main) so that
// no memory freed earlier is used again. -1 when the measurement failed.
long object_list_peak_kib(const QString& path) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_ends[1], STDOUT_FILENO);
        ::close(pipe_ends[0]);
        ::close(pipe_ends[1]);
        const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
        const QByteArray file = QFile::encodeName(path);
        ::execl(self.constData(), self.constData(), "--measure-object-list", file.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_ends[1]);
    char text[64] = {};
    const ssize_t got = child > 0 ? ::read(pipe_ends[0], text, sizeof text - 1) : -1;
    ::close(pipe_ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || got <= 0)
        return -1;
    return std::strtol(text, nullptr, 10);
}

// A "VmRSS" or "VmHWM" line of /proc/self/status, in KiB; 0 when absent.
long status_kib(const char* field) {
    long value = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, field, length) == 0 && line[length] == ':')
                value = std::strtol(line + length + 1, nullptr, 10);
        }
        std::fclose(status);
    }
    return value;
}

// The child's side: the object list once, after everything it shares with
// other lists (the version and system class tables) is loaded by a first,
// small list, so that the figure is the memory of the rows themselves. The
// peak is the process's high-water mark, reset just before (getrusage's
// maximum would still hold the parent's size from before the exec).
int measure_object_list(const QString& path) {
    {
        unv_library warm;
        std::vector<s_libentry> rows;
        warm.uf_set_filename(unicode_library(2).path);
        warm.uf_load_library_dump_fast(rows);
    }
    if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);  // resets the high-water mark to the resident set
        std::fclose(clear);
    }
    const long before = status_kib("VmRSS");
    unv_library library;
    std::vector<s_libentry> rows;
    if (library.uf_set_filename(path) != 1 || library.uf_load_library_dump_fast(rows) != 1)
        return 1;
    std::printf("%ld\n", status_kib("VmHWM") - before);
    return 0;
}

void BM_object_list_peak_memory(benchmark::State& state) {
    const written_library& half = unicode_library(50'000);
    const written_library& full = unicode_library(100'000);
    long peak_half = -1, peak_full = -1;
    for (auto _ : state) {
        peak_half = object_list_peak_kib(half.path);
        peak_full = object_list_peak_kib(full.path);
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
