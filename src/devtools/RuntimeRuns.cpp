// The scripted runtime runs: a fresh game model played through the real
// screens by pushed pointer events, checked after each step, saved and
// reopened to check what persists, and reported under qa/.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "devtools/SelfTestHarness.hpp"
#include "dungeon/BattleHost.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/DungeonHazards.hpp"
#include "dungeon/views/BattleScreenState.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/TacticRadar.hpp"
#include "heroes/Team.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MembersView.hpp"
#include "shell/TacticsState.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "party/views/MixerScreenState.hpp"
#include "platform/Files.hpp"
#include "platform/InputEvent.hpp"
#include "camp/views/TavernView.hpp"
#include "shell/MainScene.hpp"
#include "world/World.hpp"

namespace tovel {

namespace {

constexpr const char* CONTRACTS = "3_签约配置表_Table";
// check_camp_start demands exactly this amount, and the figures written into the first run follow
// from it: 1000000 less 267000 for contract 0 is 733000, and less 200000 for the expansion is
// 533000. Changing it means changing those two as well.
constexpr double START_GOLD = 1000000;

// Sizes below 10 get four decimals and larger ones none, so 0.64 prints as 0.6400 and gold as
// 733000. check_amount changes its tolerance at the same limit.
std::string figure(double v) {
  char out[64];
  std::snprintf(out, sizeof out, std::abs(v) < 10 ? "%.4f" : "%.0f", v);
  return out;
}


std::string action_of(const MainScene& s) { return get_text(s.modal, "action"); }

// "" when the dialog of that action is open, else what is.
std::string dialog_is(const MainScene& s, const std::string& action, const std::string& by) {
  // Asking for an empty action demands that no dialog is open, and whatever is open is then
  // reported. The toast is added to the message because a press that was refused may have
  // explained itself there.
  const std::string open = action_of(s);
  if (open == action) return "";
  return by + " opened " + (open.empty() ? std::string("no dialog") : "\"" + open + "\"") +
         (s.notices.toast.empty() ? "" : " (" + s.notices.toast + ")");
}

// Made to be returned straight from a check's test: an empty text passes, and a text such as "on
// party" names the screen found instead.
std::string on_screen(const MainScene& s, const std::string& screen) {
  return s.screen == screen ? "" : "on " + s.screen;
}

// Shown now or waiting its turn.
bool toasted(const MainScene& s, const std::string& text) {
  if (s.notices.toast == text) return true;
  for (const Value& t : s.notices.toast_queue) {
    if (get_text(t, "text") == text) return true;
  }
  return false;
}

// The runs treat the member at index 0 as their warrior, also after a teacher has been recruited,
// so they depend on recruits not being placed in front of it.
int64_t first_uid(const RuntimeState& m) { return get_int(get(m.members, 0), "uid"); }

}  // namespace

// ---------------------------------------------------------------- drivers

void SelfTestHarness::hold_runtime(const std::string& id, double seconds) {
  // The queued steps run after this function has returned, so the press point and the deadline
  // live in shared pointers that the steps hold; references to locals would dangle. The same
  // pattern carries values between steps throughout the runs.
  auto window_point = std::make_shared<Vec2>();
  auto until = std::make_shared<int64_t>(0);
  then(1, [this, id, seconds, window_point, until] {
    const HitTarget* target = scene_.find_hit(id);
    if (!target) return fail("no control " + id + " on " + scene_.screen);
    const Rect& r = target->placed;
    // Targets are placed in canvas coordinates while input events carry window coordinates.
    // Without an installed layout the default transform is used.
    CanvasTransform t = scene_.display_layout.installed ? scene_.display_layout.canvas_transform() : CanvasTransform{};
    *window_point = t.apply(Vec2{r.x + r.w / 2, r.y + r.h / 2});
    // The press goes out before the deadline is taken from the clock, so the hold is no shorter
    // than asked. Fractions of a millisecond round up: 0.0015 s waits 2 ms.
    scene_.handle_input(MouseButtonEvent{MouseButton::Left, true, *window_point});
    *until = scene_.services().clock->monotonic_ms() + static_cast<int64_t>(std::ceil(seconds * 1000));
  });
  // The release uses the stored point, so it lands where the press did even if the control has
  // moved or gone in the meantime.
  then_when([this, until] { return scene_.services().clock->monotonic_ms() >= *until; },
            [this, window_point] { scene_.handle_input(MouseButtonEvent{MouseButton::Left, false, *window_point}); });
  then(1, nullptr);
}

void SelfTestHarness::drag_tactics_radar(Vec2 relative) {
  // The dialog first comes to rest, so the marker is where it is drawn.
  then_when([this] { return !scene_.popup.sliding(); }, [this, relative] {
    // The dialog is tested when the step runs, because an earlier press may have been refused and
    // the drag would then hit whatever lies below.
    if (get_text(scene_.modal, "action") != "tactics") return fail("no tactics dialog to drag on " + scene_.screen);
    const TacticsState& t = scene_.state<TacticsState>();
    auto* members = dynamic_cast<MembersView*>(scene_.feature_view("Members"));
    const double size = members ? members->tactic_marker_size() : 0.0;
    // The press has to land on the marker itself, so its centre is worked out from the pending
    // point and the size the Members view gives. Without that view the size is 0.
    const TacticRadar::Rect marker = TacticRadar::marker_rect(t.pending_tactic_point, size);
    const Vec2 from{marker.x + marker.w / 2, marker.y + marker.h / 2};
    // The target is a fraction of the radar's area: {0.1, 0.2} lies a tenth of the way across and
    // a fifth of the way down.
    const Vec2 to{TacticRadar::AREA.x + TacticRadar::AREA.w * relative.x,
                  TacticRadar::AREA.y + TacticRadar::AREA.h * relative.y};
    CanvasTransform view = scene_.display_layout.installed ? scene_.display_layout.canvas_transform() : CanvasTransform{};
    // Both points are transformed before they are subtracted, so the motion's relative part is in
    // window units like its position.
    const Vec2 a = view.apply(from), b = view.apply(to);
    scene_.handle_input(MouseButtonEvent{MouseButton::Left, true, a});
    scene_.handle_input(MouseMotionEvent{b, {b.x - a.x, b.y - a.y}, button_mask(MouseButton::Left), false});
    scene_.handle_input(MouseButtonEvent{MouseButton::Left, false, b});
  });
  then(1, nullptr);
}

// Acts within the step that is already running. The runs use it where a control's name depends on
// model state that is known only then, such as a member's uid or an item's iid.
void SelfTestHarness::press_runtime_now(const std::string& id) {
  if (!click_control(id)) fail("no control " + id + " on " + scene_.screen);
}

void SelfTestHarness::runtime_capture_view(const std::string& label) {
  // With capturing off no step is queued at all, so a run must not count on the extra frame this
  // would give it.
  if (!flags_.runtime_capture) return;
  // One more processed and drawn frame, so the capture shows the step.
  then(1, [this, label] {
    std::string why;
    const std::string name = runtime_prefix() + label + ".png";
    if (!save_screen(name, &why)) fail("cannot save " + name + ": " + why);
  });
}

// The flags are tried from the last run to the first and the first one set decides; with none set
// the captures belong to the first run.
std::string SelfTestHarness::runtime_prefix() const {
  if (flags_.dungeon_test) return "p5_";
  if (flags_.selection_test) return "p4_";
  if (flags_.gear_test) return "p3_";
  if (flags_.training_test) return "p2_";
  return "p1_";
}

void SelfTestHarness::check(const std::string& name, std::function<std::string()> test) {
  // An empty text from the test is a pass. The result is stored before fail is called, so a report
  // written on failure already lists this check as false. Test names share one record, and a later
  // check of the same name overwrites the earlier result.
  then(1, [this, name, test] {
    const std::string seen = test();
    runtime_checks_[name] = seen.empty();
    if (!seen.empty()) fail("check " + name + " failed: " + seen);
  });
}

void SelfTestHarness::check_amount(const std::string& name, double written, std::function<double()> rule,
                                   std::function<double()> actual) {
  // rule and actual are functions because they must be evaluated when the step runs, after the
  // presses queued before it have changed the model. The written figure is recorded and shown in
  // the message but not compared: the amount passes or fails by the rule alone. NaN means there is
  // no written figure.
  check(name, [this, name, written, rule, actual] {
    const double expected = rule(), seen = actual();
    // Only the amounts the run's script writes down carry a written figure.
    Value record{{"rule", expected}, {"actual", seen}};
    if (!std::isnan(written)) record["written"] = written;
    amounts_[name] = record;
    // Gold is whole; a chance is compared to four places.
    const double tolerance = std::abs(expected) < 10 ? 1e-4 : 0.5;
    if (std::abs(seen - expected) < tolerance) return std::string();
    const std::string note = std::isnan(written) ? "" : " (written " + figure(written) + ")";
    return "expected " + figure(expected) + " by the loaded data" + note + ", saw " + figure(seen);
  });
}

void SelfTestHarness::go_runtime(const std::string& screen) {
  then(1, [this, screen] {
    // The router may refuse or redirect a request, so arrival is tested rather than assumed.
    // Stopping here gives a clearer reason than a missing control in a later step.
    scene_.go(screen);
    if (scene_.screen != screen) fail("cannot reach " + screen + " (the router stayed on " + scene_.screen + ")");
  });
}

void SelfTestHarness::finish_runtime_run(std::function<void()> before_report) {
  // Queued last because missing art gathers over the screens the run has visited; an earlier check
  // would cover just the first of them.
  check("no_missing_art", [this] {
    return scene_.art.missing().empty() ? "" : "missing " + scene_.art.missing().front();
  });
  then(1, [this, before_report = std::move(before_report)] {
    // Runs in the same step as the report and ahead of it, which lets a run fill report_extra_
    // from its final state.
    if (before_report) before_report();
    write_runtime_report();
  });
}

void SelfTestHarness::write_runtime_report() {
  // This function is itself the failure hook. Clearing the hook first keeps a failure raised from
  // here on from writing a second report.
  on_failure_ = nullptr;
  Value missing = Value::array();
  for (const std::string& key : scene_.art.missing()) missing.push_back(key);
  Value errors = Value::array();
  for (const std::string& e : errors_) errors.push_back(e);
  Value report = Value::object();
  // The checks become top-level keys of the report. Extras are copied after the fixed fields and
  // would replace one of the same name, except for errors, which is set last.
  for (const auto& [key, value] : runtime_checks_.items()) report[key] = value;
  report["amounts"] = amounts_;
  report["missing_assets"] = missing;
  report["window"] = Value::array({scene_.screen_rect().w, scene_.screen_rect().h});
  report["source_tables"] = static_cast<int64_t>(scene_.model ? scene_.model->data().tables().size() : 0);
  report["scope"] = "fresh game model through the real screens, " + run_;
  for (const auto& [key, value] : report_extra_.items()) report[key] = value;
  report["errors"] = errors;
  const ShellServices& s = scene_.services();
  const std::string path = qa_path(report_name_);
  // The directory is the path up to its last slash and has to exist before the write.
  s.files->make_dirs(path.substr(0, path.rfind('/')));
  // A failed write is added after the report was put together, so the printed report does not name
  // it, but the exit code below still turns to 1.
  if (!s.files->write(path, report.dump(1, '\t') + "\n")) errors_.push_back("cannot write " + path);
  print(marker_ + report.dump());
  // Missing art fails the run by itself, even when no check has recorded an error.
  finish(errors_.empty() && missing.empty() ? 0 : 1);
}

// ---------------------------------------------------------------- runs

void SelfTestHarness::schedule_runtime() {
  // A failed check still writes the report, naming it, and ends the run.
  on_failure_ = [this] { write_runtime_report(); };
  struct Run {
    const char* name;
    const char* marker;
    const char* report;
    void (SelfTestHarness::*schedule)();
  };
  // run_ selects a row by name. The row's function merely queues steps, so schedule_runtime
  // returns before the first press is made. The marker and the report name are set ahead of that
  // because write_runtime_report needs both, also when the very first check fails.
  static constexpr Run RUNS[] = {
      {"runtime", "P1_UI_TEST ", "p1_ui.json", &SelfTestHarness::schedule_p1},
      {"training", "P2_UI_TEST ", "p2_ui.json", &SelfTestHarness::schedule_p2},
      {"gear", "P3_UI_TEST ", "p3_ui.json", &SelfTestHarness::schedule_p3},
      {"selection", "P4_UI_TEST ", "p4_ui.json", &SelfTestHarness::schedule_p4},
      {"dungeon", "P5_UI_TEST ", "p5_ui.json", &SelfTestHarness::schedule_p5},
  };
  for (const Run& run : RUNS) {
    if (run_ != run.name) continue;
    marker_ = run.marker;
    report_name_ = run.report;
    return (this->*run.schedule)();
  }
  // A name that matches no row still gets one step, so the failure takes the same way as a failed
  // check instead of leaving an empty schedule.
  then(1, [this] { fail("runtime UI run \"" + run_ + "\" is not available in this build"); });
}

// From the title into the camp, then through the door into the tavern.
void SelfTestHarness::check_camp_start() {
  check("camp_start", [this] {
    if (scene_.screen != "adventure") return "the run starts on " + scene_.screen;
    // Compared exactly: the starting gold is a whole number that a double holds without rounding,
    // and nothing may have been earned or spent before this check.
    if (scene_.model->gold != START_GOLD) return "gold " + figure(scene_.model->gold);
    return std::string();
  });
}

void SelfTestHarness::schedule_tavern_evening() {
  // A run that does not begin on the title passes through this step unchanged, and the check that
  // follows then decides whether the camp was reached.
  then(1, [this] {
    if (scene_.screen == "title") scene_.title_flow.finish_title_start();
  });
  check_camp_start();
}

void SelfTestHarness::schedule_p1() {
  // The raw pointer is captured by the steps of this run. That holds because the run does not swap
  // the scene's model; its reload check opens a second model beside it.
  RuntimeState* m = scene_.model.get();
  schedule_tavern_evening();
  runtime_capture_view("fresh_camp");
  // The door starts a passage that takes time. The two steps below push it forward by hand, and
  // the check demands both the tavern screen and a passage that has ended.
  press_runtime("enter_tavern");
  // The passage by hand: to its swap, then to its end.
  then(1, [this] { scene_.advance_tavern_passage(1.0); });
  then(1, [this] { scene_.advance_tavern_passage(10.0); });
  check("tavern_entered", [this] {
    return scene_.screen == "tavern" && !scene_.tavern_passage.active() ? "" : "on " + scene_.screen;
  });
  press_runtime("nav_2");
  check("contracts_open", [this] { return scene_.screen == "contracts" ? "" : "on " + scene_.screen; });
  press_runtime("row_0");
  check("contract_dialog", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "contract" ? "" : "row_0 opened \"" + action + "\"";
  });
  press_runtime("modal_cancel");
  // The rule is a constant here, since a cancelled dialog has to leave the starting gold
  // untouched.
  check_amount("contract_cancel_gold", START_GOLD, [] { return START_GOLD; }, [m] { return m->gold; });
  press_runtime("row_0");
  press_runtime("modal_confirm");
  // Contract 0 is asked for as row 1, column 3, so this lookup counts from one, unlike the indices
  // in owned_contracts. With a price of 267000 the rule gives 733000.
  check_amount("contract_0_gold", 733000, [m] { return START_GOLD - m->number(CONTRACTS, 1, 3); },
               [m] { return m->gold; });
  check("contract_0_owned", [m] {
    return std::find(m->owned_contracts.begin(), m->owned_contracts.end(), 0) != m->owned_contracts.end()
               ? ""
               : "contract 0 is not owned";
  });
  schedule_p1_rest();
}

