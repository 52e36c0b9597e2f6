#pragma once
// What the game model needs of its save slot. SaveStore is the real one;
// tests and throwaway models use a substitute.
#include <functional>
#include <optional>
#include <string>

#include "base/Value.hpp"

namespace tovel {

class SaveBackend {
 public:
  virtual ~SaveBackend() = default;
  // What the game would save right after taking a payload in (applied,
  // migrated and filled), or nullopt when it cannot take it at all.
  using TakeIn = std::function<std::optional<Value>(const Value&)>;
  // Loading then also refuses a file whose taken-in state fails the save
  // check, as a damaged file. A slot that loads nothing from files ignores it.
  virtual void set_take_in(TakeIn take_in) { (void)take_in; }
  // The payload to load, or an empty object; sets error/recovered/source.
  virtual Value load_slot() = 0;
  // Validates, then writes atomically; false with error() on failure.
  virtual bool write(const Value& payload) = 0;
  // The payload of a valid file, else an empty object.
  virtual Value decode(const std::string& path) = 0;
  // Installs a downloaded save file's payload as the local save.
  virtual bool restore_cloud(const std::string& path) = 0;
  virtual const std::string& error() const = 0;
  virtual bool recovered() const = 0;
  virtual const std::string& recovery_source() const = 0;
  virtual const std::string& path() const = 0;
};

}  // namespace tovel
