#pragma once
// What the benchmarks that set our layer against the raw libraries share: a console reporter
// that keeps every repetition's CPU time by benchmark, and a main that runs the repetitions
// interleaved (so both sides see the same machine load) and then prints the summary.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

class InterleavedTimes : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.function_name].push_back(r.GetAdjustedCPUTime() /
                                                           benchmark::GetTimeUnitMultiplier(r.time_unit));
    }
    // The verdicts, after every repetition has run.
    virtual void Print() const = 0;

protected:
    // Seconds of CPU time of each repetition of the benchmark of that name.
    std::vector<double> Times(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? std::vector<double>{} : it->second;
    }
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

private:
    std::map<std::string, std::vector<double>> times_;
};

inline int RunInterleaved(int argc, char** argv, InterleavedTimes& summary) {
    // Defaults first, so that flags given on the command line (later ones win) override them.
    std::vector<char*> args = {argv[0], const_cast<char*>("--benchmark_repetitions=7"),
                               const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    benchmark::RunSpecifiedBenchmarks(&summary);
    summary.Print();
    benchmark::Shutdown();
    return 0;
}
