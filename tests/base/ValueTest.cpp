#include "base/Value.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tovel {
namespace {

// find remembers where it last met a key; whatever happens to the record in
// between, it must answer as a fresh search would.
TEST(ValueFind, AnswersAsASearchAfterTheRecordChanges) {
  Value r = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  ASSERT_EQ(as_int(get(r, "c")), 3);
  r.erase("a");  // "c" moves up a place
  EXPECT_EQ(as_int(get(r, "c")), 3);
  EXPECT_EQ(as_int(get(r, "d")), 4);
  r.erase("c");
  EXPECT_EQ(find(r, "c"), nullptr);
  EXPECT_EQ(as_int(get(r, "d")), 4);
  r["c"] = 30;  // back at the end
  EXPECT_EQ(as_int(get(r, "c")), 30);
  r.erase("b");
  r.erase("d");
  EXPECT_EQ(as_int(get(r, "c")), 30);
  EXPECT_EQ(find(r, "d"), nullptr);

  // A copy answers with its own members.
  const Value copy = r;
  EXPECT_EQ(find(copy, "c"), &copy.at("c"));
  EXPECT_EQ(find(r, "c"), &r.at("c"));
}

TEST(ValueFind, ANewRecordInTheOldOnesPlaceAndKeysInOneBuffer) {
  for (int round = 0; round < 4; ++round) {
    // Freed and rebuilt each round, likely at the same address, in a new order.
    Value r = round % 2 ? Value{{"y", round}, {"x", -round}} : Value{{"x", -round}, {"z", 0}, {"y", round}};
    EXPECT_EQ(as_int(get(r, "x")), -round);
    EXPECT_EQ(as_int(get(r, "y")), round);
    EXPECT_EQ(has(r, "z"), round % 2 == 0);
  }
  Value units = Value::object();
  for (int uid = 10; uid < 20; ++uid) units[std::to_string(uid)] = uid;
  for (int pass = 0; pass < 2; ++pass)
    for (int uid = 10; uid < 20; ++uid) {
      const std::string key = std::to_string(uid);  // the same stack buffer each time
      ASSERT_NE(find(units, key), nullptr);
      EXPECT_EQ(as_int(*find(units, key)), uid);
    }
  EXPECT_EQ(find(units, "1"), nullptr);
  EXPECT_EQ(find(units, "100"), nullptr);
  EXPECT_EQ(find(Value::array(), "x"), nullptr);
}

TEST(ValueTextIs, AgreesWithComparingTheText) {
  const Value r = {{"s", "move"}, {"i", 5}, {"f", 2.5}, {"b", true}, {"n", nullptr}, {"o", Value::object()}};
  struct Case {
    const char* key;
    const char* text;
    const char* def;
  };
  for (const Case& c : {Case{"s", "move", ""}, Case{"s", "mov", ""}, Case{"i", "5", ""}, Case{"f", "2.5", ""},
                        Case{"b", "true", ""}, Case{"n", "", ""}, Case{"n", "x", "x"}, Case{"o", "tower", "tower"},
                        Case{"missing", "tower", "tower"}, Case{"missing", "", ""}, Case{"missing", "a", "b"}}) {
    SCOPED_TRACE(std::string(c.key) + " " + c.text);
    EXPECT_EQ(text_is(r, c.key, c.text, c.def), get_text(r, c.key, c.def) == c.text);
  }
  EXPECT_TRUE(text_is(Value(3), "s", "", ""));
}

// In place or not, the result is a copy: same keys in the same order, same
// number kinds.
TEST(ValueAssign, GivesACopyOfTheSource) {
  const Value cases[][2] = {
      {Value{{"a", 1}, {"b", "x"}}, Value{{"a", 2.5}, {"b", "longer than a short text"}}},
      {Value{{"a", 1}, {"b", 2}}, Value{{"b", 2}, {"a", 1}}},
      {Value{{"a", Value::array({1, 2})}}, Value{{"a", Value::array({1, 2, 3})}}},
      {Value{{"a", Value{{"x", 1.0}}}}, Value{{"a", Value{{"x", 1}}}}},
      {Value{{"a", 1}}, Value::array({1})},
      {Value(nullptr), Value{{"a", Value{{"b", nullptr}}}}},
  };
  for (const auto& [from, to] : cases) {
    Value dst = from;
    assign(dst, to);
    EXPECT_EQ(dst.dump(), to.dump());
    EXPECT_EQ(dst, to);
  }
  Value self = {{"a", 1}};
  assign(self, self);
  EXPECT_EQ(self.dump(), R"({"a":1})");
}

// Lists and records are compared and copied member by member without the
// library's general calls; each kind must still come out as the library has
// it (equal_value) or exactly (same_value, assign), number kinds and signs
// included.
TEST(ValueCompare, EachKindInsideListsAndRecords) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto is_nan = [](const Value& v) { return v.is_number_float() && std::isnan(v.get<double>()); };
  const Value leaves[] = {Value(1),        Value(1.0),     Value(-0.0),          Value(0.0), Value(0),
                          Value(uint64_t{1}), Value(nan),  Value(true),          Value(false),
                          Value(nullptr),  Value("x"),     Value("a longer text"), Value(2.5)};
  for (const Value& a : leaves) {
    for (const Value& b : leaves) {
      const Value in_lists[][2] = {{a, b},
                                   {Value::array({7, a, "k"}), Value::array({7, b, "k"})},
                                   {Value{{"k", a}, {"n", 1}}, Value{{"k", b}, {"n", 1}}},
                                   {Value{{"k", Value::array({a})}}, Value{{"k", Value::array({b})}}}};
      for (const auto& [x, y] : in_lists) {
        EXPECT_EQ(equal_value(x, y), x == y) << x.dump() << " / " << y.dump();
        EXPECT_EQ(same_value(x, y), x.dump() == y.dump() && a.type() == b.type() && !is_nan(a))
            << x.dump() << " / " << y.dump();
        Value copy = x;
        assign(copy, y);
        EXPECT_EQ(copy.dump(), y.dump());
        EXPECT_EQ(copy.type(), y.type());
        if (!is_nan(b)) {
          EXPECT_TRUE(same_value(copy, y)) << x.dump() << " -> " << y.dump();
        }
      }
    }
  }
  // Records with the same members in another order, or another size.
  EXPECT_FALSE(equal_value(Value{{"a", 1}, {"b", 2}}, Value{{"b", 2}, {"a", 1}}));
  EXPECT_FALSE(equal_value(Value::array({1, 2}), Value::array({1, 2, 3})));
  EXPECT_FALSE(same_value(Value{{"a", 1}}, Value{{"b", 1}}));
}

