// Frame time (update and draw) of the camp frame at 750 x 1334 on the
// software renderer: the whole frame a phone would run, stage included.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "base/Log.hpp"
#include "heroes/Gear.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Mixer.hpp"
#include "heroes/Team.hpp"
#include "platform/Files.hpp"
#include "OffscreenHost.hpp"
#include "platform/sdl/SdlCanvas.hpp"
#include "platform/sdl/SdlGameHost.hpp"
#include "party/views/EquipmentView.hpp"
#include "party/views/MixerScreenState.hpp"
#include "shell/GameApp.hpp"
#include "camp/TavernDevices.hpp"
#include "heroes/Recruitment.hpp"
#include "model/DataRows.hpp"
#include "heroes/Catalogue.hpp"
#include "model/Messages.hpp"
#include "party/views/AchievementsView.hpp"
#include "party/views/BooksScreenState.hpp"
#include "shell/SystemView.hpp"

namespace {

using namespace tovel;

// Runs `body` (runner, host) on a settled camp (no entry slide) in a fresh
// user folder, removed afterwards.
template <typename Body>
void on_settled_camp(benchmark::State& state, const char* folder, bool layered, Body&& body) {
  auto host = bench::offscreen_host(state);
  if (!host) return;
  const std::filesystem::path user = bench::fresh_user_dir(folder);
  FakeClock clock;
  LocalFiles files(build_info::DATA_DIR, user.string());
  ShellServices services = host_services(*host, files, clock);
  services.layered = layered;
  LogCapture quiet;  // the layout line of every run
  {
    HeadlessRunner runner(std::move(services));
    if (runner.start()) {
      runner.scene().auto_hints = false;  // no help page over the measured screen
      runner.scene().title_flow.startup.configure(false);
      runner.scene().title_flow.finish_title_start();
      body(runner, host);
    } else {
      state.SkipWithError(runner.scene().stop_message().c_str());
    }
  }
  std::filesystem::remove_all(user);
}

// Ten warriors of ten jobs (they stand in a formation) and two teachers.
bool populate(RuntimeState& m) {
  if (m.members.empty()) return false;
  const Value proto = m.members[0];
  m.members = Value::array();
  m.equipped = Value::object();
  for (int64_t i = 0; i < 12; ++i) {
    Value raw = get(proto, "raw");
    const int64_t uid = m.next_id++;
    const bool teacher = i >= 10;
    raw[0] = (teacher ? "教官" : "勇者") + std::to_string(uid);
    raw[1] = uid;
    raw[2] = teacher ? i - 9 : i + 1;
    raw[5] = teacher ? 2 : 1;
    m.members.push_back(m.member_from_raw(raw, uid));
    Growth::refresh_member(m, m.members.back());
  }
  return get_int(Team::formation(m), "id") > 0;
}

// `privacy`: the privacy card is open over the camp, its body gliding
// after a flick (one new flick whenever the glide has stopped).
void camp_frame(benchmark::State& state, bool layered, bool privacy = false, bool populated = false,
                bool cached = true) {
  on_settled_camp(state, "tovel-frame-bench", layered, [&](HeadlessRunner& runner, auto& host) {
    runner.run(5, 1.0 / 60);
    MainScene& scene = runner.scene();
    scene.frame_cache.enabled = cached;
    if (populated) {
      if (!scene.model || !populate(*scene.model)) {
        state.SkipWithError("no formation from the ten warriors");
        return;
      }
      runner.run(5, 1.0 / 60);
    }
    if (privacy) {
      scene.title_flow.open_privacy_policy();
      runner.run(30, 1.0 / 60);  // past the slide-in
      if (!scene.reading_panel || !scene.reading_panel->visible()) {
        state.SkipWithError("the privacy card did not open");
        return;
      }
    }
    for (auto _ : state) {
      if (privacy && !scene.reading_panel->gliding()) {
        ReadingPanel& panel = *scene.reading_panel;
        const double y = panel.rect().y + panel.rect().h / 2;
        const double x = panel.rect().x + 100;
        const double travel = panel.offset() >= panel.bottom() - 1 ? -40 : 40;
        panel.handle_pointer(MouseButtonEvent{MouseButton::Left, true, {x, y}, false, false}, {x, y}, 0);
        panel.handle_pointer(MouseMotionEvent{{x, y - travel}, {0, -travel}, 1, false}, {x, y - travel}, 16);
        panel.handle_pointer(MouseButtonEvent{MouseButton::Left, false, {x, y - travel}, false, false},
                             {x, y - travel}, 20);
      }
      runner.frame(1.0 / 60);
      host->present();
    }
  });
}

// The tavern in full swing: three lit lamps in colour, as many guests as the
// level lets in strolling at the bar, a record playing (the speaker pulses).
void tavern_frame(benchmark::State& state, bool layered) {
  on_settled_camp(state, "tovel-tavern-bench", layered, [&](HeadlessRunner& runner, auto& host) {
    runner.run(5, 1.0 / 60);
    MainScene& scene = runner.scene();
    RuntimeState& m = *scene.model;
    scene.auto_hints = false;
    m.set_data_value(data_row::LAMPS_INSTALLED, 3);
    m.set_data_value(data_row::CRYSTAL_ANALYSER, 1);
    for (int64_t c = 0; c < 8; ++c) m.set_data_value(data_row::LAMP_COLOUR_FIRST + c, 1);
    const int64_t colours[] = {2, 6, 4};
    for (int64_t slot = 0; slot < 3; ++slot) TavernDevices::set_color(m, slot, colours[slot]);
    m.set_data_value(data_row::RECORD_PLAYER, 1);
    m.music_owned = {0, 1};
    m.play_music(1);
    m.guests = Value::array();
    const int64_t limit = std::max<int64_t>(1, m.tavern_value(5));
    for (int64_t i = 0; i < limit; ++i) m.guests.push_back(Recruitment::generate(m, 1 + i % 20, 0, 0.03));
    scene.go("tavern");
    runner.run(60, 1.0 / 60);  // the guests take their places
    state.counters["guests"] = static_cast<double>(m.guests.size());
    for (auto _ : state) {
      runner.frame(1.0 / 60);
      host->present();
    }
  });
}

// The bag with 500 items, kept gliding (a new flick whenever it stops);
// with `mixer` the mixer panel is open above it, an item inside. "kept":
// the share of frames served from the kept frame.
void bag_frame(benchmark::State& state, bool mixer) {
  on_settled_camp(state, "tovel-bag-bench", true, [&](HeadlessRunner& runner, auto& host) {
    MainScene& scene = runner.scene();
    RuntimeState& m = *scene.model;
    m.set_data_value(data_row::WAREHOUSE_CAPACITY, 500);
    m.inventory = Value::array();
    for (int64_t i = 0; i < 500; ++i) {
      Value item = Gear::item(m, 10 + i % 150);
      Gear::assign_identity(m, item);
      m.inventory.push_back(std::move(item));
    }
    if (mixer) {
      m.set_data_value(data_row::MIXER, 1);
      Gear::put(m, get_int(m.inventory[0], "iid"));
      scene.state<MixerScreenState>().mixer_open = true;
    }
    scene.go("inventory");
    runner.run(5, 1.0 / 60);
    EquipmentView* bag = scene.equipment_view();
    if (!bag) {
      state.SkipWithError("no bag view");
      return;
    }
    double direction = 1;
    int64_t frames = 0, kept = 0;
    for (auto _ : state) {
      if (!bag->gliding) {
        if (bag->compact_scroll >= bag->max_scroll()) direction = -1;
        if (bag->compact_scroll <= 0) direction = 1;
        bag->glide_velocity = 3000 * direction;
        bag->gliding = true;
      }
      runner.frame(1.0 / 60);
      host->present();
      ++frames;
      kept += scene.frame_cache.last_served() == FrameCache::Served::Kept;
    }
    state.counters["kept"] = frames ? static_cast<double>(kept) / static_cast<double>(frames) : 0.0;
    if (auto* canvas = dynamic_cast<SdlCanvas*>(&host->canvas())) {
      state.counters["stretches_MB"] = static_cast<double>(canvas->cached_scaled_bytes()) / (1 << 20);
    }
  });
}

// The member card over the populated camp, a new member every 6 frames so
// two dots are always easing (ten cards a second, faster than a player
// taps the arrows: the switch frames weigh more here than in play).
void BM_MemberCardFrameDotsEasing(benchmark::State& state) {
  auto host = bench::offscreen_host(state);
  if (!host) return;
  const std::filesystem::path user = bench::fresh_user_dir("tovel-frame-bench");
  FakeClock clock;
  LocalFiles files(build_info::DATA_DIR, user.string());
  ShellServices services = host_services(*host, files, clock);
  LogCapture quiet;
  {
    HeadlessRunner runner(std::move(services));
    if (!runner.start()) {
      state.SkipWithError(runner.scene().stop_message().c_str());
      return;
    }
    MainScene& scene = runner.scene();
    scene.auto_hints = false;
    scene.title_flow.startup.configure(false);
    scene.title_flow.finish_title_start();
    runner.run(5, 1.0 / 60);
    if (!scene.model || !populate(*scene.model)) {
      state.SkipWithError("no formation from the ten warriors");
      return;
    }
    runner.run(5, 1.0 / 60);
    scene.selection.select_member(get_int(scene.model->members[0], "uid"));
    runner.run(5, 1.0 / 60);
    int frame = 0;
    int64_t kept = 0, switches = 0;
    // The frame a new card shows in, and the frames it stands in.
    double switch_ms = 0, still_ms = 0;
    for (auto _ : state) {
      const bool switching = ++frame % 6 == 0;
      if (switching) scene.selection.cycle_member(1);
      const auto start = std::chrono::steady_clock::now();
      runner.frame(1.0 / 60);
      host->present();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      (switching ? switch_ms : still_ms) += ms;
      switches += switching;
      kept += scene.frame_cache.last_served() == FrameCache::Served::Kept;
    }
    state.counters["kept"] = frame ? static_cast<double>(kept) / frame : 0.0;
    state.counters["switch_ms"] = switches ? switch_ms / static_cast<double>(switches) : 0.0;
    state.counters["still_ms"] = frame > switches ? still_ms / static_cast<double>(frame - switches) : 0.0;
    if (auto* canvas = dynamic_cast<SdlCanvas*>(&host->canvas())) {
      state.counters["stretches_MB"] = static_cast<double>(canvas->cached_scaled_bytes()) / (1 << 20);
    }
  }
  std::filesystem::remove_all(user);
}

// The team panel of the populated camp with a full row of runes; the camp
// behind it walks and burns as on the camp screen.
void BM_TeamPanelFrame(benchmark::State& state) {
  on_settled_camp(state, "tovel-team-bench", true, [&](HeadlessRunner& runner, auto& host) {
    runner.run(5, 1.0 / 60);
    MainScene& scene = runner.scene();
    if (!scene.model || !populate(*scene.model)) {
      state.SkipWithError("no formation from the ten warriors");
      return;
    }
    for (int64_t id = 1; id <= Team::rune_capacity(*scene.model); ++id) Team::add_rune(*scene.model, id);
    scene.go("team");
    runner.run(5, 1.0 / 60);
    for (auto _ : state) {
      runner.frame(1.0 / 60);
      host->present();
    }
  });
}

void BM_InventoryFrameGliding(benchmark::State& state) { bag_frame(state, false); }
void BM_InventoryFrameMixerOpen(benchmark::State& state) { bag_frame(state, true); }
void BM_TavernFrameLayered(benchmark::State& state) { tavern_frame(state, true); }
void BM_CampFrameLayered(benchmark::State& state) { camp_frame(state, true); }
void BM_CampFrameSingleCanvas(benchmark::State& state) { camp_frame(state, false); }
void BM_PrivacyCardFrameLayered(benchmark::State& state) { camp_frame(state, true, true); }
void BM_PrivacyCardFrameSingleCanvas(benchmark::State& state) { camp_frame(state, false, true); }
// Ten warriors, two teachers and their formation on the camp at rest.
void BM_CampFramePopulatedUncached(benchmark::State& state) { camp_frame(state, true, false, true, false); }
void BM_CampFramePopulated(benchmark::State& state) { camp_frame(state, true, false, true, true); }

}  // namespace

