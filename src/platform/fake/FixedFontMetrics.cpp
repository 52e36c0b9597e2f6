/*
 * Sums a width per decoded code point, not per byte; odd sizes keep their half.
 */
#include "platform/fake/FixedFontMetrics.hpp"

#include "base/Utf8.hpp"

namespace tovel {

double FixedFontMetrics::text_width(FontSlot, int size, std::string_view text) {
  double w = 0;
  for (char32_t cp : utf8::decode(text)) w += cp >= 0x2E80 ? size : size / 2.0;
  return w;
}

}  // namespace tovel
