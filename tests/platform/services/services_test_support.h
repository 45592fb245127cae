// Helpers for the networked-service tests: a collector of the lines a worker thread writes that a
// test can wait on, and a bare loopback HTTP server whose handler a test writes (for answers our own
// server never gives: bodies that are not JSON, answers held past the client's timeout).
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sr::test {

class Lines {
 public:
  std::function<void(bool, std::string)> Sink() {
    return [this](bool error, std::string line) {
      std::lock_guard lock(mutex_);
      lines_.push_back({error, std::move(line)});
      changed_.notify_all();
    };
  }
  std::vector<std::string> Errors() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
      if (l.error) out.push_back(l.text);
    return out;
  }
  std::vector<std::string> Infos() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_)
      if (!l.error) out.push_back(l.text);
    return out;
  }
  // Waits until `count` lines hold `part`; false after `timeout`.
  bool WaitFor(const std::string& part, int count = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      int n = 0;
      for (const auto& l : lines_) n += l.text.find(part) != std::string::npos;
      return n >= count;
    });
  }

 private:
  struct Line {
    bool error;
    std::string text;
  };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Line> lines_;
};

// A gate a server handler can wait at until the test opens it (or a bounded time passes).
class Gate {
 public:
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

class BareServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  explicit BareServer(const std::string& path, Handler handler) {
    server_.Get(path, std::move(handler));
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~BareServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace sr::test
