/*
 * Runs the gold shop kept in m.progression["shop"]: it stocks goods, prices them, sells them and
 * restocks for a fee. rows, buy and refresh all go through ensure first, which stocks an empty
 * shop and converts stored badge prices, so the code after it can count on whole gold prices.
 * Changes to the stock or the purse follow one pattern: test everything that can fail, take a
 * snapshot, change the state, then commit against the snapshot. generate itself neither snapshots
 * nor commits and leaves that to its caller. project copies the stock into the saved goods table.
 */
#include "heroes/Commerce.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "camp/QuestRewards031.hpp"
#include "heroes/Balance03.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Progression.hpp"
#include "model/DataCheck.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::Commerce {

namespace {

constexpr const char* GONE = "商品已经售出或刷新";
constexpr const char* NO_GOLD = "金币不足";

double column(const RuntimeState& m, int64_t id, int64_t c) { return m.number(Gear::ITEMS, id, c); }
int64_t type_of(const RuntimeState& m, int64_t id) { return to_int(column(m, id, 7)); }

Value& shop(RuntimeState& m) { return m.progression["shop"]; }

// A whole, non-negative price (the save stores gold prices as integers).
bool whole(const Value& price) { return price.is_number() && as_real(price) == std::floor(as_real(price)); }

// Fixed goods the shop can sell: an item row it can make, a known currency
// and a real price.
void check_goods(const DataTables& d, DataCheck::Faults& out) {
  const int64_t items = static_cast<int64_t>(d.table(Gear::ITEMS).size());
  int64_t r = 0;
  for (const Value& row : d.table(FIXED_GOODS)) {
    ++r;
    const std::string at = std::string(FIXED_GOODS) + " row " + std::to_string(r) + ": ";
    // A fractional id such as 4.5 is inside the range but fails the comparison with its floor.
    const double id = as_real(get(row, 0));
    if (id < 4 || id > static_cast<double>(items) || id != std::floor(id))
      out.push_back({DataCheck::TABLES_FILE, at + "item " + as_text(get(row, 0)) + " is not an item row 4.." +
                                                 std::to_string(items)});
    const int64_t currency = as_int(get(row, 1));
    if (currency != 1 && currency != 2)
      out.push_back({DataCheck::TABLES_FILE, at + "currency " + as_text(get(row, 1)) + " is not 1 or 2"});
    const double price = as_real(get(row, 2));
    if (!std::isfinite(price) || price < 0)
      out.push_back({DataCheck::TABLES_FILE, at + "price " + as_text(get(row, 2)) + " is not a price"});
  }
}

}  // namespace

void add_data_needs(DataCheck::Registry& r) {
  r.require_table(FIXED_GOODS);
  r.require_table(REFRESH_LIST);
  // Constant 124 is the number of random goods generate aims for, so zero would leave the shop
  // with fixed goods only.
  r.require_positive_constant(124);
  r.add_check("shop goods", check_goods);
}

void initialize(RuntimeState& m) {
  Progression::initialize(m);
  // A shop that already exists is left untouched, which lets generate and ensure call this every
  // time without losing counters or stock.
  if (has(m.progression, "shop") && get(m.progression, "shop").is_object()) return;
  m.progression["shop"] = {{"initialized", false}, {"rows", Value::array()}, {"next_id", 0},
                           {"refreshes", 0},       {"day", ""},            {"batch", 0}};
}

// Fractions round up in the shop's favour, so 10.2 costs 11; negative and non-finite prices become
// 0.
int64_t integer_price(double price) {
  if (!std::isfinite(price)) return 0;
  return std::max<int64_t>(0, to_int(std::ceil(price)));
}

double badge_price(const RuntimeState& m, int64_t id, double price, bool fixed) {
  const double gold = column(m, id, 33);
  const double badges = column(m, id, 34);
  // An item with its own gold price keeps it when fixed, and otherwise scales it by the badges
  // asked: with gold 300 and 10 badges, a price of 5 gives 150.
  if (gold > 0) return fixed || badges <= 0 ? gold : gold * price / badges;
  // One badge is worth what a standard commission of the item's tier pays
  // in gold per badge.
  const int64_t tier = std::clamp<int64_t>(to_int(column(m, id, 24)), 1, Progression::difficulty(m));
  const double exam_cost = m.number(Progression::DIFFICULTY_TABLE, std::min<int64_t>(10, tier), 14);
  // The lower limit of 1 keeps the division below away from zero. An exam cost of 10 gives 6.5,
  // rounded up to 7; with 700 commission gold, a price of 5 badges then becomes 500 gold.
  const double ordinary = std::max(1.0, std::ceil(0.65 * exam_cost));
  const double commission_gold =
      static_cast<double>(QuestRewards031::GOLD[static_cast<size_t>(QuestRewards031::clamp_tier(tier) - 1)]);
  return price * commission_gold / ordinary;
}

