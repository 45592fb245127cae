// Helpers for tests that use real files: a fresh temporary folder per test, raw byte access, a
// second SQLite connection that looks at a store file from outside, and running code in a child
// process (optionally as an unprivileged user, since root ignores file permissions).
#pragma once

#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "engine/temp_dir.h"

namespace sr::test {

inline std::filesystem::path Sibling(const std::filesystem::path& file, const std::string& suffix) {
  std::filesystem::path p = file;
  p += suffix;
  return p;
}

// A second, independent connection to a store file; -1 / empty on any failure.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db_);
      db_ = nullptr;
    }
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  bool ok() const { return db_ != nullptr; }

  // Column 0 of the first row of `sql` as text ("" when there is none), with ?1 bound to `param`.
  std::string Text(const char* sql, const std::string* param = nullptr) const {
    if (db_ == nullptr) return "<no db>";
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) return "<prepare failed>";
    if (param != nullptr) sqlite3_bind_text(s, 1, param->data(), static_cast<int>(param->size()), SQLITE_TRANSIENT);
    std::string result;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      result = t != nullptr ? reinterpret_cast<const char*>(t) : "";
    } else if (rc != SQLITE_DONE) {
      result = "<step failed>";
    }
    sqlite3_finalize(s);
    return result;
  }
  bool Exec(const char* sql) const { return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

 private:
  sqlite3* db_ = nullptr;
};

// For a child process only: every SQLite connection opened after Install kills the process, once
// armed, at its `killAtRow`th row write (1-based) or at its first commit. This is how a test stops a
// process between two writes of the store without a hook in the store itself.
struct WriteKiller {
  static inline int killAtRow = -1;  // -1: no row write kills
  static inline bool killAtCommit = false;
  static inline bool armed = false;
  static inline int rows = 0;

  static void Install() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Init)); }

 private:
  static int Init(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_update_hook(db, &OnRow, nullptr);
    sqlite3_commit_hook(db, &OnCommit, nullptr);
    return SQLITE_OK;
  }
  static void OnRow(void*, int, const char*, const char*, sqlite3_int64) {
    if (armed && ++rows == killAtRow) kill(getpid(), SIGKILL);
  }
  static int OnCommit(void*) {
    if (armed && killAtCommit) kill(getpid(), SIGKILL);
    return 0;
  }
};

struct ChildResult {
  bool exited = false;
  int exitCode = -1;
  int signal = 0;
};

inline constexpr int kChildCannotDropPrivileges = 77;

// Runs `body` in a forked child and reports how it ended. The child leaves through _exit so that no
// test-framework or sanitizer teardown runs twice. With `unprivileged`, a root child becomes `nobody`
// first, so file permissions apply to it.
inline ChildResult RunInChild(const std::function<int()>& body, bool unprivileged = false) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unprivileged && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(kChildCannotDropPrivileges);
    }
    _exit(body());
  }
  ChildResult result;
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return result;
  result.exited = WIFEXITED(status);
  if (result.exited) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace sr::test
