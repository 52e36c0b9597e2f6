#include "heroes/Commerce.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::Commerce {

void project(RuntimeState& m) {
  const Value& shop = get_object(m.progression, "shop");
  if (shop.empty()) return;  // no shop yet: the template rows stand
  Value rows = Value::array();
  for (const Value& row : get_array(shop, "rows")) {
    rows.push_back(Value::array({get(row, "id"), get(row, "currency"), get(row, "price")}));
  }
  m.saved_table_mut("保存_商品表_Table") = std::move(rows);
}

}  // namespace tovel::Commerce
