#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtGlobal>

namespace tarnvik::bench {

// The main of a benchmark program that drives widgets: the registered
// benchmarks run inside a QApplication, offscreen unless the caller's
// environment names a platform (to watch them on a screen).
inline int run_widget_benchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tarnvik::bench
