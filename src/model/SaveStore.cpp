#include "model/SaveStore.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/Base64.hpp"
#include "base/Clock.hpp"
#include "base/Json.hpp"
#include "base/Sha256.hpp"
#include "platform/Files.hpp"


namespace tovel {

namespace {

const char* const TEXT_FORMAT_NEWER = "存档格式高于当前版本，原文件已保留，请使用对应版本打开。";
const char* const TEXT_SCHEMA_NEWER = "存档结构高于当前版本，原文件已保留，请使用对应版本打开。";
const char* const TEXT_SOURCE_MISMATCH = "存档来源版本不匹配，原文件已保留。";
const char* const TEXT_REVISION_NEWER = "存档由较新版本创建，原文件已保留，请使用对应版本打开。";
const char* const TEXT_ALL_DAMAGED = "存档校验失败，原文件已保留。请勿直接覆盖。";
const char* const TEXT_INVALID_STATE = SaveStore::INVALID_STATE;
const char* const TEXT_PRESERVE_FAILED = "无法保留原存档副本";
const char* const TEXT_PROMOTE_FAILED = "无法保留临时恢复副本";
const char* const TEXT_WRITE_FAILED = "无法写入存档";
const char* const TEXT_TEMP_INVALID = "临时存档校验失败";
const char* const TEXT_BACKUP_REMOVE_FAILED = "无法更新上一存档副本";
const char* const TEXT_BACKUP_RENAME_FAILED = "无法保留上一存档";
const char* const TEXT_COMMIT_FAILED = "存档提交失败，上一存档仍可恢复";
const char* const TEXT_CLOUD_INVALID = "云存档校验失败";
const char* const TEXT_CLOUD_BACKUP_FAILED = "无法备份本机存档";

const char* const SOURCE_VERSION = "0.4.91";

// Nesting depth of a JSON text, without building anything; strings are
// skipped so brackets inside them do not count.
bool json_depth_within(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Format-1 checksums were taken over compact sorted JSON with reals at the
// encoder's ordinary precision: 14 significant digits, whole reals as "5.0".
void legacy_text(const Value& v, std::string& out) {
  switch (v.type()) {
    case Value::value_t::object: {
      std::vector<std::pair<const std::string*, const Value*>> members;
      for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(&it.key(), &it.value());
      std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
      out += '{';
      bool first = true;
      for (const auto& [key, value] : members) {
        if (!first) out += ',';
        first = false;
        out += Value(*key).dump();
        out += ':';
        legacy_text(*value, out);
      }
      out += '}';
      return;
    }
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        legacy_text(e, out);
      }
      out += ']';
      return;
    }
    case Value::value_t::number_float: {
      char buf[64];
      auto res = std::to_chars(buf, buf + sizeof buf, v.get<double>(), std::chars_format::general, 14);
      std::string s(buf, res.ptr);
      if (s.find_first_of(".e") == std::string::npos) s += ".0";
      out += s;
      return;
    }
    default:
      out += v.dump();
      return;
  }
}

// SHA-256 of base64, a line feed and the JSON text, as lowercase hex.
std::string envelope_checksum(std::string_view base64, std::string_view json_text) {
  return sha256_hex({base64, "\n", json_text});
}

const std::string& text_of(const Value& v) { return v.get_ref<const std::string&>(); }

// The text of a JSON string token, for the plain escapes the canonical
// writer uses; nullopt for anything else, which the full parser then judges.
std::optional<std::string> plain_unescape(std::string_view token) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return std::nullopt;
  std::string out;
  out.reserve(token.size());
  for (size_t i = 1; i + 1 < token.size(); ++i) {
    // Copy the run up to the next byte that needs a look.
    size_t run = i;
    while (run + 1 < token.size() && static_cast<unsigned char>(token[run]) >= 0x20 && token[run] != '"' &&
           token[run] != '\\')
      ++run;
    out.append(token.data() + i, run - i);
    if (run + 1 >= token.size()) break;
    i = run;
    char c = token[i];
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') return std::nullopt;
    if (i + 2 >= token.size()) return std::nullopt;
    char e = token[++i];
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        if (i + 5 >= token.size()) return std::nullopt;
        unsigned value = 0;
        for (int k = 1; k <= 4; ++k) {
          char h = token[i + k];
          value <<= 4;
          if (h >= '0' && h <= '9') value |= static_cast<unsigned>(h - '0');
          else if (h >= 'a' && h <= 'f') value |= static_cast<unsigned>(h - 'a' + 10);
          else if (h >= 'A' && h <= 'F') value |= static_cast<unsigned>(h - 'A' + 10);
          else return std::nullopt;
        }
        // Only control characters are written this way.
        if (value >= 0x20) return std::nullopt;
        out += static_cast<char>(value);
        i += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return out;
}

// The forms of the last payload encoded or compared on this thread, kept
// for their buffers.
json::SaveForms& save_forms() {
  thread_local json::SaveForms forms;
  return forms;
}

enum class Exact { Valid, Damaged, Other };

// Judges a file laid out exactly as the store writes format 3, without
// parsing the envelope's large texts. Exact::Other sends the file to the
// general reading, which would reach the same verdict on the layouts
// judged here.
Exact exact_envelope(std::string_view text, int max_depth, Value& payload) {
  constexpr std::string_view head = "{\"checksum\":\"";
  constexpr std::string_view middle = "\",\"format\":3,\"payload_base64\":\"";
  constexpr std::string_view tail = "\",\"payload_json\":";
  if (text.substr(0, head.size()) != head || text.size() < head.size() + 64) return Exact::Other;
  std::string_view checksum = text.substr(head.size(), 64);
  size_t pos = head.size() + 64;
  if (text.substr(pos, middle.size()) != middle) return Exact::Other;
  pos += middle.size();
  size_t end = text.find('"', pos);
  if (end == std::string_view::npos) return Exact::Other;
  std::string_view b64 = text.substr(pos, end - pos);
  if (b64.find('\\') != std::string_view::npos) return Exact::Other;
  if (text.substr(end, tail.size()) != tail || text.back() != '}') return Exact::Other;
  pos = end + tail.size();
  if (pos > text.size() - 1) return Exact::Other;
  const std::string_view token = text.substr(pos, text.size() - 1 - pos);

  // What the store itself wrote: the typed copy, encoded again, is the
  // readable copy exactly as the writer escapes it, so the readable copy
  // need not be unescaped; the checksum then covers that same text.
  if (auto bytes = base64::decode(b64)) {
    if (auto decoded = json::from_cbor(*bytes, max_depth); decoded && decoded->is_object()) {
      json::SaveForms& forms = save_forms();
      if (forms.write_texts(*decoded) && forms.token() == token) {
        std::string sum = envelope_checksum(b64, forms.canonical());
        if (sum.empty() || sum != checksum) return Exact::Damaged;
        payload = std::move(*decoded);
        return Exact::Valid;
      }
    }
  }

  // Any other spelling of the readable copy.
  auto json_text = plain_unescape(token);
  if (!json_text) return Exact::Other;

  std::string sum = envelope_checksum(b64, *json_text);
  if (sum.empty() || sum != checksum) return Exact::Damaged;
  auto bytes = base64::decode(b64);
  if (!bytes) return Exact::Damaged;
  auto decoded = json::from_cbor(*bytes, max_depth);
  if (!decoded || !decoded->is_object()) return Exact::Damaged;
  auto canonical = json::canonical_text(*decoded);
  if (!canonical || *canonical != *json_text) return Exact::Damaged;
  payload = std::move(*decoded);
  return Exact::Valid;
}

}  // namespace

