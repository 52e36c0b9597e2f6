#pragma once
// The arena duel: three fighters against three, run in fixed 0.02 s steps
// from one seed. The duel screen, both peers of a practice duel and the
// match resolver all run this class, so every order, constant and tie-break
// here is part of what peers must agree on. Fighters are typed records
// built at setup; the step reads no JSON.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Rng.hpp"
#include "base/Value.hpp"

namespace tovel::arena {

// The three game tables the duel reads, copied into plain numbers once.
// The game builds it from its loaded tables; the resolver from the data
// file. Row n of a table is index n - 1.
struct DuelTables {
  struct Role {
    std::string job;
    double move_speed = 0, base_hp = 0, base_attack = 0;
    int64_t skill1 = 0, skill2 = 0;
    double reach = 0, skill_reach = 0, skill2_reach = 0;
    double first_skill_chance = 0;  // in 1/10000
  };
  struct Animation {
    std::array<int64_t, 3> frames{};           // attack, skill, skill2
    std::array<std::array<int64_t, 2>, 3> impacts{};  // impact frames per clip
  };
  struct Trait {
    double force = 0;    // level-1 value
    double stamina = 0;  // stamina cost
  };
  std::vector<Role> roles;
  std::vector<std::optional<Animation>> animations;
  std::vector<Trait> traits;

  const Role* role(int64_t id) const;
  const Animation* animation(int64_t id) const;

  // From the record of every legacy table (the contents of
  // data/legacy_tables.json). Nullopt with the reason when a table is
  // missing, a role has no animation row, or a column the duel reads is not
  // a number.
  static std::optional<DuelTables> from_legacy(const Value& tables, std::string* error = nullptr);
};

enum class Phase { ENTRY, COUNTDOWN, FIGHT, RESULT };
enum class WinReason { NONE = 0, KNOCKOUT = 1, SURVIVORS = 2, HEALTH = 3 };
enum class Pose { STAND, MOVE, ATTACK, SKILL, SKILL2, SLEEP, DIE, WIN };
enum class Behaviour { THINK, MOVE, ATTACK, REST_SEEK, REST };

const char* pose_name(Pose pose);
const char* behaviour_name(Behaviour phase);

inline constexpr double STEP = 0.02;
inline constexpr double ENTRY_TIME = 1.65;
inline constexpr double COUNTDOWN_TIME = 3.0;
inline constexpr double LIMIT = 120.0;
inline constexpr double EXIT_TIME = 3.0;
inline constexpr double WIDTH = 750.0;
inline constexpr double LEFT_EDGE = 54.0;
inline constexpr double RIGHT_EDGE = 696.0;
inline constexpr double STAMINA_CAP = 100.0;
inline constexpr double REST_THRESHOLD = 24.0;
inline constexpr double REST_RECOVERY = 24.0;
inline constexpr double FORMATION_SPACING = 26.0;
inline constexpr double LIKE_COOLDOWN = 0.2;
inline constexpr double ENCOURAGEMENT_LIMIT = 220.0;
inline constexpr double ENCOURAGEMENT_WAKE = 150.0;
inline constexpr double EPSILON = 0.000001;
inline constexpr double FRAME_TIME = 0.06;
// More steps than this in one advance (hours of duel time) take the long way.
inline constexpr double LONG_ADVANCE_STEPS = 1000000.0;
inline constexpr std::array<double, 3> LINEUP{290.0, 200.0, 110.0};

struct ActionProfile {
  Pose clip = Pose::ATTACK;
  int64_t skill = 0;
  double duration = 0;
  std::vector<double> hits;  // ascending, no two equal
  double stamina = 0;
  double force = 1.0;
  bool enabled = true;       // PvE only
  double level_scale = 1.0;  // PvE only
};

// A warrior as a team is sent to a peer or the resolver.
struct RosterEntry {
  int64_t role = 1;
  int64_t tactic_x = 3750, tactic_y = 6880;
  int64_t talent = 0;
  std::string name;
  int64_t level = 0, level_cap = 0, experience = -1;
  Value traits = Value::array();
  Value portrait = Value::array();
};

struct FighterConfig {
  int64_t role = 1;
  std::string name;
  std::string job;
  int64_t level = 0, level_cap = 0, experience = -1;
  Value traits = Value::array();
  Value portrait = Value::array();
  int64_t hp = 1;
  double attack = 0, defense = 0, reach = 1;
  std::optional<double> skill_reach, skill2_reach;
  double skill_bonus = 0;
  double speed = 0;
  std::optional<double> retreat_speed;
  std::optional<std::array<double, 4>> tactic;  // attack, supply, skill, rest weights
  std::vector<ActionProfile> actions;
  double first_skill_weight = 0;
  // PvE only.
  double reduction = 0, pierce = 0, hit = 0, dodge = 0, crit = 0, crit_multiplier = 1.0;
  double regen = 0, think_scale = 1.0, stamina_recovery = 1.0;

