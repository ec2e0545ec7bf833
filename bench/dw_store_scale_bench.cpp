// The list component's store at the sizes the program's views reach, each
// beside what the same work costs without the store, measured in one run:
//  - the 2.1 million rows of the block cross-reference of the 1 GiB library
//    assigned to a store of the cross-reference block list, beside making
//    them (BM_xref_1GiB); the store's memory beside that of the core's two
//    arrays it is filled from;
//  - those rows sorted by the store on one integer column and on two
//    columns, beside std::stable_sort of the same keys paired with their row
//    numbers;
//  - a FileMon log of 1,000,000 lines (about 120 MB) imported into a store,
//    beside reading it and splitting it into lines and fields; the import's
//    peak memory, measured in a fresh process, beside the file's size;
//  - the text of 40 visible cells of a column with a drop-down from another
//    definition holding 22,000 rows, beside 40 cells of a plain column.
// The 1 GiB library and the log are written at first use into a temporary
// folder and deleted when the program ends; without 2 GiB free on the disk
// the benchmarks on the library are skipped.
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QStringView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "core/s_xref_block.h"
#include "core/s_xref_libentry.h"
#include "core/unv_library.h"
#include "filemon_log_measures.h"
#include "large_library_measures.h"
#include "object_list_measures.h"
#include "runtime/datawindow/dw_store.h"
#include "synthetic_library.h"

using namespace tarnvik;

namespace {

using bench::BM_read_split;
using bench::BM_xref_1GiB;
using bench::large_library;
using bench::log_file;
using bench::peak_kib_in_child;
using bench::read_text;
using bench::reset_peak;
using bench::status_kib;
using bench::work_dir;

// --- definitions

// A definition of plain columns in the given order, each shown by a column
// object in the detail band; `extra` is appended to the column object of the
// same index (a drop-down, say).
struct column_spec {
    const char* name;
    const char* type;
    QString extra;
};

QString list_syntax(const std::vector<column_spec>& columns) {
    QString table, objects;
    for (size_t i = 0; i < columns.size(); ++i) {
        const auto& c = columns[i];
        const QString name = QLatin1String(c.name);
        table += QStringLiteral("%1column=(type=%2 name=%3 dbname=\"%3\" )\n")
                     .arg(i == 0 ? QString() : QStringLiteral(" "), QLatin1String(c.type), name);
        objects += QStringLiteral(
                       "column(band=detail id=%1 x=\"%2\" y=\"4\" height=\"64\" width=\"300\" "
                       "name=%3 %4)\n")
                       .arg(i + 1)
                       .arg(i * 320)
                       .arg(name, c.extra.isEmpty() ? QString() : c.extra + u' ');
    }
    return QStringLiteral(
               "release 9;\ndatawindow(units=0 processing=0 )\n"
               "header(height=80 )\ndetail(height=80 )\n"
               "table(") +
           table + QStringLiteral(")\n") + objects;
}

// The cross-reference block list: a column per field of s_xref_block, in
// their order. `dropdown` is the definition file of the owners' drop-down on
// "objectid", or none.
QString xref_block_syntax(const QString& dropdown = QString()) {
    const QString objectid = dropdown.isEmpty() ? QString()
                                                : QStringLiteral(
                                                      "dddw.name=\"%1\" dddw.datacolumn=objectid "
                                                      "dddw.displaycolumn=objectname")
                                                      .arg(dropdown);
    return list_syntax({{"blockid", "long", {}},
                        {"blocktype", "char(4)", {}},
                        {"sequence", "long", {}},
                        {"objectid", "long", objectid},
                        {"nextblock", "long", {}},
                        {"nextblock2", "long", {}},
                        {"parentblock", "long", {}}});
}

// The owners of the cross-reference: a column per field of s_xref_libentry.
QString xref_owner_syntax() {
    return list_syntax(
        {{"objectid", "long", {}}, {"objectname", "char(80)", {}}, {"firstblock", "long", {}}});
}

// A FileMon log, one column per tab-separated field.
QString log_syntax() {
    return list_syntax({{"sequence", "long", {}},
                        {"time", "time", {}},
                        {"process", "char(64)", {}},
                        {"request", "char(64)", {}},
                        {"path", "char(260)", {}},
                        {"result", "char(64)", {}},
                        {"other", "char(260)", {}}});
}

// A store made from `syntax`; none when the definition is refused.
std::unique_ptr<dw_store> created_store(const QString& syntax) {
    auto store = std::make_unique<dw_store>();
    if (store->Create(syntax) != 1)
        return nullptr;
    return store;
}

// --- the cross-reference of the 1 GiB library

// The 1 GiB library with its cross-reference loaded, once; none when the
// library cannot be written or read.
const unv_library* xref_library() {
    static std::unique_ptr<unv_library> loaded;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const bench::written_library* lib = large_library();
        if (!lib)
            return nullptr;
        auto library = std::make_unique<unv_library>();
        if (library->uf_set_filename(lib->path) != 1 || library->uf_load_library_xref() != 1)
            return nullptr;
        loaded = std::move(library);
    }
    return loaded.get();
}

