#pragma once
// Cloud backup of the save slot. It needs the store login, which the
// desktop build does not have, so here it only counts local saves.
#include <cstdint>

namespace tovel {

class CloudSave {
 public:
  int64_t local_saves = 0;
  bool attached = false;

  void attach() { attached = true; }
  void local_saved() { ++local_saves; }
  void tick() {}
  void flush_checkpoint() {}
  void dismiss() {}
};

}  // namespace tovel
