#pragma once
// The one place the game prints log lines. Rules, model and shell all log
// through here so tests can capture lines and the app decides where they go.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tovel {

// Out is for the upper-case-prefixed trace lines tools read (DISPLAY_LAYOUT,
// REPLICA_…); Err for faults and refusals.
enum class LogStream { Out, Err };

using LogSink = std::function<void(LogStream, std::string_view)>;

// Writes one line (no trailing newline expected) to the current sink.
void log_line(std::string_view line, LogStream stream = LogStream::Err);
inline void log_out(std::string_view line) { log_line(line, LogStream::Out); }

// Replaces the sink; an empty sink restores the default (stdout/stderr).
// Returns the previous sink.
LogSink set_log_sink(LogSink sink);

// Collects every line logged while it lives; restores the previous sink.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view part) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  LogSink previous_;
};

}  // namespace tovel
