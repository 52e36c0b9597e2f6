#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camp/AuxiliaryEffects.hpp"
#include "camp/TrainingActions.hpp"
#include "camp/TrainingFixture.hpp"

namespace tovel {
namespace {

using test::Floor;

TEST(TrainingProbe, Roster) {
  Floor f;
  RuntimeState& m = f.m();
  for (const Value& v : m.members) std::printf("%lld kind %lld role %lld\n", (long long)get_int(v, "uid"), (long long)get_int(v, "kind"), (long long)get_int(v, "role"));
  f.party(2, 2);
  ASSERT_TRUE(Growth::start(m)) << m.last_error;
  EXPECT_TRUE(f.saveable());
  for (int i = 0; i < 6000; ++i) Growth::tick(m, 0.1);
  EXPECT_TRUE(f.saveable());
  std::printf("%s\n", get(m.training, "report").dump(1).substr(0, 3000).c_str());
  std::printf("%s\n", get(m.training, "log").dump(1).substr(0, 3000).c_str());
}

}  // namespace
}  // namespace tovel
