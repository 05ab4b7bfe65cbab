#pragma once
// main() of a benchmark that shows widgets: the app's heap settings first, as
// the app makes them, then Qt's offscreen platform unless one is named.
#include "base/HeapSettings.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace bench {

inline int runWidgetBenchmarks(int argc, char **argv)
{
    base::applyHeapSettings();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
