// The model on its own, with no rule module linked: a new game's records,
// the change protocol and a save through the real check. What the modules
// add to each step is tested with the world (tests/world).
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveCheckFixture.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

Value fixture_json(const std::string& name) {
  std::ifstream in(test::fixture("model/" + name));
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = json::parse(text.str());
  EXPECT_TRUE(parsed.has_value()) << name;
  return parsed ? *parsed : Value::object();
}

struct Bare {
  FakeClock clock;
  MemoryFiles files;
  MemorySaveBackend* slot = nullptr;
  std::unique_ptr<RuntimeState> m;
  Bare() {
    const Value rules = fixture_json("rules.json");
    auto backend = test::checked_slot(rules);
    slot = backend.get();
    m = std::make_unique<RuntimeState>(DataTables::from_values(fixture_json("tables.json"), rules),
                                       std::move(backend), clock, files);
    m->new_game();
  }
};

TEST(BareModel, ChangesCommitAndRollBackWithoutAnyObserver) {
  Bare b;
  RuntimeState& m = *b.m;
  EXPECT_EQ(m.model_rules(), nullptr);
  const Value before = m.snapshot();
  m.gold = 120;
  ASSERT_TRUE(m.commit(before, "audio", {{"enabled", true}}));
  ASSERT_EQ(m.events.size(), 1u);
  EXPECT_EQ(get_text(m.events[0], "event"), "audio");
  EXPECT_EQ(get_real(m.events[0], "gold_after"), 120);
  EXPECT_TRUE(m.checkpoint_pending);

  // A snapshot taken back gives the same snapshot.
  const Value now = m.snapshot();
  m.gold = 5;
  ASSERT_TRUE(m.apply(now));
  EXPECT_EQ(m.snapshot(), now);

  // A read-only model refuses and keeps what it had.
  m.read_only = true;
  const Value again = m.snapshot();
  m.gold = 999;
  EXPECT_FALSE(m.commit(again, "audio"));
  EXPECT_EQ(m.gold, 120);
}

TEST(BareModel, APayloadThatDoesNotParseChangesNothing) {
  Bare b;
  RuntimeState& m = *b.m;
  m.gold = 77;
  Value broken = m.snapshot();
  broken["rng_state"] = "not a number";
  std::string why;
  EXPECT_FALSE(m.apply(broken, &why));
  EXPECT_EQ(why, "rng_state does not parse");
  EXPECT_EQ(m.gold, 77);
}

}  // namespace
}  // namespace tovel
