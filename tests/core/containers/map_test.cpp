#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/containers/Map.h"
#include "tests/support/AssertCapture.h"

namespace {

// Checks the red-black and ordering invariants and the parent links; returns the black height.
template <class M>
int checkSubtree(const M& map, typename M::Node* n, typename M::Node* parent, std::string& error) {
  if (n == map.end()) return 1;
  if (n->parent != parent) error = "bad parent link";
  if (n->colour == 1 && (n->left->colour == 1 || n->right->colour == 1)) error = "red node with red child";
  if (n->left != map.end() && !(n->left->key < n->key)) error = "left key not smaller";
  if (n->right != map.end() && !(n->key < n->right->key)) error = "right key not larger";
  int l = checkSubtree(map, n->left, n, error);
  int r = checkSubtree(map, n->right, n, error);
  if (l != r) error = "black heights differ";
  return l + (n->colour == 0 ? 1 : 0);
}

template <class M>
std::string checkTree(const M& map) {
  std::string error;
  auto* root = map.getRoot();
  if (root != map.end() && root->colour != 0) error = "red root";
  if (map.end()->colour != 0) error = "red sentinel";
  checkSubtree(map, root, map.end()->left == root ? map.end() : nullptr, error);
  return error;
}

template <class M>
std::vector<std::pair<uint32_t, int>> entries(const M& map) {
  std::vector<std::pair<uint32_t, int>> out;
  for (auto* n = map.begin(); n != map.end(); n = map.next(n)) out.emplace_back(n->key, n->value);
  return out;
}

}  // namespace

TEST(Map, OrderCountAndDuplicates) {
  TavMap<int, uint32_t> m;
  EXPECT_EQ(m.begin(), m.end());
  EXPECT_EQ(m.find(3), m.end());
  EXPECT_FALSE(m.erase(m.end()));
  for (uint32_t k : {5u, 1u, 3u}) m.insert(static_cast<int>(k * 10), k);
  EXPECT_EQ(entries(m), (std::vector<std::pair<uint32_t, int>>{{1, 10}, {3, 30}, {5, 50}}));
  EXPECT_EQ(m.count(), 3u);
  EXPECT_EQ(m.insert(99, 3), m.end());  // duplicate refused, first value kept
  EXPECT_EQ(m.find(3)->value, 30);
  EXPECT_EQ(m.count(), 3u);
  EXPECT_EQ(m.next(m.end()), m.begin());
}

TEST(Map, UnsignedOrderForIntegerAndPointerKeys) {
  TavMap<int, uint32_t> ids;
  ids.insert(1, 0x80000001u);
  ids.insert(2, 0x7FFFFFFFu);
  ids.insert(3, 5u);
  EXPECT_EQ(entries(ids), (std::vector<std::pair<uint32_t, int>>{{5u, 3}, {0x7FFFFFFFu, 2}, {0x80000001u, 1}}));

  TavMap<int, int32_t> signedKeys;  // signed integer keys still order as unsigned numbers
  signedKeys.insert(1, -1);
  signedKeys.insert(2, 7);
  EXPECT_EQ(signedKeys.begin()->key, 7);

  // Pointers that share their low 32 bits are different keys, ordered by the full address.
  int* low = reinterpret_cast<int*>(uintptr_t{0x10});
  int* high = reinterpret_cast<int*>((uintptr_t{1} << 40) | 0x10);
  TavMap<int, int*> ptrs;
  EXPECT_NE(ptrs.insert(1, high), ptrs.end());
  EXPECT_NE(ptrs.insert(2, low), ptrs.end());
  EXPECT_EQ(ptrs.count(), 2u);
  EXPECT_EQ(ptrs.begin()->key, low);
  EXPECT_EQ(ptrs.find(high)->value, 1);
}

// Random inserts and erases against std::map on fixed seeds, checking the red-black invariants
// after every operation.
TEST(Map, ModelAgainstStdMapWithInvariants) {
  for (uint32_t seed : {3u, 99u, 2024u}) {
    std::mt19937 rng(seed);
    TavMap<int, uint32_t> m;
    std::map<uint32_t, int> model;
    for (int step = 0; step < 3000; ++step) {
      const uint32_t key = rng() % 400;
      const uint32_t op = rng() % 5;
      if (op < 3) {
        auto* n = m.insert(step, key);
        bool fresh = model.emplace(key, step).second;
        EXPECT_EQ(n != m.end(), fresh);
      } else if (op == 3) {
        EXPECT_EQ(m.remove(key), model.erase(key) == 1);
      } else {
        auto* n = m.find(key);
        auto it = model.find(key);
        ASSERT_EQ(n != m.end(), it != model.end());
        if (it != model.end()) {
          EXPECT_EQ(n->value, it->second);
        }
      }
      ASSERT_EQ(checkTree(m), "") << "seed " << seed << " step " << step;
      ASSERT_EQ(m.count(), model.size());
    }
    std::vector<std::pair<uint32_t, int>> expected(model.begin(), model.end());
    EXPECT_EQ(entries(m), expected);
    m.clear();
    EXPECT_EQ(m.count(), 0u);
    EXPECT_EQ(m.begin(), m.end());
    m.insert(1, 1);  // usable after clear
    EXPECT_EQ(checkTree(m), "");
  }
}

