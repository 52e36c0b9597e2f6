/*
 * Places and fits single lines of text using measured widths. Drawing trusts the widths the caller
 * put in the spans, while fitting measures again after each change.
 */
#include "platform/TextLayout.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Utf8.hpp"

namespace tovel::TextFormat {

namespace {
const char* const ELLIPSIS = "…";
}  // namespace

void draw_centered_spans(Canvas& canvas, FontSlot font, Vec2 position, double width, int size,
                         std::span<const Span> spans) {
  // Runs of 30 and 50 in a width of 100 start at x 10 and 40. Only the drawn x is rounded, so
  // rounding errors do not add up along the line.
  double total = 0;
  for (const Span& s : spans) total += s.width;
  double x = position.x + (width - total) / 2.0;
  for (const Span& s : spans) {
    canvas.draw_text(font, size, Vec2{std::round(x), position.y}, s.text, s.color);
    x += s.width;
  }
}

LineFit layout(FontMetrics& metrics, FontSlot font, std::string_view text, int size, double width, int minimum) {
  LineFit fit;
  fit.full = std::string(text);
  int current = size;
  // Text asked for at 14 with a minimum of 18 stays at 14 instead of growing.
  int floor_size = std::min(minimum, size);
  double measured = metrics.text_width(font, current, text);
  while (current > floor_size && measured > width) {
    --current;
    measured = metrics.text_width(font, current, text);
  }
  fit.size = current;
  fit.text = fit.full;
  if (measured > width) {
    // Cut whole code points from the end until the rest and "…" fit.
    std::vector<size_t> starts = utf8::boundaries(text);
    size_t keep = starts.size() - 1;
    std::string candidate = fit.full + ELLIPSIS;
    measured = metrics.text_width(font, current, candidate);
    // Stops at keep 0 even if the result is still too wide, so `width` in the fit can exceed the
    // width asked for.
    while (keep > 0 && measured > width) {
      --keep;
      candidate = std::string(text.substr(0, starts[keep])) + ELLIPSIS;
      measured = metrics.text_width(font, current, candidate);
    }
    fit.text = candidate;
  }
  fit.elided = fit.text != fit.full;
  fit.width = measured;
  return fit;
}

}  // namespace tovel::TextFormat
