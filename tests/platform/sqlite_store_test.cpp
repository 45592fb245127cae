// The SQLite progress store on real files: values survive closing, a killed process and hostile keys;
// bad files are moved aside with one error line and a fresh store takes over; a folder that cannot
// be written and writes that start failing leave the game running on memory.
#include "platform/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "store_test_support.h"

namespace sr {
namespace {

using test::RawDb;
using test::ReadBytes;
using test::RunInChild;
using test::Sibling;
using test::TempDir;
using test::WriteBytes;

bool IsSqlite(const KeyValueStore* store) { return dynamic_cast<const SqliteKeyValueStore*>(store) != nullptr; }
bool IsMemory(const KeyValueStore* store) { return dynamic_cast<const MemoryKeyValueStore*>(store) != nullptr; }

// True when exactly one error line was logged and it names `file`.
::testing::AssertionResult OneErrorNaming(const LogCapture& log, const std::filesystem::path& file) {
  std::vector<std::string> errors;
  for (const LogLine& line : log.Lines())
    if (line.level == LogLevel::Error) errors.push_back(line.text);
  if (errors.size() != 1) {
    auto failure = ::testing::AssertionFailure() << errors.size() << " error lines:";
    for (const auto& e : errors) failure << "\n  " << e;
    return failure;
  }
  if (errors[0].find(file.string()) == std::string::npos)
    return ::testing::AssertionFailure() << "error line does not name " << file << ": " << errors[0];
  return ::testing::AssertionSuccess();
}

class SqliteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.path().empty()) << "mkdtemp failed"; }
  TempDir dir;
  std::filesystem::path file = dir / "progress.db";
};

TEST_F(SqliteStoreTest, ValuesSurviveClosingAndReopening) {
  {
    LogCapture log;
    auto store = SqliteKeyValueStore::Open(file);
    ASSERT_TRUE(IsSqlite(store.get()));
    EXPECT_EQ(store->GetInt("coins", -1), -1);
    EXPECT_FALSE(store->HasKey("coins"));
    store->SetInt("coins", 10);
    store->SetInt("coins", 250);  // overwrite, not a second row
    store->SetInt("min", INT_MIN);
    store->SetInt("max", INT_MAX);
    store->SetInt("gone", 3);
    store->DeleteKey("gone");
    store->DeleteKey("never-there");
    EXPECT_EQ(store->GetInt("coins"), 250);
    EXPECT_EQ(log.ErrorCount(), 0);
  }
  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  EXPECT_EQ(store->GetInt("coins"), 250);
  EXPECT_EQ(store->GetInt("min"), INT_MIN);
  EXPECT_EQ(store->GetInt("max"), INT_MAX);
  EXPECT_FALSE(store->HasKey("gone"));
  EXPECT_EQ(store->GetInt("gone", 42), 42);
  EXPECT_TRUE(store->HasKey("coins"));
  EXPECT_EQ(log.ErrorCount(), 0);

  RawDb raw(file);
  EXPECT_EQ(raw.Text("SELECT count(*) FROM kv"), "3");
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteStoreTest, EveryWriteIsCommittedBeforeClosing) {
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  RawDb outside(file);
  store->SetInt("level", 4);
  EXPECT_EQ(outside.Text("SELECT value FROM kv WHERE key = 'level'"), "4");
  store->SetInt("level", 5);
  EXPECT_EQ(outside.Text("SELECT value FROM kv WHERE key = 'level'"), "5");
  store->DeleteKey("level");
  EXPECT_EQ(outside.Text("SELECT count(*) FROM kv WHERE key = 'level'"), "0");
}

TEST_F(SqliteStoreTest, ValueSetRightBeforeSigkillIsReadable) {
  {
    auto store = SqliteKeyValueStore::Open(file);
    store->SetInt("level", 1);
  }
  const auto child = RunInChild([&] {
    auto store = SqliteKeyValueStore::Open(file);
    if (!IsSqlite(store.get())) return 1;
    store->SetInt("level", 7);
    store->SetInt("coins", 123);
    kill(getpid(), SIGKILL);
    return 2;
  });
  ASSERT_EQ(child.signal, SIGKILL) << "child exited with " << child.exitCode;
  // The kill left the log un-checkpointed, so the reopen has to recover from it.
  EXPECT_TRUE(std::filesystem::exists(Sibling(file, "-wal")));

  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  EXPECT_EQ(store->GetInt("level"), 7);
  EXPECT_EQ(store->GetInt("coins"), 123);
  EXPECT_EQ(log.ErrorCount(), 0);
}

