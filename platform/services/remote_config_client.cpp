// RemoteConfigClient over the HTTP transport module: one worker thread takes fetch requests in order
// and loads the module on the first fetch from an address, so a run without one never maps it.
#include "platform/services/remote_config_client.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <chrono>

#include "engine/services/wall_clock.h"
#include "platform/services/http_transport.h"

namespace sr {

namespace {

// A whole number in the signed 64-bit range, given as a JSON integer or as a text of decimal digits.
bool ReadWhole(const nlohmann::json& value, std::int64_t& out) {
  // Must come before the signed test, which is also true for unsigned values: read as signed,
  // 9223372036854775808 would turn negative instead of being refused.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
  }
  if (value.is_number_integer()) {
    out = value.get<std::int64_t>();
    return true;
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    // The longest 64-bit value, the lowest negative one, takes 20 characters, so 24 leaves room
    // for a few leading zeros.
    if (text.empty() || text.size() > 24) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // Both tests are needed: "12abc" parses as 12 without an error but stops before the end, while
    // a number out of range reports an error. A leading minus is accepted, a plus sign or a space
    // is not. `out` may already hold the 12 when this returns false, so callers must use it only
    // on true.
    return ec == std::errc() && end == text.data() + text.size();
  }
  return false;
}

}  // namespace

RemoteConfigClient::RemoteConfigClient(Options options) : options_(std::move(options)) {
  if (!options_.settings.url.empty()) {
    std::string error;
    address_ = HttpAddress::Parse(options_.settings.url, &error);
    if (!address_) Line(true, "Remote configuration address is not usable (" + error + "); nothing is fetched");
  }
  // Started last, because the worker reads address_ and options_ without taking the mutex; neither
  // is changed after this point.
  worker_ = std::thread([this] { Run(); });
}

RemoteConfigClient::~RemoteConfigClient() {
  {
    // stop_ changes under the mutex so that the worker cannot test it, miss the change and then
    // sleep through the notification.
    std::lock_guard lock(mutex_);
    stop_ = true;
    pending_.clear();
  }
  wake_.notify_all();
  // A fetch already taken from the queue runs to its end, and its callback still runs during this
  // join. Whatever the callback uses must therefore outlive the client, and the callback must not
  // destroy the client, since the worker would then join itself.
  worker_.join();
}

void RemoteConfigClient::Line(bool error, std::string line) const { ServiceLines::Write(options_.lines, error, std::move(line)); }

void RemoteConfigClient::Fetch(Done done) {
  {
    std::lock_guard lock(mutex_);
    // Once stopping has begun the request is dropped, and `done` is not called.
    if (stop_) return;
    pending_.push_back(std::move(done));
  }
  wake_.notify_all();
}

// Takes one request at a time in queue order. The mutex is released before the fetch and the
// callback, so Fetch can queue more meanwhile, even from inside a callback.
void RemoteConfigClient::Run() {
  for (;;) {
    Done done;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !pending_.empty(); });
      // Tested before the queue, so stopping wins over requests still waiting.
      if (stop_) return;
      done = std::move(pending_.front());
      pending_.pop_front();
    }
    Result result = FetchOnce();
    if (done) done(std::move(result));
  }
}

RemoteConfigClient::Result RemoteConfigClient::FetchOnce() {
  if (!address_) return Result{};  // nothing configured: the plain no-network failure
  const std::string shown = address_->Shown();
  std::string why;
  // Asked for on each fetch, so a module that becomes available later is used; only the error line
  // is limited to once.
  const HttpTransport* transport = options_.transport ? options_.transport(why) : HttpTransport::Get(why);
  if (!transport) {
    if (!transportMissingSaid_) Line(true, "Remote configuration from " + shown + " is off: " + why);
    transportMissingSaid_ = true;
    return Result{};
  }
  HttpClientSettings settings;
  settings.timeout = std::chrono::milliseconds(options_.settings.timeoutMs);
  const std::unique_ptr<HttpClient> client = transport->NewClient(address_->Origin(), settings);
  std::string body;
  bool tooLarge = false;
  const HttpResult response = client->Get(address_->path, {{"Accept", "application/json"}},
                                          [&](const char* data, std::size_t length) {
                                            // Checked before appending, so the body never grows
                                            // past the limit: with 65000 bytes held, a piece of
                                            // 536 still fits and one of 537 ends the transfer.
                                            if (body.size() + length > kMaxBodyBytes) {
                                              tooLarge = true;
                                              return false;
                                            }
                                            body.append(data, length);
                                            return true;
                                          });
  // Tested before the response itself, so that a transfer cut short here is reported as too large
  // and not as whatever error the abort produced.
  if (tooLarge) {
    Line(true, "Remote configuration from " + shown + ": the answer is larger than " +
                   std::to_string(kMaxBodyBytes) + " bytes; nothing was taken");
    return Result{};
  }
  if (!response.answered) {
    Line(true, "Remote configuration from " + shown + " failed (" + response.error + ")");
    return Result{};
  }
  // Anything but 200 is a failure, including other success codes such as 204.
  if (response.status != 200) {
    Line(true, "Remote configuration from " + shown + " failed (HTTP " + std::to_string(response.status) + ")");
    return Result{};
  }
  return Parse(body, shown, options_.lines);
}

// Static and free of network use, so a body can be checked without a client. The result starts as
// a Failure and becomes a Success at the very end. Single bad entries do not fail the whole: an
// empty object, or one whose entries are all ignored, is still a Success with no values.
RemoteConfigClient::Result RemoteConfigClient::Parse(std::string_view body, const std::string& source,
                                                     const LineSink& lines) {
  Result result;
  const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
    ServiceLines::Write(lines, true,
         "Remote configuration from " + source + ": the answer is not a JSON object; nothing was taken");
    return result;
  }
  // Too many keys refuse the whole body, not just the surplus.
  if (json.size() > kMaxKeys) {
    ServiceLines::Write(lines, true, "Remote configuration from " + source + ": more than " + std::to_string(kMaxKeys) +
                          " values; nothing was taken");
    return result;
  }
  std::string ignored;
  int ignoredCount = 0;
  for (const auto& [key, value] : json.items()) {
    std::int64_t whole = 0;
    // An overlong key is ignored in the same way as a bad value. Fractions are refused even when
    // whole, so 3.0 is left out while 3 and "3" are taken.
    if (key.size() <= kMaxKeyLength && ReadWhole(value, whole)) {
      result.values.emplace(key, whole);
      continue;
    }
    // At most five names are listed, each cut to the key limit, to keep the log line short; with 7
    // bad entries the line ends in " and 2 more".
    if (++ignoredCount <= 5) {
      ignored += (ignored.empty() ? "\"" : ", \"") + key.substr(0, kMaxKeyLength) + "\"";
    }
  }
  if (ignoredCount > 0) {
    if (ignoredCount > 5) ignored += " and " + std::to_string(ignoredCount - 5) + " more";
    ServiceLines::Write(lines, true, "Remote configuration from " + source + ": ignored values that are not 64-bit whole numbers: " +
                          ignored);
  }
  result.status = Status::Success;
  result.fetchTimeUnixMs = NowUnixMs();
  return result;
}

}  // namespace sr
