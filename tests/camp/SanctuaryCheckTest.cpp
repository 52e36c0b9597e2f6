/*
 * Tests the validators for two stored records, the sanctuary wish and the auxiliary effects. The
 * case tables start from a record that passes, change one or a few fields and check the verdict,
 * so a refusal can be traced to the rule its case names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/AuxiliaryEffects.hpp"
#include "camp/Sanctuary.hpp"

namespace tovel {
namespace {

// A wish costs the material's value times 3, so row 101 costs 10 × 3 = 30. Escrow takes 2 items at
// most and a wish needs 5 victories.
const Value RULES = Value::parse(R"({"materials":{"101":{"stage":1,"value":10},"102":{"stage":1,"value":20},
  "103":{"stage":2,"value":40}},"wish_price_multiplier":3,"escrow_limit":2,"wish_victories":5})");

// Escrow ids are one less than the row they stand for: id 101 is row 102, worth 20, so the two
// items pay 40.
Value wish() {
  // Wishing for row 101 (price 30) with 40 paid in stage-1 materials.
  return Value::parse(R"({"version":1,"known":[101,102,103],"target":101,
    "escrow":[{"id":101,"iid":4},{"id":101,"iid":5}],"wins":2,"run":7,"last_win":"7:tower:12"})");
}

TEST(SanctuaryCheck, WishRecords) {
  std::string eighty;
  // This character takes three bytes in UTF-8, so 80 of them are 240 bytes; the limit on last_win
  // therefore counts characters.
  for (int i = 0; i < 80; ++i) eighty += "胜";
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, Value>> edits;
    bool valid;
  };
  // Three items of id 100 would pay exactly 30, so that case fails on the number of items alone.
  // Id 102 is row 103, which is stage 2. Wins need a paid wish: with 10 of 30 paid, 2 wins are
  // refused and 0 accepted.
  std::vector<Case> cases = {
      {"as stored", {}, true},
      {"eighth key", {{"extra", 0}}, false},
      {"version 2", {{"version", 2}}, false},
      {"negative run", {{"run", -1}}, false},
      {"run 1.5", {{"run", 1.5}}, false},
      {"run past the counter limit", {{"run", 9007199254740991}}, false},
      {"unknown material known", {{"known", Value::parse("[101,104]")}}, false},
      {"material known twice", {{"known", Value::parse("[101,101]")}}, false},
      {"target not known", {{"known", Value::parse("[102]")}}, false},
      {"escrow over the limit", {{"escrow", Value::parse(R"([{"id":100},{"id":100},{"id":100}])")}}, false},
      {"escrow of another stage", {{"escrow", Value::parse(R"([{"id":102}])")}}, false},
      {"underpaid with wins", {{"escrow", Value::parse(R"([{"id":100}])")}}, false},
      {"underpaid without wins", {{"escrow", Value::parse(R"([{"id":100}])")}, {"wins", 0}}, true},
      {"wins above the victories", {{"wins", 6}}, false},
      {"last win of 80 characters", {{"last_win", eighty}}, true},
      {"last win of 81 characters", {{"last_win", eighty + "x"}}, false},
      {"no wish with wins", {{"target", 0}, {"escrow", Value::array()}, {"wins", 1}}, false},
      {"no wish", {{"target", 0}, {"escrow", Value::array()}, {"wins", 0}}, true},
      {"no wish with escrow", {{"target", 0}, {"wins", 0}}, false},
  };
  for (const auto& c : cases) {
    Value s = wish();
    for (const auto& [key, value] : c.edits) s[key] = value;
    EXPECT_EQ(Sanctuary::valid(s, RULES), c.valid) << c.what;
  }
  EXPECT_FALSE(Sanctuary::valid(Value::array(), RULES));
}

TEST(AuxiliaryEffectsCheck, Effects) {
  const Value contract = Value::parse(R"({"actors":{"80":{"name":"level_up","auxiliary":{"rise_min":40,"rise_max":60}},
    "82":{"name":"sleep","auxiliary":{"rise_min":20,"rise_max":30}},"81":{"name":"other"}}})");
  // The second effect is born 0.0000005 after the clock and still passes, while 10.01 in the cases
  // below is refused: a tiny rounding difference is tolerated.
  auto effects = [] {
    return Value::parse(R"({"clock":10.0,"next_id":3,"objects":[
      {"id":1,"actor":80,"owner":2,"kind":"burst","facing":1,"origin_x":1,"origin_y":2,"age":0,"rise":40,"born_at":9.5},
      {"id":2,"actor":82,"owner":2,"kind":"burst","facing":1,"origin_x":1,"origin_y":2,"age":0,"rise":30,"born_at":10.0000005}]})");
  };
  struct Case {
    const char* what;
    const char* key;
    const char* value;
    bool valid;
  };
  // Ids must be unique and below next_id, which is 3. Actor 81 is in the contract but has no
  // auxiliary entry, and actor 82 must rise between 20 and 30, so 19 fails.
  std::vector<Case> cases = {
      {"as stored", "id", "2", true},
      {"age other than 0", "age", "0.1", false},
      {"facing -1", "facing", "-1", false},
      {"actor 81", "actor", "81", false},
      {"rise below the range", "rise", "19", false},
      {"born after the clock", "born_at", "10.01", false},
      {"id at next id", "id", "3", false},
      {"id twice", "id", "1", false},
      {"kind projectile", "kind", "\"projectile\"", false},
      {"owner 0", "owner", "0", false},
      {"id 1.5", "id", "1.5", false},
  };
  for (const auto& c : cases) {
    Value e = effects();
    e["objects"][1][c.key] = Value::parse(c.value);
    EXPECT_EQ(AuxiliaryEffects::valid(e, contract), c.valid) << c.what;
  }
  // An empty object stands for no effects, but once the keys are present a next_id of 0 is refused
  // even with an empty list.
  EXPECT_TRUE(AuxiliaryEffects::valid(Value::object(), contract));
  EXPECT_FALSE(AuxiliaryEffects::valid(Value::parse(R"({"clock":0,"next_id":0,"objects":[]})"), contract));
  EXPECT_FALSE(AuxiliaryEffects::valid(Value::array(), contract));
}

}  // namespace
}  // namespace tovel