// A process killed inside SetInts, at each write of it, leaves every old value; once SetInts has
// returned, every new one is there.
struct KillPoint {
  int row;  // the row write that dies, or -1
  bool atCommit;
  bool newValues;
};

class SqliteSetIntsKillTest : public SqliteStoreTest, public ::testing::WithParamInterface<KillPoint> {};

INSTANTIATE_TEST_SUITE_P(Points, SqliteSetIntsKillTest,
                         ::testing::Values(KillPoint{1, false, false}, KillPoint{2, false, false},
                                           KillPoint{3, false, false}, KillPoint{-1, true, false},
                                           KillPoint{-1, false, true}));

TEST_P(SqliteSetIntsKillTest, AllOrNothingEvenWhenKilledBetweenTheWrites) {
  const KillPoint k = GetParam();
  {
    auto store = SqliteKeyValueStore::Open(file);
    store->SetInt("cash", 450);
    store->SetInt("level", 2);
  }
  const auto child = RunInChild([&] {
    test::WriteKiller::Install();
    test::WriteKiller::killAtRow = k.row;
    test::WriteKiller::killAtCommit = k.atCommit;
    auto store = SqliteKeyValueStore::Open(file);
    if (!IsSqlite(store.get())) return 1;
    test::WriteKiller::armed = true;
    store->SetInts({{"cash", 0}, {"level", 3}, {"bought", 1}});
    kill(getpid(), SIGKILL);  // right after: nothing closes or checkpoints the file
    return 2;
  });
  ASSERT_EQ(child.signal, SIGKILL) << "child exited with " << child.exitCode;

  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  EXPECT_EQ(store->GetInt("cash"), k.newValues ? 0 : 450);
  EXPECT_EQ(store->GetInt("level"), k.newValues ? 3 : 2);
  EXPECT_EQ(store->GetInt("bought", -1), k.newValues ? 1 : -1);
  EXPECT_EQ(log.ErrorCount(), 0);
}

TEST_F(SqliteStoreTest, SetIntsLaterEntriesWinAndAFailedOneKeepsTheValuesInMemory) {
  auto store = SqliteKeyValueStore::Open(file);
  store->SetInts({{"a", 1}, {"a", 2}, {"b", 3}});
  EXPECT_EQ(store->GetInt("a"), 2);
  store.reset();
  store = SqliteKeyValueStore::Open(file);
  EXPECT_EQ(store->GetInt("a"), 2);
  EXPECT_EQ(store->GetInt("b"), 3);

  LogCapture log;
  std::filesystem::remove(file);  // writes now fail: the game goes on with what it has
  store->SetInts({{"a", 5}, {"b", 6}});
  EXPECT_EQ(store->GetInt("a"), 5);
  EXPECT_EQ(store->GetInt("b"), 6);
  EXPECT_EQ(log.ErrorCount(), 1);
  store->SetInts({{"a", 7}});
  EXPECT_EQ(log.ErrorCount(), 1) << "one line per outage";
}

TEST_F(SqliteStoreTest, FlushWritesTheLogBackIntoTheFile) {
  SqliteKeyValueStore::Open(file)->SetInt("first", 1);  // closing folds table and row into the file
  auto store = SqliteKeyValueStore::Open(file);
  store->SetInt("best", 99);
  // The main file alone (as after losing the log) does not have the value before a flush ...
  std::filesystem::copy_file(file, dir / "before.db");
  store->Flush();
  std::filesystem::copy_file(file, dir / "after.db");
  EXPECT_EQ(RawDb(dir / "before.db").Text("SELECT count(*) FROM kv WHERE key = 'best'"), "0");
  // ... and has it after.
  EXPECT_EQ(RawDb(dir / "after.db").Text("SELECT value FROM kv WHERE key = 'best'"), "99");
  auto* sqlite = dynamic_cast<SqliteKeyValueStore*>(store.get());
  ASSERT_NE(sqlite, nullptr);
  EXPECT_TRUE(sqlite->writesHealthy());
}

