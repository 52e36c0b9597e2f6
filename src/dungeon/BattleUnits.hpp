#pragma once
// Small look-ups the mood, essence, life and supply rules share over the
// run's hero units: the member behind a unit, the run time, tolerant
// comparisons, and a unit's place in play.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::battle_units {

inline constexpr double EPS = 0.000001;

inline double run_time(const RuntimeState& m) { return get_real(m.dungeon, "elapsed"); }

inline bool running(const RuntimeState& m) { return text_is(m.dungeon, "state", "running"); }

// The run's units by uid text, or nullptr without any.
inline Value* units(RuntimeState& m) {
  Value* u = find(m.dungeon, "units");
  return u && u->is_object() ? u : nullptr;
}

// The units' own list, to walk in place: it stays where it is when the run
// record around it grows, as a list of pointers to the units would.
inline Value::object_t* unit_records(RuntimeState& m) {
  Value* u = units(m);
  return u ? &u->get_ref<Value::object_t&>() : nullptr;
}

inline double real_near(Value& v, size_t& hint, std::string_view key, double def = 0.0) {
  const Value* p = find_near(v, hint, key);
  return p ? as_real(*p, def) : def;
}

inline Value* member_of(RuntimeState& m, int64_t uid) {
  const int64_t at = m.member_index(uid);
  return at < 0 ? nullptr : &m.members[static_cast<size_t>(at)];
}

inline Value* member_of(RuntimeState& m, const Value& unit) { return member_of(m, get_int(unit, "uid")); }

inline std::string name_of(const Value* member) { return member ? get_text(*member, "name") : std::string(); }

inline bool fled(const Value& unit) { return text_is(unit, "phase", "fled"); }

// The phases the battle's steps tell apart, read once and then compared as
// numbers rather than texts.
enum class Phase { Other, Think, Attack, Move, Wander, Rest, Supply, Sleep, Revive, FleeWait, Flee, Fled };

inline Phase phase_kind(std::string_view p) {
  static constexpr std::pair<std::string_view, Phase> NAMES[] = {
      {"think", Phase::Think},   {"attack", Phase::Attack}, {"move", Phase::Move},         {"wander", Phase::Wander},
      {"rest", Phase::Rest},     {"supply", Phase::Supply}, {"sleep", Phase::Sleep},       {"revive", Phase::Revive},
      {"flee_wait", Phase::FleeWait}, {"flee", Phase::Flee}, {"fled", Phase::Fled}};
  for (const auto& [name, kind] : NAMES)
    if (same_text(p, name)) return kind;
  return Phase::Other;
}

// The unit's phase text in place ("" when it has none): compared many times
// a step, never kept.
inline std::string_view phase_of(const Value& unit) {
  const Value* p = find(unit, "phase");
  return p && p->is_string() ? std::string_view(known<std::string>(*p)) : std::string_view();
}

inline bool alive(const Value& unit) { return get_real(unit, "hp") > 0; }

inline double half_up(double x) { return std::floor(x + 0.5); }

// v = record_number(d), written into a number of the same kind in place:
// the rules rewrite clocks and positions many times a step.
inline void set_number(Value& v, double d) {
  if (std::isfinite(d)) {
    if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) {
      if (v.type() == Value::value_t::number_integer) {
        v.get_ref<Value::number_integer_t&>() = static_cast<int64_t>(d);
        return;
      }
    } else if (v.type() == Value::value_t::number_float) {
      v.get_ref<Value::number_float_t&>() = d;
      return;
    }
  }
  v = record_number(d);
}

// A record built pair by pair, in order: the braced form first builds a
// two-item list for every pair. Keys must differ (nothing checks them).
struct Fields {
  Value record = Value::object();
  Fields& add(const char* key, Value value) {
    record.get_ref<Value::object_t&>().emplace_back(key, std::move(value));
    return *this;
  }
};

}  // namespace tovel::battle_units
