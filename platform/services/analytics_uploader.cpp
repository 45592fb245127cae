// AnalyticsUploader's worker: one thread that owns the database connection and the HTTP client,
// woken by new events, by consent and by the end of a back-off wait. It loads the HTTP transport
// module itself, only when an upload address is configured.
#include "platform/services/analytics_uploader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

#include "engine/services/wall_clock.h"
#include "platform/services/http_transport.h"
#include "platform/services/otlp_logs.h"

namespace sr {

namespace {

using Clock = std::chrono::steady_clock;

std::string RandomHex(int digits) {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < digits; ++i) text += kHex[device() % 16];
  return text;
}

// How many records the receiver turned away, from an OTLP response body ("0" when it says none).
std::int64_t RejectedRecords(const std::string& body, std::string& message) {
  const auto json = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object() || !json.contains("partialSuccess") || !json["partialSuccess"].is_object()) return 0;
  const auto& partial = json["partialSuccess"];
  if (partial.contains("errorMessage") && partial["errorMessage"].is_string())
    message = partial["errorMessage"].get<std::string>().substr(0, 200);
  if (!partial.contains("rejectedLogRecords")) return 0;
  const auto& n = partial["rejectedLogRecords"];
  if (n.is_number_integer()) return n.get<std::int64_t>();
  if (n.is_string()) {
    try {
      return std::stoll(n.get<std::string>());
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

AnalyticsUploader::AnalyticsUploader(Options options) : options_(std::move(options)), session_(RandomHex(16)) {
  if (!options_.nowUnixMs) {
    options_.nowUnixMs = [] { return NowUnixMs(); };
  }
  if (!options_.settings.otlpEndpoint.empty()) {
    std::string error;
    if (auto base = HttpAddress::Parse(options_.settings.otlpEndpoint, &error)) {
      endpoint_ = base->WithPathSuffix(OtlpLogs::kPath);
    } else {
      Line(true, "Analytics upload address is not usable (" + error + "); events are kept on this device only");
    }
  }
  worker_ = std::thread([this] { Run(); });
}

AnalyticsUploader::~AnalyticsUploader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void AnalyticsUploader::Line(bool error, std::string line) { ServiceLines::Write(options_.lines, error, std::move(line)); }

void AnalyticsUploader::Record(std::string_view service, std::string_view name, std::string parameters) {
  AnalyticsEvent event{options_.nowUnixMs(), session_, std::string(service), std::string(name), std::move(parameters)};
  {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(event));
    ++stats_.recorded;
  }
  wake_.notify_all();
}

void AnalyticsUploader::SetUploadAllowed(bool allowed) {
  {
    std::lock_guard lock(mutex_);
    allowed_ = allowed;
  }
  wake_.notify_all();
}

void AnalyticsUploader::WhenOpened(std::function<void(bool)> done) {
  bool persistent = false;
  {
    std::lock_guard lock(mutex_);
    if (!opened_) {
      whenOpened_.push_back(std::move(done));
      return;
    }
    persistent = persistent_;
  }
  done(persistent);
}

void AnalyticsUploader::SetConsentCheck(std::function<bool()> consentAllows) {
  {
    std::lock_guard lock(mutex_);
    consentAllows_ = std::move(consentAllows);
  }
  wake_.notify_all();
}

bool AnalyticsUploader::UploadAllowedLocked() const { return allowed_ && (!consentAllows_ || consentAllows_()); }

void AnalyticsUploader::RetryNow() {
  {
    std::lock_guard lock(mutex_);
    retryNow_ = true;
  }
  wake_.notify_all();
}

AnalyticsUploader::Stats AnalyticsUploader::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

bool AnalyticsUploader::WaitUntilSettled(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return settled_.wait_for(lock, timeout, [this] {
    return incoming_.empty() && !busy_ && (stats_.unsent == 0 || !UploadAllowedLocked() || !canUpload_);
  });
}

void AnalyticsUploader::Run() {
  std::unique_ptr<AnalyticsDatabase> db = AnalyticsDatabase::Open(options_.databaseFile, options_.lines);
  const AnalyticsSettings& settings = options_.settings;
  std::unique_ptr<HttpClient> client;
  if (endpoint_) {
    std::string why;
    const HttpTransport* transport = options_.transport ? options_.transport(why) : HttpTransport::Get(why);
    if (transport) {
      HttpClientSettings http;
      http.timeout = std::chrono::milliseconds(settings.timeoutMs);
      http.keepAlive = true;
      client = transport->NewClient(endpoint_->Origin(), http);
    } else {
      Line(true, "Analytics upload to " + endpoint_->Shown() + " is off (" + why +
                     "); events are kept on this device only");
    }
  }
  // Every database call runs outside the lock, so Record never waits for the disk.
  std::vector<std::function<void(bool)>> opened;
  const std::int64_t unsentAtStart = db->Count(AnalyticsDatabase::Sent::No);
  {
    std::lock_guard lock(mutex_);
    stats_.databasePersistent = db->persistent();
    stats_.unsent = unsentAtStart;
    canUpload_ = client != nullptr;
    opened_ = true;
    persistent_ = db->persistent();
    opened.swap(whenOpened_);
  }
  for (auto& done : opened) done(db->persistent());

  int failures = 0;
  bool overflowing = false;
  bool outage = false;
  Clock::time_point nextTry = Clock::now();
  std::minstd_rand jitter(std::random_device{}());

  for (;;) {
    std::vector<AnalyticsEvent> batch;
    bool stopping = false;
    bool allowed = false;
    {
      std::unique_lock lock(mutex_);
      busy_ = false;
      settled_.notify_all();
      auto waiting = [&] { return client && stats_.unsent > 0; };
      for (;;) {
        if (stop_ || !incoming_.empty() || retryNow_) break;
        const bool allowedNow = UploadAllowedLocked();
        if (waiting() && allowedNow && Clock::now() >= nextTry) break;
        if (waiting() && allowedNow) {
          wake_.wait_until(lock, nextTry);
        } else if (waiting() && allowed_) {
          // Consent may come at any moment and nobody tells the worker: look again now and then.
          wake_.wait_for(lock, std::chrono::milliseconds(250));
        } else {
          wake_.wait(lock);
        }
      }
      batch.swap(incoming_);
      stopping = stop_;
      allowed = UploadAllowedLocked();
      if (retryNow_) nextTry = Clock::now();
      retryNow_ = false;
      busy_ = true;
    }

    if (!batch.empty()) {
      const bool stored = db->Append(batch);
      // The queue is bounded: beyond maxUnsent the oldest unsent events go, so the newest (what the
      // player does now) survive a long time offline. One line when it starts dropping: an error
      // while a receiver is configured (events are lost), information when there is none (the
      // device only ever keeps its latest events).
      const std::int64_t dropped = db->TrimUnsent(settings.maxUnsent);
      if (dropped > 0 && !overflowing) {
        const std::string most = std::to_string(settings.maxUnsent);
        if (endpoint_) {
          Line(true, "Analytics: more than " + most + " events wait to be sent; dropping the oldest");
        } else {
          Line(false, "Analytics: no upload address, so this device keeps only the latest " + most +
                          " events; dropping the oldest");
        }
      }
      overflowing = dropped > 0;
      const std::int64_t unsentNow = db->Count(AnalyticsDatabase::Sent::No);
      std::lock_guard lock(mutex_);
      if (stored) stats_.stored += static_cast<std::int64_t>(batch.size());
      stats_.unsent = unsentNow;
    }

    std::int64_t unsent = 0;
    {
      std::lock_guard lock(mutex_);
      unsent = stats_.unsent;
    }
    // On the way out one more try, unless the receiver is already known to be down: closing the game
    // never waits on a dead server.
    if (allowed && client && unsent > 0 && (stopping ? !outage : Clock::now() >= nextTry)) {
      // While the game runs a batch may take its time; on the way out, only about one timeout.
      const Clock::time_point deadline =
          stopping ? Clock::now() + std::chrono::milliseconds(settings.timeoutMs) : Clock::time_point::max();
      std::string reason;
      std::chrono::milliseconds retryAfter{0};  // what a throttling receiver asked for
      std::int64_t delivered = 0;
      bool ok = true;
      while (ok) {
        std::vector<StoredAnalyticsEvent> rows = db->Unsent(settings.batchSize);
        if (rows.empty()) break;
        std::vector<std::int64_t> ids;
        ids.reserve(rows.size());
        for (const auto& row : rows) ids.push_back(row.id);
        const std::string body = OtlpLogs::Encode(rows, db->installId());
        const HttpResult result = client->Post(endpoint_->path, body, "application/json");
        {
          std::lock_guard lock(mutex_);
          ++stats_.requests;
        }
        if (!result.answered) {
          ok = false;
          reason = result.error;
        } else if (result.status >= 200 && result.status < 300) {
          std::string message;
          const std::int64_t rejected = RejectedRecords(result.body, message);
          if (rejected > 0) {
            Line(true, "Analytics upload to " + endpoint_->Shown() + ": the receiver turned away " +
                           std::to_string(rejected) + " of " + std::to_string(rows.size()) + " events (" + message +
                           ")");
          }
          db->Mark(ids, AnalyticsDatabase::Sent::Delivered);
          delivered += static_cast<std::int64_t>(rows.size());
        } else if (result.status == 400) {
          // The receiver cannot read these events; sending them again would fail the same way.
          Line(true, "Analytics upload to " + endpoint_->Shown() + ": the receiver rejected " +
                         std::to_string(rows.size()) + " events as malformed (HTTP 400); they are not sent again");
          db->Mark(ids, AnalyticsDatabase::Sent::Rejected);
        } else {
          ok = false;
          reason = "HTTP " + std::to_string(result.status);
          const std::string& after = result.retryAfter;
          if (!after.empty() && after.size() <= 6 && after.find_first_not_of("0123456789") == std::string::npos)
            retryAfter = std::chrono::seconds(std::stoi(after));
        }
        const std::int64_t unsentNow = db->Count(AnalyticsDatabase::Sent::No);
        {
          std::lock_guard lock(mutex_);
          if (!ok) ++stats_.failedRequests;
          stats_.unsent = unsentNow;
        }
        if (Clock::now() >= deadline) break;
        {
          std::lock_guard lock(mutex_);
          if (stop_ && !stopping) break;  // the game is closing: the next turn does it in bounded time
        }
      }
      if (ok) {
        if (outage && delivered > 0) Line(false, "Analytics upload to " + endpoint_->Shown() + " works again");
        outage = outage && delivered == 0;
        failures = 0;
        nextTry = Clock::now();
      } else {
        std::int64_t left = 0;
        {
          std::lock_guard lock(mutex_);
          left = stats_.unsent;
        }
        if (!outage) {
          Line(true, "Analytics upload to " + endpoint_->Shown() + " failed (" + reason + "); " +
                         std::to_string(left) + " events wait for a later try");
        }
        outage = true;
        ++failures;
        // Doubling waits from retry_min_ms up to retry_max_ms, each shortened by up to a fifth at
        // random so that many players do not retry in step.
        double wait = settings.retryMinMs;
        for (int i = 1; i < failures && wait < settings.retryMaxMs; ++i) wait *= 2;
        wait = std::min<double>(wait, settings.retryMaxMs);
        wait *= 1.0 - 0.2 * std::uniform_real_distribution<double>(0.0, 1.0)(jitter);
        // A receiver that says when to come back is obeyed, up to retry_max_ms.
        const auto waitFor = std::max(std::chrono::milliseconds(static_cast<std::int64_t>(wait)),
                                      std::min(retryAfter, std::chrono::milliseconds(settings.retryMaxMs)));
        nextTry = Clock::now() + waitFor;
      }
    }
    if (stopping) break;
  }
  db->TrimSent(100000);
  std::lock_guard lock(mutex_);
  busy_ = false;
  settled_.notify_all();
}

}  // namespace sr