TEST(Map, ErasingANodeWithTwoChildrenKeepsOtherNodes) {
  TavMap<int, uint32_t> m;
  std::map<uint32_t, TavMap<int, uint32_t>::Node*> nodes;
  for (uint32_t k = 1; k <= 31; ++k) nodes[k] = m.insert(static_cast<int>(k), k);
  // Erase every node that has two children at the time, one by one.
  for (int round = 0; round < 10; ++round) {
    auto* victim = m.getRoot();
    ASSERT_NE(victim->left, m.end());
    ASSERT_NE(victim->right, m.end());
    const uint32_t key = victim->key;
    auto* successor = m.next(victim);
    ASSERT_TRUE(m.erase(victim));
    nodes.erase(key);
    ASSERT_EQ(checkTree(m), "");
    // Every surviving node is the same object, holding the same entry.
    for (auto& [k, node] : nodes) {
      ASSERT_EQ(m.find(k), node) << k;
      ASSERT_EQ(node->value, static_cast<int>(k));
    }
    // A walk may go on from the successor taken before the erase.
    EXPECT_EQ(m.find(successor->key), successor);
  }
}

TEST(Map, ClearLeavesObjectsDeleteAllDeletesThem) {
  struct Obj : TavObject {
    int* deleted;
    explicit Obj(int* d) : deleted(d) {}
    ~Obj() override { ++*deleted; }
  };
  int deleted = 0;
  TavMap<Obj*, uint32_t> m;
  Obj* kept = new Obj(&deleted);
  m.insert(kept, 1);
  m.clear();
  EXPECT_EQ(deleted, 0);
  delete kept;
  deleted = 0;
  for (uint32_t k = 0; k < 5; ++k) m.insert(new Obj(&deleted), k);
  m.insert(nullptr, 9);
  EXPECT_TRUE(m.removeAndDelete(2));
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(m.removeAndDelete(42));
  EXPECT_TRUE(m.removeAndDelete(9));  // a null value is simply erased
  m.deleteAll();
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(m.count(), 0u);
}

namespace {
// A key type with its own three-way order, the way string keys plug in.
struct NameKey {
  std::u16string units;
  uint32_t hash = 0;
};
int g_compares = 0;
}  // namespace
template <>
struct TavMapKeyOrder<NameKey> {
  static int compare(const NameKey& a, const NameKey& b) {
    ++g_compares;
    return a.units.compare(b.units);
  }
};

TEST(Map, KeyOrderIsACustomisationPoint) {
  TavMap<int, NameKey> m;
  m.insert(1, NameKey{u"beta", 7});
  m.insert(2, NameKey{u"alpha", 7});  // same hash, different units: a different key
  m.insert(3, NameKey{u"\u00e9t\u00e9", 1});
  EXPECT_EQ(m.insert(4, NameKey{u"alpha", 0}), m.end());
  EXPECT_GT(g_compares, 0);
  std::vector<std::u16string> order;
  for (auto* n = m.begin(); n != m.end(); n = m.next(n)) order.push_back(n->key.units);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"alpha", u"beta", u"\u00e9t\u00e9"}));
  EXPECT_EQ(m.find(NameKey{u"beta", 0})->value, 1);
}

TEST(Map, CopyIsDeepAndIndependent) {
  TavMap<int, uint32_t> a;
  for (uint32_t k = 0; k < 20; ++k) a.insert(static_cast<int>(k), k);
  TavMap<int, uint32_t> b(a);
  a.remove(3);
  EXPECT_EQ(b.count(), 20u);
  EXPECT_NE(b.find(3), b.end());
  EXPECT_EQ(checkTree(b), "");
}

namespace {
// A value type whose maps take their nodes from a pool of the test's own: every node a map makes
// comes from allocate and goes back through release, also the one a duplicate insert gives up.
struct PooledValue {
  int n = 0;
};
struct NodePool {
  std::vector<void*> live;  // blocks handed out and not yet back
  int allocations = 0;
  bool refuse = false;  // answer null, as a full arena does
};
NodePool g_nodePool;
}  // namespace
template <>
struct TavMapNodeMemory<PooledValue, uint32_t> {
  static void* allocate(size_t bytes) noexcept {
    if (g_nodePool.refuse) return nullptr;
    ++g_nodePool.allocations;
    void* block = std::malloc(bytes);
    g_nodePool.live.push_back(block);
    return block;
  }
  static void release(void* block) noexcept {
    auto& live = g_nodePool.live;
    for (size_t i = 0; i < live.size(); ++i) {
      if (live[i] == block) {
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        std::free(block);
        return;
      }
    }
    ADD_FAILURE() << "a node went back that the pool never gave";
  }
};

TEST(Map, NodesComeFromTheFamilysNodeMemory) {
  g_nodePool = NodePool();
  {
    TavMap<PooledValue, uint32_t> m;
    EXPECT_EQ(g_nodePool.allocations, 0);  // the sentinel lives inside the map
    for (uint32_t k : {5u, 1u, 9u, 3u, 7u, 2u}) m.insert(PooledValue{static_cast<int>(k)}, k);
    EXPECT_EQ(g_nodePool.live.size(), 6u);
    // A duplicate takes a node and gives it back.
    EXPECT_EQ(m.insert(PooledValue{0}, 9u), m.end());
    EXPECT_EQ(g_nodePool.allocations, 7);
    EXPECT_EQ(g_nodePool.live.size(), 6u);
    EXPECT_TRUE(m.remove(5u));
    EXPECT_EQ(g_nodePool.live.size(), 5u);
    EXPECT_EQ(checkTree(m), "");
    {
      AssertCapture capture;
      g_nodePool.refuse = true;
      EXPECT_EQ(m.insert(PooledValue{4}, 4u), m.end());
      g_nodePool.refuse = false;
      EXPECT_EQ(capture.count(), 1u);
    }
    EXPECT_EQ(m.count(), 5u);
    TavMap<PooledValue, uint32_t> copy(m);
    EXPECT_EQ(g_nodePool.live.size(), 10u);
    copy.clear();
    EXPECT_EQ(g_nodePool.live.size(), 5u);
  }
  EXPECT_TRUE(g_nodePool.live.empty());
}