void add(RuntimeState& m, int64_t id, double price, bool fixed) {
  Value& s = shop(m);
  // next_id keeps counting across restocks because generate clears only the rows, so a uid
  // remembered from an earlier stock does not match a new good.
  const int64_t uid = get_int(s, "next_id");
  s["next_id"] = uid + 1;
  s["rows"].push_back({{"uid", uid}, {"id", id}, {"currency", 1}, {"price", integer_price(price)}, {"fixed", fixed}});
}

void generate(RuntimeState& m) {
  initialize(m);
  shop(m)["rows"] = Value::array();

  for (const Value& row : m.table(FIXED_GOODS)) {
    const int64_t id = as_int(get(row, 0));
    const int64_t currency = as_int(get(row, 1));
    if (currency != 1 && currency != 2) continue;
    if (id < 4 || id > static_cast<int64_t>(m.table(Gear::ITEMS).size())) continue;
    // Devices already installed are not sold again.
    if (type_of(m, id) == 23 && m.data_value(data_row::RECORD_PLAYER) > 0) continue;
    if (type_of(m, id) == 24 && m.data_value(data_row::MIXER) > 0) continue;
    double price = as_real(get(row, 2));
    // Currency 2 marks a badge price. It is converted here because add stores every good with
    // currency 1.
    if (currency == 2) price = badge_price(m, id, price, true);
    add(m, id, price, true);
  }

  const int64_t permit = Progression::difficulty(m);
  const int64_t items = static_cast<int64_t>(m.table(Gear::ITEMS).size());
  std::vector<int64_t> eligible;
  // Drawn from the refresh list, not the whole item table: one-off devices
  // and unlocks are left off it, and a row listed twice comes up twice.
  for (const Value& row : m.table(REFRESH_LIST)) {
    const int64_t id = as_int(get(row, 0));
    if (id < 4 || id > items) continue;
    // Gold items add to the purse; selling gold for gold makes no sense.
    if (type_of(m, id) == 19 && to_int(column(m, id, 28)) == data_row::GOLD) continue;
    if (column(m, id, 24) > static_cast<double>(permit)) continue;
    // The weight must be above zero, since an item without one could never pass the roll below.
    // Writing the test as a negated comparison also turns away NaN.
    if (!(column(m, id, 32) > 0)) continue;
    if (!(column(m, id, 33) > 0) && !(column(m, id, 34) > 0)) continue;
    eligible.push_back(id);
  }

  int64_t target = std::max<int64_t>(0, to_int(m.constant(124)));
  const int64_t markup = to_int(m.constant(123));
  int64_t attempts = 0;
  // Rejection sampling: pick an entry evenly, then keep it if a roll of 1..10000 does not exceed
  // its weight, so weight 2500 passes one time in four. Entries are not removed once picked, so
  // the same item can fill several places.
  while (target > 0 && !eligible.empty()) {
    ++attempts;
    const int64_t pick = m.rng.randi_range(0, static_cast<int64_t>(eligible.size()) - 1);
    const int64_t roll = m.rng.randi_range(1, 10000);
    const int64_t id = eligible[static_cast<size_t>(pick)];
    double weight = column(m, id, 32);
    if (id == YELLOW_GROWTH_FRUIT_ID) weight *= 2;
    if (static_cast<double>(roll) > weight) {
      // Ends the loop when the weights are so small that hits hardly come; the shop then simply
      // holds fewer goods than the target. The limit is tested only on a miss, but successful
      // attempts count towards it too.
      if (attempts >= 100000) break;
      continue;
    }
    const double base = column(m, id, 33) > 0 ? column(m, id, 33) : badge_price(m, id, column(m, id, 34), false);
    // With a markup of 20 the price lands between 1.00 and 1.20 times the base, in steps of one
    // percent; add then rounds it up.
    const double price = base * (1.0 + static_cast<double>(m.rng.randi_range(0, markup)) / 100.0);
    add(m, id, price, false);
    --target;
  }

  Value& s = shop(m);
  s["initialized"] = true;
  s["batch"] = get_int(s, "batch") + 1;
  project(m);
}

bool ensure(RuntimeState& m) {
  initialize(m);
  // First use: the stock is generated under its own snapshot, so the caller sees a finished shop
  // or a failed commit.
  if (!get_bool(get(m.progression, "shop"), "initialized")) {
    Value before = m.snapshot();
    generate(m);
    return m.commit(before, "shop_generate", {{"batch", get_int(shop(m), "batch")}});
  }
  bool current = true;
  for (const Value& good : get_array(shop(m), "rows"))
    if (get_int(good, "currency") != 1 || !whole(get(good, "price"))) current = false;
  if (current) {
    // Prices that are whole but stored as reals, such as 150.0, are rewritten as integers in
    // place, without a commit.
    for (Value& good : shop(m)["rows"]) good["price"] = as_int(get(good, "price"));
    return true;
  }
  // Older saves priced some goods in badges: they become gold once.
  Value before = m.snapshot();
  int64_t count = 0;
  for (Value& good : shop(m)["rows"]) {
    double price = get_real(good, "price");
    if (get_int(good, "currency") == 2) price = badge_price(m, get_int(good, "id"), price, get_bool(good, "fixed"));
    // Must come after the conversion above, which reads the old currency; once it is 1, later
    // calls no longer convert this good.
    good["currency"] = 1;
    good["price"] = integer_price(price);
    ++count;
  }
  project(m);
  return m.commit(before, "shop_currency_upgrade", {{"count", count}});
}