// The drink row of a drink index on the drinks screen; "" when not listed.
std::string SelfTestHarness::drink_row(int64_t drink) const {
  int64_t i = 0;
  for (const auto& [key, value] : scene_.model->drinks.items()) {
    // The position in the drinks list, not the drink's own index, decides the row: position 7
    // gives row_1. The page is not part of the name, so the right page has to be showing already.
    if (key == std::to_string(drink)) return "row_" + std::to_string(i % 6);
    ++i;
  }
  return "";
}

// Queues: the drink's row and its confirm, then the stock check.
void SelfTestHarness::stock_drink(const std::string& check_name, int64_t drink) {
  auto gold = std::make_shared<double>(0);
  // The gold is noted in the same step that opens the dialog, before the confirm that could charge
  // for the drink. The row is looked up at that moment as well, because it depends on the model's
  // list.
  then(2, [this, drink, gold] {
    *gold = scene_.model->gold;
    const std::string row = drink_row(drink);
    if (row.empty() || !click_control(row)) fail("drink " + std::to_string(drink) + " has no row on " + scene_.screen);
  });
  press_runtime("modal_confirm");
  RuntimeState* m = scene_.model.get();
  check(check_name, [m, drink, gold] {
    if (std::find(m->stocked.begin(), m->stocked.end(), drink) == m->stocked.end()) {
      return "drink " + std::to_string(drink) + " is not stocked";
    }
    // An exact comparison is enough: if stocking is free, no arithmetic has touched the gold. Both
    // ways of failing are told apart, not stocked and stocked at a cost.
    return m->gold == *gold ? std::string() : "stocking cost " + figure(*gold - m->gold) + " gold";
  });
}