SaveStore::SaveStore(Files& files, const Clock& clock, std::string slot_path, SaveCheckData data)
    : files_(files), clock_(clock), path_(std::move(slot_path)), data_(std::move(data)) {
  std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!folder.empty()) files_.make_dirs(folder);
}

bool SaveStore::finite_number(const Value& v) {
  if (v.is_number_integer()) return true;
  return v.is_number_float() && std::isfinite(v.get<double>());
}

bool SaveStore::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

std::string SaveStore::envelope_text(const Value& payload) {
  std::string out;
  if (!write_envelope(payload, out, nullptr)) return {};
  return out;
}

bool SaveStore::write_envelope(const Value& payload, std::string& out, int* depth) {
  out.clear();
  // Kept from save to save on each thread: fresh megabyte buffers cost
  // their page faults again at every write. One walk writes the readable
  // copy, its escaped form and the typed copy, and refuses everything CBOR
  // must not hold (non-finite reals, broken text, binary values).
  json::SaveForms& forms = save_forms();
  if (!forms.write(payload)) return false;
  if (depth) *depth = forms.depth();
  // Keys in sorted order, as the canonical form of the envelope itself;
  // the checksum goes in front once the texts it covers are in place.
  constexpr std::string_view head = "{\"checksum\":\"";
  constexpr std::string_view middle = "\",\"format\":3,\"payload_base64\":\"";
  constexpr std::string_view tail = "\",\"payload_json\":";
  constexpr size_t CHECKSUM_CHARS = 64;
  const std::string_view cbor = forms.cbor();
  out.reserve(head.size() + CHECKSUM_CHARS + middle.size() + (cbor.size() + 2) / 3 * 4 + tail.size() +
              forms.token().size() + 1);
  out += head;
  const size_t checksum_at = out.size();
  out.append(CHECKSUM_CHARS, '0');
  out += middle;
  const size_t base64_at = out.size();
  base64::append(out, cbor);
  std::string checksum =
      envelope_checksum(std::string_view(out).substr(base64_at, out.size() - base64_at), forms.canonical());
  if (checksum.size() != CHECKSUM_CHARS) {
    out.clear();
    return false;
  }
  out.replace(checksum_at, CHECKSUM_CHARS, checksum);
  out += tail;
  out += forms.token();
  out += '}';
  return true;
}

