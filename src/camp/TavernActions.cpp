/*
 * Carries out two tavern commands on one plan: the refusals come before the snapshot, so a refused
 * call leaves gold, level and party as they were. Only then is the model changed and committed,
 * with the snapshot as the state before.
 */
#include "camp/TavernActions.hpp"

#include <string>

#include "camp/TavernEconomy.hpp"
#include "heroes/Growth.hpp"
#include "heroes/Progression.hpp"
#include "model/RuntimeState.hpp"

namespace tovel::TavernActions {

namespace {
const char* const TAVERN_TABLE = "3_酒吧等级配置表_Table";
const char* const LICENCE_TABLE = "4_难度等级配置表_Table";
}  // namespace

bool expand(RuntimeState& m) {
  // With a table of 5 rows, level 4 may still rise to 5, and level 5 is refused.
  if (m.tavern_level >= static_cast<int64_t>(m.table(TAVERN_TABLE).size())) return m.fail("酒馆已经达到最高等级");
  const int64_t required = TavernEconomy::expansion_license(m);
  if (Progression::difficulty(m) < required) {
    return m.fail("扩建需要 " + as_text(m.cell(LICENCE_TABLE, required, 1)) + " 冒险许可证");
  }
  const int64_t price = m.tavern_value(3);
  if (m.gold < static_cast<double>(price)) return m.fail("金币不足");
  Value before = m.snapshot();
  m.gold -= static_cast<double>(price);
  m.tavern_level += 1;
  // The level has been raised by now, so the event reports the level reached.
  return m.commit(before, "expand", {{"level", m.tavern_level}, {"price", price}});
}

bool dismiss_staff(RuntimeState& m, int64_t uid) {
  if (m.run_active() || m.training_running()) return m.fail("请先结束战斗或训练");
  const Value member = m.member_by_uid(uid);
  if (member.empty() || get_int(member, "kind") != 2) return m.fail("请选择需要辞退的教官；勇者离队请使用派遣");
  Value before = m.snapshot();
  Growth::remove_member(m, uid);
  return m.commit(before, "staff_dismiss", {{"uid", uid}, {"name", get(member, "name")}, {"gold_returned", 0}});
}

}  // namespace tovel::TavernActions
