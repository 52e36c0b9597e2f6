/*
 * Turns a row of the item table into a descriptor that says which actions the item allows and
 * which handler serves them. The type in column 7 picks the branch, and column 29 above 0 marks a
 * material that may also be mixed. Rows out of range, counters and unknown types leave early with
 * no actions, so they cannot even be sold.
 */
#include "heroes/ItemCatalog.hpp"

#include "model/RuntimeState.hpp"

namespace tovel::ItemCatalog {

const std::map<int64_t, std::string> TYPES = {
    {1, "一次性秘典"},   {2, "勇者培养"},     {3, "教官培养"},     {4, "随机资源"},       {5, "许可证变更"},
    {6, "酒馆扩建"},     {7, "照明设备"},     {8, "仓库扩容"},     {9, "灯光解锁"},       {10, "招募刷新"},
    {11, "武器"},        {12, "头部"},        {13, "衣服"},        {14, "鞋子"},          {15, "手套"},
    {16, "裤子"},        {17, "饰品"},        {18, "携带道具"},    {19, "固定资源或功能"}, {20, "晶石分析装置"},
    {21, "唱片"},        {22, "探险经验"},    {23, "唱片机"},      {24, "混合器"},        {25, "材料"},
    {98, "高级符文石"},  {99, "普通符文石"}};

namespace {
const char* const ITEMS = "3_道具配置表_Table";
constexpr int64_t GOLD_DATA_ROW = 7;
}  // namespace

Value entry(const RuntimeState& m, int64_t row) {
  const int64_t rows = static_cast<int64_t>(m.table(ITEMS).size());
  // Rows count from 1. This descriptor has just these five keys, so check `enabled` or `kind`
  // before reading type, slot or handler.
  if (row < 1 || row > rows)
    return Value{{"row", row}, {"enabled", false}, {"kind", "invalid"}, {"reason", "无效物品行"}, {"actions", Value::array()}};
  const int64_t type = to_int(m.number(ITEMS, row, 7));
  const bool material = m.number(ITEMS, row, 29) > 0;
  auto known = TYPES.find(type);
  Value e{{"row", row},
          {"type", type},
          {"name", as_text(m.cell(ITEMS, row, 1))},
          {"kind", known != TYPES.end() ? known->second : std::string("unknown")},
          {"enabled", known != TYPES.end()},
          {"material", material},
          {"actions", Value::array()},
          {"slot", -1},
          {"target", "none"},
          {"handler", ""},
          {"reason", ""}};
  // Type 0 is absent from TYPES, so it must be caught before the unknown-type test, which would
  // give it the wrong kind and reason.
  if (type == 0) {
    e["enabled"] = false;
    e["kind"] = "counter";
    e["reason"] = "金币、经验和徽章是结算计数行，不生成可穿物品";
    return e;
  }
  if (known == TYPES.end()) {
    e["reason"] = "未识别的类型，不消耗物品";
    return e;
  }
  // The reference stays in use while `e` is written below. Those writes go to keys made above; the
  // one new key, acquisition, is added after the last push.
  Value& actions = e["actions"];
  actions.push_back("sell");
  if (material) actions.push_back("mix");
  if (type >= 11 && type <= 18) {
    // Types 11..18 become slots 0..7, so a type 14 item goes to slot 3.
    e["slot"] = type - 11;
    e["target"] = "warrior";
    e["handler"] = "Gear.equip";
    actions.push_back("equip");
  } else if (type == 25) {
    if (material) {
      e["kind"] = "material";
      e["handler"] = "Gear.put";
      e["reason"] = "混合配方材料，不能直接使用";
    } else {
      e["kind"] = "junk";
      e["handler"] = "Gear.sell";
      e["reason"] = "旧纸杂物：不能穿戴、使用或混合，可出售";
    }
  } else {
    actions.push_back("use");
    e["handler"] = "Gear.use";
    if (type == 2) e["target"] = "warrior";
    if (type == 3) e["target"] = "teacher";
    if (type == 19 && to_int(m.number(ITEMS, row, 28)) == GOLD_DATA_ROW)
      e["acquisition"] = "gameplay_only_no_gold_shop";
  }
  return e;
}

}  // namespace tovel::ItemCatalog
