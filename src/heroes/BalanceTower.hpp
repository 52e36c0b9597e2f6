#pragma once
// The tower boss under the balance layer: a budgeted set of floor affixes,
// a boss that may carry over from the previous interval's pool, and HP and
// armour rebuilt from the tower curves with only a bounded share of the boss
// row's own character. Extra draws come from a generator of the floor's own
// (seeded from the balance seed and the floor), so setting a floor up twice
// gives the same boss and the model's generator is never touched.
#include <array>
#include <cstdint>
#include <vector>

namespace tovel {
class RuntimeState;
}

namespace tovel::BalanceACandidate {

// The enemy's damage reductions: one of them per ordinary floor.
inline constexpr std::array<int64_t, 3> OUTPUT_PRESSURE = {7, 8, 9};
inline constexpr const char* TOWER_SALT = "A-v0.1-tower";

// Seed of a floor's own generator: FNV-1a 64 over "seed,floor,salt".
uint64_t tower_seed(int64_t balance_seed, int64_t floor);

// The boss rows of a pool row (columns 2 .. n + 1).
std::vector<int64_t> pool_ids(const RuntimeState& m, int64_t pool);

struct Medians {
  double hp = 1.0;
  double defense = 1.0;
  double magic_defense = 1.0;
};
// Lower-middle HP, physical and magic armour of the bosses at `level`; 1 for
// an empty pool.
Medians pool_medians(const RuntimeState& m, const std::vector<int64_t>& ids, double level);

// Rebuilds the run's affixes and its `monster` for tower floor `floor`, whose
// affixes and boss `boss_id` (from `pool`) were just rolled; `cap` is the
// floor's affix level cap. Returns the boss id that counts.
int64_t prepare_tower(RuntimeState& m, int64_t floor, int64_t boss_id, int64_t pool, double level, int64_t cap);

}  // namespace tovel::BalanceACandidate
