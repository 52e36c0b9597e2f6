#pragma once
// The seam to the store platform's native plug-in. Methods are called with
// their arguments as a JSON array; a few answer at once (the consent
// queries), the rest answer later with events. Events are JSON texts, each
// naming its `kind`; they queue up and reach `sdk_event` only from poll(),
// which the frame loop calls, so listeners never run on another thread.
// Listeners must treat a text as untrusted: it may not even be JSON.
#include <string>
#include <vector>

#include "base/Signal.hpp"
#include "base/Value.hpp"

namespace tovel {

class StoreBridge {
 public:
  virtual ~StoreBridge() = default;

  // A plug-in is there to talk to.
  virtual bool available() const = 0;
  // The native side offers this method (cloud save is optional).
  virtual bool has_method(const std::string& method) const = 0;
  // The immediate answer (null for methods that answer by event).
  virtual Value call(const std::string& method, const Value& args) = 0;
  // Hands the queued event texts to `sdk_event`, oldest first. Events that
  // arrive while it runs wait for the next poll.
  virtual void poll() = 0;

  Signal<const std::string&> sdk_event;
};

// The desktop build: no plug-in, every call answers null, no events.
class NoBridge final : public StoreBridge {
 public:
  bool available() const override { return false; }
  bool has_method(const std::string&) const override { return false; }
  Value call(const std::string&, const Value&) override { return Value(); }
  void poll() override {}
};

}  // namespace tovel
