#pragma once
// Mirrors the save file to the store platform's cloud save, per account:
// the player agrees once per account, the first camp visit compares the
// local save with the newest archive, local saves upload automatically,
// and a chosen archive is downloaded and installed at a safe moment, after
// which the game quits. The scene is reached only through CloudHost.
#include <cstdint>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "store/AccountSettings.hpp"

namespace tovel {

class Clock;
class Files;
class RuntimeState;
class TapTapService;

// What the cloud rules need of the main scene.
class CloudHost {
 public:
  virtual ~CloudHost() = default;
  virtual RuntimeState* cloud_model() = 0;
  // Nothing keeps the game from saving or restoring now (the settings or
  // camp screen at rest, no run, training or mix in the way).
  virtual bool safe_checkpoint() = 0;
  // The frame driver may act: no battle transition, passage, renovation,
  // arena, run, training or busy mixer, no pointer held, not the title.
  virtual bool cloud_frame_allowed() = 0;
  virtual bool on_camp_screen() = 0;
  virtual bool dialog_open() = 0;
  virtual bool cloud_dialog_open() = 0;
  virtual bool arena_open() = 0;
  virtual void open_cloud_dialog() = 0;
  // The blocking notice "云存档" with `message` in place of the panel.
  virtual void show_cloud_notice(const std::string& message) = 0;
  // Closes the cloud dialog or its blocking notice, whichever shows.
  virtual void close_cloud_dialog() = 0;
  virtual void cloud_toast(const std::string& text) = 0;
  virtual void cloud_quit() = 0;
  virtual void cloud_redraw() = 0;
};

class CloudSave {
 public:
  static constexpr int64_t MAX_BYTES = 10000000;
  static constexpr int64_t VERSION_CHANGED = 409;
  static constexpr int64_t LOGIN_EXPIRED = 300001;
  static constexpr int64_t BACK_OFF_MS = 15000;
  static constexpr int64_t UPLOADED_PAUSE_MS = 2000;
  static constexpr int64_t ANSWER_TIMEOUT_MS = 120000;
  static constexpr const char* SETTINGS_FILE = "tap_cloud_settings.cfg";
  static constexpr const char* COMPARING = "正在比较本机和云存档…";
  static constexpr const char* REQUEST_FAILED = "云存档请求失败，请稍后重试";
  static constexpr const char* NOT_SAFE = "请先结束战斗、训练或混合";

  std::string sync_account;
  std::string account;
  std::string phase;
  int64_t request_id = 0;
  int64_t sent_at = 0;
  bool compared = false;
  bool conflict = false;
  bool prompt_shown = false;
  bool consent_shown = false;
  std::vector<Value> archives;
  int64_t selection = 0;
  bool ready = false;
  Value own_archive;
  std::string confirmation;
  std::string status;
  int64_t local_revision = 0;
  int64_t sent_revision = 0;
  int64_t uploaded_revision = 0;
  int64_t next_request_at = 0;
  std::string transfer_path;
  std::string upload_extra;
  std::string restore_fingerprint;
  bool restore_cancelled = false;
  bool compare_return_to_panel = false;
  bool notice_shown = false;  // the blocking notice stands for this request
  AccountSettings settings{nullptr, SETTINGS_FILE};

  // Loads the settings and listens to the service.
  void attach(TapTapService& service, CloudHost& host, Files& files, const Clock& clock);
  void tick();
  void local_saved() { ++local_revision; }
  void flush_checkpoint();
  void open();
  void dismiss();
  void account_changed(bool success, const std::string& message);

  // The panel's actions.
  void set_consent(bool value);
  void toggle_auto();
  void confirm(const std::string& operation);
  void cancel_confirmation();
  void proceed();
  void upload(bool replace_cloud);
  void download(bool force_sync);
  void refresh(const std::string& message);
  void select_step(int64_t delta);
  Value selected() const;

  // One `cloud_save` event of the bridge (untrusted).
  void receive(const Value& event);

  bool busy() const { return !phase.empty(); }
  bool enabled() const;
  bool automatic() const;
  bool read_only() const;
  // The SHA-256 hex of the save file, its ".bak" and its ".tmp", by "|".
  std::string disk_fingerprint();
  // The archive records of a list answer, newest first; bad ones dropped.
  static std::vector<Value> valid_archives(const Value& data);
  static Value archive_record(const Value& raw);

 private:
  bool identify();
  bool has_bridge_method() const;
  int64_t now() const;
  std::string save_path() const;
  std::string file_hash(const std::string& path);
  void begin(const std::string& operation, const std::string& message, const Value& archive,
             const std::string& summary = "");
  void start_compare(const std::string& message, bool from_panel);
  void start_upload(bool automatic, bool replace_cloud);
  void compare_archives();
  void remove_transfer();
  void fail_request(int64_t code, bool has_code, const std::string& operation);
  void show_panel_again();

  TapTapService* service_ = nullptr;
  CloudHost* host_ = nullptr;
  Files* files_ = nullptr;
  const Clock* clock_ = nullptr;
};

}  // namespace tovel
