/*
 * Checks a ring of fixed capacity through the slot numbers it hands out. A push returns the slot
 * to fill, and the caller then writes the value through the index operator. Walks in both
 * directions must visit the used slots in order and end with -1.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/containers/CircularArray.h"

namespace {
// The limit of 10 ends a walk that would circle for ever, so a fault shows as a wrong list and not
// as a hang.
std::vector<int32_t> walk(const TavCircularArray<float>& r) {
  std::vector<int32_t> slots;
  for (int32_t s = r.first(); s != -1 && slots.size() < 10; s = r.next(s)) slots.push_back(s);
  return slots;
}
std::vector<int32_t> walkBack(const TavCircularArray<float>& r) {
  std::vector<int32_t> slots;
  for (int32_t s = r.last(); s != -1 && slots.size() < 10; s = r.prev(s)) slots.push_back(s);
  return slots;
}
}  // namespace

TEST(CircularArray, EmptyRing) {
  TavCircularArray<float> r;
  EXPECT_EQ(r.first(), -1);
  EXPECT_EQ(r.push(), -1);  // capacity 0 holds nothing
  r.setCapacity(3);
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.first(), -1);
  EXPECT_EQ(r.last(), -1);
  EXPECT_EQ(r.count(), 0);
  EXPECT_EQ(r.capacity(), 3);
}

TEST(CircularArray, PushTableWithAndWithoutOverwrite) {
  struct Case {
    bool overwrite;
    int pushes;
    std::vector<int32_t> returned;
    // With overwrite, the fourth push takes slot 0 again and the oldest element moves to slot 1;
    // without it, the push returns -1.
    int32_t first, count;
    std::vector<int32_t> forward, backward;
  } cases[] = {
      {false, 2, {0, 1}, 0, 2, {0, 1}, {1, 0}},
      {false, 4, {0, 1, 2, -1}, 0, 3, {0, 1, 2}, {2, 1, 0}},
      {true, 4, {0, 1, 2, 0}, 1, 3, {1, 2, 0}, {0, 2, 1}},
      {true, 5, {0, 1, 2, 0, 1}, 2, 3, {2, 0, 1}, {1, 0, 2}},
  };
  for (const Case& c : cases) {
    TavCircularArray<float> r;
    r.setCapacity(3);
    r.setOverwrite(c.overwrite);
    std::vector<int32_t> returned;
    for (int i = 0; i < c.pushes; ++i) {
      int32_t slot = r.push();
      returned.push_back(slot);
      // A refused push returned -1, which is no slot to write to.
      if (slot >= 0) r[slot] = static_cast<float>(i);
    }
    EXPECT_EQ(returned, c.returned) << c.overwrite << c.pushes;
    EXPECT_EQ(r.first(), c.first);
    EXPECT_EQ(r.count(), c.count);
    EXPECT_EQ(walk(r), c.forward);
    EXPECT_EQ(walkBack(r), c.backward);  // a walk back ends, even in a full ring
  }
  TavCircularArray<float> r;
  r.setCapacity(3);
  for (int i = 0; i < 3; ++i) r[r.push()] = static_cast<float>(i);
  EXPECT_EQ(r[r.first()], 0.0f);
  EXPECT_EQ(r[r.last()], 2.0f);
  r.reset();
  EXPECT_TRUE(r.isEmpty());
  EXPECT_EQ(r.capacity(), 3);
  EXPECT_EQ(r[2], 2.0f);  // reset keeps the elements
}
