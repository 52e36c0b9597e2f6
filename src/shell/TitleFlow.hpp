#pragma once
// The scene's title companion: the start-up timeline and its film overlay,
// the title's start, and the store login gate around it (privacy consent,
// login results, the community button and version label, the store's boards
// and the cloud backup the settings open). One per scene, made with it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Geometry.hpp"
#include "shell/SourceFilm.hpp"
#include "shell/SourceStartup.hpp"

namespace tovel {

class MainScene;

class TitleFlow {
 public:
  static constexpr const char* PRIVACY_POLICY = "android_privacy_policy.md";
  static constexpr const char* READ_ONLY_TITLE_LINE = "存档校验失败，原文件已保留";

  explicit TitleFlow(MainScene& scene) : s_(scene) {}
  TitleFlow(const TitleFlow&) = delete;
  TitleFlow& operator=(const TitleFlow&) = delete;

  // ---- timeline and film ----
  void advance_startup(double delta);
  void update_film_overlay(double delta = 0);
  bool film_overlay_visible() const;
  // The title, its intro or the slide into the camp is showing.
  bool title_presentation() const;
  void draw_intro_picture();
  void draw_opening_line();
  void draw_entry_frame();
  void draw_film_overlay();
  void show_startup_error();

  // ---- start and login gate ----
  void request_start(bool from_button = false);
  void finish_title_start();
  void request_tap_login();
  void tap_login_finished(bool success, const std::string& message);
  void gate_startup_screen();
  void start_quest_day_clock();
  bool tap_title_controls_visible() const;
  bool tap_community_visible() const;
  Rect tap_community_rect() const;
  void open_tap_community();
  void tap_community_changed(bool open);
  void sync_camp_version();
  void draw_tap_controls();
  void open_privacy_policy();
  void accept_game_privacy();
  void refuse_game_privacy();
  void open_cloud_backup();
  void sync_tap_achievements();
  void sync_tap_score();
  // The settings screen's board and achievement entries: the platform's
  // views on a phone that is logged in, else the service's refusal toast.
  void open_tap_leaderboard();
  void show_tap_leaderboard(const std::string& key);
  void open_tap_achievements();
  // UI audio events of the title (2005 start, 2008 credits), in order.
  void play_title_event(int64_t id);

  SourceStartup startup;
  SourceFilm film_state;
  // An error from opening the game: held on the title at rest until the player acts.
  std::string startup_error;
  std::vector<int64_t> title_audio_events;
  bool quest_day_clock_started = false;
  bool privacy_auto_checked = false;
  std::string tap_login_message;
  // The screen the login gate held back; the next login opens it.
  std::string tap_resume_screen;
  std::string version_label;
  // The version label shows with the community button (sync_camp_version).
  bool version_visible = false;
  double version_brightness = 1.0;

 private:
  MainScene& s_;
};

}  // namespace tovel
