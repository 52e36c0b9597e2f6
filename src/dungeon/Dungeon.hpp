#pragma once
// The dungeon run record (the model's `dungeon`): opening and closing a run,
// the tower floors with their enemies, kills and chests, and the queries the
// battle screens ask. Exam and commission battles are set up and settled by
// the progression's battle rules (heroes/ExamBattles.hpp).
//
// Enemies: with a list `monsters` the list holds the records and `monster`
// is a copy of one of them (same uid). Change an enemy through
// `enemy_by_uid`, then call `sync_monster`, so hits, kills and the save agree.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "dungeon/BattleHost.hpp"

namespace tovel {
class RuntimeState;
}

namespace tovel::Dungeon {

inline constexpr double STEP = 0.02;
inline constexpr size_t LOG_LIMIT = 2000;
inline constexpr size_t POPUP_LIMIT = 24;
inline constexpr double GROUND_Y = 634.0;
inline constexpr const char* ENEMIES = "4_BOSS配置表_Table";
inline constexpr const char* AFFIXES = "4_副本特效配置表_Table";
inline constexpr const char* POOLS = "4_BOSS池配置表_Table";
inline constexpr const char* INTERVALS = "4_BOSS爬塔区间池配置表_Table";
inline constexpr const char* CHESTS = "3_宝箱掉率表_Table";
inline constexpr const char* CODEX = "保存_解锁表_Table";
inline constexpr const char* ITEMS = "3_道具配置表_Table";

Value idle();
// The run's state is "running".
bool active(const RuntimeState& m);
// Active and some enemy is alive and has landed.
bool battle_ready(const RuntimeState& m);
// Active with no timeout pending and no fleeing hero holding the camera:
// retreat, foe selection and cheering are offered.
bool accepts_commands(const RuntimeState& m);
// The highest tower floor reached so far, at least 1.
int64_t floor_number(const RuntimeState& m);

// Options: mode ("tower"), quest_uid, allow_quest_overflow, hero_ai_enabled.
bool start(RuntimeState& m, const Value& options = Value::object());
void log_line(RuntimeState& m, const std::string& text, int64_t uid = 0, const std::string& kind = "event");
void number_popup(RuntimeState& m, double x, const std::string& text, bool friendly = false, int direction = 0,
                  double y = 470.0);
// Ends a running run without a commit of its own; nothing on a finished run.
void finish_internal(RuntimeState& m, const std::string& reason);
bool retreat(RuntimeState& m);
// iid < 0 moves as many loot items as fit.
bool claim(RuntimeState& m, int64_t iid = -1);
bool acknowledge(RuntimeState& m, bool collect_and_mail = false);

// During a run: every unit's hp, stamina and stamina rest into its
// member's raw cells 8, 13 and 74.
void project(RuntimeState& m);
// Units follow the member order; `monster` re-linked to the first living,
// landed enemy of `monsters` (else the first).
void restore_links(RuntimeState& m);

// ---- floors and enemies ----
double effect(const RuntimeState& m, int64_t id);
int64_t effect_level_cap(int64_t floor);
double guard_multiplier(const RuntimeState& m, int64_t floor);
Value monster_stats(const RuntimeState& m, int64_t id, double level, int64_t floor = -1, double multiplier = -1.0);
int64_t tower_pool(const RuntimeState& m, int64_t floor);
void spawn_floor(RuntimeState& m);
// The enemy list of the run: `monsters` when present, else the single `monster`.
std::vector<const Value*> enemies(const RuntimeState& m);
// The record of the run's enemy with this uid (the list entry when there is a
// list), or nullptr.
Value* enemy_by_uid(RuntimeState& m, int64_t uid);
// Copies `monster` again from its entry of `monsters`; when that entry is
// gone, re-links it as `restore_links` does.
void sync_monster(RuntimeState& m);
// Alive and landed enemies (heroes attack only these).
std::vector<const Value*> target_pool(const BattleHost& host);
std::vector<const Value*> target_pool(const RuntimeState& m);
// Enemies that have appeared and are not yet paid, dead or alive (foe selection).
std::vector<const Value*> selection_pool(const BattleHost& host);
std::vector<const Value*> selection_pool(const RuntimeState& m);
// The unit's enemy (by `enemy_uid`, else `monster`), or an empty record.
const Value& enemy_for(const BattleHost& host, const Value& unit);
const Value& enemy_for(const RuntimeState& m, const Value& unit);
// Where the unit aims: the enemy while thinking in a ready battle, else the
// remembered aim, else the enemy, else the unit itself.
double aim_position_x(const RuntimeState& m, const Value& unit);
void remember_aim(const RuntimeState& m, Value& unit);
// The stage x at the left edge of the battle view.
double camera_offset(const BattleHost& host);
double camera_offset(const RuntimeState& m);
// The scene camera's clamp of an offset for a visible width.
double constrain_camera(double offset, double visible_width = 750.0);

// ---- kills ----
// Shares `total` among the units' members ("battle" or "expedition") and logs level-ups.
void award_experience(RuntimeState& m, double total, const std::string& context = "battle");
// Appeared, no life left, at least 1 s old and not yet paid.
bool death_ready(const Value& enemy);
// Hardens the surviving enemies by floor affixes 14 and 16.
void monster_death_pulse(RuntimeState& m);
// Pays a dead enemy of this run once; anything else (a foreign record, one
// already paid, one not yet dead) changes and draws nothing.
void kill(RuntimeState& m, const Value& enemy);
void kill(RuntimeState& m);
void advance_tower(RuntimeState& m, const Value& enemy, double gold);
double tower_gold(const RuntimeState& m, const Value& run);
double chest_bonus(const RuntimeState& m);
// The chest a roll of 1..13000 gives on a floor: 0 none, else box 1..3.
int64_t chest_box(double roll, int64_t floor, double bonus);
// One chest roll for the current floor (two draws, always).
void roll_loot(RuntimeState& m);

// ---- stamina ----
double stamina_cost(const RuntimeState& m, const Value& member, int64_t skill);
Value entry_stamina_parameters(const RuntimeState& m, const Value& member);
double max_stamina(const RuntimeState& m);
bool initialize_stamina_parameters(RuntimeState& m);
// Forwards to the hero thinking (HeroThink).
bool initialize_think_clocks(RuntimeState& m);
// The fixed battle step (BattleStep::tick).
void tick(RuntimeState& m, double delta);

}  // namespace tovel::Dungeon