// One key read in records of different layouts in turn, including copies
// and keys of one to three bytes that differ in one place.
TEST(ValueFind, RecordsOfOtherLayoutsAndShortKeys) {
  const Value a = {{"ab", 1}, {"abc", 2}, {"x", 3}, {"uid", 4}};
  const Value b = {{"uid", 40}, {"x", 30}, {"ba", 10}, {"axc", 20}};
  const Value c = a;
  for (int pass = 0; pass < 3; ++pass) {
    for (const Value* r : {&a, &b, &c, &a}) {
      for (const char* key : {"uid", "x", "ab", "ba", "abc", "axc", "abd", "y", "a", "", "uidx"}) {
        SCOPED_TRACE(key);
        const auto& o = r->get_ref<const Value::object_t&>();
        const Value* searched = nullptr;
        for (const auto& [k, v] : o)
          if (k == key) searched = &v;
        EXPECT_EQ(find(*r, key), searched);
      }
    }
  }
}

// A key found missing is remembered until the record's keys change; every
// way a key can come back must make find search again.
TEST(ValueFind, AMissIsForgottenWhenTheKeyArrivesAnyWay) {
  using Map = Value::object_t;
  const Value with = {{"a", 1}, {"supply", 9}, {"c", 3}};
  struct Case {
    const char* name;
    void (*arrive)(Value& r, const Value& with);
  };
  const Case cases[] = {
      {"operator[]", [](Value& r, const Value&) { r["supply"] = 9; }},
      {"slot", [](Value& r, const Value&) { slot(r, "supply") = 9; }},
      {"emplace", [](Value& r, const Value&) { r.emplace("supply", 9); }},
      {"update", [](Value& r, const Value& w) { r.update(w); }},
      {"insert range", [](Value& r, const Value& w) { r.insert(w.begin(), w.end()); }},
      {"emplace_back", [](Value& r, const Value&) { r.get_ref<Map&>().emplace_back("supply", 9); }},
      {"push_back", [](Value& r, const Value&) { r.get_ref<Map&>().push_back({"supply", 9}); }},
      {"one out, one in", [](Value& r, const Value&) {
         r.erase("b");  // the same size after
         r["supply"] = 9;
       }},
      {"cleared and rebuilt", [](Value& r, const Value& w) {
         Map& m = r.get_ref<Map&>();
         m.clear();
         for (const auto& [k, v] : w.items()) m.emplace_back(k, v);
       }},
      {"map copied over", [](Value& r, const Value& w) { r.get_ref<Map&>() = w.get_ref<const Map&>(); }},
      {"map moved over", [](Value& r, const Value& w) {
         Value tmp = w;
         r.get_ref<Map&>() = std::move(tmp.get_ref<Map&>());
       }},
      {"maps swapped", [](Value& r, const Value& w) {
         Value tmp = w;
         swap(r.get_ref<Map&>(), tmp.get_ref<Map&>());
       }},
      {"record assigned", [](Value& r, const Value& w) { r = w; }},
      {"assign", [](Value& r, const Value& w) { assign(r, w); }},
  };
  // Each case asks with a key text of its own address, so that where an
  // earlier case found the key cannot answer for the remembered miss.
  std::vector<std::string> keys(std::size(cases), "supply");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string& key = keys[i];
    SCOPED_TRACE(c.name);
    Value r = {{"a", 1}, {"b", 2}, {"c", 3}};
    const Value& seen = r;
    for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(find(seen, key), nullptr);
    // A write to a member that is there keeps the keys and the miss.
    r["a"] = 10;
    slot(r, "c") = 30;
    EXPECT_EQ(find(seen, key), nullptr);
    c.arrive(r, with);
    EXPECT_EQ(as_int(get(seen, key)), 9);
  }

  // The other way round: a remembered miss of a key that is gone again.
  Value r = {{"a", 1}, {"supply", 9}};
  ASSERT_NE(find(r, "supply"), nullptr);
  r.erase("supply");
  EXPECT_EQ(find(r, "supply"), nullptr);
  r["supply"] = 1;
  EXPECT_NE(find(r, "supply"), nullptr);
}