SaveStore::Inspection SaveStore::examine(const std::string& path, std::string* valid_bytes) {
  Inspection result;
  if (!files_.exists(path)) return result;
  result.verdict = Verdict::Damaged;
  if (std::find(refused_.begin(), refused_.end(), path) != refused_.end()) return result;
  auto bytes = files_.read(path);
  if (!bytes || bytes->size() > MAX_FILE_BYTES) return result;
  result = examine_text(*bytes);
  if (result.valid() && valid_bytes) *valid_bytes = std::move(*bytes);
  return result;
}

SaveStore::Inspection SaveStore::verdict_of(const std::string& path, std::string* valid_bytes, int* known) {
  Inspection result;
  if (!files_.exists(path)) return result;
  result.verdict = Verdict::Damaged;
  if (std::find(refused_.begin(), refused_.end(), path) != refused_.end()) return result;
  // The verdict is a function of the bytes alone, so bytes already judged
  // valid need not be decoded again, nor even copied.
  static_assert(KNOWN_FILES == 2);
  int same = -1;
  auto bytes = files_.read_unless(path, {known_valid_[0], known_valid_[1]}, same);
  if (!bytes) return result;
  if (same >= 0) {
    result.verdict = Verdict::Valid;
    if (known) *known = same;
    return result;
  }
  if (bytes->size() > MAX_FILE_BYTES) return result;
  result = examine_text(*bytes);
  if (result.valid() && valid_bytes) *valid_bytes = std::move(*bytes);
  return result;
}

void SaveStore::remember_valid(std::string bytes) {
  if (bytes.empty()) return;
  known_valid_[next_known_].swap(bytes);
  next_known_ = (next_known_ + 1) % KNOWN_FILES;
  // The room of the copy it replaces serves the next write.
  if (bytes.capacity() > spare_.capacity()) spare_.swap(bytes);
}

