/*
 * Looks up response headers by scanning the list in received order, which keeps repeated names
 * apart; both lookups share one case-blind comparison.
 */
#include "platform/HttpClient.hpp"

namespace tovel {

namespace {
// Folds ASCII letters alone, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool header_name_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The pointer refers into `headers`, so it dies with the response or when that vector changes.
const std::string* HttpResponse::header(const std::string& name) const {
  for (const auto& h : headers)
    if (header_name_equal(h.name, name)) return &h.value;
  return nullptr;
}

int HttpResponse::header_count(const std::string& name) const {
  int n = 0;
  for (const auto& h : headers)
    if (header_name_equal(h.name, name)) ++n;
  return n;
}

std::vector<std::string> HttpResponse::header_lines() const {
  std::vector<std::string> out;
  out.reserve(headers.size());
  for (const auto& h : headers) out.push_back(h.name + ": " + h.value);
  return out;
}

}  // namespace tovel
