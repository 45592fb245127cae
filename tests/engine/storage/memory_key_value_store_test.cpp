// The memory store that tests use in place of the file store: defaults, overwrite, delete, flush.
#include <gtest/gtest.h>

#include "engine/storage/key_value_store.h"

namespace sr {
namespace {

TEST(MemoryKeyValueStoreTest, DefaultsOverwritesAndDeletes) {
  MemoryKeyValueStore store;
  EXPECT_EQ(store.GetInt("coins"), 0);
  EXPECT_EQ(store.GetInt("coins", 17), 17);
  EXPECT_FALSE(store.HasKey("coins"));

  store.SetInt("coins", 0);  // a stored zero is a value, not an absence
  EXPECT_TRUE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins", 17), 0);
  store.SetInt("coins", -5);
  EXPECT_EQ(store.GetInt("coins", 17), -5);

  store.DeleteKey("coins");
  store.DeleteKey("never-set");
  EXPECT_FALSE(store.HasKey("coins"));
  EXPECT_EQ(store.GetInt("coins", 17), 17);

  EXPECT_EQ(store.flushCount(), 0);
  store.Flush();
  EXPECT_EQ(store.flushCount(), 1);
}

}  // namespace
}  // namespace sr
