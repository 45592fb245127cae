// OtlpLogs with nlohmann::json. OTLP's JSON form: lowerCamelCase field names, 64-bit integers as
// decimal strings, enums as numbers, attributes as lists of {key, value: AnyValue}.
#include "platform/services/otlp_logs.h"

#include <nlohmann/json.hpp>

#include <charconv>

namespace sr {

namespace {

using Json = nlohmann::json;

Json StringValue(std::string_view text) { return Json{{"stringValue", std::string(text)}}; }

Json Attribute(std::string_view key, std::string_view text) {
  return Json{{"key", std::string(key)}, {"value", StringValue(text)}};
}

// One JSON parameter value as an OTLP AnyValue.
Json AnyValue(const Json& value) {
  // The order matters: is_number() is also true for integers, so they must be taken first to keep
  // all their digits. Null, arrays and objects have no case of their own and travel as their JSON
  // text, so [1,2] comes back from Decode as the string "[1,2]".
  if (value.is_string()) return StringValue(value.get_ref<const std::string&>());
  if (value.is_boolean()) return Json{{"boolValue", value.get<bool>()}};
  if (value.is_number_integer()) return Json{{"intValue", std::to_string(value.get<std::int64_t>())}};
  if (value.is_number()) return Json{{"doubleValue", value.get<double>()}};
  return StringValue(value.dump());
}

// An OTLP AnyValue back as JSON; false when it is not a scalar we write.
bool FromAnyValue(const Json& any, Json& out) {
  // Exactly one member is required, which also makes begin() valid below.
  if (!any.is_object() || any.size() != 1) return false;
  const auto entry = any.begin();
  const std::string& kind = entry.key();
  const Json& value = entry.value();
  if (kind == "stringValue" && value.is_string()) {
    out = value;
  } else if (kind == "boolValue" && value.is_boolean()) {
    out = value;
  } else if (kind == "doubleValue" && value.is_number()) {
    // Converting keeps the type: a 3 sent as doubleValue is stored as 3.0, not as an integer.
    out = value.get<double>();
  } else if (kind == "intValue" && (value.is_string() || value.is_number_integer())) {
    if (value.is_number_integer()) {
      out = value;
    } else {
      const auto& text = value.get_ref<const std::string&>();
      std::int64_t n = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // The whole text must be one number that fits in 64 bits: "42" is taken, while "42x", an
      // empty string or an overflow is refused.
      if (ec != std::errc() || end != text.data() + text.size()) return false;
      out = n;
    }
  } else {
    return false;
  }
  return true;
}

// Takes a non-negative integer or its decimal string and cuts it to whole milliseconds:
// "1700000000123456789" becomes 1700000000123. Negative and fractional values are refused, and
// `ms` is then left alone.
bool ReadUnixNano(const Json& value, std::int64_t& ms) {
  std::uint64_t nanos = 0;
  if (value.is_number_unsigned()) {
    nanos = value.get<std::uint64_t>();
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), nanos);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
  } else {
    return false;
  }
  // The cast cannot overflow, since even the largest uint64 divided by a million is far below the
  // int64 limit.
  ms = static_cast<std::int64_t>(nanos / 1000000u);
  return true;
}

// The limit counts bytes, not characters. The type test must come first because get_ref throws on
// a value that is not a string. `out` changes only on success.
bool ShortText(const Json& value, std::string& out) {
  if (!value.is_string() || value.get_ref<const std::string&>().size() > OtlpLogs::kMaxText) return false;
  out = value.get<std::string>();
  return true;
}

// One log record; false with `problem` when it cannot be taken.
bool ReadRecord(const Json& record, OtlpLogs::Record& out, std::string& problem) {
  if (!record.is_object()) {
    problem = "a log record is not an object";
    return false;
  }
  auto time = record.find("timeUnixNano");
  if (time == record.end() || !ReadUnixNano(*time, out.event.timeUnixMs)) {
    problem = "a log record has no readable timeUnixNano";
    return false;
  }
  auto name = record.find("eventName");
  // A missing eventName is no error yet, because the "event.name" attribute below may still supply
  // it.
  if (name != record.end() && !ShortText(*name, out.event.name)) {
    problem = "a log record's eventName is not a short text";
    return false;
  }
  auto attributes = record.find("attributes");
  if (attributes != record.end()) {
    if (!attributes->is_array() || attributes->size() > 64) {
      problem = "a log record's attributes are not a short list";
      return false;
    }
    for (const Json& kv : *attributes) {
      // The contains() tests must precede the look-ups: operator[] on a const Json has undefined
      // behaviour for a missing key.
      if (!kv.is_object() || !kv.contains("key") || !kv["key"].is_string() || !kv.contains("value")) {
        problem = "a log record holds an attribute without key or value";
        return false;
      }
      const auto& key = kv["key"].get_ref<const std::string&>();
      // A non-empty eventName field wins over the "event.name" attribute, which is then skipped
      // like an unknown key. For the other three keys a repeated attribute overwrites the earlier
      // one.
      std::string* into = key == "log.record.uid"               ? &out.uid
                          : key == "session.id"                 ? &out.event.session
                          : key == "squadrun.analytics.service" ? &out.event.service
                          : key == "event.name" && out.event.name.empty() ? &out.event.name
                                                                          : nullptr;
      // Unknown attributes are skipped before their value is looked at, so a sender may add
      // attributes of types FromAnyValue refuses, such as lists.
      if (into == nullptr) continue;
      Json text;
      if (!FromAnyValue(kv["value"], text) || !ShortText(text, *into)) {
        problem = "the attribute \"" + key + "\" is not a short text";
        return false;
      }
    }
  }
  if (out.uid.empty()) {
    problem = "a log record has no log.record.uid";
    return false;
  }
  if (out.event.name.empty()) {
    problem = "a log record has no event name";
    return false;
  }
  // Starting from an object makes a record without a body yield "{}", not "null".
  Json parameters = Json::object();
  auto body = record.find("body");
  if (body != record.end()) {
    // Stays null unless every level down to kvlistValue.values exists, so one test below covers
    // each wrong shape.
    const Json* values = nullptr;
    if (body->is_object() && body->contains("kvlistValue") && (*body)["kvlistValue"].is_object() &&
        (*body)["kvlistValue"].contains("values"))
      values = &(*body)["kvlistValue"]["values"];
    if (values == nullptr || !values->is_array() || values->size() > 64) {
      problem = "a log record's body is not a short key-value list";
      return false;
    }
    for (const Json& kv : *values) {
      Json value;
      if (!kv.is_object() || !kv.contains("key") || !kv["key"].is_string() || !kv.contains("value") ||
          !FromAnyValue(kv["value"], value)) {
        problem = "a log record's body holds an entry that is not a key with a plain value";
        return false;
      }
      // When a key is repeated, the last entry wins.
      parameters[kv["key"].get<std::string>()] = value;
    }
  }
  out.event.parameters = parameters.dump();
  // The limit applies to the re-serialised text that is kept, not to the size of the body as
  // received.
  if (out.event.parameters.size() > OtlpLogs::kMaxParameterBytes) {
    problem = "a log record's parameters are too long";
    return false;
  }
  return true;
}

}  // namespace

