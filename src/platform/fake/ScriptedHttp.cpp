/*
 * Moves requests from start() through in_flight_ to delivery in poll(). An answer comes from the
 * script at the start or later from answer(), and waits in the request's Flight either way. order_
 * and in_flight_ hold the same ids and must change together.
 */
#include "platform/fake/ScriptedHttp.hpp"

#include <algorithm>

namespace tovel {

void ScriptedHttp::script(HttpResponse response) { script_.push_back(std::move(response)); }

HttpResponse ScriptedHttp::reply(int status, std::vector<HttpHeader> headers, std::string body) {
  HttpResponse r;
  r.ok = true;
  r.status = status;
  r.headers = std::move(headers);
  r.body = std::move(body);
  return r;
}

HttpResponse ScriptedHttp::failure(std::string error, bool timed_out) {
  HttpResponse r;
  r.ok = false;
  r.timed_out = timed_out;
  r.error = std::move(error);
  return r;
}

bool ScriptedHttp::answer(HttpRequestId id, HttpResponse response) {
  auto it = in_flight_.find(id);
  // A request takes one answer: a scripted one, or one given earlier by hand, is not replaced.
  if (it == in_flight_.end() || it->second.answered) return false;
  it->second.answered = true;
  it->second.response = std::move(response);
  return true;
}

HttpRequestId ScriptedHttp::start(const HttpRequest& request) {
  // A refused start returns 0, is not listed in sent_ and uses up no scripted answer. Real ids
  // begin at 1, so 0 cannot be mistaken for one.
  if (!refuse_.empty()) {
    last_error_ = refuse_;
    return 0;
  }
  HttpRequestId id = ++next_id_;
  sent_.push_back({id, request});
  Flight flight;
  if (!script_.empty()) {
    flight.answered = true;
    flight.response = std::move(script_.front());
    script_.pop_front();
  }
  in_flight_.emplace(id, std::move(flight));
  order_.push_back(id);
  return id;
}

void ScriptedHttp::cancel(HttpRequestId id) {
  // An unknown or already delivered id is ignored and does not appear in cancelled().
  if (in_flight_.erase(id) == 0) return;
  order_.erase(std::remove(order_.begin(), order_.end(), id), order_.end());
  cancelled_.push_back(id);
}

void ScriptedHttp::cancel_all() {
  for (HttpRequestId id : order_) cancelled_.push_back(id);
  in_flight_.clear();
  order_.clear();
}

void ScriptedHttp::poll() {
  std::vector<HttpResponse> done;
  for (auto it = order_.begin(); it != order_.end();) {
    auto f = in_flight_.find(*it);
    if (f != in_flight_.end() && f->second.answered) {
      HttpResponse r = std::move(f->second.response);
      // The id is filled in here, since a scripted response is written before its request has one.
      r.id = *it;
      done.push_back(std::move(r));
      in_flight_.erase(f);
      it = order_.erase(it);
    } else {
      ++it;
    }
  }
  // Deliver only after the walk, so that a receiver may start or cancel requests without upsetting
  // the iterators. A request started here waits for the next poll, even with a scripted answer.
  for (const auto& r : done) deliver(r);
}

}  // namespace tovel
