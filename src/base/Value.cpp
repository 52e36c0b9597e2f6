#include "base/Value.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "base/NumberText.hpp"

namespace tovel {

const Value& null_value() {
  static const Value v;
  return v;
}

namespace value_detail {

const Value& empty_object() {
  static const Value v = Value::object();
  return v;
}
const Value& empty_array() {
  static const Value v = Value::array();
  return v;
}

const Value* find_by_search(const Value::object_t& o, std::string_view key, uint32_t& guess) {
  using Pair = Value::object_t::value_type;
  const Pair* const first = std::to_address(o.begin());
  const Pair* const last = std::to_address(o.end());
  auto found = [&](const Pair* e) {
    const auto offset = static_cast<size_t>(reinterpret_cast<const char*>(e) - reinterpret_cast<const char*>(first));
    // A place too far for a guess is only ever searched.
    if (offset <= UINT32_MAX) guess = static_cast<uint32_t>(offset);
    return &e->second;
  };
  // Four pairs a turn: an absent key is compared with every one, and most
  // differ from it in length alone.
  const size_t n = key.size();
  const Pair* p = first;
  auto same = [&](const Pair& e) { return e.first.size() == n && same_text(e.first, key); };
  for (; last - p >= 4; p += 4) {
    if (same(p[0])) return found(p);
    if (same(p[1])) return found(p + 1);
    if (same(p[2])) return found(p + 2);
    if (same(p[3])) return found(p + 3);
  }
  for (; p != last; ++p)
    if (same(*p)) return found(p);
  return nullptr;
}

Value& slot_added(Value& v, std::string_view key) { return v[std::string(key)]; }

}  // namespace value_detail

Value record_number(double d) {
  if (!std::isfinite(d)) return 0;
  // Beyond 2^53 a double no longer tells neighbouring integers apart.
  if (d == std::floor(d) && std::fabs(d) <= 9007199254740992.0) return static_cast<int64_t>(d);
  return d;
}

namespace value_detail {

int64_t as_int_other(const Value& v, int64_t def) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return v.get<int64_t>();
    case Value::value_t::number_unsigned: {
      uint64_t u = v.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                            : static_cast<int64_t>(u);
    }
    case Value::value_t::number_float:
      return to_int(v.get<double>());
    case Value::value_t::boolean:
      return v.get<bool>() ? 1 : 0;
    case Value::value_t::string:
      return to_int(parse_number_prefix(v.get_ref<const std::string&>()));
    default:
      return def;
  }
}

double as_real_other(const Value& v, double def) {
  switch (v.type()) {
    case Value::value_t::number_integer:
      return static_cast<double>(v.get<int64_t>());
    case Value::value_t::number_unsigned:
      return static_cast<double>(v.get<uint64_t>());
    case Value::value_t::number_float:
      return v.get<double>();
    case Value::value_t::boolean:
      return v.get<bool>() ? 1.0 : 0.0;
    case Value::value_t::string:
      return parse_number_prefix(v.get_ref<const std::string&>());
    default:
      return def;
  }
}

bool text_is_other(const Value& p, std::string_view text) { return as_text(p) == text; }

}  // namespace value_detail

std::string as_text(const Value& v, const std::string& def) {
  switch (v.type()) {
    case Value::value_t::string:
      return v.get<std::string>();
    case Value::value_t::number_integer:
      return number_text(v.get<int64_t>());
    case Value::value_t::number_unsigned:
      return std::to_string(v.get<uint64_t>());
    case Value::value_t::number_float:
      return number_text(v.get<double>());
    case Value::value_t::boolean:
      return v.get<bool>() ? "true" : "false";
    default:
      return def;
  }
}