Value rows(RuntimeState& m) {
  Value out = Value::array();
  if (!ensure(m)) return out;
  for (const Value& good : get_array(shop(m), "rows")) {
    const int64_t id = get_int(good, "id");
    // The row field carries the uid that buy expects, not a position in the list, while id is
    // shifted to count from 0.
    out.push_back({{"row", get(good, "uid")},
                   {"id", id - 1},
                   {"name", m.cell(Gear::ITEMS, id, 1)},
                   {"description", m.cell(Gear::ITEMS, id, 3)},
                   {"icon", m.cell(Gear::ITEMS, id, 8)},
                   {"price", get_int(good, "price")},
                   {"currency", 1}});
  }
  return out;
}

bool buy(RuntimeState& m, int64_t uid) {
  if (!ensure(m)) return false;
  const Value& goods = get_array(shop(m), "rows");
  int64_t at = -1;
  for (size_t i = 0; i < goods.size(); ++i)
    if (get_int(goods[i], "uid", -1) == uid) at = static_cast<int64_t>(i);
  if (at < 0) return m.fail(GONE);
  // A copy, not a reference, because the row is erased from the stock before the purchase is done.
  const Value good = goods[static_cast<size_t>(at)];
  const int64_t id = get_int(good, "id");
  const int64_t cost = get_int(good, "price");
  if (id < 4 || id > static_cast<int64_t>(m.table(Gear::ITEMS).size())) return m.fail(GONE);
  if (static_cast<int64_t>(m.inventory.size()) >= Gear::capacity(m)) return m.fail("仓库已满");
  if (m.gold < static_cast<double>(cost)) return m.fail(NO_GOLD);

  Value before = m.snapshot();
  Value item = Gear::item(m, id, "shop");
  m.gold -= static_cast<double>(cost);
  const int64_t type = type_of(m, id);
  // Only types 11 to 17 without a gear_roll record get their raw values rolled here; other items
  // stay as Gear::item made them.
  if (type >= 11 && type <= 17 && !get(item, "gear_roll").is_object()) {
    Value& raw = item["raw"];
    if (!m.balance03.empty()) {
      Balance03::shop_roll(m, raw);
    } else {
      // At least 1, so the range 1..markup is never empty and each value gains at least one
      // percent. Each of the eleven cells rolls its own factor.
      const int64_t markup = std::max<int64_t>(1, to_int(m.constant(123)));
      for (int64_t c = 1; c <= 11; ++c) {
        const double factor = 1.0 + static_cast<double>(m.rng.randi_range(1, markup)) / 100.0;
        item_cells::set_raw(item, c, item_cells::raw(item, c) * factor);
      }
    }
    // Attack and durability repeat raw cells 2 and 1, so they are copied again after the roll or
    // they would still show the values from before it.
    item["attack"] = get(get(item, "raw"), 2);
    item["durability"] = get(get(item, "raw"), 1);
  }
  Gear::assign_identity(m, item);
  m.inventory.push_back(std::move(item));
  shop(m)["rows"].erase(shop(m)["rows"].begin() + at);
  return m.commit(before, "shop_purchase", {{"stock", uid}, {"item", id}, {"currency", 1}, {"cost", cost}});
}

int64_t refresh_cost(const RuntimeState& m) {
  // One percent of the purse with a floor of 5000: a million gold pays 10000, while a purse below
  // 5000 cannot afford a refresh.
  return std::max<int64_t>(5000, to_int(std::floor(m.gold / 100.0)));
}

bool refresh(RuntimeState& m) {
  if (!ensure(m)) return false;
  if (m.run_active() || m.training_running()) return m.fail("请先结束当前训练或战斗");
  const int64_t cost = refresh_cost(m);
  if (m.gold < static_cast<double>(cost)) return m.fail(NO_GOLD);
  Value before = m.snapshot();
  m.gold -= static_cast<double>(cost);
  Value& s = shop(m);
  s["refreshes"] = get_int(s, "refreshes") + 1;
  // Counters such as refreshes survive this call, since it replaces only the rows and raises the
  // batch number.
  generate(m);
  m.set_data_value(data_row::SHOP_REFRESHES, get_int(shop(m), "refreshes"));
  return m.commit(before, "shop_refresh",
                  {{"cost", cost}, {"difficulty", Progression::difficulty(m)}, {"batch", get_int(shop(m), "batch")}});
}

void project(RuntimeState& m) {
  const Value& s = get_object(m.progression, "shop");
  if (s.empty()) return;  // no shop yet: the template rows stand
  Value table = Value::array();
  for (const Value& row : get_array(s, "rows")) {
    // The saved row keeps just id, currency and price in that order; uid and the fixed flag live
    // only in the progression record.
    table.push_back(Value::array({get(row, "id"), get(row, "currency"), get(row, "price")}));
  }
  m.saved_table_mut("保存_商品表_Table") = std::move(table);
}

}  // namespace tovel::Commerce
