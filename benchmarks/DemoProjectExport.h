#pragma once

#include <benchmark/benchmark.h>

/** The demo project's export through its controller beside the engine's render and sox (see its file). */
void BM_DemoProjectExport(benchmark::State& state);
/** Closes the document the case keeps for the program's run; after the last benchmark. */
void EndDemoProjectExport();
