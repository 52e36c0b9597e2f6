#include "base/Json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "base/Utf8.hpp"

namespace tovel::json {

namespace {

std::string check(const Value& v, const std::string& where) {
  switch (v.type()) {
    case Value::value_t::number_float:
      if (!std::isfinite(v.get<double>())) return "non-finite number at " + where;
      return {};
    case Value::value_t::string:
      if (!utf8::valid(v.get_ref<const std::string&>())) return "invalid UTF-8 text at " + where;
      return {};
    case Value::value_t::binary:
      return "binary value at " + where;
    case Value::value_t::array: {
      size_t i = 0;
      for (const auto& e : v) {
        auto err = check(e, where + "[" + std::to_string(i++) + "]");
        if (!err.empty()) return err;
      }
      return {};
    }
    case Value::value_t::object:
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!utf8::valid(it.key())) return "invalid UTF-8 key at " + where;
        auto err = check(it.value(), where + "." + it.key());
        if (!err.empty()) return err;
      }
      return {};
    case Value::value_t::discarded:
      return "discarded value at " + where;
    default:
      return {};
  }
}

const char HEX[] = "0123456789abcdef";

// Bytes each input byte takes inside a JSON string token.
constexpr std::array<uint8_t, 256> make_escape_width() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = c < 0x20 ? 6 : 1;
  for (unsigned char c : {'"', '\\', '\b', '\f', '\n', '\r', '\t'}) t[c] = 2;
  return t;
}
constexpr auto ESCAPE_WIDTH = make_escape_width();

// Past whole runs of eight bytes none of which a string token escapes (a
// control character, a quote or a backslash), nor, when `ascii_only`, is of
// 0x80 or more: a whole payload's text is embedded this way.
template <bool ascii_only>
const unsigned char* skip_plain_words(const unsigned char* p, const unsigned char* end) {
  constexpr uint64_t ONES = 0x0101010101010101ull;
  constexpr uint64_t HIGH = 0x8080808080808080ull;
  auto has_zero = [](uint64_t v) { return (v - ONES) & ~v & HIGH; };
  while (end - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    // Bytes below 0x20 (bytes of 0x80 and more never count there).
    const uint64_t below = (x - ONES * 0x20) & ~x & HIGH;
    const uint64_t high = ascii_only ? x & HIGH : 0;
    if (high | below | has_zero(x ^ (ONES * '"')) | has_zero(x ^ (ONES * '\\'))) break;
    p += 8;
  }
  return p;
}

// The first byte from `p` on that a string token must escape, or `end`.
const unsigned char* next_escape(const unsigned char* p, const unsigned char* end) {
  p = skip_plain_words<false>(p, end);
  while (p < end && ESCAPE_WIDTH[*p] == 1) ++p;
  return p;
}

// The escape of `c` (one of the bytes next_escape stops at) in `e`; its width.
size_t escape_of(unsigned char c, char (&e)[6]) {
  e[0] = '\\';
  switch (c) {
    case '"': e[1] = '"'; return 2;
    case '\\': e[1] = '\\'; return 2;
    case '\b': e[1] = 'b'; return 2;
    case '\f': e[1] = 'f'; return 2;
    case '\n': e[1] = 'n'; return 2;
    case '\r': e[1] = 'r'; return 2;
    case '\t': e[1] = 't'; return 2;
    default:
      e[1] = 'u';
      e[2] = '0';
      e[3] = '0';
      e[4] = HEX[c >> 4];
      e[5] = HEX[c & 15];
      return 6;
  }
}

void append_escape(std::string& out, unsigned char c) {
  char e[6];
  out.append(e, escape_of(c, e));
}

void append_escaped(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  out.reserve(out.size() + text.size() + text.size() / 4 + 2);
  out += '"';
  while (p < end) {
    const unsigned char* stop = next_escape(p, end);
    out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p));
    if (stop == end) break;
    append_escape(out, *stop);
    p = stop + 1;
  }
  out += '"';
}