// Depends only on its two arguments, so encoding the same stored event again yields the same uid:
// "abc" and 7 give "abc-7".
std::string OtlpLogs::Uid(std::string_view installId, std::int64_t id) {
  return std::string(installId) + "-" + std::to_string(id);
}

std::string OtlpLogs::Encode(const std::vector<StoredAnalyticsEvent>& events, std::string_view installId) {
  // An explicit array, since a default Json is null: with no events the request still carries an
  // empty logRecords list, which Decode accepts. The body list below needs the same, or ReadRecord
  // would refuse an event without parameters.
  Json records = Json::array();
  for (const StoredAnalyticsEvent& stored : events) {
    const AnalyticsEvent& e = stored.event;
    // Milliseconds become nanoseconds, so 1700000000123 is sent as "1700000000123000000", and
    // ReadUnixNano turns it back into the same value.
    const std::string nanos = std::to_string(static_cast<std::uint64_t>(e.timeUnixMs) * 1000000u);
    Json body = Json::array();
    // Text that does not parse gives a discarded value instead of an exception. It is not an
    // object, so the event is still sent, with an empty parameter list.
    Json parameters = Json::parse(e.parameters, nullptr, /*allow_exceptions=*/false);
    if (parameters.is_object()) {
      for (const auto& [key, value] : parameters.items()) body.push_back(Json{{"key", key}, {"value", AnyValue(value)}});
    }
    records.push_back(Json{
        {"timeUnixNano", nanos},
        {"observedTimeUnixNano", nanos},
        {"severityNumber", 9},  // INFO
        {"severityText", "INFO"},
        {"eventName", e.name},
        {"body", Json{{"kvlistValue", Json{{"values", body}}}}},
        {"attributes", Json::array({Attribute("log.record.uid", Uid(installId, stored.id)),
                                    Attribute("event.name", e.name), Attribute("session.id", e.session),
                                    Attribute("squadrun.analytics.service", e.service)})},
    });
  }
  Json request{
      {"resourceLogs",
       Json::array({Json{
           {"resource", Json{{"attributes", Json::array({Attribute("service.name", "squadrun"),
                                                          Attribute("service.instance.id", installId)})}}},
           {"scopeLogs", Json::array({Json{{"scope", Json{{"name", "squadrun.analytics"}}}, {"logRecords", records}}})},
       }})},
  };
  return request.dump();
}

// Faults are handled at two levels. A broken envelope or too many records fails the whole request
// with `error`, while a bad record is only counted and the rest are still read. Records are
// appended as they are read, so after a false return `out` may already hold some of them.
bool OtlpLogs::Decode(std::string_view body, Decoded& out, std::string& error) {
  Json request = Json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) {
    error = "the body is not valid JSON";
    return false;
  }
  if (!request.is_object() || !request.contains("resourceLogs") || !request["resourceLogs"].is_array()) {
    error = "the body has no resourceLogs list";
    return false;
  }
  std::size_t seen = 0;
  auto reject = [&out](const std::string& problem) {
    // The post-increment is zero only for the first rejection, so later problems raise the count
    // without replacing the text. This relies on `out.rejected` starting at zero.
    if (out.rejected++ == 0) out.firstProblem = problem;
  };
  for (const Json& resource : request["resourceLogs"]) {
    if (!resource.is_object() || !resource.contains("scopeLogs") || !resource["scopeLogs"].is_array()) {
      error = "a resourceLogs entry has no scopeLogs list";
      return false;
    }
    for (const Json& scope : resource["scopeLogs"]) {
      if (!scope.is_object() || !scope.contains("logRecords") || !scope["logRecords"].is_array()) {
        error = "a scopeLogs entry has no logRecords list";
        return false;
      }
      for (const Json& record : scope["logRecords"]) {
        // Counts across all resources and scopes, rejected records included; exactly kMaxRecords
        // still passes.
        if (++seen > kMaxRecords) {
          error = "the request holds more than " + std::to_string(kMaxRecords) + " log records";
          return false;
        }
        // Fresh for each record, because ReadRecord may fill some fields before it fails, and
        // these must not leak into the next one.
        Record r;
        std::string problem;
        if (ReadRecord(record, r, problem)) {
          out.records.push_back(std::move(r));
        } else {
          reject(problem);
        }
      }
    }
  }
  return true;
}

}  // namespace sr
