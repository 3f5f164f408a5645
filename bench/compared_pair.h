// Benchmarks come in pairs, "<what>/shipped" beside "<what>/reference"
// (sometimes also "<what>/portable" or "<what>/lookup_floor"), repeated and interleaved so that
// both sides see the same machine. The minimum over the repetitions is the figure least disturbed
// by other work on a shared machine.
#pragma once

#include <benchmark/benchmark.h>

void measureAsPair(benchmark::internal::Benchmark* benchmark);

// Prints the runs like the console reporter, then the ratio of each pair.
benchmark::BenchmarkReporter* newRatioReporter();
