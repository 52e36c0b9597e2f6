#pragma once
// The named text and line colours every screen paints with.
#include "platform/Geometry.hpp"

namespace tovel::palette {

inline constexpr Color DIM{0.352941f, 0.321569f, 0.266667f, 1};
inline constexpr Color INK{0.603922f, 0.54902f, 0.458824f, 1};
inline constexpr Color BRIGHT{0.76f, 0.7f, 0.58f, 1};
inline constexpr Color GOLD{0.9f, 0.7f, 0.3f, 1};
inline constexpr Color MATERIAL_UPGRADE_INK{0.169f, 0.555f, 0.212f, 1};
inline constexpr Color BATTLE_BRIGHT{0.694f, 0.627f, 0.525f, 1};
// Battle and training speech share one amber.
inline constexpr Color BATTLE_SPEECH{1.0f, 0.729412f, 0.0f, 1};
inline constexpr Color TRAINING_SPEECH = BATTLE_SPEECH;

}  // namespace tovel::palette
