#pragma once
// A store bridge for tests: every call is recorded; a script says what each
// method answers at once and which event texts it queues (built from the
// call's arguments, so a reply can echo the request number). Any text, also
// a malformed one, can be queued directly. Events wait for poll().
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/StoreBridge.hpp"

namespace tovel {

class ScriptedBridge final : public StoreBridge {
 public:
  struct Reply {
    Value result;                     // the immediate answer
    std::vector<std::string> events;  // texts queued for the next poll
  };
  using Rule = std::function<Reply(const Value& args)>;
  struct Call {
    std::string method;
    Value args;
  };

  bool available() const override { return available_; }
  void set_available(bool on) { available_ = on; }
  // Every method is offered unless removed here.
  bool has_method(const std::string& method) const override { return available_ && !missing_.count(method); }
  void remove_method(const std::string& method) { missing_.insert(method); }

  // The rule for a method replaces any earlier one; a method without a rule
  // answers null and queues nothing.
  void on_call(const std::string& method, Rule rule) { rules_[method] = std::move(rule); }
  void on_call(const std::string& method, Value result, std::vector<std::string> events = {});
  // Queues an arbitrary event text.
  void queue_event(std::string text) { queue_.push_back(std::move(text)); }
  // Queues a record as JSON text.
  void queue_record(const Value& event);

  Value call(const std::string& method, const Value& args) override;
  void poll() override;

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> calls_to(const std::string& method) const;
  size_t queued() const { return queue_.size(); }

 private:
  bool available_ = true;
  std::set<std::string> missing_;
  std::map<std::string, Rule> rules_;
  std::deque<std::string> queue_;
  std::vector<Call> calls_;
};

}  // namespace tovel
