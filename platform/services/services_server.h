// ServicesServer: a small HTTP server for testers, bound to 127.0.0.1 only. It serves the remote
// configuration values from a JSON file (GET /config) and takes OTLP/HTTP JSON log records
// (POST /v1/logs) into a SQLite file of its own (table events: uid, time, session, service, name,
// parameters, received). Guarantees: request bodies are bounded (4 MiB) and checked record by
// record; a record whose uid it already holds is answered as taken but stored once, so a client
// that resends after a crash never makes a duplicate row; the served file is re-read on every
// request (bounded to 64 KiB) so it can be edited while the server runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/analytics_database.h"
#include "platform/services/http_transport.h"

struct sqlite3;

namespace sr {

class ServicesServer {
 public:
  struct Options {
    int port = 0;                        // 0: any free port (see port())
    std::filesystem::path configFile;    // served at /config; empty: /config answers 404
    std::filesystem::path databaseFile;  // where received records are kept
    std::function<void(const std::string&)> lines;  // one line per request; unset: Log::Info
    // Runs after a batch is committed and before it is answered (a test holds the answer with it).
    std::function<void()> afterStore;
  };

  static constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;
  static constexpr const char* kConfigPath = "/config";

  // Null with `error` when the database cannot be opened, the HTTP transport module cannot be
  // loaded or the port cannot be bound.
  static std::unique_ptr<ServicesServer> Start(Options options, std::string& error);
  ~ServicesServer();
  ServicesServer(const ServicesServer&) = delete;
  ServicesServer& operator=(const ServicesServer&) = delete;

  int port() const { return port_; }

  struct Row {
    std::string uid;
    AnalyticsEvent event;
  };
  // Every stored record, in the order received.
  std::vector<Row> Received() const;
  std::int64_t repeats() const;  // records received again after they were stored

 private:
  ServicesServer() = default;
  void Say(const std::string& line) const;

  struct Closer {
    void operator()(sqlite3* db) const;
  };
  Options options_;
  std::unique_ptr<HttpServer> server_;
  mutable std::mutex dbMutex_;
  std::unique_ptr<sqlite3, Closer> db_;
  std::int64_t repeats_ = 0;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace sr
