#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dungeon/RoleActorParameters.hpp"
#include "dungeon/RunFixture.hpp"

namespace tovel::test {
namespace {

std::vector<std::string> speed_keys(const RuntimeState& s) {
  std::vector<std::string> out;
  for (const auto& [key, v] : get_object(s.role_actor_parameters, "values").items()) out.push_back(key);
  return out;
}

// Speeds kept for keys that name no warrior any more are dropped, whatever
// the reason: no member prints that uid, the first member with it is no
// warrior, or the key is not a uid's plain digits.
TEST(RoleActorReconcile, DropsSpeedsThatNameNoWarrior) {
  RunFixture t;
  RuntimeState& s = t.party();
  ASSERT_TRUE(RoleActorParameters::set_visible(s, true));
  const std::vector<std::string> warriors = speed_keys(s);
  ASSERT_GE(warriors.size(), 2u);

  Value& values = s.role_actor_parameters["values"];
  const Value kept = values[warriors[0]];
  values["987654"] = kept;
  values["0" + warriors[0]] = kept;
  for (Value& mb : s.members)
    if (std::to_string(get_int(mb, "uid")) == warriors[1]) mb["kind"] = 2;

  EXPECT_TRUE(RoleActorParameters::reconcile(s));
  std::vector<std::string> expected = warriors;
  expected.erase(expected.begin() + 1);
  EXPECT_EQ(speed_keys(s), expected);
  EXPECT_EQ(get(get(s.role_actor_parameters, "values"), warriors[0]), kept);
  EXPECT_FALSE(RoleActorParameters::reconcile(s));
}

}  // namespace
}  // namespace tovel::test
