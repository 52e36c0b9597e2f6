/*
 * Sends every log line through one shared, replaceable sink, which a capture swaps for its own and
 * puts back when destroyed.
 */
#include "base/Log.hpp"

#include <cstdio>

namespace tovel {
namespace {

void default_sink(LogStream stream, std::string_view line) {
  std::FILE* out = stream == LogStream::Out ? stdout : stderr;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  if (stream == LogStream::Out) std::fflush(out);
}

// Built on first use, so logging works even during static initialisation.
LogSink& current() {
  static LogSink sink = default_sink;
  return sink;
}

}  // namespace

void log_line(std::string_view line, LogStream stream) { current()(stream, line); }

LogSink set_log_sink(LogSink sink) {
  LogSink previous = std::move(current());
  // Never left empty, so log_line can call it unchecked.
  current() = sink ? std::move(sink) : LogSink(default_sink);
  return previous;
}

LogCapture::LogCapture() {
  previous_ = set_log_sink([this](LogStream, std::string_view line) { lines_.emplace_back(line); });
}

// Nested captures must end in reverse order, or a destroyed one's sink comes back.
LogCapture::~LogCapture() { set_log_sink(std::move(previous_)); }

bool LogCapture::contains(std::string_view part) const {
  for (const auto& l : lines_)
    if (l.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace tovel
