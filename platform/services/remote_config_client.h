// RemoteConfigClient: fetches the remote tuning values from the configured address on its own
// thread. The values are one JSON object of whole numbers (or texts holding one), e.g.
// {"Ads_Frequency": 3, "MaxUpgradePrice": 1000, "PlayerFailedAttempts": 5}.
// Guarantees: a fetch never blocks its caller and ends within about two timeouts; no address, no
// answer, an HTTP error, a body over 64 KiB or a body that is not such an object is a Failure with
// one error line (none when no address is configured: that is the shipped default); a value that is
// not a 64-bit whole number is left out, with one error line naming it. Without the HTTP transport
// module every fetch is a Failure, and the first one says why in one error line.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/http_address.h"
#include "platform/services/service_lines.h"
#include "platform/services/services_config.h"

namespace sr {

struct HttpTransport;

class RemoteConfigClient {
 public:
  enum class Status { Success, Failure };
  struct Result {
    Status status = Status::Failure;
    std::map<std::string, std::int64_t, std::less<>> values;
    std::int64_t fetchTimeUnixMs = 0;  // when the values arrived (Success only)
  };
  using Done = std::function<void(Result)>;

  static constexpr std::size_t kMaxBodyBytes = 64 * 1024;
  static constexpr std::size_t kMaxKeys = 256;
  static constexpr std::size_t kMaxKeyLength = 128;

  struct Options {
    RemoteConfigSettings settings;
    LineSink lines;  // unset: written from the worker thread
    // Where the HTTP client comes from; unset: the game's transport module.
    std::function<const HttpTransport*(std::string& why)> transport;
  };
  explicit RemoteConfigClient(Options options);
  // Waits for a fetch in progress (bounded by its timeouts); fetches not yet begun are dropped
  // without calling back.
  ~RemoteConfigClient();
  RemoteConfigClient(const RemoteConfigClient&) = delete;
  RemoteConfigClient& operator=(const RemoteConfigClient&) = delete;

  // Starts one fetch; `done` runs once, on the worker thread, with its result.
  void Fetch(Done done);

  // Reads a body; a Failure with one line to `lines` when it is not an object of whole numbers.
  static Result Parse(std::string_view body, const std::string& source, const LineSink& lines);

 private:
  void Run();
  Result FetchOnce();
  void Line(bool error, std::string line) const;

  Options options_;
  std::optional<HttpAddress> address_;
  bool transportMissingSaid_ = false;  // worker thread only
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Done> pending_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace sr
