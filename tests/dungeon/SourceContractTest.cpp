/*
 * Checks the dungeon source contract in three stages: the shipped file passes its rule check and a
 * copy damaged in one spot is refused, the parsed form holds the values the rules read, and the
 * pictures and sounds it names can be found. The tests share one set of shipped tables, so damage
 * goes into copies only. A failed rule is recognised by words from its message, which ties these
 * tests to the wording of the check.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "dungeon/SourceContract.hpp"
#include "heroes/HeroesFixture.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {
namespace {

// Matches by substring in the faults found, so a damaged contract may report further faults beside
// the expected one and still pass.
bool mentions(const DataCheck::Faults& faults, const std::string& words) {
  for (const DataCheck::Fault& f : faults)
    if (f.what.find(words) != std::string::npos) return true;
  return false;
}

TEST(SourceContract, ShippedContractPassesAndEachRuleRefusesADamagedOne) {
  const Value& shipped = shipped_tables().file(DungeonSource::FILE);
  const DataCheck::Faults clean = DungeonSource::check(shipped);
  // Lists the faults of the shipped file by their own text, without stopping the test, so the
  // damage cases below still run.
  for (const DataCheck::Fault& f : clean) ADD_FAILURE() << f.text();
  struct Case {
    const char* words;
    // Edits its argument in place; assigning to a key that is absent adds it, which is how actor
    // 150 comes to exist as a twin of 109.
    std::function<void(Value&)> damage;
  } cases[] = {
      {"hazard actors are 106 to 109", [](Value& c) { c["actors"]["150"] = c["actors"]["109"]; }},
      {"attack_spawns actor 90 is out of range",
       [](Value& c) { c["actors"]["128"]["npc_motion"]["attack_spawns"]["flipped"]["actor"] = 90; }},
      {"blade_window must be 0 to 5 s", [](Value& c) { c["rules"]["timers"]["blade_window"]["seconds"] = 6; }},
      {"rock_window must be 0 to 5 s", [](Value& c) { c["rules"]["timers"]["rock_window"]["seconds"] = 5.5; }},
      {"spike_wait: divisor must be above 0", [](Value& c) { c["rules"]["spike_wait"]["divisor"] = 0; }},
      {"rock_wait: low must not exceed high", [](Value& c) { c["rules"]["rock_wait"]["low"] = 50; }},
      {"width and height must be above 0", [](Value& c) { c["actors"]["107"]["width"] = 0; }},
      {"fps above 0", [](Value& c) { c["actors"]["141"]["animations"][0]["fps"] = 0; }},
      {"shake must be 1, 2, 4 or 5", [](Value& c) { c["rules"]["landings"]["109"]["shake"] = 3; }},
      {"cleanup 140: min_x must be below max_x", [](Value& c) { c["rules"]["cleanup"]["140"]["min_x"] = 1700; }},
      {"cleanup 106 is missing", [](Value& c) { c["rules"]["cleanup"].erase("106"); }},
      {"actor 140 is missing", [](Value& c) { c["actors"].erase("140"); }},
      {"clip \"attack\" names a missing animation",
       [](Value& c) { c["actors"]["134"]["npc_motion"]["clips"]["attack"] = 9; }},
      {"stone, blade, rock and blade_spacing timers must be above 0",
       [](Value& c) { c["rules"]["timers"]["blade_spacing"]["seconds"] = 0; }},
  };
  for (const Case& k : cases) {
    // A fresh copy for each case keeps one damage from hiding or causing the fault of the next.
    Value damaged = shipped;
    k.damage(damaged);
    EXPECT_TRUE(mentions(DungeonSource::check(damaged), k.words)) << k.words;
  }
  // A root of the wrong type must come back as a fault, not as a failed lookup by key.
  EXPECT_TRUE(mentions(DungeonSource::check(Value::array()), "not an object"));
}

TEST(SourceContract, TheParsedContractKeepsWhatTheRulesRead) {
  const SourceContract& c = DungeonSource::contract(shipped_tables());
  const SourceActor* archer = c.find(138);
  // The assertion after this ends the test on a null result, before the pointer is read.
  ASSERT_NE(archer, nullptr);
  EXPECT_TRUE(archer->motion.present);
  EXPECT_EQ(archer->motion.unflipped.actor, 140);
  EXPECT_TRUE(c.behind_ground.count(107));
  EXPECT_LE(c.blade_window, 5);
  EXPECT_GT(c.spike_wait.divisor, 0);
  EXPECT_EQ(&c, &DungeonSource::contract(shipped_tables()));  // parsed once
}

TEST(SourceContract, EveryPictureIsDrawnAndEverySoundIsInTheAudioSet) {
  const SourceContract& c = DungeonSource::contract(shipped_tables());
  // Sets, because several actors may share a frame or a sound and each name needs only one lookup.
  std::set<std::string> keys, nodes;
  for (const auto& [id, a] : c.actors) {
    if (!a.image.empty()) keys.insert(a.image);
    for (const SourceClip& clip : a.animations) keys.insert(clip.frames.begin(), clip.frames.end());
    if (!a.motion.sound_source.empty()) nodes.insert(a.motion.sound_source);
  }
  for (const auto& [id, l] : c.landings)
    if (!l.sound_source.empty()) nodes.insert(l.sound_source);
  std::vector<std::string> missing;
  for (const std::string& k : keys)
    if (!std::filesystem::exists(assets_dir() / "images" / (k + ".png"))) missing.push_back(k);
  // GoogleTest builds the message only when the expectation fails, so front() is not taken from an
  // empty list.
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first: " << missing.front();
  std::ifstream in(data_dir() / "audio_contract.json");
  // With exceptions turned off, unreadable text gives a discarded value instead of a throw, and
  // the test goes on to its own assertion.
  const Value file = Value::parse(in, nullptr, false);
  const Value& audio = get_object(file, "nodes");
  // Stops here with one failure when no nodes were read, where the loop would report every sound
  // as absent.
  ASSERT_FALSE(audio.empty());
  for (const std::string& n : nodes) EXPECT_TRUE(has(audio, n)) << n;
}

}  // namespace
}  // namespace tovel::test
