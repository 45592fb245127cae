// AnalyticsDatabase: every analytics event the game reports, kept in analytics.db beside the progress
// file (table events: id, time, session, service, name, parameters, sent), and the queue of those
// not yet delivered. Guarantees: an event is committed before Append returns, so it survives kill -9;
// ids only grow, so "<install id>-<id>" names one event for ever, and the receiver can drop a batch
// it sees twice; a file that cannot be used is moved aside with one error line, and the events are
// then kept in memory for the run. Used from one thread at a time (the analytics worker).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/service_lines.h"

struct sqlite3;

namespace sr {

struct AnalyticsEvent {
  std::int64_t timeUnixMs = 0;
  std::string session;
  std::string service;     // which analytics service reported it ("events" or "design")
  std::string name;
  std::string parameters;  // a JSON object
};

struct StoredAnalyticsEvent {
  std::int64_t id = 0;
  AnalyticsEvent event;
};

class AnalyticsDatabase {
 public:
  enum class Sent : int { No = 0, Delivered = 1, Rejected = 2 };

  static constexpr const char* kFileName = "analytics.db";

  // The database in `file`, or in memory when `file` is empty or cannot be used (one error line
  // to `lines`, as every later line of this database).
  static std::unique_ptr<AnalyticsDatabase> Open(const std::filesystem::path& file, LineSink lines = {});
  ~AnalyticsDatabase();
  AnalyticsDatabase(const AnalyticsDatabase&) = delete;
  AnalyticsDatabase& operator=(const AnalyticsDatabase&) = delete;

  bool persistent() const { return persistent_; }
  // 32 hexadecimal digits, made once per database and kept in it.
  const std::string& installId() const { return installId_; }

  // Commits all of `events` in one transaction; false (one error line per outage) when it failed.
  bool Append(const std::vector<AnalyticsEvent>& events);
  // The oldest unsent events, at most `limit`.
  std::vector<StoredAnalyticsEvent> Unsent(int limit);
  bool Mark(const std::vector<std::int64_t>& ids, Sent state);
  std::int64_t Count(Sent state);
  // Deletes the oldest unsent events beyond `maxUnsent`; returns how many went.
  std::int64_t TrimUnsent(std::int64_t maxUnsent);
  // Deletes the oldest delivered or rejected events beyond `keep`, so the file stays bounded.
  void TrimSent(std::int64_t keep);

 private:
  AnalyticsDatabase() = default;
  bool Prepare(std::string& error);
  bool Exec(const char* sql, std::string& error);
  void ReportFailure(const std::string& what, const std::string& detail);

  struct Closer {
    void operator()(sqlite3* db) const;
  };
  std::filesystem::path file_;
  LineSink lines_;
  std::unique_ptr<sqlite3, Closer> db_;
  bool persistent_ = false;
  bool failing_ = false;
  std::string installId_;
};

}  // namespace sr
