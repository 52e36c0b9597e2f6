/*
 * Looks up a rule for each call, returns its result at once and queues its event texts, which
 * poll() later emits through sdk_event.
 */
#include "platform/fake/ScriptedBridge.hpp"

#include "base/Json.hpp"

namespace tovel {

void ScriptedBridge::on_call(const std::string& method, Value result, std::vector<std::string> events) {
  // The rule owns its copies and ignores the arguments, so repeated calls get the same reply.
  rules_[method] = [result = std::move(result), events = std::move(events)](const Value&) {
    return Reply{result, events};
  };
}

void ScriptedBridge::queue_record(const Value& event) {
  auto text = json::compact_text(event);
  // A value that cannot be written as JSON still queues an event, with empty text.
  queue_.push_back(text ? *text : std::string());
}

Value ScriptedBridge::call(const std::string& method, const Value& args) {
  // Recorded before the checks, so calls made while unavailable or without a rule can be asserted
  // too.
  calls_.push_back({method, args});
  if (!available_) return Value();
  auto it = rules_.find(method);
  if (it == rules_.end()) return Value();
  Reply reply = it->second(args);
  for (auto& e : reply.events) queue_.push_back(std::move(e));
  return reply.result;
}

void ScriptedBridge::poll() {
  // Only what is queued now; a listener's own calls answer on the next poll.
  size_t n = queue_.size();
  // The empty check matters when a listener calls poll() itself and drains the queue before this
  // loop reaches n.
  for (size_t i = 0; i < n && !queue_.empty(); ++i) {
    std::string text = std::move(queue_.front());
    queue_.pop_front();
    sdk_event.emit(text);
  }
}

std::vector<ScriptedBridge::Call> ScriptedBridge::calls_to(const std::string& method) const {
  std::vector<Call> out;
  for (const auto& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

}  // namespace tovel