constexpr const char* no_library =
    "under 2 GiB free on the disk, or the library or its cross-reference failed";

// The resident set the store of the library's blocks holds: VmRSS after one
// assign onto a fresh, empty store less VmRSS before. Freed memory is handed
// back to the system before both readings, so that neither memory freed
// earlier in the run nor what the assign freed again blurs the figure.
// Measured once.
long store_kib(const unv_library& library) {
    static long measured = -1;
    if (measured < 0) {
        const QString syntax = xref_block_syntax();
        ::malloc_trim(0);
        const long before = status_kib("VmRSS");
        {
            dw_store store;
            if (store.Create(syntax) != 1 || store.assign_records(library.xref_blocks()) < 0)
                return -1;
            ::malloc_trim(0);
            measured = status_kib("VmRSS") - before;
        }
        ::malloc_trim(0);
    }
    return measured;
}

void BM_store_assign_xref(benchmark::State& state) {
    const unv_library* library = xref_library();
    if (!library) {
        state.SkipWithError(no_library);
        return;
    }
    const long held = store_kib(*library);
    const auto store = created_store(xref_block_syntax());
    if (held < 0 || !store) {
        state.SkipWithError("the block list refused the definition or the rows");
        return;
    }
    // Once untimed, so that every timed assign finds the memory the process
    // had for the rows before, as a view that is opened again does.
    store->assign_records(library->xref_blocks());
    for (auto _ : state) {
        state.PauseTiming();
        store->Reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->assign_records(library->xref_blocks()));
    }
    state.counters["rows"] = store->RowCount();
    state.counters["store_kib"] = double(held);
    state.counters["arrays_kib"] = bench::xref_arrays_kib(*library);
}

