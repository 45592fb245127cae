// What analytics cost the frame that reports an event, and how fast the worker empties a queue into
// a receiver. Every request goes to our own server on 127.0.0.1, and every run is bounded: a fixed
// number of events, and a bounded wait for them to be delivered.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/services/analytics_uploader.h"
#include "platform/services/services_server.h"

namespace {

constexpr int kEvents = 2000;

struct Loopback {
  std::filesystem::path dir;
  std::unique_ptr<sr::ServicesServer> server;

  Loopback() {
    std::string pattern = "/tmp/squadrun-analytics-bench-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
    std::string error;
    server = sr::ServicesServer::Start({0, {}, dir / "received.db", [](const std::string&) {}, {}}, error);
  }
  ~Loopback() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  sr::AnalyticsUploader::Options Options(const char* database) const {
    sr::AnalyticsUploader::Options o;
    o.databaseFile = dir / database;
    o.settings.otlpEndpoint = "http://127.0.0.1:" + std::to_string(server->port());
    o.lines = [](bool, std::string) {};
    return o;
  }
};

// The main thread's side: one Record while the worker stores and sends what came before.
void BM_RecordWhileUploading(benchmark::State& state) {
  Loopback loop;
  if (!loop.server) {
    state.SkipWithError("no loopback server");
    return;
  }
  sr::AnalyticsUploader up(loop.Options("record.db"));
  up.SetUploadAllowed(true);
  int level = 0;
  for (auto _ : state) up.Record("events", "KVX_LevelStart_V1", "{\"QZ_Current_Level\":\"" + std::to_string(++level) + "\"}");
  const bool settled = up.WaitUntilSettled(std::chrono::seconds(30));
  state.counters["delivered"] = static_cast<double>(loop.server->Received().size());
  state.counters["requests"] = static_cast<double>(up.stats().requests);
  if (!settled) state.SkipWithError("the queue was not delivered within 30 s");
}
BENCHMARK(BM_RecordWhileUploading)->Iterations(kEvents)->Unit(benchmark::kMicrosecond);

// The worker's side: a queue of kEvents left by an earlier run, from start-up until all arrived.
void BM_DeliverAQueue(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Loopback loop;
    {
      sr::AnalyticsUploader offline(loop.Options("queue.db"));
      for (int i = 0; i < kEvents; ++i) offline.Record("design", "LevelStart" + std::to_string(i), "{\"value\":1.0}");
      offline.WaitUntilSettled(std::chrono::seconds(30));
    }
    state.ResumeTiming();
    auto up = std::make_unique<sr::AnalyticsUploader>(loop.Options("queue.db"));
    up->SetUploadAllowed(true);
    if (!up->WaitUntilSettled(std::chrono::seconds(30))) state.SkipWithError("the queue was not delivered within 30 s");
    state.PauseTiming();
    state.counters["delivered"] = static_cast<double>(loop.server->Received().size());
    state.counters["requests"] = static_cast<double>(up->stats().requests);
    up.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DeliverAQueue)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
