#pragma once
// A model over the shipped data with a small party, for the run's rules.
#include "heroes/Gear.hpp"
#include "heroes/HeroesFixture.hpp"

namespace tovel::test {

struct RunFixture : Heroes {
  // A party of two warriors and a teacher, saved once so nothing is pending.
  RuntimeState& party() {
    RuntimeState& s = m();
    add(1, 1);
    add(2, 101);
    add(1, 2);
    s.checkpoint();
    return s;
  }
  // A loot item that the save accepts.
  Value loot_item(int64_t row = 10) {
    Value item = Gear::item(m(), row, "tower");
    Gear::assign_identity(m(), item);
    return item;
  }
};

}  // namespace tovel::test
