#pragma once
#include <cstddef>
#include <cstdint>

class SimpleHeap;

// Lists a heap's allocations and the free blocks between them, with sorting. Used on the
// out-of-memory path; the records live in fixed arrays so the analysis allocates once.
class SimpleHeapAnalyzer {
public:
  static constexpr size_t kMaxRecords = 500;

  struct Allocation {
    uintptr_t start;  // address
    size_t size;      // bytes
    size_t gap;       // bytes to the next record's start (to the buffer's end for the last)
  };

  // Sort keys of sortAllocations / sortFreeBlocks; any other kind sorts by start address.
  enum : int32_t { kSortBySize = 1, kSortByGap = 2 };

  explicit SimpleHeapAnalyzer(const SimpleHeap* heap);
  ~SimpleHeapAnalyzer();
  SimpleHeapAnalyzer(const SimpleHeapAnalyzer&) = delete;
  SimpleHeapAnalyzer& operator=(const SimpleHeapAnalyzer&) = delete;

  void analyze();
  void reset();
  bool isValid() const;

  size_t getAllocationCount() const;
  size_t getFreeBlockCount() const;
  const Allocation* getAllocation(size_t index) const;
  const Allocation* getFreeBlock(size_t index) const;

  void sortAllocations(int32_t kind);
  void sortFreeBlocks(int32_t kind);
  void reverseAllocations();
  void reverseFreeBlocks();

  // The report of the out-of-memory path: heaps on this platform have no buffer to walk, so it
  // writes nothing.
  void report() const;

  // The walk over a bank-backed heap lists its blocks here, in address order, before analyze
  // computes the free blocks between them; false when the list is full. reset empties the list.
  bool addAllocation(uintptr_t start, size_t size);

private:
  // Room for the listed allocations and, between and around them, one free block more.
  static constexpr size_t kListCapacity = kMaxRecords + 1;
  struct List {
    Allocation records[kListCapacity];
    size_t count;
  };
  struct Analysis {
    bool valid;
    List allocations;
    List freeBlocks;
  };

  void computeGaps(List& list) const;
  static void sort(List& list, int32_t kind);
  static void reverse(List& list);

  const SimpleHeap* m_heap;
  Analysis* m_analysis;
};
