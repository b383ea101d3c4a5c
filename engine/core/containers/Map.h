#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/core/object/Assert.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/serial/Serializer.h"

// Key order of TavMap: compare(a, b) is negative, zero or positive. Integer and enumeration keys
// (class IDs) order as unsigned numbers and pointer keys by their full address; other keys use
// their operator<. A key type may specialise this to give a three-way comparison of its own.
template <class K, class Enable = void>
struct TavMapKeyOrder {
  static int compare(const K& a, const K& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};
template <class K>
struct TavMapKeyOrder<K, typename std::enable_if<std::is_integral<K>::value || std::is_enum<K>::value>::type> {
  using U = typename std::make_unsigned<typename std::conditional<
      std::is_enum<K>::value, std::underlying_type<K>, std::common_type<K>>::type::type>::type;
  static int compare(K a, K b) {
    const U ua = static_cast<U>(a), ub = static_cast<U>(b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
  }
};
template <class K>
struct TavMapKeyOrder<K*> {
  static int compare(const K* a, const K* b) {
    const uintptr_t ua = reinterpret_cast<uintptr_t>(a), ub = reinterpret_cast<uintptr_t>(b);
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
  }
};

// The key the sentinel node holds (never compared). A key type may specialise this to give
// one that costs no allocation.
template <class K>
struct TavMapSentinelKey {
  static K make() { return K(); }
};

// Where the nodes of maps with value type V and key type K come from: the heap by default. A
// map family whose nodes live elsewhere (a document's arena) specialises this, declared before
// any such map inserts; allocate returns null when there is no room, release takes back any
// block allocate gave, on any thread.
template <class V, class K>
struct TavMapNodeMemory {
  static void* allocate(size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }
  static void release(void* block) noexcept { ::operator delete(block); }
};

template <class V, class K>
struct TavMapNode {
  static void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return TavMapNodeMemory<V, K>::allocate(bytes);
  }
  static void operator delete(void* block) noexcept {
    if (block) TavMapNodeMemory<V, K>::release(block);
  }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { operator delete(block); }

  K key;
  TavMapNode* left;
  TavMapNode* right;
  TavMapNode* parent;
  uint8_t colour;  // 1 red, 0 black
  V value;

  // The sentinel: default key (see TavMapSentinelKey) and value, every link to itself, black.
  TavMapNode() : key(TavMapSentinelKey<K>::make()), left(this), right(this), parent(this), colour(0), value() {}
  TavMapNode(const V& v, const K& k) : key(k), left(nullptr), right(nullptr), parent(nullptr), colour(1), value(v) {}
};

// The engine's ordered map (value type first, key type second): a red-black tree with one
// sentinel node (inside the map object) that stands for every missing child, is the end position, and whose left link
// holds the root. Erasing a node never moves another node's entry to a different node object,
// so pointers to other nodes stay valid.
template <class V, class K, class Order = TavMapKeyOrder<K>>
class TavMap : public TavObject {
public:
  using Node = TavMapNode<V, K>;

