// Camp services that run on every commit or every frame: the wish shrine's
// look at every held item (first observer of each commit) and the mailbox's
// questions which letters have arrived, whether loot mail waits and whether
// anything waits at all (each frame).
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchModel.hpp"
#include "base/Clock.hpp"
#include "camp/Dispatch.hpp"
#include "camp/Sanctuary.hpp"
#include "camp/views/DispatchView.hpp"
#include "heroes/Gear.hpp"
#include "model/DataRows.hpp"
#include "model/RuntimeState.hpp"

namespace tovel {
namespace {

struct Camp : bench::ShippedGame {
  Camp() : bench::ShippedGame("tovel-bench-camp") {}
  RuntimeState* m = model.get();
};

// A full warehouse of 500: every common material, the rest gear and potions.
void fill_storage(RuntimeState& m) {
  m.set_data_value(data_row::WAREHOUSE_CAPACITY, 500);
  m.inventory = Value::array();
  for (int64_t i = 0; i < 500; ++i) {
    const int64_t row = i < 44 ? 1400 + i : 10 + i % 300;
    Value it = Gear::item(m, row);
    if (it.empty()) it = Gear::item(m, 4);
    Gear::assign_identity(m, it);
    m.inventory.push_back(std::move(it));
  }
}

// Steady state: everything held is already known (the common case).
void BM_SanctuaryObserveKnown(benchmark::State& state) {
  Camp c;
  fill_storage(*c.m);
  Sanctuary::observe(*c.m);
  for (auto _ : state) Sanctuary::observe(*c.m);
  state.counters["items"] = static_cast<double>(c.m->inventory.size());
}
BENCHMARK(BM_SanctuaryObserveKnown);

// First sight: all 44 materials join the known list.
void BM_SanctuaryObserveFirstSight(benchmark::State& state) {
  Camp c;
  fill_storage(*c.m);
  for (auto _ : state) {
    c.m->progression["sanctuary"]["known"] = Value::array();
    Sanctuary::observe(*c.m);
  }
}
BENCHMARK(BM_SanctuaryObserveFirstSight);

// 2,000 letters: plain letters, half of them claimed, and (`loot`) some loot mail.
void fill_letters(RuntimeState& m, int64_t now, bool loot) {
  Dispatch::initialize(m);
  Value letters = Value::array();
  for (int64_t id = 1; id <= 2000; ++id) {
    // Keys in the order the daily roll writes them.
    Value l = {{"claimed", id % 2 == 0}, {"id", id},           {"uid", 1},        {"name", "勇者"},
               {"day", "2026-01-01"},    {"xp", 10},           {"gold", 5},       {"text", "立下战功。"},
               {"read", false},          {"merit", true},      {"retired", false}, {"delivery_at", now - 3600 + id}};
    if (loot && id % 50 == 0) {
      l["uid"] = 0;
      l["items"] = Value::array({Gear::item(m, 1400)});
      l["expires_at"] = now + Dispatch::LOOT_MAIL_LIFETIME;
      l["quest_victory"] = false;
      l["claimed"] = false;
    }
    letters.push_back(std::move(l));
  }
  m.dispatch["letters"] = std::move(letters);
  m.dispatch["next_letter_id"] = 2001;
}

void BM_DispatchArrived(benchmark::State& state) {
  Camp c;
  RuntimeState& m = *c.m;
  const int64_t now = c.clock.unix_seconds();
  fill_letters(m, now, true);
  size_t due = 0;
  for (auto _ : state) {
    auto out = Dispatch::arrived(m, now, 480);
    due = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["arrived"] = static_cast<double>(due);
}
BENCHMARK(BM_DispatchArrived);

// The mailbox badge's question with no loot mail at all: every letter is looked at.
void BM_DispatchHasLootMail(benchmark::State& state) {
  Camp c;
  RuntimeState& m = *c.m;
  fill_letters(m, c.clock.unix_seconds(), false);
  for (auto _ : state) benchmark::DoNotOptimize(Dispatch::has_loot_mail(m));
}
BENCHMARK(BM_DispatchHasLootMail);

// The mailbox's per-frame question: it stops at the first letter due.
void BM_MailboxReady(benchmark::State& state) {
  Camp c;
  fill_letters(*c.m, c.clock.unix_seconds(), true);
  for (auto _ : state) benchmark::DoNotOptimize(DispatchView::mailbox_ready(*c.m));
}
BENCHMARK(BM_MailboxReady);

// The same with nothing to find: every one of the 2,000 letters is claimed.
void BM_MailboxReadyAllClaimed(benchmark::State& state) {
  Camp c;
  fill_letters(*c.m, c.clock.unix_seconds(), false);
  for (Value& l : c.m->dispatch["letters"]) l["claimed"] = true;
  bool ready = true;
  for (auto _ : state) {
    ready = DispatchView::mailbox_ready(*c.m);
    benchmark::DoNotOptimize(ready);
  }
  state.counters["ready"] = ready ? 1 : 0;
}
BENCHMARK(BM_MailboxReadyAllClaimed);

}  // namespace
}  // namespace tovel
