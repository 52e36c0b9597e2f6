#pragma once
// A settings file of the per-user folder with one section per store
// account. A section is named by the SHA-256 hex of the account's open id,
// so the file never holds the id itself. Each line is `key=value` with the
// value as JSON under a `[section]` line; a line that does not read is
// skipped. Every write saves the whole file to a ".tmp" companion and
// renames it over the file; a failed write puts the values in memory back.
#include <string>

#include "base/Value.hpp"

namespace tovel {

class Files;

class AccountSettings {
 public:
  AccountSettings(Files* files, std::string name) : files_(files), name_(std::move(name)) {}

  static std::string section_of(const std::string& open_id);
  // The settings file's path in the per-user folder ("" without files).
  std::string path() const;

  // Reads the whole file; a missing or unreadable one gives no sections.
  void load();
  // Binds the section of `open_id` ("" unbinds).
  void bind(const std::string& open_id);
  const std::string& section() const { return section_; }
  bool bound() const { return !section_.empty(); }

  // The bound section's value of `key`, or `fallback` (also when unbound).
  Value get(const std::string& key, const Value& fallback = Value()) const;
  // Writes `values` (key -> value) into the bound section and saves the
  // file; false, and nothing changed in memory, when unbound or unwritten.
  bool set(const Value& values);
  bool set(const std::string& key, const Value& value) { return set(Value{{key, value}}); }

  // The file's text for `sections`.
  static std::string encode(const Value& sections);
  static Value decode(const std::string& text);

 private:
  bool save();
  Files* files_;
  std::string name_;
  std::string section_;
  Value sections_ = Value::object();
};

}  // namespace tovel
