/*
 * Checks the growable array by comparing its size, capacity and contents with written tables and
 * with std::vector under random operations. Capacity and size are followed separately: growth goes
 * in steps, shrinking keeps the buffer, and clear gives it back. Class values are counted through
 * a static counter, because they live in every slot of the capacity and not just in those in use.
 * Misuse is provoked under an AssertCapture, which collects the reports so that a test can check
 * their text and number, and then that the array is unchanged.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/containers/Array.h"
#include "tests/support/AssertCapture.h"

namespace {

// A class value that counts its live instances, so construction in every capacity slot and
// destruction on free can be checked.
struct Counted {
  // Shared by all instances: every constructor raises it and the destructor lowers it, so a
  // difference between two readings is the number of slots built and not yet destroyed.
  static int live;
  int v;
  Counted() : v(0) { ++live; }
  Counted(int x) : v(x) { ++live; }  // NOLINT
  Counted(const Counted& o) : v(o.v) { ++live; }
  // Assignment changes a value in a slot that already exists, so the counter stays as it is.
  Counted& operator=(const Counted& o) {
    v = o.v;
    return *this;
  }
  ~Counted() { --live; }
  bool operator==(const Counted& o) const { return v == o.v; }
};
int Counted::live = 0;

// Reads through the checked index operator up to the size, so unused capacity never enters a
// comparison.
template <class A>
std::vector<int> contents(const A& a) {
  std::vector<int> out;
  for (uint32_t i = 0; i < a.size(); ++i) out.push_back(static_cast<int>(a[i]));
  return out;
}

}  // namespace

TEST(Array, GrowthCapacitiesFollowTheStepRule) {
  TavArray<int> a;
  std::vector<uint32_t> seen;
  for (int i = 0; i < 2600; ++i) {
    a.add(i);
    // Notes a capacity only when it differs from the last one, which leaves one entry per growth.
    // The step is the capacity itself, at least 8 and at most 512: 512 goes to 1024, but 1024 goes
    // to 1536. The 2561st element causes the last growth, to 3072.
    if (seen.empty() || seen.back() != a.capacity()) seen.push_back(a.capacity());
  }
  const std::vector<uint32_t> expected = {8, 16, 32, 64, 128, 256, 512, 1024, 1536, 2048, 2560, 3072};
  EXPECT_EQ(seen, expected);
  TavArray<int> b;
  b.setSize(100);
  EXPECT_EQ(b.capacity(), 100u);  // one big step allocates exactly what was asked
  b.setSize(101);
  EXPECT_EQ(b.capacity(), 200u);  // increment min(capacity, 512)
}

// Random operations against std::vector on fixed seeds; contents must match after every step.
TEST(Array, ModelAgainstStdVector) {
  // Fixed seeds make a failure repeatable with the seed and step that the message prints.
  for (uint32_t seed : {1u, 7u, 12345u}) {
    std::mt19937 rng(seed);
    TavArray<int> a;
    std::vector<int> m;
    for (int step = 0; step < 4000; ++step) {
      const uint32_t op = rng() % 8;
      const int v = static_cast<int>(rng() % 1000);
      if (op <= 2) {
        // The result of add is the index of the new element, which is the size before the call.
        EXPECT_EQ(a.add(v), m.size());
        m.push_back(v);
      } else if (op == 3 && !m.empty()) {
        // The count, 0 to 4, may reach past the end. The array then removes just what is there,
        // and the model needs the min to do the same.
        uint32_t i = rng() % m.size(), n = rng() % 5;
        EXPECT_TRUE(a.remove(i, n));
        m.erase(m.begin() + i, m.begin() + std::min<size_t>(m.size(), i + n));
      } else if (op == 4) {
        // The range includes the size itself, where an insert appends.
        uint32_t i = rng() % (m.size() + 1);
        a.insertAt(v, i);
        m.insert(m.begin() + i, v);
      } else if (op == 5 && !m.empty()) {
        uint32_t i = rng() % m.size(), j = rng() % m.size();
        a.swap(i, j);
        std::swap(m[i], m[j]);
      } else if (op == 6 && !m.empty()) {
        EXPECT_EQ(a.popBack(), m.back());
        m.pop_back();
      } else if (op == 7 && !m.empty()) {
        uint32_t i = rng() % m.size();
        EXPECT_EQ(a.indexOf(m[i]), static_cast<uint32_t>(std::find(m.begin(), m.end(), m[i]) - m.begin()));
        // A reverse search counts from the back, so its distance d is turned into the index size -
        // 1 - d: with 5 elements, a match at distance 1 is index 3.
        EXPECT_EQ(a.lastIndexOf(m[i]),
                  static_cast<uint32_t>(m.size() - 1 - (std::find(m.rbegin(), m.rend(), m[i]) - m.rbegin())));
      }
      // Stops at the first difference, since after it each later step would fail as well.
      ASSERT_EQ(contents(a), m) << "seed " << seed << " step " << step;
      ASSERT_GE(a.capacity(), a.size());
    }
  }
}

// The count is cut at the end of the array: from index 2, a count of 10 removes the three elements
// 2 to 4. A count of 0 succeeds and changes nothing, and invalidIndex returns false.
TEST(Array, RemoveTable) {
  struct Case {
    uint32_t index, count;
    bool result;
    std::vector<int> after;
  } cases[] = {
      {1, 2, true, {0, 3, 4}},
      {2, 10, true, {0, 1}},
      {0, 5, true, {}},
      {4, 1, true, {0, 1, 2, 3}},
      {0, 0, true, {0, 1, 2, 3, 4}},
      {TavArray<int>::invalidIndex, 1, false, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    TavArray<int> a;
    for (int i = 0; i < 5; ++i) a.add(i);
    EXPECT_EQ(a.remove(c.index, c.count), c.result) << c.index << "," << c.count;
    EXPECT_EQ(contents(a), c.after) << c.index << "," << c.count;
    EXPECT_EQ(a.capacity(), 8u);  // shrinking never frees
  }
}

TEST(Array, ShrinkKeepsCapacityAndOldValues) {
  TavArray<int> a;
  for (int i = 0; i < 10; ++i) a.add(i * 10);
  a.setSize(3);
  EXPECT_EQ(a.capacity(), 16u);
  // Growing within the kept capacity does not reset the slots, so the values 30 to 90 show again.
  // Only the clear below frees the buffer.
  a.setSize(10);
  EXPECT_EQ(contents(a), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
  a.clear();
  EXPECT_EQ(a.capacity(), 0u);
  EXPECT_EQ(a.data(), nullptr);
}

// A growth keeps the elements in use and follows the capacity rule; the room it adds is the
// caller's to write (valgrind's replay of the test programs finds a caller that reads it first).
// Class elements are still constructed in every slot.
TEST(Array, GrowthKeepsElementsAndLeavesTheNewRoomToTheCaller) {
  const struct {
    uint32_t before, after, capacity;
  } cases[] = {{0, 5, 8}, {5, 9, 16}, {100, 101, 200}, {600, 1000, 1112}, {3, 3, 8}};
  for (const auto& c : cases) {
    TavArray<uint8_t> a;
    // Setting 1 first gives the rows that start at 0 a buffer of 8 as well. A start of 100 or 600
    // is allocated exactly, so the growth that follows adds 100 (to 200) or the largest step, 512
    // (to 1112).
    a.setSize(c.before ? c.before : 1);
    a.setSize(c.before);
    for (uint32_t i = 0; i < c.before; ++i) a[i] = static_cast<uint8_t>(i + 1);
    ASSERT_TRUE(a.setSize(c.after));
    EXPECT_EQ(a.size(), c.after);
    EXPECT_EQ(a.capacity(), c.capacity) << c.before << " to " << c.after;
    for (uint32_t i = 0; i < c.before; ++i) ASSERT_EQ(a[i], static_cast<uint8_t>(i + 1)) << i;
    for (uint32_t i = c.before; i < c.after; ++i) a[i] = 0xAB;  // the caller writes what it asked for
    // Goes down and up again within the capacity: the bytes the caller wrote must still be there,
    // as no growth takes place.
    ASSERT_TRUE(a.setSize(c.after / 2));
    ASSERT_TRUE(a.setSize(c.after));
    for (uint32_t i = c.before; i < c.after; ++i) ASSERT_EQ(a[i], 0xAB) << i;
  }
  // Class elements are constructed as for any growth.
  const int live = Counted::live;
  {
    TavArray<Counted> b;
    ASSERT_TRUE(b.setSize(3));
    // Three elements are asked for but 8 slots are allocated, and each of them holds a constructed
    // value.
    EXPECT_EQ(Counted::live, live + static_cast<int>(b.capacity()));
  }
  EXPECT_EQ(Counted::live, live);
}

TEST(Array, AddingOwnElementWhileGrowingStoresTheOldValue) {
  TavArray<std::string> a;
  for (int i = 0; i < 8; ++i) a.add("s" + std::to_string(i));
  ASSERT_EQ(a.capacity(), 8u);
  // The argument refers to slot 3 of the buffer that this ninth add replaces. The value has to be
  // taken before the old buffer goes, or a dead string would be stored.
  a.add(a[3]);  // the buffer moves during this add
  EXPECT_EQ(a[8], "s3");
  EXPECT_EQ(a.capacity(), 16u);
}

TEST(Array, MisuseReportsTheFixedTexts) {
  struct Case {
    const char* text;
    // A plain function pointer is enough because the lambdas capture nothing. Each gets a new
    // array holding 0, 1, 2, so 3 is the first bad index; for insertAt it is 4, since 3 would
    // append.
    void (*run)(TavArray<int>&);
  } cases[] = {
      {"Out of bounds array access", [](TavArray<int>& a) { (void)a[3]; }},
      {"Out of bounds array access", [](TavArray<int>& a) { a[0xFFFFFFFFu] = 1; }},
      {"Out of bounds array access", [](TavArray<int>& a) { a.remove(3, 1); }},
      {"Out of bounds array access", [](TavArray<int>& a) { a.swap(0, 3); }},
      {"Out of bounds array access", [](TavArray<int>& a) { a.insertAt(9, 4); }},
      {"Invalid start range passed to TavArray<T>::indexOf", [](TavArray<int>& a) { a.indexOf(1, 3); }},
      {"Invalid end range passed to TavArray<T>::indexOf", [](TavArray<int>& a) { a.indexOf(1, 0, 3); }},
      {"Invalid range values passed to TavArray<T>::indexOf", [](TavArray<int>& a) { a.indexOf(1, 2, 1); }},
      {"Invalid start range passed to TavArray<T>::lastIndexOf", [](TavArray<int>& a) { a.lastIndexOf(1, 3); }},
      {"Invalid end range passed to TavArray<T>::lastIndexOf", [](TavArray<int>& a) { a.lastIndexOf(1, 0, 7); }},
      {"Invalid range values passed to TavArray<T>::lastIndexOf", [](TavArray<int>& a) { a.lastIndexOf(1, 2, 0); }},
  };
  for (const Case& c : cases) {
    AssertCapture capture;
    TavArray<int> a;
    for (int i = 0; i < 3; ++i) a.add(i);
    c.run(a);
    // One mistake gives exactly one report, so a failed check must not run on into a second one.
    EXPECT_EQ(capture.count(), 1u) << c.text;
    EXPECT_TRUE(capture.saw(c.text)) << c.text << " / saw: " << capture.last();
    EXPECT_EQ(contents(a), (std::vector<int>{0, 1, 2})) << c.text;  // nothing changed
  }
  AssertCapture capture;
  TavArray<int*> empty;
  EXPECT_EQ(empty.popBack(), nullptr);
  // On an empty array even the default start index 0 is out of range, so indexOf reports it.
  // Together with popBack that makes the two reports counted below.
  EXPECT_EQ(empty.indexOf(nullptr), TavArray<int*>::invalidIndex);
  EXPECT_EQ(empty.find(nullptr), TavArray<int*>::invalidIndex);  // a plain search never asserts
  EXPECT_TRUE(capture.saw("Out of bounds array access"));
  EXPECT_TRUE(capture.saw("Invalid start range passed to TavArray<T>::indexOf"));
  EXPECT_EQ(capture.count(), 2u);
}

TEST(Array, SearchesAndInsertAtTheEnd) {
  TavArray<char> a;
  for (char c : std::string("vxv")) a.add(c);
  EXPECT_EQ(a.lastIndexOf('v', 0), 2u);
  EXPECT_EQ(a.indexOf('v', 0), 0u);
  EXPECT_EQ(a.indexOf('v', 1), 2u);
  // The end index is included in the search: from 0 to 1 only the first 'v' is seen, not the one
  // at 2.
  EXPECT_EQ(a.lastIndexOf('v', 0, 1), 0u);
  EXPECT_EQ(a.indexOf('q'), TavArray<char>::invalidIndex);
  EXPECT_TRUE(a.insertAt('e', 3));  // index == size appends (typing at the end of a text field)
  a.insertFront('f');
  // The array adds no terminating zero, so the length is passed along.
  EXPECT_EQ(std::string(a.data(), a.size()), "fvxve");
  EXPECT_EQ(a.find('x'), 2u);
}

TEST(Array, ExternalBufferIsNeverGrownOrFreed) {
  int storage[4] = {1, 2, 3, 4};
  {
    TavArray<int> a;
    // Takes over 4 slots with 2 in use. Sizes up to 4 work in place, while 5 or another add would
    // need a new buffer and are refused with the size unchanged.
    a.setExternalBuffer(storage, 4, 2);
    EXPECT_TRUE(a.setSize(4));
    AssertCapture capture;
    EXPECT_FALSE(a.setSize(5));
    EXPECT_TRUE(capture.saw(""));
    EXPECT_EQ(a.size(), 4u);
    EXPECT_EQ(a.add(9), TavArray<int>::invalidIndex);
    EXPECT_EQ(a.size(), 4u);
  }  // ASan would report a free of the stack buffer here
  EXPECT_EQ(storage[3], 4);
}

TEST(Array, ClassValuesLiveInEveryCapacitySlot) {
  // The exact counts below hold only if no earlier test left an instance alive.
  ASSERT_EQ(Counted::live, 0);
  {
    TavArray<Counted> a;
    for (int i = 0; i < 9; ++i) a.add(Counted(i));
    EXPECT_EQ(Counted::live, 16);  // capacity 16, all constructed
    // The copy allocates 9 slots for 9 elements, not the 16 of its source, so 25 values are alive
    // until the clear. Its reference count starts at 0.
    TavArray<Counted> copy(a);
    EXPECT_EQ(copy.size(), 9u);
    EXPECT_EQ(copy[8].v, 8);
    EXPECT_EQ(copy.getRefCount(), 0);
    // Removing shifts values between slots and destroys none; the 16 slots stay constructed until
    // the clear.
    a.remove(0, 4);
    EXPECT_EQ(a[0].v, 4);
    a.clear();
    EXPECT_EQ(Counted::live, 9);  // only the copy's 9 (exact-size) slots remain
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Array, PointerDeleteOperations) {
  struct Obj : TavObject {
    int* deleted;
    explicit Obj(int* d) : deleted(d) {}
    ~Obj() override { ++*deleted; }
  };
  int deleted = 0;
  TavArray<Obj*> a;
  for (int i = 0; i < 5; ++i) a.add(new Obj(&deleted));
  a.add(nullptr);
  a.removeAndDelete(1, 2);
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(a.size(), 4u);
  {
    AssertCapture capture;
    // Index 3 is valid, but a count of 2 runs past the 4 elements. Unlike remove, which cuts the
    // count, this call refuses as a whole and deletes nothing.
    a.removeAndDelete(3, 2);
    EXPECT_TRUE(capture.saw("Out of bounds array access"));
    EXPECT_EQ(deleted, 2);
  }
  // Deletes the three objects left and passes over the null. With false the buffer stays, hence
  // the capacity of 8.
  a.deleteAll(false);
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(a.capacity(), 8u);
}

TEST(Array, SumStopsAtTheEnd) {
  TavSerializableArray<int32_t> a;
  for (int v : {5, -2, 7, 100}) a.add(v);
  EXPECT_EQ(a.sum(0, -1), 110);
  EXPECT_EQ(a.sum(1, 2), 5);
  EXPECT_EQ(a.sum(2, -1), 107);  // a negative count runs to the end, not past it
}

// Removing nothing must not touch the elements: shifting by 0 would self-move each later
// element, which empties class values such as long strings.
TEST(Array, RemovingNothingKeepsClassValues) {
  // Forty characters do not fit the small buffer inside a std::string, so the text is on the heap
  // and a self-move could lose it.
  const std::vector<std::string> values = {std::string(40, 'a'), std::string(40, 'b'), std::string(40, 'c')};
  for (uint32_t index : {0u, 1u, 2u}) {
    TavArray<std::string> a;
    for (const std::string& v : values) a.add(v);
    EXPECT_TRUE(a.remove(index, 0)) << index;
    ASSERT_EQ(a.size(), 3u) << index;
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(a[i], values[i]) << index << "/" << i;
  }
}
