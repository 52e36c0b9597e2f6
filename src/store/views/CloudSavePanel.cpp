/*
 * Paints the cloud-save dialog, binds its touch areas, and answers the cloud client's questions
 * about the scene. bind_controls and draw both read CloudSave's state and test consent, conflict,
 * confirmation and archive list in that order, returning at the first that applies; a change to
 * one case has to be made in both. Callbacks only forward to the CloudSave client or close the
 * modal, and they capture by reference, so the client and the scene must outlive the bound
 * controls. SceneCloudHost works the other way round: the client asks it whether the moment is
 * suitable, and acts on the scene through it.
 */
#include "store/views/CloudSavePanel.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "arena/views/ArenaLobbyView.hpp"
#include "shell/FeatureView.hpp"
#include "base/Clock.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveBackend.hpp"
#include "party/views/MixerScreenState.hpp"
#include "shell/MainScene.hpp"
#include "shell/Palette.hpp"

namespace tovel {

namespace CloudSavePanel {

namespace {

// Dark labels: the panel's light ink is unreadable on the buttons.
constexpr Color LABEL{0.22f, 0.17f, 0.12f, 1};

void button(MainScene& s, Rect rect, const std::string& label) { s.nine_button(rect, label, 28, LABEL); }

// The 510-wide box starting at 120 has its middle at 375, which is also the middle of PANEL (93 +
// 564 / 2), so centred text lines up with the frame.
void line(MainScene& s, const std::string& value, double y, int size = 28) {
  s.text(value, 120, y, size, palette::DIM, 510, MainScene::ALIGN_CENTER);
}

// Minutes from UTC; without a clock service times are shown in UTC.
int offset(MainScene& s) { return s.services().clock ? s.services().clock->tz_offset_minutes() : 0; }

// The local save's time: the loaded one for a read-only model, else the
// file's own time.
int64_t local_time(MainScene& s) {
  RuntimeState& m = *s.model;
  if (m.read_only || !m.store) return m.startup_save_time;
  std::error_code ec;
  auto when = std::filesystem::last_write_time(m.store->path(), ec);
  // A file that is missing or can't be queried falls back to the time read at loading, without
  // throwing.
  if (ec) return m.startup_save_time;
  // The file clock may count from another epoch than the system clock, so only the file's age is
  // carried over: a file written 90 seconds ago gives -90 s, added to the system's current time.
  auto sys = std::chrono::system_clock::now() +
             std::chrono::duration_cast<std::chrono::system_clock::duration>(
                 when - std::filesystem::file_time_type::clock::now());
  return std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
}

}  // namespace

std::string stamp(int64_t unix_seconds, int offset_minutes) {
  if (unix_seconds <= 0) return "暂无时间";
  LocalDate d = Clock::date_of(unix_seconds, offset_minutes);
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
  return out;
}

std::string source_stamp(const Value& archive, int offset_minutes) {
  return std::string(get_bool(archive, "owned") ? "本设备" : "其他设备") + "  " +
         stamp(get_int(archive, "modified"), offset_minutes);
}

void bind_controls(MainScene& s, CloudSave& c) {
  s.hit("modal_blocker", s.screen_rect(), nullptr, {.fixed = true, .dialog_outside = true});
  // No model counts as read-only. Uploading and the automatic-backup switch are then withheld,
  // while restoring from the cloud stays available.
  const bool read_only = !s.model || s.model->read_only;
  if (c.confirmation == "consent") {
    s.hit("modal_cloud_confirm", AUTO, [&c] { c.set_consent(true); });
    // Here the close position answers the consent question with no, instead of merely closing the
    // dialog.
    s.hit("modal_cancel", CLOSE, [&c] { c.set_consent(false); });
    return;
  }
  // An idle conflict returns without a plain close control, so the player has to pick a side.
  // While the client is busy it falls through and gets only the close control below, so neither
  // choice can be taken twice.
  if (c.confirmation == "conflict" && !c.busy()) {
    if (!read_only) s.hit("modal_cloud_keep", CONFLICT_LEFT, [&c] { c.upload(true); });
    s.hit("modal_cloud_restore", CONFLICT_RIGHT, [&c] { c.download(true); });
    return;
  }
  s.hit("modal_cancel", CLOSE, [&s] { s.close_modal(); });
  if (c.busy()) return;
  if (c.confirmation == "upload" || c.confirmation == "download") {
    s.hit("modal_cloud_cancel", DECISION_LEFT, [&c] { c.cancel_confirmation(); });
    s.hit("modal_cloud_confirm", DECISION_RIGHT, [&c] { c.proceed(); });
    return;
  }
  if (!c.ready) {
    s.hit("modal_cloud_refresh", LEFT, [&c] {
      // Once `compared` is set a retry only needs refresh(); before that it has to go through
      // open().
      if (c.compared) {
        c.refresh("正在读取云存档…");
      } else {
        c.open();
      }
    });
  } else {
    if (c.selection > 0) s.hit("modal_cloud_previous", PREVIOUS, [&c] { c.select_step(-1); });
    // Adding to the selection rather than subtracting from the unsigned size keeps an empty list
    // from wrapping round. With three archives, selection 0 offers only next, 1 offers both, and 2
    // only previous.
    if (c.selection + 1 < static_cast<int64_t>(c.archives.size()))
      s.hit("modal_cloud_next", NEXT, [&c] { c.select_step(1); });
    if (!read_only) s.hit("modal_cloud_upload", LEFT, [&c] { c.confirm("upload"); });
    if (!c.selected().is_null()) s.hit("modal_cloud_download", RIGHT, [&c] { c.confirm("download"); });
  }
  // AUTO shares its row with the two DECISION buttons; the confirmation case has returned by now,
  // so they are never bound together.
  if (c.enabled() && !read_only) s.hit("modal_cloud_auto", AUTO, [&c] { c.toggle_auto(); });
}

void draw(MainScene& s, CloudSave& c) {
  s.draw_popup_shade();
  s.nine_panel("msgbox_3", PANEL);
  line(s, "云存档", 466, 36);
  const bool read_only = !s.model || s.model->read_only;
  const int tz = offset(s);
  const Value archive = c.selected();
  if (c.confirmation == "consent") {
    line(s, "TapTap 云存档同意事项", 525);
    line(s, "同意后会在进入营地时比对云档。", 572, 26);
    line(s, "本机存档成功后会自动备份进度。", 611, 26);
    line(s, "存档会上传至 TapTap 并关联当前账号。", 650, 26);
    line(s, "可在此关闭，已有云档可在同账号恢复。", 682, 24);
    button(s, AUTO, "同意并开启");
    button(s, CLOSE, "暂不开启");
    return;
  }
  if (c.confirmation == "conflict") {
    line(s, "云档和本机进度不同", 525);
    line(s, "本机存档  " + stamp(local_time(s), tz), 575, 26);
    line(s, "云存档     " + stamp(get_int(archive, "modified"), tz), 617, 26);
    // A status message, when there is one, takes the row of the archive's summary.
    line(s, c.status.empty() ? get_text(archive, "summary") : c.status, 662, 26);
    line(s, "保留本机后，云存档会被覆盖。", 704, 24);
    line(s, "保留云存档后，本机存档会被覆盖。", 741, 24);
    if (!read_only) button(s, CONFLICT_LEFT, "保留本机");
    button(s, CONFLICT_RIGHT, "保留云存档");
    return;
  }
  if (c.confirmation == "upload" || c.confirmation == "download") {
    if (c.confirmation == "upload") {
      line(s, "把本机进度备份到 TapTap？", 538);
      line(s, "本设备之前的云备份会被替换。", 589);
    } else {
      line(s, source_stamp(archive, tz), 527);
      line(s, "将保留本机旧档并恢复此存档。", 577);
      line(s, "恢复后游戏会退出，请重新打开。", 625);
    }
    button(s, DECISION_LEFT, "取消");
    button(s, DECISION_RIGHT, c.confirmation == "upload" ? "确认备份" : "确认恢复");
    button(s, CLOSE, "关闭");
    return;
  }
  line(s, c.status, 524);
  if (c.ready && !archive.is_null()) {
    line(s, get_text(archive, "summary"), 569);
    line(s, source_stamp(archive, tz), 612, 26);
    // The selection counts from 0 but is shown from 1: selection 0 of 3 reads "1/3".
    line(s, std::to_string(c.selection + 1) + "/" + std::to_string(c.archives.size()), 668);
    if (c.selection > 0) button(s, PREVIOUS, "上一份");
    if (c.selection + 1 < static_cast<int64_t>(c.archives.size())) button(s, NEXT, "下一份");
  }
  if (!c.busy()) {
    if (!c.ready) {
      button(s, LEFT, "重新读取");
    } else {
      if (!read_only) button(s, LEFT, "备份本机");
      if (!archive.is_null()) button(s, RIGHT, "恢复云档");
    }
    if (c.enabled() && !read_only) button(s, AUTO, c.automatic() ? "关闭自动备份" : "开启自动备份");
  }
  button(s, CLOSE, "关闭");
}

}  // namespace CloudSavePanel

RuntimeState* SceneCloudHost::cloud_model() { return s_.model.get(); }

// Tells whether the game stands at a point where its progress can be swapped or saved without
// cutting into an activity. Any unfinished business refuses it.
bool SceneCloudHost::safe_checkpoint() {
  if (!s_.model || s_.suspended) return false;
  RuntimeState& m = *s_.model;
  // The title screen is decided here alone: only a read-only model passes, and the run, training
  // and mixer tests below aren't consulted.
  if (s_.screen == "title") return m.read_only;
  if (s_.screen != "settings" && s_.screen != "adventure") return false;
  if (s_.battle_transition_active() || arena_open()) return false;
  const std::string run = get_text(m.dungeon, "state");
  if (run == "running" || run == "finished") return false;
  const std::string training = get_text(m.training, "state");
  if (training == "running") return false;
  // Finished training still blocks until its record is marked `acknowledged`; a finished dungeon
  // run blocks for as long as it keeps that state.
  if (training == "finished" && !get_bool(m.training, "acknowledged")) return false;
  // Items in the mixer or its output would be lost to a restore.
  if (!m.blend.empty() || (m.craft_output.is_object() && !m.craft_output.empty())) return false;
  return true;
}

// A per-frame test, separate from safe_checkpoint: it ignores which screen is shown and the
// mixer's contents, but also waits for animations and for a held press to end.
bool SceneCloudHost::cloud_frame_allowed() {
  if (!s_.model || s_.suspended || s_.title_flow.title_presentation()) return false;
  // A `renovation_age` of 0 already counts as a running renovation; only a negative one lets the
  // frame through.
  if (s_.battle_transition_active() || s_.tavern_passage.active() || s_.renovation_age >= 0 || arena_open()) return false;
  if (s_.model->run_active() || get_text(s_.model->training, "state") == "running") return false;
  if (s_.state<MixerScreenState>().busy() || s_.pointer.ui_pointer_down) return false;
  return true;
}

bool SceneCloudHost::on_camp_screen() { return s_.screen == "adventure"; }
bool SceneCloudHost::dialog_open() { return s_.modal_open(); }

// Notices from show_cloud_notice count as the cloud dialog too, recognised by their owner.
// Blocking notices with another owner don't, so close_cloud_dialog leaves them open.
bool SceneCloudHost::cloud_dialog_open() {
  const std::string action = get_text(s_.modal, "action");
  return action == "cloud_save" || (action == "blocking_notice" && get_text(s_.modal, "owner") == "cloud_save");
}

bool SceneCloudHost::arena_open() { return s_.arena_lobby && s_.arena_lobby->active(); }

void SceneCloudHost::open_cloud_dialog() {
  s_.show_dialog("云存档", "", "cloud_save");
}

void SceneCloudHost::show_cloud_notice(const std::string& message) {
  s_.show_blocking_notice("云存档", message, "cloud_save");
}

void SceneCloudHost::close_cloud_dialog() {
  if (cloud_dialog_open()) s_.close_modal();
}

void SceneCloudHost::cloud_toast(const std::string& text) { s_.notify(text, 3.0); }

void SceneCloudHost::cloud_quit() {
  // The quit hook is optional; without it the request does nothing and the game keeps running.
  if (s_.services().quit) s_.services().quit(0);
}

void SceneCloudHost::cloud_redraw() {
  s_.rebuild();
  s_.invalidate_ui();
}

}  // namespace tovel
