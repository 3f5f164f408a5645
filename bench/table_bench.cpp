// The start-up table build, shipped builders beside the per-cell reference.
#include "bench/compared_pair.h"
#include "effect/effect_tables.h"
#include "effect/reference/reference_effect.h"

#include <benchmark/benchmark.h>

namespace {

// Times both builders together, in the order prepareEffect calls them; each iteration builds the
// same global tables again.
void shippedTables(benchmark::State& state) {
    for (auto _ : state) {
        buildLightMap();
        buildWarpPlanes();
        // Marks the table as used, so the compiler can't discard the build as work without effect.
        benchmark::DoNotOptimize(LightMap);
        benchmark::DoNotOptimize(rowPlane);
    }
}

// The reference fills tables of its own, so the shipped ones stay as they were built.
void referenceTables(benchmark::State& state) {
    for (auto _ : state) {
        referenceBuildLightMap();
        referenceBuildWarpPlanes();
        benchmark::DoNotOptimize(referenceLightMap);
        benchmark::DoNotOptimize(referenceRowPlane);
    }
}

// The light map alone, to show its share of the buildTables time.
void shippedLightMap(benchmark::State& state) {
    for (auto _ : state) {
        buildLightMap();
        benchmark::DoNotOptimize(LightMap);
    }
}

void referenceLightMapBuild(benchmark::State& state) {
    for (auto _ : state) {
        referenceBuildLightMap();
        benchmark::DoNotOptimize(referenceLightMap);
    }
}

// The warp planes alone, the other share of buildTables.
void shippedWarpPlanes(benchmark::State& state) {
    for (auto _ : state) {
        buildWarpPlanes();
        benchmark::DoNotOptimize(rowPlane);
    }
}

void referenceWarpPlanes(benchmark::State& state) {
    for (auto _ : state) {
        referenceBuildWarpPlanes();
        benchmark::DoNotOptimize(referenceRowPlane);
    }
}

}  // namespace

// Both names of a pair must agree up to the last slash: printRatios cuts "/shipped" off and looks
// for "buildTables/reference". The unit affects only the console lines, since the ratios are taken
// from seconds.
BENCHMARK(shippedTables)
    ->Name("buildTables/shipped")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(referenceTables)
    ->Name("buildTables/reference")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(shippedLightMap)
    ->Name("buildLightMap/shipped")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(referenceLightMapBuild)
    ->Name("buildLightMap/reference")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(shippedWarpPlanes)
    ->Name("buildWarpPlanes/shipped")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMillisecond);
// Without this entry, buildWarpPlanes/shipped would still be timed but left out of the ratio
// table.
BENCHMARK(referenceWarpPlanes)
    ->Name("buildWarpPlanes/reference")
    ->Apply(measureAsPair)
    ->Unit(benchmark::kMillisecond);
