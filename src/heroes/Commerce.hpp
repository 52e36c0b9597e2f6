#pragma once
// The gold shop (progression `shop`): fixed goods from the shop table and
// random goods drawn by weight from the items the permit allows, redrawn
// every day and on a paid refresh. Goods carry a uid that is never reused,
// so a purchase by a stale uid after a refresh is refused. Older saves
// priced some goods in badges; the first `ensure` converts them to gold.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}
namespace tovel::DataCheck {
class Registry;
}

namespace tovel::Commerce {

inline constexpr const char* FIXED_GOODS = "复制_商品表_安卓_Table";
inline constexpr const char* REFRESH_LIST = "0_商品刷新表_1_Table";
inline constexpr int64_t YELLOW_GROWTH_FRUIT_ID = 1486;  // its sale weight counts double

// What the shop needs of the tables: its fixed goods and the random count.
void add_data_needs(DataCheck::Registry& r);

// Creates progression `shop` when missing.
void initialize(RuntimeState& m);
// Rolls the shop's goods anew and raises `batch`; no commit.
void generate(RuntimeState& m);
// Generates the shop on first use (commit "shop_generate") or converts old
// badge prices (commit "shop_currency_upgrade"); otherwise changes nothing.
bool ensure(RuntimeState& m);
// {row = uid, id (0-based), name, description, icon, price, currency} of
// every good; empty when ensure fails.
Value rows(RuntimeState& m);
// Commits "shop_purchase" {stock, item, currency, cost}.
bool buy(RuntimeState& m, int64_t uid);
// max(5000, gold / 100).
int64_t refresh_cost(const RuntimeState& m);
// Pays refresh_cost and redraws every good; commits "shop_refresh".
bool refresh(RuntimeState& m);
// Rewrites "保存_商品表_Table" with [id, currency, price] of every shop row.
void project(RuntimeState& m);

// Appends a good with the next uid at integer_price(price).
void add(RuntimeState& m, int64_t id, double price, bool fixed);
// max(0, ceil(price)).
int64_t integer_price(double price);
// The gold price of a good priced `price` badges.
double badge_price(const RuntimeState& m, int64_t id, double price, bool fixed);

}  // namespace tovel::Commerce
