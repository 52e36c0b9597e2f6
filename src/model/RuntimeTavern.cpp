// The tavern, roster, music and training operations of the model.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/Clock.hpp"
#include "model/DataColumns.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {

namespace {

const char* const TAVERN_TABLE = "3_酒吧等级配置表_Table";
const char* const TEAM_TABLE = "2_战队配置表_Table";
const char* const CONTRACT_TABLE = "3_签约配置表_Table";
const char* const SAVED_UNLOCKS = "保存_解锁表_Table";
const char* const SAVED_MUSIC = "保存_音乐表_Table";

const char* const GUIDE_LINES[] = {
    "先到酒馆的「合约」签订水果酒订单",
    "到「出售清单」免费上架苹果酒或樱桃酒",
    "正在售酒，客人将陆续拜访",
    "点击酒馆里的客人查看并招募",
    "上架樱桃酒吸引教官，回营地开始训练",
};

// Both owned_contracts and music_owned are tested with this before anything is appended here,
// which keeps an index from being listed twice.
bool owns(const std::vector<int64_t>& list, int64_t x) { return std::find(list.begin(), list.end(), x) != list.end(); }

// An out-of-range selection gives 0 in place of a uid. The uid survives a reordering of the
// roster, whereas the index does not.
int64_t selected_uid(const RuntimeState& m) {
  if (m.selected_member < 0 || m.selected_member >= static_cast<int64_t>(m.members.size())) return 0;
  return get_int(m.members[static_cast<size_t>(m.selected_member)], "uid");
}

}  // namespace

// ---------------------------------------------------------------- queries

int64_t RuntimeState::tavern_value(int64_t column) const { return to_int(number(TAVERN_TABLE, tavern_level, column)); }

// The total covers heroes and teachers together; recruit subtracts teacher_capacity from it to get
// the hero seats.
int64_t RuntimeState::capacity() const { return to_int(number(TEAM_TABLE, team_level, 1)); }

int64_t RuntimeState::teacher_capacity() const { return to_int(number(TEAM_TABLE, team_level, 10)); }

std::string RuntimeState::guide() const {
  // The clamp keeps the index inside the five lines, so a step past 4 goes on showing the last
  // one.
  return GUIDE_LINES[std::clamp<int64_t>(tutorial_step, 0, 4)];
}

// ---------------------------------------------------------------- tavern

void RuntimeState::apply_contract(int64_t index) {
  // Contract indexes count from 0 and table rows from 1, so index 3 reads row 4. The drink cells
  // also count from 1, and an empty cell of 0 turns into index -1.
  if (index < 0) return;
  const int64_t row = index + 1;
  const int64_t kind = to_int(number(CONTRACT_TABLE, row, 5));
  // The contract's first and second drink, as drink indexes.
  const int64_t first = to_int(number(CONTRACT_TABLE, row, 6)) - 1;
  const int64_t second = to_int(number(CONTRACT_TABLE, row, 7)) - 1;
  // Kind 0 unlocks both drinks, kind 1 raises the level of those already held, and kind 2 turns
  // the first drink into the second.
  if (kind == 0) {
    unlock_drink(first);
    unlock_drink(second);
  } else if (kind == 1) {
    // A drink that is not held is skipped. If both cells name the same drink, its level rises by
    // two.
    for (int64_t d : {first, second}) {
      if (Value* e = find(drinks, std::to_string(d))) (*e)["level"] = get_int(*e, "level") + 1;
    }
  } else if (kind == 2) {
    const std::string from = std::to_string(first);
    if (!has(drinks, from)) return;
    const std::string to = std::to_string(second);
    // Upgrading into a drink already held keeps the held one as it is: one
    // key never holds two drinks.
    if (has(drinks, to)) {
      drinks.erase(from);
      return;
    }
    // Changing a key means building a new object: every other entry is copied unchanged, and the
    // upgraded drink takes its new key with level 0 and its remaining fields kept.
    Value rebuilt = Value::object();
    for (const auto& [k, e] : drinks.items()) {
      if (k == from) {
        Value copy = e;
        copy["level"] = 0;
        rebuilt[to] = std::move(copy);
      } else {
        rebuilt[k] = e;
      }
    }
    drinks = std::move(rebuilt);
  }
}