SaveStore::Inspection SaveStore::examine_text(const std::string& text) {
  Inspection result;
  result.verdict = Verdict::Damaged;
  auto incompatible = [&](const char* message) {
    result.verdict = Verdict::Incompatible;
    result.compatibility_error = message;
    return result;
  };
  Value exact_payload;
  switch (exact_envelope(text, MAX_DEPTH, exact_payload)) {
    case Exact::Valid:
      return judge(std::move(exact_payload));
    case Exact::Damaged:
      return result;
    case Exact::Other:
      break;
  }
  if (!json_depth_within(text, MAX_DEPTH)) return result;
  auto parsed = json::parse(text);
  if (!parsed || !parsed->is_object()) return result;
  const Value& envelope = *parsed;

  const Value& format = get(envelope, "format");
  if (finite_number(format) && as_real(format) > MAX_ENVELOPE_FORMAT) return incompatible(TEXT_FORMAT_NEWER);
  if (!finite_number(format)) return result;
  double f = as_real(format);
  if (f != 1 && f != 2 && f != 3) return result;
  const Value& checksum = get(envelope, "checksum");
  if (!is_text(checksum)) return result;

  Value payload;
  if (f == 3) {
    const Value& b64 = get(envelope, "payload_base64");
    const Value& json_text = get(envelope, "payload_json");
    if (!is_text(b64) || !is_text(json_text)) return result;
    std::string sum = envelope_checksum(text_of(b64), text_of(json_text));
    if (sum.empty() || sum != text_of(checksum)) return result;
    auto bytes = base64::decode(text_of(b64));
    if (!bytes) return result;
    auto decoded = json::from_cbor(*bytes, MAX_DEPTH);
    if (!decoded || !decoded->is_object()) return result;
    // The readable copy must agree with the typed one exactly.
    auto canonical = json::canonical_text(*decoded);
    if (!canonical || *canonical != text_of(json_text)) return result;
    payload = std::move(*decoded);
  } else if (f == 2) {
    const Value& json_text = get(envelope, "payload_json");
    if (!is_text(json_text)) return result;
    if (sha256_hex(text_of(json_text)) != text_of(checksum)) return result;
    if (!json_depth_within(text_of(json_text), MAX_DEPTH)) return result;
    auto decoded = json::parse(text_of(json_text));
    if (!decoded || !decoded->is_object()) return result;
    payload = std::move(*decoded);
  } else {
    const Value& old = get(envelope, "payload");
    if (!old.is_object()) return result;
    std::string legacy;
    legacy_text(old, legacy);
    if (sha256_hex(legacy) != text_of(checksum)) return result;
    payload = old;
  }
  if (!json::check_writable(payload).empty()) return result;
  return judge(std::move(payload));
}

SaveStore::Inspection SaveStore::judge(Value payload) {
  Inspection result = judge_in_place(payload, false);
  if (result.valid()) result.payload = std::move(payload);
  return result;
}

SaveStore::Inspection SaveStore::judge_in_place(const Value& payload, bool checked) const {
  Inspection result;
  result.verdict = Verdict::Damaged;
  auto incompatible = [&](const char* message) {
    result.verdict = Verdict::Incompatible;
    result.compatibility_error = message;
    return result;
  };
  const Value& schema = get(payload, "schema");
  if (finite_number(schema) && as_real(schema) > 1) return incompatible(TEXT_SCHEMA_NEWER);
  const Value& source = get(payload, "source_version");
  if (!is_text(source) || text_of(source) != SOURCE_VERSION) return incompatible(TEXT_SOURCE_MISMATCH);
  const Value* revision = find(payload, "profile_revision");
  if (revision && finite_number(*revision) && as_real(*revision) > MAX_PROFILE_REVISION)
    return incompatible(TEXT_REVISION_NEWER);
  if (!checked && !valid_payload(payload)) return result;
  result.verdict = Verdict::Valid;
  return result;
}

