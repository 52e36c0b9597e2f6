/*
 * Paints and binds a shrine screen with a wish page and a prayer page, while the rules of both
 * stay in Sanctuary. Taps bound by build lead to act, page or switch_mode, and each of these ends
 * in refresh, so targets and picture follow the new state. Draw and build work out that state
 * separately from the wish record and the ShrineView, so a changed condition or position has to be
 * changed in both. Donating and cancelling first open a dialog.
 */
#include "camp/views/SanctuaryUI.hpp"

#include <algorithm>

#include "camp/Sanctuary.hpp"
#include "dungeon/Dungeon.hpp"
#include "heroes/Descriptions.hpp"
#include "heroes/Gear.hpp"
#include "heroes/ItemCells.hpp"
#include "model/TextFormat.hpp"
#include "shell/MainScene.hpp"

namespace tovel::SanctuaryUI {

namespace {

// Process-wide, so a test that flips it leaves it flipped for whatever runs next.
bool switched_on = ENABLED;

ShrineView& view(MainScene& s) { return s.state<ShrineView>(); }

const Value& record(const MainScene& s) { return get_object(s.model->progression, "sanctuary"); }
int64_t target(const MainScene& s) { return get_int(record(s), "target"); }
// With the fallback of 0 a wish is complete as soon as it is paid.
int64_t victories(const MainScene& s) { return get_int(Sanctuary::config(*s.model), "wish_victories", 0); }
// At least, not exactly: materials come in whole values, so the credit may overshoot the
// requirement.
bool paid(const MainScene& s) { return Sanctuary::credit(*s.model) >= Sanctuary::required(*s.model); }
bool complete(const MainScene& s) { return paid(s) && get_int(record(s), "wins") >= victories(s); }

std::string item_name(const MainScene& s, int64_t row) {
  return TextFormat::localized(s.model->data(), get_int(s.model->settings, "language", 0), item_cells::ITEMS, row);
}

void refresh(MainScene& s) {
  s.rebuild();
  s.invalidate_ui();
}

}  // namespace

bool enabled() { return switched_on; }
void set_enabled_for_test(bool on) { switched_on = on; }

// The element type depends on the wish: plain row numbers without a target, item records with one.
// Callers check target before they read an element.
Value choices(MainScene& s) {
  Value out = Value::array();
  if (target(s) == 0) {
    for (int64_t row : Sanctuary::targets(*s.model)) out.push_back(row);
    return out;
  }
  return Sanctuary::donations(*s.model);
}

int64_t last_page(MainScene& s) {
  const auto n = static_cast<int64_t>(choices(s).size());
  // Rounds up to full pages, counted from 0: 7 choices at 3 a page give 9 / 3 - 1 = 2. An empty
  // list would give -1, which is raised to 0.
  return std::max<int64_t>(0, (n + PER_PAGE - 1) / PER_PAGE - 1);
}

void switch_mode(MainScene& s, const std::string& mode) {
  ShrineView& v = view(s);
  v.mode = mode;
  v.page = 0;
  // The preview is taken here and stored, so drawing does not pray again each frame. Entering
  // prayer while already in it takes a new one, which is how the refresh button works.
  if (mode == "prayer") v.preview = Sanctuary::prayer(*s.model);
  refresh(s);
}

void act(MainScene& s, const std::string& action, int64_t id) {
  RuntimeState& m = *s.model;
  ShrineView& v = view(s);
  // Stays false for an unknown action, which then ends in the failure branch.
  bool done = false;
  std::string said;
  if (action == "start") {
    done = Sanctuary::start_wish(m, id);
    said = "已设定许愿目标";
    // The list turns from targets into donations, so the old page number has no meaning any more.
    v.page = 0;
  } else if (action == "claim") {
    // Leaves the message empty, so a successful claim shows no notice from here.
    done = Sanctuary::claim(m);
    v.page = 0;
  } else if (action == "donate") {
    done = Sanctuary::donate(m, id);
    said = "材料已交付，取消时可原件返还";
  } else if (action == "cancel") {
    done = Sanctuary::cancel(m);
    said = "许愿已取消，交付材料已返还";
    v.page = 0;
  }
  if (!done) {
    s.reported_error = m.last_error;
    s.notify(m.last_error);
  } else if (!said.empty()) {
    s.notify(said);
  }
  refresh(s);
}

void page(MainScene& s, int direction) {
  ShrineView& v = view(s);
  v.page = std::clamp<int64_t>(v.page + direction, 0, last_page(s));
  refresh(s);
}

void donate_dialog(MainScene& s, const Value& item) {
  const RuntimeState& m = *s.model;
  const int64_t row = item_cells::row_of(item);
  const std::string message = TextFormat::replace_values(
      "交付这件材料，增加%d愿力。\n目标需要%d愿力，筹齐后还需%d次胜利。\n取消许愿会返还原材料并清空胜利进度。",
      {get(Sanctuary::material(m, row), "value"), Value(Sanctuary::required(m)), Value(victories(s))});
  // The dialog carries the iid, since several items can share one row.
  s.show_dialog(Gear::display_name(m, item), message, "wish_donate", get_int(item, "iid"));
}

void build(MainScene& s) {
  // The handlers outlive this call, so they keep a pointer to the scene and not the local
  // reference.
  MainScene* host = &s;
  s.hit("shrine_back", BACK, [host] { host->go("adventure"); }, {.click_cue = ui_cue::CLOSE});
  s.hit("shrine_wish", WISH_TAB, [host] { switch_mode(*host, "wish"); });
  s.hit("shrine_prayer", PRAYER_TAB, [host] { switch_mode(*host, "prayer"); });
  ShrineView& v = view(s);
  if (v.mode == "prayer") {
    s.hit("prayer_refresh", REFRESH, [host] { switch_mode(*host, "prayer"); });
    // REFRESH covers the place of CANCEL, so the two pages must not be bound together.
    return;
  }
  if (target(s) != 0) {
    s.hit("wish_cancel", CANCEL, [host] {
      host->show_dialog("取消许愿", "已交付材料会按原身份返还，胜利进度清空。\n仓库不足时会保留整个许愿。", "wish_cancel");
    });
    if (complete(s)) {
      s.hit("wish_claim", CLAIM, [host] { act(*host, "claim", 0); });
      return;
    }
    // A paid wish takes no more material; only cancelling remains until the victories are reached.
    if (paid(s)) return;
  }
  // Donations can shrink the list below the stored page, so the page is corrected before it is
  // used as an offset.
  v.page = std::clamp<int64_t>(v.page, 0, last_page(s));
  const Value list = choices(s);
  const auto count = static_cast<int64_t>(list.size());
  for (int64_t i = 0; i < PER_PAGE && v.page * PER_PAGE + i < count; ++i) {
    const Value& choice = list[static_cast<size_t>(v.page * PER_PAGE + i)];
    if (target(s) == 0) {
      const int64_t row = as_int(choice);
      s.hit("wish_target_" + std::to_string(row), row_rect(i), [host, row] { act(*host, "start", row); });
    } else {
      const int64_t iid = get_int(choice, "iid");
      // Captures a copy of the item, because the list it comes from ends with this call.
      s.hit("wish_material_" + std::to_string(iid), row_rect(i), [host, choice] { donate_dialog(*host, choice); });
    }
  }
  if (last_page(s) > 0) {
    // With a wish, CANCEL and CLAIM start at 1198, so the paging moves up. The third row ends at
    // 982 + 116 + 52 = 1150, and 1160 + 32 = 1192 fits between.
    const double y = target(s) != 0 ? 1160 : 1198;
    if (v.page > 0) s.hit("wish_previous", {90, y, 190, 32}, [host] { page(*host, -1); }, {.click_cue = ui_cue::PAGE});
    if (v.page < last_page(s)) s.hit("wish_next", {360, y, 190, 32}, [host] { page(*host, 1); }, {.click_cue = ui_cue::PAGE});
  }
}

void draw(MainScene& s) {
  const RuntimeState& m = *s.model;
  ShrineView& v = view(s);
  s.sprite("info_bg1", 0, 681);
  s.text("祈愿", 95, 790, 40, palette::INK);
  s.text_button("btn_3_0", WISH_TAB, "材料许愿", 28);
  s.text_button("btn_3_0", PRAYER_TAB, "祈祷预告", 28);
  s.text_button("btn_3_0", BACK, "返回营地", 28);
  double y = 940;
  auto line = [&s, &y](const std::string& text, Color color = palette::INK) {
    s.text(text, 95, y, 24, color, 560);
    y += 34;
  };
  if (v.mode == "prayer") {
    const Value& p = v.preview;
    if (const std::string error = get_text(p, "error"); !error.empty()) {
      line(error);
    } else if (!p.empty()) {
      const int64_t language = get_int(m.settings, "language", 0);
      line("第" + std::to_string(get_int(p, "floor")) + "层 · " +
           TextFormat::localized(m.data(), language, Dungeon::ENEMIES, get_int(p, "monster")));
      const Value& effects = get_array(p, "effects");
      if (effects.empty()) {
        line("本次没有额外副本效果。");
      } else {
        const Value effect = Descriptions::dungeon_effect(m, get_int(effects[0], "id"), get_int(effects[0], "level"));
        std::string text = get_text(effect, "text");
        // Line breaks become spaces, so the effect reads as one run of text behind its name.
        std::replace(text.begin(), text.end(), '\n', ' ');
        line("风险预告：" + get_text(effect, "name") + " " + text);
      }
      line("只提供情报，不改变敌人或掉落。", palette::DIM);
      line("队伍、进度或随机状态改变后请重新祈祷。", palette::DIM);
    }
    s.text_button("btn_3_0", REFRESH, "重新祈祷（免费）", 28);
    return;
  }
  if (target(s) == 0) {
    line("已发现材料：按目标选择；交付同阶段材料。");
    if (Sanctuary::targets(m).empty()) {
      line("还没有符合许可证的已发现材料。", palette::DIM);
      line("从探索或委托获得奥晶材料后再来。", palette::DIM);
    }
  } else {
    line(item_name(s, target(s)) + " · 愿力" + std::to_string(Sanctuary::credit(m)) + "/" +
         std::to_string(Sanctuary::required(m)) + " · 胜利" + std::to_string(get_int(record(s), "wins")) + "/" +
         std::to_string(victories(s)));
    s.text_button("btn_3_0", CANCEL, "取消并返还", 28);
    if (complete(s)) s.text_button("btn_3_0", CLAIM, "领取材料", 28);
    if (paid(s)) {
      line("材料已筹齐。");
      line("每击败一个塔层首领或完成一项委托推进一次。", palette::DIM);
      line("强退回到战前；满仓奖励保留。", palette::DIM);
      // Leaves out the list just as build binds no materials for a paid wish.
      return;
    }
    if (Sanctuary::donations(m).empty()) line("仓库没有可交付的同阶段材料。", palette::DIM);
  }
  const Value list = choices(s);
  const auto count = static_cast<int64_t>(list.size());
  // Clamps a copy for this frame; build is what corrects the stored page.
  const int64_t shown_page = std::clamp<int64_t>(v.page, 0, last_page(s));
  for (int64_t i = 0; i < PER_PAGE && shown_page * PER_PAGE + i < count; ++i) {
    const Value& choice = list[static_cast<size_t>(shown_page * PER_PAGE + i)];
    const int64_t row = target(s) == 0 ? as_int(choice) : item_cells::row_of(choice);
    s.text_button("btn_3_0", row_rect(i), item_name(s, row), 28);
  }
  if (last_page(s) > 0) {
    const double py = target(s) != 0 ? 1160 : 1198;
    s.text("上一页", 90, py + 16, 24, palette::DIM, 190, MainScene::ALIGN_CENTER);
    s.text("下一页", 360, py + 16, 24, palette::DIM, 190, MainScene::ALIGN_CENTER);
  }
}

}  // namespace tovel::SanctuaryUI
