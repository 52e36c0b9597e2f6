// The layout helpers against the game's real pixel font.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/TextFormat.hpp"
#include "platform/TextLayout.hpp"
#include "platform/fake/RecordingCanvas.hpp"
#include "platform/sdl/SdlFonts.hpp"
#include "support/TestPaths.hpp"

namespace tovel {
namespace {

// Each test gets its own metrics object, built from the font settings in the data folder and the
// font files in the assets folder.
class PixelFont : public ::testing::Test {
 protected:
  void SetUp() override {
    FontFiles files;
    std::string error;
    ASSERT_TRUE(load_font_settings(test::data_dir().string(), (test::assets_dir() / "fonts").string(), files, error))
        << error;
    metrics_ = std::make_unique<SdlFontMetrics>(files);
    // A width above zero for real Chinese text shows that the font answers. Without it the tests
    // could compare zero widths with each other and still pass.
    ASSERT_GT(metrics_->text_width(FontSlot::Ui, 16, "酒馆"), 0) << metrics_->last_error();
  }
  std::unique_ptr<SdlFontMetrics> metrics_;
};

TEST_F(PixelFont, LayoutFitsAndCuts) {
  SdlFontMetrics& m = *metrics_;
  const std::string text = "欢迎光临冒险者酒馆，今晚的麦芽啤酒半价";
  for (double width : {800.0, 400.0, 250.0, 120.0, 10.0}) {
    SCOPED_TRACE(width);
    auto fit = TextFormat::layout(m, FontSlot::Ui, text, 32, width);
    EXPECT_DOUBLE_EQ(fit.width, m.text_width(FontSlot::Ui, fit.size, fit.text));
    EXPECT_GE(fit.size, 18);
    EXPECT_LE(fit.size, 32);
    if (!fit.elided) {
      EXPECT_EQ(fit.text, text);
      EXPECT_LE(fit.width, width);
      // The largest size that fits was taken.
      if (fit.size < 32) {
        // At 32, the size asked for, there is no larger size to try, so this check runs only for a
        // shrunk text.
        EXPECT_GT(m.text_width(FontSlot::Ui, fit.size + 1, text), width);
      }
    } else {
      EXPECT_EQ(fit.size, 18);
      EXPECT_GT(m.text_width(FontSlot::Ui, 18, text), width);
      ASSERT_GE(fit.text.size(), 3u);
      // The ellipsis takes three bytes in UTF-8, so the last three bytes are the mark and the rest
      // is what was kept of the text.
      EXPECT_EQ(fit.text.substr(fit.text.size() - 3), "…");
      std::string kept = fit.text.substr(0, fit.text.size() - 3);
      // Searching backwards from position 0 can match only at the start, so this proves that the
      // kept part is a prefix of the text.
      EXPECT_EQ(text.rfind(kept, 0), 0u);
      // With nothing kept the ellipsis stands alone and may itself be wider than the limit, as at
      // width 10.
      if (!kept.empty()) {
        EXPECT_LE(fit.width, width);
      }
      // One more code point would not have fitted.
      std::string longer = text.substr(0, kept.size() + 3) + "…";
      // Each character of this text, the full-width comma included, is three bytes long, so three
      // more bytes add exactly one whole code point.
      EXPECT_GT(m.text_width(FontSlot::Ui, 18, longer), width);
    }
  }
  EXPECT_FALSE(TextFormat::layout(m, FontSlot::Ui, text, 32, 800).elided);
  EXPECT_EQ(TextFormat::layout(m, FontSlot::Ui, text, 32, 10).text, "…");
}

TEST_F(PixelFont, CentredSpansWithMeasuredWidths) {
  SdlFontMetrics& m = *metrics_;
  RecordingCanvas canvas;
  std::vector<TextFormat::Span> spans;
  for (const char* part : {"售价", " 120", "/分"})
    spans.push_back({part, m.text_width(FontSlot::Ui, 24, part), WHITE});
  double total = spans[0].width + spans[1].width + spans[2].width;
  TextFormat::draw_centered_spans(canvas, FontSlot::Ui, {100, 500}, 300, 24, spans);
  auto texts = canvas.of(CanvasOp::Text);
  ASSERT_EQ(texts.size(), 3u);
  // The free space is halved: spans of 120 in all would start at 100 + (300 - 120) / 2 = 190.
  double x = 100 + (300 - total) / 2;
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i].text, spans[i].text);
    // Only the drawn position is rounded. The running x keeps its fraction, so rounding errors do
    // not add up from span to span.
    EXPECT_EQ(texts[i].points.at(0).x, std::round(x));
    EXPECT_EQ(texts[i].points.at(0).y, 500);
    x += spans[i].width;
  }
}

}  // namespace
}  // namespace tovel
