#pragma once
// Planetary metrics: precomputed daily values of a quantity of each pair of planets, read whole
// from the binary file "Metrics.dat" and answered at any moment by linear interpolation between
// two daily samples.
//
// The file is a sequence of records of 960008 bytes, no header, little-endian:
//   offset 0   int32   first planet, 0..9 (0 Sun .. 9 Pluto)
//   offset 4   int32   second planet, 0..9
//   offset 8   120000 IEEE doubles: value i belongs to the moment MetricsEpoch + i * OneDay

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace events {

// 1800 January 1, 0h UT, in Julian centuries from JD 2415020.0.
inline constexpr double MetricsEpoch = -0.99995893224;
inline constexpr int MetricsDays = 120000;
inline constexpr std::size_t MetricsRecordBytes = 8 + 8 * static_cast<std::size_t>(MetricsDays);

// A metrics file that cannot be used: unreadable, empty, not a whole number of records, or with
// a planet number outside 0..9. The message names the file and the fault.
class TMetricsFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One record of the file: the pair and its daily series.
struct TMetricsRecord {
  int32_t First = 0;
  int32_t Second = 0;
  std::vector<double> Values;  // MetricsDays values
};

class TPlanetary_T {
 public:
  // No records: every PairValue is NoValue.
  TPlanetary_T();
  // Reads every record of the file in order; a file that does not exist gives no records.
  // Throws TMetricsFileError for a file that exists but cannot be used (see above).
  explicit TPlanetary_T(const std::string& fileName);

  // The value of the pair (a, b), in either order, at moment t; NoValue when the file has no
  // record of the pair or a planet lies outside 0..9. A later record of a pair replaces an
  // earlier one.
  double PairValue(int a, int b, double t) const;

  // Position in Records of the record of pair (a, b), -1 when none; both orders name it.
  std::array<std::array<int32_t, 10>, 10> Index;
  // The records in file order.
  std::vector<TMetricsRecord> Records;
};

// The process-wide instance read at start-up; null before StartPlanetaryMetrics.
extern std::unique_ptr<TPlanetary_T> PlanetaryMetrics;

// Creates PlanetaryMetrics from the file. A file that cannot be used is ignored: the instance
// then holds no records and the returned text tells what was wrong with the file.
std::optional<std::string> StartPlanetaryMetrics(const std::string& fileName);
// Frees PlanetaryMetrics; at unload.
void ReleasePlanetaryMetrics();

}  // namespace events
