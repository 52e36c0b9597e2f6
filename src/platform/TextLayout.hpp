#pragma once
// Two one-line layout helpers for drawing code over the canvas interface:
// coloured runs centred in a width, and one line fitted to a width by
// shrinking, then cutting with "…".
#include <span>
#include <string>
#include <string_view>

#include "platform/Canvas.hpp"

namespace tovel::TextFormat {

// A coloured run of one line; its width is given by the caller.
struct Span {
  std::string text;
  double width = 0;
  Color color = WHITE;
  bool operator==(const Span&) const = default;
};

// Draws the spans side by side, the whole run centred in `width`, each at
// a whole-pixel x; `position.y` is the baseline.
void draw_centered_spans(Canvas& canvas, FontSlot font, Vec2 position, double width, int size,
                         std::span<const Span> spans);

// How one line fits a width: the size it is drawn at (shrunk down to the
// smaller of `minimum` and `size`), then cut with "…" when still too wide.
struct LineFit {
  std::string text;  // what to draw
  int size = 0;      // at this size
  std::string full;  // the text as given
  bool elided = false;
  double width = 0;  // measured width of `text` at `size`
};

LineFit layout(FontMetrics& metrics, FontSlot font, std::string_view text, int size, double width,
               int minimum = 18);

}  // namespace tovel::TextFormat
