/*
 * Covers the path of a tactics point: its stored text is parsed, clamped to the radar area, turned
 * into screen space for the spokes and the pulsing marker, and snapped to one decimal before it is
 * written back. Stored y grows upwards and screen y downwards, so the conversions flip it. One
 * test follows a point through Team into a warrior's saved columns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "heroes/HeroesFixture.hpp"
#include "heroes/TacticRadar.hpp"
#include "heroes/Team.hpp"

namespace tovel {
namespace {

using TacticRadar::Point;

// parse gives nothing for text it cannot take in full, and read turns that into CENTRE, so both
// are checked for each case. The overflowing 1e999 is refused like nan and inf.
TEST(TacticRadar, ParseRuleTakesExactlyTwoFiniteNumbers) {
  struct Case {
    const char* text;
    std::optional<Point> point;
  } cases[] = {
      {"375,688", Point{375, 688}},
      {"300.5,600.0", Point{300.5, 600}},
      {"-20,9000", Point{-20, 9000}},  // read as stored; clamping is the caller's
      {" 200 ,+700", Point{200, 700}},
      {"1e2,5", Point{100, 5}},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,2,3", std::nullopt},
      {"5,", std::nullopt},
      {",5", std::nullopt},
      {"1;2", std::nullopt},
      {"nan,3", std::nullopt},
      {"3,inf", std::nullopt},
      {"1e999,5", std::nullopt},
      {"+-5,5", std::nullopt},
      {"0x10,5", std::nullopt},
      {"12abc,5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TacticRadar::parse(c.text), c.point) << '"' << c.text << '"';
    EXPECT_EQ(TacticRadar::read(c.text), c.point.value_or(TacticRadar::CENTRE)) << '"' << c.text << '"';
  }
}

TEST(TacticRadar, FormatWritesOneDecimalAndReadsBack) {
  EXPECT_EQ(TacticRadar::format({375, 688}), "375.0,688.0");
  EXPECT_EQ(TacticRadar::format(TacticRadar::snap({200.04, 600.06})), "200.0,600.1");
  EXPECT_EQ(TacticRadar::format(TacticRadar::snap({900, 100})), "586.5,560.5");
  // snap rounds to 333.3 and 777.8 first, which is why the one-decimal text loses nothing and
  // reads back equal.
  const Point p = TacticRadar::snap({333.33, 777.77});
  EXPECT_EQ(TacticRadar::read(TacticRadar::format(p)), p);
}

TEST(TacticRadar, GeometryBetweenStoredAndScreenSpace) {
  EXPECT_EQ(TacticRadar::clamp({900, 100}), (Point{586.5, 560.5}));  // the rest corner
  EXPECT_EQ(TacticRadar::clamp({375, 900}), (Point{375, 815.5}));
  // Here y becomes 1334 - 815.5 = 518.5. For the centre it is 1334 - 688 = 646, the middle of the
  // marker rectangles below.
  EXPECT_EQ(TacticRadar::screen_point({163.5, 815.5}), (Point{163.5, 518.5}));  // attack: AREA's top left
  EXPECT_EQ(TacticRadar::source_point({0, 0}), (Point{163.5, 815.5}));
  EXPECT_EQ(TacticRadar::source_point({423, 255}), (Point{586.5, 560.5}));
  EXPECT_EQ(TacticRadar::source_point({-50, 1000}), (Point{163.5, 560.5}));  // pinned to the edge
  // 163.5 + 211.54 and 815.5 - 127.46 give 375.04 and 688.04, and the result is rounded to one
  // decimal.
  EXPECT_EQ(TacticRadar::source_point({211.54, 127.46}), (Point{375.0, 688.0}));
  EXPECT_EQ(TacticRadar::marker_rect({375, 688}), (TacticRadar::Rect{345, 616, 60, 60}));
  EXPECT_EQ(TacticRadar::marker_rect({375, 688}, 80), (TacticRadar::Rect{335, 606, 80, 80}));
}

TEST(TacticRadar, SpokesRunFromEachCornerEveryFifteenPixels) {
  const auto at_corner = TacticRadar::spokes({163.5, 815.5});
  EXPECT_EQ(at_corner[0].size(), 1u);  // the point sits on the attack corner
  // Along the top edge the supply spoke is 423 px long: the corner plus 28 dots.
  EXPECT_EQ(at_corner[1].size(), 29u);
  EXPECT_NEAR(at_corner[1][1].x, 586.5 - 15, 1e-9);
  EXPECT_NEAR(at_corner[1][1].y, 815.5, 1e-9);
  const auto centre = TacticRadar::spokes(TacticRadar::CENTRE);
  // Half the diagonal is about 246.96 px: sixteen steps of 15 fit, so a spoke has 17 points and
  // stops about 6.96 px short of the centre.
  const double half = std::hypot(211.5, 127.5);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(centre[i].front(), TacticRadar::corners()[i]);
    EXPECT_EQ(centre[i].size(), 1u + static_cast<size_t>(std::floor(half / 15))) << i;
    EXPECT_NEAR(std::hypot(centre[i].back().x - 375, centre[i].back().y - 688), half - 15 * std::floor(half / 15), 1e-9);
  }
}

TEST(TacticRadar, MarkerPulseAndCueDistance) {
  EXPECT_DOUBLE_EQ(TacticRadar::marker_size(5.0, -1.0), 60.0);
  EXPECT_DOUBLE_EQ(TacticRadar::marker_size(5.0, 5.0), 80.0);
  EXPECT_NEAR(TacticRadar::marker_size(5.05, 5.0), 65.0, 1e-9);
  EXPECT_DOUBLE_EQ(TacticRadar::marker_size(5.2, 5.0), 60.0);
  // The distance of 20 px is inclusive: 19 is too near and 20 is enough.
  EXPECT_FALSE(TacticRadar::cue_due({100, 100}, {119, 100}));
  EXPECT_TRUE(TacticRadar::cue_due({100, 100}, {120, 100}));
  EXPECT_TRUE(TacticRadar::cue_due({100, 100}, {112, 116}));  // 20 px on the diagonal
}

TEST(TacticRadar, DefaultPointAppliedStoresTheFormattedTextAndEvenShares) {
  test::Heroes h;
  Value cells = Value::object();
  cells["14"] = 2;
  cells["15"] = 74;  // passive traits only: no castable skill
  cells["16"] = 0;
  cells["23"] = 1;
  cells["24"] = 1;
  const int64_t uid = get_int(h.add(1, 1, cells), "uid");
  const Value& member = h.m().member_by_uid(uid);
  ASSERT_EQ(as_text(get(get(member, "raw"), 52)), TacticRadar::DEFAULT_TEXT);
  ASSERT_FALSE(Team::tactics_skill_available(h.m(), member));

  const Point p = TacticRadar::clamp(TacticRadar::read(as_text(get(get(member, "raw"), 52))));
  // The stored text lacks decimals, so writing 375.0,688.0 is a change and logs one event.
  const size_t events = h.m().events.size();
  // With no castable skill the last argument is false: the quarter for column 41 is dropped and
  // the shares add up to 7500, not 10000.
  ASSERT_TRUE(Team::set_tactics(h.m(), uid, p.x, p.y, false));
  const Value raw = get(h.m().member_by_uid(uid), "raw");
  EXPECT_EQ(as_text(get(raw, 52)), "375.0,688.0");
  EXPECT_EQ(as_int(get(raw, 39)), 2500);
  EXPECT_EQ(as_int(get(raw, 40)), 2500);
  EXPECT_EQ(as_int(get(raw, 41)), 0);
  EXPECT_EQ(as_int(get(raw, 42)), 2500);
  EXPECT_EQ(h.m().events.size(), events + 1);
  EXPECT_TRUE(h.saveable());
  // The same point again changes nothing and commits nothing, yet succeeds.
  ASSERT_TRUE(Team::set_tactics(h.m(), uid, p.x, p.y, false));
  EXPECT_EQ(h.m().events.size(), events + 1);
  // A stored text past the top edge opens pinned to it.
  EXPECT_EQ(TacticRadar::clamp(TacticRadar::read("375,900")), (Point{375, 815.5}));
  // Infinity has to be refused before clamping, which would otherwise pin it to the right edge and
  // store a valid point.
  EXPECT_FALSE(Team::set_tactics(h.m(), uid, std::numeric_limits<double>::infinity(), 700));
  EXPECT_EQ(h.m().last_error, "战术坐标无效");
}

}  // namespace
}  // namespace tovel
