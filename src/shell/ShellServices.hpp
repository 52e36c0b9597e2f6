#pragma once
// What the platform hands the main scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/SaveValidation.hpp"

namespace tovel {

class AudioDevice;
class BackDispatch;
class Canvas;
class Clock;
class Display;
class Files;
class HttpClient;
class SaveBackend;
class StoreBridge;
class Textures;

// What the platform hands the scene. Everything is borrowed and outlives it.
struct ShellServices {
  Canvas* canvas = nullptr;  // the frame's drawing target
  Textures* textures = nullptr;
  Display* display = nullptr;
  Files* files = nullptr;
  Clock* clock = nullptr;
  StoreBridge* bridge = nullptr;  // none on desktop
  BackDispatch* back_dispatch = nullptr;  // Android's back dispatcher; none on desktop
  // HTTPS for the trusted day clock (the scene polls it each frame) and the
  // page it asks; no client or an empty endpoint means the device clock.
  HttpClient* http = nullptr;
  std::string quest_time_endpoint;
  // Sound output; the scene runs silent on a device of its own when unset.
  AudioDevice* audio = nullptr;
  std::string assets_dir;  // holds audio/; the build's assets folder when empty
  // Builds the save slot's backend; the on-disk store when unset. `check`
  // is what the save check reads of the game data; a substitute must run it.
  std::function<std::unique_ptr<SaveBackend>(Files&, const Clock&, const std::string& slot_path,
                                             const SaveCheckData& check)>
      make_save_backend;
  // Ends the application with an exit code.
  std::function<void(int)> quit;
  // Command-line user arguments and whether the game runs in the editor;
  // outside the editor the arguments are ignored.
  std::vector<std::string> arguments;
  bool in_editor = false;
  // The project's version setting, shown as "v" + version.
  std::string version;
  // Views paint into layers of their own (repainted only when they change)
  // or straight onto the frame after the stage.
  bool layered = true;
  // Development runs: saves the last drawn frame as a PNG file; the folder
  // their screenshots and reports go to (beside the data folder when empty).
  std::function<bool(const std::string& path, std::string* error)> save_screen;
  std::string qa_dir;
  // A data file the host could not use (the font settings): the game stops
  // in order naming it, drawn with the fallback font. Reason "missing" or
  // what is wrong with the file; empty file name when all is well.
  std::string data_fault_file;
  std::string data_fault_reason;
};

}  // namespace tovel
