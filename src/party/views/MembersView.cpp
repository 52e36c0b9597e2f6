/*
 * Paints a party member's card and binds its controls. paint and bind_primary branch on the same
 * screen, return screen and practice state, and share regions and control ids, so a button answers
 * where it is drawn; change them together. The member comes from display_member and most of its
 * figures from numbered cells of its raw array. When the card was opened from a battle, the battle
 * view paints the panel and binds its own controls before the hero's are added. A tapped equipment
 * slot opens a dialog or the bag, and the party state carries the chosen hero to the later unequip
 * step.
 */
#include "party/views/MembersView.hpp"

#include <algorithm>
#include <cmath>

#include "camp/views/DispatchView.hpp"
#include "dungeon/Dungeon.hpp"
#include "dungeon/views/BattleView.hpp"
#include "heroes/AttributeSources.hpp"
#include "heroes/Descriptions.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/ItemCells.hpp"
#include "heroes/Team.hpp"
#include "model/TextFormat.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/ItemTexts.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"
#include "shell/SystemView.hpp"
#ifdef TOVEL_DEV_TOOLS
#include "devtools/PreviewState.hpp"
#include "devtools/PreviewViews.hpp"
#endif

namespace tovel {

namespace {

constexpr const char* UI_TEXTS = "1_翻译文本表_Table";
constexpr const char* PROMPTS = "1_提示文本表_Table";
constexpr const char* TEACHER_JOBS = "2_教官配置表_Table";
constexpr const char* WARRIOR_JOBS = "2_职业配置表_Table";
constexpr const char* HERO_TRAITS = "2_角色特性配置表_Table";
constexpr const char* TEACHER_TRAITS = "2_教官特性配置表_Table";
constexpr const char* LICENCES = "4_难度等级配置表_Table";
constexpr const char* LEVELS = "2_升级配置表_Table";
constexpr Color FIXED_NAME{0.713725f, 0.568627f, 0.223529f, 1};
// Labels on light plates; the screen inks are too pale there.
constexpr Color BUTTON_INK{0.22f, 0.17f, 0.12f, 1};
constexpr Color CARD_VEIL{0.09f, 0.07f, 0.06f, 0.86f};

int64_t language(const MainScene& s) { return get_int(s.model->settings, "language", 0); }

std::string localized(const MainScene& s, const char* table, int64_t row, int64_t column = 1, int64_t english = 2) {
  return TextFormat::localized(s.model->data(), language(s), table, row, column, english);
}

std::string ui_text(const MainScene& s, int64_t row) { return localized(s, UI_TEXTS, row); }

// A short or damaged `raw` reads 0.
double raw_cell(const Value& member, int64_t cell) { return as_real(get(get_array(member, "raw"), cell)); }

bool teacher(const Value& member) { return get_int(member, "kind") == 2; }
bool warrior(const Value& member) { return get_int(member, "kind") == 1; }

int64_t level_of(const Value& member) { return to_int(raw_cell(member, 3)); }

// "%s" placeholders filled with the given texts, in order.
std::string fill(std::string text, std::initializer_list<std::string> values) {
  // Surplus values are dropped, and surplus placeholders stay in the text. Moving past each
  // inserted value keeps a "%s" inside that value from being filled in turn.
  size_t at = 0;
  for (const std::string& v : values) {
    at = text.find("%s", at);
    if (at == std::string::npos) break;
    text.replace(at, 2, v);
    at += v.size();
  }
  return text;
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // `from` must not be empty, or the search would succeed forever. Resuming after the new text
  // lets `to` contain `from` without an endless loop.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// ---------------------------------------------------------------- what the card reads

Value MembersView::display_member() const {
  // An empty object means there is no card to show, be it for a missing model or an index outside
  // the roster; callers test for it with empty().
  if (!ui || !ui->model) return Value::object();
  const RuntimeState& m = *ui->model;
  const int64_t i = m.selected_member;
  if (i < 0 || i >= static_cast<int64_t>(m.members.size())) return Value::object();
  return m.members[static_cast<size_t>(i)];
}

bool MembersView::member_in_practice() const {
  // Running training is not enough by itself: the card must also have been opened from the
  // training screen. Elsewhere the tactics, dismissal and dispatch buttons stay in place.
  return ui && ui->model && ui->member_return_screen == "training" && ui->model->training_running();
}

bool MembersView::can_show_dispatch() const {
  if (!ui || !ui->model) return false;
  const auto& members = ui->model->members;
  return std::count_if(members.begin(), members.end(), [](const Value& m) { return warrior(m); }) >= 2;
}

bool MembersView::member_traits_visible(const Value& member) const {
  // A teacher's traits show without a condition. A hero needs both cells above 0, and
  // draw_camp_details reads cell 8 again to choose the text shown in place of the traits.
  return teacher(member) || (raw_cell(member, 8) > 0 && raw_cell(member, 13) > 0);
}

int64_t MembersView::member_trait_count(const Value& member) {
  // The cap of 8 follows from the cell layout. A hero's trait ids start at cell 15, their levels
  // at 23 and their licence rows at 31; a teacher's start at 11, 19 and 27. The id and level
  // blocks are eight cells long, so a ninth slot would read into the next block.
  return std::clamp<int64_t>(to_int(raw_cell(member, teacher(member) ? 10 : 14)), 0, 8);
}

// The result is also a selector: draw_camp_details compares it for equality with these constants
// to pick the frame art and to add the dispatch button. Return the constants unchanged and keep
// them distinct.
double MembersView::frame_height(const Value& member, bool arena_select) const {
  if (arena_select || member_in_practice()) return FRAME_PRACTICE;
  return warrior(member) && can_show_dispatch() ? FRAME_DISPATCH : FRAME_PLAIN;
}

Rect MembersView::member_equipment_rect(int64_t slot) { return {39 + 84.0 * static_cast<double>(slot), 1150, 84, 84}; }

// Fractions are rounded up, so 12.1 reads 13. Sizes from 1e16 go to the formatter instead, since
// the integer conversion is undefined for values beyond the range of long long.
std::string MembersView::camp_source_integer(double value) {
  if (std::abs(value) >= 1e16) return TextFormat::number(value);
  return std::to_string(static_cast<long long>(std::ceil(value)));
}

std::string MembersView::camp_member_experience(const Value& member) const {
  const RuntimeState& m = *ui->model;
  const int64_t level = level_of(member);
  if (level >= Growth::effective_cap(m, member)) return "Max";
  // Experience is shown as a rounded share of what the level needs: 150 of 400 is 37.5 and reads
  // 38%. The lower bound of 1 avoids a division by zero.
  const double need = std::max(1.0, m.number(LEVELS, level, 1));
  return std::to_string(static_cast<long long>(std::round(raw_cell(member, 4) / need * 100))) + "%";
}

double MembersView::stamina_cap() const {
  const RuntimeState& m = *ui->model;
  return m.constant(107) + Team::formation_bonus(m, "stamina") + Growth::rune(m, 38);
}

double MembersView::warrior_hp(const Value& member) const {
  const RuntimeState& m = *ui->model;
  const Value& raw = get_array(member, "raw");
  // Flat bonuses from gear, a rune and three traits are added to the base in cell 12. Trait 45
  // works as a share, so it is left for draw_camp_details to take off the whole sum.
  return raw_cell(member, 12) + Gear::equipment_sum(m, get_int(member, "uid"), 4) + Growth::rune(m, 20) +
         Growth::trait_value(m, raw, 18) + Growth::trait_value(m, raw, 113) + Growth::trait_value(m, raw, 153);
}

// ---------------------------------------------------------------- painting

void MembersView::paint() {
  if (!ui || !ui->model || ui->screen != "party") return;
  MainScene& s = *ui;
#ifdef TOVEL_DEV_TOOLS
  if (s.dev_runs.preview) return draw_party();
#endif
  // From a battle the card is the battle's own hero panel.
  if (s.member_return_screen == "battle") {
    auto* battle = dynamic_cast<BattleView*>(s.feature_view("Battle"));
    if (!battle) return;
    const Value member = display_member();
    // The camp card's veil, so the panel reads over the dungeon floor.
    if (!member.empty()) s.canvas_target().fill_rect({0, 681, MainScene::W, MainScene::H - 681}, CARD_VEIL);
    // The hero panel goes on last, over the veil and the battle's own painting. With no member to
    // show, the battle is still painted, without veil or panel.
    battle->paint();
    if (!member.empty()) battle->draw_battle_hero(member);
    return;
  }
  const Value member = display_member();
  if (member.empty()) return;
  draw_camp_details(member);
  const auto n = std::min<int64_t>(20, static_cast<int64_t>(s.model->members.size()));
  // The dots ease up and down in their row while the card stands still, so
  // the frame cache keeps the card and draws again only this row.
  if (s.services().canvas == &s.frame_recorder) {
    s.frame_recorder.add_moving({0, MainScene::H - 72, MainScene::W, 44});
  }
  for (int64_t i = 0; i < n; ++i) {
    const int64_t uid = get_int(s.model->members[static_cast<size_t>(i)], "uid");
    const Rect dot = s.selection.camp_member_dot(i);
    s.sprite(uid == s.selection.selected_actor_uid ? "touch_point_1" : "touch_point_0", dot.x, dot.y, 30, 30);
  }
}

// `id` must equal the id the control is bound with, since the press offset is looked up by it. The
// picture moves by 0.3 of that offset while the touch region stays put. `plate` chooses a sprite
// with text laid over it instead of the nine-part button.
void MembersView::draw_side_button(const std::string& id, const std::string& marker, int64_t row, bool plate) {
  MainScene& s = *ui;
  const Rect r = region(marker);
  const double push = 0.3 * s.ui_button_offset(id);
  if (plate) {
    s.sprite("btn_17_0", r.x, r.y + push, r.w, r.h);
    s.text(ui_text(s, row), r.x, r.y + r.h / 2 + push, 28, BUTTON_INK, r.w, MainScene::ALIGN_CENTER);
  } else {
    s.nine_button({r.x, r.y + push, r.w, r.h}, ui_text(s, row), 28, BUTTON_INK);
  }
}

void MembersView::draw_camp_details(const Value& member, bool arena_select) {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool is_teacher = teacher(member);
  const double height = frame_height(member, arena_select);
  // A dark veil keeps the pale lines readable over the pebbled ground.
  s.canvas_target().fill_rect({0, 681, MainScene::W, MainScene::H - 681}, CARD_VEIL);
  // The camp and the veil stay as they are when another member's card is
  // shown, so the frame cache keeps them apart from the card.
  if (auto* layer = dynamic_cast<LayerCanvas*>(&s.canvas_target())) {
    layer->mark_ground();
  } else if (&s.canvas_target() == &s.frame_recorder) {
    s.frame_recorder.mark_ground();
  }
  // Our frame art is a filled plate, so it goes under the portrait.
  const char* frame = height == FRAME_PRACTICE ? "kuang_3" : height == FRAME_DISPATCH ? "kuang_1" : "kuang_2";
  s.nine_panel(frame, {24, 705, 112, height}, 8);
  for (const std::string& layer : s.selection.avatar_layers(member)) s.sprite(layer, 32, 713, 96, 96);
  // In arena selection the tactics button takes the place of the records button, so
  // "portrait_tactics" is drawn in region "Records"; bind_camp_details binds it to that same
  // place.
  if (arena_select) {
    draw_side_button("portrait_tactics", "Records", 233, true);
  } else {
    if (!member_in_practice()) {
      // One region serves both roles: a teacher's card offers dismissal there, a hero's card
      // tactics. bind_primary makes the same choice.
      draw_side_button(is_teacher ? "staff_dismiss" : "portrait_tactics", "Tactics", is_teacher ? 235 : 233, true);
      if (height == FRAME_DISPATCH) draw_side_button("portrait_dispatch", "Dispatch", 234, true);
    }
    draw_side_button("portrait_records", "Records", 236, false);
  }
  s.text(get_text(member, "name"), 155, 726, 32, raw_cell(member, 43) > 0 ? FIXED_NAME : palette::INK, 320);
  s.canvas_target().draw_line({155, 750}, {450, 750}, palette::DIM, 1);
  const int64_t role = get_int(member, "role", 1);
  std::string profession;
  std::string level_line;
  std::string stats;
  if (is_teacher) {
    profession = localized(s, TEACHER_JOBS, role);
    level_line = TextFormat::replace_values(ui_text(s, 61), {Value(to_int(raw_cell(member, 9)))});
    stats = fill(ui_text(s, 81), {camp_source_integer(raw_cell(member, 7)), camp_source_integer(raw_cell(member, 8))});
    camp_member_bar(79, raw_cell(member, 6), raw_cell(member, 6) / std::max(1.0, m.constant(13)), 729);
  } else {
    profession = localized(s, WARRIOR_JOBS, role) + ui_text(s, 45) + ui_text(s, 47) + camp_member_experience(member);
    level_line = ui_text(s, 46) + std::to_string(level_of(member)) + "/" +
                 std::to_string(Growth::effective_cap(m, member));
    stats = replace_all(AttributeSources::warrior_summary(m, member), "智力", "智商");
    const Value& raw = get_array(member, "raw");
    const double cap = stamina_cap();
    // The fill is fixed at 1, so this bar is drawn full and the number alone tells cards apart. A
    // sum of 1000 with trait 45 at 0.2 shows 800.
    camp_member_bar(49, warrior_hp(member) * (1 - Growth::trait_value(m, raw, 45)), 1, 729);
    camp_member_bar(190, raw_cell(member, 13) + cap - m.constant(107), raw_cell(member, 13) / std::max(1.0, cap), 775);
  }
  s.text(profession, 155, 786, 28, palette::DIM, 390);
  s.text(level_line, 155, 826, 28, palette::DIM, 390);
  s.text(stats, 155, 886, 28, palette::INK, 550);
  if (member_traits_visible(member)) {
    draw_member_traits(member);
  } else {
    // For a hero without visible traits at least one of the cells 8 and 13 is not above 0. Cell 8
    // is asked first and so decides the text when both are.
    s.text(ui_text(s, raw_cell(member, 8) <= 0 ? 66 : 194), 0, 998, 28, palette::DIM, MainScene::W,
           MainScene::ALIGN_CENTER);
  }
  if (warrior(member)) draw_member_equipment(member);
}

void MembersView::camp_member_bar(int64_t label_row, double value, double fill, double centre_y) {
  MainScene& s = *ui;
  s.sprite("hpbar_0", 550.5, centre_y - 17, 155, 34);
  // A fill of 0 leaves the inner sprite out instead of drawing it with no width. Above 1 it stops
  // at 143, so it cannot run out of its frame.
  if (fill > 0) s.sprite("hpbar_1", 556.5, centre_y - 11, 143 * std::clamp(fill, 0.0, 1.0), 22);
  s.text(ui_text(s, label_row), 465, centre_y + 2, 28, palette::DIM, 84, MainScene::ALIGN_CENTER);
  s.text(camp_source_integer(std::max(0.0, value)), 550.5, centre_y + 1, 28, palette::INK, 155, MainScene::ALIGN_CENTER);
}

void MembersView::draw_member_traits(const Value& member) {
  MainScene& s = *ui;
  const int64_t n = member_trait_count(member);
  // The held trait is passed over in the loop and drawn last, so that its hint lies above the
  // neighbouring traits.
  int64_t held = -1;
  for (int64_t i = 0; i < n; ++i) {
    if (s.pointer.control_held("trait_" + std::to_string(i))) {
      held = i;
      continue;
    }
    draw_member_trait(member, i, false);
  }
  if (held >= 0) {
    draw_member_trait(member, held, true);
    draw_member_trait_hint(member, held);
  }
}

void MembersView::draw_member_trait(const Value& member, int64_t slot, bool held, bool guest) {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool is_teacher = teacher(member);
  const char* table = is_teacher ? TEACHER_TRAITS : HERO_TRAITS;
  // `slot` picks one cell from each block. For slot 2 a hero's id is in cell 17, the level in 25
  // and the progress in 46; a teacher's id is in 13 and the level in 21.
  const int64_t id = to_int(raw_cell(member, (is_teacher ? 11 : 15) + slot));
  const int64_t category = to_int(m.number(table, id, is_teacher ? 8 : 5));
  const bool negative = !is_teacher && category == 3;
  Rect r = s.selection.member_trait_rect(slot);
  if (held) r.y += 5;
  std::string label = localized(s, table, id) +
                      as_text(m.cell(LICENCES, to_int(raw_cell(member, (is_teacher ? 27 : 31) + slot)), 4));
  // Teacher traits of categories 3 to 5 refer to a hero trait, whose id is in cell 35 plus the
  // slot. Its name joins the label, and id 0 adds no name.
  if (is_teacher && category >= 3 && category <= 5) {
    const int64_t passed = to_int(raw_cell(member, 35 + slot));
    label += ui_text(s, 45) + (passed ? localized(s, HERO_TRAITS, passed) : std::string());
  }
  label += negative ? "-" : "+";
  const int64_t level = to_int(raw_cell(member, (is_teacher ? 19 : 23) + slot));
  const bool at_max = !guest && !is_teacher && static_cast<double>(level) >= m.constant(17);
  label += at_max ? std::string("Max") : std::to_string(level);
  s.sprite(negative ? "bar_11" : category == 1 ? "bar_13" : "bar_12", r.x, r.y, 285, 38);
  // For a hero the strip shows progress within the trait's level: 30 of 120 gives 0.25, or 53.25
  // of the 213 width. At the top level the strip is left out. Teachers and guests keep the full
  // strip, as no progress is worked out for them.
  double fill = 1.0;
  if (!guest && !is_teacher) {
    fill = at_max ? 0.0
                  : std::clamp(raw_cell(member, 44 + slot) / std::max(1.0, m.number(LEVELS, level, 2)), 0.0, 1.0);
  }
  const Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
  if (fill > 0) {
    s.canvas_target().fill_rect({centre.x - 100, centre.y - 15, 213 * fill, 32},
                                negative ? Color{0.11f, 0.1f, 0.08f, 1} : Color{0.19f, 0.17f, 0.14f, 1});
  }
  s.text(label, r.x + 45, centre.y, 28, negative ? palette::DIM : palette::INK, 225);
}

void MembersView::draw_member_trait_hint(const Value& member, int64_t slot, bool guest) {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const bool is_teacher = teacher(member);
  const char* table = is_teacher ? TEACHER_TRAITS : HERO_TRAITS;
  const Value& raw = get_array(member, "raw");
  const int64_t id = to_int(raw_cell(member, (is_teacher ? 11 : 15) + slot));
  const int64_t kind = to_int(m.number(table, id, is_teacher ? 11 : 14));
  const double value = Growth::trait_value(m, raw, id, is_teacher);
  const std::string amount = Descriptions::amount_text(value, kind, is_teacher && !guest);
  std::string note = localized(s, table, id, is_teacher ? 13 : 3, is_teacher ? 14 : 4);
  std::string detail = TextFormat::replace_values(localized(s, table, id, is_teacher ? 9 : 15, is_teacher ? 10 : 16),
                                                  {Value(amount)});
  if (is_teacher) {
    const int64_t category = to_int(m.number(table, id, 8));
    if (category >= 3 && category <= 5) {
      const int64_t passed = to_int(raw_cell(member, 35 + slot));
      // The hero trait's name is filled in before teacher_effect_text gets the line, so that call
      // works on the completed text.
      detail = fill(detail, {passed ? localized(s, HERO_TRAITS, passed) : std::string()});
    }
    detail = Descriptions::teacher_effect_text(id, amount, detail);
    note = Descriptions::teacher_note_text(id, note);
  } else {
    // Trait 19 lowers the cost, trait 47 raises it, and the result is rounded up: 30 with shares
    // of 0.25 and 0.5 is 30 x 0.75 x 1.5 = 33.75, so 34.
    const double cost = std::ceil(m.number(HERO_TRAITS, id, 19) * (1 - Growth::trait_value(m, raw, 19)) *
                                  (1 + Growth::trait_value(m, raw, 47)));
    detail = fill(detail, {std::to_string(to_int(cost))});
    if (m.number(HERO_TRAITS, id, 5) == 1) {
      // The skill's line gives way to its cost; with no effect text of its
      // own the skill's description takes the first line.
      if (detail.empty()) detail = note;
      note = TextFormat::replace_values(ui_text(s, 193), {Value(to_int(cost))});
    }
    detail = Descriptions::warrior_effect_text(id, detail);
    note = Descriptions::warrior_note_text(id, note);
  }
  s.nine_panel("msgbox_6", {85.5, 784.5, 579, 108}, 8);
  s.text(detail, 100, 818.5, 28, palette::INK, 550, MainScene::ALIGN_CENTER);
  s.text(note, 100, 859.5, 28, palette::INK, 550, MainScene::ALIGN_CENTER);
}

void MembersView::draw_member_equipment(const Value& member) {
  MainScene& s = *ui;
  const RuntimeState& m = *s.model;
  const Value& worn = Gear::slots(m, get_int(member, "uid"));
  for (int64_t slot = 0; slot < 8; ++slot) {
    const Rect cell = member_equipment_rect(slot);
    const Rect r{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
    const Value& item = get(worn, slot);
    const bool filled = item_cells::is_item(item);
    s.nine_panel("iconbg_1", r, 9, filled ? WHITE : WHITE.with_alpha(0.6f));
    const double shift = s.ui_button_offset("equipped_" + std::to_string(slot)) * 0.6;
    // Placeholder icons are numbered from 1, so empty slot 0 uses "itemnone_1". The icon and the
    // badges share the same press shift and move together.
    const std::string icon = filled ? get_text(item, "icon") : "itemnone_" + std::to_string(slot + 1);
    s.sprite(icon, r.x + 6, r.y + 6 + shift, r.w - 12, r.h - 12);
    if (!filled) continue;
    draw_equipment_badge(s, item, r, shift);
    // Category 18 has no equipment level, so draw_equipment_badge has drawn nothing and the count
    // can take the same corner. A count of 1 is left out, and a fraction is cut: 2.7 shows 2.
    if (Gear::category(m, item) == 18 && item_cells::raw(item, 1) > 1) {
      draw_item_badge(s, TextFormat::number(std::floor(item_cells::raw(item, 1))), r, shift, palette::BRIGHT);
    }
  }
}

// ---------------------------------------------------------------- controls

bool MembersView::bind_primary() {
  if (!ui || !ui->model || ui->screen != "party") return false;
  MainScene* s = ui;
#ifdef TOVEL_DEV_TOOLS
  if (s->dev_runs.preview) {
    preview_views::bind_sheet(*s);
    return true;
  }
#endif
  const RuntimeState& m = *s->model;
  if (m.members.empty()) return true;
  // The background covers the whole screen and is bound before the rest, so the controls added
  // later can answer in front of it; a tap that meets none of them closes the card.
  s->hit("deselect_background", s->screen_rect(), [this] { close_member_detail(); }, {.click_cue = ui_cue::CLOSE});
  // From a battle the battle's own controls answer over the stage.
  if (s->member_return_screen == "battle") {
    bind_battle_hero();
    return true;
  }
  const Value member = display_member();
  const int64_t uid = get_int(member, "uid");
  const auto n = std::min<int64_t>(20, static_cast<int64_t>(m.members.size()));
  for (int64_t i = 0; i < n; ++i) {
    const int64_t dot_uid = get_int(m.members[static_cast<size_t>(i)], "uid");
    // The action captures the uid, not the index, so it still selects the same member if the
    // roster's order changes before the tap.
    s->selection.hit_selection_dot("member_" + std::to_string(i), "camp", dot_uid, s->selection.camp_member_dot(i),
                         [s, dot_uid] { s->selection.select_member(dot_uid); });
  }
  if (!member_in_practice()) {
    if (warrior(member)) {
      s->hit("portrait_tactics", region("Tactics"), [this, uid] { open_tactics_for(uid); });
      if (can_show_dispatch()) s->hit("portrait_dispatch", region("Dispatch"), [s] {
        if (auto* mail = dynamic_cast<DispatchView*>(s->feature_view("Dispatch"))) mail->dispatch_dialog();
      });
    } else if (teacher(member)) {
      s->hit("staff_dismiss", region("Tactics"), [this] { request_staff_dismiss(); });
    }
  }
  s->hit("portrait_records", region("Records"), [this, uid] { open_member_records(uid); });
  bind_camp_details(member);
  s->add_scene_controls();
  return true;
}

#ifdef TOVEL_DEV_TOOLS
void MembersView::draw_party() { preview_views::paint_sheet(*ui); }
#endif

void MembersView::close_member_detail() {
  MainScene& s = *ui;
  if (s.model && s.model->run_active()) s.model->dungeon["camera_uid"] = 0;
  if (s.member_return_screen == "inventory") {
    if (EquipmentView* bag = s.equipment_view()) bag->return_to_inventory();
    return;
  }
  // Going back to "party" would open this same screen again, so that name and an empty one both
  // lead to "adventure".
  s.go(s.member_return_screen.empty() || s.member_return_screen == "party" ? "adventure" : s.member_return_screen);
}

void MembersView::open_member_records(int64_t uid) {
  if (auto* system = dynamic_cast<SystemView*>(ui->feature_view("System"))) system->open_member_records(uid);
}

void MembersView::bind_battle_hero() {
  MainScene* s = ui;
  // While the battle takes no commands or holds its escape focus, the closing background bound by
  // bind_primary is the one control this screen has added.
  FeatureView* battle = s->feature_view("Battle");
  // The battle's figures, tabs and ranking; nothing while it takes no commands.
  if (!battle || !Dungeon::accepts_commands(*s->model) || BattleView::battle_escape_focus(*s)) return;
  battle->bind_primary();
  const Value member = display_member();
  if (member.empty()) return;
  const int64_t uid = get_int(member, "uid");
  s->hit("portrait_records", battle->region("BattleRecords"), [this, uid] { open_member_records(uid); });
  const auto& units = get_object(s->model->dungeon, "units");
  // These dots follow the run's units, not the camp roster, so their count and places come from
  // that list; i is the running position used for both the id and the layout.
  const auto n = static_cast<int64_t>(units.size());
  int64_t i = 0;
  for (const auto& [key, unit] : units.items()) {
    const int64_t unit_uid = get_int(unit, "uid");
    s->selection.hit_selection_dot("member_" + std::to_string(i), "battle_member", unit_uid,
                         s->selection.selection_dot_rect("battle_member", i, n, unit_uid, s->selection.selected_actor_uid),
                         [s, unit_uid] { s->selection.select_member(unit_uid); });
    ++i;
  }
  // Gear is locked during a run, so only the filled slots answer.
  build_member_equipment_controls(member);
  if (BattleView::hero_can_show_traits(*s, member)) bind_member_traits(member);
}

void MembersView::bind_camp_details(const Value& member, bool arena_select) {
  MainScene* s = ui;
  // The arena card's single button is bound here. For the camp card bind_primary binds its buttons
  // before it calls this with `arena_select` off.
  if (arena_select) {
    const int64_t uid = get_int(member, "uid");
    s->hit("portrait_tactics", region("Records"), [this, uid] { open_tactics_for(uid); });
  }
  build_member_equipment_controls(member, arena_select);
  if (member_traits_visible(member)) bind_member_traits(member);
}

void MembersView::bind_member_traits(const Value& member) {
  MainScene* s = ui;
  for (int64_t i = 0; i < member_trait_count(member); ++i) {
    // There is no click action, as the control exists to be held. draw_member_traits asks for the
    // same "trait_" id to show the hint, so the two names must stay alike.
    s->hit("trait_" + std::to_string(i), s->selection.member_trait_rect(i), nullptr,
           {.click_cue = ui_cue::NONE, .press_cue = ui_cue::HINT, .hold_only = true});
  }
}

void MembersView::build_member_equipment_controls(const Value& member, bool read_only) {
  if (!warrior(member)) return;
  MainScene* s = ui;
  const int64_t uid = get_int(member, "uid");
  const Value& worn = Gear::slots(*s->model, uid);
  const bool locked = Gear::locked(*s->model);
  for (int64_t slot = 0; slot < 8; ++slot) {
    // An empty slot leads to picking an item, so it is offered just while gear can be changed. A
    // filled slot still opens its card when locked or read-only.
    if (!item_cells::is_item(get(worn, slot)) && (read_only || locked)) continue;
    s->hit("equipped_" + std::to_string(slot), member_equipment_rect(slot),
           [this, slot, uid, read_only] { equipped_dialog(slot, uid, read_only); });
  }
}

void MembersView::equipped_dialog(int64_t slot, int64_t uid, bool read_only) {
  if (!ui || !ui->model || slot < 0 || slot > 7) return;
  MainScene& s = *ui;
  // A uid of 0 means the member on display. Any other uid is looked up, so the dialog can serve a
  // hero who is not the selected one.
  const Value member = uid == 0 ? display_member() : s.model->member_by_uid(uid);
  if (member.empty()) return;
  if (!warrior(member)) return s.notify("教官不能穿戴勇者装备");
  const int64_t who = get_int(member, "uid");
  const bool filled = item_cells::is_item(get(Gear::slots(*s.model, who), slot));
  // The lock is asked for again at the tap instead of being carried over from binding, as it may
  // have changed in between. An empty slot then has nothing to show.
  const bool fixed = read_only || Gear::locked(*s.model);
  if (fixed && !filled) return;
  PartyScreenState& party = s.state<PartyScreenState>();
  if (!fixed) party.equipment_parent_screen = s.member_return_screen;
  if (!filled) {
    if (EquipmentView* bag = s.equipment_view()) bag->begin_equipment_pick(who, slot);
    return;
  }
  // unequip_worn_item receives just the slot and reads the hero from pending_target, so this has
  // to be set before the dialog can be answered.
  party.pending_target = who;
  s.show_dialog("", "", fixed ? "equipment_readonly" : "equipment_manage", slot);
  s.rebuild();
  s.invalidate_ui();
}

void MembersView::unequip_worn_item(int64_t slot) {
  MainScene& s = *ui;
  if (!s.model) return;
  const int64_t uid = s.state<PartyScreenState>().pending_target;
  if (Gear::unequip(*s.model, uid, slot)) {
    s.close_modal();
    return s.show_source_notice(57, Value::array(), false);
  }
  // The card stays open to try again.
  s.reported_error = s.model->last_error;
  // A full bag gets a notice of its own. The lock is ruled out first, because then a lack of room
  // need not be what stopped the step, and last_error is shown instead.
  if (static_cast<int64_t>(s.model->inventory.size()) >= Gear::capacity(*s.model) && !Gear::locked(*s.model)) {
    return s.show_source_notice(55);
  }
  s.notify(s.model->last_error);
}

void MembersView::request_staff_dismiss() {
  MainScene& s = *ui;
  const Value member = display_member();
  if (!teacher(member)) return;
  const std::string name = get_text(member, "name");
  // The prompt's "%d" receives the name, not a number. Nothing is dismissed here: the dialog asks,
  // and carries the teacher's uid for whatever handles the answer.
  const std::string message = replace_all(localized(s, PROMPTS, 61), "%d", name);
  s.show_dialog(name, message, "staff_dismiss", get_int(member, "uid"));
  s.rebuild();
  s.invalidate_ui();
}

}  // namespace tovel
