/*
 * Opens the SDL host, gathers the services the main scene runs on, and drives that scene until
 * something asks to quit. A running frame passes through input, update, draw, present and end, in
 * that order, and a duel view, when there is one, is consulted at each of the scene's steps.
 * FrameClock supplies the frame time and reports zero around pauses. If the scene fails to start,
 * the same loop only shows its stop screen and waits for a close request.
 */
#include "shell/GameApp.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "arena/views/ArenaLobbyView.hpp"
#include "arena/views/DuelBattleView.hpp"
#include "base/BuildInfo.hpp"
#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Log.hpp"
#include "platform/CurlHttpClient.hpp"
#include "platform/Files.hpp"
#include "platform/StoreBridge.hpp"
#include "platform/sdl/SdlAudio.hpp"
#include "platform/sdl/SdlGameHost.hpp"

namespace tovel {

DuelBattleView* top_scene(MainScene& scene) { return scene.arena_lobby ? scene.arena_lobby->duel_view() : nullptr; }

void frame_input(MainScene& scene, const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    // Found again for each event: a key may have ended the duel.
    DuelBattleView* top = scene.suspended ? nullptr : top_scene(scene);
    // The duel has first refusal; an event it does not take goes on to the main scene.
    if (top && top->handle_input(e)) continue;
    scene.handle_input(e);
  }
}

void frame_update(MainScene& scene, double delta) {
  scene.update(delta);
  // Looked up after the scene's own update, so a duel opened or closed there is already accounted
  // for. A NaN, infinite or negative delta becomes 0, and the duel still gets its update call.
  if (DuelBattleView* top = top_scene(scene)) top->update(std::isfinite(delta) && delta > 0 ? delta : 0);
}

void frame_draw(MainScene& scene) {
  DuelBattleView* top = top_scene(scene);
  // A duel that exists but has not started leaves the main scene on screen.
  if (top && top->started() && scene.services().canvas) {
    top->draw(*scene.services().canvas);
    return;
  }
  scene.draw();
}

void frame_end(MainScene& scene) {
  scene.after_frame();
  if (scene.arena_lobby) scene.arena_lobby->finish_frame();
}

void run_frame(MainScene& scene, std::vector<InputEvent> events, double delta) {
  frame_input(scene, events);
  frame_update(scene, delta);
  frame_draw(scene);
  frame_end(scene);
}

// Returns 0 on the first call, while paused, and when the time runs backwards, but moves the base
// time each time. A long pause therefore never arrives as one huge step: calls at 1000000 and
// 1016000 microseconds give 0.016, however long the pause before them was.
double FrameClock::next(int64_t now_us, bool paused) {
  if (last_us_ < 0 || paused || now_us < last_us_) {
    last_us_ = now_us;
    return 0;
  }
  double delta = static_cast<double>(now_us - last_us_) / 1e6;
  last_us_ = now_us;
  return std::isfinite(delta) ? delta : 0;
}

// Only pointers are stored, so the host, files and clock must outlive whatever uses the result.
ShellServices host_services(SdlGameHost& host, Files& files, Clock& clock) {
  ShellServices services;
  services.canvas = &host.canvas();
  services.textures = &host.textures();
  services.display = &host.display();
  services.files = &files;
  services.clock = &clock;
  return services;
}

namespace {

std::string setting(const char* env, const std::string& fallback) {
  // A variable that is set but empty counts as unset.
  const char* v = std::getenv(env);
  return v && *v ? std::string(v) : fallback;
}

// The per-user folder: TOVEL_USER_DIR, else the XDG data home.
std::string user_folder() {
  if (const char* v = std::getenv("TOVEL_USER_DIR"); v && *v) return v;
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v) return std::string(v) + "/tovel";
  if (const char* v = std::getenv("HOME"); v && *v) return std::string(v) + "/.local/share/tovel";
  // With no usable variable, the folder is relative to the working directory.
  return "tovel-user";
}

std::string project_version(Files& files) {
  auto v = read_json_file(files, files.data_path("project_settings.json"));
  // A settings file that cannot be read and one without a version entry both fall back to the
  // built-in version.
  if (!v) return build_info::VERSION;
  return get_text(*v, "application/config/version", build_info::VERSION);
}

