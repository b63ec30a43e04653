#include "events/metrics.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "astro/angles.h"
#include "astro/checked_math.h"
#include "astro/no_value.h"
#include "astro/settings.h"

namespace events {

std::unique_ptr<TPlanetary_T> PlanetaryMetrics;

namespace {

// Assembles the value byte by byte, so the host's byte order and alignment play no part. Each byte
// is made unsigned before its shift, because a promoted int could overflow at 24 bits.
uint32_t LittleEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

uint64_t LittleEndian64(const uint8_t* p) {
  return static_cast<uint64_t>(LittleEndian32(p)) | static_cast<uint64_t>(LittleEndian32(p + 4)) << 32;
}

[[noreturn]] void Refuse(const std::string& fileName, const std::string& problem) {
  throw TMetricsFileError("metrics file " + fileName + ": " + problem);
}

// The interpolated value of a record's series at moment t (Julian centuries, UT): NoValue
// before MetricsEpoch + OneDay (the first day is not used), after the last sample, and for
// t = NoValue or NaN.
double PairSeriesValue(const TMetricsRecord& record, double t) {
  // The day index stays a Double until it is known to lie in the series.
  const double day = (t - MetricsEpoch) / astro::OneDay;
  if (!(day >= 1.0 && day < static_cast<double>(MetricsDays - 1))) return astro::NoValue;
  const int32_t i = astro::checked::Trunc(day);
  if (record.Values.size() != static_cast<std::size_t>(MetricsDays)) return astro::NoValue;
  // A daily sample that holds the missing-value marker gives no value: interpolating with it would
  // blend the marker into a number that means nothing.
  const double v1 = record.Values[static_cast<std::size_t>(i)];
  const double v2 = record.Values[static_cast<std::size_t>(i) + 1];
  if (v1 == astro::NoValue || v2 == astro::NoValue) return astro::NoValue;
  const double t1 = MetricsEpoch + i * astro::OneDay;
  const double t2 = MetricsEpoch + (i + 1) * astro::OneDay;
  return static_cast<double>(astro::Interpolate(v1, v2, t1, t2, t));
}

}  // namespace

TPlanetary_T::TPlanetary_T() {
  // -1 means no record, since 0 is a valid position.
  for (auto& row : Index) row.fill(-1);
}

TPlanetary_T::TPlanetary_T(const std::string& fileName) : TPlanetary_T() {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) {
    // Missing is no error; a file that may not even be looked at is.
    if (ec) Refuse(fileName, "cannot be read (" + ec.message() + ")");
    return;
  }
  const auto size = std::filesystem::file_size(fileName, ec);
  if (ec) Refuse(fileName, "cannot be read (" + ec.message() + ")");
  if (size == 0) Refuse(fileName, "the file is empty");
  if (size % MetricsRecordBytes != 0)
    Refuse(fileName, "its length " + std::to_string(size) + " is not a whole number of " +
                         std::to_string(MetricsRecordBytes) + "-byte records");
  errno = 0;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) Refuse(fileName, errno ? "cannot be opened (" + std::string(std::strerror(errno)) + ")" : "cannot be opened");

  const auto count = static_cast<std::size_t>(size / MetricsRecordBytes);
  std::vector<uint8_t> block(MetricsRecordBytes);
  for (std::size_t r = 0; r < count; ++r) {
    if (!in.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size())))
      Refuse(fileName, "record " + std::to_string(r + 1) + " is truncated");
    TMetricsRecord record;
    record.First = static_cast<int32_t>(LittleEndian32(block.data()));
    record.Second = static_cast<int32_t>(LittleEndian32(block.data() + 4));
    if (record.First < 0 || record.First > 9 || record.Second < 0 || record.Second > 9)
      Refuse(fileName, "record " + std::to_string(r + 1) + " names the planets " + std::to_string(record.First) +
                           " and " + std::to_string(record.Second) + ", outside 0..9");
    record.Values.resize(static_cast<std::size_t>(MetricsDays));
    for (std::size_t i = 0; i < record.Values.size(); ++i)
      record.Values[i] = std::bit_cast<double>(LittleEndian64(block.data() + 8 + 8 * i));
    const auto position = static_cast<int32_t>(Records.size());
    Index[static_cast<std::size_t>(record.First)][static_cast<std::size_t>(record.Second)] = position;
    Index[static_cast<std::size_t>(record.Second)][static_cast<std::size_t>(record.First)] = position;
    Records.push_back(std::move(record));
  }
}

double TPlanetary_T::PairValue(int a, int b, double t) const {
  if (a < 0 || a > 9 || b < 0 || b > 9) return astro::NoValue;
  const int32_t p = Index[static_cast<std::size_t>(std::min(a, b))][static_cast<std::size_t>(std::max(a, b))];
  if (p < 0) return astro::NoValue;
  return PairSeriesValue(Records[static_cast<std::size_t>(p)], t);
}

std::optional<std::string> StartPlanetaryMetrics(const std::string& fileName) {
  try {
    PlanetaryMetrics = std::make_unique<TPlanetary_T>(fileName);
    return std::nullopt;
  } catch (const TMetricsFileError& e) {
    // A refused file also discards any instance from an earlier call. Exceptions of other types,
    // such as a failed allocation, pass through to the caller.
    PlanetaryMetrics = std::make_unique<TPlanetary_T>();
    return std::string(e.what());
  }
}

void ReleasePlanetaryMetrics() { PlanetaryMetrics.reset(); }

}  // namespace events