TEST_F(SqliteStoreTest, HostileKeysRoundTripAndTheTableSurvives) {
  const std::vector<std::string> keys = {
      "x'); DROP TABLE kv; --",
      "'; DELETE FROM kv WHERE '1'='1",
      "\"double\" and 'single' quotes",
      "",
      "?1 :name @p $x",
      "%s%n%d",
      std::string("nul\0inside", 10),
      "nul",  // must stay apart from the key above that merely starts with it
      "\xc3\xbc\xc3\xb1\xc3\xaf\xc3\xa7\xc3\xb6" "d\xc3\xa9",
  };
  {
    auto store = SqliteKeyValueStore::Open(file);
    ASSERT_TRUE(IsSqlite(store.get()));
    for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
  }
  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_TRUE(store->HasKey(keys[i])) << "key #" << i;
    EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) + 100) << "key #" << i;
  }
  EXPECT_EQ(log.ErrorCount(), 0);
  RawDb raw(file);
  EXPECT_EQ(raw.Text("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'"), "1");
  EXPECT_EQ(raw.Text("SELECT count(*) FROM kv"), std::to_string(keys.size()));
  // Stored as the text itself, not a mangled copy.
  EXPECT_EQ(raw.Text("SELECT value FROM kv WHERE key = ?1", &keys[0]), "100");
}

// How to spoil a store file before the game opens it.
struct BadFile {
  const char* name;
  void (*make)(const std::filesystem::path& file);
  bool regularFile;  // its bytes can be compared after moving aside
};

void MakeGarbage(const std::filesystem::path& file) {
  WriteBytes(file, "this is not a database, just some text that a tool left here\n");
}

void MakeHeaderThenGarbage(const std::filesystem::path& file) {
  std::string bytes("SQLite format 3\0", 16);
  bytes += std::string(8192, '\x5a');
  WriteBytes(file, bytes);
}

void MakeDamagedPages(const std::filesystem::path& file) {
  {
    auto store = SqliteKeyValueStore::Open(file);
    for (int i = 0; i < 400; ++i) store->SetInt("a fairly long key so that the table spans pages #" + std::to_string(i), i);
  }  // closing checkpoints everything into the main file
  std::string bytes = ReadBytes(file);
  // Keep the header page; overwrite the rest of the table's pages.
  for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xa5 ^ (i & 0xff));
  WriteBytes(file, bytes);
}

void MakeForeignSchema(const std::filesystem::path& file) {
  // Somebody else's database under our name: a table kv, but not ours.
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE kv (name TEXT, amount REAL); INSERT INTO kv VALUES ('coins', 2.5)", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
}

// A store of ours, then `sql` run on it by another program.
void MakeOursThen(const std::filesystem::path& file, const char* sql) {
  {
    auto store = SqliteKeyValueStore::Open(file);
    store->SetInt("good", 8);
    store->SetInt("a fairly long key so that the table spans pages #1", 1);
  }
  RawDb raw(file);
  raw.Exec(sql);
}

void MakeTextValue(const std::filesystem::path& file) { MakeOursThen(file, "INSERT INTO kv VALUES ('text', 'seven')"); }
void MakeHugeValue(const std::filesystem::path& file) { MakeOursThen(file, "INSERT INTO kv VALUES ('huge', 9000000000)"); }
void MakeRealValue(const std::filesystem::path& file) { MakeOursThen(file, "INSERT INTO kv VALUES ('real', 1.5)"); }
void MakeTrigger(const std::filesystem::path& file) {
  MakeOursThen(file, "CREATE TABLE log (k TEXT); CREATE TRIGGER t AFTER UPDATE ON kv BEGIN INSERT INTO log VALUES (new.key); END");
}
void MakeView(const std::filesystem::path& file) { MakeOursThen(file, "CREATE VIEW v AS SELECT key FROM kv"); }
void MakeExtraColumn(const std::filesystem::path& file) { MakeOursThen(file, "ALTER TABLE kv ADD COLUMN note TEXT"); }

void MakeDirectory(const std::filesystem::path& file) {
  std::filesystem::create_directory(file);
  WriteBytes(file / "inside.txt", "kept");
}

void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

