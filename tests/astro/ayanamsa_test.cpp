/*
 * Checks the ayanamsa table itself and then the interpolation that reads it. The table tests cover
 * the dates of the rows, selected printed values and the constant offsets between columns. The
 * later tests choose a column through the global AyanamsaIndex and compare Ayanamsa with the rows,
 * with its behaviour beyond them and with the Swiss Ephemeris.
 */
#include "astro/ayanamsa.h"

#include <gtest/gtest.h>
#include <swephexp.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "astro/no_value.h"
#include "astro/settings.h"
#include "astro/time_scales.h"

namespace astro {
namespace {

// Expected row for 2000, in column order; it also supplies the reference offsets between columns.
constexpr std::array<double, AyanamsaColumns> kRow2000 = {
    24.7404, 23.8571, 27.8097, 22.4111, 20.0576, 23.7605, 28.3597, 22.4789, 22.7622,
    25.8334, 24.4334, 23.5834, 24.6334, 24.5222, 24.7591, 20.2475, 19.9928, 26.8529};

// Rows are 25 years apart from -1500, so 2000 is row 3500 / 25 = 140. A year between rows would
// yield the earlier row.
const TAyanamsaRow& Row(int year) { return AyanamsaTable[static_cast<std::size_t>((year + 1500) / 25)]; }

TEST(AyanamsaTable, HasARowOnJanuaryFirstEvery25YearsFrom1500BCTo3500) {
  for (std::size_t k = 0; k < AyanamsaTable.size(); ++k) {
    const int year = -1500 + 25 * static_cast<int>(k);
    // Compared exactly: the stored T must be the very double that DateToCenturies gives.
    EXPECT_EQ(AyanamsaTable[k].T, DateToCenturies(year, 1, 1, 0.0)) << year;
    if (k > 0) {
      // Strictly rising times keep the gap between two rows, the divisor in interpolation, above
      // zero.
      EXPECT_GT(AyanamsaTable[k].T, AyanamsaTable[k - 1].T);
    }
  }
}

TEST(AyanamsaTable, MatchesTheTellingRows) {
  struct Case {
    int year;
    double t, lahiri, tolerance;  // 1e-4: the printed digits; the first row 0.02 (older precession)
  };
  // T counts from noon on 1900 January 0, so midnight on January 1 is half a day later: 0.5 /
  // 36525 = 0.000014.
  const Case cases[] = {
      {-1500, -33.989637, -24.6660, 0.02},
      {1000, -8.999658, 9.9193, 1e-4},
      {1900, 0.000014, 22.4605, 1e-4},
      {2000, 0.999986, 23.8571, 1e-4},
      {3500, 15.999685, 44.8787, 1e-4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Row(c.year).T, c.t, 5e-7) << c.year;
    EXPECT_NEAR(Row(c.year).Values[1], c.lahiri, c.tolerance) << c.year;
  }
  for (std::size_t column = 0; column < kRow2000.size(); ++column)
    EXPECT_NEAR(Row(2000).Values[column], kRow2000[column], 1e-4) << "column " << column;
}

TEST(AyanamsaTable, ColumnsKeepTheirOffsetsFromColumn1) {
  // Column 0, for example, must stay 24.7404 - 23.8571 = 0.8833 above column 1 in every row.
  for (const TAyanamsaRow& row : AyanamsaTable)
    for (std::size_t column = 0; column < kRow2000.size(); ++column)  // 0.001: the stated constancy
      ASSERT_NEAR(row.Values[column] - row.Values[1], kRow2000[column] - kRow2000[1], 1e-3)
          << "T " << row.T << " column " << column;
}

TEST(Ayanamsa, InterpolatesTheSelectedColumnAndHoldsOutsideTheTable) {
  const TAyanamsaRow& first = AyanamsaTable.front();
  const TAyanamsaRow& last = AyanamsaTable.back();
  const TAyanamsaRow& a = Row(1950);
  const TAyanamsaRow& b = Row(1975);
  struct Case {
    int column;
    double t, expected;
  };
  // T = -40 and T = 20 lie beyond the first and last rows, where the end value is held and not
  // extrapolated. The rounding of 0.999986 does no harm: at about 1.4 degrees a century, 5e-7 of a
  // century is under 1e-6 degree.
  const Case cases[] = {
      {1, 0.999986, 23.8571},
      {0, 0.999986, 24.7404},
      {17, 0.999986, 26.8529},
      {1, (a.T + b.T) / 2, (static_cast<double>(a.Values[1]) + b.Values[1]) / 2},
      {1, -40.0, first.Values[1]},
      {1, first.T, first.Values[1]},
      {1, 20.0, last.Values[1]},
      {5, 20.0, last.Values[5]},
  };
  for (const Case& c : cases) {
    SettingGuard index(AyanamsaIndex, c.column);
    EXPECT_NEAR(Ayanamsa(c.t), c.expected, 1e-4) << "column " << c.column << " T " << c.t;
  }
}

TEST(Ayanamsa, TakesTheFirstPairOfRowsAroundTAndHoldsBeyondTheEnds) {
  SettingGuard index(AyanamsaIndex, 3);
  // At a row's own T the pair that ends there gives its value exactly; between rows the value
  // lies between theirs.
  for (std::size_t k = 0; k < AyanamsaTable.size(); ++k) {
    const TAyanamsaRow& row = AyanamsaTable[k];
    ASSERT_EQ(Ayanamsa(row.T), static_cast<double>(row.Values[3])) << "row " << k;
    if (k + 1 < AyanamsaTable.size()) {
      const TAyanamsaRow& next = AyanamsaTable[k + 1];
      const double t = row.T + 0.25 * (next.T - row.T);
      // The cast makes the subtraction run in double, so rounding in a narrower type cannot use up
      // the 1e-12 tolerance.
      const double expected = row.Values[3] + 0.25 * (static_cast<double>(next.Values[3]) - row.Values[3]);
      ASSERT_NEAR(Ayanamsa(t), expected, 1e-12) << "row " << k;
    }
  }
  const double first = AyanamsaTable.front().Values[3];
  const double last = AyanamsaTable.back().Values[3];
  EXPECT_EQ(Ayanamsa(-INFINITY), first);
  EXPECT_EQ(Ayanamsa(INFINITY), last);
  EXPECT_EQ(Ayanamsa(NAN), last);  // no pair of rows holds NaN, and NaN is not below the first
}

TEST(Ayanamsa, NoValueForAColumnOutsideTheTable) {
  // Valid columns are 0 to 17, so -1 and 18 test both edges.
  for (int column : {-1, 18, 1000}) {
    SettingGuard index(AyanamsaIndex, column);
    EXPECT_EQ(Ayanamsa(1.0), NoValue) << column;
  }
}

TEST(Ayanamsa, FollowsTheLibrarysMeanLahiriFrom1000To3500) {
  swe_set_ephe_path("/usr/share/libswe/ephe/");
  swe_set_sid_mode(SE_SIDM_LAHIRI, 0, 0);
  SettingGuard index(AyanamsaIndex, 1);
  double worst = 0.0;
  // A step of 3.7 years does not divide 25, so the samples fall at varying distances from the
  // rows, where interpolation error shows.
  for (double year = 1000.0; year <= 3500.0; year += 3.7) {
    const double t = (year - 1900.0) / 100.0;
    double expected = 0.0;
    char message[AS_MAXCH] = {};
    // The Julian day is rebuilt from the same t that Ayanamsa receives, so both sides use one
    // moment. SEFLG_NONUT leaves nutation out, giving the mean value, and a negative return
    // signals an error.
    ASSERT_GE(swe_get_ayanamsa_ex_ut(2415020.0 + 36525.0 * t, SEFLG_SWIEPH | SEFLG_NONUT, &expected, message), 0)
        << message;
    worst = std::fmax(worst, std::fabs(Ayanamsa(t) - expected));
  }
  EXPECT_LT(worst, 0.002);  // the stated accuracy of the table's interpolation
}

}  // namespace
}  // namespace astro
