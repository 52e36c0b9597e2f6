// The scripted runtime runs: a fresh game model played through the real
// screens by pushed pointer events, checked after each step, saved and
// reopened to check what persists, and reported under qa/.
#include <algorithm>
#include <cmath>
#include <memory>

#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "devtools/SelfTestHarness.hpp"
#include "heroes/Equipment032.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Mixer.hpp"
#include "party/views/MixerScreenState.hpp"
#include "platform/Files.hpp"
#include "platform/InputEvent.hpp"
#include "shell/MainScene.hpp"
#include "world/World.hpp"

namespace tovel {

namespace {

constexpr const char* CONTRACTS = "3_签约配置表_Table";
constexpr double START_GOLD = 1000000;

std::string figure(double v) {
  char out[64];
  std::snprintf(out, sizeof out, std::abs(v) < 10 ? "%.4f" : "%.0f", v);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- drivers

void SelfTestHarness::hold_runtime(const std::string& id, double seconds) {
  auto window_point = std::make_shared<Vec2>();
  auto until = std::make_shared<int64_t>(0);
  then(1, [this, id, seconds, window_point, until] {
    const HitTarget* target = scene_.find_hit(id);
    if (!target) return fail("no control " + id + " on " + scene_.screen);
    const Rect& r = target->placed;
    CanvasTransform t = scene_.display_layout.installed ? scene_.display_layout.canvas_transform() : CanvasTransform{};
    *window_point = t.apply(Vec2{r.x + r.w / 2, r.y + r.h / 2});
    scene_.handle_input(MouseButtonEvent{MouseButton::Left, true, *window_point});
    *until = scene_.services().clock->monotonic_ms() + static_cast<int64_t>(std::ceil(seconds * 1000));
  });
  then_when([this, until] { return scene_.services().clock->monotonic_ms() >= *until; },
            [this, window_point] { scene_.handle_input(MouseButtonEvent{MouseButton::Left, false, *window_point}); });
  then(1, nullptr);
}

void SelfTestHarness::runtime_capture_view(const std::string& label) {
  if (!flags_.runtime_capture) return;
  // One more processed and drawn frame, so the capture shows the step.
  then(1, [this, label] {
    std::string why;
    const std::string name = runtime_prefix() + label + ".png";
    if (!save_screen(name, &why)) fail("cannot save " + name + ": " + why);
  });
}

std::string SelfTestHarness::runtime_prefix() const {
  if (flags_.dungeon_test) return "p5_";
  if (flags_.selection_test) return "p4_";
  if (flags_.gear_test) return "p3_";
  if (flags_.training_test) return "p2_";
  return "p1_";
}

void SelfTestHarness::check(const std::string& name, std::function<std::string()> test) {
  then(1, [this, name, test] {
    const std::string seen = test();
    runtime_checks_[name] = seen.empty();
    if (!seen.empty()) fail("check " + name + " failed: " + seen);
  });
}

void SelfTestHarness::check_amount(const std::string& name, double written, std::function<double()> rule,
                                   std::function<double()> actual) {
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
    scene_.go(screen);
    if (scene_.screen != screen) fail("cannot reach " + screen + " (the router stayed on " + scene_.screen + ")");
  });
}

void SelfTestHarness::write_runtime_report() {
  on_failure_ = nullptr;
  Value missing = Value::array();
  for (const std::string& key : scene_.art.missing()) missing.push_back(key);
  Value errors = Value::array();
  for (const std::string& e : errors_) errors.push_back(e);
  Value report = Value::object();
  for (const auto& [key, value] : runtime_checks_.items()) report[key] = value;
  report["amounts"] = amounts_;
  report["missing_assets"] = missing;
  report["window"] = Value::array({scene_.screen_rect().w, scene_.screen_rect().h});
  report["source_tables"] = static_cast<int64_t>(scene_.model ? scene_.model->data().tables().size() : 0);
  report["scope"] = "fresh game model through the real screens, " + run_;
  report["errors"] = errors;
  const ShellServices& s = scene_.services();
  const std::string path = qa_path(report_name_);
  s.files->make_dirs(path.substr(0, path.rfind('/')));
  if (!s.files->write(path, report.dump(1, '\t') + "\n")) errors_.push_back("cannot write " + path);
  print(marker_ + report.dump());
  finish(errors_.empty() && missing.empty() ? 0 : 1);
}

// ---------------------------------------------------------------- runs

void SelfTestHarness::schedule_runtime() {
  // A failed check still writes the report, naming it, and ends the run.
  on_failure_ = [this] { write_runtime_report(); };
  if (run_ == "runtime") {
    marker_ = "P1_UI_TEST ";
    report_name_ = "p1_ui.json";
    return schedule_p1();
  }
  if (run_ == "gear") {
    marker_ = "P3_UI_TEST ";
    report_name_ = "p3_ui.json";
    return schedule_p3();
  }
  then(1, [this] { fail("runtime UI run \"" + run_ + "\" is not available in this build"); });
}

// From the title into the camp, then through the door into the tavern.
void SelfTestHarness::schedule_tavern_evening() {
  then(1, [this] {
    if (scene_.screen == "title") scene_.finish_title_start();
  });
  check("camp_start", [this] {
    if (scene_.screen != "adventure") return "the run starts on " + scene_.screen;
    if (scene_.model->gold != START_GOLD) return "gold " + figure(scene_.model->gold);
    return std::string();
  });
}

void SelfTestHarness::schedule_p1() {
  RuntimeState* m = scene_.model.get();
  schedule_tavern_evening();
  runtime_capture_view("fresh_camp");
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
  check_amount("contract_cancel_gold", START_GOLD, [] { return START_GOLD; }, [m] { return m->gold; });
  press_runtime("row_0");
  press_runtime("modal_confirm");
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
    if (key == std::to_string(drink)) return "row_" + std::to_string(i % 6);
    ++i;
  }
  return "";
}