  TavMap() : m_nil(), m_pNil(&m_nil), m_pHeader(m_pNil), m_uCount(0) {}
  TavMap(const TavMap& other) : TavMap() { copyFrom(other); }
  TavMap& operator=(const TavMap& other) {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  ~TavMap() override { clear(); }

  // Inserts a copy of (key, value) and returns its node; when the key is already present the
  // map is unchanged and the end position is returned.
  Node* insert(const V& value, const K& key) {
    Node* node = new (std::nothrow) Node(value, key);
    if (!node) {
      TAV_ASSERT_MSG(false, "Allocation failed in TavObject::insert()");
      return m_pNil;
    }
    if (!insertNode(node)) {
      delete node;
      return m_pNil;
    }
    insertFixup(node);
    root()->colour = 0;
    ++m_uCount;
    return node;
  }

  // Links node at its ordered position (red, no children); false, with the tree unchanged, for
  // an equal key. Rebalancing is the caller's (insert's) work.
  bool insertNode(Node* node) {
    Node* parent = m_pHeader;
    Node* cur = root();
    int side = -1;
    while (cur != m_pNil) {
      parent = cur;
      side = Order::compare(node->key, cur->key);
      if (side == 0) return false;
      cur = side < 0 ? cur->left : cur->right;
    }
    node->left = m_pNil;
    node->right = m_pNil;
    node->parent = parent;
    node->colour = 1;
    if (parent == m_pHeader || side < 0)
      parent->left = node;
    else
      parent->right = node;
    return true;
  }

  Node* find(const K& key) const {
    Node* cur = root();
    while (cur != m_pNil) {
      const int c = Order::compare(key, cur->key);
      if (c == 0) return cur;
      cur = c < 0 ? cur->left : cur->right;
    }
    return m_pNil;
  }

  Node* begin() const {
    Node* n = root();
    if (n == m_pNil) return m_pNil;
    while (n->left != m_pNil) n = n->left;
    return n;
  }
  Node* end() const { return m_pNil; }
  // In-order successor; after the last node comes end(), after end() comes begin().
  Node* next(Node* node) const {
    if (node == m_pNil) return begin();
    if (node->right != m_pNil) {
      Node* n = node->right;
      while (n->left != m_pNil) n = n->left;
      return n;
    }
    Node* p = node->parent;
    while (p != m_pHeader && node == p->right) {
      node = p;
      p = p->parent;
    }
    return p == m_pHeader ? m_pNil : p;
  }

  uint32_t size() const { return m_uCount; }
  uint32_t count() const { return m_uCount; }
  bool isEmpty() const { return m_uCount == 0; }

  // Unlinks and deletes node; false for the end position. A node with two children is replaced
  // by its in-order successor node (links and colour), so no other node changes identity.
  bool erase(Node* z) {
    if (!z || z == m_pNil) return false;
    Node* y = z;
    uint8_t yColour = y->colour;
    Node* x;
    if (z->left == m_pNil) {
      x = z->right;
      transplant(z, z->right);
    } else if (z->right == m_pNil) {
      x = z->left;
      transplant(z, z->left);
    } else {
      y = z->right;
      while (y->left != m_pNil) y = y->left;
      yColour = y->colour;
      x = y->right;
      if (y->parent == z) {
        x->parent = y;
      } else {
        transplant(y, y->right);
        y->right = z->right;
        y->right->parent = y;
      }
      transplant(z, y);
      y->left = z->left;
      y->left->parent = y;
      y->colour = z->colour;
    }
    if (yColour == 0) eraseFixup(x);
    // The sentinel's parent link served as scratch during the fix-up.
    m_pNil->parent = m_pNil;
    m_pNil->right = m_pNil;
    delete z;
    --m_uCount;
    return true;
  }
  bool remove(const K& key) { return erase(find(key)); }

  // Pointer values: deletes the value object of key (when not null), then erases the entry.
  bool removeAndDelete(const K& key) {
    Node* n = find(key);
    if (n != m_pNil && n->value) {
      delete n->value;
      n->value = nullptr;
    }
    return erase(n);
  }

  // Deletes every node; value objects are untouched.
  void clear() {
    clearWith([](Node*) {});
  }
  // Pointer values: deletes every value object, in key order, then clears.
  void deleteAll() {
    for (Node* n = begin(); n != m_pNil; n = next(n)) {
      if (n->value) delete n->value;
      n->value = nullptr;
    }
    clear();
  }

  Node* getRoot() const { return root(); }

protected:
  Node* root() const { return m_pHeader->left; }

  // Deletes every node, each after onNode(node) and after its subtrees, and empties the map.
  template <class F>
  void clearWith(F onNode) {
    deleteSubtree(root(), onNode);
    m_pHeader->left = m_pNil;
    m_pNil->parent = m_pNil;
    m_pNil->right = m_pNil;
    m_uCount = 0;
  }

  template <class F>
  void deleteSubtree(Node* n, F onNode) {
    // Iterative post-order: each subtree before its root, without recursion depth limits.
    // Pointer values start loading when their node is first reached, so that onNode finds them
    // at hand after the node's subtrees.
    if (n != m_pNil) prefetchValue(n);
    while (n != m_pNil) {
      if (n->left != m_pNil) {
        n = n->left;
        prefetchValue(n);
      } else if (n->right != m_pNil) {
        n = n->right;
        prefetchValue(n);
      } else {
        Node* p = n->parent;
        if (p != m_pHeader) {
          if (p->left == n)
            p->left = m_pNil;
          else
            p->right = m_pNil;
        }
        onNode(n);
        delete n;
        n = p == m_pHeader ? m_pNil : p;
      }
    }
  }

  static void prefetchValue(const Node* n) {
    if constexpr (std::is_pointer<V>::value) __builtin_prefetch(n->value);
  }

  // Replaces the subtree at u by the one at v (the root hangs from the header's left link).
  void transplant(Node* u, Node* v) {
    Node* p = u->parent;
    if (p == m_pHeader || p->left == u)
      p->left = v;
    else
      p->right = v;
    v->parent = p;
  }

  // The two sides of a node: near is the side a rotation moves x down to, far the other one.
  using Side = Node* Node::*;

  // Rotates x down to its near side; its far child takes its place.
  void rotate(Node* x, Side nearSide, Side farSide) {
    Node* y = x->*farSide;
    x->*farSide = y->*nearSide;
    if (y->*nearSide != m_pNil) (y->*nearSide)->parent = x;
    y->parent = x->parent;
    if (x->parent == m_pHeader || x == x->parent->left)
      x->parent->left = y;
    else
      x->parent->right = y;
    y->*nearSide = x;
    x->parent = y;
  }
  void rotateLeft(Node* x) { rotate(x, &Node::left, &Node::right); }
  void rotateRight(Node* x) { rotate(x, &Node::right, &Node::left); }

  void insertFixup(Node* z) {
    while (z->parent->colour == 1) {
      const bool parentOnLeft = z->parent == z->parent->parent->left;
      z = parentOnLeft ? insertFixupStep(z, &Node::left, &Node::right)
                       : insertFixupStep(z, &Node::right, &Node::left);
    }
  }

  // One step of the insert fix-up for a red z whose red parent is on the given side of the
  // grandparent; returns the node to continue from.
  Node* insertFixupStep(Node* z, Side side, Side other) {
    Node* p = z->parent;
    Node* g = p->parent;
    Node* u = g->*other;
    if (u->colour == 1) {
      p->colour = 0;
      u->colour = 0;
      g->colour = 1;
      return g;
    }
    if (z == p->*other) {
      z = p;
      rotate(z, side, other);
      p = z->parent;
    }
    p->colour = 0;
    g->colour = 1;
    rotate(g, other, side);
    return z;
  }

  void eraseFixup(Node* x) {
    while (x != root() && x->colour == 0) {
      x = x == x->parent->left ? eraseFixupStep(x, &Node::left, &Node::right)
                               : eraseFixupStep(x, &Node::right, &Node::left);
    }
    x->colour = 0;
  }

  // One step of the erase fix-up for a doubly black x on the given side of its parent; returns
  // the node to continue from.
  Node* eraseFixupStep(Node* x, Side side, Side other) {
    Node* p = x->parent;
    Node* w = p->*other;
    if (w->colour == 1) {
      w->colour = 0;
      p->colour = 1;
      rotate(p, side, other);
      w = p->*other;
    }
    if ((w->*side)->colour == 0 && (w->*other)->colour == 0) {
      w->colour = 1;
      return p;
    }
    if ((w->*other)->colour == 0) {
      (w->*side)->colour = 0;
      w->colour = 1;
      rotate(w, other, side);
      w = p->*other;
    }
    w->colour = p->colour;
    p->colour = 0;
    (w->*other)->colour = 0;
    rotate(p, side, other);
    return root();
  }

  void copyFrom(const TavMap& other) {
    for (Node* n = other.begin(); n != other.m_pNil; n = other.next(n)) insert(n->value, n->key);
  }

  Node m_nil;
  Node* m_pNil;
  Node* m_pHeader;
  uint32_t m_uCount;
};

// A map with a serial form: the entry count as an unsigned 32-bit value, then for each entry in
// key order its key and its value through the serializer operations of their types. Reading
// inserts each entry read (a smart-pointer value is created through the class factory).
template <class V, class K, class Order = TavMapKeyOrder<K>>
class TavSerializableMap : public TavMap<V, K, Order> {
public:
  using Node = typename TavMap<V, K, Order>::Node;

  void serialize(Serializer& s) override {
    if (s.isWriting()) {
      uint32_t count = this->m_uCount;
      s.serializeUInt32(count);
      for (Node* n = this->begin(); n != this->end() && !s.hasFailed(); n = this->next(n)) {
        K key = n->key;
        serializeElement(s, key);
        serializeElement(s, n->value);
      }
      return;
    }
    uint32_t count = 0;
    s.serializeUInt32(count);
    if (s.hasFailed() || !s.checkCount(count, SerialTraits<K>::minBytes + SerialTraits<V>::minBytes)) return;
    for (uint32_t i = 0; i < count && !s.hasFailed(); ++i) {
      K key{};
      serializeElement(s, key);
      V value{};
      serializeElement(s, value);
      if (!s.hasFailed()) this->insert(value, key);
    }
  }
};
