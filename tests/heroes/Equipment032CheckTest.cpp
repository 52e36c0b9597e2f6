/*
 * Checks which gear roll and star roll records Equipment032 accepts. Each gear case takes one
 * valid roll, changes a single key and asks valid() for a verdict, so a wrong answer points at
 * that key's rule. Star rolls go to valid_stars() as whole JSON lists. No game state is built, as
 * both checks work on the record alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heroes/Equipment032.hpp"

namespace tovel {
namespace {

// A valid roll near its limits: enhance 20 and failures 2 pass, while 21 and 3 are refused below.
// The text "80" in base is deliberate, since a base entry may be numeric text although rank may
// not.
Value roll() {
  return Value::parse(R"({"version":1,"rank":3,"source":"elite","rarity":3,"quality":20,
    "base":[120,100,"80",0,0,0,0,0,0,0,0,0],"affixes":[[6,30],[7,12.5]],"enhance":20,"failures":2,"enchant":[]})");
}

TEST(Equipment032Check, GearRolls) {
  struct Case {
    const char* what;
    const char* key;
    const char* value;  // JSON; nullptr removes the key
    bool valid;
  };
  std::vector<Case> cases = {
      {"as stored", "version", "1", true},
      {"version 2", "version", "2", false},
      {"rarity 4", "rarity", "4", false},
      {"rank 0", "rank", "0", false},
      {"rank 11.9 counts as 11", "rank", "11.9", true},
      {"rank as text", "rank", "\"3\"", false},
      {"source preview", "source", "\"preview\"", false},
      {"unknown source", "source", "\"gift\"", false},
      {"quality 25 at rarity 3", "quality", "25", false},
      {"enhance 21", "enhance", "21", false},
      {"failures 3", "failures", "3", false},
      {"base of 11", "base", "[0,0,0,0,0,0,0,0,0,0,0]", false},
      {"enchant of 12", "enchant", "[0,0,0,0,0,0,0,0,0,0,0,1.5]", true},
      {"enchant of 3", "enchant", "[0,0,0]", false},
      {"repeated affix cell", "affixes", "[[6,30],[6,12]]", false},
      {"affix cell 12", "affixes", "[[12,30]]", false},
      {"affix of amount 0", "affixes", "[[6,0]]", false},
      {"three affixes at rarity 3", "affixes", "[[2,1],[6,1],[7,1]]", false},
      {"no affixes", "affixes", nullptr, false},
  };
  for (const auto& c : cases) {
    // A fresh roll for each case keeps one case's change from hiding the fault of the next.
    Value g = roll();
    if (c.value)
      g[c.key] = Value::parse(c.value);
    else
      g.erase(c.key);
    EXPECT_EQ(Equipment032::valid(g), c.valid) << c.what;
  }
  // A rarity-2 roll holds at most one affix; rarity 1 none, and its quality band is 5..10.
  Value g = roll();
  // The two affixes left from roll() are one too many for rarity 2, so this fails until the list
  // is cut to one.
  g["rarity"] = 2;
  g["quality"] = 12;
  EXPECT_FALSE(Equipment032::valid(g));
  g["affixes"] = Value::parse("[[6,30]]");
  EXPECT_TRUE(Equipment032::valid(g));
  // With the affixes emptied, quality 11 is the one fault left, just past the band's end.
  g["rarity"] = 1;
  g["quality"] = 11;
  g["affixes"] = Value::array();
  EXPECT_FALSE(Equipment032::valid(g));
  EXPECT_FALSE(Equipment032::valid(Value::array()));
}

TEST(Equipment032Check, StarRolls) {
  struct Case {
    const char* rolls;
    bool valid;
  };
  // An entry is a [cell, amount] pair. The cell may be written 3.0 but not 3.5 or as text, and an
  // amount of 0 is refused.
  std::vector<Case> cases = {
      {"[]", true},
      {"[[3,1.5],[6,800],[7,300],[8,0.05],[9,2.0]]", true},
      {"[[3.0,1.5]]", true},
      {"[[2,1.5]]", false},
      {"[[3.5,1.5]]", false},
      {"[[\"3\",1.5]]", false},
      {"[[3,0]]", false},
      {"[[3,1,2]]", false},
      {"[[3,1],[3,1],[3,1],[3,1],[3,1],[3,1],[3,1],[3,1],[3,1],[3,1],[3,1]]", false},
      {"{}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Equipment032::valid_stars(Value::parse(c.rolls)), c.valid) << c.rolls;
}

}  // namespace
}  // namespace tovel
