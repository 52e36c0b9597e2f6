// A snapshot's copy brought up to date in place must end as the very record
// it follows, whatever was written to that record and however.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/Value.hpp"

namespace tovel {
namespace {

// A worn item, a member and a run record in the shapes a battle step copies.
Value sample() {
  Value raw = Value::array();
  for (int i = 0; i < 14; ++i) raw.push_back(i);
  Value item = {{"id", 4}, {"name", "铁剑"}, {"raw", raw}, {"iid", 309}, {"enchanted", true}};
  Value member = {{"uid", 1}, {"raw", Value::array({"阿青", 1u, 2u, 1000000000000.0, "375,688"})}, {"hp", 520.0}};
  Value units = {{"1", {{"hp", 400.0}, {"x", 301.0}, {"phase", "move"}, {"target", nullptr}}}};
  return {{"equipped", {{"1", Value::array({item, nullptr})}}},
          {"members", Value::array({member})},
          {"run", {{"state", "running"}, {"floor", 3}, {"units", units}, {"numbers", Value::array()}}}};
}

// Same kinds all the way down, key order included (== would let 1 equal
// 1.0, and dump() prints 1 and 1u alike).
void expect_same(const Value& a, const Value& b, const std::string& name) {
  EXPECT_TRUE(same_value(a, b)) << name << "\n" << a.dump() << "\n" << b.dump();
  EXPECT_EQ(a.dump(), b.dump()) << name;
}

TEST(ValueAssign, EveryKindOfWriteIsCarriedOver) {
  using Write = std::function<void(Value&)>;
  const std::vector<std::pair<const char*, Write>> writes = {
      {"nothing", [](Value&) {}},
      {"a whole number", [](Value& v) { v["equipped"]["1"][0]["raw"][1] = 49; }},
      {"a whole number turns real", [](Value& v) { v["run"]["floor"] = 3.0; }},
      {"a real turns whole", [](Value& v) { v["members"][0]["hp"] = 520; }},
      {"unsigned and signed of one value", [](Value& v) { v["members"][0]["raw"][1] = 1; }},
      {"zero changes sign", [](Value& v) { v["run"]["units"]["1"]["x"] = -0.0; }},
      {"a real moves by its last bit",
       [](Value& v) { v["run"]["units"]["1"]["hp"] = std::nextafter(400.0, 500.0); }},
      {"a truth value flips", [](Value& v) { v["equipped"]["1"][0]["enchanted"] = false; }},
      {"a text of the same length", [](Value& v) { v["run"]["units"]["1"]["phase"] = "fled"; }},
      {"a text in the raw cells", [](Value& v) { v["members"][0]["raw"][0] = "阿红"; }},
      {"null becomes a number", [](Value& v) { v["run"]["units"]["1"]["target"] = 2; }},
      {"a slot filled", [](Value& v) { v["equipped"]["1"][1] = get(v["equipped"]["1"], 0); }},
      {"a slot emptied", [](Value& v) { v["equipped"]["1"][0] = nullptr; }},
      {"a list grows and shrinks",
       [](Value& v) {
         v["run"]["numbers"].push_back({{"age", 0.1}});
         v["members"][0]["raw"].erase(4);
       }},
      {"a key renamed to one of the same length",
       [](Value& v) {
         Value& unit = v["run"]["units"]["1"];
         unit.erase("x");
         unit["y"] = 301.0;
       }},
      {"keys swap places",
       [](Value& v) {
         Value& run = v["run"];
         Value floor = get(run, "floor");
         run.erase("floor");
         run["floor"] = floor;
       }},
      {"a record becomes a list", [](Value& v) { v["run"]["units"] = Value::array({1, "two"}); }},
      {"a whole record replaced", [](Value& v) { v["members"] = Value::object(); }},
  };
  for (const auto& [name, write] : writes) {
    Value live = sample();
    Value copy = live;
    write(live);
    assign(copy, live);
    expect_same(copy, live, name);
    // And back: a copy brought up to date a second time follows again.
    Value again = sample();
    assign(copy, again);
    expect_same(copy, again, std::string(name) + ", undone");
  }
}

}  // namespace
}  // namespace tovel
