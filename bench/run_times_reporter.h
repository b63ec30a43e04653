#pragma once
// The console table of Google Benchmark plus the real time of every run by benchmark name, for the
// ratios a benchmark program prints after its runs.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class TRunTimesReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  bool Has(const std::string& name) const { return times_.count(name) != 0; }
  // The time of the named run, in the run's unit.
  double Time(const std::string& name) const { return times_.at(name); }

 private:
  std::map<std::string, double> times_;
};

}  // namespace bench
