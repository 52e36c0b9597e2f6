#pragma once
// The gold shop (progression `shop`). Built here: project. Still missing
// (the shop module lands separately): ensure, initialize, generate, rows, buy.
#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Commerce {

// Rewrites "保存_商品表_Table" with [id, currency, price] of every shop row.
void project(RuntimeState& m);

}  // namespace tovel::Commerce
