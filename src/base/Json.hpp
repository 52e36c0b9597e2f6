#pragma once
// JSON text in and out, and the binary value encoding (CBOR), without
// exceptions crossing module boundaries.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/Value.hpp"

namespace tovel::json {

// Parses one JSON text; nullopt when it does not parse (error says where).
// The whole text must be the one value: a NUL byte anywhere is refused.
// Time is linear in the text, however many members an object has.
std::optional<Value> parse(std::string_view text, std::string* error = nullptr);

// Fills an object member by member in linear time overall (the record
// type's own keyed insertion searches every member, which turns a large
// map quadratic). A repeated key keeps its first place and takes the later
// value, as the ordinary parser does.
class MemberSink {
 public:
  explicit MemberSink(Value& object);
  // The value slot for `key`, added when new; valid until the next call.
  Value& slot(std::string key);

 private:
  Value::object_t* members_;
  std::unordered_map<std::string, size_t> index_;
};

// Why a value cannot be written: empty when it can.
// Refuses non-finite reals, invalid UTF-8 in texts and keys, binary values.
std::string check_writable(const Value& v);

// Canonical text: keys sorted at every level, compact, whole reals as "5.0".
// nullopt (with error) when check_writable refuses the value. Written in one
// pass, since a whole save goes through it.
std::optional<std::string> canonical_text(const Value& v, std::string* error = nullptr);
// The same text appended to `out`; false (out as it was) when refused.
bool append_canonical_text(const Value& v, std::string& out, std::string* error = nullptr);
// Appends `text` as a JSON string token (quotes and escapes) the way the
// canonical writer does; false when the text is not valid UTF-8.
bool append_json_string(std::string& out, std::string_view text);
// The same for a text already known to be valid UTF-8.
void append_valid_json_string(std::string& out, std::string_view text);
// Whether `token` is exactly what append_valid_json_string writes for `text`.
bool is_json_string_of(std::string_view token, std::string_view text);

// A byte buffer written through a raw pointer; its room is kept from one
// use to the next, so a save's megabytes are allocated and touched once.
class ByteBuffer {
 public:
  // Room for `n` more bytes at end(); advance() then counts what was written.
  char* room(size_t n) {
    if (capacity_ - size_ < n) grow(n);
    return data_.get() + size_;
  }
  void advance(size_t n) { size_ += n; }
  // Everything up to `end`, a pointer into the last room().
  void advance_to(const char* end) { size_ = static_cast<size_t>(end - data_.get()); }
  void append(std::string_view bytes);
  void clear() { size_ = 0; }
  char* data() { return data_.get(); }
  size_t size() const { return size_; }
  std::string_view view() const { return {data_.get(), size_}; }

 private:
  void grow(size_t n);
  std::unique_ptr<char[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The three forms of one record a save file carries, written in one walk:
// the canonical text, that text as a JSON string token (what
// append_valid_json_string makes of it), and the CBOR in the record's own
// key order (what Value::to_cbor makes of it). Refuses what check_writable
// refuses. The buffers are kept for the next record.
class SaveForms {
 public:
  bool write(const Value& v, std::string* error = nullptr);
  // The two texts only, the CBOR left empty (what a reader compares).
  bool write_texts(const Value& v);
  std::string_view canonical() const { return canonical_.view(); }
  std::string_view token() const { return token_.view(); }
  std::string_view cbor() const { return cbor_.view(); }
  // The deepest nesting of containers (0 for a plain value), counted as
  // from_cbor counts it.
  int depth() const { return depth_; }

 private:
  ByteBuffer canonical_;
  ByteBuffer token_;
  ByteBuffer cbor_;
  int depth_ = 0;
};

// Compact text in the record's own key order (logs, reports).
std::optional<std::string> compact_text(const Value& v);
// Indented text in the record's own key order (data files people read).
std::optional<std::string> pretty_text(const Value& v, int indent = 2);

// CBOR keeps whole and real numbers apart and keeps key order.
std::optional<std::vector<uint8_t>> to_cbor(const Value& v, std::string* error = nullptr);
// Reads a record in one pass with bounds on nesting and declared sizes, so
// crafted bytes can neither recurse without end nor ask for an impossible
// allocation. nullopt when the bytes are no CBOR, have trailing bytes, nest
// deeper than `max_depth`, or hold what a record never does: byte strings,
// tags, non-finite reals, invalid UTF-8, keys that are not texts.
constexpr int CBOR_MAX_DEPTH = 512;
std::optional<Value> from_cbor(std::string_view bytes, int max_depth, std::string* error = nullptr);
std::optional<Value> from_cbor(const std::vector<uint8_t>& bytes, std::string* error = nullptr);

}  // namespace tovel::json
