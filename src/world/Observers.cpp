// What runs at every commit, in this order, and around every save write. A
// new module that must see each change adds its observer to OBSERVERS.
#include <string>

#include "camp/Sanctuary.hpp"
#include "dungeon/RoleActorParameters.hpp"
#include "heroes/Achievements.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Team.hpp"
#include "model/LocalRecords.hpp"
#include "model/Messages.hpp"
#include "store/TapProgress.hpp"
#include "world/World.hpp"
#include "world/WorldSteps.hpp"

namespace tovel {

namespace {

void wish_shrine(RuntimeState& m, CommitContext&) { Sanctuary::observe(m); }

void team_level(RuntimeState& m, CommitContext& c) {
  if (int64_t gained = Team::refresh_levels(m); gained > 0) {
    c.amended = c.details->is_object() ? *c.details : Value::object();
    c.amended["team_levels_gained"] = gained;
    c.details = &c.amended;
  }
}

void leaderboard(RuntimeState& m, CommitContext& c) {
  const Value settled = TapProgress::observe(m, c.before);
  c.likes = get_int(settled, "likes");
  c.damage = get_int(settled, "damage");
}

void personal_records(RuntimeState& m, CommitContext& c) { LocalRecords::observe(m, c.before); }

void message_log(RuntimeState& m, CommitContext& c) { Messages::staged(m, c.before, c.event, *c.details); }

void achievements(RuntimeState& m, CommitContext& c) { Achievements::observe_commit(m, c.before, c.event, *c.details); }

// Run at every commit in this order; each sees the details the ones before
// it left.
const CommitObserver OBSERVERS[] = {
    {"wish_shrine", wish_shrine},
    {"team_level", team_level},
    {"leaderboard", leaderboard},
    {"personal_records", personal_records},
    {"message_log", message_log},
    {"achievements", achievements},
};

// Changes of the roster move the figures' role-actor snapshot along.
void committed(RuntimeState& m, const std::string& event) {
  if (event == "recruit" || event == "dispatch_send" || event == "staff_dismiss" || event == "teacher_departure") {
    RoleActorParameters::reconcile(m);
  }
}

void before_save(RuntimeState& m) {
  Sanctuary::observe(m);
  Achievements::reconcile(m);
}

// What the platform sees follows what was saved; achievements newly
// unlocked are announced once.
void after_save(RuntimeState& m) {
  m.published_achievement_steps = Achievements::platform_steps(m);
  m.published_leaderboard_scores = TapProgress::scores(m);
  for (const Value& entry : Achievements::entries(m)) {
    std::string id = get_text(entry, "id");
    if (id.empty() || !Achievements::unlocked(m, id) || has(m.published_achievements, id)) continue;
    m.published_achievements[id] = true;
    m.presentation_event.emit(Value{{"kind", "achievement"}, {"name", get(entry, "name")}});
  }
}

ModelRules make_rules() {
  ModelRules r;
  r.restore = world_steps::restore;
  r.project = world_steps::project;
  r.observers.assign(std::begin(OBSERVERS), std::end(OBSERVERS));
  r.committed = committed;
  r.before_save = before_save;
  r.after_save = after_save;
  r.template_name = Gear::template_name;
  r.item_name = [](const RuntimeState& m, const Value& item) { return Gear::display_name(m, item); };
  return r;
}

}  // namespace

namespace World {

const ModelRules& rules() {
  static const ModelRules r = make_rules();
  return r;
}

std::vector<std::string> observer_names() {
  std::vector<std::string> names;
  for (const CommitObserver& o : OBSERVERS) names.emplace_back(o.name);
  return names;
}

}  // namespace World

}  // namespace tovel
