// Log: the game's information and error lines, over spdlog.
// Guarantees: every line goes to the default logger; LogCapture lets a test or the autoplay bot read
// every line written while it lives, in order, with its level.
#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

namespace Log {
void Info(std::string_view message);
void Error(std::string_view message);

template <class... A>
void Info(spdlog::format_string_t<A...> format, A&&... args) {
  Info(std::string_view(fmt::format(format, std::forward<A>(args)...)));
}
template <class... A>
void Error(spdlog::format_string_t<A...> format, A&&... args) {
  Error(std::string_view(fmt::format(format, std::forward<A>(args)...)));
}

// Silences the console (tests and headless runs that print their own summary).
void SetConsoleEnabled(bool enabled);
}  // namespace Log

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line logged while it exists. Several captures may be alive at once.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  bool Contains(std::string_view text) const;  // a line equal to text
  int Count(std::string_view text) const;      // lines equal to text
  int ErrorCount() const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace sr
