#pragma once
// Shared look-ups of the battle snapshots: the unit standing for a member.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Value.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::battle_snapshot {

inline double half_up(double x) { return std::floor(x + 0.5); }

namespace detail {
// The digits of 0..9999, each at a fixed place: a record key looked up by
// such a text is remembered by find() at that place (see base/Value.cpp).
inline constexpr int64_t FIXED_DIGITS = 10000;
struct DigitTable {
  char text[FIXED_DIGITS][4] = {};
  unsigned char size[FIXED_DIGITS] = {};
};
constexpr DigitTable make_digit_table() {
  DigitTable t;
  for (int64_t n = 0; n < FIXED_DIGITS; ++n) {
    char reversed[4] = {};
    unsigned char k = 0;
    int64_t rest = n;
    do {
      reversed[k++] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest > 0);
    for (unsigned char i = 0; i < k; ++i) t.text[n][i] = reversed[k - 1 - i];
    t.size[n] = k;
  }
  return t;
}
inline constexpr DigitTable DIGITS = make_digit_table();
}  // namespace detail

// A number's digits as std::to_string prints them, without building a
// string: record keys by uid or id are looked up many times a step.
class Digits {
 public:
  explicit Digits(int64_t n) {
    if (n >= 0 && n < detail::FIXED_DIGITS) {
      view_ = {detail::DIGITS.text[n], detail::DIGITS.size[n]};
    } else {
      view_ = {buffer_, static_cast<size_t>(std::to_chars(buffer_, buffer_ + sizeof buffer_, n).ptr - buffer_)};
    }
  }
  Digits(const Digits&) = delete;
  Digits& operator=(const Digits&) = delete;
  std::string_view view() const { return view_; }

 private:
  char buffer_[24];
  std::string_view view_;
};

// The member `key` of an object, tried first at `place`, where the
// snapshot's writer puts it; a record read from a save may order it otherwise.
inline const Value* find_at(const Value& v, size_t place, std::string_view key) {
  if (v.is_object()) {
    const auto& o = v.get_ref<const Value::object_t&>();
    if (place < o.size()) {
      const auto& e = *(o.begin() + static_cast<std::ptrdiff_t>(place));
      if (same_text(e.first, key)) return &e.second;
    }
  }
  return find(v, key);
}

inline Value* find_at(Value& v, size_t place, std::string_view key) {
  return const_cast<Value*>(find_at(static_cast<const Value&>(v), place, key));
}

// slot(v, key), tried first at `place`.
inline Value& slot_at(Value& v, size_t place, std::string_view key) {
  if (Value* p = find_at(v, place, key)) return *p;
  return slot(v, key);
}

// Where unit_of last found its keys: the run record changes little between
// calls, and every member and unit is built alike.
struct UnitPlaces {
  size_t state = 0, units = 0, uid = 0;
  size_t unit[64] = {};  // by the uid's low bits
};
inline thread_local UnitPlaces unit_places;

// The member's unit in a running (or, with finished, also a finished) run.
inline const Value* unit_of(const RuntimeState& m, const Value& member, bool finished) {
  UnitPlaces& at = unit_places;
  const Value* state = find_near(m.dungeon, at.state, "state");
  const std::string_view text =
      state && state->is_string() ? std::string_view(known<std::string>(*state)) : std::string_view();
  if (!state || !state->is_string()) {
    // Numbers and flags compare by their text form, as text_is does.
    if (!text_is(m.dungeon, "state", "running") && !(finished && text_is(m.dungeon, "state", "finished")))
      return nullptr;
  } else if (text != "running" && !(finished && text == "finished")) {
    return nullptr;
  }
  const Value* units = find_near(m.dungeon, at.units, "units");
  const Value* uid = find_near(member, at.uid, "uid");
  if (!units || !units->is_object()) return nullptr;
  const int64_t id = uid ? as_int(*uid) : 0;
  const Value* unit = find_near(*units, at.unit[static_cast<uint64_t>(id) % 64], Digits(id).view());
  return unit && unit->is_object() ? unit : nullptr;
}

// The first member with this uid, or nullptr.
inline const Value* member_by_uid(const RuntimeState& m, int64_t uid) {
  const int64_t at = m.member_index(uid);
  return at < 0 ? nullptr : &m.members[static_cast<size_t>(at)];
}

// A unit's key is its uid's digits: the uid is compared as a number, and a
// key no uid prints as names no member.
inline const Value* member_of(const RuntimeState& m, std::string_view key) {
  int64_t uid = 0;
  const char* end = key.data() + key.size();
  const auto read = std::from_chars(key.data(), end, uid);
  if (read.ec != std::errc() || read.ptr != end || Digits(uid).view() != key) return nullptr;
  return member_by_uid(m, uid);
}

// Captures `field` into every unit of a running run that lacks it.
template <class Capture>
bool fill_missing(RuntimeState& m, const char* field, Capture capture) {
  if (!text_is(m.dungeon, "state", "running")) return false;
  Value* units = find(m.dungeon, "units");
  if (!units || !units->is_object()) return false;
  bool changed = false;
  for (auto& [key, unit] : units->items()) {
    if (has(unit, field)) continue;
    const Value* member = member_of(m, key);
    if (!member) continue;
    capture(unit, *member);
    changed = true;
  }
  return changed;
}

}  // namespace tovel::battle_snapshot
