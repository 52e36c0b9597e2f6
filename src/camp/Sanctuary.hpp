#pragma once
// The wish shrine: wish for a seen material, pay for it in materials of the
// same stage (held in escrow), then earn it by victories. No state of its
// own: the record is progression `sanctuary`, saved and checked with it.
// Refusals set the model's last error and return false.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "model/RecordChecks.hpp"

namespace tovel {
class RuntimeState;
namespace DataCheck {
class Registry;
}
}  // namespace tovel

namespace tovel::Sanctuary {

// Largest count a shrine counter may hold: the last whole number that a
// double still tells apart from its neighbours, less one.
inline constexpr int64_t MAX_COUNTER = RecordChecks::SANCTUARY_MAX_COUNTER;
inline constexpr const char* BUSY = "请先结束战斗或训练并处理结算";

// Materials keyed by item row, each with a permit stage and a wish value;
// every wish must be payable within the escrow limit.
void add_data_needs(DataCheck::Registry& r);

// The `sanctuary` rules of the loaded model.
const Value& config(const RuntimeState& m);
// Creates the record when missing and makes the known ids integers.
void initialize(RuntimeState& m);
Value& state(RuntimeState& m);
// The material's rules ({stage, value}), or an empty object.
Value material(const RuntimeState& m, int64_t row);
// Adds every wish material now held to the known list; never commits.
void observe(RuntimeState& m);
// No run and no training under way.
bool available(const RuntimeState& m);
// Known materials the permit level allows, ascending.
std::vector<int64_t> targets(const RuntimeState& m);
// Wish power the wish needs and the power in escrow.
int64_t required(const RuntimeState& m);
int64_t credit(const RuntimeState& m);
// The wish's target is among the targets (false without a wish).
bool allowed(const RuntimeState& m);
// Storage items of the target's stage, in storage order.
Value donations(const RuntimeState& m);
// Commit "wish_start", "wish_donate", "wish_cancel" and "wish_claim".
bool start_wish(RuntimeState& m, int64_t row);
bool donate(RuntimeState& m, int64_t iid);
bool cancel(RuntimeState& m);
bool claim(RuntimeState& m);
// A new dungeon run: victories are counted per run.
void begin_run(RuntimeState& m);
// Counts a won room ("tower:<floor>", "quest:<uid>") toward a paid wish;
// each tower floor at most once per run and only climbing. No commit.
void victory(RuntimeState& m, const std::string& room);
// What the next tower run would meet ({floor, monster, effects, rng_state}),
// tried on a throwaway copy of the game; {error} when it cannot start.
Value prayer(RuntimeState& m);
// Whether a saved `progression.sanctuary` record is acceptable under the
// shrine rules (the `sanctuary` section of the rules file).
bool valid(const Value& state, const Value& rules);

}  // namespace tovel::Sanctuary