// Every check runs before the snapshot and before gold is taken, so a refused contract costs
// nothing. The snapshot must come before the first change, or it would not hold the old state for
// commit.
bool RuntimeState::sign_contract(int64_t index) {
  const int64_t rows = static_cast<int64_t>(table(CONTRACT_TABLE).size());
  if (index < 0 || index >= rows) return fail("合同不存在");
  if (owns(owned_contracts, index)) return fail("已经签订这份合同");
  const int64_t row = index + 1;
  if (static_cast<double>(tavern_value(4)) < number(CONTRACT_TABLE, row, 4)) return fail("当前经营资质不足");
  const int64_t prerequisite = to_int(number(CONTRACT_TABLE, row, 10));
  // The cell holds a row number, with 0 for no prerequisite; a 3 therefore looks for contract
  // index 2.
  if (prerequisite > 0 && !owns(owned_contracts, prerequisite - 1)) return fail("请先签订前置合同");
  const double price = number(CONTRACT_TABLE, row, 3);
  if (gold < price) return fail("金币不足");
  const int64_t first = to_int(number(CONTRACT_TABLE, row, 6)) - 1;
  // Without the source drink, apply_contract would return without effect on an upgrade, so this is
  // refused before the price is paid.
  if (to_int(number(CONTRACT_TABLE, row, 5)) == 2 && !has(drinks, std::to_string(first))) {
    return fail("尚未获得需要升级的酒类");
  }
  Value before = snapshot();
  gold -= price;
  owned_contracts.push_back(index);
  apply_contract(index);
  // Taking the maximum means a later contract cannot move the guide back to an earlier step.
  tutorial_step = std::max<int64_t>(tutorial_step, 1);
  return commit(before, "contract", {{"row", row}, {"price", record_number(price)}});
}

// Puts a drink already held on sale, without taking gold. The limit compares the number of stocked
// drinks with column 1 of the current tavern level.
bool RuntimeState::buy_drink(int64_t index) {
  const std::string key = std::to_string(index);
  const Value* entry = find(drinks, key);
  if (!entry) return fail("请先签订相应的供应商合同");
  if (get_bool(*entry, "active")) return fail("该酒类已在出售");
  if (static_cast<int64_t>(stocked.size()) >= tavern_value(1)) return fail("出售清单已满，可以下架或扩建");
  Value before = snapshot();
  Value placed = *entry;
  placed["active"] = true;
  place_drink(index, placed);
  tutorial_step = std::max<int64_t>(tutorial_step, 2);
  return commit(before, "stock", {{"row", index + 1}, {"charged", 0}});
}

bool RuntimeState::unstock(int64_t index) {
  const Value* entry = find(drinks, std::to_string(index));
  if (!entry || !get_bool(*entry, "active")) return fail("该酒类未在出售");
  Value before = snapshot();
  // The edit is made on a copy and handed to place_drink, which is also how buy_drink stores its
  // change.
  Value placed = *entry;
  placed["active"] = false;
  const int64_t quantity = get_int(placed, "quantity");
  place_drink(index, placed);
  const bool any_active =
      std::any_of(drinks.begin(), drinks.end(), [](const Value& e) { return get_bool(e, "active"); });
  // With nothing left on sale, tick returns before either clock moves. Clearing sale_clock stops a
  // half-finished sale period from counting towards the next drink stocked.
  if (!any_active) {
    sale_clock = 0.0;
    const double period = get_real(rules(), "visitor_counter_seconds");
    // Only whole counter periods are kept: with a period of 60, a clock of 130 falls back to 120.
    // The check on the period avoids dividing by zero.
    if (period > 0) visitor_clock = std::floor(visitor_clock / period) * period;
  }
  return commit(before, "unstock", {{"row", index + 1}, {"remaining", quantity}});
}

// ---------------------------------------------------------------- roster