void SelfTestHarness::schedule_p1_rest() {
  RuntimeState* m = scene_.model.get();
  press_runtime("nav_1");
  check("drinks_open", [this] { return scene_.screen == "drinks" ? "" : "on " + scene_.screen; });
  stock_drink("drink_0_stocked_free", 0);
  runtime_capture_view("drinks");

  // The expansion, paid at the price the expansion screen quotes.
  auto price = std::make_shared<double>(0);
  auto before = std::make_shared<double>(0);
  press_runtime("nav_3");
  // Quote and gold have to be read before the expansion is confirmed; afterwards tavern_value
  // could quote for the new level and the gold would already be reduced.
  then(1, [m, price, before] {
    *price = static_cast<double>(m->tavern_value(3));
    *before = m->gold;
  });
  press_runtime("expand");
  check("expand_dialog", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "expand" ? "" : "expand opened \"" + action + "\" (" + scene_.notices.toast + ")";
  });
  press_runtime("modal_confirm");
  then(1, [this] {
    // The renovation is pushed on by 9 seconds in one call instead of being waited for. If there
    // is no tavern view nothing advances, and the level check below reports it.
    if (TavernView* tavern = scene_.tavern_view()) tavern->advance_renovation(9.0);
  });
  then(2, nullptr);
  check("tavern_level_2", [m] { return m->tavern_level == 2 ? "" : "tavern level " + std::to_string(m->tavern_level); });
  // The rule uses the price that was quoted on the screen, while the written 533000 stands for
  // 733000 less 200000.
  check_amount("expansion_gold", 533000, [price, before] { return *before - *price; }, [m] { return m->gold; });
  go_runtime("drinks");
  stock_drink("drink_1_stocked_free", 1);
  check("two_stocked", [m] { return m->stocked.size() == 2 ? "" : std::to_string(m->stocked.size()) + " stocked"; });

  // Guests: a fixed generator and minute ticks in the camp.
  go_runtime("adventure");
  then(1, [this, m] {
    // The fixed seed makes the arrivals repeatable. Extra random draws in the ticks would change
    // which guests come, and so what later steps meet.
    m->rng.set_seed(44);
    // At most 120 ticks of 60 seconds, two hours of game time, and the loop ends as soon as two
    // guests are there. If it runs out, the check below gives the number that came.
    for (int i = 0; i < 120 && m->guests.size() < 2; ++i) World::tick(*m, 60);
  });
  check("two_guests", [m] { return m->guests.size() >= 2 ? "" : std::to_string(m->guests.size()) + " guests came"; });
  go_runtime("tavern");
  runtime_capture_view("visitors");
  auto guest_price = std::make_shared<double>(0);
  // The asking price is noted while the guest is still in the list, since the recruit may remove
  // it.
  then(1, [m, guest_price, before] {
    *guest_price = get_real(m->guests[0], "price");
    *before = m->gold;
  });
  press_runtime("guest_0");
  check("guest_screen", [this] { return scene_.screen == "guest" ? "" : "on " + scene_.screen; });
  press_runtime("guest_recruit");
  check("recruit_dialog", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "recruit" ? "" : "guest_recruit opened \"" + action + "\"";
  });
  runtime_capture_view("recruit");
  press_runtime("modal_confirm");
  check("two_members", [m] { return m->members.size() == 2 ? "" : std::to_string(m->members.size()) + " members"; });
  // No figure is written down because the price belongs to a generated guest. The rule is the gold
  // before the confirm less the noted price.
  check_amount("recruit_gold", NAN, [before, guest_price] { return *before - *guest_price; }, [m] { return m->gold; });

  // The screens a new player looks at next.
  then(1, [this, m] { scene_.selection.select_member(get_int(m->members[0], "uid")); });
  check("party_open", [this] { return scene_.screen == "party" ? "" : "on " + scene_.screen; });
  runtime_capture_view("party");
  go_runtime("inventory");
  press_runtime("item_0");
  check("item_actions", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "item_actions" ? "" : "item_0 opened \"" + action + "\"";
  });
  press_runtime("modal_cancel");
  // Cancelling the item card has to close it and also put nothing into the mixer.
  check("mixer_empty", [this, m] {
    if (scene_.modal_open()) return std::string("the item card stayed open");
    return m->blend.empty() ? "" : std::to_string(m->blend.size()) + " mixer inputs";
  });
  go_runtime("shop");
  runtime_capture_view("gold_shop");
  go_runtime("adventure");
  press_runtime("training");
  check("training_start_dialog", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "training_start" ? "" : "training opened \"" + action + "\" (" + scene_.notices.toast + ")";
  });
  press_runtime("modal_cancel");
  check("training_cancelled", [m] { return m->training_running() ? "a training started" : ""; });

  // What a restart finds.
  check("saved", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  check("reloaded", [this, m] {
    std::string why;
    // The second model lives only inside this check. The scene goes on with its own, and the two
    // are compared on gold, members and stocked drinks.
    auto again = open_saved_model(&why);
    if (!again) return "no second model: " + why;
    if (again->gold != m->gold) return "gold " + figure(again->gold) + " after the reload, " + figure(m->gold) + " before";
    if (again->members.size() != 2) return std::to_string(again->members.size()) + " members after the reload";
    if (again->stocked.size() != 2) return std::to_string(again->stocked.size()) + " stocked after the reload";
    return std::string();
  });
  finish_runtime_run();
}


// A fixture item of a table row, with its identity, in the bag.
int64_t SelfTestHarness::fixture_item(int64_t row, int64_t level) {
  RuntimeState& m = *scene_.model;
  // The item gets its identity and level first and is pushed last, so the bag receives the
  // finished piece. Level 0 leaves it as Gear::item made it. No capacity test is made here, so
  // callers have to leave room.
  Value item = Gear::item(m, row);
  Gear::assign_identity(m, item);
  if (level > 0) Equipment032::set_gold_level(m, item, level);
  m.inventory.push_back(item);
  return get_int(item, "iid");
}

