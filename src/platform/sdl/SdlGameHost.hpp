#pragma once
// Everything a game run needs from SDL, behind our own interfaces: the
// window (or an offscreen frame on the software renderer), its canvas, the
// image textures, the display facts and the input queue.
#include <memory>
#include <string>

#include "platform/Canvas.hpp"
#include "platform/Display.hpp"
#include "platform/InputEvent.hpp"

namespace tovel {

class SdlCanvas;
class SdlFontMetrics;
class SdlInput;
class SdlTextures;
class SdlWindow;

class SdlGameHost {
 public:
  struct Options {
    std::string data_dir;    // holds fonts.json
    std::string assets_dir;  // holds images/ and fonts/
    std::string title = "Tovel";
    int width = 375;  // window size, or the offscreen frame's pixels
    int height = 667;
    bool offscreen = false;
  };

  // nullptr with a message when SDL, the font or the window fails.
  static std::unique_ptr<SdlGameHost> open(const Options& options, std::string* error = nullptr);
  ~SdlGameHost();
  SdlGameHost(const SdlGameHost&) = delete;
  SdlGameHost& operator=(const SdlGameHost&) = delete;

  Canvas& canvas();
  Textures& textures();
  Display& display();
  InputQueue& input() { return queue_; }
  // Moves pending window events into the input queue.
  void pump();
  // Shows the frame (window) or keeps it (offscreen).
  void present();
  // Waits at most this long for an event (frame pacing).
  void wait(double seconds);
  bool save_png(const std::string& path, std::string* error = nullptr);
  // When data/fonts.json was missing ("missing") or unusable (why): the host
  // opened on the fallback font so the game can show its stop message.
  const std::string& font_settings_fault() const { return font_settings_fault_; }

 private:
  SdlGameHost() = default;

  Options options_;
  std::unique_ptr<SdlFontMetrics> fonts_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlCanvas> canvas_;
  std::unique_ptr<SdlTextures> textures_;
  std::unique_ptr<Display> display_;
  std::unique_ptr<SdlInput> sdl_input_;
  InputQueue queue_;
  std::string font_settings_fault_;
};

}  // namespace tovel
