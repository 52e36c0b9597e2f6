/*
 * A training session is followed here through its whole life: charges refill by the clock, start
 * checks its conditions and writes the record, ticks give lessons, and the session finishes or is
 * stopped, is acknowledged, and exhausted teachers leave. Growth does the work on one model, whose
 * training record, members, random generator and event list are what the tests compare. Refused
 * calls must leave the saved form unchanged, while accepted ones must leave a state that the save
 * check takes. The last tests run entire sessions to show that frame size and reloading do not
 * alter the outcome, and that the shipped numbers keep lessons and costs within bounds.
 */
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "camp/AuxiliaryEffects.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingFixture.hpp"
#include "heroes/Recruitment.hpp"

namespace tovel {
namespace {

using test::Floor;

// Gives an empty string when no event has been recorded, so it can be compared without a check
// first.
std::string last_event(const RuntimeState& m) { return m.events.empty() ? "" : get_text(m.events.back(), "event"); }
// Records compared as the save writes them (sorted keys).
std::string canon(const Value& v) { return nlohmann::json(v).dump(); }

TEST(TrainingClock, ChargesRefillByDayAndOncePerInterval) {
  Floor f;
  RuntimeState& m = f.m();
  const int64_t t0 = f.clock.unix_seconds();
  const int64_t offset = 480;
  // The constant, less the rune's reduction, is in minutes. The result is cut to whole seconds and
  // kept at 1 or more, so a large reduction cannot give an interval of zero.
  const int64_t interval =
      std::max<int64_t>(1, to_int(std::trunc((m.constant(58) - Growth::rune(m, 43)) * 60)));
  const int64_t cap = Growth::training_cap(m);
  ASSERT_GE(cap, 1);
  struct Case {
    const char* what;
    int64_t charges;
    int64_t later;
    bool result;
    int64_t charges_after;
    // Compared with the last event only if the case added one, so an event left by an earlier case
    // is not mistaken for its own.
    const char* event;  // "" for no commit
  };
  const std::vector<Case> cases = {
      {"a clock set back earns nothing", 0, -1, false, 0, ""},
      {"within the interval only the watermark moves", 0, interval - 1, true, 0, ""},
      {"an interval restores one charge", 0, interval, true, 1, "training_clock"},
      {"a long absence within the day restores one", 0, interval * 5, true, 1, "training_clock"},
      {"no restore above the cap", cap, interval, true, cap, ""},
      {"a new day resets to the cap, also from above", cap + 3, 86400, true, cap, "training_clock"},
  };
  // The clock starts at midnight local time, so a day of intervals stays within it.
  const int64_t midnight = t0 - ((t0 + offset * 60) % 86400);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one model, so clock and charges are set anew for each. The offset of 480
    // minutes puts the fixture's start at 08:00 local time, 28800 s after this midnight.
    m.training_clock = {{"day", Clock::day_key(midnight, offset)}, {"anchor", midnight}, {"watermark", midnight}};
    m.set_data_value(data_row::TRAINING_CHARGES, c.charges);
    const size_t events = m.events.size();
    const Value before = m.snapshot();
    EXPECT_EQ(Growth::refresh_clock(m, midnight + c.later, offset), c.result);
    EXPECT_EQ(m.training_charges(), c.charges_after);
    EXPECT_EQ(m.events.size() > events ? last_event(m) : "", c.event);
    // False means that nothing was touched. True may mean just a moved watermark, without a charge
    // or an event.
    if (!c.result) {
      EXPECT_EQ(get_int(m.training_clock, "watermark"), midnight);
      EXPECT_EQ(canon(m.snapshot()), canon(before));
    } else {
      EXPECT_EQ(get_int(m.training_clock, "watermark"), midnight + c.later);
    }
    if (c.later == 86400) {
      // The daily reset takes the place of the interval's restore: a full day also contains
      // intervals, but restored stays false.
      EXPECT_EQ(get(m.events.back(), "details"),
                (Value{{"daily_reset", true}, {"restored", false}, {"charges", cap}}));
    }
  }
}

TEST(TrainingStart, RefusalsLeaveTheModelAlone) {
  struct Case {
    // Compared with last_error in full, so it must match the model's text exactly.
    const char* message;
    void (*setup)(Floor&);
  };
  const std::vector<Case> cases = {
      {"请先结束地下城探索",
       [](Floor& f) { f.m().dungeon = test::tower_run(get_int(get(f.m().members, 0), "uid"), "running"); }},
      {"已经在训练中", [](Floor& f) { ASSERT_TRUE(Growth::start(f.m())); }},
      {"请先查看并确认上一场训练结果", [](Floor& f) { ASSERT_TRUE(Growth::start(f.m()) && Growth::stop(f.m())); }},
      {"训练次数已用完", [](Floor& f) { f.m().set_data_value(data_row::TRAINING_CHARGES, 0); }},
      {"没有可以参加训练的勇者",
       [](Floor& f) {
         // Leaves just the teachers, so the party has no warrior to train.
         Value kept = Value::array();
         for (const Value& v : f.m().members)
           if (get_int(v, "kind") == 2) kept.push_back(v);
         f.m().members = kept;
         f.m().equipped = Value::object();
       }},
      {"需要一名还有耐心的教官",
       [](Floor& f) {
         // Both teachers are at zero patience; one with some left would be enough to start.
         for (Value& v : f.m().members)
           if (get_int(v, "kind") == 2) v["raw"][6] = 0;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new floor for each case, since some setups start or even stop a session.
    Floor f;
    f.party(2, 2);
    c.setup(f);
    RuntimeState& m = f.m();
    // Taken after the setup, so that the comparison covers the refused start alone.
    const Value before = m.snapshot();
    EXPECT_FALSE(Growth::start(m));
    EXPECT_EQ(m.last_error, c.message);
    EXPECT_EQ(canon(m.snapshot()), canon(before));
  }
}

TEST(TrainingStart, DrawsInListOrderAndWritesARecordTheSaveAccepts) {
  Floor f;
  const std::vector<int64_t> uids = f.party(2, 2);
  RuntimeState& m = f.m();
  f.raw(uids[3])[6] = 0;  // an exhausted teacher stays out
  // The raw cell was changed directly, so the fields derived from it are brought up to date by
  // hand.
  Growth::refresh_member(m, f.member(uids[3]));
  std::vector<RngDraw> draws;
  // Recording covers start alone. It is switched off right after, as the generator holds a pointer
  // to this local vector.
  m.rng.record_draws(&draws);
  ASSERT_TRUE(Growth::start(m)) << m.last_error;
  m.rng.record_draws(nullptr);
  // Student dues in list order, then per teacher its no-loss chance and due.
  ASSERT_EQ(draws.size(), 4u);
  // The order of draws is part of the behaviour: with a fixed seed, an added or moved draw would
  // change all that follow. Two warriors take one each and the one fit teacher two, hence four.
  EXPECT_EQ(draws[0].lo, 80);
  EXPECT_EQ(draws[0].hi, 120);
  EXPECT_EQ(draws[1].hi, 120);
  EXPECT_EQ(draws[2].hi, 10000);
  EXPECT_EQ(draws[3].lo, 80);
  EXPECT_EQ(draws[3].hi, 150);

  EXPECT_EQ(get(m.training, "students"), Value::array({uids[0], uids[1]}));
  EXPECT_EQ(get(m.training, "teachers"), Value::array({uids[2]}));
  EXPECT_EQ(m.training_charges(), 2);
  EXPECT_EQ(as_int(get(f.raw(uids[2]), 9)), 1);       // sessions taught
  // Starting costs the teacher at once: the fixture's 1000 patience becomes 900 before any lesson
  // is given.
  EXPECT_EQ(as_real(get(f.raw(uids[2]), 6)), 900.0);  // a plain teacher loses 100
  EXPECT_EQ(get_text(get(get_array(m.training, "log"), 0), "text"), get_text(f.member(uids[2]), "name") + "耐心 -100");
  const Value& report = get(get(m.training, "report"), std::to_string(uids[0]));
  // The report keeps the warrior as he was at the start, which is what later gains are measured
  // against.
  EXPECT_EQ(get(report, "start"), f.raw(uids[0]));
  const Value& actions = get(m.training, "actions");
  // These are the times of the first moves on the floor, fixed at 0.1 s and separate from the dues
  // drawn above.
  for (int64_t uid : {uids[0], uids[1]}) EXPECT_DOUBLE_EQ(get_real(get(actions, std::to_string(uid)), "due"), 0.1);
  EXPECT_EQ(last_event(m), "training_start");
  EXPECT_EQ(get(m.events.back(), "details"),
            (Value{{"session", 1}, {"students", Value::array({uids[0], uids[1]})}, {"teachers", Value::array({uids[2]})},
                   {"duration", get_real(m.training, "duration")}}));
  EXPECT_TRUE(f.saveable());
}

TEST(TrainingTick, FramesTurnIntoWholeStepsAndBadFramesRunNone) {
  Floor f;
  f.party(1, 1);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  const Value start = m.training;
  // Zero, negative, NaN and infinite frames must not reach the step count, where they could stall
  // the loop or run it without end.
  for (double d : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    Growth::tick(m, d);
    EXPECT_EQ(m.training, start) << d;
  }
  struct Frame {
    double delta, elapsed, fraction;
  };
  // Steps are 0.1 s long and the rest is carried over. 0.25 runs two and keeps 0.05; another 0.05
  // completes a third; 0.04 is too short and waits.
  for (const Frame& fr : {Frame{0.25, 0.2, 0.05}, Frame{0.05, 0.3, 0.0}, Frame{0.04, 0.3, 0.04}}) {
    Growth::tick(m, fr.delta);
    EXPECT_DOUBLE_EQ(get_real(m.training, "elapsed"), fr.elapsed) << fr.delta;
    EXPECT_NEAR(get_real(m.training, "sim_fraction"), fr.fraction, 1e-9) << fr.delta;
    EXPECT_NEAR(get_real(m.training, "remaining") + fr.elapsed, get_real(m.training, "duration"), 1e-9);
  }
}

TEST(TrainingTick, ALessonFallsInTheStepThatReachesItsDue) {
  Floor f;
  const std::vector<int64_t> uids = f.party(1, 1);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  // The drawn due is replaced by a fixed one, so the lesson must fall in step 80.
  m.training["teacher_due"][std::to_string(uids[1])] = 8.0;
  auto lessons = [&] {
    int n = 0;
    for (const Value& e : get_array(m.training, "log")) n += get_text(e, "kind") == "lesson";
    return n;
  };
  // 79 steps reach 7.9 s, one short of the due time.
  for (int i = 0; i < 79; ++i) ASSERT_TRUE(Growth::tick_step(m));
  EXPECT_NEAR(get_real(m.training, "elapsed"), 7.9, 1e-9);
  EXPECT_EQ(lessons(), 0);
  ASSERT_TRUE(Growth::tick_step(m));
  EXPECT_EQ(lessons(), 1);
  EXPECT_EQ(get_real(get_array(m.training, "log").back(), "time"), 8.0);
  const double next = get_real(get(m.training, "teacher_due"), std::to_string(uids[1]));
  // The new value lies between 8 and 15 although 8.0 s have already passed, so it counts from the
  // last lesson and not from the start of the session.
  EXPECT_TRUE(next >= 8.0 && next <= 15.0) << next;
}

TEST(TrainingTick, TheFinishingFrameAgesTheEffectsByAllOfIt) {
  Floor f;
  f.party(1, 1);
  RuntimeState& m = f.m();
  ASSERT_TRUE(Growth::start(m));
  // Three steps are left, while the frame below brings ten.
  m.training["remaining"] = 0.3;
  AuxiliaryEffects::spawn(m, AuxiliaryEffects::BURST, get_int(get(m.members, 0), "uid"), {300, 634});
  Growth::tick(m, 1.0);
  EXPECT_EQ(get_text(m.training, "state"), "finished");
  EXPECT_EQ(get_text(m.training, "reason"), "completed");
  EXPECT_EQ(get_real(m.training, "remaining"), 0.0);
  EXPECT_NEAR(get_real(m.training, "elapsed"), 0.3, 1e-9);
  // The session stops at 0.3 s, yet the effects receive the full second, so a burst does not
  // freeze when training ends.
  EXPECT_NEAR(get_real(m.auxiliary, "clock"), 1.0, 1e-9);
  EXPECT_EQ(get_text(get_array(m.training, "log").back(), "text"), "训练完成");
  EXPECT_EQ(last_event(m), "training_step");
  EXPECT_TRUE(f.saveable());
  // Once finished, frames only age the effects.
  const Value finished = m.training;
  Growth::tick(m, 0.5);
  EXPECT_EQ(m.training, finished);
  EXPECT_TRUE(get_array(m.auxiliary, "objects").empty());  // 1.5 s is past the burst's life
}

TEST(TrainingStop, KeepsTheChargeSpentAndListsExhaustedTeachers) {
  Floor f;
  const std::vector<int64_t> uids = f.party(1, 2);
  RuntimeState& m = f.m();
  EXPECT_FALSE(Growth::stop(m));
  EXPECT_EQ(m.last_error, "当前没有正在进行的训练");
  ASSERT_TRUE(Growth::start(m));
  // A teacher cannot leave while the session runs, whatever his patience.
  EXPECT_FALSE(Growth::dismiss_exhausted(m, uids[1]));
  EXPECT_EQ(m.last_error, "请先结束训练");
  f.raw(uids[1])[6] = 0;  // ran out mid-way: keeps teaching, leaves at the end
  ASSERT_TRUE(Growth::stop(m));
  EXPECT_EQ(last_event(m), "training_stop");
  EXPECT_EQ(get_text(m.training, "reason"), "stopped");
  // The fixture gives 3 charges and start takes one; stopping early does not give it back.
  EXPECT_EQ(m.training_charges(), 2);
  EXPECT_EQ(get(m.training, "pending_departures"), Value::array({uids[1]}));
  // No step was run, so the net result holds all five attributes at zero instead of being left
  // out.
  const Value& net = get(get(get(m.training, "report"), std::to_string(uids[0])), "net");
  EXPECT_EQ(net, (Value{{"attack", 0.0}, {"iq", 0.0}, {"growth", 0.0}, {"hp", 0.0}, {"courage", 0.0}}));
  EXPECT_EQ(get_text(get_array(m.training, "log").back(), "text"), "提前结束训练");

  // This teacher still has patience, so he is not among those who may leave.
  EXPECT_FALSE(Growth::dismiss_exhausted(m, uids[2]));
  EXPECT_EQ(m.last_error, "这名教官无需离职");
  ASSERT_TRUE(m.acknowledge_training());
  ASSERT_TRUE(Growth::dismiss_exhausted(m, uids[1]));
  EXPECT_EQ(last_event(m), "teacher_departure");
  // A negative index means that the uid is no longer in the party.
  EXPECT_LT(m.member_index(uids[1]), 0);
  // The departure also clears him from the finished session's lists, so the record does not point
  // at a member who is gone.
  EXPECT_TRUE(get_array(m.training, "pending_departures").empty());
  EXPECT_EQ(get(m.training, "teachers"), Value::array({uids[2]}));
  EXPECT_TRUE(f.saveable());
}

// The trait that the teacher passes on, and the one entered as its opposite in the table.
constexpr int64_t TARGET = 40;
constexpr int64_t OPPOSITE = 41;

TEST(TrainingLessons, TransmissionNeedsRoomAndNoClash) {
  Floor f;
  // 10000 in column 5 makes the transmission certain at full factors, so the cases differ just in
  // what the learner holds.
  test::set_cell(f.tables, Growth::TEACHER_TRAIT_TABLE, 29, 5, 10000);
  test::set_cell(f.tables, Growth::HERO_TRAIT_TABLE, TARGET, 18, OPPOSITE);
  f.build();
  const std::vector<int64_t> uids = f.party(1, 1);
  RuntimeState& m = f.m();
  Value& teacher = f.member(uids[1]);
  // One trait: its number goes into cell 11 and the trait it hands on into cell 35.
  teacher["raw"][10] = 1;
  teacher["raw"][11] = 29;
  teacher["raw"][19] = 1;
  teacher["raw"][35] = TARGET;
  ASSERT_TRUE(Growth::start(m));
  struct Case {
    const char* what;
    void (*shape)(Value& raw);
    bool learns;
  };
  // A warrior has his trait count in cell 14, the numbers from cell 15 and a companion value for
  // each from cell 23. The plain warrior holds two, so a third goes into cells 17 and 25; the
  // first case fills the list up to eight.
  const std::vector<Case> cases = {
      {"eight traits already", [](Value& raw) { raw[14] = 8; for (int s = 2; s < 8; ++s) raw[15 + s] = 60 + s; }, false},
      {"holds the target", [](Value& raw) { raw[14] = 3; raw[17] = TARGET; raw[25] = 1; }, false},
      {"holds the opposite", [](Value& raw) { raw[14] = 3; raw[17] = OPPOSITE; raw[25] = 1; }, false},
      {"room and no clash", [](Value&) {}, true},
  };
  const Value plain = f.raw(uids[0]);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restored for each case, because the shapes overwrite the same cells.
    f.raw(uids[0]) = plain;
    c.shape(f.raw(uids[0]));
    Value& learner = f.member(uids[0]);
    const int64_t count = as_int(get(get(learner, "raw"), 14));
    EXPECT_EQ(Growth::transmit(m, teacher, learner, 1, 1, 1, 1), c.learns);
    const Value& raw = get(learner, "raw");
    EXPECT_EQ(as_int(get(raw, 14)), count + (c.learns ? 1 : 0));
    if (c.learns) {
      EXPECT_EQ(as_int(get(raw, 15 + count)), TARGET);
      EXPECT_EQ(as_int(get(raw, 23 + count)), 1);
      EXPECT_EQ(get_text(get_array(m.training, "log").back(), "kind"), "learn");
    }
  }
  // A roll above the chance learns nothing either.
  f.raw(uids[0]) = plain;
  // The factor 0.5 halves the chance of 10000 to 5000, and the roll is inclusive: 5001 misses and
  // 5000 succeeds.
  EXPECT_FALSE(Growth::transmit(m, teacher, f.member(uids[0]), 0.5, 1, 1, 5001));
  EXPECT_TRUE(Growth::transmit(m, teacher, f.member(uids[0]), 0.5, 1, 1, 5000));
}

TEST(TrainingBehaviour, EventsCostPatienceAndAreCheckedFirst) {
  Floor f;
  test::set_cell(f.tables, Growth::TEACHER_TRAIT_TABLE, 1, 5, 10000);
  // Column 7 sets what one such event costs in patience, here 50.
  test::set_cell(f.tables, Growth::TEACHER_TRAIT_TABLE, 1, 7, 50);
  f.build();
  const std::vector<int64_t> uids = f.party(1, 2);
  RuntimeState& m = f.m();
  EXPECT_FALSE(Growth::behavior_event(m, uids[0], 1));  // no session
  Value& strict = f.member(uids[1]);
  strict["raw"][10] = 1;
  strict["raw"][11] = 1;
  strict["raw"][19] = 1;
  ASSERT_TRUE(Growth::start(m));
  // Read after start, which takes its own share of patience, so the difference below is the
  // event's alone.
  const double patience = as_real(get(f.raw(uids[1]), 6));
  EXPECT_FALSE(Growth::behavior_event(m, uids[1], 1));  // a teacher is no student
  // A behaviour of 4 is refused even for a warrior in the session.
  EXPECT_FALSE(Growth::behavior_event(m, uids[0], 4));
  ASSERT_TRUE(Growth::behavior_event(m, uids[0], 1));
  EXPECT_EQ(last_event(m), "training_behavior");
  EXPECT_EQ(get(m.events.back(), "details"), (Value{{"student", uids[0]}, {"behavior", 1}}));
  EXPECT_EQ(as_real(get(f.raw(uids[1]), 6)), patience - 50);
  const Value& log = get_array(m.training, "log");
  // The teacher's loss is logged before the warrior's own line, so the two are read from the end.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(get_text(log[log.size() - 2], "text"), get_text(f.member(uids[1]), "name") + "因发呆耐心 -50.0");
  EXPECT_EQ(get_text(log.back(), "text"), "瞎晃悠");
  EXPECT_EQ(get_int(log.back(), "student"), uids[0]);
  EXPECT_TRUE(f.saveable());
}

// The course on the real model: every commit leaves a state the save takes.
TEST(TrainingCourse, EveryCommitFromStartToDepartureIsSaveable) {
  Floor f;
  const std::vector<int64_t> uids = f.party(3, 2);
  RuntimeState& m = f.m();
  // A fixed seed makes a failing commit come back at the same point.
  m.rng.set_seed(99);
  int commits = 0;
  Value good;
  // Connected before start, so that the very first commit is checked too.
  m.changed.connect([&] {
    ++commits;
    if (!f.saveable()) {
      std::string why;
      const Value now = m.snapshot();
      // Finds the culprit: one top-level part at a time is swapped for the last known good one,
      // and the parts whose swap makes the payload valid are named in the failure.
      for (auto it = now.begin(); it != now.end(); ++it) {
        Value p = now;
        p[it.key()] = get(good, it.key());
        if (SaveValidation::valid_payload(p, f.slot->check_data())) why += it.key() + " ";
      }
      ADD_FAILURE() << last_event(m) << " at " << get_real(m.training, "elapsed") << ": " << why;
    }
  });
  ASSERT_TRUE(Growth::start(m));
  good = m.snapshot();
  // Exhausted in mid-session, so this teacher must turn up among the departures at the end.
  f.raw(uids[4])[6] = 0;
  // Mixed frame lengths, from less than one step to thirty steps at once, so commits fall at
  // varied points within a frame.
  const double frames[] = {1.0 / 60, 0.05, 0.5, 3.0};
  // The count is a guard: a session that fails to end gives a failed check instead of a hanging
  // test.
  for (int i = 0; m.training_running() && i < 100000; ++i) Growth::tick(m, frames[i % 4]);
  EXPECT_EQ(get_text(m.training, "reason"), "completed");
  EXPECT_GT(commits, 50);
  for (int64_t uid : {uids[0], uids[1], uids[2]}) {
    const Value& report = get(get(m.training, "report"), std::to_string(uid));
    EXPECT_GT(get_real(report, "xp"), 0) << uid;
    EXPECT_TRUE(has(report, "net"));
  }
  EXPECT_EQ(get(m.training, "pending_departures"), Value::array({uids[4]}));
  ASSERT_TRUE(m.acknowledge_training());
  ASSERT_TRUE(Growth::dismiss_exhausted(m, uids[4]));
  EXPECT_TRUE(m.checkpoint()) << m.last_error;
}

// Runs a session of the same seed to `elapsed` with frames of `delta`.
struct Twin {
  // Owns a complete floor, so two twins share no model, clock or files.
  Floor f;
  explicit Twin(double until, double delta) {
    f.party(3, 2);
    f.m().rng.set_seed(7);
    // A constructor cannot use ASSERT, which returns from the function; a failed start is reported
    // and the run below then does nothing.
    EXPECT_TRUE(Growth::start(f.m()));
    run(until, delta);
  }
  // Ends at the first frame that reaches the time, with a small tolerance so that rounding does
  // not add one more. A time beyond the session's length runs it to its end.
  void run(double until, double delta) {
    RuntimeState& m = f.m();
    while (m.training_running() && get_real(m.training, "elapsed") < until - 1e-9) Growth::tick(m, delta);
  }
  Value state() {
    RuntimeState& m = f.m();
    Value t = m.training;
    // The leftover of a frame depends on the frame size and would differ between equal sessions.
    t.erase("sim_fraction");
    // Going through nlohmann::json sorts the keys, so the order of insertion does not count. The
    // generator's state is included, which shows a surplus or missing draw even where its effect
    // has not yet appeared.
    return {{"training", nlohmann::json(t)},
            {"members", nlohmann::json(m.members)},
            {"auxiliary", nlohmann::json(m.auxiliary)},
            {"rng", m.rng.state_text()},
            {"team", m.data_value(data_row::TEAM_EXPERIENCE)}};
  }
};

TEST(TrainingCourse, FrameSizesAgreeAtEqualElapsed) {
  // 90 s is a whole number of frames for all three sizes: 5400, 1800 and 30.
  Twin small(90.0, 1.0 / 60), even(90.0, 0.05), large(90.0, 3.0);
  EXPECT_EQ(small.state().dump(), even.state().dump());
  EXPECT_EQ(large.state().dump(), even.state().dump());
}

TEST(TrainingCourse, AReloadMidWayEndsAsTheUnsavedTwin) {
  Twin unsaved(1e9, 0.25);
  Twin saved(47.35, 0.25);  // mid-lesson time, a frame fraction left over
  // This replaces the model, so references taken from the old one are no longer valid; the calls
  // below ask the floor for it again.
  saved.f.reload();
  EXPECT_TRUE(saved.f.m().training_running());
  saved.run(1e9, 0.25);
  EXPECT_EQ(get_text(saved.f.m().training, "state"), "finished");
  EXPECT_EQ(saved.state().dump(), unsaved.state().dump());
}

// The shipped tuning, on the game's own recruits: a 600 s course with two
// plain teachers gives every warrior experience and about one attribute,
// and costs a teacher 100 to 300 patience. Plain teachers: every role but
// the legendary last one, and between them every first trait a recruit
// can draw.
TEST(TrainingTuning, APlainCourseTeachesEveryoneAndTiresTheTeachersModerately) {
  constexpr int COURSES = 8;
  constexpr int WARRIORS = 3;  // a party with two teacher seats
  int taught = 0, warriors = 0, attributes = 0;
  std::vector<double> costs;
  for (int course = 0; course < COURSES; ++course) {
    Floor f;
    RuntimeState& m = f.m();
    // Each course has its own fixed seed, so the averages below are the same on every run.
    m.rng.set_seed(1000 + static_cast<uint64_t>(course));
    m.members = Value::array();
    m.equipped = Value::object();
    m.selected_member = 0;
    // Eight courses of three warriors go through roles 1 to 8 three times.
    for (int i = 0; i < WARRIORS; ++i) m.members.push_back(Recruitment::generate(m, 1 + (WARRIORS * course + i) % 8, 0));
    for (int i = 0; i < 2; ++i) {
      Value teacher = Recruitment::generate(m, 101 + (2 * course + i) % 9, 0);
      // Sixteen teachers cover first traits 1 to 15 and then 1 once more, while the roles above
      // run from 101 to 109.
      teacher["raw"][11] = 1 + (2 * course + i) % 15;
      Growth::refresh_member(m, teacher);
      m.members.push_back(std::move(teacher));
    }
    m.set_data_value(data_row::TRAINING_CHARGES, 1);
    // Noted before start, so that the patience taken by starting counts as part of the cost.
    std::map<int64_t, double> patience;
    for (const Value& t : m.members)
      if (get_int(t, "kind") == 2) patience[get_int(t, "uid")] = as_real(get(get(t, "raw"), 6));
    // Messages that were there before the course are left out of the count.
    const size_t seen = get_array(m.messages, "entries").size();
    ASSERT_TRUE(Growth::start(m)) << m.last_error;
    ASSERT_DOUBLE_EQ(get_real(m.training, "duration"), 600.0);
    while (m.training_running()) Growth::tick(m, 0.5);
    ASSERT_EQ(get_text(m.training, "reason"), "completed");
    // Attribute gains are counted from the messages, one entry for each rise; a warrior without
    // any reads as 0 here.
    std::map<int64_t, int> raised;
    const Value& entries = get_array(m.messages, "entries");
    for (size_t i = seen; i < entries.size(); ++i)
      if (get_text(entries[i], "kind") == "training_attribute") ++raised[get_int(entries[i], "uid")];
    for (const Value& s : get_array(m.training, "students")) {
      const Value& report = get(get(m.training, "report"), std::to_string(as_int(s)));
      taught += get_real(report, "xp") > 0;
      attributes += raised[as_int(s)];
      ++warriors;
    }
    for (const auto& [uid, before] : patience) {
      costs.push_back(before - as_real(get(f.raw(uid), 6)));
      // A first trait that spares the start's loss may leave one untouched.
      EXPECT_TRUE(costs.back() >= 0 && costs.back() <= 300)
          << "course " << course << ", first trait " << as_int(get(f.raw(uid), 11)) << ": " << costs.back();
    }
    EXPECT_TRUE(f.saveable());
  }
  EXPECT_EQ(taught, warriors);
  const double per_warrior = static_cast<double>(attributes) / warriors;
  // With 24 warriors this allows 15 to 36 rises in all. It is a mean, so a single warrior may get
  // none.
  EXPECT_TRUE(per_warrior >= 0.6 && per_warrior <= 1.5) << per_warrior;
  double spent = 0;
  for (double c : costs) spent += c;
  spent /= static_cast<double>(costs.size());
  // The mean must reach 100 even though single teachers may have lost nothing.
  EXPECT_TRUE(spent >= 100 && spent <= 300) << spent;
}

}  // namespace
}  // namespace tovel
