// The coefficient tables of the series: block order and sizes, the ranges of the multiples the
// evaluators prepare, the secular rows and the rows that identify each table.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "astro/series_tables.h"

namespace astro {
namespace {

using TRow = std::array<double, 9>;  // I1, I, IT, DLC, DLS, DRC, DRS, DBC, DBS

// Turns a term into nine doubles so that a whole row compares with a single ==. The integer
// multiples convert exactly and the coefficients are compared without tolerance, so an expected
// literal must be the very number the table holds.
TRow RowOf(const TSeriesTerm& t) { return {double(t.I1), double(t.I), double(t.IT), t.DLC, t.DLS, t.DRC, t.DRS, t.DBC, t.DBS}; }

// What one block must look like. LowestJ and HighestPower are matched exactly, while HighestJ is
// an upper bound that the block's rows need not reach.
struct TBlockSpec {
  std::string Name;
  int LowestJ;
  int HighestJ;
  int Count;
  int HighestPower;
};

// One series with its expected blocks in table order. The spans only view the tables and own
// nothing, so the tables must outlive the specs.
struct TTableSpec {
  std::string Series;
  std::span<const TSeriesTerm> Terms;
  std::span<const TSeriesBlock> Blocks;
  // Inclusive limits for I1 over the whole table, not for each block.
  int LowestK;  // own multiples prepared by the evaluator
  int HighestK;
  std::vector<TBlockSpec> Expected;
};

// Multiples each evaluator prepares, and block sizes and highest powers of t, as the series are
// defined.
const std::vector<TTableSpec>& TableSpecs() {
  // Built once, at the first call, and shared afterwards by reference. The counts of a series add
  // up to its table size: the Sun's 23 + 13 + 12 + 4 give 52 rows, so its last row has index 51.
  static const std::vector<TTableSpec> specs = {
      {"Sun", SunTerms, SunBlocks, -1, 7,
       {{"Venus", -6, 0, 23, 2}, {"Mars", -8, -1, 13, 0}, {"Jupiter", -4, -1, 12, 0}, {"Saturn", -2, -1, 4, 0}}},
      {"Mercury", MercuryTerms, MercuryBlocks, -1, 9,
       {{"Venus", -5, 0, 36, 2}, {"Earth", -4, -1, 7, 0}, {"Jupiter", -3, -1, 10, 0}, {"Saturn", -2, -2, 1, 0}}},
      {"Venus", VenusTerms, VenusBlocks, 0, 8,
       {{"Mercury", -2, -1, 4, 0},
        {"Earth", -8, 0, 27, 2},
        {"Mars", -3, -2, 3, 0},
        {"Jupiter", -3, -1, 6, 0},
        {"Saturn", -1, -1, 2, 0}}},
      {"Mars", MarsTerms, MarsBlocks, -2, 16,
       {{"Venus", -2, -1, 12, 0}, {"Earth", -9, 0, 53, 2}, {"Jupiter", -5, -1, 29, 0}, {"Saturn", -4, -1, 12, 0}}},
      {"Jupiter", JupiterTerms, JupiterBlocks, -1, 5, {{"Saturn", -10, 0, 48, 2}, {"Uranus", -2, -1, 2, 0}}},
      {"Saturn", SaturnTerms, SaturnBlocks, 0, 11,
       {{"Jupiter", -6, 1, 54, 2}, {"Uranus", -5, -1, 14, 0}, {"Neptune", -2, -1, 3, 0}}},
      {"Uranus", UranusTerms, UranusBlocks, -2, 7,
       {{"Jupiter", -2, -1, 7, 0},
        {"Saturn", -4, -1, 19, 1},
        {"Neptune", -8, 0, 35, 3},
        {"Jupiter-Saturn", -6, -4, 9, 1}}},
      {"Neptune", NeptuneTerms, NeptuneBlocks, 0, 6,
       {{"Jupiter", -2, 0, 5, 0}, {"Saturn", -2, 0, 6, 0}, {"Uranus", -6, 0, 24, 2}}},
      {"Pluto", PlutoTerms, PlutoBlocks, 0, 6, {{"Jupiter", -2, 1, 18, 0}, {"Saturn", -2, 1, 8, 0}}},
  };
  return specs;
}

TEST(SeriesTables, BlocksHaveTheirSizesAndStayWithinThePreparedMultiples) {
  for (const TTableSpec& spec : TableSpecs()) {
    SCOPED_TRACE(spec.Series);
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(spec.Blocks.size(), spec.Expected.size());
    // Index where the next block must begin. For the Sun it runs 0, 23, 36, 48 and ends at 52.
    std::size_t next = 0;
    for (std::size_t b = 0; b < spec.Blocks.size(); ++b) {
      const TSeriesBlock& block = spec.Blocks[b];
      const TBlockSpec& want = spec.Expected[b];
      SCOPED_TRACE(want.Name);
      EXPECT_EQ(block.Name, want.Name);
      EXPECT_EQ(block.First, next);
      EXPECT_EQ(block.Count, want.Count);
      next = block.First + block.Count;
      // Must stop the test when it fails: the row loop below would otherwise read past the end of
      // the table.
      ASSERT_LE(next, spec.Terms.size());
      int highestPower = 0;
      // Start values outside the expected multiples, so the first row replaces both. A block
      // without rows would keep 99 and fail the LowestJ comparison.
      int lowestJ = 99, highestJ = -99;
      for (std::size_t i = block.First; i < next; ++i) {
        const TSeriesTerm& t = spec.Terms[i];
        EXPECT_GE(t.I1, spec.LowestK) << "row " << i;
        EXPECT_LE(t.I1, spec.HighestK) << "row " << i;
        lowestJ = std::min<int>(lowestJ, t.I);
        highestJ = std::max<int>(highestJ, t.I);
        highestPower = std::max<int>(highestPower, t.IT);
        // Applied row by row, this forces a run of powers to start at 0 and rise by one. The Sun's
        // rows 0, 1 and 2 share (1, 0) and carry powers 0, 1 and 2.
        if (t.IT != 0) {
          // A secular row continues the row before it: same argument, next power of t.
          ASSERT_GT(i, block.First) << "row " << i;
          // Lies in the same block, since the check above has ruled out the block's first row.
          const TSeriesTerm& before = spec.Terms[i - 1];
          EXPECT_EQ(before.IT, t.IT - 1) << "row " << i;
          EXPECT_EQ(before.I1, t.I1) << "row " << i;
          EXPECT_EQ(before.I, t.I) << "row " << i;
        }
      }
      // A bound rather than an equality: a block may stop short of the highest multiple listed for
      // it.
      EXPECT_LE(highestJ, want.HighestJ);
      EXPECT_EQ(lowestJ, want.LowestJ);
      EXPECT_EQ(highestPower, want.HighestPower);
    }
    // The last block must end where the table ends, so no row is left outside the blocks.
    EXPECT_EQ(next, spec.Terms.size());
  }
}

// A row expected at a fixed index of the whole table, not of its block. Where only labels a
// failure.
struct TTellingRow {
  const char* Where;
  std::span<const TSeriesTerm> Terms;
  std::size_t Index;
  TRow Row;
};

// Size checks alone would miss rows that were swapped or shifted. Pinning rows at block borders
// and table ends shows such a move, since a shifted row no longer matches at its index.
TEST(SeriesTables, TellingRowsStandWhereTheSeriesPutThem) {
  // Indexes follow from the block counts: Sun row 23 opens Mars after Venus's 23 rows. In
  // Neptune's table Jupiter's 5 and Saturn's 6 rows come first, so 11 + 7 is the eighth row of the
  // Uranus block.
  const std::vector<TTellingRow> rows = {
      // Solar series: first and last rows of each block, the secular rows of Venus.
      {"Sun Venus first", SunTerms, 0, {1, 0, 0, -0.22, 6892.76, -16707.37, -0.54, 0.00, 0.00}},
      {"Sun Venus t", SunTerms, 1, {1, 0, 1, -0.06, -17.35, 42.04, -0.15, 0, 0}},
      {"Sun Venus t2", SunTerms, 2, {1, 0, 2, -0.01, -0.05, 0.13, -0.02, 0, 0}},
      {"Sun Venus 2M3", SunTerms, 3, {2, 0, 0, 0, 71.98, -139.57, 0, 0, 0}},
      {"Sun Venus 2M3 t", SunTerms, 4, {2, 0, 1, 0, -0.36, 0.70, 0, 0, 0}},
      {"Sun Venus last", SunTerms, 22, {7, -5, 0, -0.12, -0.03, -0.08, 0.31, -0.02, -0.01}},
      {"Sun Mars first", SunTerms, 23, {1, -1, 0, -0.22, 0.17, -0.21, -0.27, 0.00, 0.00}},
      {"Sun Mars last", SunTerms, 35, {5, -8, 0, 0.05, 0.01, -0.02, 0.10, 0.00, 0.00}},
      {"Sun Jupiter first", SunTerms, 36, {-1, -1, 0, 0.01, 0.07, 0.18, -0.02, 0.00, -0.02}},
      {"Sun Jupiter last", SunTerms, 47, {3, -4, 0, -0.04, -0.01, 0.03, -0.17, 0.00, 0.00}},
      {"Sun Saturn first", SunTerms, 48, {0, -1, 0, 0.00, 0.32, 0.01, 0.00, 0.00, 0.00}},
      {"Sun Saturn last", SunTerms, 51, {2, -2, 0, 0.04, 0.10, -0.35, 0.13, 0.00, 0.00}},
      // Planet series: the Keplerian row and the last row.
      {"Mercury Keplerian", MercuryTerms, 0, {1, 0, 0, 259.74, 84547.39, -78342.34, 0.01, 11683.22, 21203.79}},
      {"Mercury last", MercuryTerms, 53, {1, -2, 0, -0.19, 0.33, 0, 0, 0, 0}},
      {"Venus last", VenusTerms, 41, {1, -1, 0, -0.11, -0.14, 0.24, -0.20, 0.01, 0}},
      {"Mars last", MarsTerms, 105, {3, -2, 0, 0.07, -0.05, 0.16, 0.22, 0.01, 0.01}},
      {"Jupiter last", JupiterTerms, 49, {1, -2, 0, 0.4, 0.4, -0.4, 0.3, 0, 0}},
      {"Saturn last", SaturnTerms, 70, {2, -2, 0, 1.1, -0.1, 0.2, 3.3, 0, 0}},
      {"Uranus last", UranusTerms, 69, {4, -6, 0, 0, 1.3, -6.0, -0.1, 0, 0}},
      {"Neptune last", NeptuneTerms, 34, {6, -6, 0, -0.1, 0.1, 1.4, 0.7, 0, 0}},
      {"Neptune Uranus 8th", NeptuneTerms, 11 + 7, {1, 0, 0, 0, 0, 5.5, -6.9, 0.1, 0}},
      {"Pluto Keplerian", PlutoTerms, 0, {1, 0, 0, 0.06, 100924.08, -960396.0, 15965.10, 51987.68, -24288.76}},
      {"Pluto last", PlutoTerms, 25, {0, -2, 0, 4.25, 2.48, -5.9, -3.3, 0.58, 0.02}},
  };
  for (const TTellingRow& r : rows) {
    // Guards the indexing below; a failure ends the test, so the remaining rows are not compared.
    ASSERT_LT(r.Index, r.Terms.size()) << r.Where;
    EXPECT_EQ(RowOf(r.Terms[r.Index]), r.Row) << r.Where;
  }
}

// Keplerian rows that do not open their series: found by value inside their block.
TEST(SeriesTables, KeplerianAndThirdPowerRowsLieInTheirBlocks) {
  // Block is a reference to an element of the block table, so moving the block moves the range
  // searched.
  struct TFind {
    const char* Where;
    std::span<const TSeriesTerm> Terms;
    const TSeriesBlock& Block;
    TRow Row;
  };
  // The block subscripts follow the order in TableSpecs: VenusBlocks[1] is Earth, UranusBlocks[2]
  // is Neptune.
  const std::vector<TFind> finds = {
      {"Venus Keplerian", VenusTerms, VenusBlocks[1], {1, 0, 0, 2.37, 2793.23, -4899.07, 0.11, 9995.27, 7027.22}},
      {"Mars Keplerian", MarsTerms, MarsBlocks[1], {1, 0, 0, -5.32, 38481.97, -141856.04, 0.40, -6321.67, 1876.89}},
      {"Jupiter Keplerian", JupiterTerms, JupiterBlocks[0],
       {1, 0, 0, -113.1, 19998.6, -25208.2, -142.2, -4670.7, 288.9}},
      {"Saturn Keplerian", SaturnTerms, SaturnBlocks[0],
       {1, 0, 0, -348.3, 22907.7, -52915.5, -752.2, -3266.5, 8314.4}},
      {"Uranus Keplerian", UranusTerms, UranusBlocks[2],
       {1, 0, 0, -78.1, 19518.1, -90718.2, -334.7, 2759.5, -311.9}},
      {"Neptune Keplerian", NeptuneTerms, NeptuneBlocks[2],
       {1, 0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0}},
  };
  for (const TFind& f : finds) {
    // Counts matches instead of stopping at the first, so a missing row gives 0 and a duplicated
    // one gives 2; both fail.
    int found = 0;
    for (std::size_t i = f.Block.First; i < f.Block.First + f.Block.Count; ++i)
      if (RowOf(f.Terms[i]) == f.Row) ++found;
    EXPECT_EQ(found, 1) << f.Where;
  }

  // Uranus's one t^3 row follows its (1, 0, 2) row in the Neptune block.
  int cubic = 0;
  // Scans the whole table rather than one block, so a cubic row in a wrong block is also caught.
  for (std::size_t i = 0; i < UranusTerms.size(); ++i) {
    if (UranusTerms[i].IT != 3) continue;
    ++cubic;
    // The parentheses around TRow keep the macro from splitting the braces at their commas.
    EXPECT_EQ(RowOf(UranusTerms[i]), (TRow{1, 0, 3, 0, -0.5, 2.4, 0, 0, 0}));
    // The index is unsigned, so i - 1 at row 0 would wrap to a huge value.
    ASSERT_GT(i, 0u);
    EXPECT_EQ(UranusTerms[i - 1].I1, 1);
    EXPECT_EQ(UranusTerms[i - 1].I, 0);
    EXPECT_EQ(UranusTerms[i - 1].IT, 2);
    // With 7 Jupiter and 19 Saturn rows before it, the block covers rows 26 to 60.
    EXPECT_GE(i, UranusBlocks[2].First);
    EXPECT_LT(i, UranusBlocks[2].First + UranusBlocks[2].Count);
  }
  // Needed because the loop checks nothing when no cubic row exists.
  EXPECT_EQ(cubic, 1);
}

// Checks that the three tables tile the lunar terms, then pins single rows, then bounds the
// multiples. The counts 35, 46 and 23 put the starts at 0, 35 and 81 and the end at 104.
TEST(SeriesTables, LunarSolarTablesHaveTheirSizesRowsAndMultiples) {
  const std::array<int, 3> counts = {35, 46, 23};
  std::size_t next = 0;
  // counts is indexed by table, so it must hold an entry for each one.
  for (std::size_t k = 0; k < MoonSolarTables.size(); ++k) {
    EXPECT_EQ(MoonSolarTables[k].Name, std::to_string(k + 1));
    EXPECT_EQ(MoonSolarTables[k].First, next);
    EXPECT_EQ(MoonSolarTables[k].Count, counts[k]);
    next += MoonSolarTables[k].Count;
  }
  EXPECT_EQ(next, MoonSolarTerms.size());

  using TLunarRow = std::array<double, 8>;
  // Puts the four coefficients first and the four multiples last, the order in which the expected
  // rows are written.
  const auto rowOf = [](const TLunarTerm& t) {
    return TLunarRow{t.CL, t.CS, t.CG, t.CP, double(t.P), double(t.Q), double(t.R), double(t.S)};
  };
  // Rows 34 and 35, and 80 and 81, stand on either side of the borders between tables; 103 is the
  // last row.
  const std::vector<std::pair<std::size_t, TLunarRow>> rows = {
      {0, {13.902, 14.06, -0.001, 0.2607, 0, 0, 0, 4}},
      {1, {0.403, -4.01, 0.394, 0.0023, 0, 0, 0, 3}},
      {2, {2369.912, 2373.36, 0.601, 28.2333, 0, 0, 0, 2}},
      {34, {-4.391, -9.66, -0.471, 0.0673, 1, 1, 0, -4}},
      {35, {0.283, 1.53, -0.111, 0.006, 1, -1, 0, 4}},
      {80, {0.202, 0.02, 0, 0, 1, 0, -2, -4}},
      {81, {0.415, 0.10, 0, 0.0013, 0, 1, 2, 0}},
      {103, {-0.33, -0.04, 0, 0, 3, 0, 2, 0}},
  };
  for (const auto& [index, row] : rows) EXPECT_EQ(rowOf(MoonSolarTerms[index]), row) << "row " << index;

  // The lunar series prepares multiples up to 4 L, 3 LS, 4 F and 6 D.
  for (const TLunarTerm& t : MoonSolarTerms) {
    // Multiples can be negative, such as S = -4 in row 34, so the limits apply to the absolute
    // value.
    EXPECT_LE(std::abs(t.P), 4);
    EXPECT_LE(std::abs(t.Q), 3);
    EXPECT_LE(std::abs(t.R), 4);
    EXPECT_LE(std::abs(t.S), 6);
  }
}

}  // namespace
}  // namespace astro
