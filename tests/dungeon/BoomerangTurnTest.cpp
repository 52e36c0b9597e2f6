#include <gtest/gtest.h>

#include "dungeon/StrikePresentation.hpp"
#include "dungeon/VisualFixture.hpp"

namespace tovel::test {
namespace {

// A boomerang turning for home gains "return_x"; with its record full, that
// key moves every text of the record, its kind included, and the step must
// still treat it as the projectile it is (the address sanitizer build sees
// a read of the old place).
TEST(BoomerangTurn, AShotWhoseRecordGrowsOnTurningStillFollowsItsEnemy) {
  FakeHost h;
  h.run["monster"] = {{"id", 1}, {"uid", 4}, {"x", 700.0}, {"y", 635.0}, {"age", 9.0}, {"hp", 50.0},
                      {"rewarded", false}, {"hurt", 0.0}};
  h.run["units"]["8"] = {{"uid", 8}, {"x", 400.0}, {"y", 634.0}, {"phase", "attack"}, {"pose_age", 0.0}};
  VisualObjects::prepare(h);
  Value& shot = VisualObjects::spawn(h, 251, 300, 770, 8, 4, 1, "projectile");
  shot["aim_x"] = 610.0;
  shot["age"] = 1.0;
  shot.get_ref<Value::object_t&>().shrink_to_fit();

  StrikePresentation::step(h, 0.02);
  const Value& o = h.objects()[0];
  EXPECT_DOUBLE_EQ(get_real(o, "return_x"), 610.0);  // the aim it turned at
  EXPECT_DOUBLE_EQ(get_real(o, "aim_x"), 710.0);     // and still following the enemy
}

}  // namespace
}  // namespace tovel::test
