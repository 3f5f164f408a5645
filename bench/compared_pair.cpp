/*
 * Collects benchmark timings as they are reported and prints how many times faster each shipped
 * version is than its reference. ReportRuns passes runs to the console output and then to
 * remember, which files them by name in the shared timings map. Finalize reads that map once all
 * runs are in, because interleaving can deliver the two sides of a pair in any order.
 */
#include "bench/compared_pair.h"

#include "effect/frame_types.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double smallest(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

struct Timing {
    double minimum = 0;  // seconds per iteration
    double median = 0;
};

// Per benchmark name, as reported: from the "min" and "median" aggregates,
// or from the single run when there are no repetitions.
std::map<std::string, Timing> timings;

// Failed runs and those without iterations are dropped, which also keeps the division below from
// dividing by zero.
void remember(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred || run.iterations == 0) return;
    const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    // function_name leaves out suffixes such as real_time and iterations, so the names still end
    // in /shipped or /reference when printRatios looks for them.
    Timing& timing = timings[run.run_name.function_name];
    // Without repetitions no aggregates arrive, so the one run supplies both figures; with
    // repetitions the individual runs are passed over here.
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration && run.repetitions <= 1) {
        timing.minimum = timing.median = seconds;
    } else if (run.aggregate_name == "min") {
        timing.minimum = seconds;
    } else if (run.aggregate_name == "median") {
        timing.median = seconds;
    }
}

std::string describe(const std::string& what, double seconds) {
    char text[80];
    if (what.rfind("renderFrame", 0) == 0) {
        // A frame of 307.2 us over 307,200 pixels prints as 1.000 ns/pixel.
        std::snprintf(text, sizeof text, "%7.1f us/frame %6.3f ns/pixel", seconds * 1e6,
                      seconds * 1e9 / frameSize);
    } else {
        std::snprintf(text, sizeof text, "%8.2f ms", seconds * 1e3);
    }
    return text;
}

void printRatios() {
    std::printf(
        "\nShipped beside reference (real time, minimum of the repetitions; median ratio in "
        "brackets)\n");
    for (const auto& [name, shipped] : timings) {
        const auto slash = name.rfind("/shipped");
        if (slash == std::string::npos) continue;
        const std::string what = name.substr(0, slash);
        const auto reference = timings.find(what + "/reference");
        // A minimum still at 0 means no usable figure was recorded, and it would be the divisor
        // below.
        if (reference == timings.end() || shipped.minimum <= 0) continue;
        std::printf("  %-29s shipped %s   reference %s   %5.2fx faster [%5.2fx]\n", what.c_str(),
                    describe(what, shipped.minimum).c_str(),
                    describe(what, reference->second.minimum).c_str(),
                    reference->second.minimum / shipped.minimum,
                    reference->second.median / shipped.median);
        for (const char* other : {"portable", "lookup_floor"}) {
            const auto found = timings.find(what + "/" + other);
            if (found == timings.end() || found->second.minimum <= 0) continue;
            std::printf("  %-29s %-12s %s   %5.2fx faster than reference\n", what.c_str(), other,
                        describe(what, found->second.minimum).c_str(),
                        reference->second.minimum / found->second.minimum);
        }
    }
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) remember(run);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        printRatios();
    }
};

}  // namespace

// The name "min" must match the one remember tests for; the library computes the median itself,
// but not the minimum.
void measureAsPair(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseRealTime()->ComputeStatistics("min", smallest);
}

// The caller owns the reporter and must delete it.
benchmark::BenchmarkReporter* newRatioReporter() { return new RatioReporter; }
