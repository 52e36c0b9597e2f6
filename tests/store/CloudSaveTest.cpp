/*
 * Drives cloud save compares, uploads and downloads against a scripted bridge, a clock moved by
 * hand and save files in a temporary folder. Rig wires the model, the TapTap service and CloudSave
 * together, and Host stands in for the scene by recording notices, toasts, quits and the one open
 * dialog. A request starts when a test ticks, consents, refreshes, flushes or downloads, and its
 * reply is handled only when answer() polls the bridge, so a test can close the panel or switch
 * account in between. The order is fixed: consent first, then a settled compare, and only then
 * uploads.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Clock.hpp"
#include "base/Sha256.hpp"
#include "model/SaveCheckFixture.hpp"
#include "model/SaveStore.hpp"
#include "model/ShippedDataFixture.hpp"
#include "platform/Files.hpp"
#include "platform/fake/ScriptedBridge.hpp"
#include "store/CloudSave.hpp"
#include "store/TapTapService.hpp"
#include "support/CloudDouble.hpp"
#include "support/TestPaths.hpp"
#include "world/World.hpp"

namespace tovel {
namespace {

// The main scene as the cloud rules see it: one dialog slot that holds
// the cloud panel, its blocking notice or another dialog.
struct Host : CloudHost {
  // Both pointers are borrowed from Rig, which fills them in its constructor; close() calls
  // through cloud, so a Host can't be used without one.
  RuntimeState* model = nullptr;
  CloudSave* cloud = nullptr;
  bool safe = true, allowed = true, camp = true, arena = false;
  std::string dialog;  // "", "cloud_save", "notice", "other"
  std::string notice;
  std::vector<std::string> toasts;
  int quits = 0;

  RuntimeState* cloud_model() override { return model; }
  bool safe_checkpoint() override { return safe; }
  bool cloud_frame_allowed() override { return allowed; }
  bool on_camp_screen() override { return camp; }
  bool dialog_open() override { return !dialog.empty(); }
  // A notice still counts as the cloud dialog here, although close() treats it differently from
  // the panel.
  bool cloud_dialog_open() override { return dialog == "cloud_save" || dialog == "notice"; }
  bool arena_open() override { return arena; }
  void open_cloud_dialog() override { dialog = "cloud_save"; }
  // A notice in place of the panel is no close: no dismiss.
  void show_cloud_notice(const std::string& message) override { dialog = "notice", notice = message; }
  // A close asked for by CloudSave takes the same path as a player's, so the panel gets its
  // dismiss() here too.
  void close_cloud_dialog() override { close(); }
  void cloud_toast(const std::string& text) override { toasts.push_back(text); }
  void cloud_quit() override { ++quits; }
  void cloud_redraw() override {}
  // What the shell's close does.
  void close() {
    // dialog is cleared only after this check, since its value decides whether CloudSave hears of
    // the close.
    if (dialog == "cloud_save") cloud->dismiss();
    dialog.clear();
  }
};

// Member order matters. files needs the path from user, and double_ needs bridge; on destruction
// the model, host and cloud go before the service, bridge, clock and files they were given, and
// the temporary folder goes last.
struct Rig {
  test::TempDir user;
  LocalFiles files{test::data_dir().string(), user.str()};
  FakeClock clock;
  ScriptedBridge bridge;
  test::CloudDouble double_{bridge};
  TapTapService service;
  CloudSave cloud;
  Host host;
  std::unique_ptr<RuntimeState> model;

  // Ends logged in as oid-1 with one save on disk that CloudSave has been told about, so each test
  // starts with something to compare or send. No tick has run yet, so the account is not bound.
  Rig() {
    const auto& shipped = test::shipped_tables();
    DataTables data = DataTables::from_values(shipped.tables(), shipped.rules());
    for (const char* file : RuntimeState::TUNING_FILES) data.set_file(file, shipped.file(file));
    SaveCheckData check = test::fixture_check_data(shipped.rules());
    check.visual_contract = shipped.file("battle_visual_contract.json");
    auto store = std::make_unique<SaveStore>(files, clock, files.user_path("saves/tovel_v1.json"), check);
    // The tables and the store are moved into the model; from here on the store is reached through
    // model->store, as path() does.
    model = World::open(std::move(data), std::move(store), clock, files, ModelOptions{});
    // Set before cloud.attach(), so no callback into Host can meet a null pointer.
    host.model = model.get();
    host.cloud = &cloud;
    bridge.on_call("hasPrivacyConsent", Value(true));
    service.attach(&bridge, true, nullptr, false, &clock);
    cloud.attach(service, host, files, clock);
    log_in("oid-1");
    save();
  }
  // Writes the account straight into the service with no login round trip. CloudSave is not told,
  // so calling this again with another id switches account under it, even while a request is in
  // flight.
  void log_in(const std::string& open_id) {
    service.authenticated = true;
    service.account = Value{{"open_id", open_id}, {"name", "甲"}};
  }
  // checkpoint_pending is forced so that there is a checkpoint to write even if the model has not
  // changed. A failed ASSERT leaves only this function: local_saved() is skipped and the test is
  // marked failed, but its caller goes on.
  void save() {
    model->checkpoint_pending = true;
    ASSERT_TRUE(model->checkpoint()) << model->last_error;
    cloud.local_saved();
  }
  std::string path() const { return model->store->path(); }
  std::string bytes(const std::string& p) {
    auto b = files.read(p);
    return b ? *b : std::string("<none>");
  }
  // The three save files, to show nothing was touched.
  std::string disk() { return bytes(path()) + "|" + bytes(path() + ".bak") + "|" + bytes(path() + ".tmp"); }
  void answer() { bridge.poll(); }
  // The clock takes microseconds: 2000 ms becomes 2000000.
  void advance_ms(int64_t ms) { clock.advance_us(ms * 1000); }
  // Consent given and the first camp compare answered.
  void agree() {
    // The tick has to come first because it binds the account that the consent is given for.
    cloud.tick();
    cloud.set_consent(true);
    answer();
  }
  std::vector<std::string> transfers() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path()).parent_path())) {
      const std::string name = e.path().filename().string();
      // The copies kept by a restore are named with .before-cloud-, which does not contain .cloud-
      // because a hyphen stands before the word, so they are not counted as leftover transfers.
      if (name.find(".cloud-") != std::string::npos) out.push_back(name);
    }
    return out;
  }
};

// An equal hash settles the compare whoever owns the archive. Otherwise an owned archive settles
// when its time is older than the startup save: abc:100 against 200 settles, abc:300 is a
// conflict. The replace mark turns that same 100 into a conflict, and so does a tag that can't be
// read.
TEST(CloudSave, ComparisonsSettleOrPutAConflict) {
  struct Case {
    const char* name;
    const char* extra;  // "%h": the local file's hash
    bool owned;
    int64_t startup_time;
    bool resolved;
    bool conflict;
  };
  const Case cases[] = {
      {"same file", "%h:5", false, 0, false, false},
      {"older own archive", "abc:100", true, 200, false, false},
      {"older archive of another device", "abc:100", false, 200, false, true},
      {"newer own archive", "abc:300", true, 200, false, true},
      {"a replace is never judged by time", "abc:100:replace", true, 200, false, true},
      {"accepted before", "abc:300", false, 200, true, false},
      {"damaged tag", "::", true, 200, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    std::string extra = c.extra;
    // The hash is known only once Rig has written its save, so the table holds a placeholder.
    // substr(2) drops it and keeps the rest, here :5.
    if (extra.starts_with("%h")) extra = sha256_hex(r.bytes(r.path())) + extra.substr(2);
    r.double_.add("x", extra, 1000, c.owned);
    r.model->startup_save_time = c.startup_time;
    r.model->startup_save_hash = c.resolved ? "something" : "";
    r.cloud.tick();  // binds the account
    // Done after the tick, once the account is bound. f1 is the file id of the double's first
    // archive, which a settled compare also stores.
    if (c.resolved) {
      r.cloud.settings.set("resolved_file", "f1");
    }
    r.cloud.set_consent(true);
    EXPECT_EQ(r.host.notice, CloudSave::COMPARING);
    r.answer();
    EXPECT_EQ(r.cloud.conflict, c.conflict);
    // compared is what lets uploads start, so it stays false while a conflict waits for the
    // player.
    EXPECT_EQ(r.cloud.compared, !c.conflict);
    EXPECT_EQ(r.cloud.confirmation, c.conflict ? "conflict" : "");
    EXPECT_EQ(r.host.dialog, "cloud_save") << "the panel comes back after its compare";
    if (!c.conflict) {
      EXPECT_EQ(r.cloud.status, "本机存档已选定");
      EXPECT_EQ(r.cloud.settings.get("resolved_file"), Value("f1"));
    }
  }
}

TEST(CloudSave, ConsentIsOfferedOncePerAccountAndTheFirstCompareUploadsAfterASave) {
  Rig r;
  r.cloud.tick();
  EXPECT_EQ(r.host.dialog, "cloud_save");
  EXPECT_EQ(r.cloud.confirmation, "consent");
  r.host.close();
  r.cloud.tick();
  EXPECT_EQ(r.host.dialog, "") << "once per account per run";
  // Another account is asked once too.
  r.log_in("oid-2");
  r.cloud.tick();
  EXPECT_EQ(r.cloud.confirmation, "consent");
  r.cloud.set_consent(true);
  r.answer();
  EXPECT_TRUE(r.cloud.compared);
  EXPECT_EQ(r.cloud.status, "暂无云存档");

  // Compared: the next frame uploads the save, tagged by its hash.
  r.host.close();
  r.cloud.tick();
  ASSERT_EQ(r.cloud.phase, "auto_upload");
  // The request is checked by position: 0 is the action, 1 the account, 3 the archive to replace,
  // 6 the summary and 7 the tag.
  const Value sent = r.double_.requests.back();
  EXPECT_EQ(sent[0], "upload");
  EXPECT_EQ(sent[1], "oid-2");
  EXPECT_TRUE(sent[7].get<std::string>().starts_with(sha256_hex(r.bytes(r.path())) + ":"));
  EXPECT_EQ(sent[6], "战队等级 1 · 勇者 " + std::to_string(r.model->members.size()) + " 名");
  r.answer();
  EXPECT_TRUE(r.transfers().empty());
  // The uploaded revision catches up only when the answer arrives; while the two are equal, a tick
  // sends nothing.
  EXPECT_EQ(r.cloud.uploaded_revision, r.cloud.local_revision);
  ASSERT_EQ(r.double_.archives.size(), 1u);
  // Nothing new to send; the next save waits out the 2 s pause.
  r.cloud.tick();
  EXPECT_TRUE(r.cloud.phase.empty());
  r.save();
  r.cloud.tick();
  EXPECT_TRUE(r.cloud.phase.empty());
  r.advance_ms(2000);
  r.cloud.tick();
  EXPECT_EQ(r.cloud.phase, "auto_upload");
  EXPECT_EQ(r.double_.requests.back()[3], get_text(r.double_.archives[0].record, "uuid")) << "replaces its own archive";
}

TEST(CloudSave, FailuresBackOffSilentlyAndAVersionChangeComparesAgain) {
  Rig r;
  r.cloud.tick();
  r.double_.fail_next = 500;
  r.cloud.set_consent(true);
  r.answer();
  EXPECT_EQ(r.cloud.status, CloudSave::REQUEST_FAILED);
  EXPECT_FALSE(r.cloud.compared);
  r.host.close();
  r.advance_ms(14999);
  // The back-off ends at exactly 15000 ms: a tick at 14999 sends nothing, one at 15000 compares
  // again.
  r.cloud.tick();
  EXPECT_TRUE(r.cloud.phase.empty());
  r.advance_ms(1);
  r.cloud.tick();
  EXPECT_EQ(r.cloud.phase, "compare");
  EXPECT_EQ(r.host.dialog, "") << "a later compare runs unseen";
  r.answer();
  ASSERT_TRUE(r.cloud.compared);

  // The archive changed under the upload: not compared, a new compare
  // under the notice.
  r.double_.fail_next = CloudSave::VERSION_CHANGED;
  r.cloud.tick();
  ASSERT_EQ(r.cloud.phase, "auto_upload");
  r.answer();
  EXPECT_FALSE(r.cloud.compared);
  // The new compare starts within the same answer, without the wait that an ordinary failure
  // brings.
  EXPECT_EQ(r.cloud.phase, "compare");
  EXPECT_EQ(r.host.notice, "云档已变化，正在重新比对…");
  EXPECT_TRUE(r.transfers().empty());
  r.answer();

  // An expired login says so in the panel.
  r.host.open_cloud_dialog();
  r.double_.fail_next = CloudSave::LOGIN_EXPIRED;
  r.cloud.refresh("正在读取云存档…");
  r.answer();
  EXPECT_EQ(r.cloud.status, "TapTap 登录已失效");
}

TEST(CloudSave, AnUnansweredRequestTimesOutAndItsLateAnswerIsDropped) {
  Rig r;
  r.cloud.tick();
  r.double_.silent_next = true;
  r.cloud.set_consent(true);
  ASSERT_EQ(r.host.dialog, "notice");
  // Read before the timeout, because the late record below has to carry the id of the abandoned
  // request.
  const int64_t request = r.cloud.request_id;
  r.advance_ms(CloudSave::ANSWER_TIMEOUT_MS - 1);
  r.cloud.tick();
  EXPECT_EQ(r.cloud.phase, "compare");
  r.advance_ms(1);
  r.cloud.tick();
  EXPECT_TRUE(r.cloud.phase.empty());
  EXPECT_EQ(r.host.dialog, "cloud_save") << "the notice gives the panel back";
  EXPECT_EQ(r.cloud.status, CloudSave::REQUEST_FAILED);
  // The wait counts from the tick that noticed the timeout, not from the time the request was
  // sent.
  EXPECT_EQ(r.cloud.next_request_at, r.clock.monotonic_ms() + CloudSave::BACK_OFF_MS);
  // The double stayed silent, so the late reply is queued by hand. An empty list would settle a
  // live compare, so compared staying false shows that the reply was dropped.
  r.bridge.queue_record({{"kind", "cloud_save"}, {"request", request}, {"status", "listed"}, {"data", Value::array()}});
  r.answer();
  EXPECT_FALSE(r.cloud.compared);
}

TEST(CloudSave, UploadsTakeTenMillionBytesAndNoMore) {
  Rig r;
  r.cloud.tick();
  r.cloud.set_consent(true);
  r.answer();
  ASSERT_TRUE(r.cloud.compared);
  r.host.close();
  // Kept unpadded so that both rounds start from the same bytes; size minus this length is the
  // number of blanks added.
  const std::string file = r.bytes(r.path());
  for (int64_t size : {CloudSave::MAX_BYTES + 1, CloudSave::MAX_BYTES}) {
    SCOPED_TRACE(size);
    // Trailing blanks keep the file valid.
    ASSERT_TRUE(r.files.write(r.path(), file + std::string(static_cast<size_t>(size) - file.size(), ' ')));
    // Clears the back-off left by the oversize round, so the second round is judged by size alone.
    r.cloud.next_request_at = 0;
    r.cloud.flush_checkpoint();
    if (size > CloudSave::MAX_BYTES) {
      EXPECT_TRUE(r.cloud.phase.empty());
      EXPECT_EQ(r.cloud.status, "无法准备云备份，存档上限 10 MB");
      EXPECT_EQ(r.cloud.next_request_at, r.clock.monotonic_ms() + CloudSave::BACK_OFF_MS);
    } else {
      EXPECT_EQ(r.cloud.phase, "auto_upload") << r.cloud.status;
      r.answer();
    }
    EXPECT_TRUE(r.transfers().empty());
  }
  // A local file that fails the save check is not sent.
  ASSERT_TRUE(r.files.write(r.path(), "{\"format\":3}"));
  // The last upload was acknowledged, so without a new local revision there would be nothing to
  // send and the check would not be reached.
  r.cloud.local_saved();
  r.cloud.next_request_at = 0;
  r.cloud.flush_checkpoint();
  EXPECT_TRUE(r.cloud.phase.empty());
  EXPECT_EQ(r.cloud.status, "本机存档未通过校验");
  EXPECT_TRUE(r.transfers().empty());
}

// Downloads: a hostile or damaged archive shows the store's error and
// leaves every save file as it was; a good one is installed over a kept
// copy of the local save and the game quits.
TEST(CloudSave, DownloadsInstallOnlyAValidArchiveAndKeepTheOldSave) {
  // 5000 nested arrays, each closed: well-formed JSON that tries the depth of the parse, not its
  // syntax.
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  const char* hostile[] = {"", "not a save", "{\"format\":4}", "{\"format\":3,\"checksum\":\"x\"}"};
  std::vector<std::string> archives(std::begin(hostile), std::end(hostile));
  archives.push_back(deep);
  for (const std::string& bytes : archives) {
    // Cut to 30 characters so the nested case does not print ten thousand brackets.
    SCOPED_TRACE(bytes.substr(0, 30));
    Rig r;
    r.double_.add(bytes, "zz:1", 1000);
    r.agree();
    ASSERT_TRUE(r.cloud.conflict);
    const std::string before = r.disk();
    r.cloud.download(true);
    EXPECT_EQ(r.host.notice, "正在下载云存档…");
    r.answer();
    EXPECT_EQ(r.disk(), before);
    EXPECT_FALSE(r.model->read_only);
    EXPECT_EQ(r.host.quits, 0);
    EXPECT_FALSE(r.cloud.status.empty());
    // A refused archive brings the player back to the same choice, with the local save still
    // writable.
    EXPECT_EQ(r.cloud.confirmation, "conflict");
    EXPECT_EQ(r.host.dialog, "cloud_save");
    EXPECT_TRUE(r.transfers().empty());
  }

  // A valid archive from another device: the player keeps the cloud.
  Rig r;
  // Taken before the gold changes, so it is a valid save that differs from the local one written
  // next.
  const std::string cloud_file = r.bytes(r.path());
  r.model->gold += 5000;
  r.save();
  r.double_.add(cloud_file, "zz:1", 1000);
  r.agree();
  ASSERT_TRUE(r.cloud.conflict);
  const std::string local_file = r.bytes(r.path());
  r.cloud.download(true);
  r.answer();
  EXPECT_EQ(r.host.quits, 1);
  EXPECT_TRUE(r.model->read_only);
  EXPECT_TRUE(r.transfers().empty());
  EXPECT_EQ(r.cloud.settings.get("resolved_file"), Value("f1"));
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(r.path()).parent_path())) {
    if (e.path().filename().string().find(".before-cloud-") == std::string::npos) continue;
    ++copies;
    // The copy must equal the save from just before the download, with the extra gold in it.
    EXPECT_EQ(r.bytes(e.path().string()), local_file);
  }
  EXPECT_EQ(copies, 1);
}

TEST(CloudSave, AClosedPanelOrAnotherAccountDropsTheAnswer) {
  {
    Rig r;
    r.double_.add(r.bytes(r.path()), "zz:1", 1000);
    r.agree();
    r.cloud.cancel_confirmation();
    r.host.close();
    // Reopened so that the later close finds the panel showing; Host calls dismiss() only then,
    // and that cancels the restore.
    r.host.open_cloud_dialog();
    // Set by hand to stand for the player having picked the download, which proceed() then carries
    // out.
    r.cloud.confirmation = "download";
    r.cloud.proceed();
    ASSERT_EQ(r.cloud.phase, "download");
    const std::string before = r.disk();
    r.host.close();  // closed while the download runs
    EXPECT_TRUE(r.cloud.restore_cancelled);
    r.answer();
    EXPECT_EQ(r.disk(), before);
    EXPECT_EQ(r.host.quits, 0);
    EXPECT_TRUE(r.transfers().empty());
  }
  Rig r;
  r.agree();
  r.host.close();
  r.cloud.tick();
  ASSERT_EQ(r.cloud.phase, "auto_upload");
  // The upload in flight was sent for oid-1. Its answer now belongs to an account that is no
  // longer current, so the temporary transfer file is removed but the revision is not marked as
  // uploaded.
  r.log_in("oid-other");
  r.answer();
  EXPECT_TRUE(r.transfers().empty());
  EXPECT_EQ(r.cloud.uploaded_revision, 0) << "nothing else changes";
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

TEST(CloudSave, ArchiveListsAreReadStrictly) {
  const Value data = Value::array({
      {{"uuid", "a"}, {"file_id", "fa"}, {"modified", 10}, {"owned", true}},
      {{"uuid", ""}, {"file_id", "fb"}, {"modified", 99}},
      {{"uuid", "c"}, {"modified", 50}},
      {{"uuid", "d"}, {"file_id", "fd"}, {"modified", "soon"}, {"owned", "yes"}, {"summary", 5}},
      {{"uuid", "e"}, {"file_id", "fe"}, {"modified", 20.5}},
      {{"uuid", "f"}, {"file_id", "ff"}, {"modified", 30}},
      7,
  });
  // Three of the seven entries are dropped: the empty uuid, the missing file_id and the bare 7.
  // The rest come newest first, 30 then 10, and the two whose time is unusable count as 0 and keep
  // their given order, d before e.
  auto list = CloudSave::valid_archives(data);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(get_text(list[0], "uuid"), "f");
  EXPECT_EQ(get_text(list[1], "uuid"), "a");
  EXPECT_EQ(get_text(list[2], "uuid"), "d");
  EXPECT_EQ(get_int(list[2], "modified"), 0) << "a bad time is none";
  EXPECT_FALSE(get_bool(list[2], "owned"));
  EXPECT_EQ(get_text(list[2], "summary"), "");
  EXPECT_EQ(get_int(list[3], "modified"), 0) << "not whole";
  EXPECT_TRUE(CloudSave::valid_archives(Value::object()).empty());

  // "listed" without a list is a failure.
  Rig r;
  r.agree();
  r.host.open_cloud_dialog();
  // Keeps the double quiet so that the only reply to this request is the malformed one queued
  // below.
  r.double_.silent_next = true;
  r.cloud.refresh("正在读取云存档…");
  r.bridge.queue_record({{"kind", "cloud_save"}, {"request", r.cloud.request_id}, {"status", "listed"},
                         {"data", Value::object()}});
  r.answer();
  EXPECT_FALSE(r.cloud.ready);
  EXPECT_EQ(r.cloud.status, CloudSave::REQUEST_FAILED);
}

}  // namespace
}  // namespace tovel
