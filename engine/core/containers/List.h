#pragma once
#include <cstdint>
#include <new>

#include "engine/core/object/Assert.h"
#include "engine/core/object/TavObject.h"

template <class T>
struct TavListNode {
  TavListNode* prev;
  TavListNode* next;
  T value;

  TavListNode() : prev(this), next(this), value() {}
  explicit TavListNode(const T& v) : prev(nullptr), next(nullptr), value(v) {}
};

// The engine's doubly linked list: a ring of nodes through one sentinel node, which is also the
// end position (end()). The list never deletes the objects its pointer values point to, except
// through deleteAll.
template <class T>
class TavList : public TavObject {
public:
  using Node = TavListNode<T>;

  TavList() : m_pHead(new (std::nothrow) Node()), m_uCount(0) {
    if (!m_pHead) TAV_ASSERT_MSG(false, "Allocation failed in TavList constructor");
  }
  TavList(const TavList& other) : TavList() { append(other); }
  TavList& operator=(const TavList& other) {
    if (this != &other) {
      clear();
      append(other);
    }
    return *this;
  }
  ~TavList() override {
    if (!m_pHead) return;
    clear();
    delete m_pHead;
  }

  // A new node holding a copy of value, linked right after node (after the sentinel: first).
  Node* insert(const T& value, Node* node) {
    Node* n = makeNode(value);
    if (!n) return nullptr;
    n->prev = node;
    n->next = node->next;
    node->next->prev = n;
    node->next = n;
    ++m_uCount;
    return n;
  }
  // A new node linked right before node (before the sentinel: last).
  Node* insertBefore(const T& value, Node* node) { return insert(value, node->prev); }
  Node* pushBack(const T& value) { return insert(value, m_pHead->prev); }
  Node* pushFront(const T& value) { return insert(value, m_pHead); }

  Node* begin() const { return m_pHead->next; }
  Node* last() const { return m_pHead->prev; }
  Node* end() const { return m_pHead; }
  Node* next(Node* node) const { return node->next; }
  Node* prev(Node* node) const { return node->prev; }

  uint32_t count() const { return m_uCount; }
  uint32_t size() const { return m_uCount; }
  bool isEmpty() const { return m_uCount == 0; }

  // The first node from the front holding value, else end().
  Node* find(const T& value) const {
    for (Node* n = m_pHead->next; n != m_pHead; n = n->next)
      if (n->value == value) return n;
    return m_pHead;
  }
  // Position of the first node holding value, counted from 0 at the front; -1 when absent.
  int32_t indexOf(const T& value) const {
    int32_t index = 0;
    for (Node* n = m_pHead->next; n != m_pHead; n = n->next, ++index)
      if (n->value == value) return index;
    return -1;
  }

  // Unlinks and deletes node; false for the sentinel.
  bool erase(Node* node) {
    if (!node || node == m_pHead) return false;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node;
    --m_uCount;
    return true;
  }
  bool remove(const T& value) { return erase(find(value)); }

  // Deletes every node, front first; pointed-to objects are untouched.
  void clear() {
    Node* n = m_pHead->next;
    while (n != m_pHead) {
      Node* following = n->next;
      delete n;
      n = following;
    }
    m_pHead->next = m_pHead;
    m_pHead->prev = m_pHead;
    m_uCount = 0;
  }
  // Pointer lists: deletes every non-null object, front to back, then clears.
  void deleteAll() {
    for (Node* n = m_pHead->next; n != m_pHead; n = n->next) {
      if (n->value) delete n->value;
      n->value = nullptr;
    }
    clear();
  }

private:
  Node* makeNode(const T& value) {
    Node* n = new (std::nothrow) Node(value);
    if (!n) TAV_ASSERT_MSG(false, "Allocation failed in TavList::insert()");
    return n;
  }
  void append(const TavList& other) {
    for (Node* n = other.m_pHead->next; n != other.m_pHead; n = n->next) pushBack(n->value);
  }

  Node* m_pHead;
  uint32_t m_uCount;
};
