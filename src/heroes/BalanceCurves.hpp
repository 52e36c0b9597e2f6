#pragma once
// The curves and caps the battles are balanced against: the encounter tuning
// (data/encounter034.json), the curve tuning (data/encounter035.json), the
// log-log and bent curves that read them, and the caps every battle puts on
// floor affixes, hazard hits and repeated control. All pure: the run record
// is only read, except for the unit a control effect lands on.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel {

// An anchor list: (x, y) pairs with x ascending.
using Anchors = std::vector<std::pair<double, double>>;
// [[x, y], ...] as anchors; entries that are not two numbers are skipped.
Anchors anchors_of(const Value& list);
// Faults of an anchor list (at least two pairs, x ascending, x and y above 0).
std::vector<std::string> check_anchors(const Value& list, const std::string& key);

}  // namespace tovel

namespace tovel::Encounter034 {

inline constexpr const char* FILE = "encounter034.json";
const Value& tuning(const RuntimeState& m);
bool enabled(const RuntimeState& m);
// Entry `tier` (from 1) of a tier list of the tuning; 0 when absent.
double tier_value(const Value& tuning, const char* key, int64_t tier);
double exam_hp(const RuntimeState& m, int64_t tier);
// The raised armour after a defence pulse, capped at 1.24 × base.
double pulse(double base, double current, double amount);
std::vector<std::string> check(const Value& tuning);

}  // namespace tovel::Encounter034

namespace tovel::Gradient035 {

inline constexpr const char* FILE = "encounter035.json";
const Value& tuning(const RuntimeState& m);
bool enabled(const RuntimeState& m);
// Piecewise-linear curve with a bend per segment; keeps extending past the
// last anchor (tower HP must keep growing however high the player climbs).
double tower_hp(const Anchors& anchors, double x);
// `interpolated` up to the last anchor, then the power law of the last two.
double tower_armor(const Anchors& anchors, double x, double interpolated);
std::vector<std::string> check(const Value& tuning);

}  // namespace tovel::Gradient035

namespace tovel::BalanceACandidate {

// Reference hero HP by floor or exam level.
extern const Anchors REF_HP;
// Exam enemy HP of permit levels 1..10 without the encounter tuning.
inline constexpr std::array<double, 10> EXAM_HP = {3330,   8500,   19000,  43000,  90000,
                                                   180000, 330000, 570000, 960000, 1750000};
// Tower boss HP anchors without the balance layer.
extern const Anchors ANCHORS;

// Log-log interpolation; flat beyond both ends.
double interpolate(const Anchors& anchors, double x);
// Number of floor affixes a tower floor may hold.
int64_t tier_budget(int64_t floor);
// Enemy HP multiplier while the hero AI plays ("exam" or "quest").
double hero_ai_encounter_health(const std::string& mode, int64_t tier);

// The run's value of floor affix `id` after the caps.
double capped_effect(const RuntimeState& m, int64_t id, double value);
// Hazard damage after the cap.
double hazard_damage(const RuntimeState& m, double amount);
// A control effect landing on `unit` at run time `elapsed`: halved when it
// comes within 5 s of the end of the last one. Records the new end.
double control_time(const RuntimeState& m, Value& unit, double elapsed, double duration);

}  // namespace tovel::BalanceACandidate

namespace tovel::Balance03 {

// Tower HP anchors (floor -> HP) of the balance layer.
extern const Anchors TOWER;
inline constexpr std::array<double, 11> QUEST_HP = {680,   1900,  4400,   8700,   17500, 34000,
                                                    62000, 110000, 185000, 310000, 490000};
inline constexpr std::array<double, 11> ARMOR = {15, 40, 80, 120, 190, 280, 420, 640, 1000, 1500, 2200};
inline constexpr std::array<double, 11> IMPACT = {50, 85, 125, 190, 290, 440, 650, 900, 1300, 1850, 2600};
inline constexpr std::array<double, 11> PROFICIENCY = {270, 400, 550, 760, 1100, 1550, 2250, 3200, 4600, 6600, 9500};
inline constexpr int64_t PROFICIENCY_WIN_LIMIT = 10;

}  // namespace tovel::Balance03
