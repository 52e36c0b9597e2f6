#pragma once
// A save slot in a real temporary folder, and save files of every kind.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/Clock.hpp"
#include "base/Value.hpp"
#include "model/SaveStore.hpp"
#include "platform/Files.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

// The minimal payload, told apart by its gold.
Value tagged_payload(int tag);
std::string valid_file(int tag);
// A format-3 envelope around `payload_json` text with a matching checksum
// and the given Base64 text.
std::string envelope(const std::string& base64, const std::string& payload_json, int format = 3);
// The format-3 file of a payload after `edit` changed it; the checksum and
// both copies of the payload agree, so only the edit decides.
std::string file_of(Value payload);

inline const char* const DAMAGED = "{\"format\":3,\"checksum\":\"x\"}";
inline const char* const NEWER_FORMAT = "{\"format\":4}";

using Listing = std::map<std::string, std::string>;

struct Slot {
  explicit Slot(Files* files = nullptr);
  std::string main() const { return store->path(); }
  std::string bak() const { return store->path() + ".bak"; }
  std::string tmp() const { return store->path() + ".tmp"; }
  std::string folder() const { return dir.str() + "/saves"; }
  void put(const std::string& path, const std::string& bytes);
  // Writes the slot's main, backup and temporary files; one not given
  // stays absent.
  void place(const std::optional<std::string>& main_file, const std::optional<std::string>& bak_file = {},
             const std::optional<std::string>& tmp_file = {});
  // Every file of the slot's folder: name -> content.
  Listing listing();

  TempDir dir;
  LocalFiles local;
  FakeClock clock;
  std::unique_ptr<SaveStore> store;
};

}  // namespace tovel::test
