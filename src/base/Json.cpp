#include "base/Json.hpp"

#include <cmath>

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

nlohmann::json sorted(const Value& v) {
  switch (v.type()) {
    case Value::value_t::object: {
      nlohmann::json out = nlohmann::json::object();
      for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = sorted(it.value());
      return out;
    }
    case Value::value_t::array: {
      nlohmann::json out = nlohmann::json::array();
      for (const auto& e : v) out.push_back(sorted(e));
      return out;
    }
    case Value::value_t::number_integer:
      return v.get<int64_t>();
    case Value::value_t::number_unsigned:
      return v.get<uint64_t>();
    case Value::value_t::number_float:
      return v.get<double>();
    case Value::value_t::boolean:
      return v.get<bool>();
    case Value::value_t::string:
      return v.get<std::string>();
    default:
      return nullptr;
  }
}

bool contains_binary(const Value& v) {
  if (v.is_binary()) return true;
  if (v.is_array() || v.is_object()) {
    for (const auto& e : v)
      if (contains_binary(e)) return true;
  }
  return false;
}

}  // namespace

std::optional<Value> parse(std::string_view text, std::string* error) {
  Value v = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (v.is_discarded()) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  return v;
}

std::string check_writable(const Value& v) { return check(v, "$"); }

std::optional<std::string> canonical_text(const Value& v, std::string* error) {
  auto err = check_writable(v);
  if (!err.empty()) {
    if (error) *error = err;
    return std::nullopt;
  }
  // Checked above, so dump cannot meet invalid UTF-8.
  return sorted(v).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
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

std::optional<Value> from_cbor(const std::vector<uint8_t>& bytes, std::string* error) {
  Value v = Value::from_cbor(bytes, /*strict=*/true, /*allow_exceptions=*/false);
  if (v.is_discarded()) {
    if (error) *error = "not valid CBOR";
    return std::nullopt;
  }
  if (contains_binary(v)) {
    if (error) *error = "binary value in CBOR";
    return std::nullopt;
  }
  auto err = check_writable(v);
  if (!err.empty()) {
    if (error) *error = err;
    return std::nullopt;
  }
  return v;
}

}  // namespace tovel::json
