// The object search: the walk and scan of a tree of libraries without the
// window, beside the bytes the object lists of the same files read; in the
// window, the longest time the event loop waits during a search with a large
// library in the tree, and how soon Cancel ends a search; the longest
// stretch of one library's read in a search between two questions of its
// Cancel (see cancel_ask_measures.h), each read the first of a process of
// its own, of 1,000,001 entries (arg 0) and of the 1 GiB library (arg 1).
//
// BM_search_scan/1000 over BM_object_list_bytes_files/1000 is the ratio the
// scan is held to.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "app/unv_directorywalker.h"
#include "app/w_lib_frame.h"
#include "cancel_ask_measures.h"
#include "core/unv_library.h"
#include "frame_program.h"
#include "large_library_measures.h"
#include "support/event_loop_gaps.h"
#include "support/scoped_env.h"
#include "views/search_scan_worker.h"
#include "views/uds_libraryobjects.h"
#include "views/udw_pbl_dump.h"
#include "views/uo_seach_properties.h"
#include "views/w_lib_search_objects.h"

namespace tarnvik {

// The flag that has this program measure one read's stretches.
constexpr const char* search_stretch_flag = "--measure-search-stretch";

namespace {

using bench::frame_program;
using bench::the_program;

constexpr int entries_per_library = 100;

// A tree of `count` copies of the library of 100 entries, a hundred to a
// folder, with a file that is no library beside them. Written once.
struct library_tree {
    QString root;
    int count = 0;
};

const library_tree& tree_of(int count) {
    static std::map<int, library_tree> made;
    auto it = made.find(count);
    if (it != made.end())
        return it->second;
    const bench::written_library& lib = bench::unicode_library(entries_per_library);
    library_tree tree;
    tree.root = bench::work_dir().filePath(QStringLiteral("tree_%1").arg(count));
    tree.count = count;
    for (int i = 0; i < count; ++i) {
        const QString folder =
            tree.root + QStringLiteral("/f%1").arg(i / 100, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QFile::copy(lib.path,
                    folder + QStringLiteral("/lib%1.pbl").arg(i, 4, 10, QLatin1Char('0')));
    }
    QFile notes(tree.root + QStringLiteral("/notes.txt"));
    if (notes.open(QIODevice::WriteOnly))
        notes.write("not a library");
    return made.emplace(count, tree).first->second;
}

// A walk that knows the directory it is in.
struct directory_walk : unv_directorywalker {
    QString dir;
    int32_t ue_processdirectory(const QString& path) override {
        dir = path;
        return 0;
    }
};

// The reference: what the object list of every library of the tree reads
// (its node blocks and every entry's first data block), one system call a
// block, each file opened and closed, found by the same walk.
void BM_object_list_bytes_files(benchmark::State& state) {
    namespace format = library_format;
    const library_tree& tree = tree_of(static_cast<int>(state.range(0)));
    const bench::written_library& lib = bench::unicode_library(entries_per_library);
    struct lister : directory_walk {
        QStringList files;
        int32_t ue_processfile(const QString& name) override {
            if (name.endsWith(QLatin1String(".pbl")))
                files << dir + QLatin1Char('/') + name;
            return 0;
        }
    };
    std::vector<char> buffer(format::node_size);
    int64_t bytes = 0;
    for (auto _ : state) {
        lister walk;
        walk.of_dirlist(tree.root, QStringLiteral("*.*"), 0);
        bytes = 0;
        for (const QString& path : walk.files) {
            const bench::descriptor file(path);
            for (const auto& node : lib.layout.nodes)
                bytes += ::pread(file.get(), buffer.data(), format::node_size, node.offset);
            for (const auto& entry : lib.layout.entries)
                bytes +=
                    ::pread(file.get(), buffer.data(), format::block_size, entry.blocks.front());
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The walk and scan without the window: every library of the tree located,
// its directory read and filtered with the pattern "%", and its rows
// appended to a result store with their path, as a search does.
void BM_search_scan(benchmark::State& state) {
    const library_tree& tree = tree_of(static_cast<int>(state.range(0)));
    struct scanner : directory_walk {
        unv_library library;
        uds_libraryobjects results;
        int32_t ue_processfile(const QString& name) override {
            if (!name.endsWith(QLatin1String(".pbl")))
                return 0;
            const QString path = dir + QLatin1Char('/') + name;
            const auto scan =
                search_scan_worker::read_library(library, 1, path, name, QStringLiteral("%"));
            for (const auto& slice : scan->slices)
                search_scan_worker::append_slice(*slice, results, path);
            return 0;
        }
    };
    int32_t rows = 0;
    for (auto _ : state) {
        scanner scan;
        scan.results.SetDataObject(QStringLiteral("dw_lib_find_objects"));
        scan.of_dirlist(tree.root, QStringLiteral("*.*"), 0);
        rows = scan.results.RowCount();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// A search in the window over a tree that holds a library of 100,000
// entries: the longest gap between two turns of the event loop, in the user
// interface thread's CPU time.
w_lib_search_objects* open_search() {
    the_program()->frame->wf_opensearch(QString());
    frame_program::settle();
    return qobject_cast<w_lib_search_objects*>(the_program()->frame->get_active_sheet());
}

// Counts the ends of the searches of one sheet.
struct finish_count {
    int count = 0;
    QMetaObject::Connection connection;
    explicit finish_count(w_lib_search_objects& sheet)
        : connection(QObject::connect(&sheet, &w_lib_search_objects::search_finished,
                                      [this] { ++count; })) {}
    ~finish_count() { QObject::disconnect(connection); }
    // Processes events until a search has ended: false after `timeout_ms`.
    bool wait(int timeout_ms) const {
        const QDeadlineTimer deadline(timeout_ms);
        while (count == 0) {
            if (deadline.hasExpired())
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }
};

bool run_search(w_lib_search_objects& sheet, const QString& root, int timeout_ms = 600'000) {
    const finish_count finished(sheet);
    sheet.ue_search(root, QStringLiteral("*"), QString(), true, true, true, true, true);
    return finished.wait(timeout_ms);
}

void BM_search_longest_stall(benchmark::State& state) {
    const bench::written_library& large = bench::unicode_library(100'000);
    static QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("stall"));
    QDir().mkpath(root + QStringLiteral("/sub"));
    QFile::copy(large.path, root + QStringLiteral("/sub/large.pbl"));
    QFile::copy(bench::unicode_library(entries_per_library).path, root + QStringLiteral("/a.pbl"));
    w_lib_search_objects* sheet = open_search();
    if (!sheet) {
        state.SkipWithError("no search sheet opened");
        return;
    }
    double longest = 0;
    int32_t rows = 0;
    for (auto _ : state) {
        test::event_loop_gaps gaps;
        gaps.start();
        if (!run_search(*sheet, root)) {
            state.SkipWithError("the search did not end");
            break;
        }
        gaps.stop();
        longest = std::max(longest, gaps.longest_ms());
        rows = sheet->dw_objects->RowCount();
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["rows"] = rows;
    frame_program::close(sheet);
}

// Cancel pressed while a search of 1,000 libraries runs: the time until the
// search has ended.
void BM_search_stop(benchmark::State& state) {
    const library_tree& tree = tree_of(1000);
    w_lib_search_objects* sheet = open_search();
    if (!sheet) {
        state.SkipWithError("no search sheet opened");
        return;
    }
    for (auto _ : state) {
        const finish_count finished(*sheet);
        sheet->ue_search(tree.root, QStringLiteral("*"), QString(), true, true, true, true, true);
        // Let it run for a while, then Cancel.
        QElapsedTimer running;
        running.start();
        while (running.elapsed() < 50)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const auto pressed = std::chrono::steady_clock::now();
        sheet->ue_stop();
        if (!finished.wait(10'000)) {
            state.SkipWithError("the search did not stop");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - pressed;
        state.SetIterationTime(took.count());
    }
    frame_program::close(sheet);
}

}  // namespace

// The measuring process's side: one library's read in a search of the
// library at `path`, the first of its process (see print_ask_stretches).
// The library object is made before, as the sheet's worker is made before
// its reads; the scan's slices are kept past the read's end, as the sheet
// takes them.
int measure_search_stretch(const QString& path) {
    unv_library library;
    std::shared_ptr<library_scan> scan;
    return bench::print_ask_stretches([&](const std::function<bool()>& ask) {
        scan = search_scan_worker::read_library(library, 1, path, QStringLiteral("lib"), QString(),
                                                ask);
        return scan && !scan->stopped && scan->rows > 0;
    });
}

void BM_cancel_stretch_search(benchmark::State& state) {
    const bench::written_library* lib =
        state.range(0) == 1 ? bench::large_library() : &bench::unicode_library(1'000'001);
    if (!lib || lib->path.isEmpty()) {
        state.SkipWithError("the library could not be written");
        return;
    }
    bench::measure_ask_stretches_in_children(
        state, {QByteArray(search_stretch_flag), QFile::encodeName(lib->path)});
}

BENCHMARK(BM_cancel_stretch_search)->DenseRange(0, 1)->ArgNames({"gib"})->Iterations(5);
BENCHMARK(BM_object_list_bytes_files)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_scan)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_longest_stall)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_search_stop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace tarnvik

int main(int argc, char** argv) {
    return tarnvik::bench::run_frame_benchmarks(argc, argv, tarnvik::search_stretch_flag,
                                                tarnvik::measure_search_stretch);
}
