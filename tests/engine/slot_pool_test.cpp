// The slot pool behind object handles and tween handles: stale handles read empty, a retired slot
// waits for Recycle before it is reused, and values stay put while the pool grows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/slot_pool.h"

namespace {

using sr::SlotPool;

TEST(SlotPoolTest, ReleasedSlotIsReusedUnderANewGenerationAndOldHandlesReadEmpty) {
  SlotPool<int> pool;
  const auto a = pool.Acquire();
  pool.At(a.index) = 7;
  EXPECT_EQ(*pool.Get(a.index, a.generation), 7);
  pool.Release(a.index);
  EXPECT_EQ(pool.Get(a.index, a.generation), nullptr);
  pool.Release(a.index);  // twice is harmless: the slot is freed once
  const auto b = pool.Acquire();
  const auto c = pool.Acquire();
  EXPECT_EQ(b.index, a.index);
  EXPECT_NE(b.generation, a.generation);
  EXPECT_NE(c.index, a.index);  // not handed out twice
  EXPECT_EQ(pool.Get(a.index, a.generation), nullptr);
  EXPECT_NE(pool.Get(b.index, b.generation), nullptr);
  EXPECT_EQ(pool.LiveCount(), 2u);
}

TEST(SlotPoolTest, RetiredSlotWaitsForRecycleAndValuesNeverMove) {
  SlotPool<std::string> pool;
  const auto a = pool.Acquire();
  pool.At(a.index) = "running callback";
  const std::string* where = &pool.At(a.index);
  pool.Retire(a.index);
  EXPECT_EQ(pool.Get(a.index, a.generation), nullptr);
  for (int i = 0; i < 1000; ++i) pool.Acquire();  // grows; the retired value is neither reused nor moved
  EXPECT_EQ(*where, "running callback");
  EXPECT_EQ(pool.SlotCount(), 1001u);
  pool.Recycle([](std::string& s) { s.clear(); });
  const auto b = pool.Acquire();
  EXPECT_EQ(b.index, a.index);
  EXPECT_TRUE(pool.At(b.index).empty());
}

TEST(SlotPoolTest, EverySlotKeepsItsOwnValueAsThePoolGrowsPastManyBlocks) {
  SlotPool<int> pool;
  std::vector<SlotPool<int>::Handle> handles;
  for (int i = 0; i < 300; ++i) {
    handles.push_back(pool.Acquire());
    pool.At(handles.back().index) = i;
  }
  for (int i = 0; i < 300; i += 3) pool.Release(handles[static_cast<std::size_t>(i)].index);
  for (int i = 0; i < 300; ++i) {
    const auto h = handles[static_cast<std::size_t>(i)];
    if (i % 3 == 0) {
      EXPECT_EQ(pool.Get(h.index, h.generation), nullptr) << i;
    } else {
      ASSERT_NE(pool.Get(h.index, h.generation), nullptr) << i;
      EXPECT_EQ(*pool.Get(h.index, h.generation), i);
    }
  }
  EXPECT_EQ(pool.LiveCount(), 200u);
}

}  // namespace