void SelfTestHarness::schedule_p3() {
  RuntimeState* m = scene_.model.get();
  // These two values are the reference for the wearing, unequipping and sale checks; the count is
  // taken afresh when the sale dialog opens.
  auto bag = std::make_shared<size_t>(0);
  auto iid = std::make_shared<int64_t>(0);
  then(1, [this] {
    if (scene_.screen == "title") scene_.title_flow.finish_title_start();
  });
  go_runtime("inventory");
  check("bag_capacity_84", [m] {
    const int64_t capacity = Gear::capacity(*m);
    return capacity == 84 ? "" : "capacity " + std::to_string(capacity);
  });
  then(1, [m, bag, iid] {
    *bag = m->inventory.size();
    *iid = get_int(get(m->inventory, 0), "iid");
  });
  press_runtime("item_0");
  check("item_actions", [this] { return dialog_is(scene_, "item_actions", "item_0"); });
  runtime_capture_view("item_actions");
  press_runtime("item_primary");
  check("item_targets", [this] { return on_screen(scene_, "item_targets"); });
  press_runtime("target_0");
  // Choosing a target has to equip without a further dialog. The item is recognised by its iid,
  // and the bag must have lost exactly one entry, hence size + 1 against the noted count.
  check("equipped_at_once", [this, m, bag, iid] {
    if (scene_.modal_open()) return dialog_is(scene_, "", "target_0");
    const Value& worn = get(Gear::slots(*m, first_uid(*m)), 0);
    if (get_int(worn, "iid") != *iid) return std::string("slot 0 does not hold the item");
    return m->inventory.size() + 1 == *bag ? "" : "the bag holds " + std::to_string(m->inventory.size());
  });
  runtime_capture_view("equipped");

  // The member card: a trait chip only hints; the worn slot unequips.
  then(1, [this, m] { scene_.selection.select_member(first_uid(*m)); });
  check("party_open", [this] { return on_screen(scene_, "party"); });
  runtime_capture_view("party");
  press_runtime("trait_0");
  check("trait_opens_nothing", [this] { return scene_.modal_open() ? dialog_is(scene_, "", "trait_0") : ""; });
  press_runtime("equipped_0");
  check("equipment_manage", [this] { return dialog_is(scene_, "equipment_manage", "equipped_0"); });
  press_runtime("modal_confirm");
  // Both halves matter: the slot is empty again and the bag is back at its noted count, so the
  // item was neither lost nor doubled.
  check("unequipped", [m, bag] {
    if (!get(Gear::slots(*m, first_uid(*m)), 0).empty()) return std::string("slot 0 still holds an item");
    return m->inventory.size() == *bag ? "" : "the bag holds " + std::to_string(m->inventory.size());
  });

  // The mixer: bought, installed, opened; one material alone makes nothing.
  go_runtime("shop");
  press_runtime("row_0");
  check("shop_offer", [this] { return dialog_is(scene_, "shop", "row_0"); });
  press_runtime("modal_confirm");
  go_runtime("inventory");
  // The run relies on position 6 of the bag holding the item whose primary action installs the
  // mixer. A change to the starting bag would shift it, and mixer_ready would then fail.
  press_runtime("item_6");
  press_runtime("item_primary");
  check("mixer_ready", [m] { return Gear::mixer_ready(*m) ? "" : "no mixer after item 6: " + m->last_error; });
  press_runtime("blend_action");
  check("mixer_open", [this] {
    return scene_.state<MixerScreenState>().mixer_open ? "" : std::string("blend_action opened no mixer");
  });
  press_runtime("item_0");
  press_runtime("item_mix");
  check("one_input", [m] { return m->blend.size() == 1 ? "" : std::to_string(m->blend.size()) + " inputs"; });
  press_runtime("blend_action");
  auto started = std::make_shared<int64_t>(0);
  // The clock is read in the step after the press, so the wait counts from a moment when the mixer
  // has already been told to start.
  then(1, [this, started] { *started = scene_.services().clock->monotonic_ms(); });
  then_when(
      [this, started] {
        // Wind-up plus duration plus a tenth of a second. The margin keeps the check from looking
        // at the mixer just before it has finished.
        const double wait = MixerScreenState::MIXER_WINDUP + MixerScreenState::MIXER_DURATION + 0.1;
        return scene_.services().clock->monotonic_ms() - *started >= static_cast<int64_t>(wait * 1000);
      },
      nullptr);
  // A mix that makes nothing must keep its input: the one material is still there as an item and
  // no result dialog has opened.
  check("mixer_invalid", [this, m] {
    if (scene_.modal_open()) return dialog_is(scene_, "", "the mix");
    return m->blend.size() == 1 && item_cells::is_item(m->blend[0]) ? "" : std::string("the input did not stay");
  });
  runtime_capture_view("mixer_invalid");
  check("saved", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  check("mixer_reloaded", [this] {
    std::string why;
    auto again = open_saved_model(&why);
    if (!again) return "no second model: " + why;
    // The input and the installed mixer are both expected to survive the restart, so the saved
    // state covers the mixer's contents as well as the bag.
    if (again->blend.size() != 1) return std::to_string(again->blend.size()) + " inputs after the reload";
    return Gear::mixer_ready(*again) ? "" : std::string("no mixer after the reload");
  });
  press_runtime("blend_0");
  check("input_taken_back", [m] { return m->blend.empty() ? "" : std::string("the input stayed in the mixer"); });

  // A sale: cancelled first, then held to its end.
  auto gold = std::make_shared<double>(0);
  auto price = std::make_shared<double>(0);
  then(1, [this] { scene_.go("inventory"); });
  press_runtime("item_0");
  press_runtime("item_sell");
  // This check also takes the references for the sale: gold, bag count and price as they stand
  // while the dialog is open and nothing has been sold.
  check("sale_dialog", [this, m, gold, price, bag] {
    *gold = m->gold;
    *bag = m->inventory.size();
    // The dialog's index is turned into a bag position by index_of and not used as one directly. A
    // negative position leaves the price as it was instead of reading outside the bag.
    const int64_t at = Gear::index_of(*m, get_int(scene_.modal, "index"));
    if (at >= 0) *price = static_cast<double>(Gear::sale_price(*m, m->inventory[static_cast<size_t>(at)]));
    return dialog_is(scene_, "item_sale", "item_sell");
  });
  runtime_capture_view("sale_confirmation");
  press_runtime("modal_cancel");
  check_amount("sale_cancel_gold", NAN, [gold] { return *gold; }, [m] { return m->gold; });
  press_runtime("item_0");
  press_runtime("item_sell");
  // The dialog is a new one after the cancel, so the price is read from it again. The noted gold
  // still holds because the cancel check showed it unchanged.
  then(1, [this, price, m] {
    const int64_t at = Gear::index_of(*m, get_int(scene_.modal, "index"));
    if (at >= 0) *price = static_cast<double>(Gear::sale_price(*m, m->inventory[static_cast<size_t>(at)]));
  });
  // The sale is confirmed by holding, so the press lasts 0.15 s longer than the required time.
  // That time is read while the run is being queued, not when the press happens.
  hold_runtime("modal_confirm", scene_.destructive_hold.time() + 0.15);
  check_amount("sale_gold", NAN, [gold, price] { return *gold + *price; }, [m] { return m->gold; });
  check("sold", [m, bag] {
    return m->inventory.size() + 1 == *bag ? "" : "the bag holds " + std::to_string(m->inventory.size());
  });

  // A craft of three fixture items.
  then(1, [this, m] {
    // These three rows are the inputs the craft checks below expect to become row 82; another
    // choice of rows would need another expected output.
    for (int64_t row : {4, 1578, 1582}) fixture_item(row);
    if (!m->checkpoint()) return fail("the fixture items cannot be saved: " + m->last_error);
    for (int64_t k = 3; k > 0; --k) {
      // Counting back from the end finds the new items in their order even if put takes them out
      // of the bag: with 10 items k = 3 is position 7, and with 9 left k = 2 is position 7 again.
      const int64_t iid = get_int(m->inventory[m->inventory.size() - static_cast<size_t>(k)], "iid");
      if (!Gear::put(*m, iid)) return fail("a fixture item cannot go into the mixer: " + m->last_error);
    }
    // The model was changed without going through a control, so the scene is rebuilt here for the
    // next press to find its targets.
    scene_.rebuild();
  });
  check("three_inputs", [m] { return m->blend.size() == 3 ? "" : std::to_string(m->blend.size()) + " inputs"; });
  press_runtime("blend_action");
  then(1, [this, started] { *started = scene_.services().clock->monotonic_ms(); });
  // 700 ms puts the next step in the middle of the mix, where presses have to be ignored.
  then_when([this, started] { return scene_.services().clock->monotonic_ms() - *started >= 700; }, nullptr);
  then(1, [this] {
    // Presses while it runs change nothing.
    click_control("blend_action");
    click_control("blend_0");
  });
  check("inputs_kept_while_mixing", [m] { return m->blend.size() == 3 ? "" : std::to_string(m->blend.size()) + " inputs"; });
  // Both waits count from the same started value, so this one ends 2150 ms after the start and not
  // 1450 ms after the presses.
  then_when([this, started] { return scene_.services().clock->monotonic_ms() - *started >= 700 + 1450; }, nullptr);
  check("craft_result", [m] {
    if (!m->blend.empty()) return std::to_string(m->blend.size()) + " inputs left";
    const int64_t row = item_cells::row_of(m->craft_output);
    return row == 82 ? "" : "the output is row " + std::to_string(row);
  });
  runtime_capture_view("craft_result");
  check("craft_saved", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  // The finished output still sits in the mixer at this point, so this shows that it is saved
  // before the player has taken it.
  check("craft_reloaded", [this] {
    std::string why;
    auto again = open_saved_model(&why);
    if (!again) return "no second model: " + why;
    const int64_t row = item_cells::row_of(again->craft_output);
    return row == 82 ? "" : "the output after the reload is row " + std::to_string(row);
  });
  // The result's dialog may still be open and would lie over the output slot pressed next.
  then(1, [this] { scene_.close_modal(); });
  press_runtime("craft_output");
  check("output_in_bag", [m] {
    if (item_cells::is_item(m->craft_output)) return std::string("the output stayed in the mixer");
    return item_cells::row_of(m->inventory.back()) == 82 ? "" : std::string("the bag's last item is no row 82");
  });

  // Two like pieces of gear: the chance the mixer shows.
  then(1, [this, m] {
    // The same table row at gold levels 1 and 3, so the two pieces differ in level alone before
    // the mixer plans their fusion.
    for (int64_t level : {1, 3}) {
      const int64_t iid = fixture_item(5, level);
      if (!Gear::put(*m, iid)) return fail("item 5 cannot go into the mixer: " + m->last_error);
    }
    scene_.rebuild();
  });
  // Under the live gear rules two such pieces may make no plan at all; the
  // mixer must then say why instead of showing a chance.
  auto plan = std::make_shared<Value>();
  then(1, [this, m, plan] {
    *plan = Gear::recipe(*m);
    // Toasts from earlier steps are cleared so that one found after the press can only have come
    // later than this point. The plan is taken now, with the same inputs the mixer is about to
    // use.
    scene_.notices.toast.clear();
    scene_.notices.toast_queue = Value::array();
  });
  press_runtime("blend_action");
  check("fusion_probability", [this, plan] {
    const std::string error = get_text(*plan, "error");
    Value record{{"written", 0.64}};
    std::string seen;
    // Either outcome of the plan can pass. With an error, no dialog may open and that very text
    // must be shown or queued as a toast; without one, the dialog has to show the plan's chance.
    if (!error.empty()) {
      record["rule"] = error;
      record["actual"] = toasted(scene_, error) ? error : scene_.notices.toast;
      if (scene_.modal_open()) {
        seen = dialog_is(scene_, "", "blend_action");
      } else if (!toasted(scene_, error)) {
        seen = "the mixer said \"" + scene_.notices.toast + "\", the plan \"" + error + "\"";
      }
    } else {
      const double chance = get_real(*plan, "chance");
      // The dialog can carry its chance in star_plan or in preview. The inner lookup is the
      // fallback, used when star_plan holds none.
      const double shown = get_real(get(scene_.modal, "star_plan"), "chance", get_real(get(scene_.modal, "preview"), "chance"));
      record["rule"] = chance;
      record["actual"] = shown;
      if (!scene_.modal_open()) {
        seen = "blend_action opened no dialog";
      } else if (std::abs(shown - chance) > 1e-4) {
        seen = "shown " + figure(shown) + ", the plan " + figure(chance);
      }
    }
    // Stored before the return, so the amounts hold the rule and what was seen also when the check
    // fails.
    amounts_["fusion_probability"] = record;
    return seen;
  });
  runtime_capture_view("fusion_probability");
  finish_runtime_run();
}


namespace {

// Used in two ways: to compare the course before and after a reload, and as the length of the tick
// that carries it past its end.
double remaining(const RuntimeState& m) {
  return get_real(m.training, "duration") - get_real(m.training, "elapsed");
}

// The first student's action phase; "" without one.
std::string first_phase(const RuntimeState& m) {
  // Actions are keyed by the student's uid as text: for student 7 the phase is looked up under
  // "7".
  const Value& students = get_array(m.training, "students");
  if (students.empty()) return "";
  return get_text(get(get_object(m.training, "actions"), std::to_string(as_int(students[0]))), "phase");
}

}  // namespace

// Contract 0 and drink 1, then guests by minute ticks until one comes.
void SelfTestHarness::schedule_first_guest(uint64_t seed, int ticks) {
  // The pointer is captured by steps that may belong to a run which swaps the model later. That is
  // sound as long as the swap is queued behind them, because the steps run in order.
  RuntimeState* m = scene_.model.get();
  go_runtime("contracts");
  press_runtime("row_0");
  press_runtime("modal_confirm");
  check("contract_0_owned", [m] {
    return std::find(m->owned_contracts.begin(), m->owned_contracts.end(), 0) != m->owned_contracts.end()
               ? ""
               : "contract 0 is not owned: " + m->last_error;
  });
  go_runtime("drinks");
  stock_drink("drink_1_stocked_free", 1);
  go_runtime("adventure");
  then(1, [m, seed, ticks] {
    // Seed and tick count go together: this run of random numbers is expected to bring a guest of
    // kind 2 first. In the loop below, 60 ticks of 60 seconds allow one hour of game time.
    m->rng.set_seed(seed);
    for (int i = 0; i < ticks && m->guests.empty(); ++i) World::tick(*m, 60);
  });
  check("teacher_came", [m] {
    if (m->guests.empty()) return std::string("no guest came");
    const int64_t kind = get_int(m->guests[0], "kind");
    return kind == 2 ? "" : "the first guest is of kind " + std::to_string(kind);
  });
  go_runtime("tavern");
  auto before = std::make_shared<double>(0);
  auto price = std::make_shared<double>(0);
  then(1, [m, before, price] {
    *before = m->gold;
    *price = get_real(m->guests[0], "price");
  });
  press_runtime("guest_0");
  press_runtime("guest_recruit");
  press_runtime("modal_confirm");
  // The whole party is searched instead of its last entry, so the check does not depend on where a
  // recruit is placed.
  check("teacher_recruited", [m] {
    for (const Value& member : m->members) {
      if (get_int(member, "kind") == 2) return std::string();
    }
    return "no teacher in the party: " + m->last_error;
  });
  check_amount("recruit_gold", NAN, [before, price] { return *before - *price; }, [m] { return m->gold; });
}

void SelfTestHarness::schedule_p2() {
  schedule_tavern_evening();
  schedule_first_guest(813, 60);
  // The steps of this run reach the model through the scene, since a reloaded one replaces it
  // half-way. The charge count noted here remains the reference to the end: one used after the
  // first course, two after the second.
  auto charges = std::make_shared<int64_t>(0);
  go_runtime("adventure");
  then(1, [this, charges] { *charges = scene_.model->training_charges(); });
  press_runtime("training");
  check("training_dialog", [this] { return dialog_is(scene_, "training_start", "training"); });
  press_runtime("modal_cancel");
  check("cancel_keeps_charges", [this, charges] {
    const int64_t now = scene_.model->training_charges();
    if (scene_.model->training_running()) return std::string("a training started");
    return now == *charges ? "" : std::to_string(*charges - now) + " charges used";
  });
  press_runtime("training");
  press_runtime("modal_confirm");
  check("training_running", [this, charges] {
    if (scene_.screen != "training") return on_screen(scene_, "training");
    if (get_text(scene_.model->training, "state") != "running") return std::string("no running training");
    // The charge has to be taken when the course starts, exactly one, and not when it ends.
    const int64_t used = *charges - scene_.model->training_charges();
    return used == 1 ? "" : std::to_string(used) + " charges used";
  });
  runtime_capture_view("training_start");

  // The first student's phases in steps of 0.1 s.
  struct Phase {
    const char* name;
    bool reached;  // waits until the phase is reached, else until it is left
  };
  // The last entry repeats attack with reached false, which waits for the student to leave that
  // phase. Its label is training_recovery, while the others are named after the phase they wait
  // for.
  for (Phase p : {Phase{"move", true}, Phase{"attack", true}, Phase{"attack", false}}) {
    const std::string label = p.reached ? std::string("training_") + p.name : "training_recovery";
    then(1, [this, p, label] {
      RuntimeState& m = *scene_.model;
      // Ticks go on while the student's state differs from the one wanted. For attack with reached
      // true that is while the phase is something else, with reached false while it is still
      // attack. The limit is 400 ticks of 0.1 s, 40 seconds of course time.
      for (int i = 0; i < 400 && (first_phase(m) == p.name) != p.reached; ++i) World::tick(m, 0.1);
      // Tested again because the loop also ends when its ticks run out. The result is stored by
      // hand, since this step does work that check does not, and the early return keeps it from
      // being set to true afterwards.
      if ((first_phase(m) == p.name) != p.reached) {
        runtime_checks_[label] = false;
        fail("check " + label + " failed: the first student is in \"" + first_phase(m) + "\" after 400 ticks");
        return;
      }
      runtime_checks_[label] = true;
      scene_.rebuild();
      scene_.invalidate_ui();
    });
    runtime_capture_view(label);
  }

  // A restart in the middle of the course.
  auto left = std::make_shared<double>(0);
  // The remaining time is noted in the same step as the save, so no frame can advance the course
  // between the two.
  check("saved_running", [this, left] {
    *left = remaining(*scene_.model);
    // A running course is saved as it stands, as the game does on leaving.
    return scene_.model->checkpoint(true) ? "" : "the save was refused: " + scene_.model->last_error;
  });
  then(1, [this] {
    std::string why;
    auto again = open_saved_model(&why);
    if (!again) return fail("no second model: " + why);
    // From here on the scene plays the reloaded model. The steps below therefore test a course
    // that has really passed through the save.
    scene_.swap_model(std::move(again));
  });
  // The difference may be at most a millionth of a second. open_saved_model switches offline
  // progress off, so the time between the save and the reload is not meant to count.
  check("reload_keeps_remaining_time", [this, left] {
    const double now = remaining(*scene_.model);
    return std::abs(now - *left) < 1e-6 ? "" : "remaining " + figure(now) + " s, " + figure(*left) + " s before";
  });
  go_runtime("training");
  press_runtime("return");
  check("stop_dialog", [this] { return dialog_is(scene_, "training_stop", "return"); });
  press_runtime("modal_cancel");
  check("still_running", [this] { return scene_.model->training_running() ? "" : std::string("the training stopped"); });
  // One tick of the remaining time plus 0.2 s carries the course past its end. The two empty
  // frames after it give the screen time to move to the result by itself.
  then(1, [this] { World::tick(*scene_.model, remaining(*scene_.model) + 0.2); });
  then(2, nullptr);
  check("training_finished", [this] {
    if (get_text(scene_.model->training, "state") != "finished") return std::string("the training did not finish");
    return on_screen(scene_, "training_result");
  });
  runtime_capture_view("training_result");

  // The result read line by line from the camp.
  auto report = std::make_shared<Value>();
  go_runtime("adventure");
  press_runtime("training");
  // The report is kept before it is acknowledged, to be compared with the one found in the save
  // afterwards.
  check("result_reopened", [this, report] {
    *report = get(scene_.model->training, "report");
    return on_screen(scene_, "training_result");
  });
  // The condition does the work: on each poll it taps the result once and returns false, and when
  // the screen has changed it returns true. This reads a result of however many lines without
  // knowing their number.
  then_when(
      [this] {
        if (scene_.screen != "training_result") return true;
        click_control("training_ack");
        return false;
      },
      nullptr);
  check("result_acknowledged", [this] { return on_screen(scene_, "adventure"); });
  // No checkpoint is asked for in this run after the acknowledgement, so the reload shows that
  // acknowledging has saved by itself. The report must be equal as a whole and the charge must not
  // have come back.
  check("result_saved", [this, report, charges] {
    std::string why;
    auto again = open_saved_model(&why);
    if (!again) return "no second model: " + why;
    if (!get_bool(again->training, "acknowledged")) return std::string("the reloaded result is not acknowledged");
    if (get(again->training, "report") != *report) return std::string("the reloaded report differs");
    const int64_t used = *charges - again->training_charges();
    return used == 1 ? "" : std::to_string(used) + " charges used after the reload";
  });

  // A second course, stopped early and acknowledged by the Escape key.
  press_runtime("training");
  press_runtime("modal_confirm");
  check("second_course", [this] { return scene_.model->training_running() ? "" : std::string("no second course"); });
  // A second of course time passes before the stop, so the course is ended after it has begun to
  // run.
  then(1, [this] { World::tick(*scene_.model, 1.0); });
  press_runtime("return");
  press_runtime("modal_confirm");
  check("early_stop", [this] { return on_screen(scene_, "training_result"); });
  // Press and release go out in separate steps, as a real key would, so the release cannot act on
  // the screen the press has just left within the same frame.
  then(1, [this] { scene_.handle_input(KeyEvent{Key::Escape, 0, true, false}); });
  then(1, [this] { scene_.handle_input(KeyEvent{Key::Escape, 0, false, false}); });
  check("escape_acknowledges", [this, charges] {
    if (scene_.screen != "adventure") return on_screen(scene_, "adventure");
    // Counted from the start of the run: a course stopped early costs its charge like a finished
    // one.
    const int64_t used = *charges - scene_.model->training_charges();
    return used == 2 ? "" : std::to_string(used) + " charges used by two courses";
  });
  // The callback runs at the very end, so the report holds the second course, the one that was
  // stopped early.
  finish_runtime_run([this] { report_extra_["training_report"] = get(scene_.model->training, "report"); });
}


// From the title by its start control; a title without one is entered directly.
void SelfTestHarness::schedule_start() {
  then(2, [this] {
    if (scene_.screen != "title") return;
    if (!click_control("start")) scene_.title_flow.finish_title_start();
  });
  then(2, [this] {
    // The start's slide is skipped: runtime runs need the camp at once.
    if (scene_.screen == "adventure" && scene_.title_flow.startup.entry_running()) scene_.title_flow.finish_title_start();
  });
  check_camp_start();
}

void SelfTestHarness::schedule_p5() {
  RuntimeState* m = scene_.model.get();
  schedule_start();
  auto item = std::make_shared<int64_t>(0);
  then(1, [this, m, item] {
    *item = get_int(get(m->inventory, 0), "iid");
    // The figure's control is named after the member's uid, which is read here together with the
    // iid of the first bag item. That iid names the control in the picker later.
    press_runtime_now("actor_" + std::to_string(first_uid(*m)));
  });
  then(2, nullptr);
  check("warrior_card", [this] { return on_screen(scene_, "party"); });
  press_runtime("equipped_0");
  check("equipment_pick", [this] { return on_screen(scene_, "equipment_pick"); });
  then(2, [this, item] { press_runtime_now("pick_equipment_" + std::to_string(*item)); });
  then(2, nullptr);
  check("first_item_worn", [m, item] {
    const Value& worn = get(Gear::slots(*m, first_uid(*m)), 0);
    return get_int(worn, "iid") == *item ? "" : "slot 0 does not hold the first bag item: " + m->last_error;
  });
  go_runtime("party");
  press_runtime("deselect_background");
  // Tapping the background has to do two things, return to the camp and clear the selection, where
  // uid 0 stands for nobody selected.
  check("deselected", [this] {
    if (scene_.screen != "adventure") return on_screen(scene_, "adventure");
    return scene_.selection.selected_actor_uid == 0 ? "" : std::string("a member stays selected");
  });

  press_runtime("dungeon");
  check("dungeon_dialog", [this] { return dialog_is(scene_, "dungeon_start", "dungeon"); });
  runtime_capture_view("dungeon_departure");
  // Seeded after the dialog has opened and right before the confirm, so random draws made earlier
  // in the run do not shift what the dungeon produces.
  then(1, [m] { m->rng.set_seed(813); });
  press_runtime("modal_confirm");
  check("battle_started", [this, m] {
    if (!Dungeon::active(*m)) return "no run: " + m->last_error;
    return on_screen(scene_, "battle");
  });
  auto floor = std::make_shared<int64_t>(0);
  then(1, [this, m, floor] {
    *floor = Dungeon::floor_number(*m);
    // At most 6000 ticks of 0.1 s, the 600 seconds named in the message below. The loop also stops
    // when the run ends, so a lost battle is reported with its state and does not go on ticking.
    for (int i = 0; i < 6000 && get_int(m->dungeon, "kills") < 1 && Dungeon::active(*m); ++i) Dungeon::tick(*m, 0.1);
    scene_.rebuild();
    scene_.invalidate_ui();
  });
  check("first_kill", [m] {
    return get_int(m->dungeon, "kills") >= 1 ? "" : "no kill in 600 s of battle (" + get_text(m->dungeon, "state") + ")";
  });
  runtime_capture_view("dungeon_first_kill");
  then(1, [this, m] {
    // Three more seconds of battle, to show that the run continues past its first kill.
    for (int i = 0; i < 30 && Dungeon::active(*m); ++i) Dungeon::tick(*m, 0.1);
    scene_.rebuild();
    scene_.invalidate_ui();
  });
  check("run_goes_on", [m] { return Dungeon::active(*m) ? "" : "the run ended: " + get_text(m->dungeon, "state"); });
  runtime_capture_view("dungeon_combat");

  // Every hazard on the floor at once, for the picture only.
  auto real_run = std::make_shared<Value>();
  then(1, [this, m, real_run] {
    *real_run = m->dungeon;
    // The real run has been copied just before, so the hazards can be replaced freely; the copy is
    // put back after the picture is taken.
    m->dungeon["hazards"] = Value::array();
    for (int64_t affix : {19, 20, 21, 22, 29, 30, 31}) DungeonHazards::spawn_npc(*m, affix);
    Dungeon::ModelHost host(*m);
    double x = 700;
    // The traps stand 100 px apart, from x 700 on. A trap that record does not place gives null
    // and is left out, but its space is still counted, so the others keep their positions.
    for (const DungeonHazards::TrapActor& trap : DungeonHazards::TRAPS) {
      if (Value* h = DungeonHazards::record(host, trap.affix, trap.actor, x, 710, "trap")) {
        (*h)["phase"] = trap.affix == 27 ? "landed" : "up";
      }
      x += 100;
    }
    scene_.rebuild();
    scene_.invalidate_ui();
  });
  check("hazard_fixture", [m] {
    return get_array(m->dungeon, "hazards").size() >= 4 ? "" : std::string("the hazards were not placed");
  });
  runtime_capture_view("dungeon_hazards");
  then(1, [this, m, real_run] {
    // Puts back the whole run, not just its hazards. Without this the fixture would reach the
    // save, the retreat and the coins checked below.
    m->dungeon = *real_run;
    scene_.rebuild();
    scene_.invalidate_ui();
  });

  // The save is taken in the middle of the battle on purpose: the next check expects it to be
  // accepted and yet to hold the state from before the battle.
  check("saved_in_battle", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  check("reload_is_before_the_battle", [this, m] {
    std::string why;
    auto again = open_saved_model(&why);
    if (!again) return "no second model: " + why;
    const std::string state = get_text(again->dungeon, "state", "idle");
    // A missing state counts as idle. The reloaded floor must also lie below the running one, so
    // with floor 1 being played the save has to say 0.
    if (state != "idle") return "the reloaded run is " + state;
    const int64_t saved = Dungeon::floor_number(*again), running = Dungeon::floor_number(*m);
    return saved < running ? ""
                           : "the reloaded floor " + std::to_string(saved) + " is not below " + std::to_string(running);
  });

  // The retreat: refused once, then taken; the coins come on leaving.
  auto gold = std::make_shared<double>(0);
  auto coins = std::make_shared<double>(0);
  then(1, [this, m, gold] {
    *gold = m->gold;
    // The back action is what opens the retreat dialog; it is sent twice in this run because the
    // first dialog is cancelled.
    scene_.handle_back("ui");
  });
  check("retreat_dialog", [this] { return dialog_is(scene_, "dungeon_retreat", "back"); });
  press_runtime("modal_cancel");
  check("still_in_battle", [m] { return Dungeon::active(*m) ? "" : std::string("the run ended"); });
  then(1, [this] { scene_.handle_back("ui"); });
  press_runtime("modal_confirm");
  // The coins are noted from the finished run, and the gold must still be what it was before the
  // retreat, since the payment belongs to leaving the result screen.
  check("result_screen", [this, m, gold, coins] {
    *coins = get_real(m->dungeon, "gold");
    if (scene_.screen != "dungeon_result") return on_screen(scene_, "dungeon_result");
    return m->gold == *gold ? "" : "the retreat paid " + figure(m->gold - *gold) + " at once";
  });
  then(1, [this] {
    // Sets the result's age to the moment when leaving is possible, so the run need not wait for
    // the rewards to play out.
    scene_.state<BattleScreenState>().battle_result_age = BattleScreenState::REWARD_EXIT_AT;
    scene_.rebuild();
  });
  press_runtime("dungeon_finish");
  check("back_in_camp", [this] { return on_screen(scene_, "adventure"); });
  // A payment left out or made twice would both miss gold plus coins, as long as the run has
  // earned some.
  check_amount("coins_paid_once", NAN, [gold, coins] { return *gold + *coins; }, [m] { return m->gold; });
  finish_runtime_run();
}


namespace {

int64_t rune_in_slot(const RuntimeState& m, int64_t index) {
  // Reads the first cell of the slot's row in the saved rune table as a whole number, the value
  // the placement check compares with its range.
  return to_int(as_real(get(get(m.saved_table(Team::RUNE_TABLE), index), 0)));
}

double fourth_weight(const RuntimeState& m, int64_t uid) {
  // Taken from the member's stored raw record and not from the dialog's pending point, which is
  // what lets the checks tell a drag from a stored change.
  return as_real(get(get_array(m.member_by_uid(uid), "raw"), 42));
}

int64_t uid_of_kind(const RuntimeState& m, int64_t kind) {
  for (const Value& member : m.members) {
    if (get_int(member, "kind") == kind) return get_int(member, "uid");
  }
  // With no such member the result is 0, and a press on actor_0 then fails with its name in the
  // message.
  return 0;
}

}  // namespace

void SelfTestHarness::schedule_p4() {
  RuntimeState* m = scene_.model.get();
  schedule_start();
  const char* bar[] = {"adventure", "team", "inventory", "shop", "settings"};
  for (int i = 0; i < 5; ++i) {
    press_runtime("nav_" + std::to_string(i));
    // The loop runs while the steps are being queued, so the name is copied into a string that the
    // check keeps; a reference to i or to the array would be stale by then.
    const std::string screen = bar[i];
    check("nav_" + std::to_string(i) + "_" + screen, [this, screen] { return on_screen(scene_, screen); });
  }
  go_runtime("team");
  runtime_capture_view("team_empty");

  // The warrior's card from the team panel, and its first worn slot.
  auto weapon = std::make_shared<int64_t>(0);
  then(1, [this, m] { press_runtime_now("actor_" + std::to_string(first_uid(*m))); });
  then(2, nullptr);
  check("card_from_team", [this] {
    if (scene_.screen != "party") return on_screen(scene_, "party");
    // The card remembers where it was opened from. The same field decides the later checks named
    // return_to_team and back_to_training.
    return scene_.member_return_screen == "team" ? "" : "the card returns to " + scene_.member_return_screen;
  });
  runtime_capture_view("selected_warrior");
  press_runtime("equipped_0");
  check("pick_lists_the_weapon", [this, m, weapon] {
    if (scene_.screen != "equipment_pick") return on_screen(scene_, "equipment_pick");
    const auto choices = EquipmentView::equipment_choices(*m, 0);
    // Exactly one choice is expected in the fresh bag, and the test also guards the front() below.
    // The iid kept there names the control to press in the picker.
    if (choices.size() != 1) return std::to_string(choices.size()) + " choices for slot 0";
    *weapon = choices.front();
    return std::string();
  });
  press_runtime("equipment_back");
  check("back_equips_nothing", [m] {
    return get(Gear::slots(*m, first_uid(*m)), 0).empty() ? "" : std::string("slot 0 holds an item");
  });
  press_runtime("equipped_0");
  then(2, [this, weapon] { press_runtime_now("pick_equipment_" + std::to_string(*weapon)); });
  then(2, nullptr);
  check("weapon_worn", [m, weapon] {
    return get_int(get(Gear::slots(*m, first_uid(*m)), 0), "iid") == *weapon ? "" : "slot 0 does not hold the weapon";
  });
  press_runtime("equipped_0");
  check("equipment_manage", [this] { return dialog_is(scene_, "equipment_manage", "equipped_0"); });
  press_runtime("equipment_change");
  // The one weapon is being worn now, so changing it has nothing else to offer. Leaving the picker
  // from here must keep it worn, as the manage dialog opened next depends on it.
  check("change_grid_empty", [this, m] {
    if (scene_.screen != "equipment_pick") return on_screen(scene_, "equipment_pick");
    const auto choices = EquipmentView::equipment_choices(*m, 0);
    return choices.empty() ? "" : std::to_string(choices.size()) + " other weapons offered";
  });
  press_runtime("equipment_back");
  press_runtime("equipped_0");
  press_runtime("modal_confirm");
  check("unequipped", [m] {
    return get(Gear::slots(*m, first_uid(*m)), 0).empty() ? "" : std::string("slot 0 still holds an item");
  });

  // The tactics radar: a drag changes nothing stored until the dialog closes.
  auto weight = std::make_shared<double>(0);
  then(1, [m, weight] { *weight = fourth_weight(*m, first_uid(*m)); });
  press_runtime("portrait_tactics");
  check("tactics_dialog", [this] { return dialog_is(scene_, "tactics", "portrait_tactics"); });
  drag_tactics_radar({0.1, 0.2});
  // The dragged point is held as pending while the dialog is open, so the stored weight must be
  // exactly what was noted before.
  check("drag_stores_nothing", [m, weight] {
    const double now = fourth_weight(*m, first_uid(*m));
    return now == *weight ? "" : "the fourth weight moved to " + figure(now) + " with the dialog open";
  });
  // Dragged close to the lower right corner, where the fourth weight is expected to dominate;
  // closing the dialog then has to store a value above 8000.
  drag_tactics_radar({0.95, 0.95});
  press_runtime("modal_cancel");
  check("closing_stores_the_point", [m] {
    const double now = fourth_weight(*m, first_uid(*m));
    return now > 8000 ? "" : "the fourth weight is " + figure(now);
  });
  press_runtime("deselect_background");
  check("return_to_team", [this] {
    if (scene_.screen != "team") return on_screen(scene_, "team");
    return scene_.selection.selected_actor_uid == 0 ? "" : std::string("a member stays selected");
  });

  // The tavern's tabs, then a teacher.
  go_runtime("tavern");
  const char* tabs[] = {"tavern", "drinks", "contracts", "expand", "music"};
  for (int i = 0; i < 5; ++i) {
    press_runtime("nav_" + std::to_string(i));
    const std::string screen = tabs[i];
    check("tab_" + std::to_string(i) + "_" + screen, [this, screen] { return on_screen(scene_, screen); });
  }
  // The same seed and tick count as in the training run, so the first guest is again expected to
  // be a teacher.
  schedule_first_guest(813, 60);
  go_runtime("adventure");
  // A moment in the camp gives the new teacher its place on the stage.
  then(1, [this, m] {
    World::tick(*m, 0.5);
    scene_.rebuild();
  });
  then(2, [this, m] { press_runtime_now("actor_" + std::to_string(uid_of_kind(*m, 2))); });
  then(2, [this, m] {
    // The teacher's card is tested before the warrior's figure is pressed. Without it, a first
    // press that did nothing would go unnoticed, because the second alone opens the warrior's card
    // and satisfies the check below.
    const int64_t teacher = uid_of_kind(*m, 2);
    if (scene_.screen != "party" || scene_.selection.selected_actor_uid != teacher) {
      return fail("check card_switches failed: the teacher's figure opened no card of the teacher");
    }
    press_runtime_now("actor_" + std::to_string(first_uid(*m)));
  });
  check("card_switches", [this, m] {
    return scene_.screen == "party" && scene_.selection.selected_actor_uid == first_uid(*m)
               ? ""
               : std::string("the warrior's figure did not switch the card");
  });
  press_runtime("deselect_background");
  check("return_to_camp", [this] { return on_screen(scene_, "adventure"); });

  // A figure on the training floor keeps its tap as it walks.
  press_runtime("training");
  press_runtime("modal_confirm");
  check("training_running", [this] { return on_screen(scene_, "training"); });
  then(2, [this, m] { press_runtime_now("actor_" + std::to_string(first_uid(*m))); });
  then(2, nullptr);
  check("card_over_training", [this] {
    if (scene_.screen != "party") return on_screen(scene_, "party");
    return scene_.member_return_screen == "training" ? "" : "the card returns to " + scene_.member_return_screen;
  });
  // Twelve seconds of course time move the figures while the card lies over the floor; the frames
  // after it let the targets catch up.
  then(1, [this] { World::tick(*scene_.model, 12.0); });
  then(3, nullptr);
  check("figure_target_follows", [this, m] {
    const Value& warrior = m->member_by_uid(first_uid(*m));
    const Vec2 foot = scene_.selection.scene_member_point(warrior);
    const HitTarget* h = scene_.find_hit("actor_" + std::to_string(first_uid(*m)));
    if (!h) return std::string("the figure has no target");
    // The target's corner lies 40 px left of the foot and 104 px above it: a foot at 300, 700
    // wants the target at 260, 596. A difference of one pixel on either axis is allowed.
    const double dx = std::abs(h->rect.x - (foot.x - 40)), dy = std::abs(h->rect.y - (foot.y - 104));
    return dx <= 1 && dy <= 1 ? "" : "the target is " + figure(dx) + ", " + figure(dy) + " px off the figure";
  });
  press_runtime("deselect_background");
  check("back_to_training", [this] { return on_screen(scene_, "training"); });
  press_runtime("return");
  press_runtime("modal_confirm");
  check("stopped_early", [this] { return on_screen(scene_, "training_result"); });
  // Taps through the result line by line in the condition itself, and ends on the first poll that
  // finds another screen.
  then_when(
      [this] {
        if (scene_.screen != "training_result") return true;
        click_control("training_ack");
        return false;
      },
      nullptr);
  check("training_acknowledged", [this] { return on_screen(scene_, "adventure"); });

  // A rune placed from the bag, kept by a cancel, removed by a hold after a restart.
  then(1, [this, m] {
    fixture_item(1555);
    if (!m->checkpoint()) return fail("the rune fixture cannot be saved: " + m->last_error);
    scene_.go("inventory");
  });
  // The fixture was pushed to the end of the bag, so its control is the last position: with 8
  // items that is item_7.
  then(2, [this, m] { press_runtime_now("item_" + std::to_string(m->inventory.size() - 1)); });
  press_runtime("item_primary");
  check("rune_placed", [m] {
    const int64_t count = Team::rune_count(*m), id = rune_in_slot(*m, 0);
    if (count != 1) return std::to_string(count) + " runes placed";
    // Row 1555 may turn into one of several runes, so a range is accepted, with 46 and 90 both
    // included.
    return id >= 46 && id <= 90 ? "" : "the first rune slot holds rune " + std::to_string(id);
  });
  go_runtime("team");
  press_runtime("rune_0");
  check("rune_dialog", [this] { return dialog_is(scene_, "rune_delete", "rune_0"); });
  press_runtime("modal_cancel");
  check("cancel_keeps_rune", [this] {
    return Team::rune_count(*scene_.model) == 1 ? "" : std::string("the rune went");
  });
  check("rune_saved", [this] {
    return scene_.model->checkpoint() ? "" : "the save was refused: " + scene_.model->last_error;
  });
  then(1, [this] {
    std::string why;
    auto again = open_saved_model(&why);
    if (!again) return fail("no second model: " + why);
    // The swap destroys the model that m points to. The steps queued from here on reach the model
    // through the scene, and a new one must do the same.
    scene_.swap_model(std::move(again));
    scene_.go("team");
  });
  press_runtime("rune_0");
  hold_runtime("modal_confirm", scene_.destructive_hold.time() + 0.15);
  // The rune is counted on the reloaded model, so this shows both that it was saved and that a
  // saved rune can be removed.
  check("hold_removes_rune", [this] {
    return Team::rune_count(*scene_.model) == 0 ? "" : std::string("the rune stayed after the hold");
  });
  finish_runtime_run();
}

}  // namespace tovel