TEST(ValueFind, AMissIsTiedToTheRecordAndTheKeyText) {
  // Freed and built again, likely in the same place, now with the key.
  for (int round = 0; round < 6; ++round) {
    const Value r = round % 2 ? Value{{"a", 1}, {"supply", round}} : Value{{"a", 1}, {"b", 2}};
    EXPECT_EQ(has(r, "supply"), round % 2 == 1);
  }
  // One key buffer holding texts that are there and are not.
  const Value r = {{"hp", 1}, {"x", 2}, {"a_key_longer_than_the_memory_holds", 3}};
  std::string key;
  for (const char* text : {"supply", "hp", "supply", "x", "y", "x", "a_key_longer_than_the_memory_holds",
                           "a_key_longer_than_the_memory_holdz", "a_key_longer_than_the_memory_holds"}) {
    SCOPED_TRACE(text);
    key.assign(text);
    const bool there = r.contains(key);
    EXPECT_EQ(find(r, key) != nullptr, there);
    EXPECT_EQ(find(r, key) != nullptr, there);
  }
}

// Stamps are drawn per thread from shared blocks: none repeats across
// threads, even past a block's end.
TEST(RecordMapStamp, NoStampRepeatsAcrossThreads) {
  constexpr size_t per_thread = record_detail::STAMP_BLOCK + 1000;
  std::vector<std::vector<uint64_t>> drawn(3);
  std::vector<std::thread> threads;
  for (auto& out : drawn)
    threads.emplace_back([&out] {
      out.reserve(per_thread);
      for (size_t i = 0; i < per_thread; ++i) out.push_back(record_detail::fresh_stamp());
    });
  for (auto& t : threads) t.join();
  std::vector<uint64_t> all;
  for (const auto& d : drawn) all.insert(all.end(), d.begin(), d.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(std::count(all.begin(), all.end(), uint64_t{0}), 0);
}

// find_near takes its hint only when the key is there, and moves it to
// where the key was found; a miss leaves it alone.
TEST(ValueFindNear, RightAndWrongHintsAbsentKeysAndNonObjects) {
  Value r = {{"phase", "walk"}, {"hp", 5}, {"uid", 7}};
  struct Case {
    size_t hint;
    const char* key;
    const Value* expect;
    size_t hint_after;
  };
  const Case cases[] = {
      {1, "hp", &r.at("hp"), 1},       // right hint
      {0, "uid", &r.at("uid"), 2},     // wrong hint
      {9, "phase", &r.at("phase"), 0}, // hint past the end
      {2, "mood", nullptr, 2},         // absent key
      {1, "h", nullptr, 1},            // a prefix is no match
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    size_t hint = c.hint;
    EXPECT_EQ(find_near(static_cast<const Value&>(r), hint, c.key), c.expect);
    EXPECT_EQ(hint, c.hint_after);
    hint = c.hint;
    EXPECT_EQ(find_near(r, hint, c.key), c.expect);
  }
  for (Value other : {Value(), Value::array({1, 2}), Value("hp"), Value(3)}) {
    size_t hint = 0;
    EXPECT_EQ(find_near(other, hint, "hp"), nullptr);
    EXPECT_EQ(hint, 0u);
  }
}

// The conversions every read goes through, kind by kind.
TEST(ValueConvert, EachKindAsIntRealAndBool) {
  struct Case {
    Value v;
    int64_t i;
    double r;
    bool b;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {Value(7), 7, 7.0, true},
      {Value(-3), -3, -3.0, true},
      {Value(0), 0, 0.0, false},
      {Value(2.9), 2, 2.9, true},
      {Value(-2.9), -2, -2.9, true},
      {Value(-0.0), 0, -0.0, false},
      {Value(1e300), INT64_MAX, 1e300, true},
      {Value(-1e300), INT64_MIN, -1e300, true},
      {Value(nan), 0, nan, true},
      {Value(uint64_t{18446744073709551615u}), INT64_MAX, 18446744073709551615.0, true},
      {Value(uint64_t{5}), 5, 5.0, true},
      {Value(uint64_t{0}), 0, 0.0, false},
      {Value(true), 1, 1.0, true},
      {Value(false), 0, 0.0, false},
      {Value("12.5abc"), 12, 12.5, false},
      {Value(nullptr), -9, -9.0, false},
      {Value::object(), -9, -9.0, false},
      {Value::array({1}), -9, -9.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.v.dump());
    EXPECT_EQ(as_int(c.v, -9), c.i);
    const double r = as_real(c.v, -9.0);
    if (std::isnan(c.r)) {
      EXPECT_TRUE(std::isnan(r));
    } else {
      EXPECT_EQ(r, c.r);
      EXPECT_EQ(std::signbit(r), std::signbit(c.r));
    }
    EXPECT_EQ(as_bool(c.v), c.b);
    const Value record = {{"k", c.v}};
    EXPECT_EQ(get_int(record, "k", -9), c.i);
    EXPECT_EQ(get_bool(record, "k"), c.b);
  }
  EXPECT_TRUE(as_bool(Value("x"), true));  // texts give the default
  EXPECT_EQ(get_int(Value::object(), "k", -9), -9);
  EXPECT_EQ(get_real(Value(3), "k", 1.5), 1.5);
}

// Dropping the oldest items by swaps leaves what erase leaves.
TEST(ValueDropFront, LeavesWhatEraseLeaves) {
  Value list = Value::array();
  for (int i = 0; i < 6; ++i) list.push_back({{"time", i * 0.5}, {"text", "第" + std::to_string(i) + "行"}, {"uid", i}});
  list.push_back("tail");
  list.push_back(Value::array({1, 2.0}));
  for (size_t n : {size_t{0}, size_t{1}, size_t{3}, list.size() - 1, list.size(), list.size() + 4}) {
    Value expected = list;
    expected.erase(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(std::min(n, expected.size())));
    Value got = list;
    drop_front(got, n);
    EXPECT_TRUE(same_value(got, expected)) << "n = " << n << ": " << got.dump();
  }
  Value record = {{"a", 1}};
  drop_front(record, 1);
  EXPECT_TRUE(same_value(record, Value{{"a", 1}}));
}

}  // namespace
}  // namespace tovel
