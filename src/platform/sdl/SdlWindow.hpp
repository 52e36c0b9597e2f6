#pragma once
// The game window and its renderer. Prefers an accelerated renderer and
// falls back to the software one (the dummy video driver has only that).
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace tovel {

class SdlWindow {
 public:
  // nullptr with a message when SDL cannot open a window.
  static std::unique_ptr<SdlWindow> open(const std::string& title, int width, int height,
                                         std::string* error = nullptr);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* window() const { return window_; }
  SDL_Renderer* renderer() const { return renderer_; }

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}
  SDL_Window* window_;
  SDL_Renderer* renderer_;
};

}  // namespace tovel
