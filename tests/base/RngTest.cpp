/*
 * Pins down the random generator's seeded output, its ranges, its saved state and its draw log.
 * Several tests run two generators side by side and compare their states or results, so one raw
 * output too many or too few shows up at once. Fixed seeds make every run repeat exactly.
 */
#include "base/Rng.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tovel {
namespace {

// Pinned outputs: saved runs and lockstep duels depend on this sequence.
TEST(Rng, FixedVectors) {
  Rng rng(42);
  std::vector<uint32_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(rng.next_u32());
  EXPECT_EQ(got, (std::vector<uint32_t>{3270867926u, 1795671209u, 1924641435u, 1143034755u, 4121910957u}));
  Rng rng2(42);
  EXPECT_EQ(rng2.randi_range(1, 10000), 7927);
}

TEST(Rng, RestoredStateContinuesExactly) {
  Rng a(12345);
  for (int i = 0; i < 17; ++i) a.randi_range(0, 99);
  std::string saved = a.state_text();
  // Seeded differently, so agreement below can come only from the restored state.
  Rng b(999);
  auto parsed = Rng::parse_text(saved);
  ASSERT_TRUE(parsed);
  b.set_state(*parsed);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.randi_range(-50, 50), b.randi_range(-50, 50));
}

TEST(Rng, OneValueRangeConsumesADraw) {
  Rng a(7), b(7);
  EXPECT_EQ(a.randi_range(5, 5), 5);
  // The answer 5 is certain, yet one raw output is spent; skipping it would shift all later
  // results.
  b.next_u32();
  EXPECT_EQ(a.state(), b.state());
}

TEST(Rng, RangesAreInclusiveAndCoverEveryValue) {
  Rng rng(1);
  std::map<int64_t, int> seen;
  for (int i = 0; i < 6000; ++i) {
    int64_t v = rng.randi_range(3, 8);
    ASSERT_GE(v, 3);
    ASSERT_LE(v, 8);
    ++seen[v];
  }
  EXPECT_EQ(seen.size(), 6u);
  // 6000 draws over six values average 1000 each, so 800 leaves room for chance.
  for (auto& [v, n] : seen) EXPECT_GT(n, 800) << v;
  EXPECT_EQ(rng.randi_range(8, 3) >= 3, true);
  for (int i = 0; i < 1000; ++i) {
    double f = rng.randf();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
  }
}

TEST(Rng, TextParsingIsStrict) {
  for (const char* bad : {"", "12a", " 1", "0x10", "1.5", "18446744073709551616", "-"}) {
    EXPECT_FALSE(Rng::parse_text(bad)) << bad;
  }
  EXPECT_EQ(*Rng::parse_text("18446744073709551615"), UINT64_MAX);
  // A minus sign is accepted: -1 has the same 64 bits as the largest unsigned value.
  EXPECT_EQ(*Rng::parse_text("-1"), UINT64_MAX);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(Rng, DrawSeamCountsCallsNotRawOutputsAndLeavesTheSequenceAlone) {
  Rng plain(42), seen(42);
  std::vector<RngDraw> log;
  seen.record_draws(&log);
  for (Rng* r : {&plain, &seen}) {
    // Bounds given high to low are put in order, and logged as 2 and 9.
    r->randi_range(9, 2);
    r->randf();
    r->randf_range(0.5, 1.5);
    r->next_u32();
    r->randi_range(0, 1LL << 40);  // wide range: two raw outputs, one draw
  }
  EXPECT_EQ(plain.state(), seen.state());
  EXPECT_EQ(seen.draws(), 5u);
  const std::vector<RngDraw> want = {
      {'i', 2, 9}, {'f', 0, 1}, {'r', 0.5, 1.5}, {'u', 0, 0}, {'i', 0, static_cast<double>(1LL << 40)}};
  EXPECT_EQ(log, want);
  seen.set_seed(7);
  EXPECT_EQ(seen.draws(), 5u) << "seeding is no draw";
}

}  // namespace
}  // namespace tovel
