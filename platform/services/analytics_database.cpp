// AnalyticsDatabase over the SQLite C API (WAL, synchronous=NORMAL: a committed event survives the
// process dying). Statements are prepared per call: events are a handful per level, not per frame.
// Every value is a bound parameter.
#include "platform/services/analytics_database.h"

#include <sqlite3.h>

#include <random>
#include <string_view>

#include "engine/core/log.h"
#include "platform/sqlite_store.h"

namespace sr {

namespace {

namespace fs = std::filesystem;

// Keeps analytics events as table rows with a sent state. Append inserts them as unsent, Unsent
// reads them back oldest first, Mark records how delivery went, and the two trim methods limit how
// many rows stay. Open has Prepare check the file and falls back to a fresh file or to memory when
// that fails. Append and Mark each run as one transaction, so a batch is written whole or not at
// all. ReportFailure logs the first failure and then stays quiet until an Append or Mark commits.
struct Finalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalizer>;

// Without a connection there is no message to ask for, so the text comes from the code alone. Call
// it before any other use of the connection, which may replace the message.
std::string Describe(sqlite3* db, int rc) {
  const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return std::string(text != nullptr ? text : "unknown error") + " (code " + std::to_string(rc) + ")";
}

// On failure the result is null and rc holds the code, so callers check rc before they bind or
// step.
Statement PrepareSql(sqlite3* db, std::string_view sql, int& rc) {
  sqlite3_stmt* raw = nullptr;
  rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  return Statement(raw);
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's string need not live until
// the step.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Asks for the text before its byte count, since fetching the text may convert the value and
// change its length. A NULL column becomes an empty string.
std::string ColumnText(sqlite3_stmt* s, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, column))) : std::string();
}

// Makes 32 hex digits of 4 random bits each, 128 bits in all. Prepare relies on this length to
// recognise a stored id.
std::string NewInstallId() {
  std::random_device device;
  std::string id;
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) id += kHex[device() % 16];
  return id;
}

// Runs at every open and leaves existing tables as they are. AUTOINCREMENT never hands out a
// deleted row's id again, so marking an id that was trimmed cannot touch a newer event. The index
// covers both the filter and the order that Unsent uses.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " time INTEGER NOT NULL,"        // Unix time in milliseconds
    " session TEXT NOT NULL,"
    " service TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"     // a JSON object
    " sent INTEGER NOT NULL DEFAULT 0);"  // 0 not yet, 1 delivered, 2 rejected by the receiver
    "CREATE INDEX IF NOT EXISTS events_by_sent ON events (sent, id);";

template <class... A>
void Say(const LineSink& lines, fmt::format_string<A...> format, A&&... args) {
  ServiceLines::Write(lines, true, fmt::format(format, std::forward<A>(args)...));
}

}  // namespace

void AnalyticsDatabase::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

AnalyticsDatabase::~AnalyticsDatabase() = default;

// May run several statements and stops at the first that fails. SQLite allocates the message, so
// it is released with sqlite3_free, which accepts null.
bool AnalyticsDatabase::Exec(const char* sql, std::string& error) {
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  error = std::string(message != nullptr ? message : sqlite3_errstr(rc)) + " (code " + std::to_string(rc) + ")";
  sqlite3_free(message);
  return false;
}

