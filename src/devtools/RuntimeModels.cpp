// The runtime runs' persistence checks: a model opened from the run's slot
// with loading on and offline progress off, and the scene's switch to it.
#include "devtools/SelfTestHarness.hpp"
#include "model/SaveStore.hpp"
#include "platform/Files.hpp"
#include "shell/MainScene.hpp"
#include "world/World.hpp"

namespace tovel {

// A null result means the data or the check data could not be loaded, or the open gave nothing. A
// model can also come back together with a text in error, so callers test the pointer. The rules
// are read from tables before it is moved into World::open.
std::unique_ptr<RuntimeState> SelfTestHarness::open_saved_model(std::string* error) {
  Files& files = *scene_.services().files;
  DataTables tables;
  std::string why;
  if (!World::load_data(files, tables, &why)) {
    if (error) *error = why;
    return nullptr;
  }
  SaveCheckData check;
  JsonFileError failure;
  if (!load_check_data(files, tables.rules(), check, &failure)) {
    if (error) *error = failure.path + ": " + failure.reason;
    return nullptr;
  }
  ModelOptions options;
  options.load_existing = true;
  options.process_offline = false;
  auto store = std::make_unique<SaveStore>(files, *scene_.services().clock, scene_.dev_runs.model_slot, check);
  auto made = World::open(std::move(tables), std::move(store), *scene_.services().clock, files, options);
  if (made && !made->last_error.empty() && error) *error = made->last_error;
  return made;
}

// The old model is destroyed here, so raw pointers to it dangle afterwards. Its changed connection
// goes with it and is made again on the new one. A null next keeps the current model.
void MainScene::swap_model(std::unique_ptr<RuntimeState> next) {
  if (!next) return;
  model = std::move(next);
  model->quest_day_ready = true;
  model->changed.connect([this] {
    if (batching_changes_) {
      rebuild_due_ = true;
      return;
    }
    rebuild();
    invalidate_ui();
  });
  rebuild();
  invalidate_ui();
}

}  // namespace tovel
