/*
 * Answers cloudSave calls from a list of records in memory, with each archive's bytes in a file
 * named by its uuid. A call is logged, may be swallowed or failed by the one-shot switches, and
 * otherwise runs by its method name. Answers go out as cloud_save events, while archive bytes pass
 * through files at paths the caller names.
 */
#pragma once
// The store platform's cloud save for tests: archives live in a temporary
// folder behind the bridge's four cloud methods (list, upload, replace,
// download). On demand the next answer is a failure code or nothing.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/Json.hpp"
#include "platform/fake/ScriptedBridge.hpp"
#include "support/TestPaths.hpp"

namespace tovel::test {

class CloudDouble {
 public:
  struct Archive {
    Value record;  // uuid, file_id, modified, owned, summary, extra
  };

  // The answer of the next call only: a failure code, or silence.
  std::optional<int64_t> fail_next;
  bool silent_next = false;
  // The time stamped on uploads.
  int64_t modified = 1767225600;
  std::vector<Archive> archives;
  std::vector<Value> requests;  // every call's arguments

  // The handler holds a pointer to this object, so the double must outlive the bridge's last
  // cloudSave call.
  explicit CloudDouble(ScriptedBridge& bridge) {
    bridge.on_call("cloudSave", [this](const Value& args) { return answer(args); });
  }
  std::filesystem::path folder() const { return dir_.path(); }
  // An archive written elsewhere (another device unless `owned`).
  Archive& add(const std::string& bytes, const std::string& extra, int64_t when, bool owned = false,
               const std::string& summary = "战队等级 1 · 勇者 1 名") {
    // One counter numbers both ids: the first add gives u1 and f1. The returned reference holds
    // only until another archive is appended, as the vector may move its elements.
    const std::string id = "u" + std::to_string(++next_);
    archives.push_back({{{"uuid", id},
                         {"file_id", "f" + std::to_string(next_)},
                         {"modified", when},
                         {"owned", owned},
                         {"summary", summary},
                         {"extra", extra}}});
    store(id, bytes);
    return archives.back();
  }

 private:
  void store(const std::string& uuid, const std::string& bytes) const {
    std::ofstream(folder() / uuid, std::ios::binary) << bytes;
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string text(const Value& args, size_t i) {
    return i < args.size() && args[i].is_string() ? args[i].get<std::string>() : std::string();
  }
  // The call must carry at least three arguments: args[2] is echoed so the caller can match the
  // answer to its request.
  std::string event(const Value& args, const std::string& status, const Value& data) {
    Value e{{"kind", "cloud_save"}, {"request", args[2]}, {"status", status}, {"data", data}};
    return *json::compact_text(e);
  }
  Archive* by_uuid(const std::string& uuid) {
    for (Archive& a : archives)
      if (get_text(a.record, "uuid") == uuid) return &a;
    return nullptr;
  }
  ScriptedBridge::Reply answer(const Value& args) {
    requests.push_back(args);
    // Silence is tested before failure, so with both set this call gets nothing and the next one
    // gets the failure code.
    if (silent_next) {
      silent_next = false;
      return {};
    }
    if (fail_next) {
      int64_t code = *fail_next;
      fail_next.reset();
      return {Value(), {event(args, "failed", code)}};
    }
    const std::string method = text(args, 0), uuid = text(args, 3), path = text(args, 5);
    if (method == "list") {
      Value list = Value::array();
      for (const Archive& a : archives) list.push_back(a.record);
      return {Value(), {event(args, "listed", list)}};
    }
    if (method == "upload" || method == "replace") {
      Archive* a = by_uuid(uuid);
      // An unknown uuid, for upload and replace alike, makes a new archive that the lines below
      // fill in.
      if (!a) {
        add("", "", modified, true);
        a = &archives.back();
      }
      store(get_text(a->record, "uuid"), slurp(path));
      a->record["modified"] = modified;
      a->record["owned"] = true;
      a->record["summary"] = text(args, 6);
      a->record["extra"] = text(args, 7);
      // Every write changes the file_id and keeps the uuid. A first upload is added as u1 with f1
      // and answered as u1 with f2, so the next archive is u3.
      a->record["file_id"] = "f" + std::to_string(++next_);
      return {Value(), {event(args, "uploaded", a->record)}};
    }
    if (method == "download") {
      Archive* a = by_uuid(uuid);
      if (!a) return {Value(), {event(args, "failed", 404)}};
      // The temporary stream closes with this statement, so the file is complete before the event
      // is returned.
      std::ofstream(path, std::ios::binary) << slurp((folder() / uuid).string());
      return {Value(), {event(args, "downloaded", Value::object())}};
    }
    return {Value(), {event(args, "failed", 400)}};
  }

  TempDir dir_;
  int next_ = 0;
};

}  // namespace tovel::test
