// Log and LogCapture over spdlog's default logger. A capture is an extra sink on that logger.
#include "engine/core/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <mutex>

namespace sr {

namespace {

// Built on the first call, so code running during static initialisation can log too. The console
// sink goes in first, and SetConsoleEnabled relies on it staying at the front.
std::shared_ptr<spdlog::logger>& Logger() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto console = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    auto l = std::make_shared<spdlog::logger>("squadrun", console);
    l->set_pattern("%^[%l]%$ %v");
    // Lines below info are dropped by the logger itself, so captures don't see them either.
    l->set_level(spdlog::level::info);
    l->flush_on(spdlog::level::err);
    return l;
  }();
  return logger;
}

}  // namespace

// The base class holds its own mutex around sink_it_; `read` is a second one that LogCapture's
// methods also take, so lines can be read while others are being logged.
struct LogCapture::Sink : spdlog::sinks::base_sink<std::mutex> {
  std::vector<LogLine> lines;
  mutable std::mutex read;

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    std::lock_guard lock(read);
    // Critical counts as Error and a warning as Info. The text is copied because the payload is
    // only a view into the logger's buffer.
    lines.push_back({msg.level >= spdlog::level::err ? LogLevel::Error : LogLevel::Info,
                     std::string(msg.payload.data(), msg.payload.size())});
  }
  void flush_() override {}
};

// Passed as an argument, not as the format, so braces inside the message are printed as they are.
void Log::Info(std::string_view message) { Logger()->info("{}", message); }
void Log::Error(std::string_view message) { Logger()->error("{}", message); }

void Log::SetConsoleEnabled(bool enabled) {
  auto& sinks = Logger()->sinks();
  // Changes the console sink's level, not the logger's, so captures go on collecting while the
  // console is silent.
  if (!sinks.empty()) sinks.front()->set_level(enabled ? spdlog::level::trace : spdlog::level::off);
}

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { Logger()->sinks().push_back(sink_); }

LogCapture::~LogCapture() {
  auto& sinks = Logger()->sinks();
  // Removes by pointer, so captures may end in any order without detaching one another.
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(sink_->read);
  return sink_->lines;
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(sink_->read);
  return static_cast<int>(std::count_if(sink_->lines.begin(), sink_->lines.end(),
                                        [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::ErrorCount() const {
  std::lock_guard lock(sink_->read);
  return static_cast<int>(std::count_if(sink_->lines.begin(), sink_->lines.end(),
                                        [](const LogLine& l) { return l.level == LogLevel::Error; }));
}

void LogCapture::Clear() {
  // The sink stays attached: later lines are collected and counted from zero.
  std::lock_guard lock(sink_->read);
  sink_->lines.clear();
}

}  // namespace sr
