#include "base/Value.hpp"

#include <string>

#include <gtest/gtest.h>

namespace tovel {
namespace {

// find remembers where it last met a key; whatever happens to the record in
// between, it must answer as a fresh search would.
TEST(ValueFind, AnswersAsASearchAfterTheRecordChanges) {
  Value r = {{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
  ASSERT_EQ(as_int(get(r, "c")), 3);
  r.erase("a");  // "c" moves up a place
  EXPECT_EQ(as_int(get(r, "c")), 3);
  EXPECT_EQ(as_int(get(r, "d")), 4);
  r.erase("c");
  EXPECT_EQ(find(r, "c"), nullptr);
  EXPECT_EQ(as_int(get(r, "d")), 4);
  r["c"] = 30;  // back at the end
  EXPECT_EQ(as_int(get(r, "c")), 30);
  r.erase("b");
  r.erase("d");
  EXPECT_EQ(as_int(get(r, "c")), 30);
  EXPECT_EQ(find(r, "d"), nullptr);

  // A copy answers with its own members.
  const Value copy = r;
  EXPECT_EQ(find(copy, "c"), &copy.at("c"));
  EXPECT_EQ(find(r, "c"), &r.at("c"));
}

TEST(ValueFind, ANewRecordInTheOldOnesPlaceAndKeysInOneBuffer) {
  for (int round = 0; round < 4; ++round) {
    // Freed and rebuilt each round, likely at the same address, in a new order.
    Value r = round % 2 ? Value{{"y", round}, {"x", -round}} : Value{{"x", -round}, {"z", 0}, {"y", round}};
    EXPECT_EQ(as_int(get(r, "x")), -round);
    EXPECT_EQ(as_int(get(r, "y")), round);
    EXPECT_EQ(has(r, "z"), round % 2 == 0);
  }
  Value units = Value::object();
  for (int uid = 10; uid < 20; ++uid) units[std::to_string(uid)] = uid;
  for (int pass = 0; pass < 2; ++pass)
    for (int uid = 10; uid < 20; ++uid) {
      const std::string key = std::to_string(uid);  // the same stack buffer each time
      ASSERT_NE(find(units, key), nullptr);
      EXPECT_EQ(as_int(*find(units, key)), uid);
    }
  EXPECT_EQ(find(units, "1"), nullptr);
  EXPECT_EQ(find(units, "100"), nullptr);
  EXPECT_EQ(find(Value::array(), "x"), nullptr);
}

}  // namespace
}  // namespace tovel