// Opens file_ (or memory), makes the schema and reads or makes the install id.
bool AnalyticsDatabase::Prepare(std::string& error) {
  sqlite3* raw = nullptr;
  const char* name = file_.empty() ? ":memory:" : file_.c_str();
  int rc = sqlite3_open_v2(name, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Takes ownership before rc is checked: SQLite usually returns a handle even when opening fails,
  // and it still has to be closed.
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    error = Describe(raw, rc);
    return false;
  }
  sqlite3_extended_result_codes(raw, 1);
  // A lock held by another connection is waited on for up to 200 ms, blocking the calling thread,
  // before the call fails as busy.
  sqlite3_busy_timeout(raw, 200);
  if (!file_.empty()) {
    // SQLite may open a write-protected file read-only although writing was asked for, so this has
    // to be tested separately.
    if (sqlite3_db_readonly(raw, "main") == 1) {
      error = "the file cannot be written";
      return false;
    }
    std::string check;
    Statement s = PrepareSql(raw, "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK) {
      error = Describe(raw, rc);
      return false;
    }
    // A sound file gives a single row, "ok"; otherwise the first row describes a problem. Opening
    // alone hardly reads the file, so one that is not a database at all also comes to light in
    // this check.
    if ((rc = sqlite3_step(s.get())) == SQLITE_ROW) check = ColumnText(s.get(), 0);
    if (rc != SQLITE_ROW || check != "ok") {
      error = rc == SQLITE_ROW ? "integrity check failed: " + check : Describe(raw, rc);
      return false;
    }
    // The unfinished check would keep a read open, and the journal mode cannot switch to WAL
    // during a transaction.
    s.reset();
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error)) return false;
  }
  if (!Exec(kSchema, error)) return false;
  // An existing file must have our columns: prove it by preparing what we will run.
  Statement probe = PrepareSql(raw, "SELECT id, time, session, service, name, parameters, sent FROM events LIMIT 0", rc);
  if (rc != SQLITE_OK) {
    error = "the events table is not ours: " + Describe(raw, rc);
    return false;
  }
  probe.reset();
  Statement read = PrepareSql(raw, "SELECT value FROM meta WHERE key = 'install_id'", rc);
  if (rc != SQLITE_OK) {
    error = Describe(raw, rc);
    return false;
  }
  if (sqlite3_step(read.get()) == SQLITE_ROW) installId_ = ColumnText(read.get(), 0);
  read.reset();
  // Covers a missing row as well as a value of the wrong length; INSERT OR REPLACE overwrites the
  // latter. If the new id cannot be stored, the whole open counts as failed.
  if (installId_.size() != 32) {
    installId_ = NewInstallId();
    Statement write = PrepareSql(raw, "INSERT OR REPLACE INTO meta (key, value) VALUES ('install_id', ?1)", rc);
    if (rc == SQLITE_OK) {
      BindText(write.get(), 1, installId_);
      rc = sqlite3_step(write.get());
    }
    if (rc != SQLITE_DONE) {
      error = Describe(raw, rc);
      return false;
    }
  }
  return true;
}

// Tries the file as it is, then a fresh file after moving the bad one aside, and last a database
// in memory. Only the two file cases set persistent_.
std::unique_ptr<AnalyticsDatabase> AnalyticsDatabase::Open(const fs::path& file, LineSink lines) {
  auto inMemory = [&lines] {
    std::unique_ptr<AnalyticsDatabase> db(new AnalyticsDatabase());
    db->lines_ = lines;
    std::string ignored;
    db->Prepare(ignored);  // an in-memory database only fails when memory does
    return db;
  };
  if (file.empty()) return inMemory();

  std::unique_ptr<AnalyticsDatabase> db(new AnalyticsDatabase());
  db->file_ = file;
  db->lines_ = lines;
  std::string error;
  if (db->Prepare(error)) {
    db->persistent_ = true;
    return db;
  }
  // Closes the connection first, so the file is no longer open here when it is moved.
  db.reset();
  const char* kept = "; analytics events are kept in memory for this run";
  std::error_code ec;
  // With no file there is nothing to move aside, so the failure was in creating it. An error from
  // the exists check itself also ends up here.
  if (!fs::exists(file, ec)) {
    Say(lines, "Analytics database {} cannot be created ({}){}", file.string(), error, kept);
    return inMemory();
  }
  fs::path aside;
  if (!SqliteKeyValueStore::MoveAside(file, aside, ec)) {
    Say(lines, "Analytics database {} is unusable ({}) and could not be moved aside ({}){}", file.string(), error,
               ec.message(), kept);
    return inMemory();
  }
  // The replacement starts empty, so this installation also gets a new install id.
  db.reset(new AnalyticsDatabase());
  db->file_ = file;
  db->lines_ = lines;
  std::string fresh;
  if (db->Prepare(fresh)) {
    db->persistent_ = true;
    Say(lines, "Analytics database {} is unusable ({}); moved it aside to {} and started a fresh one", file.string(),
               error, aside.string());
    return db;
  }
  Say(lines, "Analytics database {} is unusable ({}); moved it aside to {}, but a fresh one failed too ({}){}",
             file.string(), error, aside.string(), fresh, kept);
  return inMemory();
}