Value SaveStore::inspect(const std::string& path) {
  Inspection i = examine(path);
  Value out = Value::object();
  if (i.valid()) {
    out["payload"] = std::move(i.payload);
  } else if (i.incompatible()) {
    out["compatibility_error"] = i.compatibility_error;
  }
  return out;
}

Value SaveStore::decode(const std::string& path) {
  Inspection i = examine(path);
  return i.valid() ? std::move(i.payload) : Value::object();
}

Value SaveStore::load_slot() {
  recovered_ = false;
  recovery_source_.clear();
  error_.clear();
  bool any_exists = false;
  for (const std::string& candidate : {path_, backup_path(), temporary_path()}) {
    std::string bytes;
    Inspection i = examine(candidate, &bytes);
    any_exists = any_exists || i.exists();
    if (i.incompatible()) {
      error_ = i.compatibility_error;
      return Value::object();
    }
    if (i.valid() && !taken_in_valid(i.payload)) {
      // Loading it would hold the game where no save can ever succeed.
      refused_.push_back(candidate);
      continue;
    }
    if (i.valid()) {
      remember_valid(std::move(bytes));
      recovery_source_ = candidate;
      recovered_ = candidate != path_;
      return std::move(i.payload);
    }
  }
  // A damaged temporary file alone is what a first save that failed half-way
  // leaves: no save was ever complete, so it is kept aside and the game
  // starts anew and writable instead of refusing every start.
  if (any_exists && !files_.exists(path_) && !files_.exists(backup_path()) && preserve(temporary_path(), "corrupt")) {
    error_.clear();
    return Value::object();
  }
  if (any_exists) error_ = TEXT_ALL_DAMAGED;
  return Value::object();
}

bool SaveStore::taken_in_valid(const Value& payload) const {
  if (!take_in_) return true;
  std::optional<Value> taken = take_in_(payload);
  return taken && taken->is_object() && valid_payload(*taken);
}

void SaveStore::replaced(const std::string& path) {
  refused_.erase(std::remove(refused_.begin(), refused_.end(), path), refused_.end());
}

bool SaveStore::reads_back_valid(const std::string& path, const std::string& written, const Value& payload,
                                 int depth) {
  if (!files_.exists(path)) return false;
  int same = -1;
  auto bytes = files_.read_unless(path, {written}, same);
  if (!bytes) return false;
  // Bytes that differ from what was written get the full inspection.
  if (same < 0) return bytes->size() <= MAX_FILE_BYTES && examine_text(*bytes).valid();
  // The same bytes: the envelope was built from this payload, so decoding
  // it would give the payload back, and the payload passed the save check
  // before it was encoded; only what reading adds is left (the size and
  // nesting bounds and the version stamps).
  return written.size() <= MAX_FILE_BYTES && depth <= MAX_DEPTH && judge_in_place(payload, true).valid();
}

std::string SaveStore::free_name(const std::string& base) {
  if (!files_.exists(base)) return base;
  for (int n = 1;; ++n) {
    std::string name = base + "-" + std::to_string(n);
    if (!files_.exists(name)) return name;
  }
}

bool SaveStore::preserve(const std::string& path, const std::string& reason) {
  if (!files_.exists(path)) return true;
  // The microsecond count restarts every launch, so an earlier copy may
  // hold the name already; it must never be replaced.
  std::string target = free_name(path + "." + reason + "-" + std::to_string(clock_.monotonic_us()));
  if (!files_.rename(path, target)) return fail(TEXT_PRESERVE_FAILED);
  replaced(path);
  return true;
}

