#include "heroes/Commerce.hpp"

#include "heroes/Progression.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Commerce {

void initialize(RuntimeState& m) {
  Progression::initialize(m);
  if (has(m.progression, "shop") && get(m.progression, "shop").is_object()) return;
  m.progression["shop"] = {{"initialized", false}, {"rows", Value::array()}, {"next_id", 0},
                           {"refreshes", 0},       {"day", ""},            {"batch", 0}};
}

void generate(RuntimeState& m) {
  initialize(m);
  Value& shop = m.progression["shop"];
  shop["initialized"] = true;
  shop["batch"] = get_int(shop, "batch") + 1;
}

bool ensure(RuntimeState& m) {
  initialize(m);
  return true;
}

Value rows(RuntimeState& m) {
  if (!ensure(m)) return Value::array();
  return Value::array();
}

bool buy(RuntimeState& m, int64_t) { return m.fail("商品已经售出或刷新"); }

void project(RuntimeState& m) {
  const Value& shop = get_object(m.progression, "shop");
  if (shop.empty()) return;  // no shop yet: the template rows stand
  Value table = Value::array();
  for (const Value& row : get_array(shop, "rows")) {
    table.push_back(Value::array({get(row, "id"), get(row, "currency"), get(row, "price")}));
  }
  m.saved_table_mut("保存_商品表_Table") = std::move(table);
}

}  // namespace tovel::Commerce
