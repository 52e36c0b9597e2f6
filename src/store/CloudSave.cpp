/*
 * Keeps the local save and the account's cloud archives in step, one request at a time. begin
 * sends a request and names it in phase; receive, or the timeout in tick, clears phase and acts on
 * the outcome. For a new account a compare comes first, and automatic backups wait until it sets
 * compared; a difference it cannot settle sets conflict and asks the player. Backups and restores
 * go through a transfer file beside the save, and revision numbers tell whether there is progress
 * not yet uploaded.
 */
#include "store/CloudSave.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Clock.hpp"
#include "base/NumberText.hpp"
#include "base/Sha256.hpp"
#include "model/RuntimeState.hpp"
#include "model/SaveBackend.hpp"
#include "platform/Files.hpp"
#include "store/TapTapService.hpp"

namespace tovel {

namespace {

// A whole number as the bridge sends it, else nothing.
std::optional<int64_t> whole_field(const Value& v) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    double d = v.get<double>();
    // A whole number may arrive as a float: 12.0 gives 12 and 12.5 gives nothing. The size limit
    // stays just under the int64 maximum of about 9.22e18, since casting a larger double is
    // undefined.
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
  }
  return std::nullopt;
}

std::string text_of(const Value& record, const char* key) {
  const Value* v = find(record, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Empty pieces are dropped, so "ab::5:" gives "ab" and "5". compare_archives relies on the number
// of parts.
std::vector<std::string> tag_parts(const std::string& tag) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= tag.size()) {
    size_t end = tag.find(':', start);
    if (end == std::string::npos) end = tag.size();
    if (end > start) parts.push_back(tag.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

void CloudSave::attach(TapTapService& service, CloudHost& host, Files& files, const Clock& clock) {
  service_ = &service;
  host_ = &host;
  files_ = &files;
  clock_ = &clock;
  settings = AccountSettings(&files, SETTINGS_FILE);
  settings.load();
  // Both handlers hold this object's address, so it must stay in place for as long as the
  // connections last.
  service.cloud_save_event.connect([this](const Value& event) { receive(event); });
  service.login_finished.connect([this](bool success, const std::string& message) { account_changed(success, message); });
}

int64_t CloudSave::now() const { return clock_ ? clock_->monotonic_ms() : 0; }

bool CloudSave::has_bridge_method() const { return service_ && service_->native && service_->native->has_method("cloudSave"); }

std::string CloudSave::save_path() const {
  RuntimeState* m = host_ ? host_->cloud_model() : nullptr;
  return m && m->store ? m->store->path() : std::string();
}

bool CloudSave::read_only() const {
  RuntimeState* m = host_ ? host_->cloud_model() : nullptr;
  // Without a model the answer is read-only, which keeps tick and upload from going on to use one.
  return !m || m->read_only;
}

bool CloudSave::enabled() const {
  const Value v = settings.get("enabled");
  // Anything but a stored true counts as off. tick looks at the raw setting as well, because a
  // missing value means the player was not asked yet, while a stored false is an answer.
  return v.is_boolean() && v.get<bool>();
}

bool CloudSave::automatic() const {
  const Value v = settings.get("automatic", true);
  // The opposite default: automatic backup is on unless false was stored.
  return !v.is_boolean() || v.get<bool>();
}

std::string CloudSave::file_hash(const std::string& path) {
  if (!files_ || path.empty() || !files_->exists(path)) return "";
  auto bytes = files_->read(path);
  return bytes ? sha256_hex(*bytes) : std::string();
}

std::string CloudSave::disk_fingerprint() {
  const std::string p = save_path();
  // Covers the save and both its companions, in fixed places between the bars, so a change to one
  // of the three, or contents moving between them, gives another fingerprint.
  return file_hash(p) + "|" + file_hash(p + ".bak") + "|" + file_hash(p + ".tmp");
}

bool CloudSave::identify() {
  if (!service_ || !service_->mobile || !service_->authenticated) return false;
  const std::string open_id = text_of(service_->account, "open_id");
  if (open_id.empty()) return false;
  // tick asks again and again, so a known account must return here; going on would reset the
  // compare state every time.
  if (open_id == sync_account) return true;
  if (!service_->has_privacy_consent() || !has_bridge_method()) return false;
  sync_account = open_id;
  settings.bind(open_id);
  // What was found out about the previous account must not decide for this one. Setting
  // uploaded_revision to 0 makes existing local progress count as not yet backed up.
  compared = conflict = prompt_shown = consent_shown = false;
  own_archive = Value();
  uploaded_revision = 0;
  next_request_at = 0;
  return true;
}

void CloudSave::remove_transfer() {
  if (!transfer_path.empty() && files_) files_->remove(transfer_path);
  transfer_path.clear();
}

Value CloudSave::selected() const {
  if (selection < 0 || selection >= static_cast<int64_t>(archives.size())) return Value();
  return archives[static_cast<size_t>(selection)];
}

Value CloudSave::archive_record(const Value& raw) {
  if (!raw.is_object()) return Value();
  Value r{{"uuid", text_of(raw, "uuid")},
          {"file_id", text_of(raw, "file_id")},
          {"modified", 0},
          {"owned", false},
          {"summary", text_of(raw, "summary")},
          {"extra", text_of(raw, "extra")}};
  // Requests name an archive by these two ids, so a record lacking either is dropped.
  if (get_text(r, "uuid").empty() || get_text(r, "file_id").empty()) return Value();
  // A bad time reads as none.
  if (const Value* m = find(raw, "modified")) {
    if (auto t = whole_field(*m)) r["modified"] = *t;
  }
  if (const Value* o = find(raw, "owned"); o && o->is_boolean()) r["owned"] = o->get<bool>();
  return r;
}

std::vector<Value> CloudSave::valid_archives(const Value& data) {
  std::vector<Value> out;
  if (!data.is_array()) return out;
  for (const Value& raw : data) {
    Value r = archive_record(raw);
    if (!r.is_null()) out.push_back(std::move(r));
  }
  // Newest first, with equal times left in the order received and records without a time last.
  // compare_archives takes the first entry as the newest, and receive takes the first owned one.
  std::stable_sort(out.begin(), out.end(),
                   [](const Value& a, const Value& b) { return get_int(a, "modified") > get_int(b, "modified"); });
  return out;
}

// ---- requests ----

void CloudSave::begin(const std::string& operation, const std::string& message, const Value& archive,
                      const std::string& summary) {
  phase = operation;
  status = message;
  // A compare blocks the screen with a notice when the panel asked for it or when next_request_at
  // is 0, as after a change of account. A retry after a back-off has a time set there and runs
  // quietly.
  const bool notice = operation == "replace" || operation == "download_cloud" ||
                      (operation == "compare" && (compare_return_to_panel || next_request_at == 0));
  notice_shown = notice;
  if (notice) host_->show_cloud_notice(message);
  // Together with the account noted below, the new number lets receive tell this request's answer
  // from a late one to an earlier request.
  ++request_id;
  account = sync_account;
  sent_at = now();
  std::string method = operation;
  // The bridge gets the plain method name, while phase keeps the finer one that decides what
  // follows the answer.
  if (operation == "compare" || operation == "list_upload") method = "list";
  if (operation == "auto_upload") method = "upload";
  if (operation == "download_cloud") method = "download";
  // The request's state is complete before the call, so even an answer arriving during it would be
  // matched.
  service_->native->call("cloudSave", Value::array({method, account, request_id, text_of(archive, "uuid"),
                                                    text_of(archive, "file_id"), transfer_path, summary,
                                                    upload_extra}));
}

void CloudSave::start_compare(const std::string& message, bool from_panel) {
  compare_return_to_panel = from_panel;
  ready = false;
  upload_extra.clear();
  begin("compare", message, Value());
}

void CloudSave::refresh(const std::string& message) {
  if (busy() || !identify()) return;
  ready = false;
  upload_extra.clear();
  begin("list", message, Value());
}

void CloudSave::tick() {
  if (!host_ || !service_) return;
  if (busy()) {
    // A request the platform never answers fails on its own.
    if (now() - sent_at < ANSWER_TIMEOUT_MS) return;
    const std::string operation = phase;
    // With phase empty, receive ignores an answer that still turns up late.
    phase.clear();
    if (notice_shown) {
      notice_shown = false;
      if (operation == "compare" && compare_return_to_panel) {
        host_->open_cloud_dialog();
      } else {
        host_->close_cloud_dialog();
      }
    }
    // No code is passed, so a timeout ends as a plain failure and does not start a new compare.
    fail_request(0, false, operation);
    host_->cloud_redraw();
    return;
  }
  if (read_only() || !host_->cloud_frame_allowed() || !identify()) return;
  if (!enabled()) {
    // Consent is asked unprompted once per identified account, and not while another dialog is up.
    if (host_->on_camp_screen() && !host_->dialog_open() && !consent_shown && settings.get("enabled").is_null()) {
      consent_shown = true;
      confirmation = "consent";
      host_->open_cloud_dialog();
    }
    return;
  }
  if (!compared) {
    if (!host_->on_camp_screen() || host_->dialog_open()) return;
    if (conflict) {
      // A conflict prompt the player closed is not put up again from here; prompt_shown is reset
      // by a new account or by a changed cloud archive.
      if (!prompt_shown) {
        prompt_shown = true;
        confirmation = "conflict";
        host_->open_cloud_dialog();
      }
    } else if (now() >= next_request_at) {
      start_compare(COMPARING, false);
    }
    return;
  }
  // An open dialog holds automatic backups back, except the cloud panel while it asks no question.
  if (!host_->dialog_open() || (host_->cloud_dialog_open() && confirmation.empty())) flush_checkpoint();
}

void CloudSave::flush_checkpoint() {
  if (!host_ || !compared || busy() || !identify() || !enabled() || !automatic() || read_only()) return;
  RuntimeState* m = host_->cloud_model();
  if (get_text(m->dungeon, "state") == "running" || host_->arena_open()) return;
  // With local revision 5 and uploaded revision 4 a backup is due; at 5 and 5 there is nothing new
  // to send.
  if (local_revision <= uploaded_revision || now() < next_request_at) return;
  start_upload(true, false);
}

void CloudSave::start_upload(bool automatic_upload, bool replace_cloud) {
  RuntimeState* m = host_->cloud_model();
  const std::string path = save_path();
  // The platform works on a copy under a name of its own, so the game can write its save again
  // while the upload runs.
  transfer_path = path + ".cloud-upload-" + std::to_string(clock_->monotonic_us());
  auto bytes = files_->read(path);
  if (!bytes || static_cast<int64_t>(bytes->size()) > MAX_BYTES || !files_->write(transfer_path, *bytes, false)) {
    remove_transfer();
    next_request_at = now() + BACK_OFF_MS;
    status = "无法准备云备份，存档上限 10 MB";
    return;
  }
  // The copy is decoded rather than the save, so the check and the summary describe the very bytes
  // that are sent.
  const Value payload = m->store->decode(transfer_path);
  if (!payload.is_object() || payload.empty()) {
    remove_transfer();
    next_request_at = now() + BACK_OFF_MS;
    status = "本机存档未通过校验";
    return;
  }
  // Noted at sending time: if 5 is sent and the game reaches 6 meanwhile, success marks 5 as
  // uploaded and the next flush sends 6.
  sent_revision = local_revision;
  // The tag reads hash:last_seen, and a replacing upload adds a third part. compare_archives reads
  // these parts back to judge the archive.
  upload_extra = sha256_hex(*bytes) + ":" + std::to_string(get_int(payload, "last_seen"));
  char summary[96];
  std::snprintf(summary, sizeof summary, "战队等级 %lld · 勇者 %lld 名",
                static_cast<long long>(get_int(payload, "team_level")),
                static_cast<long long>(get_array(payload, "members").size()));
  if (replace_cloud) {
    upload_extra += ":replace";
    begin("replace", "正在用本机存档覆盖云存档…", selected(), summary);
  } else {
    begin(automatic_upload ? "auto_upload" : "upload", "正在备份到云端…", own_archive, summary);
  }
}

void CloudSave::upload(bool replace_cloud) {
  if (busy() || !identify()) return;
  if (read_only() || !host_->safe_checkpoint()) {
    status = "当前无法备份本机进度";
    host_->cloud_redraw();
    return;
  }
  RuntimeState* m = host_->cloud_model();
  // start_upload reads the file on disk, so progress still waiting to be saved has to be written
  // first.
  if (!m->checkpoint_if_pending()) {
    status = m->last_error;
    host_->cloud_redraw();
    return;
  }
  start_upload(false, replace_cloud);
  host_->cloud_redraw();
}

void CloudSave::download(bool force_sync) {
  if (busy() || !identify()) return;
  if (!host_->safe_checkpoint()) {
    status = NOT_SAFE;
    host_->cloud_redraw();
    return;
  }
  RuntimeState* m = host_->cloud_model();
  // A read-only game may still fetch an archive; it just skips writing its own progress first.
  if (!m->read_only && !m->checkpoint_if_pending()) {
    status = m->last_error;
    host_->cloud_redraw();
    return;
  }
  restore_cancelled = false;
  // Taken after the checkpoint, which can itself change the files; an earlier fingerprint would
  // make receive refuse the restore.
  restore_fingerprint = disk_fingerprint();
  transfer_path = save_path() + ".cloud-download";
  upload_extra.clear();
  begin(force_sync ? "download_cloud" : "download", "正在下载云存档…", selected());
}

// ---- the panel's entry and actions ----

void CloudSave::open() {
  if (!host_ || !service_) return;
  if (!service_->authenticated || !service_->has_privacy_consent()) return host_->cloud_toast("请先登录 TapTap");
  if (!has_bridge_method()) return host_->cloud_toast("云存档服务暂不可用");
  if (busy()) return host_->cloud_toast("云存档正在处理，请稍候");
  if (!identify()) return;
  selection = 0;
  confirmation.clear();
  archives.clear();
  ready = false;
  if (!enabled()) {
    confirmation = "consent";
    host_->open_cloud_dialog();
  } else if (!compared) {
    host_->open_cloud_dialog();
    start_compare(COMPARING, true);
  } else {
    // The panel opens before the request goes out, because receive drops a list answer when the
    // panel is closed.
    host_->open_cloud_dialog();
    refresh("正在读取云存档…");
  }
}

void CloudSave::dismiss() {
  confirmation.clear();
  // The request itself is not called back; the flag makes receive leave the save alone when the
  // file arrives.
  if (phase == "download" || phase == "download_cloud") restore_cancelled = true;
}

void CloudSave::account_changed(bool success, const std::string&) {
  if (success) return;
  // Forgetting the account makes identify start afresh even if the same one logs in again. A
  // request still under way is left to receive's account check or to the timeout.
  sync_account.clear();
  settings.bind("");
  if (host_ && (host_->cloud_dialog_open() || notice_shown)) host_->close_cloud_dialog();
  notice_shown = false;
}

void CloudSave::set_consent(bool value) {
  // The answer has to be stored before anything starts, as later steps read it back through
  // enabled().
  if (!settings.set("enabled", value)) {
    status = "无法保存云存档设置";
    host_->cloud_redraw();
    return;
  }
  confirmation.clear();
  if (value) {
    start_compare(COMPARING, true);
  } else {
    host_->close_cloud_dialog();
  }
}

void CloudSave::toggle_auto() {
  const bool next = !automatic();
  status = settings.set("automatic", next) ? (next ? "已开启自动备份" : "已暂停自动备份") : "无法保存云存档设置";
  host_->cloud_redraw();
}

void CloudSave::confirm(const std::string& operation) {
  if (!host_->safe_checkpoint()) {
    status = NOT_SAFE;
  } else {
    confirmation = operation;
  }
  host_->cloud_redraw();
}

void CloudSave::cancel_confirmation() {
  // Backing out of a follow-up question leads back to the conflict choice while that is still
  // open.
  confirmation = conflict ? "conflict" : "";
  host_->cloud_redraw();
}

void CloudSave::proceed() {
  const std::string operation = confirmation;
  if (operation == "upload") {
    if (!host_->safe_checkpoint()) {
      status = NOT_SAFE;
      host_->cloud_redraw();
      return;
    }
    confirmation.clear();
    if (busy() || !identify()) return;
    upload_extra.clear();
    // The archives are listed first so that own_archive is current; receive then goes on with
    // upload(false).
    begin("list_upload", "正在检查云端备份…", Value());
  } else if (operation == "download") {
    confirmation.clear();
    download(false);
  }
}

void CloudSave::select_step(int64_t delta) {
  if (archives.empty()) return;
  // The selection stops at both ends: with three archives, a step of 1 from index 2 stays at 2.
  selection = std::clamp<int64_t>(selection + delta, 0, static_cast<int64_t>(archives.size()) - 1);
  host_->cloud_redraw();
}

// ---- answers ----

void CloudSave::show_panel_again() {
  notice_shown = false;
  host_->open_cloud_dialog();
}

void CloudSave::receive(const Value& event) {
  if (phase.empty() || !host_) return;
  const Value* number = find(event, "request");
  auto request = number ? whole_field(*number) : std::nullopt;
  if (!request || *request != request_id) return;
  const std::string operation = phase;
  // Cleared before the answer is handled, because upload and refresh refuse to start while a
  // request is under way.
  phase.clear();
  // 1. Sent for another account, or logged out since.
  if (!service_->authenticated || text_of(service_->account, "open_id") != account) {
    remove_transfer();
    if (notice_shown) host_->close_cloud_dialog();
    notice_shown = false;
    return;
  }
  // 2. The compare's blocking notice gives way.
  if (operation == "compare" && notice_shown) {
    notice_shown = false;
    if (compare_return_to_panel) {
      host_->open_cloud_dialog();
    } else {
      host_->close_cloud_dialog();
    }
  }
  // 3. Nobody waits for it any more.
  const bool background = operation == "compare" || operation == "auto_upload";
  // upload, replace and download_cloud belong to neither group, so their answers are handled even
  // with the panel closed.
  const bool panel_only = operation == "list" || operation == "list_upload" || operation == "download";
  if ((background && !enabled()) || (panel_only && !host_->cloud_dialog_open())) {
    remove_transfer();
    return;
  }
  const std::string result = text_of(event, "status");
  const Value& data = get(event, "data");
  if (result == "listed" && data.is_array()) {
    const std::string previous = text_of(selected(), "uuid");
    archives = valid_archives(data);
    own_archive = Value();
    for (const Value& a : archives)
      if (get_bool(a, "owned")) {
        own_archive = a;
        break;
      }
    selection = 0;
    // The chosen archive is found again by uuid, as a new backup may have shifted it from index 1
    // to 2. A compare goes to the newest instead.
    if (operation != "compare" && !previous.empty()) {
      for (size_t i = 0; i < archives.size(); ++i)
        if (get_text(archives[i], "uuid") == previous) selection = static_cast<int64_t>(i);
    }
    ready = true;
    if (operation == "compare") {
      compare_archives();
    } else if (operation == "list_upload") {
      // This text was set by the refresh that follows a backup, so the list's arrival shortens it
      // to the success message instead of replacing it.
      upload(false);
    } else if (status.starts_with("云备份成功")) {
      status = "云备份成功";
    } else {
      status = archives.empty() ? "暂无云存档" : "选择要恢复的云存档";
    }
  } else if (result == "uploaded") {
    remove_transfer();
    uploaded_revision = sent_revision;
    next_request_at = now() + UPLOADED_PAUSE_MS;
    Value record = archive_record(data);
    // After a replace the record becomes own_archive only if it is marked as owned; other uploads
    // take it as it is.
    if (!record.is_null() && (operation != "replace" || get_bool(record, "owned"))) own_archive = record;
    // Remembering the file id lets a later compare accept this archive without asking.
    if (!record.is_null()) settings.set("resolved_file", get(record, "file_id"));
    if (operation == "replace") {
      compared = true;
      conflict = false;
      confirmation.clear();
      show_panel_again();
    }
    if (host_->cloud_dialog_open()) refresh("云备份成功，正在刷新列表…");
  } else if (result == "downloaded") {
    RuntimeState* m = host_->cloud_model();
    // The restore goes ahead only if it was not dismissed, the game is at a point that allows it
    // and the files on disk are unchanged since the request.
    if (restore_cancelled || !host_->safe_checkpoint() || disk_fingerprint() != restore_fingerprint) {
      status = "本机进度已变化，请重新确认恢复";
    } else if (m && m->store->restore_cloud(transfer_path)) {
      settings.set("resolved_file", get(selected(), "file_id"));
      remove_transfer();
      // The model still holds the progress from before the restore, so it is marked read-only
      // ahead of the quit.
      m->read_only = true;
      host_->cloud_quit();
      return;
    } else {
      status = m ? m->store->error() : REQUEST_FAILED;
    }
    remove_transfer();
    if (operation == "download_cloud") {
      confirmation = "conflict";
      show_panel_again();
    }
  } else {
    // A failure; "listed" without a list is one too.
    std::optional<int64_t> code = result == "listed" ? std::nullopt : whole_field(data);
    fail_request(code.value_or(0), code.has_value(), operation);
  }
  host_->cloud_redraw();
}

void CloudSave::fail_request(int64_t code, bool has_code, const std::string& operation) {
  remove_transfer();
  const bool uploading = operation == "auto_upload" || operation == "upload" || operation == "replace";
  // The cloud copy changed since the last compare, so that result no longer holds. The compare
  // state is reset and a new compare starts at once instead of after a back-off.
  if (has_code && code == VERSION_CHANGED && uploading) {
    compared = false;
    conflict = false;
    prompt_shown = false;
    next_request_at = 0;
    // Opened first, so that cloud_dialog_open() below is asked with the panel up and the compare
    // can return to it.
    if (operation == "replace") show_panel_again();
    start_compare("云档已变化，正在重新比对…", host_->cloud_dialog_open());
    return;
  }
  // Only the requests that tick repeats by itself need the pause; one the player made can be tried
  // again at once.
  if (operation == "compare" || operation == "auto_upload") next_request_at = now() + BACK_OFF_MS;
  // A failed background backup stays silent unless the panel is there to show it.
  if (operation == "auto_upload" && !host_->cloud_dialog_open()) return;
  if (has_code && code == LOGIN_EXPIRED) {
    status = "TapTap 登录已失效";
  } else {
    status = status.starts_with("云备份成功") ? "云备份成功，列表读取失败" : REQUEST_FAILED;
  }
  if (operation == "replace" || operation == "download_cloud") {
    confirmation = "conflict";
    show_panel_again();
  }
}

void CloudSave::compare_archives() {
  RuntimeState* m = host_->cloud_model();
  const Value archive = archives.empty() ? Value() : archives[0];
  bool accepted = archive.is_null();
  if (!accepted) {
    const auto parts = tag_parts(get_text(archive, "extra"));
    // The archive matches if its hash is that of the save at startup or of the file now on disk,
    // so playing on since startup raises no conflict by itself.
    const bool identical =
        parts.size() >= 2 && (parts[0] == m->startup_save_hash || parts[0] == file_hash(save_path()));
    // Exactly two parts are required: "ab:1700" loses to an owned save with startup time 1800,
    // while "ab:1700:replace" is not judged by time.
    auto seen = parts.size() == 2 ? parse_int_strict(parts[1]) : std::nullopt;
    const bool local_newer = seen && get_bool(archive, "owned") && m->startup_save_time > *seen;
    const bool resolved = !m->startup_save_hash.empty() &&
                          get_text(archive, "file_id") == as_text(settings.get("resolved_file", ""));
    accepted = identical || local_newer || resolved;
  }
  if (accepted) {
    compared = true;
    conflict = false;
    confirmation.clear();
    if (!archive.is_null()) settings.set("resolved_file", get(archive, "file_id"));
    status = archive.is_null() ? "暂无云存档" : "本机存档已选定";
    // Revision 1 against an uploaded revision of 0 makes an existing save due for backup even if
    // nothing has changed since the start.
    if (local_revision == 0 && files_->exists(save_path())) local_revision = 1;
    return;
  }
  conflict = true;
  // If the prompt cannot open now, prompt_shown stays as it was and tick can bring it up later
  // from conflict.
  if (host_->cloud_dialog_open() || (host_->on_camp_screen() && !host_->dialog_open())) {
    prompt_shown = true;
    confirmation = "conflict";
    host_->open_cloud_dialog();
  }
}

}  // namespace tovel
