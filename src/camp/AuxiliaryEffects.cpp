#include "camp/AuxiliaryEffects.hpp"

#include <unordered_set>

#include "dungeon/BattleVisuals.hpp"
#include "model/ValidationWords.hpp"

namespace tovel::AuxiliaryEffects {

void level(RuntimeState&, const Value&) {}

bool valid(const Value& state, const Value& visual_contract) {
  using namespace check;
  if (!state.is_object()) return false;
  if (state.empty()) return true;
  if (!at_least(get(state, "clock"), 0)) return false;
  const Value& next_id = get(state, "next_id");
  if (!whole(next_id) || real(next_id) < 1) return false;
  const Value& objects = get(state, "objects");
  if (!objects.is_array()) return false;
  double clock = real(get(state, "clock"));
  std::unordered_set<int64_t> ids;
  for (const auto& o : objects) {
    if (!o.is_object()) return false;
    if (!all_finite(o, {"id", "actor", "owner", "origin_x", "origin_y", "age", "rise", "born_at", "facing"})) return false;
    if (!whole(get(o, "id")) || !whole(get(o, "actor")) || !whole(get(o, "owner"))) return false;
    if (!text_is(get(o, "kind"), "burst")) return false;
    int64_t actor = as_int(get(o, "actor"));
    if (actor != 80 && actor != 82) return false;
    if (real(get(o, "facing")) != 1) return false;
    double id = real(get(o, "id"));
    if (id < 1 || id >= real(next_id) || !ids.insert(as_int(get(o, "id"))).second) return false;
    if (real(get(o, "owner")) < 1) return false;
    if (real(get(o, "age")) != 0) return false;
    if (!within(get(o, "born_at"), 0, clock + 0.000001)) return false;
    const Value& aux = get(BattleVisuals::actor(visual_contract, actor), "auxiliary");
    const Value& low = get(aux, "rise_min");
    const Value& high = get(aux, "rise_max");
    if (!finite(low) || !finite(high)) return false;
    if (!within(get(o, "rise"), real(low), real(high))) return false;
  }
  return true;
}

}  // namespace tovel::AuxiliaryEffects