// The flag is shared by all operations: after a failed Append, a failing Unsent adds no second
// line.
void AnalyticsDatabase::ReportFailure(const std::string& what, const std::string& detail) {
  if (failing_) return;  // one line per outage
  failing_ = true;
  Say(lines_, "Analytics database {}: could not {} ({})", file_.empty() ? std::string("in memory") : file_.string(),
      what, detail);
}

bool AnalyticsDatabase::Append(const std::vector<AnalyticsEvent>& events) {
  if (events.empty()) return true;
  sqlite3* db = db_.get();
  std::string error;
  // IMMEDIATE takes the write lock up front, so a busy database fails here and not partway through
  // the inserts.
  if (!Exec("BEGIN IMMEDIATE", error)) {
    ReportFailure("store events", error);
    return false;
  }
  int rc = SQLITE_OK;
  Statement insert = PrepareSql(
      db, "INSERT INTO events (time, session, service, name, parameters) VALUES (?1, ?2, ?3, ?4, ?5)", rc);
  for (const AnalyticsEvent& e : events) {
    // Also catches a failed prepare on the first pass, before the null statement is used.
    if (rc != SQLITE_OK) break;
    sqlite3_bind_int64(insert.get(), 1, e.timeUnixMs);
    BindText(insert.get(), 2, e.session);
    BindText(insert.get(), 3, e.service);
    BindText(insert.get(), 4, e.name);
    BindText(insert.get(), 5, e.parameters);
    rc = sqlite3_step(insert.get());
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    // A stepped statement must be reset before it can take the next event's values.
    sqlite3_reset(insert.get());
  }
  insert.reset();
  // COMMIT runs only when every insert succeeded. If COMMIT itself fails, Exec has already filled
  // in the error.
  if (rc != SQLITE_OK || !Exec("COMMIT", error)) {
    if (rc != SQLITE_OK) error = Describe(db, rc);
    std::string ignored;
    // Some errors, such as a full disk, can make SQLite roll back by itself. Autocommit is then on
    // again and there is nothing left to undo.
    if (sqlite3_get_autocommit(db) == 0) Exec("ROLLBACK", ignored);
    ReportFailure("store events", error);
    return false;
  }
  failing_ = false;
  return true;
}

// Reading does not change the state: the same rows come back until Mark is called on them. If a
// step fails midway, the rows read so far are still returned.
std::vector<StoredAnalyticsEvent> AnalyticsDatabase::Unsent(int limit) {
  std::vector<StoredAnalyticsEvent> result;
  int rc = SQLITE_OK;
  Statement s = PrepareSql(db_.get(),
                            "SELECT id, time, session, service, name, parameters FROM events "
                            "WHERE sent = 0 ORDER BY id LIMIT ?1",
                            rc);
  if (rc != SQLITE_OK) {
    ReportFailure("read the unsent events", Describe(db_.get(), rc));
    return result;
  }
  sqlite3_bind_int(s.get(), 1, limit);
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    StoredAnalyticsEvent row;
    row.id = sqlite3_column_int64(s.get(), 0);
    row.event.timeUnixMs = sqlite3_column_int64(s.get(), 1);
    row.event.session = ColumnText(s.get(), 2);
    row.event.service = ColumnText(s.get(), 3);
    row.event.name = ColumnText(s.get(), 4);
    row.event.parameters = ColumnText(s.get(), 5);
    result.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) ReportFailure("read the unsent events", Describe(db_.get(), rc));
  return result;
}