BENCHMARK(BM_CampFrameLayered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TavernFrameLayered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryFrameGliding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryFrameMixerOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampFrameSingleCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrivacyCardFrameLayered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrivacyCardFrameSingleCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampFramePopulatedUncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CampFramePopulated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberCardFrameDotsEasing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeamPanelFrame)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- books
namespace {

// A book opened from the settings, settled past its slide, then framed.
template <typename Setup, typename Ready>
void book_frame(benchmark::State& state, const char* folder, const char* route, Setup&& setup, Ready&& ready) {
  on_settled_camp(state, folder, true, [&](HeadlessRunner& runner, auto& host) {
    MainScene& scene = runner.scene();
    runner.run(5, 1.0 / 60);
    if (!scene.model || !setup(scene)) {
      state.SkipWithError("the book could not be set up");
      return;
    }
    scene.go("settings");
    runner.run(5, 1.0 / 60);
    scene.state<BooksScreenState>().book_parent = "settings";
    scene.go(route);
    runner.run(60, 1.0 / 60);  // past the slide-in
    if (scene.screen != route || !ready(scene)) {
      state.SkipWithError("the book did not open as measured");
      return;
    }
    for (auto _ : state) {
      runner.frame(1.0 / 60);
      host->present();
    }
  });
}

// Six rows, each condition too wide for its strip: the marquee slides and
// the page is redrawn every frame.
void BM_AchievementBookScrolling(benchmark::State& state) {
  book_frame(state, "tovel-achievement-bench", "achievements", [](MainScene& scene) {
    Value entries = scene.model->data().achievements();
    if (entries.size() < 6) return false;
    for (size_t i = 0; i < entries.size(); ++i) {
      entries[i]["condition"] = get_text(entries[i], "condition") + "，并且在同一次冒险里再做到一遍，才算真正达成";
    }
    scene.model->mutable_data().set_achievements(entries);
    for (size_t i = 0; i < 3; ++i) scene.model->achievement_state["unlocked"][get_text(entries[i], "id")] = 1;
    return true;
  }, [](MainScene& scene) {
    auto* book = dynamic_cast<AchievementsView*>(scene.feature_view("Achievements"));
    return book && book->scrolls_descriptions;
  });
}

// The codex on an unlocked job: its standing figure animates.
void BM_CodexFigureFrame(benchmark::State& state) {
  book_frame(state, "tovel-codex-bench", "codex", [](MainScene& scene) {
    Value& unlocks = scene.model->saved_table_mut(Catalogue::UNLOCK_TABLE);
    if (!unlocks.is_array() || unlocks.empty() || !unlocks[0].is_array()) return false;
    unlocks[0][0] = 1;
    return true;
  }, [](MainScene& scene) {
    auto* system = dynamic_cast<SystemView*>(scene.feature_view("System"));
    return system && system->codex_figure_rect().w > 0;
  });
}

// The messages book over a log of 1,000 messages, a line scrolled every
// few frames.
void BM_MessagesBookThousand(benchmark::State& state) {
  on_settled_camp(state, "tovel-messages-bench", true, [&](HeadlessRunner& runner, auto& host) {
    MainScene& scene = runner.scene();
    runner.run(5, 1.0 / 60);
    RuntimeState& m = *scene.model;
    for (int i = 0; i < 1000; ++i) {
      Messages::add(m, "第" + std::to_string(i + 1) + "封消息：勇者们从地下城归来，带回了金币、经验和一些新的装备。", 0, 0,
                    "event", 1767225600 + i);
    }
    scene.go("settings");
    runner.run(5, 1.0 / 60);
    scene.state<BooksScreenState>().book_parent = "settings";
    scene.go("messages");
    runner.run(60, 1.0 / 60);
    auto* system = dynamic_cast<SystemView*>(scene.feature_view("System"));
    if (scene.screen != "messages" || !system) {
      state.SkipWithError("the messages book did not open");
      return;
    }
    state.counters["lines"] = static_cast<double>(system->message_lines().size());
    int frame = 0;
    int64_t direction = 1;
    for (auto _ : state) {
      if (++frame % 6 == 0) {
        const int64_t before = scene.state<BooksScreenState>().battle_log_page;
        system->scroll_messages(direction);
        if (scene.state<BooksScreenState>().battle_log_page == before) direction = -direction;
      }
      runner.frame(1.0 / 60);
      host->present();
    }
  });
}

}  // namespace

BENCHMARK(BM_AchievementBookScrolling)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodexFigureFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessagesBookThousand)->Unit(benchmark::kMillisecond);
