#pragma once
// The gold shop (progression `shop`): its stock as the world clock and the
// model's forwards use it, and its saved table. Built here: initialize,
// project. Still missing (the shop module lands separately): generate only
// counts the batch, rows lists no goods, buy refuses, ensure succeeds
// without generating.
#include <cstdint>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Commerce {

// Creates progression `shop` when missing.
void initialize(RuntimeState& m);
// Rolls the shop's goods anew and raises `batch`; no commit.
void generate(RuntimeState& m);
bool ensure(RuntimeState& m);
Value rows(RuntimeState& m);
bool buy(RuntimeState& m, int64_t uid);
// Rewrites "保存_商品表_Table" with [id, currency, price] of every shop row.
void project(RuntimeState& m);

}  // namespace tovel::Commerce
