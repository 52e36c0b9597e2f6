/*
 * Writes records as canonical JSON text and rebuilds them from CBOR bytes. Writing is a recursive
 * walk that appends to one string with object keys sorted; a value that cannot be written makes
 * every level return false, and the partial text is dropped at the top. Reading lets the JSON
 * library parse the bytes and report each item to a handler, which checks it before passing it on
 * to the library's own builder. Both directions share one UTF-8 check, and no state is kept
 * between calls.
 */
#include "model/SaveEncoding.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>


namespace tovel::save_encoding {

namespace {

const char HEX[] = "0123456789abcdef";

// UTF-8 check with a fast path for runs of ASCII, which is most of a save.
bool utf8_ok(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    int extra;
    uint32_t cp;
    // The high bits of the lead byte give the sequence length, and its low bits start the code
    // point. A stray continuation byte such as 0x80 matches none of the patterns and is refused.
    if ((*p & 0xE0) == 0xC0) {
      extra = 1;
      cp = *p & 0x1F;
    } else if ((*p & 0xF0) == 0xE0) {
      extra = 2;
      cp = *p & 0x0F;
    } else if ((*p & 0xF8) == 0xF0) {
      extra = 3;
      cp = *p & 0x07;
    } else {
      return false;
    }
    // The bytes left include the lead byte, so they must outnumber the continuation bytes;
    // otherwise the loop below would read past the end.
    if (end - p <= extra) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E4 BD A0 starts at 4, becomes 0x13D, then 0x4F60.
      cp = (cp << 6) | (p[k] & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    static const uint32_t MIN[] = {0, 0x80, 0x800, 0x10000};
    if (cp < MIN[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    p += extra + 1;
  }
  return true;
}

// Copies unescaped stretches in one piece and breaks off only at a quote, a backslash or a control
// character. Bytes from 0x80 up pass through unchecked, so validity is the caller's concern.
void append_escaped(std::string& out, std::string_view text) {
  out += '"';
  size_t run = 0;  // start of the bytes not yet copied
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += HEX[c >> 4];
        out += HEX[c & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// On false, the output may already hold part of the text and must be discarded.
bool write(const Value& v, std::string& out) {
  switch (v.type()) {
    case Value::value_t::object: {
      // Holds views and pointers into the record instead of copies, so the record must not change
      // during the walk.
      std::vector<std::pair<std::string_view, const Value*>> members;
      members.reserve(v.size());
      for (auto it = v.begin(); it != v.end(); ++it) members.emplace_back(it.key(), &it.value());
      // Sorting makes the text independent of the order in which the object stores its keys.
      std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      out += '{';
      for (size_t i = 0; i < members.size(); ++i) {
        if (i) out += ',';
        if (!append_json_string(out, members[i].first)) return false;
        out += ':';
        if (!write(*members[i].second, out)) return false;
      }
      out += '}';
      return true;
    }
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        if (!write(e, out)) return false;
      }
      out += ']';
      return true;
    }
    case Value::value_t::string:
      return append_json_string(out, v.get_ref<const std::string&>());
    case Value::value_t::number_integer: {
      // The longest 64-bit integer takes 20 characters, sign included, so the buffer always
      // suffices.
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v.get<int64_t>());
      out.append(buf, r.ptr);
      return true;
    }
    case Value::value_t::number_unsigned: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v.get<uint64_t>());
      out.append(buf, r.ptr);
      return true;
    }
    case Value::value_t::number_float: {
      double d = v.get<double>();
      // JSON has no spelling for NaN or infinity.
      if (!std::isfinite(d)) return false;
      // The library's own shortest form, so the text matches its dump.
      char buf[64];
      char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, d);
      out.append(buf, end);
      return true;
    }
    case Value::value_t::boolean:
      out += v.get<bool>() ? "true" : "false";
      return true;
    case Value::value_t::null:
      out += "null";
      return true;
    default:
      return false;
  }
}

// Builds the record while it reads, and stops at the first thing a save
// never holds.
class BoundedBuilder {
 public:
  using number_integer_t = Value::number_integer_t;
  using number_unsigned_t = Value::number_unsigned_t;
  using number_float_t = Value::number_float_t;
  using string_t = Value::string_t;
  using binary_t = Value::binary_t;

  // The parser behind this writes straight into the given result, which must outlive the builder.
  BoundedBuilder(Value& result, size_t input_size, int max_depth)
      : dom_(result, /*allow_exceptions=*/false), input_size_(input_size), max_depth_(max_depth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool b) { return dom_.boolean(b); }
  bool number_integer(number_integer_t i) { return dom_.number_integer(i); }
  bool number_unsigned(number_unsigned_t u) { return dom_.number_unsigned(u); }
  bool number_float(number_float_t d, const string_t& s) { return std::isfinite(d) && dom_.number_float(d, s); }
  bool string(string_t& s) { return utf8_ok(s) && dom_.string(s); }
  bool binary(binary_t&) { return false; }
  bool key(string_t& s) { return utf8_ok(s) && dom_.key(s); }
  // Every element takes at least one byte, so a longer declared size is a lie.
  bool start_object(std::size_t n) { return open(n) && dom_.start_object(n); }
  bool start_array(std::size_t n) { return open(n) && dom_.start_array(n); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception&) {
    // Returning false ends the parse without throwing, and decode_cbor turns that into nullopt.
    return false;
  }

 private:
  bool open(std::size_t n) {
    // Objects and arrays share one depth count, raised here and lowered when they close. With a
    // limit of 2, [[1]] passes and [[[1]]] is refused.
    if (++depth_ > max_depth_) return false;
    // The library passes -1 when a container declares no length, so that value must be let
    // through.
    return n == static_cast<std::size_t>(-1) || n <= input_size_;
  }
  nlohmann::detail::json_sax_dom_parser<Value> dom_;
  size_t input_size_;
  int max_depth_;
  int depth_ = 0;
};

}  // namespace

// The check comes first, so a refused text leaves the output untouched.
bool append_json_string(std::string& out, std::string_view text) {
  if (!utf8_ok(text)) return false;
  append_escaped(out, text);
  return true;
}

void append_valid_json_string(std::string& out, std::string_view text) { append_escaped(out, text); }

std::optional<std::string> canonical_json(const Value& v) {
  std::string out;
  if (!write(v, out)) return std::nullopt;
  return out;
}

std::optional<Value> decode_cbor(std::string_view bytes, int max_depth) {
  Value result;
  BoundedBuilder builder(result, bytes.size(), max_depth);
  const auto* first = reinterpret_cast<const uint8_t*>(bytes.data());
  // Strict parsing refuses bytes left over after the record, and the library's default tag
  // handling refuses tags.
  bool ok = Value::sax_parse(first, first + bytes.size(), &builder, Value::input_format_t::cbor, /*strict=*/true);
  if (!ok || result.is_discarded()) return std::nullopt;
  // The top level may be any accepted type, so a caller that needs an object has to check for it.
  return result;
}

}  // namespace tovel::save_encoding
