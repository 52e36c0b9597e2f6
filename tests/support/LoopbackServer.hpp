#pragma once
// Test support: a real HTTP server on the loopback address, for the tests
// that drive the libcurl client (nothing else is ever contacted).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tovel::test {

// A tiny HTTP/1.1 server on 127.0.0.1, one connection at a time; a query after the path is ignored:
//   /ok      200 with a Date header (twice X-Twice), body "hello"
//   /echo    200 echoing the request body
//   /moved   302 to /ok
//   /slow    never answers (holds the connection until the client gives up)
//   /arena/* answers scripted by the test, per route, in order (503 when none
//            is left); request heads and bodies are capped at 64 KB (413)
class LoopbackServer {
 public:
  static constexpr size_t MAX_BYTES = 64 * 1024;
  struct Answer {
    Answer(int status_ = 200, std::string body_ = "", int delay = 0, std::string extra = "", bool repeats = false)
        : status(status_), body(std::move(body_)), delay_ms(delay), headers(std::move(extra)), repeat(repeats) {}
    int status = 200;
    std::string body;
    int delay_ms = 0;
    std::string headers;  // extra "Name: value\r\n" lines
    bool repeat = false;  // stays as the route's answer once reached
  };
  void script(const std::string& route, Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    scripts_[route].push_back(std::move(answer));
  }
  size_t scripted(const std::string& route) {
    std::lock_guard<std::mutex> lock(mutex_);
    return scripts_[route].size();
  }
  struct Seen {
    std::string method;
    std::string path;
    std::string head;  // request line and headers
    std::string body;
  };

  LoopbackServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::vector<Seen> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  bool wait_readable(int fd) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      int rc = ::poll(&p, 1, 20);
      if (rc > 0) return true;
      if (rc < 0) return false;
    }
    return false;
  }

  void run() {
    while (wait_readable(fd_)) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      serve(c);
      ::close(c);
    }
  }

  void serve(int c) {
    std::string data;
    char buf[4096];
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      if (data.size() > MAX_BYTES) return refuse(c);
      if (!wait_readable(c)) return;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      data.append(buf, static_cast<size_t>(n));
    }
    Seen s;
    s.head = data.substr(0, head_end);
    size_t sp1 = s.head.find(' '), sp2 = s.head.find(' ', sp1 + 1);
    s.method = s.head.substr(0, sp1);
    s.path = s.head.substr(sp1 + 1, sp2 - sp1 - 1);
    size_t length = 0;
    if (size_t at = s.head.find("Content-Length: "); at != std::string::npos)
      length = std::stoul(s.head.substr(at + 16));
    if (length > MAX_BYTES) return refuse(c);
    s.body = data.substr(head_end + 4);
    while (s.body.size() < length) {
      if (!wait_readable(c)) return;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) return;
      s.body.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(s);
    }

    std::string reply;
    auto ok = [&](const std::string& body, const std::string& extra) {
      reply = "HTTP/1.1 200 OK\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n\r\n" + (s.method == "HEAD" ? "" : body);
    };
    const std::string route = s.path.substr(0, s.path.find('?'));
    if (route == "/ok") {
      ok("hello", "Date: Tue, 03 Jun 2025 10:00:00 GMT\r\nX-Twice: a\r\nX-Twice: b\r\n");
    } else if (route == "/echo") {
      ok(s.body, "");
    } else if (route == "/moved") {
      reply = "HTTP/1.1 302 Found\r\nLocation: " + url("/ok") + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (route == "/slow") {
      // Hold on until the client closes its end.
      while (wait_readable(c) && ::recv(c, buf, sizeof buf, 0) > 0) {
      }
      return;
    } else if (route.rfind("/arena/", 0) == 0) {
      std::optional<Answer> answer;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& queue = scripts_[route];
        if (!queue.empty()) {
          answer = queue.front();
          if (!queue.front().repeat || queue.size() > 1) queue.pop_front();
        }
      }
      if (!answer) answer = Answer{503, "", 0, "", false};
      for (int waited = 0; waited < answer->delay_ms && !stop_; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      reply = "HTTP/1.1 " + std::to_string(answer->status) + " Scripted\r\n" + answer->headers +
              "Content-Type: application/json\r\nContent-Length: " + std::to_string(answer->body.size()) +
              "\r\nConnection: close\r\n\r\n" + answer->body;
    } else {
      reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  void refuse(int c) {
    const std::string reply = "HTTP/1.1 413 Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
  }

  std::map<std::string, std::deque<Answer>> scripts_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Seen> seen_;
};

}  // namespace tovel::test
