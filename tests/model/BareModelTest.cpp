// The model on its own, with no rule module linked: a new game's records,
// the change protocol and a save through the real check. What the modules
// add to each step is tested with the world (tests/world).
#include <fstream>
#include <initializer_list>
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

// member_index remembers where it last found a uid; after any roster change,
// and with another model asking in between, it answers as a search would.
TEST(BareModel, MemberIndexFollowsRosterChanges) {
  Bare a;
  Bare b;
  auto searched = [](const RuntimeState& m, int64_t uid) -> int64_t {
    for (size_t i = 0; i < m.members.size(); ++i)
      if (as_int(get(m.members[i], "uid")) == uid) return static_cast<int64_t>(i);
    return -1;
  };
  auto roster = [](RuntimeState& m, std::initializer_list<int64_t> uids) {
    m.members = Value::array();
    for (int64_t uid : uids) m.members.push_back({{"name", "x"}, {"uid", uid}});
  };
  roster(*a.m, {3, 7, 11, 75});
  roster(*b.m, {75, 11});
  auto expect_all = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const RuntimeState* m : {a.m.get(), b.m.get()})
      for (int64_t uid : {3, 7, 11, 75, 139, 0, -1}) EXPECT_EQ(m->member_index(uid), searched(*m, uid)) << uid;
  };
  expect_all("start");
  RuntimeState& m = *a.m;
  m.members.erase(m.members.begin());  // everyone moves up a place
  expect_all("after an erase");
  m.members.insert(m.members.begin(), Value{{"uid", 139}});  // 139 shares 75's guess
  expect_all("after an insert at the front");
  m.members[2]["uid"] = 3;  // a uid rewritten in place
  expect_all("after a uid changed");
  m.members[1]["uid"] = "139";  // read as a number, like every other read
  m.members[0]["uid"] = 1.5;
  expect_all("after odd uid kinds");
  m.members = Value::array();
  expect_all("with no members");
  m.members = nullptr;
  EXPECT_EQ(m.member_index(3), -1);
}

}  // namespace
}  // namespace tovel