// An id that no longer exists updates no row and still counts as success, so marking events that
// were trimmed meanwhile is harmless.
bool AnalyticsDatabase::Mark(const std::vector<std::int64_t>& ids, Sent state) {
  if (ids.empty()) return true;
  sqlite3* db = db_.get();
  std::string error;
  if (!Exec("BEGIN IMMEDIATE", error)) {
    ReportFailure("mark events as sent", error);
    return false;
  }
  int rc = SQLITE_OK;
  Statement update = PrepareSql(db, "UPDATE events SET sent = ?1 WHERE id = ?2", rc);
  for (std::int64_t id : ids) {
    if (rc != SQLITE_OK) break;
    // The enum's number is what the file stores, so renumbering its values would change the
    // meaning of existing rows.
    sqlite3_bind_int(update.get(), 1, static_cast<int>(state));
    sqlite3_bind_int64(update.get(), 2, id);
    rc = sqlite3_step(update.get());
    rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    sqlite3_reset(update.get());
  }
  update.reset();
  if (rc != SQLITE_OK || !Exec("COMMIT", error)) {
    if (rc != SQLITE_OK) error = Describe(db, rc);
    std::string ignored;
    if (sqlite3_get_autocommit(db) == 0) Exec("ROLLBACK", ignored);
    ReportFailure("mark events as sent", error);
    return false;
  }
  failing_ = false;
  return true;
}

// A failure also gives 0, without a log line; TrimUnsent then finds no excess and deletes nothing.
std::int64_t AnalyticsDatabase::Count(Sent state) {
  int rc = SQLITE_OK;
  Statement s = PrepareSql(db_.get(), "SELECT count(*) FROM events WHERE sent = ?1", rc);
  if (rc != SQLITE_OK) return 0;
  sqlite3_bind_int(s.get(), 1, static_cast<int>(state));
  return sqlite3_step(s.get()) == SQLITE_ROW ? sqlite3_column_int64(s.get(), 0) : 0;
}

// With 1050 unsent events and a limit of 1000, the excess is 50 and the 50 lowest ids go. Returns
// how many were dropped.
std::int64_t AnalyticsDatabase::TrimUnsent(std::int64_t maxUnsent) {
  const std::int64_t excess = Count(Sent::No) - maxUnsent;
  if (excess <= 0) return 0;
  int rc = SQLITE_OK;
  Statement s = PrepareSql(
      db_.get(), "DELETE FROM events WHERE id IN (SELECT id FROM events WHERE sent = 0 ORDER BY id LIMIT ?1)", rc);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(s.get(), 1, excess);
    rc = sqlite3_step(s.get());
  }
  if (rc != SQLITE_DONE) {
    ReportFailure("drop the oldest unsent events", Describe(db_.get(), rc));
    return 0;
  }
  return sqlite3_changes64(db_.get());
}

// Keeps the highest ids among delivered and rejected events alike: of 3, 5, 8 and 9 with keep 2,
// only 8 and 9 stay. Newest here means last stored, not last delivered, and unsent rows are never
// touched.
void AnalyticsDatabase::TrimSent(std::int64_t keep) {
  int rc = SQLITE_OK;
  Statement s = PrepareSql(db_.get(),
                            "DELETE FROM events WHERE sent != 0 AND id NOT IN "
                            "(SELECT id FROM events WHERE sent != 0 ORDER BY id DESC LIMIT ?1)",
                            rc);
  if (rc == SQLITE_OK) {
    sqlite3_bind_int64(s.get(), 1, keep);
    rc = sqlite3_step(s.get());
  }
  if (rc != SQLITE_DONE) ReportFailure("drop old sent events", Describe(db_.get(), rc));
}

}  // namespace sr
