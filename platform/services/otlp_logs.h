// OtlpLogs: analytics events as OpenTelemetry log records in the OTLP/HTTP JSON encoding (the body
// of POST /v1/logs), and back. Each record carries the event name (eventName and the "event.name"
// attribute), its parameters as a key-value body, and the attributes "log.record.uid" (unique per
// event, so a receiver can drop one it has already taken), "session.id" and
// "squadrun.analytics.service". Decode is for our own test receiver: it bounds every size and
// checks every type, rejecting a record it cannot read rather than the whole request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/analytics_database.h"

namespace sr {

class OtlpLogs {
 public:
  static constexpr const char* kPath = "/v1/logs";
  static constexpr std::size_t kMaxRecords = 10000;
  static constexpr std::size_t kMaxText = 256;             // names, sessions, ids
  static constexpr std::size_t kMaxParameterBytes = 8192;  // one event's parameters as JSON

  // The uid of a stored event: "<install id>-<row id>".
  static std::string Uid(std::string_view installId, std::int64_t id);

  // An ExportLogsServiceRequest holding `events` under one resource (service.name "squadrun",
  // service.instance.id `installId`).
  static std::string Encode(const std::vector<StoredAnalyticsEvent>& events, std::string_view installId);

  struct Record {
    std::string uid;
    AnalyticsEvent event;
  };
  struct Decoded {
    std::vector<Record> records;
    std::int64_t rejected = 0;  // records that could not be read
    std::string firstProblem;   // what was wrong with the first of them
  };
  // False with `error` when the body is not an export request at all.
  static bool Decode(std::string_view body, Decoded& out, std::string& error);
};

}  // namespace sr
