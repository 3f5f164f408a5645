// marevo-bench: the shipped effect timed beside its plain reference.
// Defaults: five interleaved repetitions, aggregates only; any
// --benchmark_* flag given on the command line takes precedence.
#include "bench/bench_setup.h"
#include "bench/compared_pair.h"
#include "bench/static_data.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

int main(int argc, char** argv) {
    char repetitions[] = "--benchmark_repetitions=5";
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_display_aggregates_only=true";
    std::vector<char*> arguments = {argv[0], repetitions, interleaving, aggregates};
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    prepareEffect();
    reportStaticData();
    std::unique_ptr<benchmark::BenchmarkReporter> reporter(newRatioReporter());
    benchmark::RunSpecifiedBenchmarks(reporter.get());
    benchmark::Shutdown();
    return 0;
}
