#pragma once
// Deterministic metrics for tests: a CJK code point (U+2E80 and up) is
// `size` wide, any other size / 2; ascent 0.875 size, descent 0.125 size,
// line height = size. Slots do not differ.
#include "platform/Canvas.hpp"

namespace tovel {

class FixedFontMetrics final : public FontMetrics {
 public:
  double ascent(FontSlot, int size) override { return 0.875 * size; }
  double descent(FontSlot, int size) override { return 0.125 * size; }
  double line_height(FontSlot, int size) override { return size; }
  double text_width(FontSlot font, int size, std::string_view text) override;
};

}  // namespace tovel
