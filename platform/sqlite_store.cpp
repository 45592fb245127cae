// SqliteKeyValueStore over the SQLite C API. Reads come from a cache loaded at open; every write goes
// to the file at once in its own autocommit transaction (WAL, synchronous=NORMAL: a committed write
// survives the process dying; Flush checkpoints with syncs for power loss). Keys are always bound
// parameters. A failing write keeps the value in the cache, logs one line per outage, and is
// written again with the next write once writing works.
#include "platform/sqlite_store.h"

#include <sqlite3.h>

#include <climits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sr {

namespace fs = std::filesystem;

namespace {

std::string Describe(sqlite3* db, int rc) {
  // sqlite3_errmsg is only meaningful while the connection's last call is the failing one.
  const char* text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return std::string(text != nullptr ? text : "unknown error") + " (code " + std::to_string(rc) + ")";
}

constexpr std::string_view kMoved = "the file was removed or replaced while the game ran";

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path result = file;
  result += suffix;
  return result;
}

// Makes a newly created file's directory entry durable; SQLite syncs file contents, not the folder.
void SyncDirectory(const fs::path& dir) {
#if defined(__unix__) || defined(__APPLE__)
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
#else
  (void)dir;
#endif
}

}  // namespace

void SqliteKeyValueStore::DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteKeyValueStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::TryOpen(const fs::path& file, OpenFailure& failure) {
  auto store = std::make_unique<SqliteKeyValueStore>(PrivateTag{});
  store->file_ = file;

  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  store->db_.reset(raw);
  if (rc != SQLITE_OK) {
    failure.reason = Describe(raw, rc);
    return nullptr;
  }
  sqlite3* db = raw;
  sqlite3_extended_result_codes(db, 1);
  // A file we reject must be left exactly as found, so no checkpoint into it on close until it passed.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // A second game instance may hold a lock for a moment; waiting beats calling the file bad.
  sqlite3_busy_timeout(db, 1000);

  auto fail = [&](int code) {
    failure.reason = Describe(db, code);
    failure.readOnly = store->readOnly_;
    const int primary = code & 0xff;
    failure.inUse = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    return nullptr;
  };

  // SQLite silently opens a file it may not write as read-only: such a file is read (and played
  // from memory by Open), never changed.
  store->readOnly_ = sqlite3_db_readonly(db, "main") == 1;

  // Runs one statement to completion; `firstText` receives column 0 of the first row, if any.
  auto run = [&](const char* sql, std::string* firstText) -> int {
    sqlite3_stmt* rawStatement = nullptr;
    int code = sqlite3_prepare_v2(db, sql, -1, &rawStatement, nullptr);
    Statement statement(rawStatement);
    if (code != SQLITE_OK) return code;
    bool first = true;
    while ((code = sqlite3_step(statement.get())) == SQLITE_ROW) {
      if (first && firstText != nullptr) {
        const unsigned char* text = sqlite3_column_text(statement.get(), 0);
        *firstText = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      }
      first = false;
    }
    return code == SQLITE_DONE ? SQLITE_OK : code;
  };

  // Everything up to the switch to WAL only reads, so a file we reject is left exactly as found.
  std::string check;
  if ((rc = run("PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc);
  if (check != "ok") {
    failure.reason = "integrity check failed: " + check;
    return nullptr;
  }
  // Only our own table (and its key's index) may be in the file: a trigger or a view would run or
  // show something else when the game writes, and another shape of kv would be written wrongly.
  std::string foreign;
  rc = run("SELECT type || ' \"' || name || '\"' FROM sqlite_master WHERE NOT ((type = 'table' AND name = 'kv') OR "
           "(type = 'index' AND name = 'sqlite_autoindex_kv_1'))",
           &foreign);
  if (rc != SQLITE_OK) return fail(rc);
  if (!foreign.empty()) {
    failure.reason = "the file holds a " + foreign + " of its own";
    return nullptr;
  }
  std::string tables;
  rc = run("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &tables);
  if (rc != SQLITE_OK) return fail(rc);
  const bool haveTable = tables == "1";
  if (haveTable) {
    std::string shape;
    rc = run("SELECT group_concat(name || ' ' || upper(type) || ' ' || pk || ' ' || \"notnull\", ', ') "
             "FROM (SELECT * FROM pragma_table_info('kv') ORDER BY cid)",
             &shape);
    if (rc != SQLITE_OK) return fail(rc);
    if (shape != "key TEXT 1 1, value INTEGER 0 1") {
      failure.reason = "the table kv has another shape (" + shape + ")";
      return nullptr;
    }
  }

  auto prepare = [&](const char* sql, Statement& into) -> int {
    sqlite3_stmt* rawStatement = nullptr;
    const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &rawStatement, nullptr);
    into.reset(rawStatement);
    return code;
  };
  // Preparing the writes against an existing table also proves it has our columns and key.
  auto prepareWrites = [&]() -> int {
    int code = prepare("INSERT INTO kv (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       store->upsert_);
    if (code == SQLITE_OK) code = prepare("DELETE FROM kv WHERE key = ?1", store->erase_);
    return code;
  };

  if (haveTable) {
    if ((rc = prepareWrites()) != SQLITE_OK) return fail(rc);
    // Reading every row also catches damage quick_check skips (it does not check every index entry).
    Statement select;
    if ((rc = prepare("SELECT key, value FROM kv", select)) != SQLITE_OK) return fail(rc);
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
      const int keyBytes = sqlite3_column_bytes(select.get(), 0);
      // A value the game did not write (text, a fraction, past 32 bits) makes the file one the
      // store cannot use as it stands: it is moved aside whole rather than overwritten in place.
      const std::string key = keyText != nullptr ? std::string(keyText, static_cast<size_t>(keyBytes)) : "";
      if (keyText == nullptr || sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER) {
        failure.reason = "the value of \"" + key + "\" is not a whole number";
        return nullptr;
      }
      const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
      if (value < INT_MIN || value > INT_MAX) {
        failure.reason = "the value of \"" + key + "\" does not fit in 32 bits";
        return nullptr;
      }
      store->cache_.emplace(key, static_cast<int>(value));
    }
    if (rc != SQLITE_DONE) return fail(rc);
  }

  if (store->readOnly_) return store;  // read and checked; Open plays it from memory

  std::string mode;
  if ((rc = run("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc);
  if (mode != "wal") {
    failure.reason = "cannot use a write-ahead log (journal mode stays '" + mode + "')";
    return nullptr;
  }
  if ((rc = run("PRAGMA synchronous=NORMAL", nullptr)) != SQLITE_OK) return fail(rc);
  if (!haveTable) {
    rc = run("CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)", nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    if ((rc = prepareWrites()) != SQLITE_OK) return fail(rc);
  }

  // Trusted from here on: a clean close folds the log back into the file.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return store;
}

fs::path SqliteKeyValueStore::AsidePath(const fs::path& file) {
  for (int n = 1;; ++n) {
    fs::path candidate = WithSuffix(file, ".bad-" + std::to_string(n));
    if (!Exists(candidate) && !Exists(WithSuffix(candidate, "-wal")) && !Exists(WithSuffix(candidate, "-shm")))
      return candidate;
  }
}

bool SqliteKeyValueStore::MoveAside(const fs::path& file, fs::path& aside, std::error_code& ec) {
  // The log and shared-memory files travel with the file: a stale log left beside a fresh file
  // would be replayed into it.
  aside = AsidePath(file);
  ec.clear();
  fs::rename(file, aside, ec);
  for (const char* companion : {"-wal", "-shm"}) {
    if (ec) break;
    const fs::path from = WithSuffix(file, companion);
    if (Exists(from)) fs::rename(from, WithSuffix(aside, companion), ec);
  }
  return !ec;
}

std::unique_ptr<KeyValueStore> SqliteKeyValueStore::Open(const fs::path& file) {
  const std::string name = file.string();
  const char* inMemory = "; progress is kept in memory for this run";

  OpenFailure failure;
  if (auto store = TryOpen(file, failure)) {
    if (!store->readOnly_) return store;
    // Intact but not writable: play on from what it holds; nothing of this run can be saved.
    auto memory = std::make_unique<MemoryKeyValueStore>();
    for (const auto& [key, value] : store->cache_) memory->SetInt(key, value);
    Log::Error("Progress store {} cannot be written; playing from the progress it holds, kept in memory for this run",
               name);
    return memory;
  }
  if (failure.readOnly) {
    Log::Error("Progress store {} cannot be written and cannot be read ({}); it is left as it is{}", name,
               failure.reason, inMemory);
    return std::make_unique<MemoryKeyValueStore>();
  }
  if (failure.inUse) {
    Log::Error("Progress store {} is in use by another process ({}){}", name, failure.reason, inMemory);
    return std::make_unique<MemoryKeyValueStore>();
  }
  if (!Exists(file)) {
    Log::Error("Progress store {} cannot be created ({}){}", name, failure.reason, inMemory);
    return std::make_unique<MemoryKeyValueStore>();
  }

  fs::path aside;
  std::error_code ec;
  if (!MoveAside(file, aside, ec)) {
    Log::Error("Progress store {} is unusable ({}) and could not be moved aside ({}){}", name, failure.reason,
               ec.message(), inMemory);
    return std::make_unique<MemoryKeyValueStore>();
  }

  OpenFailure fresh;
  if (auto store = TryOpen(file, fresh)) {
    Log::Error("Progress store {} is unusable ({}); moved it aside to {} and started a fresh store", name,
               failure.reason, aside.string());
    return store;
  }
  Log::Error("Progress store {} is unusable ({}); moved it aside to {}, but a fresh store failed too ({}){}",
             name, failure.reason, aside.string(), fresh.reason, inMemory);
  return std::make_unique<MemoryKeyValueStore>();
}

int SqliteKeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? defaultValue : it->second;
}

bool SqliteKeyValueStore::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

void SqliteKeyValueStore::SetInt(std::string_view key, int value) {
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    cache_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  Save({key});
}

void SqliteKeyValueStore::DeleteKey(std::string_view key) {
  auto it = cache_.find(key);
  if (it != cache_.end()) cache_.erase(it);
  Save({key});
}

void SqliteKeyValueStore::SetInts(std::initializer_list<Entry> entries) {
  if (entries.size() == 0) return;
  std::vector<std::string_view> keys;
  for (const Entry& e : entries) {
    auto it = cache_.find(e.key);
    if (it == cache_.end()) {
      cache_.emplace(std::string(e.key), e.value);
    } else {
      it->second = e.value;
    }
    keys.push_back(e.key);
  }
  Save(keys);
}

bool SqliteKeyValueStore::WriteKey(std::string_view key, bool inTransaction) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return RunWrite(erase_.get(), key, inTransaction);
  sqlite3_bind_int(upsert_.get(), 2, it->second);
  return RunWrite(upsert_.get(), key, inTransaction);
}

bool SqliteKeyValueStore::Save(const std::vector<std::string_view>& keys) {
  // What an earlier outage left unsaved goes with this write, so it reaches the file as soon as
  // writing works again.
  std::vector<std::string> all(unsaved_.begin(), unsaved_.end());
  for (std::string_view key : keys)
    if (!unsaved_.count(key)) all.emplace_back(key);
  auto remember = [&] {
    for (const std::string& key : all) unsaved_.insert(key);
    return false;
  };
  if (all.empty()) return true;
  if (all.size() == 1) {
    if (!WriteKey(all.front(), /*inTransaction=*/false)) return remember();
    unsaved_.clear();
    return true;
  }
  std::string what;
  for (const std::string& key : all) what += fmt::format("{}\"{}\"", what.empty() ? "" : ", ", key);
  // One transaction: the rows reach the log together at COMMIT, so a process that dies before it
  // leaves every old value in place and one that dies after it has them all.
  std::string detail;
  if (!Exec("BEGIN IMMEDIATE", detail)) {
    ReportFailure(what, detail);
    return remember();
  }
  for (const std::string& key : all) {
    if (!WriteKey(key, /*inTransaction=*/true)) {
      std::string ignored;
      if (sqlite3_get_autocommit(db_.get()) == 0) Exec("ROLLBACK", ignored);
      return remember();
    }
  }
  if (!Exec("COMMIT", detail)) {
    std::string ignored;
    if (sqlite3_get_autocommit(db_.get()) == 0) Exec("ROLLBACK", ignored);
    ReportFailure(what, detail);
    return remember();
  }
  unsaved_.clear();
  writeFailing_ = false;
  return true;
}

bool SqliteKeyValueStore::Exec(const char* sql, std::string& detail) {
  const int rc = sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  detail = Describe(db_.get(), rc);
  return false;
}

bool SqliteKeyValueStore::RunWrite(sqlite3_stmt* statement, std::string_view key, bool inTransaction) {
  sqlite3* db = db_.get();
  // On POSIX a removed file stays writable through the open handle, so the write would "succeed"
  // into nothing; ask the VFS whether the path still names our file.
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) {
    sqlite3_clear_bindings(statement);
    ReportFailure(fmt::format("\"{}\"", key), kMoved);
    return false;
  }
  int rc = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  const std::string detail = rc == SQLITE_DONE ? std::string() : Describe(db, rc);
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // Most errors roll the autocommit transaction back on their own; make sure none is left open, or
  // every later write would pile into it uncommitted. SetInts ends its own transaction.
  if (!inTransaction && sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (rc != SQLITE_DONE) {
    ReportFailure(fmt::format("\"{}\"", key), detail);
    return false;
  }
  if (!inTransaction) writeFailing_ = false;
  return true;
}

void SqliteKeyValueStore::ReportFailure(std::string_view what, std::string_view detail) {
  if (writeFailing_) return;  // one line per outage, not one per write
  writeFailing_ = true;
  Log::Error("Progress store {}: could not save {} ({}); keeping progress in memory for this run",
             file_.string(), what, detail);
}

void SqliteKeyValueStore::Flush() {
  if (!unsaved_.empty() && !Save({})) return;
  sqlite3* db = db_.get();
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0) {
    ReportFailure("to disk", kMoved);
    return;
  }
  // With synchronous=NORMAL a checkpoint syncs the log before copying it and the file after, so a
  // complete one puts every committed write on the disk.
  int logFrames = 0;
  int checkpointed = 0;
  const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_FULL, &logFrames, &checkpointed);
  if (rc != SQLITE_OK) {
    ReportFailure("to disk", Describe(db, rc));
    return;
  }
  if (checkpointed < logFrames) {
    ReportFailure("to disk", "the log could not be fully written back");
    return;
  }
  SyncDirectory(file_.parent_path());
}

}  // namespace sr
