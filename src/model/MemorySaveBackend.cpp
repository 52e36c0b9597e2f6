/*
 * Holds one payload in memory behind the save interface. set_load prepares what load_slot will
 * report, while write replaces the payload and appends it to the history. Both load_slot and write
 * leave their outcome in error_.
 */
#include "model/MemorySaveBackend.hpp"

#include "model/SaveStore.hpp"

namespace tovel {

void MemorySaveBackend::set_load(Value payload, bool recovered, std::string error) {
  stored_ = std::move(payload);
  load_recovered_ = recovered;
  load_error_ = std::move(error);
}

Value MemorySaveBackend::load_slot() {
  error_ = load_error_;
  recovered_ = false;
  source_.clear();
  // A failed or empty load returns here with recovered_ false and source_ empty, whatever recovery
  // flag set_load was given.
  if (!load_error_.empty() || !stored_.is_object() || stored_.empty()) return Value::object();
  recovered_ = load_recovered_;
  source_ = recovered_ ? path_ + ".bak" : path_;
  return stored_;
}

bool MemorySaveBackend::write(const Value& payload) {
  // Refusals return before stored_ and writes_ change, so the last good payload stays loadable.
  if (!fail_with_.empty()) {
    error_ = fail_with_;
    return false;
  }
  // The real store refuses what it could not check or encode, before any file is touched.
  if (checks_writes() && (!payload.is_object() || !SaveValidation::valid_payload(payload, check_) ||
                          SaveStore::envelope_text(payload).empty())) {
    error_ = SaveStore::INVALID_STATE;
    return false;
  }
  stored_ = payload;
  writes_.push_back(payload);
  error_.clear();
  return true;
}

Value MemorySaveBackend::decode(const std::string& path) {
  if (path == path_ && stored_.is_object()) return stored_;
  return Value::object();
}

bool MemorySaveBackend::restore_cloud(const std::string&) {
  error_ = "云存档校验失败";
  return false;
}

}  // namespace tovel