class SqliteStoreBadFileTest : public SqliteStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(SqliteStoreBadFileTest, IsMovedAsideAndAFreshStoreWorks) {
  GetParam().make(file);
  const std::string original = GetParam().regularFile ? ReadBytes(file) : "";
  {
    LogCapture log;
    auto store = SqliteKeyValueStore::Open(file);
    ASSERT_TRUE(IsSqlite(store.get()));
    EXPECT_TRUE(OneErrorNaming(log, file));

    const auto aside = Sibling(file, ".bad-1");
    ASSERT_TRUE(std::filesystem::exists(aside));
    if (GetParam().regularFile) {
      const std::string moved = ReadBytes(aside);
      EXPECT_TRUE(moved == original) << "moved-aside file differs: " << moved.size() << " bytes, "
                                     << original.size() << " before";
    } else {
      EXPECT_EQ(ReadBytes(aside / "inside.txt"), "kept");
    }
    EXPECT_FALSE(store->HasKey("a fairly long key so that the table spans pages #1"));
    store->SetInt("coins", 5);
  }
  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  EXPECT_EQ(store->GetInt("coins"), 5);
  EXPECT_EQ(log.ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SqliteStoreBadFileTest,
                         ::testing::Values(BadFile{"Garbage", MakeGarbage, true},
                                           BadFile{"HeaderThenGarbage", MakeHeaderThenGarbage, true},
                                           BadFile{"DamagedPages", MakeDamagedPages, true},
                                           BadFile{"ForeignSchema", MakeForeignSchema, true},
                                           BadFile{"TextValue", MakeTextValue, true},
                                           BadFile{"HugeValue", MakeHugeValue, true},
                                           BadFile{"RealValue", MakeRealValue, true},
                                           BadFile{"Trigger", MakeTrigger, true},
                                           BadFile{"View", MakeView, true},
                                           BadFile{"ExtraColumn", MakeExtraColumn, true},
                                           BadFile{"Directory", MakeDirectory, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, ASecondBadFileDoesNotReplaceTheFirstOneAside) {
  MakeGarbage(file);
  SqliteKeyValueStore::Open(file);
  WriteBytes(file, "second garbage");
  WriteBytes(Sibling(file, "-wal"), "a log that belongs to the garbage");
  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  EXPECT_TRUE(OneErrorNaming(log, file));
  EXPECT_EQ(ReadBytes(Sibling(file, ".bad-2")), "second garbage");
  EXPECT_EQ(ReadBytes(Sibling(file, ".bad-2-wal")), "a log that belongs to the garbage");
  EXPECT_FALSE(ReadBytes(Sibling(file, ".bad-1")).empty());
  store->SetInt("k", 1);
  EXPECT_EQ(store->GetInt("k"), 1);
}

// Read-only folders only stop an unprivileged process, so these run in a child that is not root.
class ReadOnlyFolderTest : public SqliteStoreTest {
 protected:
  void SetUp() override {
    SqliteStoreTest::SetUp();
    readOnly = dir / "locked";
    std::filesystem::create_directory(readOnly);
    chmod(dir.path().c_str(), 0755);
  }
  void RunChild(const std::function<int()>& body) {
    chmod(readOnly.c_str(), 0555);
    const auto child = RunInChild(body, /*unprivileged=*/true);
    if (child.exitCode == test::kChildCannotDropPrivileges) GTEST_SKIP() << "cannot become an unprivileged user";
    ASSERT_TRUE(child.exited) << "child died of signal " << child.signal;
    EXPECT_EQ(child.exitCode, 0);
  }
  std::filesystem::path readOnly;
};

// Child checks: 0 all well, else the number of the first failed check.
int ExpectMemoryFallback(const std::filesystem::path& file) {
  LogCapture log;
  auto store = SqliteKeyValueStore::Open(file);
  if (!IsMemory(store.get())) return 10;
  if (!OneErrorNaming(log, file)) return 11;
  store->SetInt("coins", 3);
  if (store->GetInt("coins") != 3) return 12;
  store->Flush();
  return log.ErrorCount() == 1 ? 0 : 13;
}

TEST_F(ReadOnlyFolderTest, EmptyFolderFallsBackToMemory) {
  const auto target = readOnly / "progress.db";
  RunChild([&] { return ExpectMemoryFallback(target); });
  EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(ReadOnlyFolderTest, ExistingStoreIsLeftUntouchedAndMemoryIsUsed) {
  const auto target = readOnly / "progress.db";
  {
    auto store = SqliteKeyValueStore::Open(target);
    store->SetInt("coins", 40);
  }
  chmod(target.c_str(), 0644);
  const std::string before = ReadBytes(target);
  RunChild([&] { return ExpectMemoryFallback(target); });
  EXPECT_EQ(ReadBytes(target), before);
  EXPECT_FALSE(std::filesystem::exists(Sibling(target, ".bad-1")));
}

// An intact file the player may not write is played from what it holds, in memory, and left as it
// is: not moved aside, not changed.
TEST_F(ReadOnlyFolderTest, IntactReadOnlyFileIsPlayedFromMemoryAndLeftAsItIs) {
  const auto target = dir / "progress.db";
  {
    auto store = SqliteKeyValueStore::Open(target);
    store->SetInt("coins", 40);
    store->SetInt("CurrentLevel", 6);
  }
  chmod(dir.path().c_str(), 0777);
  chmod(target.c_str(), 0444);
  const std::string before = ReadBytes(target);
  RunChild([&] {
    LogCapture log;
    auto store = SqliteKeyValueStore::Open(target);
    if (!IsMemory(store.get())) return 20;
    if (!OneErrorNaming(log, target)) return 21;
    if (store->GetInt("coins") != 40 || store->GetInt("CurrentLevel") != 6) return 22;
    store->SetInt("coins", 1);
    store->Flush();
    return store->GetInt("coins") == 1 && log.ErrorCount() == 1 ? 0 : 23;
  });
  EXPECT_EQ(ReadBytes(target), before);
  EXPECT_FALSE(std::filesystem::exists(Sibling(target, ".bad-1")));
}

TEST_F(SqliteStoreTest, FolderThatCannotExistFallsBackToMemory) {
  WriteBytes(dir / "plain-file", "x");
  const auto target = dir / "plain-file" / "progress.db";
  EXPECT_EQ(ExpectMemoryFallback(target), 0);
}

TEST_F(SqliteStoreTest, RemovedFileMakesWritesFailWithOneLineAndKeepsValues) {
  auto store = SqliteKeyValueStore::Open(file);
  auto* sqlite = dynamic_cast<SqliteKeyValueStore*>(store.get());
  ASSERT_NE(sqlite, nullptr);
  store->SetInt("coins", 1);
  std::filesystem::remove(file);

  LogCapture log;
  store->SetInt("coins", 2);
  EXPECT_EQ(log.ErrorCount(), 1);  // the write itself notices, not only a later flush
  EXPECT_FALSE(sqlite->writesHealthy());
  store->SetInt("level", 3);
  store->DeleteKey("coins");
  store->SetInt("coins", 4);
  store->Flush();
  EXPECT_TRUE(OneErrorNaming(log, file));
  EXPECT_FALSE(sqlite->writesHealthy());
  EXPECT_EQ(store->GetInt("coins"), 4);
  EXPECT_EQ(store->GetInt("level"), 3);
}

TEST_F(SqliteStoreTest, DiskFullKeepsValuesInMemoryAndRecovers) {
  const auto child = RunInChild([&] {
    auto store = SqliteKeyValueStore::Open(file);
    auto* sqlite = dynamic_cast<SqliteKeyValueStore*>(store.get());
    if (sqlite == nullptr) return 30;
    store->SetInt("saved", 1);
    // No file may grow any more: the next log frame cannot be appended.
    signal(SIGXFSZ, SIG_IGN);
    const auto walSize = static_cast<rlim_t>(std::filesystem::file_size(Sibling(file, "-wal")));
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit full{walSize, limit.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &full) != 0) return 31;

    LogCapture log;
    store->SetInt("lost", 2);
    store->SetInt("lost", 3);
    store->SetInt("other", 4);
    if (log.ErrorCount() != 1 || !OneErrorNaming(log, file)) return 32;
    if (sqlite->writesHealthy()) return 33;
    if (store->GetInt("lost") != 3 || store->GetInt("other") != 4) return 34;

    setrlimit(RLIMIT_FSIZE, &limit);
    store->SetInt("after", 5);
    if (!sqlite->writesHealthy() || log.ErrorCount() != 1) return 35;
    return 0;
  });
  ASSERT_TRUE(child.exited) << "child died of signal " << child.signal;
  ASSERT_EQ(child.exitCode, 0);

  // What failed to save during the outage was written with the first write that worked.
  auto store = SqliteKeyValueStore::Open(file);
  ASSERT_TRUE(IsSqlite(store.get()));
  EXPECT_EQ(store->GetInt("saved"), 1);
  EXPECT_EQ(store->GetInt("after"), 5);
  EXPECT_EQ(store->GetInt("lost"), 3);
  EXPECT_EQ(store->GetInt("other"), 4);
}

}  // namespace
}  // namespace sr
