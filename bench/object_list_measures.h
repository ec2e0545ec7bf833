// The object list as the benchmarks measure it, shared by the programs that
// quote it: its time on a synthetic library, and its peak memory measured in
// a fresh copy of the running program (the program's main hands the
// arguments "<flag> <path>" to the measuring function), so that no memory
// freed earlier is used again.
#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "child_output.h"
#include "core/unv_library.h"
#include "synthetic_library.h"

namespace tarnvik::bench {

// The object list of the Unicode library of state.range(0) entries.
inline void BM_object_list(benchmark::State& state) {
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

// What a fresh copy of this program started with `flag` and `path` printed
// as its first number: the growth in KiB the child measured. -1 when the
// measurement failed.
inline long peak_kib_in_child(const char* flag, const QString& path) {
    const std::string text = output_of_child({QByteArray(flag), QFile::encodeName(path)});
    if (text.empty())
        return -1;
    return std::strtol(text.c_str(), nullptr, 10);
}

// A "VmRSS" or "VmHWM" line of /proc/self/status, in KiB; 0 when absent.
inline long status_kib(const char* field) {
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

// Resets the process's high-water mark to its resident set (getrusage's
// maximum would still hold the parent's size from before the exec).
inline void reset_peak() {
    if (FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

// The child's side for the object list: the list once, after everything it
// shares with other lists (the version and system class tables) is loaded by
// a first, small list, so that the figure is the memory of the rows
// themselves. Prints the growth of the peak over the resident set before.
inline int measure_object_list(const QString& path) {
    {
        unv_library warm;
        std::vector<s_libentry> rows;
        warm.uf_set_filename(unicode_library(2).path);
        warm.uf_load_library_dump_fast(rows);
    }
    reset_peak();
    const long before = status_kib("VmRSS");
    unv_library library;
    std::vector<s_libentry> rows;
    if (library.uf_set_filename(path) != 1 || library.uf_load_library_dump_fast(rows) != 1)
        return 1;
    std::printf("%ld\n", status_kib("VmHWM") - before);
    return 0;
}

}  // namespace tarnvik::bench
