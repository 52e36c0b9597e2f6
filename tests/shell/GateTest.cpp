/*
 * Drives the title gate from outside: each test boots a rig or a bare service, lets a scripted
 * bridge play the phone's plug-in, and reads the resulting state back. Bridge events are JSON and
 * arrive at a poll, which the rig makes inside a frame, so the order is act or queue, run a frame,
 * then assert. A login answer counts if it carries the number of the request in flight, which is
 * why the helpers echo that number. Scene tests configure the service after boot, because it
 * belongs to the scene.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "TitleRig.hpp"
#include "shell/TitleView.hpp"
#include "store/TapProgress.hpp"

namespace tovel {
namespace {

using test::TitleRig;

// The fourth login argument is the request number, echoed here so the service takes the event as
// the answer to its own call. For args {"id", "token", 0, 1} the event says request 1;
// OddBridgeEventsAreDropped shows that a number such as 7 is ignored.
std::string login_event(const char* kind, const Value& args, const char* open_id = "", const char* message = "") {
  Value e{{"kind", kind}, {"request", get(args, 3)}, {"message", message}};
  // The comma keeps both assignments under the if: an empty open_id leaves out the account and the
  // name together, which is how a success without an account is scripted.
  if (*open_id) e["open_id"] = open_id, e["name"] = "玩家";
  return e.dump();
}

// Android, consent given, the registration configured; the login answers
// with `kind` on the next poll.
void scripted_login(TitleRig& rig, const char* kind, const char* open_id = "oid-1", const char* message = "") {
  // The lambda keeps bare pointers, not copies of the text, and runs later when the login is
  // called, so pass string literals or other text that lives long enough.
  rig.bridge.on_call("login", [kind, open_id, message](const Value& args) {
    // The call itself returns an empty value; the event in the list follows at the next poll, so
    // the service stays busy until a frame has run.
    return ScriptedBridge::Reply{Value(), {login_event(kind, args, open_id, message)}};
  });
}

void configure_store(MainScene& s) { s.tap_service.config = Value{{"client_id", "id"}, {"client_token", "token"}}; }

void wait_for_touches(TitleRig& rig) {
  // The extra 0.1 s carries the clock past the moment touches open instead of ending on it. A
  // failed ASSERT below leaves just this helper, and the calling test goes on.
  rig.play(3.0 + SourceStartup::START_TOUCH_DELAY + 0.1, 0.2);
  ASSERT_TRUE(rig.scene().title_flow.startup.accepts_touch());
}

TEST(Gate, DesktopSkipsTheLoginAndNeverDrawsItsControls) {
  TitleRig rig;
  MainScene& s = rig.boot();
  EXPECT_FALSE(s.tap_service.mobile);
  wait_for_touches(rig);
  EXPECT_EQ(s.find_hit("tap_title_login"), nullptr);
  EXPECT_FALSE(s.title_flow.tap_title_controls_visible());
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_EQ(rig.canvas.find_text("查看隐私政策"), nullptr);
  EXPECT_TRUE(rig.bridge.calls().empty());
}

TEST(Gate, AndroidAsksForConsentOnceThenLogsInAndEntersTheCamp) {
  TitleRig rig;
  rig.android(false);
  rig.bridge.on_call("acceptPrivacy", Value(true));
  scripted_login(rig, "login_success");
  MainScene& s = rig.boot();
  configure_store(s);
  ASSERT_TRUE(s.tap_service.mobile);
  wait_for_touches(rig);
  // The privacy dialog opens by itself, and the title waits behind it.
  ASSERT_EQ(get_text(s.modal, "action"), "privacy");
  EXPECT_EQ(get_text(s.modal, "title"), "隐私政策");
  EXPECT_EQ(get_text(s.modal, "message").find("##"), std::string::npos);
  EXPECT_EQ(get_text(s.modal, "message").find('<'), std::string::npos);
  // The title's clock stands still while the dialog is up: one second of frames leaves title_age
  // exactly equal, and the start control is not there to be hit.
  double age = s.title_flow.startup.title_age;
  rig.play(1.0);
  EXPECT_EQ(s.title_flow.startup.title_age, age);
  EXPECT_TRUE(s.find_hit("start") == nullptr);

  rig.bridge.on_call("hasPrivacyConsent", Value(true));
  s.title_flow.accept_game_privacy();
  EXPECT_FALSE(s.modal_open());
  rig.play(30, 0.5);
  EXPECT_TRUE(s.title_flow.privacy_auto_checked);
  EXPECT_FALSE(s.modal_open());  // at most once per run
  EXPECT_EQ(rig.bridge.calls_to("hasPrivacyConsent").size(), 1u + 0u);

  // No tick before the login.
  double before = test::play_seconds(s);
  EXPECT_EQ(s.screen, "title");
  const HitTarget* login = s.find_hit("tap_title_login");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->rect, TitleView::TAP_TITLE_LOGIN);
  ASSERT_NE(s.find_hit("tap_title_privacy"), nullptr);
  login->action();
  EXPECT_EQ(s.title_flow.tap_login_message, "正在登录 TapTap…");
  EXPECT_TRUE(s.tap_service.busy);
  auto sent = rig.bridge.calls_to("login");
  ASSERT_EQ(sent.size(), 1u);
  // The first two come from configure_store, and the last is the number of this first request, the
  // one login_event sends back.
  EXPECT_EQ(sent[0].args, (Value::array({"id", "token", 0, 1})));
  rig.runner->frame(0.1);  // the bridge answers on the frame loop
  EXPECT_TRUE(s.tap_service.authenticated);
  EXPECT_EQ(s.title_flow.tap_login_message, "");
  EXPECT_EQ(s.screen, "adventure");
  EXPECT_TRUE(s.title_flow.startup.entry_running());
  EXPECT_TRUE(s.title_flow.quest_day_clock_started);
  rig.play(3.2);
  EXPECT_GT(test::play_seconds(s), before);
}

TEST(Gate, LoginFailuresStayOnTheTitleWithTheirMessage) {
  struct Case {
    const char* name;
    bool bridge;
    bool configured;
    const char* kind;
    const char* open_id;
    const char* expected;
  };
  // Rows with a kind get a scripted answer whose message must reach the title; the unregistered
  // row expects the service's own text. The second row reports success but has no open_id, and
  // must end as a failure just like the first.
  const Case cases[] = {
      {"platform refusal", true, true, "login_failed", "", "用户取消"},
      {"success without an account", true, true, "login_success", "", "用户取消"},
      {"no plug-in", false, true, "", "", TapTapService::NOT_READY},
      {"no registration", true, false, "", "", TapTapService::INCOMPLETE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TitleRig rig;
    rig.android(true);
    rig.bridge.set_available(c.bridge);
    if (*c.kind) scripted_login(rig, c.kind, c.open_id, "用户取消");
    MainScene& s = rig.boot();
    if (c.configured) configure_store(s);
    // Without a plug-in there is no consent to find: accept it for the test.
    if (!c.bridge) s.modal = Value::object();
    wait_for_touches(rig);
    s.modal = Value::object();
    if (!c.bridge) {
      // The login button still asks for consent first; skip to the login.
      s.tap_service.login(false);
    } else {
      ASSERT_NE(s.find_hit("tap_title_login"), nullptr);
      s.find_hit("tap_title_login")->action();
    }
    rig.runner->frame(0.1);
    EXPECT_FALSE(s.tap_service.authenticated);
    EXPECT_FALSE(s.tap_service.busy);
    EXPECT_EQ(s.screen, "title");
    if (c.bridge) {
      EXPECT_EQ(s.title_flow.tap_login_message, c.expected);
    }
    double before = test::play_seconds(s);
    rig.play(1.0);
    EXPECT_EQ(test::play_seconds(s), before);
  }
}

TEST(Gate, RestrictedAccountSwitchesBeforeItCanLogIn) {
  TitleRig rig;
  rig.android(true);
  MainScene& s = rig.boot();
  configure_store(s);
  wait_for_touches(rig);
  // No login answer is scripted, so request 1 stays open and the event queued by hand arrives
  // while it is in flight.
  s.find_hit("tap_title_login")->action();
  // The platform's compliance check blocks the account while logging in.
  rig.bridge.queue_record(Value{{"kind", "compliance_blocked"}, {"request", 1}, {"message", "账号受限"}});
  rig.runner->frame(0.1);
  EXPECT_TRUE(s.tap_service.account_restricted);
  EXPECT_EQ(s.title_flow.tap_login_message, "账号受限");
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_NE(rig.canvas.find_text("切换账户"), nullptr);

  s.find_hit("tap_title_login")->action();
  EXPECT_EQ(s.title_flow.tap_login_message, "正在退出当前账号…");
  ASSERT_EQ(rig.bridge.calls_to("switchAccount").size(), 1u);
  EXPECT_EQ(rig.bridge.calls_to("switchAccount")[0].args, Value::array({1}));
  // Still one login: the restricted tap asked for a switch instead of trying the blocked account
  // again.
  EXPECT_EQ(rig.bridge.calls_to("login").size(), 1u);
  rig.bridge.queue_record(Value{{"kind", "account_switch"}, {"request", 1}, {"message", ""}});
  rig.runner->frame(0.1);
  EXPECT_FALSE(s.tap_service.account_restricted);
  EXPECT_EQ(s.screen, "title");
  // The next login is a new request.
  scripted_login(rig, "login_success");
  s.find_hit("tap_title_login")->action();
  // back() is the newest call. Its number went from 1 to 2, so a late event for request 1 can be
  // told from the answer to this one.
  EXPECT_EQ(get(rig.bridge.calls_to("login").back().args, 3), 2);
  rig.runner->frame(0.1);
  EXPECT_EQ(s.screen, "adventure");
}

TEST(Gate, ALoginLostInPlayResumesTheSameScreenAfterTheNextLogin) {
  for (const char* resumed : {"team", "adventure"}) {
    SCOPED_TRACE(resumed);
    TitleRig rig;
    rig.android(true);
    scripted_login(rig, "login_success");
    MainScene& s = rig.boot();
    configure_store(s);
    wait_for_touches(rig);
    s.find_hit("tap_title_login")->action();
    rig.runner->frame(0.1);
    rig.play(3.2);
    s.go(resumed);
    ASSERT_EQ(s.screen, resumed);

    // Request 1 is the login that already succeeded; its number stays valid for later events about
    // the account.
    rig.bridge.queue_record(Value{{"kind", "account_exited"}, {"request", 1}, {"message", "已退出"}});
    rig.runner->frame(0.1);
    EXPECT_EQ(s.screen, "title");
    EXPECT_EQ(s.title_flow.tap_resume_screen, resumed);
    // A player sent back from play does not sit through the intro, so there is no wait_for_touches
    // before the second login.
    EXPECT_FALSE(s.title_flow.startup.intro_running());
    EXPECT_TRUE(s.title_flow.startup.accepts_touch());  // at once
    EXPECT_EQ(s.title_flow.tap_login_message, "已退出");
    double before = test::play_seconds(s);
    rig.play(0.5);
    EXPECT_EQ(test::play_seconds(s), before);

    s.find_hit("tap_title_login")->action();
    rig.runner->frame(0.1);
    EXPECT_EQ(s.screen, resumed);
    // The camp entry plays again for adventure but not for team. std::string makes this compare
    // the text; two const char pointers would be compared by address.
    EXPECT_EQ(s.title_flow.startup.entry_running(), std::string(resumed) == "adventure");
    EXPECT_TRUE(s.title_flow.tap_resume_screen.empty());
  }
}

TEST(Gate, SavedScreenWaitsBehindTheTitleUntilLogin) {
  TitleRig rig;
  rig.android(true);
  rig.payload = Value::object();
  MainScene& s = rig.boot();
  // As if a running training had been resumed from the save.
  s.screen = "training";
  // Called by hand because the screen was set after boot. Title becomes the screen and training
  // moves to tap_resume_screen, where a later login finds it.
  s.title_flow.gate_startup_screen();
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(s.title_flow.tap_resume_screen, "training");
}

TEST(Gate, ReadOnlyModelOpensTheCloudDialogAfterLogin) {
  TitleRig rig;
  rig.android(true);
  rig.load_error = "存档校验失败，原文件已保留";
  scripted_login(rig, "login_success");
  MainScene& s = rig.boot();
  configure_store(s);
  ASSERT_TRUE(s.model->read_only);
  // One frame will do here: the action is called directly, so no touch has to pass the startup's
  // delay.
  rig.runner->frame(0.1);
  s.find_hit("tap_title_login")->action();
  rig.runner->frame(0.1);
  EXPECT_EQ(s.screen, "title");
  EXPECT_EQ(get_text(s.modal, "action"), "cloud_save");
  s.modal = Value::object();
  s.rebuild();
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_NE(rig.canvas.find_text("恢复云存档"), nullptr);
}

TEST(Gate, PrivacyPolicyTextConsentFailuresAndRefusal) {
  TitleRig rig;
  rig.android(true);
  MainScene& s = rig.boot();
  s.title_flow.open_privacy_policy();
  std::string body = get_text(s.modal, "message");
  EXPECT_FALSE(body.empty());
  EXPECT_EQ(body.find("##"), std::string::npos);
  EXPECT_NE(body.front(), '\n');

  // Consent that cannot be stored keeps the dialog.
  rig.bridge.on_call("acceptPrivacy", Value(false));
  s.title_flow.accept_game_privacy();
  rig.runner->frame(0.1);
  EXPECT_TRUE(s.modal_open());
  EXPECT_TRUE(test::toasted(s, "无法保存隐私选择，请重试。"));
  // Refusing a consent that cannot be revoked keeps the game; else it quits.
  rig.bridge.on_call("revokePrivacy", Value(false));
  s.title_flow.refuse_game_privacy();
  EXPECT_EQ(rig.quits, 0);
  // The revoke still answers false; just the consent query changes, from the given consent of
  // android(true) to none. That alone turns the second refusal into a quit, so quits goes from 0
  // to 1.
  rig.bridge.on_call("hasPrivacyConsent", Value(false));
  s.title_flow.refuse_game_privacy();
  EXPECT_EQ(rig.quits, 1);
}

TEST(Gate, MissingPolicyFileIsAToastNotADialog) {
  test::TempDir data;
  std::filesystem::copy(test::data_dir(), data.path(), std::filesystem::copy_options::recursive);
  std::filesystem::remove(data.path() / TitleFlow::PRIVACY_POLICY);
  TitleRig rig;
  rig.android(true);
  // The rig's files have to be swapped before boot, which builds the scene on them.
  rig.files = LocalFiles(data.str(), rig.user.str());
  MainScene& s = rig.boot();
  s.title_flow.open_privacy_policy();
  rig.runner->frame(0.1);
  EXPECT_FALSE(s.modal_open());
  EXPECT_TRUE(test::toasted(s, "隐私政策未加载，请重新安装游戏。"));
}

TEST(Gate, OddBridgeEventsAreDropped) {
  TapTapService service;
  ScriptedBridge bridge;
  service.attach(&bridge, true);
  service.config = Value{{"client_id", "id"}, {"client_token", "token"}};
  int results = 0;
  service.login_finished.connect([&](bool, const std::string&) { ++results; });
  service.login(false);
  service.login(false);  // a second login while one is in flight sends nothing
  EXPECT_EQ(bridge.calls_to("login").size(), 1u);
  // In order: empty text, broken JSON, an array instead of an object, a request number that is not
  // the open one (7 against 1), the right number as a string, a community event without a number,
  // and an unknown kind.
  for (const char* text : {"", "not json", "[1,2]", "{\"kind\":\"login_success\",\"request\":7,\"open_id\":\"x\"}",
                           "{\"kind\":\"login_success\",\"request\":\"1\",\"open_id\":\"x\"}",
                           "{\"kind\":\"community_opened\"}", "{\"kind\":\"mystery\",\"request\":1}"}) {
    bridge.queue_event(text);
  }
  bridge.poll();
  EXPECT_EQ(results, 0);
  EXPECT_TRUE(service.busy);
  EXPECT_FALSE(service.community_open);
  bridge.queue_record(Value{{"kind", "login_success"}, {"request", 1}, {"open_id", "x"}, {"name", "n"}});
  bridge.poll();
  EXPECT_EQ(results, 1);
  EXPECT_TRUE(service.authenticated);
  service.close();
  bridge.queue_record(Value{{"kind", "account_exited"}, {"request", 1}});
  bridge.poll();  // no longer listening
  // account_exited would end the login if it were heard, so a flag that is still true proves
  // close() stopped listening; it also shows that close() itself keeps the login state.
  EXPECT_TRUE(service.authenticated);
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// The board picker: a toast on desktop, the eight boards on a logged-in
// phone, and a row opens its board with the score sent first.
TEST(Gate, BoardPickerRefusesOnDesktopAndOpensTheChosenBoardOnAPhone) {
  {
    TitleRig rig;
    MainScene& s = rig.boot();
    test::enter_camp(s);
    s.title_flow.open_tap_leaderboard();
    EXPECT_FALSE(s.modal_open());
    rig.play(0.5);
    EXPECT_EQ(s.notices.toast, "排行榜仅在移动版开放。");
    EXPECT_TRUE(rig.bridge.calls().empty());
  }
  TitleRig rig;
  rig.android(true);
  scripted_login(rig, "login_success", "oid-1");
  MainScene& s = rig.boot();
  configure_store(s);
  // Here wealth gets an id of its own; the picker must still list every board, and tower can later
  // serve as the unconfigured case.
  s.tap_service.board_ids["wealth"] = "aaaaaaaaaaaaaaaaa4";
  wait_for_touches(rig);
  ASSERT_NE(s.find_hit("tap_title_login"), nullptr);
  s.find_hit("tap_title_login")->action();
  rig.runner->frame(0.1);
  ASSERT_TRUE(s.tap_service.ready());
  rig.play(3.2);  // the camp entry
  s.title_flow.open_tap_leaderboard();
  ASSERT_EQ(get_text(s.modal, "action"), "leaderboard_picker");
  rig.play(1.0);
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  for (const auto& board : TapProgress::BOARDS) EXPECT_NE(rig.canvas.find_text(board.name), nullptr) << board.key;
  ASSERT_NE(s.find_hit("modal_board_wealth"), nullptr);
  s.find_hit("modal_board_wealth")->action();
  EXPECT_FALSE(s.modal_open());
  ASSERT_EQ(rig.bridge.calls_to("openLeaderboard").size(), 1u);
  EXPECT_EQ(rig.bridge.calls_to("openLeaderboard")[0].args, Value::array({"aaaaaaaaaaaaaaaaa4"}));
  // An unconfigured board says so.
  s.title_flow.show_tap_leaderboard("tower");
  // The count is still the 1 from wealth, so the refusal happens before the bridge is called.
  EXPECT_EQ(rig.bridge.calls_to("openLeaderboard").size(), 1u);
  rig.play(0.5);
  EXPECT_EQ(s.notices.toast, "排行榜暂未配置。");
}

}  // namespace
}  // namespace tovel

namespace tovel {
namespace {

// The version label goes with the community button: never on desktop,
// on a logged-in phone's camp, dimmed over the achievement book.
TEST(Gate, VersionLabelShowsWithTheCommunityButton) {
  {
    TitleRig rig;
    MainScene& s = rig.boot();
    test::enter_camp(s);
    rig.play(0.5);
    EXPECT_FALSE(s.title_flow.version_visible);
    EXPECT_EQ(rig.canvas.find_text("v0.4.91"), nullptr);
  }
  TitleRig rig;
  rig.android(true);
  scripted_login(rig, "login_success", "oid-1");
  MainScene& s = rig.boot();
  configure_store(s);
  wait_for_touches(rig);
  s.find_hit("tap_title_login")->action();
  // These 3.5 s deliver the login answer and then outlast the camp entry, so no separate frame is
  // needed.
  rig.play(3.5);
  ASSERT_EQ(s.title_flow.tap_community_visible(), true);
  rig.canvas.clear_calls();
  rig.runner->frame(0.1);
  EXPECT_TRUE(s.title_flow.version_visible);
  EXPECT_NE(rig.canvas.find_text("v0.4.91"), nullptr);
  EXPECT_EQ(s.title_flow.version_brightness, 1.0);
}

}  // namespace
}  // namespace tovel