// Queues: the drink's row and its confirm, then the stock check.
void SelfTestHarness::stock_drink(const std::string& check_name, int64_t drink) {
  auto gold = std::make_shared<double>(0);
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
  then(1, [m, price, before] {
    *price = static_cast<double>(m->tavern_value(3));
    *before = m->gold;
  });
  press_runtime("expand");
  check("expand_dialog", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "expand" ? "" : "expand opened \"" + action + "\" (" + scene_.toast + ")";
  });
  press_runtime("modal_confirm");
  then(1, [this] { scene_.advance_renovation(9.0); });
  then(2, nullptr);
  check("tavern_level_2", [m] { return m->tavern_level == 2 ? "" : "tavern level " + std::to_string(m->tavern_level); });
  check_amount("expansion_gold", 533000, [price, before] { return *before - *price; }, [m] { return m->gold; });
  go_runtime("drinks");
  stock_drink("drink_1_stocked_free", 1);
  check("two_stocked", [m] { return m->stocked.size() == 2 ? "" : std::to_string(m->stocked.size()) + " stocked"; });

  // Guests: a fixed generator and minute ticks in the camp.
  go_runtime("adventure");
  then(1, [this, m] {
    m->rng.set_seed(44);
    for (int i = 0; i < 120 && m->guests.size() < 2; ++i) World::tick(*m, 60);
  });
  check("two_guests", [m] { return m->guests.size() >= 2 ? "" : std::to_string(m->guests.size()) + " guests came"; });
  go_runtime("tavern");
  runtime_capture_view("visitors");
  auto guest_price = std::make_shared<double>(0);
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
  check_amount("recruit_gold", NAN, [before, guest_price] { return *before - *guest_price; }, [m] { return m->gold; });

  // The screens a new player looks at next.
  then(1, [this, m] { scene_.select_member(get_int(m->members[0], "uid")); });
  check("party_open", [this] { return scene_.screen == "party" ? "" : "on " + scene_.screen; });
  runtime_capture_view("party");
  go_runtime("inventory");
  press_runtime("item_0");
  check("item_actions", [this] {
    const std::string action = get_text(scene_.modal, "action");
    return action == "item_actions" ? "" : "item_0 opened \"" + action + "\"";
  });
  press_runtime("modal_cancel");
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
    return action == "training_start" ? "" : "training opened \"" + action + "\" (" + scene_.toast + ")";
  });
  press_runtime("modal_cancel");
  check("training_cancelled", [m] { return m->training_running() ? "a training started" : ""; });

  // What a restart finds.
  check("saved", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  check("reloaded", [this, m] {
    std::string why;
    auto again = scene_.open_saved_model(&why);
    if (!again) return "no second model: " + why;
    if (again->gold != m->gold) return "gold " + figure(again->gold) + " after the reload, " + figure(m->gold) + " before";
    if (again->members.size() != 2) return std::to_string(again->members.size()) + " members after the reload";
    if (again->stocked.size() != 2) return std::to_string(again->stocked.size()) + " stocked after the reload";
    return std::string();
  });
  check("no_missing_art", [this] {
    return scene_.art.missing().empty() ? "" : "missing " + scene_.art.missing().front();
  });
  then(1, [this] { write_runtime_report(); });
}

}  // namespace tovel