// The blocks' owner numbers paired with their row numbers, in block order.
std::vector<std::pair<int64_t, int32_t>> objectid_keys(const unv_library& library) {
    const auto& blocks = library.xref_blocks();
    std::vector<std::pair<int64_t, int32_t>> keys;
    keys.reserve(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        keys.emplace_back(blocks[i].i_object_idx, int32_t(i + 1));
    return keys;
}

void BM_stable_sort_keys(benchmark::State& state) {
    const unv_library* library = xref_library();
    if (!library) {
        state.SkipWithError(no_library);
        return;
    }
    const auto unsorted = objectid_keys(*library);
    std::vector<std::pair<int64_t, int32_t>> keys;
    for (auto _ : state) {
        state.PauseTiming();
        keys = unsorted;
        state.ResumeTiming();
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(keys.data());
    }
    state.counters["rows"] = double(keys.size());
}

// Sorts the store of the library's blocks by `criteria`, the rows assigned
// again in block order before each sort, outside the timing.
void store_sort(benchmark::State& state, const QString& criteria) {
    const unv_library* library = xref_library();
    if (!library) {
        state.SkipWithError(no_library);
        return;
    }
    const auto store = created_store(xref_block_syntax());
    if (!store || store->SetSort(criteria) != 1) {
        state.SkipWithError("the block list refused the definition or the sort");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        store->assign_records(library->xref_blocks());
        state.ResumeTiming();
        benchmark::DoNotOptimize(store->Sort());
    }
    state.counters["rows"] = store->RowCount();
}

void BM_store_sort_int(benchmark::State& state) {
    store_sort(state, QStringLiteral("objectid A"));
}

void BM_store_sort_two(benchmark::State& state) {
    store_sort(state, QStringLiteral("objectid A, blockid D"));
}

// --- a FileMon log (see filemon_log_measures.h)

// The child's side of the import's peak: the file read and decoded and the
// store made first, then the peak reset and the resident set taken, the
// import, and the growth of the peak over that resident set printed.
int measure_import(const QString& path) {
    const auto text = read_text(path);
    const auto store = created_store(log_syntax());
    if (!text || !store)
        return 1;
    reset_peak();
    const long before = status_kib("VmRSS");
    if (store->ImportString(*text) <= 0)
        return 1;
    std::printf("%ld\n", status_kib("VmHWM") - before);
    return 0;
}

void BM_store_import(benchmark::State& state) {
    const QString path = log_file(int(state.range(0)));
    const auto store = created_store(log_syntax());
    if (path.isEmpty() || !store) {
        state.SkipWithError("the log could not be written, or its definition was refused");
        return;
    }
    static const long peak = peak_kib_in_child("--measure-import", path);
    if (peak <= 0) {
        state.SkipWithError("the measuring process failed");
        return;
    }
    const auto import = [&] {
        const auto text = read_text(path);
        return text ? store->ImportString(*text) : -1;
    };
    // Once untimed, so that every timed import finds the memory the process
    // had for the rows before, as a log that is opened again does.
    int32_t imported = import();
    for (auto _ : state) {
        state.PauseTiming();
        store->Reset();
        state.ResumeTiming();
        imported = import();
        if (imported != state.range(0)) {
            state.SkipWithError("the import refused the log or lost lines");
            return;
        }
    }
    state.counters["rows"] = double(imported);
    state.counters["file_kib"] = double(QFile(path).size()) / 1024.0;
    state.counters["peak_kib"] = double(peak);
}

// --- cells of a column with a drop-down

// The block list whose "objectid" shows its owner's name through the owner
// list, the owners shared into the drop-down from a hidden store, as a view
// that also lists them keeps them: `owner_count` owners, 100,000 blocks in
// runs of four blocks of one owner, the owners of consecutive runs far apart
// (so that the visible rows name owners from all over the owner list).
struct dropdown_list {
    QTemporaryDir folder;
    dw_store owners;
    std::unique_ptr<dw_store> blocks;
    const char* error = nullptr;  // what went wrong, none when the list is ready

    explicit dropdown_list(int32_t owner_count) {
        const QString definition = folder.filePath(QStringLiteral("dddw_lib_xref_objectid.srd"));
        QFile file(definition);
        if (!file.open(QIODevice::WriteOnly) || file.write(xref_owner_syntax().toUtf8()) < 0 ||
            !file.flush()) {
            error = "the owners' definition could not be written";
            return;
        }
        file.close();
        std::vector<s_xref_libentry> owner_rows;
        for (int32_t i = 1; i <= owner_count; ++i)
            owner_rows.push_back(
                {i, QStringLiteral("w_object_%1.win").arg(i, 6, 10, QLatin1Char('0')), i * 5});
        std::vector<s_xref_block> block_rows;
        for (int32_t i = 0; i < 100'000; ++i) {
            const int32_t owner = 1 + int32_t(int64_t(i / 4) * 7'919 % owner_count);
            block_rows.push_back({i + 1, QStringLiteral("DAT*"), 0, owner, i + 2, 0, 0});
        }
        blocks = created_store(xref_block_syntax(definition));
        dw_store* child = nullptr;
        if (!blocks || owners.SetDataObject(definition) != 1 ||
            blocks->GetChild(QStringLiteral("objectid"), child) != 1 ||
            owners.assign_records(owner_rows) != owner_count || owners.ShareData(*child) != 1 ||
            blocks->assign_records(block_rows) != int32_t(block_rows.size())) {
            error = "the block list or its owners refused the definition or rows";
            return;
        }
        // The drop-down must really answer with the owner's name, or the
        // figure would be that of a missed look-up.
        const s_xref_libentry& owner = owner_rows[size_t(block_rows[4999].i_object_idx - 1)];
        if (blocks->shown_text(5000, QStringLiteral("objectid")) != owner.s_objectname)
            error = "the drop-down does not show the owners' names";
    }
};

// shown_text of rows 5000 to 5039 of `column`, as one repaint of the visible
// rows asks for it.
void visible_cells(benchmark::State& state, const char* column) {
    dropdown_list list(int32_t(state.range(0)));
    if (list.error) {
        state.SkipWithError(list.error);
        return;
    }
    const QString name = QLatin1String(column);
    for (auto _ : state)
        for (int32_t row = 5000; row < 5040; ++row)
            benchmark::DoNotOptimize(list.blocks->shown_text(row, name));
}

void BM_plain_cells(benchmark::State& state) {
    visible_cells(state, "blockid");
}

void BM_dropdown_cells(benchmark::State& state) {
    visible_cells(state, "objectid");
}

BENCHMARK(BM_xref_1GiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_store_assign_xref)->Arg(2'100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stable_sort_keys)->Arg(2'100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_store_sort_int)->Arg(2'100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_store_sort_two)->Arg(2'100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_read_split)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_store_import)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_cells)->Arg(22'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_dropdown_cells)->Arg(22'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--measure-import") == 0)
        return measure_import(QFile::decodeName(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