  double action_reach(int64_t action) const;
};

struct Fighter {
  int64_t uid = 0;
  int64_t side = 0;
  int64_t slot = 0;
  FighterConfig config;
  double x = 0;
  double facing = 1;
  int64_t hp = 0;
  int64_t max_hp = 0;
  Pose clip = Pose::STAND;
  double pose_age = 0;
  int64_t damage = 0;
  Behaviour phase = Behaviour::THINK;
  int64_t enemy_uid = 0;
  double think_left = 0;
  double stamina = 100;
  double rest_x = 0;
  int64_t next_hit = 0;
  int64_t target = -1;
  int64_t strikes = 0;
  double hurt = 0;
  int64_t intent = -1;

  bool operator==(const Fighter& o) const;
};

struct FloatingNumber {
  double x = 0;
  int64_t amount = 0;
  int64_t side = 0;
  double age = 0;
  bool operator==(const FloatingNumber&) const = default;
};

class DuelBattle {
 public:
  explicit DuelBattle(const DuelTables& tables) : tables_(&tables) {}

  // Demo duel of the fixed preset; three `roles` replace its roles.
  void setup(const std::string& left_name, const std::string& right_name, int64_t seed_value,
             const std::vector<int64_t>& roles = {});
  // Teams of roster entries (practice duels and the resolver).
  void setup_ranked(const std::string& left_name, const std::string& right_name, int64_t seed_value,
                    const std::array<std::vector<RosterEntry>, 2>& teams);
  // Teams of ready configurations, actions included; side 0 is the player.
  void setup_pve(const std::string& left_name, const std::string& right_name, int64_t seed_value,
                 const std::array<std::vector<FighterConfig>, 2>& teams);

  // Callers check entries first: the role must have a table row.
  static FighterConfig ranked_config(const DuelTables& tables, const RosterEntry& entry);
  static std::vector<ActionProfile> action_profiles(const DuelTables& tables, int64_t role);
  std::string fighter_name(const Fighter& fighter) const;
  std::vector<int64_t> damage_order() const;

  // Runs every whole step the time holds; a non-finite delta does nothing.
  void advance(double delta);
  bool encourage(int64_t side);
  bool begin_retreat(int64_t side);
  bool surrender_pve();
  // A server's official result replaces the one reached here (ranked
  // duels); only in RESULT, whose age starts again so the result shows anew.
  bool apply_official_result(int64_t winner, WinReason reason);
  int64_t seconds_remaining() const;

  Phase phase() const { return phase_; }
  double age() const { return age_; }
  double elapsed() const { return elapsed_; }
  int64_t winner() const { return winner_; }
  WinReason win_reason() const { return win_reason_; }
  bool surrendered() const { return surrendered_; }
  bool pve() const { return pve_; }
  const std::array<std::string, 2>& players() const { return players_; }
  const std::vector<Fighter>& fighters() const { return fighters_; }
  const std::vector<FloatingNumber>& numbers() const { return numbers_; }
  const std::array<int64_t, 2>& likes() const { return likes_; }
  const std::array<double, 2>& encouragement() const { return encouragement_; }
  const std::array<double, 2>& retreat_ages() const { return retreat_ages_; }
  double remainder() const { return remainder_; }
  const Rng& rng() const { return rng_; }
  int64_t steps() const { return steps_; }

  // Test seams: the generator and a fighter, to pin rules on crafted states.
  Rng& rng_for_test() { return rng_; }
  Fighter& fighter_for_test(size_t index) { return fighters_[index]; }
  void set_phase_for_test(Phase phase) { change_phase(phase); }
  void set_encouragement_for_test(int64_t side, double value) { encouragement_[side] = value; }

 private:
  struct QueuedHit {
    int64_t source, target, damage;
  };
  void reset(const std::string& left_name, const std::string& right_name, int64_t seed_value, bool pve);
  void add_fighters(const std::array<std::vector<FighterConfig>, 2>& teams);
  void change_phase(Phase phase);
  void step();
  void long_advance(int64_t count);
  void fight_step();
  void update_fighter(size_t index, const std::vector<size_t>& allies, const std::vector<size_t>& enemies);
  int64_t choose_action(Fighter& f, const std::vector<size_t>& allies);
  void advance_action(Fighter& f, size_t index, const std::vector<size_t>& allies);
  void impact(Fighter& f, size_t index, const ActionProfile& action, const std::vector<size_t>& allies);
  void thinking_pause(Fighter& f);
  void check_result();
  bool rallied(int64_t side) const { return encouragement_[side] >= ENCOURAGEMENT_WAKE; }
  static void set_pose(Fighter& f, Pose pose, bool restart);

  const DuelTables* tables_;
  Phase phase_ = Phase::ENTRY;
  double age_ = 0;
  double elapsed_ = 0;
  int64_t winner_ = -1;
  WinReason win_reason_ = WinReason::NONE;
  std::array<std::string, 2> players_;
  std::vector<Fighter> fighters_;
  std::vector<FloatingNumber> numbers_;
  std::array<int64_t, 2> likes_{0, 0};
  std::array<double, 2> encouragement_{0, 0};
  std::array<double, 2> last_like_{-1, -1};
  std::array<double, 2> retreat_ages_{-1, -1};
  bool pve_ = false;
  bool surrendered_ = false;
  double remainder_ = 0;
  int64_t steps_ = 0;
  Rng rng_;
  std::vector<double> new_x_;
  std::vector<QueuedHit> queued_;
};

}  // namespace tovel::arena
