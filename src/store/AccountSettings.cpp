/*
 * Keeps all accounts' settings in memory as an object of sections and rewrites the file on each
 * set. load fills the sections and bind picks the one that get and set work on; the two are
 * independent, so an account can be bound again without reading the file anew. encode and decode
 * turn the sections into text and back.
 */
#include "store/AccountSettings.hpp"

#include <sstream>

#include "base/Json.hpp"
#include "base/Sha256.hpp"
#include "platform/Files.hpp"

namespace tovel {

std::string AccountSettings::section_of(const std::string& open_id) { return sha256_hex(open_id); }

std::string AccountSettings::path() const { return files_ ? files_->user_path(name_) : std::string(); }

void AccountSettings::load() {
  sections_ = Value::object();
  if (!files_) return;
  if (auto text = files_->read(path())) sections_ = decode(*text);
}

void AccountSettings::bind(const std::string& open_id) { section_ = open_id.empty() ? "" : section_of(open_id); }

Value AccountSettings::get(const std::string& key, const Value& fallback) const {
  if (section_.empty()) return fallback;
  const Value* v = find(get_object(sections_, section_), key);
  return v ? *v : fallback;
}

bool AccountSettings::set(const Value& values) {
  if (section_.empty() || !values.is_object()) return false;
  // The full copy lets a failed save also undo a section that was created just below.
  const Value before = sections_;
  Value& section = sections_[section_];
  if (!section.is_object()) section = Value::object();
  for (const auto& [key, value] : values.items()) section[key] = value;
  if (save()) return true;
  sections_ = before;
  return false;
}

bool AccountSettings::save() {
  if (!files_) return false;
  const std::string target = path(), temp = target + ".tmp";
  if (!files_->write(temp, encode(sections_))) return false;
  // The target is replaced only after the temporary file was written in full, so a failed write
  // leaves the old settings in place.
  if (files_->rename(temp, target)) return true;
  files_->remove(temp);
  return false;
}

std::string AccountSettings::encode(const Value& sections) {
  std::string out;
  for (const auto& [name, section] : sections.items()) {
    if (!section.is_object()) continue;
    out += "[" + name + "]\n";
    for (const auto& [key, value] : section.items()) {
      // A value that has no JSON text is left out of the file, though it stays in memory until the
      // next load.
      if (auto text = json::compact_text(value)) out += key + "=" + *text + "\n";
    }
  }
  return out;
}

Value AccountSettings::decode(const std::string& text) {
  Value out = Value::object();
  std::istringstream in(text);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      // A section name that occurs twice adds to the same section, and a repeated key takes the
      // later value.
      if (!out.contains(current)) out[current] = Value::object();
      continue;
    }
    // Splitting at the first '=' keeps later ones in the value: note="a=b" gives the key note and
    // the text a=b.
    size_t eq = line.find('=');
    if (current.empty() || eq == std::string::npos || eq == 0) continue;
    auto value = json::parse(line.substr(eq + 1));
    if (value) out[current][line.substr(0, eq)] = *value;
  }
  return out;
}

}  // namespace tovel
