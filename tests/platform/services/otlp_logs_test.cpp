// The OTLP/HTTP JSON shape of our events, as any collector reads it, and the bounded reading back.
#include "platform/services/otlp_logs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sr {
namespace {

using Json = nlohmann::json;

// Searches the list in order and returns the first match. A missing key gives a marker text, so
// the comparison fails readably. The matching attribute must hold a stringValue, as a const lookup
// of an absent key is not allowed.
std::string AttributeText(const Json& attributes, const std::string& key) {
  for (const auto& kv : attributes)
    if (kv["key"] == key) return kv["value"]["stringValue"];
  return "<absent>";
}

TEST(OtlpLogs, EncodesEventsAsLogRecordsOfTheExportRequest) {
  // The ids 7 and 8 are joined to the "feedface" passed to Encode, giving the uids feedface-7 and
  // feedface-8.
  const std::vector<StoredAnalyticsEvent> events = {
      {7, {1766500000123, "0123456789abcdef", "events", "KVX_LevelStart_V1", R"({"QZ_Current_Level":"5"})"}},
      {8, {1766500000456, "0123456789abcdef", "design", "LevelStart5", R"({"value":5.0})"}},
  };
  const Json request = Json::parse(OtlpLogs::Encode(events, "feedface"));
  const Json& resource = request["resourceLogs"][0];
  EXPECT_EQ(AttributeText(resource["resource"]["attributes"], "service.name"), "squadrun");
  const Json& records = resource["scopeLogs"][0]["logRecords"];
  ASSERT_EQ(records.size(), 2u);
  const Json& start = records[0];
  // Milliseconds times 1,000,000: 1766500000123 becomes 1766500000123000000.
  EXPECT_EQ(start["timeUnixNano"], "1766500000123000000");  // 64-bit integers travel as strings
  EXPECT_EQ(start["severityNumber"], 9);
  EXPECT_EQ(start["eventName"], "KVX_LevelStart_V1");
  EXPECT_EQ(AttributeText(start["attributes"], "log.record.uid"), "feedface-7");
  EXPECT_EQ(AttributeText(start["attributes"], "event.name"), "KVX_LevelStart_V1");
  EXPECT_EQ(AttributeText(start["attributes"], "session.id"), "0123456789abcdef");
  EXPECT_EQ(AttributeText(start["attributes"], "squadrun.analytics.service"), "events");
  // Parameters keep their JSON type: the quoted "5" stays a string, while 5.0 in the second event
  // becomes a double.
  EXPECT_EQ(start["body"]["kvlistValue"]["values"][0],
            (Json{{"key", "QZ_Current_Level"}, {"value", {{"stringValue", "5"}}}}));
  EXPECT_EQ(records[1]["body"]["kvlistValue"]["values"][0]["value"], (Json{{"doubleValue", 5.0}}));

  OtlpLogs::Decoded decoded;
  std::string error;
  ASSERT_TRUE(OtlpLogs::Decode(request.dump(), decoded, error)) << error;
  ASSERT_EQ(decoded.records.size(), 2u);
  EXPECT_EQ(decoded.rejected, 0);
  EXPECT_EQ(decoded.records[1].uid, "feedface-8");
  // Nanoseconds come back as the original milliseconds, and the parameters as the same JSON text,
  // with 5.0 not shortened to 5.
  EXPECT_EQ(decoded.records[1].event.timeUnixMs, 1766500000456);
  EXPECT_EQ(decoded.records[1].event.parameters, R"({"value":5.0})");
  EXPECT_EQ(decoded.records[1].event.service, "design");
}

TEST(OtlpLogs, RejectsRecordsItCannotReadOneByOne) {
  // Starts from a record Encode really produces, so a rejection below comes from the damage done
  // to it and not from a badly built sample.
  const Json good = Json::parse(OtlpLogs::Encode({{1, {1, "s", "events", "A", "{}"}}}, "id"))["resourceLogs"][0]
                        ["scopeLogs"][0]["logRecords"][0];
  auto without = [&good](const char* field) {
    Json r = good;
    r.erase(field);
    return r;
  };
  Json longName = good;
  // One character over the limit.
  longName["eventName"] = std::string(OtlpLogs::kMaxText + 1, 'n');
  Json nested = good;
  // An array as a parameter value, which Decode does not accept.
  nested["body"] = {{"kvlistValue", {{"values", {{{"key", "k"}, {"value", {{"arrayValue", {}}}}}}}}}};
  Json noUid = good;
  // Removes all attributes, and the record's uid with them.
  noUid["attributes"] = Json::array();
  const std::vector<Json> bad = {without("timeUnixNano"), longName, nested, noUid, Json(42)};
  // The explicit array keeps logRecords a list that the loop can extend. It ends up with one good
  // record followed by five bad ones.
  Json request = {{"resourceLogs", {{{"scopeLogs", {{{"logRecords", Json::array({good})}}}}}}}};
  for (const auto& r : bad) request["resourceLogs"][0]["scopeLogs"][0]["logRecords"].push_back(r);

  OtlpLogs::Decoded decoded;
  std::string error;
  // Bad records do not fail the call: Decode returns true, keeps the good one and counts 5 as
  // rejected.
  ASSERT_TRUE(OtlpLogs::Decode(request.dump(), decoded, error)) << error;
  EXPECT_EQ(decoded.records.size(), 1u);
  EXPECT_EQ(decoded.rejected, static_cast<std::int64_t>(bad.size()));
  EXPECT_FALSE(decoded.firstProblem.empty());

  // Here the envelope itself is wrong: no JSON at all, an array at the top, or a number or object
  // where a list belongs. No record can be reached, so the whole body is refused.
  for (const char* body : {"", "[]", R"({"resourceLogs": 3})", R"({"resourceLogs": [{"scopeLogs": {}}]})"}) {
    OtlpLogs::Decoded none;
    EXPECT_FALSE(OtlpLogs::Decode(body, none, error)) << body;
  }
}

}  // namespace
}  // namespace sr
