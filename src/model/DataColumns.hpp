#pragma once
// Named cells of the member raw record and named columns of the tables the
// rules read most. Raw cells count from 0 (direct indexing); table columns
// count from 1, as DataTables::cell reads them.
#include <cstdint>

namespace tovel {

// Cells of a member's (or guest's) raw record.
namespace member_cell {
inline constexpr int64_t NAME = 0;
inline constexpr int64_t UID = 1;
inline constexpr int64_t ROLE = 2;  // job row, or teacher row for kind 2
inline constexpr int64_t LEVEL = 3;
inline constexpr int64_t KIND = 5;  // 1 hero, 2 teacher
inline constexpr int64_t IQ = 6;
inline constexpr int64_t COURAGE = 7;
inline constexpr int64_t MAX_LEVEL = 9;
inline constexpr int64_t GROWTH = 10;
inline constexpr int64_t ATTACK = 11;
inline constexpr int64_t HP = 12;
inline constexpr int64_t FIXED_IDENTITY = 43;  // above 200: a notable guest
inline constexpr int64_t OLD_PORTRAIT = 44;    // records shorter than 81 cells
inline constexpr int64_t PORTRAIT = 77;
inline constexpr int64_t FULL_SIZE = 81;
}  // namespace member_cell

// Columns of "3_道具配置表_Table".
namespace item_column {
inline constexpr int64_t NAME = 1;
inline constexpr int64_t DESCRIPTION = 5;
inline constexpr int64_t SLOT = 7;  // 11 and up: an equipment slot
inline constexpr int64_t ICON = 8;
inline constexpr int64_t RANK = 24;
}  // namespace item_column

// Cells of an item's raw record (a warehouse row).
namespace item_cell {
inline constexpr int64_t ROW = 0;  // item table row
inline constexpr int64_t DURABILITY = 1;
inline constexpr int64_t ATTACK = 2;
inline constexpr int64_t COUNT = 14;
}  // namespace item_cell

// Columns of "3_酒吧商品配置表_Table".
namespace drink_column {
inline constexpr int64_t QUANTITY = 4;
inline constexpr int64_t PRICE = 9;
inline constexpr int64_t SALE_VALUE = 15;
}  // namespace drink_column

}  // namespace tovel
