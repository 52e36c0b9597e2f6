// Cost of the model's change protocol: full and battle-step snapshots and a
// commit, for a fresh game and a late game (full roster, full warehouse,
// a long event log and message log, a dungeon run in progress).
#include <memory>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "model/MemorySaveBackend.hpp"
#include "model/RuntimeState.hpp"
#include "world/World.hpp"
#include "platform/Files.hpp"

namespace tovel {
namespace {

// Cells count up from fill: row_of(10, 1) holds 1 to 10 and row_of(14, 5) holds 5 to 18. Zero
// cells give an empty array.
Value row_of(size_t cells, int64_t fill) {
  Value r = Value::array();
  for (size_t i = 0; i < cells; ++i) r.push_back(fill + static_cast<int64_t>(i));
  return r;
}

// Tables shaped like the shipped ones where the model reads them.
DataTables bench_tables() {
  Value t = Value::object();
  // Writes into t by reference, so it must not be called once t has been moved out at the return.
  // Rows come by value: a named array is copied in, a temporary is moved.
  auto table = [&](const char* name, Value rows, bool save) {
    Value rec = {{"rows", std::move(rows)}};
    if (save) rec["category"] = "save-template";
    t[name] = std::move(rec);
  };
  Value data = Value::array();
  // Rows are addressed by index: 66 one-cell rows start at 0, then rows 0, 7, 13 and 15 get their
  // own values.
  for (int i = 0; i < 66; ++i) data.push_back(Value::array({0}));
  data[0] = Value::array({1});
  data[7] = Value::array({300});
  data[13] = Value::array({2});
  data[15] = Value::array({1});
  table("保存_数据表_Table", data, true);
  // Starts as 0 to 80; the assignments below make cell 0 text and change cell 5 from 5 to 1.
  Value member = row_of(81, 0);
  member[0] = "勇者";
  member[1] = 1;
  member[5] = 1;
  table("保存_角色表_Table", Value::array({member}), true);
  Value zeros = Value::array();
  // 300 equal rows, each counting 0 to 13.
  for (int i = 0; i < 300; ++i) zeros.push_back(row_of(14, 0));
  table("保存_仓库表_Table", zeros, true);
  for (const char* name : {"保存_签约解锁表_Table", "保存_音乐表_Table", "保存_出售清单表_Table", "保存_招募表_Table",
                           "保存_消息记录表_Table", "保存_装备表_Table", "保存_合成表_Table", "保存_任务表_Table",
                           "保存_商品表_Table", "保存_战场角色表_Table", "保存_前线功绩表_Table"}) {
    table(name, Value::array(), true);
  }
  Value runes = Value::array();
  // The first cell cycles through 0, 1 and 2, so row 4 is {1, 0}.
  for (int i = 0; i < 28; ++i) runes.push_back(Value::array({i % 3, 0}));
  table("保存_战队符文表_Table", runes, true);
  Value help = Value::array();
  for (int i = 0; i < 100; ++i) help.push_back(Value::array({i, 0}));
  table("保存_符文数量表_Table", help, true);
  Value items = Value::array();
  for (int i = 0; i < 400; ++i) items.push_back(Value::array({"物品", "", "", "", "说明", "", "11", "icon", "", ""}));
  table("3_道具配置表_Table", items, false);
  Value drinks = Value::array();
  // The 40 rows match the drink keys "0" to "39" that Rig::fill sets. The numbers in cells 3, 8
  // and 14 are text.
  for (int i = 0; i < 40; ++i)
    drinks.push_back(Value::array({"酒", "", "", "5", "", "", "", "", "100", "", "", "", "", "", "4"}));
  table("3_酒吧商品配置表_Table", drinks, false);
  table("2_战队配置表_Table", Value::array({row_of(10, 1), row_of(10, 1)}), false);
  table("2_职业配置表_Table", Value::array({Value::array({"剑士"})}), false);
  table("1_常量配置表_Table", Value::array({Value::array({1})}), false);
  return DataTables::from_values(std::move(t), Value{{"visitor_counter_seconds", 10}});
}

// The shipped check data, which the game's saves are checked against.
SaveCheckData shipped_check() {
  LocalFiles data(build_info::DATA_DIR, ".");
  SaveCheckData check;
  // The tables are built here just for their rules; the temporary lives until the statement ends,
  // so the rules stay valid during the call.
  load_check_data(data, bench_tables().rules(), check);
  return check;
}

// Member order matters: clock and files are declared before model, so they exist when it is opened
// on them and are destroyed after it.
struct Rig {
  FakeClock clock;
  MemoryFiles files;
  std::unique_ptr<RuntimeState> model;
  explicit Rig(bool late) {
    ModelOptions o;
    o.load_existing = false;
    model = World::open(bench_tables(), std::make_unique<MemorySaveBackend>("memory:slot", shipped_check()), clock,
                        files, o);
    if (late) fill(*model);
  }
  // Replaces members, dungeon and messages outright but appends to inventory and events, so a
  // second call on the same model would add those 300 items and 200 events again.
  static void fill(RuntimeState& m) {
    m.members = Value::array();
    Value units = Value::object();
    for (int64_t uid = 1; uid <= 30; ++uid) {
      // The uid shifts the whole row, so members differ: uid 3 gives 3 to 83 before cells 0 and 5
      // are replaced.
      Value raw = row_of(81, uid);
      raw[0] = "勇者" + std::to_string(uid);
      // Uids 1 to 24 get 1, the last six get 2.
      raw[5] = uid <= 24 ? 1 : 2;
      m.members.push_back(m.member_from_raw(raw, uid));
      Value slots = Value::array();
      for (int s = 0; s < 8; ++s) slots.push_back(m.item_from_raw(row_of(14, 5 + s)));
      m.equipped[std::to_string(uid)] = slots;
      // Just the first five members join the run; the battle log below draws its uids from the
      // same five.
      if (uid <= 5) {
        Value unit = {{"uid", uid}, {"hp", 400.0}, {"stamina", 80.0}, {"x", 300.0 + uid}, {"phase", "move"}};
        unit["trait_parameters"] = {{"version", 1}, {"values", Value::object()}};
        for (int k = 0; k < 28; ++k) unit["trait_parameters"]["values"][std::to_string(k)] = k * 0.5;
        units[std::to_string(uid)] = unit;
      }
    }
    // Above the highest uid used here, 30, so an id drawn from it cannot repeat a member's.
    m.next_id = 40;
    for (int i = 0; i < 300; ++i) {
      // The first cell runs from 4 to 303, so no two rows are alike.
      Value item = m.item_from_raw(row_of(14, 4 + i % 300));
      item["gear_roll"] = {{"version", 1}, {"rarity", 2}, {"rank", 5}, {"base", row_of(12, 1)},
                           {"enchant", row_of(12, 2)}, {"affixes", Value::array()}};
      m.inventory.push_back(item);
    }
    for (int i = 0; i < 40; ++i) m.drinks[std::to_string(i)] = {{"active", i < 8}, {"quantity", 5}, {"level", 2}};
    Value objects = Value::array();
    for (int i = 0; i < 60; ++i) objects.push_back({{"id", i}, {"kind", "strike"}, {"x", i * 10.0}, {"age", 0.1}});
    Value log = Value::array();
    // Uids cycle through the five units: i = 7 gives uid 3.
    for (int i = 0; i < 300; ++i) log.push_back({{"kind", "hit"}, {"uid", 1 + i % 5}, {"amount", i}});
    m.dungeon = {{"state", "running"}, {"mode", "tower"}, {"floor", 120}, {"units", units},
                 {"monster", {{"uid", 1}, {"hp", 9000.0}, {"x", 1000.0}}}, {"visuals", {{"objects", objects}}},
                 {"log", log}, {"loot", Value::array()}};
    Value entries = Value::array();
    // Ids run from 1 to 1000, so next_id below has to be 1001; read_id 900 leaves 100 entries
    // above the mark.
    for (int i = 1; i <= 1000; ++i) {
      entries.push_back({{"id", i}, {"time", 1767225600 + i}, {"text", "一位勇者在第十层击败了怪物"}, {"source_id", 0},
                         {"uid", 1}, {"kind", "event"}});
    }
    m.messages = {{"next_id", 1001}, {"read_id", 900}, {"entries", entries}};
    for (int i = 0; i < 200; ++i) {
      m.events.push_back({{"event", "dungeon_step"}, {"details", {{"elapsed", i * 0.02}, {"state", "running"}}},
                          {"gold_before", 1.0}, {"gold_after", 2.0}, {"time", 1767225600}});
    }
    m.snapshot();  // settle identities and projections once
  }
};

// The rig is built before the loop, so its cost stays out of the timing. Destroying each snapshot
// is timed along with taking it.
void BM_Snapshot(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(rig.model->snapshot());
}

// Same rigs and loop as BM_Snapshot, so the two results compare the two kinds of snapshot
// directly.
void BM_SnapshotForBattleStep(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(rig.model->snapshot_for_battle_step());
}

// One battle step's protocol cost: its snapshot and its commit.
void BM_BattleStepSnapshotAndCommit(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  RuntimeState& m = *rig.model;
  const Value details = {{"elapsed", 0.02}, {"state", "running"}};
  for (auto _ : state) {
    Value before = m.snapshot_for_battle_step();
    // Gives each commit a real change between before and the model.
    m.gold += 1;
    // Passed as an lvalue, before still belongs to this loop, and its destruction at the end of
    // the pass is timed too.
    benchmark::DoNotOptimize(m.commit(before, "dungeon_step", details));
  }
}

// The same, as the dungeon's step runs it: the step hands its snapshot to
// the commit, and the next step's snapshot reuses it.
void BM_BattleStepSnapshotAndCommitReused(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  RuntimeState& m = *rig.model;
  const Value details = {{"elapsed", 0.02}, {"state", "running"}};
  for (auto _ : state) {
    Value before = m.snapshot_for_battle_step();
    m.gold += 1;
    // The move gives before away, so it must not be read afterwards; the next pass takes a new
    // snapshot. This is the one difference from the bench above.
    benchmark::DoNotOptimize(m.commit(std::move(before), "dungeon_step", details));
  }
}

// Two hundred of those on the late rig, for instruction counts:
// valgrind --tool=callgrind --toggle-collect='*protocol_step*' ... --benchmark_filter=SnapshotAndCommitCounted
__attribute__((noinline)) bool protocol_step(RuntimeState& m, const Value& details) {
  // Kept out of line so that callgrind finds a symbol matching the pattern and collects inside
  // these calls, leaving out the rig's set-up.
  Value before = m.snapshot_for_battle_step();
  m.gold += 1;
  return m.commit(std::move(before), "dungeon_step", details);
}

void BM_BattleStepSnapshotAndCommitCounted(benchmark::State& state) {
  // Registered without an Arg, so there is no state.range(0) to read and the late game is fixed
  // here.
  Rig rig(true);
  const Value details = {{"elapsed", 0.02}, {"state", "running"}};
  // This call matches the callgrind pattern too, so the counts include it besides the timed ones.
  protocol_step(*rig.model, details);  // the first builds its snapshot from nothing
  for (auto _ : state) benchmark::DoNotOptimize(protocol_step(*rig.model, details));
}

void BM_PlayerActionSnapshotAndCommit(benchmark::State& state) {
  Rig rig(state.range(0) != 0);
  RuntimeState& m = *rig.model;
  for (auto _ : state) {
    Value before = m.snapshot();
    m.gold += 1;
    // The details are built anew in each pass and so are timed, unlike the constant ones of the
    // battle benches.
    benchmark::DoNotOptimize(m.commit(before, "stock", {{"row", 1}, {"charged", 0}}));
  }
}

// Argument 0: a fresh game; 1: the late game.
BENCHMARK(BM_Snapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotForBattleStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleStepSnapshotAndCommit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleStepSnapshotAndCommitReused)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlayerActionSnapshotAndCommit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// A fixed number of passes keeps instruction totals comparable between runs; otherwise the library
// would pick the number from the timing.
BENCHMARK(BM_BattleStepSnapshotAndCommitCounted)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
}  // namespace tovel
