#pragma once

#include <benchmark/benchmark.h>

/** The demo project's export through its controller beside the engine's render and sox (see its file). */
void BM_DemoProjectExport(benchmark::State& state);
