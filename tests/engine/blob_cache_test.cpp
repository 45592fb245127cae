// BlobCache: what was stored is what is loaded; every unusable file is made afresh with one line and
// written again; a cache that cannot write still hands back what was made; bounded reads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/blob_cache_damage.h"
#include "engine/core/blob_cache.h"
#include "engine/core/log.h"
#include "engine/temp_dir.h"

namespace sr {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Payload() {
  Bytes b(5000);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// A value made by counting calls, so a test sees whether it was made or read.
struct Maker {
  int made = 0;
  Bytes operator()() {
    ++made;
    return Payload();
  }
};

Bytes Get(const BlobCache& cache, Maker& maker) {
  return cache.GetOrMake(
      "thing", 42, [&] { return maker(); },
      [](const Bytes& v) {
        BlobWriter w;
        w.PutVector(v);
        return w;
      },
      [](std::span<const std::uint8_t> bytes) -> std::optional<Bytes> {
        BlobReader r(bytes);
        Bytes v;
        if (!r.GetVector(v, 1 << 20) || !r.done()) return std::nullopt;
        return v;
      });
}

TEST(BlobCacheTest, WhatIsStoredIsLoadedAndOnlyUnderItsKeyAndSalt) {
  test::TempDir dir;
  const BlobCache cache(dir.path() / "cache", 7);
  const Bytes payload = Payload();
  ASSERT_TRUE(cache.Store("a", 1, payload));
  EXPECT_EQ(cache.Load("a", 1), payload);
  LogCapture log;
  EXPECT_FALSE(cache.Load("a", 2).has_value());                              // other content
  EXPECT_FALSE(BlobCache(dir.path() / "cache", 8).Load("a", 1).has_value());  // another build
  EXPECT_FALSE(cache.Load("b", 1).has_value());                              // never stored: silent
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.ErrorCount(), 0);  // another build's file is expected after an update
  // Nothing is kept without a folder.
  const BlobCache none;
  EXPECT_FALSE(none.Store("a", 1, payload));
  EXPECT_FALSE(none.Load("a", 1).has_value());
}

TEST(BlobCacheTest, EveryUnusableFileIsMadeAfreshWithOneLineAndWrittenAgain) {
  for (const test::CacheDamage& damage : test::CacheDamages()) {
    SCOPED_TRACE(damage.name);
    test::TempDir dir;
    const BlobCache cache(dir.path(), 7);
    Maker maker;
    ASSERT_EQ(Get(cache, maker), Payload());
    ASSERT_EQ(Get(cache, maker), Payload());
    ASSERT_EQ(maker.made, 1);  // the second came from the file
    damage.apply(cache.PathOf("thing"));
    LogCapture log;
    EXPECT_EQ(Get(cache, maker), Payload());
    EXPECT_EQ(maker.made, 2);
    const std::vector<LogLine> lines = log.Lines();
    ASSERT_EQ(lines.size(), damage.repairable ? 1u : 2u);
    EXPECT_NE(lines[0].text.find(cache.PathOf("thing").string()), std::string::npos) << lines[0].text;
    log.Clear();
    EXPECT_EQ(Get(cache, maker), Payload());
    if (damage.repairable) {
      EXPECT_EQ(maker.made, 2);  // written again: read from the file now
      EXPECT_TRUE(log.Lines().empty());
    }
  }
}

TEST(BlobCacheTest, AFolderThatCannotBeWrittenStillGivesTheMadeValue) {
  test::TempDir dir;
  const std::filesystem::path blocked = dir.path() / "file";
  test::WriteBytes(blocked, "not a folder");
  const BlobCache cache(blocked / "cache", 7);  // its parent is a file: nothing can be made there
  Maker maker;
  LogCapture log;
  EXPECT_EQ(Get(cache, maker), Payload());
  EXPECT_EQ(Get(cache, maker), Payload());
  EXPECT_EQ(maker.made, 2);
  EXPECT_EQ(log.Lines().size(), 2u);  // one line per failed write
  // No temporary file is left behind anywhere.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(BlobCacheTest, ReadsStopAtTheEndAndAtTheCallersLimit) {
  BlobWriter w;
  w.Put<std::uint32_t>(5);
  w.PutString("hello");
  w.PutVector(std::vector<std::uint16_t>{1, 2, 3});
  const Bytes bytes = w.bytes();
  {
    BlobReader r(bytes);
    std::uint32_t n = 0;
    std::string s;
    std::vector<std::uint16_t> v;
    EXPECT_TRUE(r.Get(n) && r.GetString(s, 5) && r.GetVector(v, 3));
    EXPECT_TRUE(r.done());
    EXPECT_EQ(s, "hello");
    EXPECT_EQ(v, (std::vector<std::uint16_t>{1, 2, 3}));
    EXPECT_FALSE(r.Get(n));  // past the end
    EXPECT_FALSE(r.done());
  }
  {
    BlobReader r(bytes);
    std::uint32_t n = 0;
    std::string s;
    EXPECT_TRUE(r.Get(n));
    EXPECT_FALSE(r.GetString(s, 4));  // longer than the caller allows
    std::vector<std::uint16_t> v;
    EXPECT_FALSE(r.GetVector(v, 3));  // and nothing more after a failure
  }
  {
    BlobReader r(std::span<const std::uint8_t>(bytes).first(bytes.size() - 1));  // the last element cut
    std::uint32_t n = 0;
    std::string s;
    std::vector<std::uint16_t> v;
    EXPECT_TRUE(r.Get(n) && r.GetString(s, 5));
    EXPECT_FALSE(r.GetVector(v, 3));
  }
  {
    BlobReader r(bytes);
    std::uint32_t n = 0;
    EXPECT_TRUE(r.Get(n));
    EXPECT_FALSE(r.done());  // trailing bytes are not "done"
  }
}

TEST(BlobCacheTest, HashesTellContentsApart) {
  const Bytes a = Payload();
  Bytes b = a;
  b[4321] ^= 1;
  EXPECT_NE(HashBytes(a.data(), a.size()), HashBytes(b.data(), b.size()));
  EXPECT_NE(HashBytes(a.data(), a.size() - 1), HashBytes(a.data(), a.size()));  // the tail counts
  EXPECT_NE(HashBytes(a.data(), 3), HashBytes(a.data(), 3, 1));                  // and the seed
  EXPECT_EQ(HashBytes(a.data(), a.size()), HashBytes(a.data(), a.size()));
  EXPECT_NE(HashCombine(1, 2), HashCombine(2, 1));
}

}  // namespace
}  // namespace sr