namespace tovel {

namespace {

std::string action_of(const MainScene& s) { return get_text(s.modal, "action"); }

// "" when the dialog of that action is open, else what is.
std::string dialog_is(const MainScene& s, const std::string& action, const std::string& by) {
  const std::string open = action_of(s);
  if (open == action) return "";
  return by + " opened " + (open.empty() ? std::string("no dialog") : "\"" + open + "\"") +
         (s.toast.empty() ? "" : " (" + s.toast + ")");
}

std::string on_screen(const MainScene& s, const std::string& screen) {
  return s.screen == screen ? "" : "on " + s.screen;
}

// Shown now or waiting its turn.
bool toasted(const MainScene& s, const std::string& text) {
  if (s.toast == text) return true;
  for (const Value& t : s.toast_queue) {
    if (get_text(t, "text") == text) return true;
  }
  return false;
}

int64_t first_uid(const RuntimeState& m) { return get_int(get(m.members, 0), "uid"); }

}  // namespace

// A fixture item of a table row, with its identity, in the bag.
int64_t SelfTestHarness::fixture_item(int64_t row, int64_t level) {
  RuntimeState& m = *scene_.model;
  Value item = Gear::item(m, row);
  Gear::assign_identity(m, item);
  if (level > 0) Equipment032::set_gold_level(m, item, level);
  m.inventory.push_back(item);
  return get_int(item, "iid");
}

void SelfTestHarness::schedule_p3() {
  RuntimeState* m = scene_.model.get();
  auto bag = std::make_shared<size_t>(0);
  auto iid = std::make_shared<int64_t>(0);
  then(1, [this] {
    if (scene_.screen == "title") scene_.finish_title_start();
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
  check("equipped_at_once", [this, m, bag, iid] {
    if (scene_.modal_open()) return dialog_is(scene_, "", "target_0");
    const Value& worn = get(Gear::slots(*m, first_uid(*m)), 0);
    if (get_int(worn, "iid") != *iid) return std::string("slot 0 does not hold the item");
    return m->inventory.size() + 1 == *bag ? "" : "the bag holds " + std::to_string(m->inventory.size());
  });
  runtime_capture_view("equipped");

  // The member card: a trait chip only hints; the worn slot unequips.
  then(1, [this, m] { scene_.select_member(first_uid(*m)); });
  check("party_open", [this] { return on_screen(scene_, "party"); });
  runtime_capture_view("party");
  press_runtime("trait_0");
  check("trait_opens_nothing", [this] { return scene_.modal_open() ? dialog_is(scene_, "", "trait_0") : ""; });
  press_runtime("equipped_0");
  check("equipment_manage", [this] { return dialog_is(scene_, "equipment_manage", "equipped_0"); });
  press_runtime("modal_confirm");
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
  then(1, [this, started] { *started = scene_.services().clock->monotonic_ms(); });
  then_when(
      [this, started] {
        const double wait = MixerScreenState::MIXER_WINDUP + MixerScreenState::MIXER_DURATION + 0.1;
        return scene_.services().clock->monotonic_ms() - *started >= static_cast<int64_t>(wait * 1000);
      },
      nullptr);
  check("mixer_invalid", [this, m] {
    if (scene_.modal_open()) return dialog_is(scene_, "", "the mix");
    return m->blend.size() == 1 && item_cells::is_item(m->blend[0]) ? "" : std::string("the input did not stay");
  });
  runtime_capture_view("mixer_invalid");
  check("saved", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  check("mixer_reloaded", [this] {
    std::string why;
    auto again = scene_.open_saved_model(&why);
    if (!again) return "no second model: " + why;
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
  check("sale_dialog", [this, m, gold, price, bag] {
    *gold = m->gold;
    *bag = m->inventory.size();
    const int64_t at = Gear::index_of(*m, get_int(scene_.modal, "index"));
    if (at >= 0) *price = static_cast<double>(Gear::sale_price(*m, m->inventory[static_cast<size_t>(at)]));
    return dialog_is(scene_, "item_sale", "item_sell");
  });
  runtime_capture_view("sale_confirmation");
  press_runtime("modal_cancel");
  check_amount("sale_cancel_gold", NAN, [gold] { return *gold; }, [m] { return m->gold; });
  press_runtime("item_0");
  press_runtime("item_sell");
  then(1, [this, price, m] {
    const int64_t at = Gear::index_of(*m, get_int(scene_.modal, "index"));
    if (at >= 0) *price = static_cast<double>(Gear::sale_price(*m, m->inventory[static_cast<size_t>(at)]));
  });
  hold_runtime("modal_confirm", scene_.destructive_hold_time() + 0.15);
  check_amount("sale_gold", NAN, [gold, price] { return *gold + *price; }, [m] { return m->gold; });
  check("sold", [m, bag] {
    return m->inventory.size() + 1 == *bag ? "" : "the bag holds " + std::to_string(m->inventory.size());
  });

  // A craft of three fixture items.
  then(1, [this, m] {
    for (int64_t row : {4, 1578, 1582}) fixture_item(row);
    if (!m->checkpoint()) return fail("the fixture items cannot be saved: " + m->last_error);
    for (int64_t k = 3; k > 0; --k) {
      const int64_t iid = get_int(m->inventory[m->inventory.size() - static_cast<size_t>(k)], "iid");
      if (!Gear::put(*m, iid)) return fail("a fixture item cannot go into the mixer: " + m->last_error);
    }
    scene_.rebuild();
  });
  check("three_inputs", [m] { return m->blend.size() == 3 ? "" : std::to_string(m->blend.size()) + " inputs"; });
  press_runtime("blend_action");
  then(1, [this, started] { *started = scene_.services().clock->monotonic_ms(); });
  then_when([this, started] { return scene_.services().clock->monotonic_ms() - *started >= 700; }, nullptr);
  then(1, [this] {
    // Presses while it runs change nothing.
    click_control("blend_action");
    click_control("blend_0");
  });
  check("inputs_kept_while_mixing", [m] { return m->blend.size() == 3 ? "" : std::to_string(m->blend.size()) + " inputs"; });
  then_when([this, started] { return scene_.services().clock->monotonic_ms() - *started >= 700 + 1450; }, nullptr);
  check("craft_result", [m] {
    if (!m->blend.empty()) return std::to_string(m->blend.size()) + " inputs left";
    const int64_t row = item_cells::row_of(m->craft_output);
    return row == 82 ? "" : "the output is row " + std::to_string(row);
  });
  runtime_capture_view("craft_result");
  check("craft_saved", [m] { return m->checkpoint() ? "" : "the save was refused: " + m->last_error; });
  check("craft_reloaded", [this] {
    std::string why;
    auto again = scene_.open_saved_model(&why);
    if (!again) return "no second model: " + why;
    const int64_t row = item_cells::row_of(again->craft_output);
    return row == 82 ? "" : "the output after the reload is row " + std::to_string(row);
  });
  then(1, [this] { scene_.close_modal(); });
  press_runtime("craft_output");
  check("output_in_bag", [m] {
    if (item_cells::is_item(m->craft_output)) return std::string("the output stayed in the mixer");
    return item_cells::row_of(m->inventory.back()) == 82 ? "" : std::string("the bag's last item is no row 82");
  });

  // Two like pieces of gear: the chance the mixer shows.
  then(1, [this, m] {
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
    scene_.toast.clear();
    scene_.toast_queue = Value::array();
  });
  press_runtime("blend_action");
  check("fusion_probability", [this, plan] {
    const std::string error = get_text(*plan, "error");
    Value record{{"written", 0.64}};
    std::string seen;
    if (!error.empty()) {
      record["rule"] = error;
      record["actual"] = toasted(scene_, error) ? error : scene_.toast;
      if (scene_.modal_open()) {
        seen = dialog_is(scene_, "", "blend_action");
      } else if (!toasted(scene_, error)) {
        seen = "the mixer said \"" + scene_.toast + "\", the plan \"" + error + "\"";
      }
    } else {
      const double chance = get_real(*plan, "chance");
      const double shown = get_real(get(scene_.modal, "star_plan"), "chance", get_real(get(scene_.modal, "preview"), "chance"));
      record["rule"] = chance;
      record["actual"] = shown;
      if (!scene_.modal_open()) {
        seen = "blend_action opened no dialog";
      } else if (std::abs(shown - chance) > 1e-4) {
        seen = "shown " + figure(shown) + ", the plan " + figure(chance);
      }
    }
    amounts_["fusion_probability"] = record;
    return seen;
  });
  runtime_capture_view("fusion_probability");
  check("no_missing_art", [this] {
    return scene_.art.missing().empty() ? "" : "missing " + scene_.art.missing().front();
  });
  then(1, [this] { write_runtime_report(); });
}

}  // namespace tovel
