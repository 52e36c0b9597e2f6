// The gold shop on the real main scene: the navigation bar's shop entry
// generates the goods once, and the save the closed window leaves holds
// them for the next start.
#include <gtest/gtest.h>

#include "InputSupport.hpp"
#include "base/Json.hpp"
#include "heroes/Commerce.hpp"

namespace tovel {
namespace {

using test::ShellRig;

// "保存_商品表_Table" as the save file in the per-user folder holds it.
Value saved_goods(ShellRig& rig) {
  auto envelope = json::parse(test::read_text(rig.user.path() / "saves/tovel_v1.json"));
  if (!envelope) return Value();
  auto payload = json::parse(get_text(*envelope, "payload_json"));
  if (!payload) return Value();
  return get(get(*payload, "saved"), "保存_商品表_Table");
}

int64_t generations(const RuntimeState& m) {
  int64_t n = 0;
  for (const Value& e : m.events)
    if (get_text(e, "event") == "shop_generate") ++n;
  return n;
}

TEST(ShopScene, TheShopTabGeneratesOnceAndTheClosedGameKeepsTheGoods) {
  ShellRig rig;
  MainScene& s = test::camp(rig);
  test::click(rig, "nav_3");
  ASSERT_EQ(s.screen, "shop");
  EXPECT_EQ(generations(*s.model), 1);
  test::click(rig, "nav_0");
  test::click(rig, "nav_3");
  ASSERT_EQ(s.screen, "shop");
  EXPECT_EQ(generations(*s.model), 1) << "opening again keeps the goods";
  const Value goods = s.model->saved_table("保存_商品表_Table");
  ASSERT_FALSE(goods.empty());
  const Value shop = s.model->progression["shop"];

  s.handle_lifecycle(Lifecycle::CloseRequest);
  ASSERT_EQ(rig.quits, 1);
  EXPECT_EQ(saved_goods(rig), goods);

  // The next start opens the same shop without drawing it again.
  MainScene& again = test::camp(rig);
  EXPECT_EQ(again.model->progression["shop"]["rows"], shop["rows"]);
  const int64_t before = generations(*again.model);
  test::click(rig, "nav_3");
  ASSERT_EQ(again.screen, "shop");
  EXPECT_EQ(generations(*again.model), before);
  EXPECT_EQ(again.model->saved_table("保存_商品表_Table"), goods);
}

}  // namespace
}  // namespace tovel