bool RuntimeState::recruit(int64_t uid) {
  if (run_active()) return fail("请先结束战斗，再招募新成员");
  if (training_running()) return fail("请先结束本次训练，再招募新成员");
  int64_t at = -1;
  for (size_t i = 0; i < guests.size(); ++i) {
    if (get_int(guests[i], "uid") == uid) at = static_cast<int64_t>(i);
  }
  if (at < 0) return fail("这位客人已经离开或加入队伍");
  // This has to be a copy, because the guest is erased from the list below and is still needed
  // afterwards.
  const Value guest = guests[static_cast<size_t>(at)];
  const double price = get_real(guest, "price");
  if (gold < price) return fail("金币不足");
  int64_t teachers = 0;
  for (const Value& member : members) {
    if (get_int(member, "kind") == 2) ++teachers;
  }
  // Anyone whose kind is not 2 counts as a hero.
  const int64_t heroes = static_cast<int64_t>(members.size()) - teachers;
  const bool is_teacher = get_int(guest, "kind") == 2;
  // Teacher seats stay reserved even while empty: with a capacity of 12 and 2 teacher seats, the
  // eleventh hero is refused.
  if (!is_teacher && heroes >= capacity() - teacher_capacity()) return fail("勇者编制已满，教官席位不能由勇者占用");
  if (is_teacher && teachers >= teacher_capacity()) return fail("教官人数已满");
  const int64_t fixed = as_int(get(get(guest, "raw"), member_cell::FIXED_IDENTITY));
  // Only identities above 200 must be unique in the roster; members with lower values may repeat.
  if (fixed > 200) {
    for (const Value& member : members) {
      if (as_int(get(get(member, "raw"), member_cell::FIXED_IDENTITY)) == fixed) return fail("这位固定人物已经加入队伍");
    }
  }

  Value before = snapshot();
  // Inserting a hero ahead of the teachers shifts the indexes behind it, so the selection is
  // remembered by uid and looked up again after the insertion.
  const int64_t remembered = selected_uid(*this);
  gold -= price;
  guests.erase(guests.begin() + at);
  if (is_teacher) {
    members.push_back(guest);
  } else {
    // Heroes go in just before the first teacher, which keeps teachers at the end of the list.
    // With two heroes and a teacher, the new hero lands at index 2. With no teacher, find_if gives
    // the end and the hero is appended.
    auto first_teacher = std::find_if(members.begin(), members.end(),
                                      [](const Value& member) { return get_int(member, "kind") == 2; });
    members.insert(first_teacher, guest);
  }
  recruited += 1;
  tutorial_step = std::max<int64_t>(tutorial_step, 4);
  selected_member = std::max<int64_t>(0, member_index(remembered));

  // Role and kind count from 1, while the saved table is indexed from 0: role 3 with kind 2 marks
  // row 2, cell 1. Missing rows and cells are filled with zeros first, so the write stays in
  // bounds.
  const int64_t role_row = get_int(guest, "role") - 1;
  const int64_t kind_cell = get_int(guest, "kind") - 1;
  if (role_row >= 0 && kind_cell >= 0 && kind_cell < 2) {
    Value& unlocks = saved_table_mut(SAVED_UNLOCKS);
    while (static_cast<int64_t>(unlocks.size()) <= role_row) unlocks.push_back(Value::array({0, 0}));
    Value& row = unlocks[static_cast<size_t>(role_row)];
    if (!row.is_array()) row = Value::array();
    while (static_cast<int64_t>(row.size()) <= kind_cell) row.push_back(0);
    row[static_cast<size_t>(kind_cell)] = 1;
  }
  return commit(before, "recruit", {{"uid", uid}, {"price", record_number(price)}});
}

// ---------------------------------------------------------------- music

bool RuntimeState::set_audio(bool enabled) {
  Value before = snapshot();
  settings["audio"] = enabled;
  return commit(before, "audio", {{"enabled", enabled}});
}

bool RuntimeState::play_music(int64_t index) {
  if (data_value(data_row::RECORD_PLAYER) <= 0) return fail("请先安装唱片机");
  if (!owns(music_owned, index)) return fail("尚未获得这张唱片");
  Value before = snapshot();
  // Asking for the record that is already playing stops it, and -1 stands for silence.
  music = music == index ? -1 : index;
  // Starting a record also switches the sound on; stopping one leaves that setting alone.
  if (music >= 0) settings["audio"] = true;
  // Stored on stopping too, so toggle_record_player can start the same record again.
  settings["last_record"] = index;
  return commit(before, "music", {{"row", index + 1}});
}

bool RuntimeState::toggle_record_player() {
  if (music >= 0) return play_music(music);
  // Must come before the next line, which calls front() on the list even when a last record is
  // stored.
  if (music_owned.empty()) return fail("尚未获得唱片");
  int64_t record = get_int(settings, "last_record", music_owned.front());
  // A stored record that is not in the owned list would be refused by play_music, so the first
  // owned one is used.
  if (!owns(music_owned, record)) record = music_owned.front();
  return play_music(record);
}

// Takes no snapshot and makes no commit of its own; a record already owned keeps its first time
// stamp.
void RuntimeState::collect_music(int64_t index) {
  if (owns(music_owned, index)) return;
  music_owned.push_back(index);
  const LocalDate d = clock_.local_now();
  // The parts are not zero-padded, so a time may read 2024/3/5 9:7.
  const std::string stamp = std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day) +
                            " " + std::to_string(d.hour) + ":" + std::to_string(d.minute);
  saved_table_mut(SAVED_MUSIC).push_back(Value::array({index + 1, stamp}));
}

std::string RuntimeState::music_recorded_at(int64_t index) const {
  for (const Value& row : saved_table(SAVED_MUSIC)) {
    if (!row.is_array() || row.size() < 2 || as_int(get(row, 0)) != index + 1) continue;
    const std::string stamp = as_text(get(row, 1));
    // A stored "0" means no time is known and reads as empty, the same answer as for a record
    // without a row.
    return stamp == "0" ? "" : stamp;
  }
  return "";
}

// ---------------------------------------------------------------- training and forwards

int64_t RuntimeState::training_charges() const { return data_int(data_row::TRAINING_CHARGES); }

bool RuntimeState::acknowledge_training() {
  // Only a finished session can be acknowledged, and only once.
  if (get_text(training, "state") != "finished") return fail("没有待确认的训练结果");
  if (get_bool(training, "acknowledged")) return fail("训练结果已经确认");
  Value before = snapshot();
  training["acknowledged"] = true;
  return commit(before, "training_acknowledge", {{"session", get(training, "session")}});
}

}  // namespace tovel
