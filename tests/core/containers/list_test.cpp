/*
 * Checks the doubly linked list by walking it from both ends, so that a wrong link in either
 * direction shows. The end is a sentinel node: it is what a failed search returns, and inserting
 * after it puts a value in front while inserting before it appends. A random run keeps a std::list
 * in step with the list under test.
 */
#include <gtest/gtest.h>

#include <list>
#include <random>
#include <string>
#include <vector>

#include "engine/core/containers/List.h"
#include "tests/support/AssertCapture.h"

namespace {
template <class T>
std::vector<T> forward(const TavList<T>& l) {
  std::vector<T> out;
  for (auto* n = l.begin(); n != l.end(); n = l.next(n)) out.push_back(n->value);
  return out;
}
// Follows the prev links but puts each value in front, so an intact list gives the same order as
// the forward walk.
template <class T>
std::vector<T> backward(const TavList<T>& l) {
  std::vector<T> out;
  for (auto* n = l.last(); n != l.end(); n = l.prev(n)) out.insert(out.begin(), n->value);
  return out;
}
}  // namespace

TEST(List, EmptyList) {
  TavList<int*> l;
  EXPECT_EQ(l.begin(), l.end());
  EXPECT_EQ(l.last(), l.end());
  int x = 0;
  EXPECT_EQ(l.find(&x), l.end());
  EXPECT_FALSE(l.remove(&x));
  // The sentinel is no element, so erasing it must fail and leave the list usable.
  EXPECT_FALSE(l.erase(l.end()));
  EXPECT_EQ(l.indexOf(&x), -1);
  l.clear();
  EXPECT_EQ(l.count(), 0u);
}

TEST(List, InsertPositionsTable) {
  struct Case {
    int op;  // 0 insert after sentinel, 1 insertBefore sentinel, 2 pushBack, 3 insert after first
    std::vector<char> expected;
  } cases[] = {
      {0, {'x', 'a', 'b'}}, {1, {'a', 'b', 'x'}}, {2, {'a', 'b', 'x'}}, {3, {'a', 'x', 'b'}},
  };
  for (const Case& c : cases) {
    TavList<char> l;
    l.pushBack('a');
    l.pushBack('b');
    switch (c.op) {
      case 0: l.insert('x', l.end()); break;
      case 1: l.insertBefore('x', l.end()); break;
      case 2: l.pushBack('x'); break;
      case 3: l.insert('x', l.begin()); break;
    }
    EXPECT_EQ(forward(l), c.expected) << c.op;
    EXPECT_EQ(backward(l), c.expected) << c.op;
    EXPECT_EQ(l.count(), 3u);
  }
}

TEST(List, FindRemoveAndIndexOfTakeTheFirstMatch) {
  int p = 0, q = 0;
  TavList<int*> l;
  // The list holds the same pointer twice, so the node is kept to tell which of the two was found.
  auto* first = l.pushBack(&p);
  l.pushBack(&q);
  l.pushBack(&p);
  EXPECT_EQ(l.find(&p), first);
  EXPECT_EQ(l.indexOf(&q), 1);
  EXPECT_TRUE(l.remove(&p));
  EXPECT_EQ(forward(l), (std::vector<int*>{&q, &p}));
  EXPECT_EQ(l.indexOf(&p), 1);
}

// Random operations against std::list on fixed seeds, with string values (node values that own
// memory, so a leaked or double-freed node shows under the sanitizers).
TEST(List, ModelAgainstStdList) {
  for (uint32_t seed : {5u, 77u}) {
    std::mt19937 rng(seed);
    TavList<std::string> l;
    std::list<std::string> model;
    for (int step = 0; step < 3000; ++step) {
      const std::string v = "value-" + std::to_string(rng() % 50);
      const uint32_t op = rng() % 6;
      if (op == 0) {
        l.pushBack(v);
        model.push_back(v);
      } else if (op == 1) {
        // Inserting after the sentinel makes the new node the first.
        l.insert(v, l.end());
        model.push_front(v);
      } else if (op == 2) {
        // insert before the k-th node
        size_t k = model.empty() ? 0 : rng() % model.size();
        auto* n = l.begin();
        auto it = model.begin();
        // Moves both lists k nodes on in step. If the model is empty, k is 0 and the node is the
        // sentinel, so the insert appends.
        for (size_t i = 0; i < k; ++i, n = l.next(n), ++it) {}
        l.insertBefore(v, n);
        model.insert(it, v);
      } else if (op == 3) {
        auto it = std::find(model.begin(), model.end(), v);
        EXPECT_EQ(l.remove(v), it != model.end());
        if (it != model.end()) model.erase(it);
      } else if (op == 4 && !model.empty()) {
        EXPECT_TRUE(l.erase(l.last()));
        model.pop_back();
      } else if (op == 5) {
        auto it = std::find(model.begin(), model.end(), v);
        // The model's iterator becomes a position, or -1 if the value is absent.
        EXPECT_EQ(l.indexOf(v), it == model.end() ? -1 : static_cast<int>(std::distance(model.begin(), it)));
      }
      ASSERT_EQ(l.count(), model.size());
      ASSERT_EQ(forward(l), std::vector<std::string>(model.begin(), model.end())) << step;
    }
    ASSERT_EQ(backward(l), std::vector<std::string>(model.begin(), model.end()));
    // The copy must own its nodes: its count has to survive the clear of the source.
    TavList<std::string> copy(l);
    l.clear();
    EXPECT_EQ(copy.count(), model.size());
    EXPECT_EQ(l.begin(), l.end());
  }
}

TEST(List, ClearLeavesObjectsDeleteAllDeletesThem) {
  struct Obj : TavObject {
    int* deleted;
    explicit Obj(int* d) : deleted(d) {}
    ~Obj() override { ++*deleted; }
  };
  int deleted = 0;
  // This object is on the stack, so a clear that deleted its values would be undefined behaviour
  // as well as a wrong count.
  Obj a(&deleted);
  TavList<Obj*> l;
  l.pushBack(&a);
  l.clear();
  EXPECT_EQ(deleted, 0);
  l.pushBack(new Obj(&deleted));
  // A null value must be passed over: deleteAll empties all three nodes but runs two destructors.
  l.pushBack(nullptr);
  l.pushBack(new Obj(&deleted));
  l.deleteAll();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(l.count(), 0u);
}
