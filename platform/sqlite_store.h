// SqliteKeyValueStore: the player's progress in one SQLite file (table kv: key TEXT PRIMARY KEY,
// value INTEGER; WAL journal). Every SetInt/DeleteKey is its own committed transaction and every
// SetInts one transaction for all its entries, so a crash right after it loses nothing and a crash
// in the middle of it leaves the file as it was before; Flush checkpoints the WAL with syncs, so it survives power loss too.
// Open never throws and never crashes over a bad file: a file the store cannot use as it stands
// (damaged, another table shape, triggers or views of its own, values that are not 32-bit whole
// numbers) is moved aside (never deleted or changed) with one error line and a fresh store takes its
// place, or memory when even that fails. An intact file that cannot be written is read and played
// from memory with one error line, and left as it is.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "engine/storage/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sr {

class SqliteKeyValueStore final : public KeyValueStore {
 public:
  // The store for `file`, whatever state the file is in. The result is a SqliteKeyValueStore when
  // the file (or a fresh one in its place) could be used, else a MemoryKeyValueStore. Logs exactly one
  // error line for each problem met, naming the file; nothing when all is well.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file);

  struct OpenFailure {
    std::string reason;  // SQLite's or the system's words, for the log line
    bool inUse = false;  // another process holds the file: it is not bad, so it is left alone
    bool readOnly = false;  // the file cannot be written: it is never moved aside
  };
  // The raw attempt behind Open: no logging, no moving aside. Returns null and fills `failure`.
  static std::unique_ptr<SqliteKeyValueStore> TryOpen(const std::filesystem::path& file, OpenFailure& failure);

  // Where a bad `file` is moved: "<file>.bad-<n>" with the smallest n for which neither it nor its
  // -wal/-shm companions exist yet.
  static std::filesystem::path AsidePath(const std::filesystem::path& file);
  // Moves `file` and its -wal/-shm companions to AsidePath(file), which `aside` receives. False
  // with `ec` set when a rename failed. Used for every SQLite file the game keeps.
  static bool MoveAside(const std::filesystem::path& file, std::filesystem::path& aside, std::error_code& ec);

 private:
  struct PrivateTag {};

 public:
  // Reachable only through TryOpen (the tag is private); public so that make_unique can call it.
  explicit SqliteKeyValueStore(PrivateTag) {}
  ~SqliteKeyValueStore() override;
  SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
  SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  void SetInts(std::initializer_list<Entry> entries) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void Flush() override;

  const std::filesystem::path& file() const { return file_; }
  // False from a failed write (or flush) until the next one succeeds.
  bool writesHealthy() const { return !writeFailing_; }

 private:
  struct DbCloser {
    void operator()(sqlite3* db) const;
  };
  struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Db = std::unique_ptr<sqlite3, DbCloser>;
  using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

  // Runs a prepared write with the key bound as ?1; true when it committed (inside a transaction
  // of SetInts: when it is done, for the commit to follow).
  bool RunWrite(sqlite3_stmt* statement, std::string_view key, bool inTransaction = false);
  // Writes the cached state of `keys` (and of every key still unsaved) to the file, in one
  // transaction when there are several; remembers them as unsaved when that fails.
  bool Save(const std::vector<std::string_view>& keys);
  bool WriteKey(std::string_view key, bool inTransaction);
  bool Exec(const char* sql, std::string& detail);
  void ReportFailure(std::string_view what, std::string_view detail);

  std::filesystem::path file_;
  // Declared before the statements so they are finalized before the connection closes.
  Db db_;
  Statement upsert_;
  Statement erase_;
  std::map<std::string, int, std::less<>> cache_;
  bool writeFailing_ = false;
  bool readOnly_ = false;  // found not writable at open (Open then plays it from memory)
  // Keys whose last write failed; written again, with the next write, once writing works.
  std::set<std::string, std::less<>> unsaved_;
};

}  // namespace sr
