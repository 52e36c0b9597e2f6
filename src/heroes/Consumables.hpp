#pragma once
// Using items from the warehouse (Gear::use) and the one-shot books they can
// arm. A book's effect sits in data rows 39..43 (cells [amount, -, text,
// active]) until the battle (39..42) or the training (43) that consumes it
// ends; only one may be armed at a time.
#include <cstdint>
#include <string>

#include "base/Value.hpp"

namespace tovel {
class RuntimeState;
}
namespace tovel::DataCheck {
class Registry;
}

namespace tovel::Gear {

// Uses the warehouse item `iid` (on member `uid` for training items): checks
// its type's preconditions, applies the effect, removes the item and commits
// "item_use" {item, target, amount} (plus visitor_refresh when guests were
// rolled at once). `notice` is emptied first and then holds the banner to
// show, {id, values}, on success and on the refusals that have one.
bool use(RuntimeState& m, int64_t iid, int64_t uid = 0, Value* notice = nullptr, bool refresh_tavern_now = false);
// Sets the notice id to `code` and refuses with `message`; always false.
bool blocked_use(RuntimeState& m, Value* notice, int64_t code, const std::string& message);

}  // namespace tovel::Gear

namespace tovel::Consumables {

inline constexpr int64_t FIRST_ROW = 39;
inline constexpr int64_t LAST_ROW = 43;
inline constexpr int64_t TRAINING_ROW = 43;
inline constexpr int64_t BATTLE_EXPIRED_NOTICE = 75;
inline constexpr int64_t TRAINING_EXPIRED_NOTICE = 106;

// What item use needs of the item table: targets and notices it can honour.
void add_data_needs(DataCheck::Registry& r);

// {row, amount, description} of every armed row 39..49, in row order.
Value pending(const RuntimeState& m);
// Whether a book for `row` may be armed now; refusals set the last error.
bool allowed(RuntimeState& m, int64_t row);
void activate(RuntimeState& m, int64_t row, double amount, const std::string& description);
// Disarms the battle rows 39..42 (or with `training` row 43) and, when an
// effect was armed, queues its expiry notice. No commit: the run's or the
// training's own commit carries it.
void clear(RuntimeState& m, bool training = false);

}  // namespace tovel::Consumables
