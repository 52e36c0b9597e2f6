/*
 * Paints the member sheet and the showcase bag from the scene's preview model, registers their tap
 * targets and answers their dialogs. Painting and binding are separate passes that share geometry
 * and paging helpers, so a change to one usually needs the other. A tap on a bag entry opens a
 * dialog whose action and index come back to confirm, which closes the dialog before it touches
 * the model. The public functions that take the scene, bind_action apart, dereference
 * dev_runs.preview without a test, so the scene must hold one.
 */
#include "devtools/PreviewViews.hpp"

#include <algorithm>
#include <cmath>

#include "devtools/PreviewState.hpp"
#include "model/TextFormat.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/PartyScreenState.hpp"
#include "shell/MainScene.hpp"

namespace tovel {

namespace {

constexpr double W = 750;
// The showcase traits: four strengths, then three weaknesses.
constexpr const char* TRAITS[7] = {"坚韧+3", "迅捷+2", "洞察+12", "勇猛+1", "怯战-2", "贪睡-1", "健忘-10"};
constexpr const char* WORN[6] = {"jian_3", "head_2", "cloth_2", "shoe_1", "back_1", "leg_1"};
constexpr int64_t PAGE = 6;
constexpr int64_t BAG_PAGE = PartyScreenState::INVENTORY_PAGE_SIZE;

// Larger than the dot it belongs to: for k = 1 the dot is drawn from x 310 to 334 and the target
// reaches from 300 to 365. The 80 px step leaves 15 px between neighbours.
Rect dot_target(int64_t k) { return {220 + 80.0 * static_cast<double>(k), 1260, 65, 55}; }
Rect worn_rect(int64_t slot) { return {114 + 66.0 * static_cast<double>(slot), 1165, 60, 60}; }

// Text fitted into the room left of the right edge's 24 px margin.
double room(double x) { return W - 24 - x; }

// Needed where the selection is written straight into the model, because no changed signal is
// emitted for it.
void redraw(MainScene& s) {
  s.rebuild();
  s.invalidate_ui();
}

}  // namespace

namespace preview_views {

// An empty member list and a selection out of range both give -1, which painting and binding test
// before they index the members.
int64_t shown_member(const PreviewState& p) {
  const auto n = static_cast<int64_t>(p.members.size());
  if (n == 0 || p.selected_member < 0 || p.selected_member >= n) return -1;
  return p.selected_member;
}

// Integer division rounds down to a multiple of the page size: selection 8 gives 6, selection 5
// gives 0. A negative selection counts as 0.
int64_t page_start(const PreviewState& p) { return PAGE * (std::max<int64_t>(0, p.selected_member) / PAGE); }

void paint_sheet(MainScene& s) {
  const PreviewState& p = *s.dev_runs.preview;
  const int64_t shown = shown_member(p);
  if (shown < 0) {
    s.text("队伍暂无成员", 155, 736, 36, palette::INK, room(155));
    return;
  }
  const PreviewState::Member& m = p.members[static_cast<size_t>(shown)];
  s.sprite("kuang_1", 25, 710, 112, 195);
  s.sprite(m.portrait, 33, 718, 96, 96);
  s.text("战术", 33, 836, 28, palette::DIM, 96, MainScene::ALIGN_CENTER);
  s.text("派遣", 33, 878, 28, palette::DIM, 96, MainScene::ALIGN_CENTER);
  s.text(m.name, 155, 736, 36, palette::INK, 290);
  s.canvas_target().draw_line({155, 756}, {445, 756}, palette::INK, 2);
  s.text(m.job + "，经验29%", 155, 789, 28, palette::INK, 290);
  // The showcase records hold no level: they read as level 1.
  s.text("等级1 / " + std::to_string(m.max_level), 155, 831, 30, palette::DIM, room(155));
  s.text("生命", 477, 736, 28, palette::DIM, room(477));
  s.sprite("hpbar_0", 550, 717, 155, 34);
  s.sprite("hpbar_1", 556, 723, 143, 22);
  s.text(TextFormat::number(m.hp), 550, 735, 28, palette::INK, 155, MainScene::ALIGN_CENTER);
  s.text("体力", 477, 795, 28, palette::DIM, room(477));
  s.sprite("hpbar_0", 550, 776, 155, 34);
  s.sprite("hpbar_1", 556, 782, 143, 22);
  s.text("2000", 550, 794, 28, palette::INK, 155, MainScene::ALIGN_CENTER);
  s.text("攻击" + TextFormat::number(m.attack) + "，智商" + TextFormat::number(m.iq) + "，成长" +
             TextFormat::growth(m.growth) + "，胆量" + TextFormat::number(m.courage),
         155, 890, 28, palette::INK, 550);
  // The remainder picks the column and the quotient the row: i = 5 lands at x 390, y 1058. From i
  // = 4 on the entries are the weaknesses, which get their own bar and the dimmer colour.
  for (int64_t i = 0; i < 7; ++i) {
    const double x = 120 + 270.0 * static_cast<double>(i % 2);
    const double y = 956 + 51.0 * static_cast<double>(i / 2);
    const bool negative = i >= 4;
    s.sprite(negative ? "bar_11" : i < 2 ? "bar_13" : "bar_12", x, y - 19, 285, 38);
    s.text(TRAITS[i], x + 37, y, 30, negative ? palette::DIM : palette::INK, 225);
  }
  for (int64_t slot = 0; slot < 8; ++slot) {
    const Rect r = worn_rect(slot);
    s.nine_panel("iconbg_1", r, 9);
    // Eight frames are drawn but WORN has six icons; this bound keeps slots 6 and 7 empty and the
    // index inside the array.
    if (slot < 6) s.sprite(WORN[slot], r.x, r.y, 60, 60);
  }
  const int64_t start = page_start(p);
  const auto n = static_cast<int64_t>(p.members.size());
  for (int64_t index = start; index < std::min(n, start + PAGE); ++index) {
    const int64_t k = index - start;
    s.sprite("quan", 230 + 80.0 * static_cast<double>(k), 1275, 24, 24, index == shown ? palette::INK : palette::DIM);
  }
  s.text("返回", 95, 1238, 20, palette::DIM, room(95));
}

void bind_sheet(MainScene& s) {
  MainScene* host = &s;
  // Later targets lie above earlier ones: the worn slots and dots take the
  // taps where the return strip overlaps them.
  s.hit("return", {95, 1210, 461, 55}, [host] { host->go("adventure"); });
  PreviewState* p = s.dev_runs.preview.get();
  // The return target is already bound here, so an empty party can still be left.
  if (shown_member(*p) < 0) return;
  const int64_t start = page_start(*p);
  const auto n = static_cast<int64_t>(p->members.size());
  for (int64_t index = start; index < std::min(n, start + PAGE); ++index) {
    // The handler keeps a raw pointer to the preview model and the absolute member index, so the
    // model has to outlive the registered targets.
    s.hit("member_" + std::to_string(index), dot_target(index - start), [host, p, index] {
      // The selection is the sheet's only change; no model event follows it.
      p->selected_member = index;
      redraw(*host);
    });
  }
  s.hit("portrait_tactics", {32, 817, 110, 38},
        [host] { host->show_dialog("战术", "普攻、道具、技能、休息", "close"); });
  // The showcase heroes are no warriors of the roster: nothing to dispatch.
  s.hit("portrait_dispatch", {32, 860, 110, 38}, [] {});
  for (int64_t slot = 0; slot < 8; ++slot) {
    s.hit("equipped_" + std::to_string(slot), worn_rect(slot), [host] { host->go("inventory"); });
  }
}

void cycle_member(MainScene& s, int64_t direction) {
  PreviewState& p = *s.dev_runs.preview;
  const auto n = static_cast<int64_t>(p.members.size());
  if (n == 0) return;
  // A C++ remainder keeps the sign of its left side, hence the added n: from member 0 of 4 a step
  // of -1 gives (-1 + 4) % 4 = 3.
  p.selected_member = ((p.selected_member + direction) % n + n) % n;
  redraw(s);
}

void paint_bag(MainScene& s, const EquipmentView& bag) {
  const PreviewState& p = *s.dev_runs.preview;
  for (int64_t k = 0; k < 8; ++k) {
    const Rect cell = bag.mixer_slot_rect(k);
    const Rect r{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
    const bool filled = k < static_cast<int64_t>(p.blend.size());
    s.nine_panel("iconbg_1", r, 9, filled ? WHITE : WHITE.with_alpha(0.6f));
    if (filled) s.sprite(p.blend[static_cast<size_t>(k)].icon, r.x + 6, r.y + 6, r.w - 12, r.h - 12);
  }
  // Beside the two rows of mixer inputs, which take the title's place.
  s.text("混合器 " + std::to_string(p.blend.size()) + "/8", 410, 745, 30, palette::DIM, 240);
  s.text("背包 " + std::to_string(p.inventory.size()) + " 件", 410, 815, 30, palette::DIM, 240);
  Canvas& c = s.canvas_target();
  const Rect clip = bag.bag_rect();
  // Cells reaching past the bag's area are cut off until the matching pop_clip; without that pop
  // the clip would stay on for later drawing.
  c.push_clip(clip);
  // The showcase bag pages 28 entries at a time.
  const int64_t first = s.page * BAG_PAGE;
  for (int64_t i = 0; i < BAG_PAGE; ++i) {
    const Rect cell = bag.cell_rect(i);
    const Rect r{cell.x + 2, cell.y + 2, cell.w - 4, cell.h - 4};
    const int64_t index = first + i;
    const bool filled = index < static_cast<int64_t>(p.inventory.size());
    s.nine_panel("iconbg_1", r, 9, filled ? WHITE : WHITE.with_alpha(0.6f));
    if (filled) s.sprite(p.inventory[static_cast<size_t>(index)].icon, r.x + 6, r.y + 6, r.w - 12, r.h - 12);
  }
  c.pop_clip();
}

void bind_bag(MainScene& s, const EquipmentView& bag) {
  MainScene* host = &s;
  PreviewState* p = s.dev_runs.preview.get();
  const Rect clip = bag.bag_rect();
  const int64_t first = s.page * BAG_PAGE;
  // Zero or negative on a page past the end, where the loop then does nothing: 14 entries on page
  // 1 give 14 - 28 = -14.
  const auto count = std::min<int64_t>(BAG_PAGE, static_cast<int64_t>(p->inventory.size()) - first);
  for (int64_t i = 0; i < count; ++i) {
    Rect r = bag.cell_rect(i);
    // The target is cut to the part of the cell that shows inside the bag's area, and a cell
    // wholly outside gets none. Otherwise taps beyond the clip would reach cells nobody can see.
    const double top = std::max(r.y, clip.y), bottom = std::min(r.bottom(), clip.bottom());
    if (bottom <= top) continue;
    r.y = top;
    r.h = bottom - top;
    const int64_t index = first + i;
    // The control's name counts within the page while the handler keeps the absolute index: on
    // page 1, item_0 opens entry 28.
    s.hit("item_" + std::to_string(i), r, [host, p, index] {
      const PreviewState::Item& item = p->inventory[static_cast<size_t>(index)];
      host->show_dialog(item.name, item.description, "blend", index);
    });
  }
  for (int64_t k = 0; k < static_cast<int64_t>(p->blend.size()) && k < 8; ++k) {
    // Removing an input shifts the later ones, so these positions hold until the mixer's contents
    // change and have to be bound anew then.
    s.hit("blend_" + std::to_string(k), bag.mixer_slot_rect(k), [p, k] { p->remove_blend(k); });
  }
}

// True means the action was dealt with here, even when the model refused it; false leaves it to
// the caller.
bool confirm(MainScene& s, const std::string& action, int64_t index) {
  PreviewState& p = *s.dev_runs.preview;
  if (action == "blend") {
    s.close_modal();
    if (!p.add_blend(index)) s.notify("混合器最多放入8件物品");
    return true;
  }
  if (action == "contract") {
    s.close_modal();
    // Tested before signing so that an owned contract does not bring up the notice about gold.
    if (p.owns_contract(index)) return true;
    if (!p.sign_contract(index)) s.notify("金币不足");
    return true;
  }
  if (action == "drink") {
    s.close_modal();
    p.buy_drink(index);
    return true;
  }
  if (action == "unstock") {
    // The showcase keeps its stock.
    s.close_modal();
    return true;
  }
  return false;
}

// A row index outside the table still returns true: the screen belongs to the preview, there is
// just no dialog to open. The action given to the dialog depends on ownership or stock.
bool list_dialog(MainScene& s, int64_t index) {
  const PreviewState& p = *s.dev_runs.preview;
  const int64_t id = index;
  auto text = [](const Value& row, size_t cell) {
    return row.is_array() && cell < row.size() ? as_text(row[cell]) : std::string();
  };
  if (s.screen == "contracts") {
    const Value& rows = p.table(PreviewState::CONTRACTS);
    if (id < 0 || id >= static_cast<int64_t>(rows.size())) return true;
    const Value& row = rows[static_cast<size_t>(id)];
    s.show_dialog(text(row, 0), text(row, 7), p.owns_contract(id) ? "contract_view" : "contract", id);
    return true;
  }
  if (s.screen == "drinks") {
    const Value& rows = p.table(PreviewState::DRINKS);
    if (id < 0 || id >= static_cast<int64_t>(rows.size())) return true;
    const Value& row = rows[static_cast<size_t>(id)];
    s.show_dialog(text(row, 0), text(row, 4), p.drink_stocked(id) ? "unstock" : "drink", id);
    return true;
  }
  return false;
}

void choose_light(MainScene& s, int64_t index) { s.dev_runs.preview->select_light(index); }

void bind_action(MainScene& s) {
  MainScene* host = &s;
  s.hit("return", {95, 1210, 461, 55}, [host] { host->go("adventure"); });
  // Ends at y 1160, above the return strip that starts at 1210, so the two do not compete for a
  // tap.
  s.hit("encourage", {0, 0, 750, 1160}, [host] { host->notify("加油，勇者们！"); });
  s.add_scene_controls();
}

}  // namespace preview_views
}  // namespace tovel