// The trusted day clock's page; empty (no request, device clock) when unset.
std::string quest_time_endpoint(Files& files) {
  auto v = read_json_file(files, files.data_path("project_settings.json"));
  if (!v) return "";
  return get_text(*v, "tolvan/quest_time_endpoint", "");
}

}  // namespace

int run_game(int argc, char** argv) {
  std::string data_dir = setting("TOVEL_DATA_DIR", build_info::DATA_DIR);
  std::string assets_dir = setting("TOVEL_ASSETS_DIR", build_info::ASSETS_DIR);
  std::string user_dir = user_folder();
  std::error_code ec;
  std::filesystem::create_directories(user_dir, ec);

  SdlGameHost::Options options;
  options.data_dir = data_dir;
  options.assets_dir = assets_dir;
  options.title = MainScene::WINDOW_TITLE;
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  // Development runs draw into a full-size offscreen frame they can capture.
  bool self_test = !parse_self_test_flags(arguments, dev_tools_build()).first_run().empty();
  if (self_test) {
    options.offscreen = true;
    options.width = static_cast<int>(MainScene::W);
    options.height = static_cast<int>(MainScene::H);
  }
  std::string error;
  auto host = SdlGameHost::open(options, &error);
  if (!host) {
    log_line("TOVEL cannot start: " + error);
    return 1;
  }

  SystemClock clock;
  LocalFiles files(data_dir, user_dir);
  NoBridge bridge;
  int exit_code = 0;
  bool quit = false;
  ShellServices services = host_services(*host, files, clock);
  services.bridge = &bridge;
  // Silent when no device opens (no sound card, SDL_AUDIODRIVER=dummy).
  SdlAudio audio;
  services.audio = &audio;
  services.assets_dir = assets_dir;
  // Only records the request. The loop notices it right after input or at the top of the next
  // pass, so a quit made during the update still finishes that frame.
  services.quit = [&](int code) {
    exit_code = code;
    quit = true;
  };
  services.arguments = arguments;
  services.in_editor = dev_tools_build();
  if (self_test) services.save_screen = [&host](const std::string& path, std::string* why) { return host->save_png(path, why); };
  services.version = project_version(files);
  CurlHttpClient http;
  services.http = &http;
  services.quest_time_endpoint = quest_time_endpoint(files);
  // A font settings fault does not end the program here; it is handed to the scene together with
  // the file it came from.
  if (!host->font_settings_fault().empty()) {
    services.data_fault_file = files.data_path("fonts.json");
    services.data_fault_reason = host->font_settings_fault();
  }

  {
    // The scene uses pointers to the services above, so this block destroys it while they are all
    // still alive.
    MainScene scene(std::move(services));
    bool running = scene.start();
    if (!running) log_line("TOVEL " + scene.stop_message());
    FrameClock frames;
    while (!quit) {
      host->pump();
      std::vector<InputEvent> events = host->input().drain();
      if (!running) {
        // The stop screen stays until the window is closed.
        for (const InputEvent& e : events) {
          if (const auto* life = std::get_if<LifecycleEvent>(&e); life && life->kind == Lifecycle::CloseRequest) {
            quit = true;
            exit_code = 1;
          }
        }
        scene.draw();
        host->present();
        scene.after_frame();
        // The stop screen has nothing to animate, so it waits longer between passes than the
        // running game.
        host->wait(0.1);
        continue;
      }
      // Taken before input as well as after it, so the frame in which an event starts or lifts a
      // pause also counts as zero time.
      bool paused_before = scene.suspended || scene.tap_service.community_open;
      frame_input(scene, events);
      // Skips updating and drawing a scene that was just told to quit; the removal below still
      // runs.
      if (quit) break;
      bool paused = paused_before || scene.suspended || scene.tap_service.community_open;
      double delta = frames.next(clock.monotonic_us(), paused);
      frame_update(scene, delta);
      frame_draw(scene);
      // Must come before frame_end, which may end the duel whose last picture is being shown.
      host->present();
      frame_end(scene);
      host->wait(1.0 / 60.0);
    }
    scene.removed();
  }
  return exit_code;
}

}  // namespace tovel
