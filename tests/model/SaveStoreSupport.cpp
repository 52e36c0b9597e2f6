/*
 * Builds save payloads and files for the tests, and the temporary folder they are used in.
 * valid_file goes through the store's own encoder, while file_of and envelope assemble the same
 * layout by hand.
 */
#include "model/SaveStoreSupport.hpp"

#include <filesystem>

#include "base/Base64.hpp"
#include "base/Json.hpp"
#include "base/Sha256.hpp"
#include "model/SaveFixtures.hpp"

namespace tovel::test {

Value tagged_payload(int tag) {
  Value p = minimal_payload();
  // Stored as a real number, so tag 5 appears as 5.0 in the readable copy.
  p["gold"] = static_cast<double>(tag);
  return p;
}

std::string valid_file(int tag) { return SaveStore::envelope_text(tagged_payload(tag)); }

std::string envelope(const std::string& base64, const std::string& payload_json, int format) {
  Value e = Value::object();
  // The checksum covers the Base64 text, a line break and the readable copy, but not the format
  // number.
  e["checksum"] = sha256_hex(base64 + "\n" + payload_json);
  e["format"] = format;
  e["payload_base64"] = base64;
  e["payload_json"] = payload_json;
  return *json::canonical_text(e);
}

std::string file_of(Value payload) {
  // Written without the store's own checks, so invalid payloads can be made.
  auto text = json::canonical_text(payload);
  std::vector<uint8_t> cbor = Value::to_cbor(payload);
  std::string bytes(cbor.begin(), cbor.end());
  return envelope(base64::encode(bytes), text ? *text : std::string());
}

// Members are built in declaration order, so dir exists before local and the store use its path.
Slot::Slot(Files* files) : local("/nonexistent-data", dir.str()), clock(1767225600, 480) {
  // These microseconds become the "-1234" in names of files kept aside.
  clock.advance_us(1234);
  store = std::make_unique<SaveStore>(files ? *files : local, clock, dir.str() + "/saves/tovel_v1.json",
                                      check_data());
}

void Slot::put(const std::string& path, const std::string& bytes) { write_text(path, bytes); }

void Slot::place(const std::optional<std::string>& main_file, const std::optional<std::string>& bak_file,
                 const std::optional<std::string>& tmp_file) {
  if (main_file) put(main(), *main_file);
  if (bak_file) put(bak(), *bak_file);
  if (tmp_file) put(tmp(), *tmp_file);
}

Listing Slot::listing() {
  Listing out;
  for (const auto& entry : std::filesystem::directory_iterator(folder()))
    out[entry.path().filename().string()] = read_text(entry.path().string());
  return out;
}

}  // namespace tovel::test
