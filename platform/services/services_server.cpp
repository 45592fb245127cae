// ServicesServer over the HTTP transport module's threaded server and one SQLite connection behind a mutex.
#include "platform/services/services_server.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>

#include "engine/core/log.h"
#include "engine/services/wall_clock.h"
#include "platform/services/bounded_file.h"
#include "platform/services/http_transport.h"
#include "platform/services/otlp_logs.h"
#include "platform/services/services_config.h"

namespace sr {

namespace {

using Json = nlohmann::json;

// An OTLP error answer: a google.rpc.Status in JSON.
std::string StatusBody(int code, const std::string& message) { return Json{{"code", code}, {"message", message}}.dump(); }

void AnswerJson(HttpReply& res, std::string body) {
  res.body = std::move(body);
  res.contentType = "application/json";
}

// The text must be fetched before its length, since fetching may convert the value and change the
// byte count. A NULL column becomes an empty string.
std::string Column(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

}  // namespace

void ServicesServer::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

void ServicesServer::Say(const std::string& line) const {
  if (options_.lines) {
    options_.lines(line);
  } else {
    Log::Info(line);
  }
}

// Sets things up in dependency order: database, transport, routes, port, then the listening
// thread. Each failure fills `error` and returns null, and dropping `self` releases what was
// already opened.
std::unique_ptr<ServicesServer> ServicesServer::Start(Options options, std::string& error) {
  std::unique_ptr<ServicesServer> self(new ServicesServer());
  self->options_ = std::move(options);

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(self->options_.databaseFile.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  // Taken over before the result is checked, because SQLite can hand back a handle that needs
  // closing even when opening fails.
  self->db_.reset(raw);
  char* message = nullptr;
  if (rc == SQLITE_OK) {
    // Lets a statement wait up to a second for another connection's lock instead of failing at
    // once.
    sqlite3_busy_timeout(raw, 1000);
    rc = sqlite3_exec(raw,
                      "PRAGMA journal_mode=WAL;"
                      "CREATE TABLE IF NOT EXISTS events ("
                      " uid TEXT PRIMARY KEY NOT NULL, time INTEGER NOT NULL, session TEXT NOT NULL,"
                      " service TEXT NOT NULL, name TEXT NOT NULL, parameters TEXT NOT NULL,"
                      " received INTEGER NOT NULL);",
                      nullptr, nullptr, &message);
  }
  if (rc != SQLITE_OK) {
    // `message` is set only when the schema statements fail; if opening failed it is null and the
    // text comes from the result code.
    error = "cannot use the database " + self->options_.databaseFile.string() + " (" +
            (message != nullptr ? std::string(message) : std::string(sqlite3_errstr(rc))) + ")";
    sqlite3_free(message);
    return nullptr;
  }

  std::string why;
  const HttpTransport* transport = HttpTransport::Get(why);
  if (!transport) {
    error = "cannot serve HTTP: " + why;
    return nullptr;
  }
  HttpServerSettings settings;
  settings.maxBodyBytes = kMaxBodyBytes;
  self->server_ = transport->NewServer(settings);
  HttpServer& server = *self->server_;
  // The handlers keep this plain pointer. It stays valid when the unique_ptr is returned, since
  // the object itself does not move, and the destructor stops the server before the members go.
  ServicesServer* me = self.get();

  server.Get(kConfigPath, [me](const HttpRequestView&, HttpReply& res) {
    if (me->options_.configFile.empty()) {
      res.status = 404;
      AnswerJson(res, StatusBody(5, "no configuration file is served"));
      return;
    }
    std::string text;
    std::string problem;
    // The file is read anew for each request, so an edit is served without a restart. With a file
    // configured, a missing one is answered with 500 like any other read problem; the 404 above is
    // for no file being configured.
    if (BoundedFile::Read(me->options_.configFile, ServicesConfig::kMaxFileBytes, text, problem) !=
        BoundedFile::Status::Ok) {
      me->Say("GET /config: " + me->options_.configFile.string() + ": " + problem + "; answered 500");
      res.status = 500;
      AnswerJson(res, StatusBody(13, "the configuration file cannot be read"));
      return;
    }
    const Json values = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (values.is_discarded() || !values.is_object()) {
      me->Say("GET /config: " + me->options_.configFile.string() + " is not one JSON object; answered 500");
      res.status = 500;
      AnswerJson(res, StatusBody(13, "the configuration file is not a JSON object"));
      return;
    }
    me->Say("GET /config: served " + std::to_string(values.size()) + " values");
    AnswerJson(res, values.dump());
  });

  server.Post(OtlpLogs::kPath, [me](const HttpRequestView& req, HttpReply& res) {
    const std::string& type = req.contentType;
    // Compares the beginning only, so "application/json; charset=utf-8" passes too.
    if (type.rfind("application/json", 0) != 0) {
      res.status = 415;
      AnswerJson(res, StatusBody(3, "only the JSON encoding is taken here"));
      return;
    }
    OtlpLogs::Decoded decoded;
    std::string problem;
    if (!OtlpLogs::Decode(req.body, decoded, problem)) {
      me->Say("POST /v1/logs: " + problem + "; answered 400");
      res.status = 400;
      AnswerJson(res, StatusBody(3, problem));
      return;
    }
    std::int64_t fresh = 0;
    std::int64_t repeated = 0;
    bool stored = true;
    {
      // Handlers may run on several threads but share one connection. The lock spans the whole
      // transaction, which keeps inserts from two requests from mixing and ties sqlite3_changes to
      // the insert just made.
      std::lock_guard lock(me->dbMutex_);
      sqlite3* db = me->db_.get();
      sqlite3_stmt* insert = nullptr;
      const std::int64_t now = NowUnixMs();
      // IMMEDIATE takes the write lock at the start, so a busy database shows up here and not
      // halfway through the records. If this fails, the statement is never prepared and `insert`
      // stays null, which the loop and sqlite3_finalize both tolerate.
      bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db,
                                   "INSERT OR IGNORE INTO events (uid, time, session, service, name, parameters, "
                                   "received) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                   -1, &insert, nullptr) == SQLITE_OK;
      for (const auto& record : decoded.records) {
        if (!ok) break;
        auto text = [insert](int index, const std::string& value) {
          // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on the
          // string's lifetime.
          sqlite3_bind_text(insert, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        };
        text(1, record.uid);
        sqlite3_bind_int64(insert, 2, record.event.timeUnixMs);
        text(3, record.event.session);
        text(4, record.event.service);
        text(5, record.event.name);
        text(6, record.event.parameters);
        sqlite3_bind_int64(insert, 7, now);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        // OR IGNORE reports success for a uid already in the table but changes no row, so a count
        // of zero marks a repeat. This also catches the same uid twice within one request.
        if (ok) (sqlite3_changes(db) > 0 ? fresh : repeated) += 1;
        // The statement has to be reset before the next record's values can be bound to it.
        sqlite3_reset(insert);
      }
      sqlite3_finalize(insert);
      // All records of a request are kept or none are: a single failed insert skips the commit.
      ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (!ok) {
        // Some errors make SQLite roll back by itself, and BEGIN may have failed; autocommit is
        // off only while a transaction is still open.
        if (sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        stored = false;
      } else {
        // Added only after the commit, so a request that was rolled back and is sent again does
        // not count twice.
        me->repeats_ += repeated;
      }
    }
    if (!stored) {
      me->Say("POST /v1/logs: the database refused the records; answered 503");
      // OTLP senders may retry after a 503. Nothing was kept from this attempt, so the full batch
      // can simply come again.
      res.status = 503;
      AnswerJson(res, StatusBody(14, "the records could not be stored"));
      return;
    }
    // Called after the database lock is released, so the hook can call Received() or repeats()
    // without blocking itself. It also runs when no record in the request was new.
    if (me->options_.afterStore) me->options_.afterStore();
    // For five records of which one is unreadable and one already stored, this says 5 records, 3
    // new, 1 repeats, 1 unreadable.
    me->Say("POST /v1/logs: " + std::to_string(decoded.records.size() + static_cast<std::size_t>(decoded.rejected)) +
            " records, " + std::to_string(fresh) + " new, " + std::to_string(repeated) + " repeats, " +
            std::to_string(decoded.rejected) + " unreadable");
    Json answer = Json::object();
    if (decoded.rejected > 0) {
      // The count is sent as a text because the JSON form of protobuf writes 64-bit integers that
      // way. Without rejected records the answer is an empty object, which means full success.
      answer["partialSuccess"] = Json{{"rejectedLogRecords", std::to_string(decoded.rejected)},
                                      {"errorMessage", decoded.firstProblem}};
    }
    AnswerJson(res, answer.dump());
  });

  // port_ keeps the port that was bound, as the server reports it. Binding happens on the calling
  // thread, so a port in use is returned as an error from Start.
  self->port_ = server.BindLoopback(self->options_.port);
  if (self->port_ <= 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(self->options_.port);
    return nullptr;
  }
  self->thread_ = std::thread([me] { me->server_->Listen(); });
  // stop() only reaches a server that has begun listening; wait for that before anyone can call it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server.running() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
  return self;
}

ServicesServer::~ServicesServer() {
  // Stopping comes first, since the join waits for Listen to return. Both tests matter for a Start
  // that failed early, with no server or no thread yet.
  if (server_) server_->Stop();
  if (thread_.joinable()) thread_.join();
}

// Rows come in the order they were stored. The lock is held for the whole read, so a request being
// written is seen entirely or not at all; if the query cannot be prepared the list is empty.
std::vector<ServicesServer::Row> ServicesServer::Received() const {
  std::vector<Row> rows;
  std::lock_guard lock(dbMutex_);
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_.get(),
                         "SELECT uid, time, session, service, name, parameters FROM events ORDER BY rowid", -1, &s,
                         nullptr) != SQLITE_OK)
    return rows;
  while (sqlite3_step(s) == SQLITE_ROW) {
    Row row;
    row.uid = Column(s, 0);
    row.event.timeUnixMs = sqlite3_column_int64(s, 1);
    row.event.session = Column(s, 2);
    row.event.service = Column(s, 3);
    row.event.name = Column(s, 4);
    row.event.parameters = Column(s, 5);
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  return rows;
}

std::int64_t ServicesServer::repeats() const {
  // The handlers change the counter under this same mutex.
  std::lock_guard lock(dbMutex_);
  return repeats_;
}

}  // namespace sr