bool same_value(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::value_t::array: {
      const auto& x = a.get_ref<const Value::array_t&>();
      const auto& y = b.get_ref<const Value::array_t&>();
      if (x.size() != y.size()) return false;
      for (size_t i = 0; i < x.size(); ++i) {
        if (!same_value(x[i], y[i])) return false;
      }
      return true;
    }
    case Value::value_t::object: {
      const auto& x = a.get_ref<const Value::object_t&>();
      const auto& y = b.get_ref<const Value::object_t&>();
      if (x.size() != y.size()) return false;
      for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
        if (!same_text(i->first, j->first) || !same_value(i->second, j->second)) return false;
      }
      return true;
    }
    case Value::value_t::number_float: {
      double x = a.get_ref<const Value::number_float_t&>();
      double y = b.get_ref<const Value::number_float_t&>();
      return x == y && std::signbit(x) == std::signbit(y);
    }
    // The kinds most cells hold, compared without the general equality.
    case Value::value_t::number_integer:
      return a.get_ref<const Value::number_integer_t&>() == b.get_ref<const Value::number_integer_t&>();
    case Value::value_t::string:
      return same_text(a.get_ref<const Value::string_t&>(), b.get_ref<const Value::string_t&>());
    case Value::value_t::boolean:
      return a.get_ref<const Value::boolean_t&>() == b.get_ref<const Value::boolean_t&>();
    case Value::value_t::null:
      return true;
    default:
      return a == b;
  }
}

void drop_front(Value& list, size_t n) {
  if (!list.is_array() || n == 0) return;
  auto& items = list.get_ref<Value::array_t&>();
  if (n >= items.size()) {
    items.clear();
    return;
  }
  for (size_t i = n; i < items.size(); ++i) items[i - n].swap(items[i]);
  items.erase(items.end() - static_cast<std::ptrdiff_t>(n), items.end());
}

void assign(Value& dst, const Value& src) {
  if (&dst == &src) return;
  const Value::value_t kind = src.type();
  if (dst.type() != kind) {
    dst = src;
    return;
  }
  switch (kind) {
    case Value::value_t::array: {
      auto& d = dst.get_ref<Value::array_t&>();
      const auto& s = src.get_ref<const Value::array_t&>();
      if (d.size() > s.size()) d.erase(d.begin() + static_cast<std::ptrdiff_t>(s.size()), d.end());
      const size_t kept = d.size();
      for (size_t i = 0; i < kept; ++i) assign(d[i], s[i]);
      for (size_t i = kept; i < s.size(); ++i) d.push_back(s[i]);
      return;
    }
    case Value::value_t::object: {
      auto& d = dst.get_ref<Value::object_t&>();
      const auto& s = src.get_ref<const Value::object_t&>();
      if (d.size() == s.size()) {
        // The same keys in the same order: each value in its place. A
        // value brought up to date before a differing key is found is
        // reused below all the same.
        auto j = s.begin();
        auto i = d.begin();
        for (; i != d.end() && same_text(i->first, j->first); ++i, ++j) assign(i->second, j->second);
        if (i == d.end()) return;
      }
      // Keys came or went: rebuild in the new order, reusing what is left.
      Value out = Value::object();
      auto& o = out.get_ref<Value::object_t&>();
      o.reserve(s.size());
      for (const auto& [key, value] : s) {
        if (Value* old = find(dst, key)) {
          Value reused = std::move(*old);
          assign(reused, value);
          o.emplace_back(key, std::move(reused));
        } else {
          o.emplace_back(key, value);
        }
      }
      dst = std::move(out);
      return;
    }
    // A number or a truth value of the same kind: writing it is as cheap as
    // comparing, and an equal one (a float of the same sign) stays the same.
    case Value::value_t::number_integer:
      dst.get_ref<Value::number_integer_t&>() = src.get_ref<const Value::number_integer_t&>();
      return;
    case Value::value_t::number_unsigned:
      dst.get_ref<Value::number_unsigned_t&>() = src.get_ref<const Value::number_unsigned_t&>();
      return;
    case Value::value_t::number_float:
      dst.get_ref<Value::number_float_t&>() = src.get_ref<const Value::number_float_t&>();
      return;
    case Value::value_t::boolean:
      dst.get_ref<Value::boolean_t&>() = src.get_ref<const Value::boolean_t&>();
      return;
    case Value::value_t::null:
      return;
    case Value::value_t::string: {
      auto& d = dst.get_ref<Value::string_t&>();
      const auto& v = src.get_ref<const Value::string_t&>();
      if (!same_text(d, v)) d = v;
      return;
    }
    default:
      if (!same_value(dst, src)) dst = src;
      return;
  }
}

bool is_whole(const Value& v) { return v.is_number_integer(); }
bool is_number(const Value& v) { return v.is_number(); }
bool is_text(const Value& v) { return v.is_string(); }

std::string number_text(double d) { return format_shortest(d); }
std::string number_text(int64_t i) { return std::to_string(i); }

}  // namespace tovel
