// AnalyticsUploader: the worker behind both analytics services. The main thread hands it events;
// its own thread stores each in analytics.db and, when an OTLP endpoint is configured and upload is
// allowed (consent obtained or not required), sends the unsent ones in batches to <endpoint>/v1/logs.
// Guarantees: Record never touches the disk or the network; a failed upload keeps the events for a
// later try with doubling waits; an event is marked sent only after the receiver said so, and every
// record names its event uniquely, so a batch resent after a crash is recognised as a repeat;
// shutdown finishes the request in flight and makes one last bounded try, none when the receiver is
// already known to be down. Nothing is sent before SetUploadAllowed(true). At most maxUnsent events
// wait; beyond that the oldest are dropped, with one line each time it starts. Without the HTTP
// transport module nothing is sent: one error line says why and the events stay on the device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/analytics_database.h"
#include "platform/services/http_address.h"
#include "platform/services/service_lines.h"
#include "platform/services/services_config.h"

namespace sr {

struct HttpTransport;

class AnalyticsUploader {
 public:
  struct Options {
    std::filesystem::path databaseFile;  // empty: the events live in memory for this run
    AnalyticsSettings settings;
    LineSink lines;  // where the worker writes its lines (see ServiceLines)
    std::function<std::int64_t()> nowUnixMs;  // the event time stamp; unset: the system clock
    // Where the HTTP client comes from; unset: the game's transport module.
    std::function<const HttpTransport*(std::string& why)> transport;
  };

  explicit AnalyticsUploader(Options options);
  ~AnalyticsUploader();
  AnalyticsUploader(const AnalyticsUploader&) = delete;
  AnalyticsUploader& operator=(const AnalyticsUploader&) = delete;

  // Any thread: queues one event of `service` ("events" or "design"); `parameters` is a JSON object.
  void Record(std::string_view service, std::string_view name, std::string parameters);
  // Any thread: whether events may leave the machine (and the consent check agrees). Off until
  // told otherwise.
  void SetUploadAllowed(bool allowed);
  // Any thread: asked by the worker before every upload, from its own thread: whether the user's
  // consent lets events leave the machine. None set: only SetUploadAllowed decides.
  void SetConsentCheck(std::function<bool()> consentAllows);
  // Any thread: `done` runs once the database is open (on the worker, or at once on the caller's
  // thread when it already is), with whether it is a file rather than memory.
  void WhenOpened(std::function<void(bool persistent)> done);
  // Any thread: ends the current wait after a failure and tries again at once.
  void RetryNow();

  // This run's session, 16 hexadecimal digits.
  const std::string& session() const { return session_; }

  struct Stats {
    std::int64_t recorded = 0;        // handed to Record
    std::int64_t stored = 0;          // committed to the database
    std::int64_t unsent = 0;          // in the database, not yet delivered
    std::int64_t requests = 0;        // upload requests made
    std::int64_t failedRequests = 0;  // of which did not deliver
    bool databasePersistent = false;
  };
  Stats stats() const;

  // Waits until every recorded event is stored and, when uploads can happen, delivered; or until
  // `timeout`. For tools and tests, never for a frame. True when settled.
  bool WaitUntilSettled(std::chrono::milliseconds timeout);

 private:
  void Run();
  // Sends batches while there are unsent events; false when a request failed.
  bool Upload(AnalyticsDatabase& db, std::chrono::steady_clock::time_point deadline);
  void Line(bool error, std::string line);
  // Under mutex_: SetUploadAllowed and the consent both say yes.
  bool UploadAllowedLocked() const;

  Options options_;
  std::optional<HttpAddress> endpoint_;  // <otlp_endpoint>/v1/logs, when configured
  std::string session_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;      // to the worker
  std::condition_variable settled_;   // from the worker
  std::vector<AnalyticsEvent> incoming_;
  bool allowed_ = false;
  bool stop_ = false;
  bool retryNow_ = false;
  bool opened_ = false;
  bool persistent_ = false;
  bool canUpload_ = false;  // an endpoint is configured and the worker has its HTTP client
  std::vector<std::function<void(bool)>> whenOpened_;
  std::function<bool()> consentAllows_;
  bool busy_ = true;  // the worker is opening the database, holds events taken from incoming_ or uploads
  Stats stats_;

  std::thread worker_;
};

}  // namespace sr
