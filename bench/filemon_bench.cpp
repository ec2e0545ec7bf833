// The FileMon log sheet and its library look-up at the sizes they must
// handle, each beside the reference it is held to, measured in one run:
//  - a FileMon log of 1,000,000 lines (about 120 MB) opened through the
//    frame, from the open to the list's first paint after the log is read
//    and its objects looked up, beside reading the log and splitting it into
//    lines and fields (BM_read_split); the open's peak memory, measured in a
//    fresh process, beside the file's size;
//  - the same log with CR alone ending its lines (BM_filemon_open_cr), which
//    must read in the same time and give the same rows;
//  - a log of 100 lines of 7.9 KB, each over a whole library of 5,000
//    objects or far past its end, opened through the frame
//    (BM_filemon_wide_ranges), with the size of all the rows' object texts;
//  - 20,000 library paths looked up in a log's folder of 20,000 files that
//    holds none of them (BM_filemon_resolve_misses);
//  - the first look-up of an access to the 1 GiB library, which reads the
//    library into the look-up's cache, beside reading the library's bytes
//    (BM_read_1GiB) and building its block cross-reference (BM_xref_1GiB);
//    the cache's size beside the library's.
// The log and the library are written at first use into a temporary folder
// and deleted when the program ends; without 2 GiB free on the disk the
// benchmarks on the library are skipped.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstring>

#include "filemon_log_measures.h"
#include "frame_program.h"
#include "large_library_measures.h"
#include "library_writer/library_writer.h"
#include "lists/udw_base.h"
#include "object_list_measures.h"
#include "runtime/datawindow/dw_store.h"
#include "views/unv_pb_to_filemon.h"
#include "views/w_s_filemon.h"

using namespace tarnvik;

namespace {

using bench::BM_read_1GiB;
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

// Opens the log at `path` once an iteration; `measure` is called with each
// sheet outside the timing, before it closes. False when a sheet failed.
template <class Measure>
bool open_each_time(benchmark::State& state, const QString& path, Measure&& measure) {
    frame_program& program = *the_program();
    for (auto _ : state) {
        w_s_filemon* sheet = open_and_paint(program, path);
        if (sheet == nullptr) {
            state.SkipWithError("the sheet did not open, load or paint");
            return false;
        }
        state.PauseTiming();
        measure(*sheet);
        frame_program::close(sheet);
        state.ResumeTiming();
    }
    return true;
}

// Opens the log at `path` in a sheet per iteration and counts its rows and
// size; false when a sheet could not be opened.
bool open_log_each_time(benchmark::State& state, const QString& path) {
    int32_t rows = 0;
    if (!open_each_time(state, path,
                        [&](w_s_filemon& sheet) { rows = sheet.dw_filemon->store().RowCount(); }))
        return false;
    state.counters["rows"] = double(rows);
    state.counters["file_kib"] = double(QFile(path).size()) / 1024.0;
    return true;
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
    if (open_log_each_time(state, path))
        state.counters["peak_kib"] = double(peak);
}

void BM_filemon_open_cr(benchmark::State& state) {
    const QString path = bench::log_file(int(state.range(0)), "\r");
    if (path.isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    open_log_each_time(state, path);
}

// A library of 5,000 objects of a block or two each, and beside it a log of
// 100 lines whose paths (7.9 KB of folders, as a deep tree gives) name it by
// its file name: every other line reads the whole library, the others from
// its start to far past its end. Empty when they cannot be written.
QString wide_ranges_log() {
    static const QString written = [] {
        QDir folder(bench::work_dir().filePath(QStringLiteral("wide")));
        if (!folder.mkpath(QStringLiteral(".")))
            return QString();
        library_writer writer;
        for (int i = 0; i < 5'000; ++i)
            writer.add_entry({QStringLiteral("w_object_%1.srw").arg(i, 5, 10, QLatin1Char('0')),
                              QByteArray(300 + (i % 4) * 200, 's')});
        library_layout layout;
        if (!writer.write_file(folder.filePath(QStringLiteral("wide.pbl")), &layout))
            return QString();
        QString folders = QStringLiteral("C:");
        while (folders.size() < 7'800)
            folders += QStringLiteral("\\folder_%1").arg(folders.size());
        QByteArray log;
        for (int line = 1; line <= 100; ++line) {
            const int64_t length = line % 2 == 0 ? layout.file_size : int64_t{1} << 40;
            log += QStringLiteral(
                       "%1\t10:00:00.000\tpb125.exe:1234\tIRP_MJ_READ\t%2\\WIDE.PBL\t"
                       "SUCCESS\tOffset: 0 Length: %3\r\n")
                       .arg(line)
                       .arg(folders)
                       .arg(length)
                       .toLatin1();
        }
        const QString path = folder.filePath(QStringLiteral("wide.log"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size() || !file.flush())
            return QString();
        return path;
    }();
    return written;
}

void BM_filemon_wide_ranges(benchmark::State& state) {
    const QString path = wide_ranges_log();
    if (path.isEmpty()) {
        state.SkipWithError("the log or the library could not be written");
        return;
    }
    int64_t text_bytes = 0;
    int32_t rows = 0;
    if (!open_each_time(state, path, [&](w_s_filemon& sheet) {
            dw_store& store = sheet.dw_filemon->store();
            rows = store.RowCount();
            text_bytes = 0;
            for (int32_t row = 1; row <= rows; ++row)
                text_bytes += store.GetItemString(row, QStringLiteral("object")).size() *
                              qsizetype(sizeof(QChar));
            // The next open reads the library again: its read is part of the open.
            unv_pb_to_filemon::clear_cache();
        }))
        return;
    state.counters["rows"] = double(rows);
    state.counters["text_kib"] = double(text_bytes) / 1024.0;
}

void BM_filemon_lookup_1GiB(benchmark::State& state) {
    const bench::written_library* lib = bench::large_library_or_skip(state);
    if (!lib)
        return;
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

// 20,000 library paths of a log, none of them in the log's folder of 20,000
// files, each looked up once, as a fill does for a log of that many paths:
// the folder is listed once, not searched through once a path.
void BM_filemon_resolve_misses(benchmark::State& state) {
    constexpr int files = 20'000;
    static const QString folder = [] {
        QDir dir(bench::work_dir().filePath(QStringLiteral("resolve")));
        if (!dir.mkpath(QStringLiteral(".")))
            return QString();
        for (int i = 0; i < files; ++i) {
            QFile file(dir.filePath(QStringLiteral("file_%1.dat").arg(i, 5, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly))
                return QString();
        }
        return dir.path();
    }();
    if (folder.isEmpty()) {
        state.SkipWithError("the folder could not be written");
        return;
    }
    int64_t found = 0;
    for (auto _ : state) {
        unv_pb_to_filemon lookup;
        lookup.set_log_folder(folder);
        found = 0;
        for (int i = 0; i < files; ++i)
            found +=
                lookup.resolve(QStringLiteral("C:\\libs\\LIB_%1.PBL").arg(i)).isEmpty() ? 0 : 1;
    }
    state.counters["paths"] = double(files);
    state.counters["found"] = double(found);
}

BENCHMARK(BM_read_split)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_open)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_open_cr)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_wide_ranges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_resolve_misses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_xref_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_filemon_lookup_1GiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::run_frame_benchmarks(argc, argv, "--measure-open", measure_open);
}
