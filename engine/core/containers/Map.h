#pragma once
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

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
  // The key made in place from keyArgs (no key to copy): for nodes a caller links itself.
  template <class... KeyArgs>
  TavMapNode(const V& v, std::piecewise_construct_t, KeyArgs&&... keyArgs)
      : key(static_cast<KeyArgs&&>(keyArgs)...), left(nullptr), right(nullptr), parent(nullptr), colour(1), value(v) {}
};

// The engine's ordered map (value type first, key type second): a red-black tree with one
// sentinel node (inside the map object) that stands for every missing child, is the end position, and whose left link
// holds the root. Erasing a node never moves another node's entry to a different node object,
// so pointers to other nodes stay valid.
template <class V, class K, class Order = TavMapKeyOrder<K>>
class TavMap : public TavObject {
public:
  using Node = TavMapNode<V, K>;

  TavMap() : m_nil(), m_uCount(0) {}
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
      return nil();
    }
    if (link(node) == nil()) {
      delete node;
      return nil();
    }
    return node;
  }

  // Links a node the caller made (one that delete frees: new (std::nothrow) Node(...), or a
  // block of the node-memory hook's), rebalances and returns it; for a key already present the
  // map is unchanged, end() is returned and the node stays the caller's. hint, when not null,
  // is a node of this map that the key probably follows directly (the node linked last, when
  // keys arrive in order): when the key does, no search is made.
  Node* link(Node* node, Node* hint = nullptr) {
    const int placed = hint ? linkAfter(node, hint) : 0;
    if (placed < 0) return nil();
    if (placed == 0 && !insertNode(node)) return nil();
    insertFixup(node);
    root()->colour = 0;
    ++m_uCount;
    return node;
  }

  // Links node at its ordered position (red, no children); false, with the tree unchanged, for
  // an equal key. Rebalancing is the caller's (insert's) work.
  bool insertNode(Node* node) {
    Node* parent = nil();
    Node* cur = root();
    int side = -1;
    while (cur != nil()) {
      parent = cur;
      side = Order::compare(node->key, cur->key);
      if (side == 0) return false;
      cur = side < 0 ? cur->left : cur->right;
    }
    node->left = nil();
    node->right = nil();
    node->parent = parent;
    node->colour = 1;
    if (parent == nil() || side < 0)
      parent->left = node;
    else
      parent->right = node;
    return true;
  }

  Node* find(const K& key) const {
    Node* cur = root();
    while (cur != nil()) {
      const int c = Order::compare(key, cur->key);
      if (c == 0) return cur;
      cur = c < 0 ? cur->left : cur->right;
    }
    return nil();
  }

  Node* begin() const {
    Node* n = root();
    if (n == nil()) return nil();
    while (n->left != nil()) n = n->left;
    return n;
  }
  Node* end() const { return nil(); }
  // In-order successor; after the last node comes end(), after end() comes begin().
  Node* next(Node* node) const {
    if (node == nil()) return begin();
    if (node->right != nil()) {
      Node* n = node->right;
      while (n->left != nil()) n = n->left;
      return n;
    }
    Node* p = node->parent;
    while (p != nil() && node == p->right) {
      node = p;
      p = p->parent;
    }
    return p == nil() ? nil() : p;
  }

  uint32_t size() const { return m_uCount; }
  uint32_t count() const { return m_uCount; }
  bool isEmpty() const { return m_uCount == 0; }

  // Unlinks and deletes node; false for the end position. A node with two children is replaced
  // by its in-order successor node (links and colour), so no other node changes identity.
  bool erase(Node* z) {
    if (!z || z == nil()) return false;
    Node* y = z;
    uint8_t yColour = y->colour;
    Node* x;
    if (z->left == nil()) {
      x = z->right;
      transplant(z, z->right);
    } else if (z->right == nil()) {
      x = z->left;
      transplant(z, z->left);
    } else {
      y = z->right;
      while (y->left != nil()) y = y->left;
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
    nil()->parent = nil();
    nil()->right = nil();
    delete z;
    --m_uCount;
    return true;
  }
  bool remove(const K& key) { return erase(find(key)); }

  // Pointer values: deletes the value object of key (when not null), then erases the entry.
  bool removeAndDelete(const K& key) {
    Node* n = find(key);
    if (n != nil() && n->value) {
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
    for (Node* n = begin(); n != nil(); n = next(n)) {
      if (n->value) delete n->value;
      n->value = nullptr;
    }
    clear();
  }

  Node* getRoot() const { return root(); }

protected:
  // The sentinel (the end position, and the header whose left link holds the root).
  Node* nil() const { return const_cast<Node*>(&m_nil); }
  Node* root() const { return nil()->left; }

  // Deletes every node, each after onNode(node) and after its subtrees, and empties the map.
  template <class F>
  void clearWith(F onNode) {
    deleteSubtree(root(), onNode);
    nil()->left = nil();
    nil()->parent = nil();
    nil()->right = nil();
    m_uCount = 0;
  }

  template <class F>
  void deleteSubtree(Node* n, F onNode) {
    // Iterative post-order: each subtree before its root, without recursion depth limits.
    // Pointer values start loading when their node is first reached, so that onNode finds them
    // at hand after the node's subtrees.
    if (n != nil()) prefetchValue(n);
    while (n != nil()) {
      if (n->left != nil()) {
        n = n->left;
        prefetchValue(n);
      } else if (n->right != nil()) {
        n = n->right;
        prefetchValue(n);
      } else {
        Node* p = n->parent;
        if (p != nil()) {
          if (p->left == n)
            p->left = nil();
          else
            p->right = nil();
        }
        onNode(n);
        delete n;
        n = p == nil() ? nil() : p;
      }
    }
  }

  // Links node as hint's right child when its key comes right after hint's: 1 when linked, -1
  // for an equal key met on the way, 0 when the key goes elsewhere (nothing changed).
  int linkAfter(Node* node, Node* hint) {
    if (hint == nil() || hint->right != nil()) return 0;
    const int c = Order::compare(node->key, hint->key);
    if (c <= 0) return c == 0 ? -1 : 0;
    // Hint's successor is its nearest ancestor whose left subtree holds it (none for the last
    // node): the key must come before it.
    Node* child = hint;
    Node* p = hint->parent;
    while (p != nil() && child == p->right) {
      child = p;
      p = p->parent;
    }
    if (p != nil()) {
      const int s = Order::compare(node->key, p->key);
      if (s >= 0) return s == 0 ? -1 : 0;
    }
    node->left = nil();
    node->right = nil();
    node->parent = hint;
    node->colour = 1;
    hint->right = node;
    return 1;
  }

  static void prefetchValue(const Node* n) {
    if constexpr (std::is_pointer<V>::value) __builtin_prefetch(n->value);
  }

  // Replaces the subtree at u by the one at v (the root hangs from the header's left link).
  void transplant(Node* u, Node* v) {
    Node* p = u->parent;
    if (p == nil() || p->left == u)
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
    if (y->*nearSide != nil()) (y->*nearSide)->parent = x;
    y->parent = x->parent;
    if (x->parent == nil() || x == x->parent->left)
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
    for (Node* n = other.begin(); n != other.end(); n = other.next(n)) insert(n->value, n->key);
  }

  Node m_nil;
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
