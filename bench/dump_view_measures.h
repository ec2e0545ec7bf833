#pragma once

// The dump views' measures, for the block views' benchmark program:
//  - BM_hexview_first_screen/N: the object hex view's first screen of an entry
//    of N bytes, from the payload the chain read gave (read before the timing,
//    from a library written into a temporary folder) to the panes painted;
//  - BM_hexview_page_step: one step of the navigator (16 bytes) on a 1 MiB
//    entry, to the panes painted;
//  - BM_blockdump_show_block: one 512-byte node block shown in the block dump
//    window with AutoColor on (rendering, the style choice and the colouring),
//    to the panes painted.
// Each iteration is timed on its own (manual time).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>
#include <chrono>
#include <map>

#include "controls/ucst_ms_rte.h"
#include "core/unv_rawdata_reader.h"
#include "support/library_writer/library_writer.h"
#include "views/dump_panes.h"
#include "views/ucst_long_scroller.h"
#include "views/w_blockdump.h"
#include "views/w_s_hexview.h"

namespace tarnvik::bench {

// The payload of an entry of `size` bytes as the chain read gives it, read
// once per size from a library in a temporary folder.
inline const QByteArray& dump_payload(qsizetype size) {
    static std::map<qsizetype, QByteArray> read;
    auto found = read.find(size);
    if (found != read.end())
        return found->second;
    QByteArray data(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    library_writer writer;
    writer.add_entry({QStringLiteral("big.bin"), data, QString(), 0});
    library_layout layout;
    const QByteArray file_bytes = writer.build(&layout);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("big.pbl"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(file_bytes);
    file.close();
    QByteArray payload;
    unv_rawdata_reader().uf_get_data(path, layout.entries.at(0).blocks.at(0), payload);
    return read.emplace(size, std::move(payload)).first->second;
}

// Paints the three panes now, as the screen would.
inline void paint_panes(const dump_panes& panes) {
    for (ucst_ms_rte* pane : {panes.uo_offset, panes.uo_hexdata, panes.uo_data})
        pane->il_hwnd->viewport()->repaint();
}

template <class Work>
double seconds_of(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline void BM_hexview_first_screen(benchmark::State& state) {
    const QByteArray& payload = dump_payload(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        w_s_hexview view;
        view.show();
        QApplication::processEvents();
        QByteArray copy = payload;  // shared, not copied: the chain read's result
        state.ResumeTiming();
        state.SetIterationTime(seconds_of([&] {
            view.show_payload(std::move(copy));
            paint_panes(*view.panes);
        }));
    }
    state.counters["bytes"] = static_cast<double>(payload.size());
}

inline void BM_hexview_page_step(benchmark::State& state) {
    w_s_hexview view;
    view.show();
    view.show_payload(dump_payload(1 << 20));
    QApplication::processEvents();
    int64_t at = 0;
    for (auto _ : state) {
        at = at + 16 < view.iblb_data.size() - 16 ? at + 16 : 0;
        state.SetIterationTime(seconds_of([&] {
            view.uo_displayposition->ue_modified(at);
            paint_panes(*view.panes);
        }));
    }
}

inline void BM_blockdump_show_block(benchmark::State& state) {
    w_blockdump window(nullptr);
    window.cbx_autocolor->setChecked(true);
    window.show();
    QApplication::processEvents();
    QByteArray block(512, '\x11');
    block.replace(0, 4, "NOD*");
    int64_t at = 0;
    for (auto _ : state) {
        at += 512;
        state.SetIterationTime(seconds_of([&] {
            window.wf_show_block(at, block);
            paint_panes(*window.panes);
        }));
    }
}

}  // namespace tarnvik::bench