// The length of the UTF-8 sequence that starts at `p` (a byte of 0x80 or
// more), or 0 when it is not one utf8_ok accepts.
[[gnu::always_inline]] inline size_t utf8_sequence(const unsigned char* p, const unsigned char* end) {
  // Three bytes outside the surrogates: all of Chinese text.
  if ((p[0] & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
    const uint32_t cp = (uint32_t{p[0] & 0x0Fu} << 12) | (uint32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF) ? 3 : 0;
  }
  int extra;
  uint32_t cp;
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
    return 0;
  }
  if (end - p <= extra) return 0;
  for (int k = 1; k <= extra; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  static const uint32_t MIN[] = {0, 0x80, 0x800, 0x10000};
  if (cp < MIN[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return static_cast<size_t>(extra) + 1;
}

// UTF-8 check with a fast path for runs of ASCII, which is most of a save.
bool utf8_ok(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    size_t n = utf8_sequence(p, end);
    if (n == 0) return false;
    p += n;
  }
  return true;
}

// A text as a string token, checked and escaped in one pass: the same
// bytes as utf8_ok followed by append_escaped.
bool append_checked_string(std::string& out, std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  const auto* run = p;
  out += '"';
  while (p < end) {
    unsigned char c = *p;
    if (c >= 0x80) {
      size_t n = utf8_sequence(p, end);
      if (n == 0) return false;
      p += n;
      continue;
    }
    if (ESCAPE_WIDTH[c] == 1) {
      ++p;
      continue;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
    append_escape(out, c);
    run = ++p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
  out += '"';
  return true;
}

// An object's members in key order, for every level of one write: each
// object sorts its own segment at the end and drops it when done, so a
// whole save allocates this once.
struct MemberRef {
  std::string_view key;
  const Value* value;
  uint32_t index;  // its place in the record's own order
};

// A CBOR initial byte and argument in the shortest form, big-endian.
[[gnu::always_inline]] inline char* cbor_head(char* o, unsigned major, uint64_t n) {
  const auto m = static_cast<unsigned char>(major << 5);
  auto put = [&o](uint64_t x, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) *o++ = static_cast<char>(x >> (8 * k));
  };
  if (n <= 23) {
    *o++ = static_cast<char>(m | n);
  } else if (n <= 0xFF) {
    *o++ = static_cast<char>(m | 24);
    put(n, 1);
  } else if (n <= 0xFFFF) {
    *o++ = static_cast<char>(m | 25);
    put(n, 2);
  } else if (n <= 0xFFFFFFFFull) {
    *o++ = static_cast<char>(m | 26);
    put(n, 4);
  } else {
    *o++ = static_cast<char>(m | 27);
    put(n, 8);
  }
  return o;
}

// A real as the library's CBOR writer puts it: single precision when that
// keeps the value exactly, else double.
char* cbor_real(char* o, double d) {
  auto put = [&o](uint64_t x, int bytes) {
    for (int k = bytes - 1; k >= 0; --k) *o++ = static_cast<char>(x >> (8 * k));
  };
  if (d >= static_cast<double>(std::numeric_limits<float>::lowest()) &&
      d <= static_cast<double>(std::numeric_limits<float>::max()) &&
      static_cast<double>(static_cast<float>(d)) == d) {
    const auto f = static_cast<float>(d);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    *o++ = static_cast<char>(0xFA);
    put(bits, 4);
  } else {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    *o++ = static_cast<char>(0xFB);
    put(bits, 8);
  }
  return o;
}

// A copy of a few bytes, as most keys, numbers and runs of a text are,
// without a call into the library.
inline void copy_bytes(char* to, const void* from, size_t n) {
  const char* f = static_cast<const char*>(from);
  if (n > 16) {
    std::memcpy(to, f, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, f, 8);
    std::memcpy(&b, f + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, f, 4);
    std::memcpy(&b, f + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    to[0] = f[0];
    to[n / 2] = f[n / 2];
    to[n - 1] = f[n - 1];
  }
}

// Byte order of two keys, as std::string_view compares them; keys are short,
// so a plain loop beats a call.
inline bool key_less(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// What one walk keeps between records on its thread.
struct WalkScratch {
  std::vector<MemberRef> order;
  std::vector<size_t> segments;  // where each member's CBOR starts
  std::vector<uint32_t> inverse;
  ByteBuffer moved;
};

WalkScratch& walk_scratch() {
  thread_local WalkScratch scratch;
  return scratch;
}

// Writes the canonical text, with `Token` also that text as a JSON string
// token and with `Cbor` the CBOR, from one walk of the record.
// The texts follow the sorted key order; the CBOR keeps the record's own,
// so an object whose keys are not in order has its members' CBOR put
// back in place once they are all written.
template <bool Token, bool Cbor>
class Walker {
 public:
  Walker(ByteBuffer& text, ByteBuffer* token, ByteBuffer* cbor)
      : text_(text), token_(token), cbor_(cbor), scratch_(walk_scratch()) {}

  bool value(const Value& v, int depth) {
    switch (v.type()) {
      case Value::value_t::object:
        return object(v.get_ref<const Value::object_t&>(), depth + 1);
      case Value::value_t::array: {
        const auto& items = v.get_ref<const Value::array_t&>();
        deepest = std::max(deepest, depth + 1);
        punct('[');
        if constexpr (Cbor) cbor_->advance_to(cbor_head(cbor_->room(9), 4, items.size()));
        bool first = true;
        for (const auto& e : items) {
          if (!first) punct(',');
          first = false;
          if (!value(e, depth + 1)) return false;
        }
        punct(']');
        return true;
      }
      case Value::value_t::string:
        return string(v.get_ref<const std::string&>());
      case Value::value_t::number_integer: {
        const auto n = v.get<int64_t>();
        char* t = text_.room(24);
        const size_t k = static_cast<size_t>(std::to_chars(t, t + 24, n).ptr - t);
        both(t, k);
        if constexpr (Cbor)
          cbor_->advance_to(n >= 0 ? cbor_head(cbor_->room(9), 0, static_cast<uint64_t>(n))
                                   : cbor_head(cbor_->room(9), 1, ~static_cast<uint64_t>(n)));
        return true;
      }
      case Value::value_t::number_unsigned: {
        const auto n = v.get<uint64_t>();
        char* t = text_.room(24);
        const size_t k = static_cast<size_t>(std::to_chars(t, t + 24, n).ptr - t);
        both(t, k);
        if constexpr (Cbor) cbor_->advance_to(cbor_head(cbor_->room(9), 0, n));
        return true;
      }
      case Value::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d)) return false;
        // The library's own shortest form, so the text matches its dump.
        char* t = text_.room(64);
        const size_t k = static_cast<size_t>(nlohmann::detail::to_chars(t, t + 64, d) - t);
        both(t, k);
        if constexpr (Cbor) cbor_->advance_to(cbor_real(cbor_->room(9), d));
        return true;
      }
      case Value::value_t::boolean: {
        const bool b = v.get<bool>();
        word(b ? std::string_view("true") : std::string_view("false"));
        if constexpr (Cbor) cbor_->append(b ? "\xF5" : "\xF4");
        return true;
      }
      case Value::value_t::null:
        word("null");
        if constexpr (Cbor) cbor_->append("\xF6");
        return true;
      default:
        return false;
    }
  }

  int deepest = 0;

 private:
  bool object(const Value::object_t& members, int level) {
    deepest = std::max(deepest, level);
    auto& order = scratch_.order;
    const size_t base = order.size();
    const size_t count = members.size();
    uint32_t index = 0;
    for (const auto& [key, value] : members) order.push_back({key, &value, index++});
    auto by_key = [](const MemberRef& a, const MemberRef& b) { return key_less(a.key, b.key); };
    auto first = order.begin() + static_cast<std::ptrdiff_t>(base);
    const bool in_order = std::is_sorted(first, order.end(), by_key);
    if (!in_order) std::sort(first, order.end(), by_key);
    punct('{');
    const size_t segment_base = scratch_.segments.size();
    if constexpr (Cbor) cbor_->advance_to(cbor_head(cbor_->room(9), 5, count));
    bool ok = true;
    for (size_t i = 0; ok && i < count; ++i) {
      if (i) punct(',');
      // Copied out: writing the value may grow the list.
      const MemberRef m = order[base + i];
      if constexpr (Cbor) scratch_.segments.push_back(cbor_->size());
      ok = string(m.key);
      if (ok) {
        punct(':');
        ok = value(*m.value, level);
      }
    }
    if constexpr (Cbor) {
      if (ok && !in_order) restore_order(base, segment_base, count);
      scratch_.segments.resize(segment_base);
    }
    order.resize(base);
    if (!ok) return false;
    punct('}');
    return true;
  }

  // The members' CBOR, written in key order, moved into the record's order.
  void restore_order(size_t base, size_t segment_base, size_t count) {
    const auto& segments = scratch_.segments;
    const size_t start = segments[segment_base];
    const size_t stop = cbor_->size();
    ByteBuffer& moved = scratch_.moved;
    moved.clear();
    moved.append(cbor_->view().substr(start, stop - start));
    auto& inverse = scratch_.inverse;
    inverse.resize(count);
    for (size_t i = 0; i < count; ++i) inverse[scratch_.order[base + i].index] = static_cast<uint32_t>(i);
    char* out = cbor_->data() + start;
    for (size_t k = 0; k < count; ++k) {
      const size_t i = inverse[k];
      const size_t from = segments[segment_base + i] - start;
      const size_t to = (i + 1 < count ? segments[segment_base + i + 1] : stop) - start;
      copy_bytes(out, moved.data() + from, to - from);
      out += to - from;
    }
  }

  // A key or a text: the canonical token, its escaped form and the CBOR
  // text, with the UTF-8 check in the same pass.
  bool string(std::string_view s) {
    const size_t n = s.size();
    if constexpr (Cbor) {
      char* c = cbor_head(cbor_->room(9 + n), 3, n);
      copy_bytes(c, s.data(), n);
      cbor_->advance_to(c + n);
    }
    // Room for the widest escapes: \u00XX in the text, \\u00XX in the token.
    char* t = text_.room(2 + 6 * n);
    char* e = nullptr;
    if constexpr (Token) e = token_->room(4 + 7 * n);
    *t++ = '"';
    if constexpr (Token) {
      *e++ = '\\';
      *e++ = '"';
    }
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + n;
    const auto* run = p;
    auto flush = [&](const unsigned char* upto) {
      const auto k = static_cast<size_t>(upto - run);
      copy_bytes(t, run, k);
      t += k;
      if constexpr (Token) {
        copy_bytes(e, run, k);
        e += k;
      }
    };
    while (p < end) {
      p = skip_plain_words<true>(p, end);
      if (p == end) break;
      const unsigned char c = *p;
      if (c >= 0x80) {
        // A run of characters beyond ASCII, one sequence after another.
        do {
          const size_t k = utf8_sequence(p, end);
          if (k == 0) return false;
          p += k;
        } while (p < end && *p >= 0x80);
        continue;
      }
      if (ESCAPE_WIDTH[c] == 1) {
        ++p;
        continue;
      }
      flush(p);
      char esc[6];
      const size_t w = escape_of(c, esc);
      std::memcpy(t, esc, w);
      t += w;
      if constexpr (Token) {
        // The escape itself escaped: its backslash, and a quote or a
        // backslash after it, each get one more.
        *e++ = '\\';
        *e++ = '\\';
        if (esc[1] == '"' || esc[1] == '\\') *e++ = '\\';
        std::memcpy(e, esc + 1, w - 1);
        e += w - 1;
      }
      run = ++p;
    }
    flush(end);
    *t++ = '"';
    text_.advance_to(t);
    if constexpr (Token) {
      *e++ = '\\';
      *e++ = '"';
      token_->advance_to(e);
    }
    return true;
  }


  [[gnu::always_inline]] void punct(char c) {
    *text_.room(1) = c;
    text_.advance(1);
    if constexpr (Token) {
      *token_->room(1) = c;
      token_->advance(1);
    }
  }

  void word(std::string_view w) {
    text_.append(w);
    if constexpr (Token) token_->append(w);
  }

  // Bytes just written into the text's room, counted there and copied to the token.
  void both(const char* t, size_t k) {
    text_.advance(k);
    if constexpr (Token) {
      copy_bytes(token_->room(k), t, k);
      token_->advance(k);
    }
  }

  ByteBuffer& text_;
  ByteBuffer* token_;
  ByteBuffer* cbor_;
  WalkScratch& scratch_;
};

// Reads CBOR straight into a record and stops at the first thing a save
// never holds. Every declared size is checked against the bytes left, so a
// crafted file cannot ask for an impossible allocation.
class CborReader {
 public:
  CborReader(std::string_view bytes, int max_depth)
      : p_(reinterpret_cast<const uint8_t*>(bytes.data())), end_(p_ + bytes.size()), max_depth_(max_depth) {}

  bool read_all(Value& out) { return read(out, 0) && p_ == end_; }

 private:
  static constexpr uint8_t BREAK = 0xFF;

  size_t left() const { return static_cast<size_t>(end_ - p_); }

  // The number that follows an initial byte with the given low five bits.
  bool argument(uint8_t info, uint64_t& n) {
    if (info < 24) {
      n = info;
      return true;
    }
    if (info > 27) return false;
    size_t width = size_t{1} << (info - 24);
    if (left() < width) return false;
    n = 0;
    for (size_t k = 0; k < width; ++k) n = (n << 8) | p_[k];
    p_ += width;
    return true;
  }

  // The body of a text string whose initial byte was `info` under major 3;
  // an indefinite text is a run of definite chunks.
  bool text(uint8_t info, std::string& out) {
    if (info == 31) {
      for (;;) {
        if (left() == 0) return false;
        uint8_t ib = *p_++;
        if (ib == BREAK) return true;
        uint64_t n;
        if ((ib >> 5) != 3 || !argument(ib & 31, n) || n > left()) return false;
        out.append(reinterpret_cast<const char*>(p_), n);
        p_ += n;
      }
    }
    uint64_t n;
    if (!argument(info, n) || n > left()) return false;
    out.assign(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return true;
  }

  bool key(std::string& out) {
    if (left() == 0) return false;
    uint8_t ib = *p_++;
    return (ib >> 5) == 3 && text(ib & 31, out) && utf8_ok(out);
  }

  bool at_break() {
    if (left() == 0 || *p_ != BREAK) return false;
    ++p_;
    return true;
  }

  bool read(Value& out, int depth) {
    if (left() == 0) return false;
    uint8_t ib = *p_++;
    uint8_t info = ib & 31;
    uint64_t n = 0;
    switch (ib >> 5) {
      case 0:
        if (!argument(info, n)) return false;
        out = static_cast<Value::number_unsigned_t>(n);
        return true;
      case 1:
        if (!argument(info, n)) return false;
        // -1 - n, wrapping as a 64-bit integer does past its range.
        out = static_cast<int64_t>(~n);
        return true;
      case 3: {
        std::string s;
        if (!text(info, s) || !utf8_ok(s)) return false;
        out = std::move(s);
        return true;
      }
      case 4: {
        if (++depth > max_depth_) return false;
        out = Value::array();
        auto& items = out.get_ref<Value::array_t&>();
        if (info == 31) {
          while (!at_break()) {
            if (!read(items.emplace_back(), depth)) return false;
          }
          return true;
        }
        // Every element takes at least one byte.
        if (!argument(info, n) || n > left()) return false;
        items.reserve(n);
        for (uint64_t i = 0; i < n; ++i)
          if (!read(items.emplace_back(), depth)) return false;
        return true;
      }
      case 5: {
        if (++depth > max_depth_) return false;
        out = Value::object();
        bool open_ended = info == 31;
        if (!open_ended && (!argument(info, n) || n > left())) return false;
        // Room for every member at once, as growing a record copies every
        // value already in it; a member takes at least two bytes.
        if (!open_ended) out.get_ref<Value::object_t&>().reserve(std::min<uint64_t>(n, left() / 2));
        std::string name;
        // A repeated key keeps its first place and takes the later value.
        MemberSink members(out);
        for (uint64_t i = 0; open_ended || i < n; ++i) {
          if (open_ended && at_break()) return true;
          name.clear();
          if (!key(name) || !read(members.slot(std::move(name)), depth)) return false;
        }
        return true;
      }
      case 7:
        return simple(info, out);
      default:
        // Byte strings and tags are never part of a save.
        return false;
    }
  }

  bool simple(uint8_t info, Value& out) {
    double d;
    switch (info) {
      case 20: out = false; return true;
      case 21: out = true; return true;
      case 22: out = nullptr; return true;
      case 25: {
        if (left() < 2) return false;
        unsigned half = (unsigned{p_[0]} << 8) | p_[1];
        p_ += 2;
        int exp = (half >> 10) & 0x1F;
        unsigned mant = half & 0x3FF;
        if (exp == 31) return false;  // infinity or NaN
        d = exp == 0 ? std::ldexp(mant, -24) : std::ldexp(mant + 1024, exp - 25);
        if (half & 0x8000) d = -d;
        break;
      }
      case 26: {
        if (left() < 4) return false;
        uint32_t bits = (uint32_t{p_[0]} << 24) | (uint32_t{p_[1]} << 16) | (uint32_t{p_[2]} << 8) | p_[3];
        p_ += 4;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        d = f;
        break;
      }
      case 27: {
        if (left() < 8) return false;
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = (bits << 8) | p_[k];
        p_ += 8;
        std::memcpy(&d, &bits, sizeof d);
        break;
      }
      default:
        return false;
    }
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
  }

  const uint8_t* p_;
  const uint8_t* end_;
  int max_depth_;
};

}  // namespace

namespace {

// Builds the record from the parser's events, inserting members through a
// MemberSink so that a map of many keys costs no more than a list.
class Builder {
 public:
  explicit Builder(Value& root) : root_(root) {}

  bool null() { return put(nullptr); }
  bool boolean(bool v) { return put(v); }
  bool number_integer(Value::number_integer_t v) { return put(v); }
  bool number_unsigned(Value::number_unsigned_t v) { return put(v); }
  bool number_float(Value::number_float_t v, const std::string&) { return put(v); }
  bool string(std::string& v) { return put(std::move(v)); }
  bool binary(Value::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Value::object()); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool key(std::string& k) {
    Frame& top = stack_.back();
    top.pending = &top.sink->slot(std::move(k));
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    message_ = e.what();
    return false;
  }
  const std::string& message() const { return message_; }

 private:
  struct Frame {
    Value* value;
    std::unique_ptr<MemberSink> sink;  // objects only
    Value* pending = nullptr;          // an object's slot for the next value
  };

  // Where the next value goes: the root, the open array's end, or the slot
  // of the open object's last key.
  Value& place() {
    if (stack_.empty()) return root_;
    Frame& top = stack_.back();
    if (top.sink) {
      Value* slot = top.pending;
      top.pending = nullptr;
      return *slot;
    }
    top.value->push_back(nullptr);
    return top.value->back();
  }
  bool put(Value v) {
    place() = std::move(v);
    return true;
  }
  bool open(Value empty) {
    Value& target = place();
    bool is_object = empty.is_object();
    target = std::move(empty);
    Frame f{&target, nullptr, nullptr};
    if (is_object) f.sink = std::make_unique<MemberSink>(target);
    stack_.push_back(std::move(f));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  Value& root_;
  std::vector<Frame> stack_;
  std::string message_;
};

// Below this many members a plain search beats building an index.
constexpr size_t INDEX_FROM = 16;

}  // namespace

MemberSink::MemberSink(Value& object) {
  if (!object.is_object()) object = Value::object();
  members_ = &object.get_ref<Value::object_t&>();
}

Value& MemberSink::slot(std::string key) {
  auto& members = *members_;
  if (index_.empty() && members.size() < INDEX_FROM) {
    for (auto& m : members)
      if (m.first == key) return m.second;
  } else {
    if (index_.empty()) {
      index_.reserve(members.size() * 2);
      for (size_t i = 0; i < members.size(); ++i) index_.emplace((members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
    }
    auto [it, added] = index_.emplace(key, members.size());
    if (!added) return (members.begin() + static_cast<std::ptrdiff_t>(it->second))->second;
  }
  // The container's own append: no search, since the key is known new.
  members.emplace_back(std::move(key), nullptr);
  return members.back().second;
}

std::optional<Value> parse(std::string_view text, std::string* error) {
  // The parser stops at a NUL as at the end of the text, which would let
  // anything after it pass unread.
  if (text.find('\0') != std::string_view::npos) {
    if (error) *error = "not valid JSON: NUL byte in the text";
    return std::nullopt;
  }
  Value v;
  Builder builder(v);
  if (!Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, /*strict=*/true)) {
    if (error) *error = builder.message().empty() ? "not valid JSON" : "not valid JSON: " + builder.message();
    return std::nullopt;
  }
  return v;
}

std::string check_writable(const Value& v) { return check(v, "$"); }

bool append_json_string(std::string& out, std::string_view text) { return append_checked_string(out, text); }

void append_valid_json_string(std::string& out, std::string_view text) { append_escaped(out, text); }

bool is_json_string_of(std::string_view token, std::string_view text) {
  if (token.size() < 2 || token.front() != '"' || token.back() != '"') return false;
  std::string_view rest = token.substr(1, token.size() - 2);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  for (;;) {
    // The run of plain bytes, then its escape.
    const unsigned char* stop = next_escape(p, end);
    const size_t n = static_cast<size_t>(stop - p);
    if (rest.size() < n || (n > 0 && std::memcmp(rest.data(), p, n) != 0)) return false;
    rest.remove_prefix(n);
    if (stop == end) return rest.empty();
    char e[6];
    const size_t width = escape_of(*stop, e);
    if (rest.substr(0, width) != std::string_view(e, width)) return false;
    rest.remove_prefix(width);
    p = stop + 1;
  }
}

bool append_canonical_text(const Value& v, std::string& out, std::string* error) {
  thread_local ByteBuffer text;
  text.clear();
  if (Walker<false, false>(text, nullptr, nullptr).value(v, 0)) {
    out.append(text.view());
    return true;
  }
  // Only a refused value gets here; the slower walk says where it is.
  if (error) *error = check_writable(v);
  return false;
}

void ByteBuffer::grow(size_t n) {
  const size_t capacity = std::max({capacity_ * 2, size_ + n, size_t{4096}});
  std::unique_ptr<char[]> bigger(new char[capacity]);
  if (size_) std::memcpy(bigger.get(), data_.get(), size_);
  data_ = std::move(bigger);
  capacity_ = capacity;
}

void ByteBuffer::append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

bool SaveForms::write(const Value& v, std::string* error) {
  canonical_.clear();
  token_.clear();
  cbor_.clear();
  depth_ = 0;
  token_.append("\"");
  Walker<true, true> walker(canonical_, &token_, &cbor_);
  if (!walker.value(v, 0)) {
    if (error) *error = check_writable(v);
    return false;
  }
  token_.append("\"");
  depth_ = walker.deepest;
  return true;
}

bool SaveForms::write_texts(const Value& v) {
  canonical_.clear();
  token_.clear();
  cbor_.clear();
  depth_ = 0;
  token_.append("\"");
  Walker<true, false> walker(canonical_, &token_, nullptr);
  if (!walker.value(v, 0)) return false;
  token_.append("\"");
  depth_ = walker.deepest;
  return true;
}

std::optional<std::string> canonical_text(const Value& v, std::string* error) {
  std::string out;
  if (append_canonical_text(v, out, error)) return out;
  return std::nullopt;
}

std::optional<std::string> compact_text(const Value& v) {
  if (!check_writable(v).empty()) return std::nullopt;
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::optional<std::string> pretty_text(const Value& v, int indent) {
  if (!check_writable(v).empty()) return std::nullopt;
  return v.dump(indent, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::optional<std::vector<uint8_t>> to_cbor(const Value& v, std::string* error) {
  auto err = check_writable(v);
  if (!err.empty()) {
    if (error) *error = err;
    return std::nullopt;
  }
  return Value::to_cbor(v);
}

std::optional<Value> from_cbor(std::string_view bytes, int max_depth, std::string* error) {
  Value result;
  CborReader reader(bytes, max_depth);
  if (!reader.read_all(result)) {
    if (error) *error = "not valid CBOR for a record";
    return std::nullopt;
  }
  return result;
}

std::optional<Value> from_cbor(const std::vector<uint8_t>& bytes, std::string* error) {
  return from_cbor(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), CBOR_MAX_DEPTH,
                   error);
}

}  // namespace tovel::json