bool SaveStore::write(const Value& payload) {
  // Built first: a payload with a non-finite number or broken text is
  // refused before any file is touched.
  std::string text = std::move(spare_);
  spare_.clear();
  int depth = 0;
  if (!payload.is_object() || !valid_payload(payload) || !write_envelope(payload, text, &depth))
    return fail(TEXT_INVALID_STATE);

  const std::string backup = backup_path();
  const std::string temporary = temporary_path();
  std::string main_bytes;
  int main_known = -1;  // which held copy the main file is, when it is one
  Inspection main = verdict_of(path_, &main_bytes, &main_known);
  if (main.incompatible()) return fail(main.compatibility_error);
  Inspection back = verdict_of(backup);
  if (!main.valid() && back.incompatible()) return fail(back.compatibility_error);
  Inspection temp = verdict_of(temporary);
  if (temp.incompatible()) {
    if (!main.valid() && !back.valid()) return fail(temp.compatibility_error);
    if (!preserve(temporary, "unsupported")) return false;
  }
  if (temp.valid() && !main.valid() && !back.valid()) {
    // An earlier write stopped after its temporary file was complete: keep
    // that save as the backup before writing over the temporary file.
    if (!preserve(backup, "corrupt")) return false;
    if (!files_.rename(temporary, backup)) return fail(TEXT_PROMOTE_FAILED);
    replaced(backup);
    back = std::move(temp);
  }

  replaced(temporary);
  if (!files_.write(temporary, text, /*flush=*/true)) {
    // A full disk leaves an empty or partial file: never a save, so it goes.
    if (files_.exists(temporary)) files_.remove(temporary);
    return fail(TEXT_WRITE_FAILED);
  }
  if (!reads_back_valid(temporary, text, payload, depth)) return fail(TEXT_TEMP_INVALID);

  // Nothing has touched the main file since it was inspected, nor the
  // backup except by the promotion above, so those verdicts still hold.
  if (main.valid()) {
    if (back.exists()) {
      if (back.valid()) {
        // The one deletion: a valid backup that the valid main replaces.
        if (!files_.remove(backup)) return fail(TEXT_BACKUP_REMOVE_FAILED);
      } else if (!preserve(backup, back.incompatible() ? "unsupported" : "corrupt")) {
        return false;
      }
    }
    if (!files_.rename(path_, backup)) return fail(TEXT_BACKUP_RENAME_FAILED);
    replaced(backup);
  } else if (main.exists()) {
    if (!preserve(path_, "corrupt")) return false;
  }
  if (!files_.rename(temporary, path_)) return fail(TEXT_COMMIT_FAILED);
  replaced(path_);
  // The two files now on disk: the backup that was the main file, and this.
  if (main_known >= 0) main_bytes.swap(known_valid_[main_known]);
  remember_valid(std::move(main_bytes));
  remember_valid(std::move(text));
  // The renames already stand; a folder that cannot be synced only makes
  // them less durable, so the write still counts.
  std::string folder = std::filesystem::path(path_).parent_path().string();
  files_.sync_dir(folder.empty() ? "." : folder);
  error_.clear();
  return true;
}

bool SaveStore::restore_cloud(const std::string& path) {
  Inspection downloaded = examine(path);
  if (!downloaded.valid())
    return fail(downloaded.incompatible() ? downloaded.compatibility_error : TEXT_CLOUD_INVALID);
  Value local = load_slot();
  if (!local.empty()) {
    std::string copy = free_name(path_ + ".before-cloud-" + std::to_string(clock_.unix_seconds()) + "-" +
                                 std::to_string(clock_.monotonic_us()));
    if (!files_.copy(recovery_source_, copy)) return fail(TEXT_CLOUD_BACKUP_FAILED);
  }
  Value payload = std::move(downloaded.payload);
  int64_t now = clock_.unix_seconds();
  const Value& seen = get(payload, "last_seen");
  if (!finite_number(seen) || as_real(seen) < static_cast<double>(now)) payload["last_seen"] = now;
  return write(payload);
}

}  // namespace tovel
