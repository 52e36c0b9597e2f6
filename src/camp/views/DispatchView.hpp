#pragma once
// The letters book (one mail a page: the offline report, loot mails and
// letters from the front) and the frontline roster under it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Value.hpp"
#include "platform/Geometry.hpp"
#include "shell/FeatureView.hpp"

namespace tovel {

class RuntimeState;

class DispatchView final : public FeatureView {
 public:
  static constexpr Rect MAIL_CLOSE{144.5, 910.5, 206, 55};
  static constexpr Rect MAIL_CLAIM{399.5, 910.5, 206, 55};
  static constexpr Rect OFFLINE_DETAILS{434, 532, 171, 38};
  static constexpr int MAIL_TEXT_SIZE = 28;
  static constexpr int MAIL_ERROR_TEXT_SIZE = 26;
  static constexpr int ROSTER_ROWS = 6;

  // One page of the book: the offline report, or a stored letter.
  struct MailRow {
    bool offline = false;
    const Value* letter = nullptr;
  };

  DispatchView() : FeatureView("DispatchView") {}
  void paint() override;
  bool bind_panel() override;

  // ---- the letters book ----
  static std::vector<MailRow> mail_book_rows(const MainScene& s);
  // The row shown: the scene's page clamped to the rows.
  static std::optional<MailRow> current_mail(const MainScene& s);
  static bool mail_has_reward(const MainScene& s, const MailRow& row);
  void open_letters();
  void return_from_letters();
  void move_mail_page(int64_t delta);
  void claim_loot_mail(int64_t id);
  void claim_offline_mail();
  void claim_mail_book();
  void close_mail();
  Rect close_mail_rect(bool reward) const;
  void mark_letter_read();
  // The loot mail's expiry on the device's clock, "YYYY-MM-DD HH:MM".
  static std::string local_expiry(int64_t expires_at, int offset_minutes);
  int64_t displayed_letter = 0;
  // The shown letter's read mark goes out after the frame that showed it.
  bool read_pending = false;

  // ---- dialogs (DispatchDialogs.cpp) ----
  // The frontline dispatch of the shown warrior, and its confirm.
  void dispatch_dialog();
  void confirm_dispatch(int64_t uid);
  // The offline report window and its claim.
  void offline_dialog();
  void confirm_offline_rewards();

  // ---- the camp's mailbox ----
  static constexpr double MAILBOX_FLOOR = -499;
  // Scrolls at 1.5 times the camera; held at the safe edge when `hold`.
  static double mailbox_x(double camera, double safe_left, bool hold);
  // Two hops in the first 0.8 s of every 3.6 s, once it has waited 3 s.
  static double mailbox_hop(double age);
  // Offline mail waits or some letter has arrived; stops at the first found.
  static bool mailbox_ready(const RuntimeState& m);
  bool mailbox_visible() const;
  bool mailbox_interactive() const;
  Rect mailbox_rect() const;
  Rect mailbox_hit_rect() const;
  void advance_mailbox(double delta);
  void bind_mailbox();
  void draw_mailbox();

  // ---- the roster ----
  void open_frontline();
  void frontline_dialog(int64_t uid);
  static int64_t roster_last_page(const MainScene& s);
  Rect frontline_return_rect() const;

  // ---- the offline report window ----
  void draw_offline_rewards();
  // The window's status line: the error, a deferred expedition, waiting
  // items or the sales, in that order; "" for none.
  static std::string offline_status(const MainScene& s);

 private:
  void draw_mail_book();
  void draw_mail_content();
  void draw_offline_letter();
  void draw_loot_letter(const Value& letter);
  void draw_plain_letter(const Value& letter);
  void draw_letter_items(const Value& items, double y);
  void mail_text(const std::string& value, double y, Color color, int size = MAIL_TEXT_SIZE);
  void draw_frontline(int64_t page);
  void remember_return();
  bool claim_refused();
};

}  // namespace tovel
