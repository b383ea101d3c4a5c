/*
 * Turns a list of a heap's allocated blocks into a picture of its free space. Blocks are fed in
 * through addAllocation, then analyze measures the gap after each one and records the holes around
 * them up to the buffer's end. The counts, getters, sorts and reversals give results only while
 * isValid holds, so they belong after analyze. Both lists live in one Analysis object, created on
 * first need by either addAllocation or analyze and deleted with the analyzer.
 */
#include "engine/core/memory/SimpleHeapAnalyzer.h"

#include <new>

#include "engine/core/object/Assert.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/core/memory/SimpleHeap.h"

namespace {
bool lessThan(const SimpleHeapAnalyzer::Allocation& a, const SimpleHeapAnalyzer::Allocation& b, int32_t kind) {
  switch (kind) {
    case SimpleHeapAnalyzer::kSortBySize: return a.size < b.size;
    case SimpleHeapAnalyzer::kSortByGap: return a.gap < b.gap;
    default: return a.start < b.start;
  }
}

void swapRecords(SimpleHeapAnalyzer::Allocation& a, SimpleHeapAnalyzer::Allocation& b) {
  SimpleHeapAnalyzer::Allocation t = a;
  a = b;
  b = t;
}

// Quicksort over [low, high]: the middle record is the pivot, moved to the end; records strictly
// less than it move to the front, then the pivot goes into place.
void quickSort(SimpleHeapAnalyzer::Allocation* r, ptrdiff_t low, ptrdiff_t high, int32_t kind) {
  // The bounds are signed because a pivot that lands at index 0 makes the recursive call pass -1
  // as high, which must end here as an empty range.
  while (low < high) {
    ptrdiff_t middle = (low + high) / 2;
    swapRecords(r[middle], r[high]);
    ptrdiff_t store = low;
    for (ptrdiff_t i = low; i < high; ++i) {
      if (lessThan(r[i], r[high], kind)) swapRecords(r[i], r[store++]);
    }
    swapRecords(r[store], r[high]);
    // Recurse into the smaller side, loop on the larger: the depth stays logarithmic.
    if (store - low < high - store) {
      quickSort(r, low, store - 1, kind);
      low = store + 1;
    } else {
      quickSort(r, store + 1, high, kind);
      high = store - 1;
    }
  }
}
}  // namespace

SimpleHeapAnalyzer::SimpleHeapAnalyzer(const SimpleHeap* heap) : m_heap(heap), m_analysis(nullptr) {}

SimpleHeapAnalyzer::~SimpleHeapAnalyzer() { delete m_analysis; }

// The allocation list must be in address order, because the walk compares each start with the end
// of the record before it. Run it before sorting or reversing the allocations.
void SimpleHeapAnalyzer::analyze() {
  SetHeap general(kHeapGeneral);
  // The allocation list is what the heap's walk listed (addAllocation); the rest starts afresh.
  if (m_heap && m_analysis) {
    m_analysis->valid = false;
    m_analysis->freeBlocks.count = 0;
  }
  if (!m_heap) return;
  if (!m_analysis) {
    // Analysis has no initialisers, so the flag and both counts are set by hand below, and only
    // records below count hold meaningful data.
    m_analysis = new (std::nothrow) Analysis;
    if (!m_analysis) {
      TAV_ASSERT_MSG(false, "[SimpleHeap] Mem Heap failed to allocate!");
      return;
    }
    m_analysis->valid = false;
    m_analysis->allocations.count = 0;
    m_analysis->freeBlocks.count = 0;
  }
  computeGaps(m_analysis->allocations);

  uintptr_t cursor = reinterpret_cast<uintptr_t>(m_heap->getBuffer());
  uintptr_t end = cursor + m_heap->getCapacity();
  List& freeBlocks = m_analysis->freeBlocks;
  const List& allocations = m_analysis->allocations;
  // With a buffer at 1000 of 100 bytes and blocks 1010+20 and 1050+10, the loop records the holes
  // 1000+10 and 1030+20, and the step after it adds 1060+40.
  for (size_t i = 0; i < allocations.count; ++i) {
    const Allocation& a = allocations.records[i];
    // A block that starts below the cursor overlaps the one before; subtracting would wrap to a
    // huge unsigned size, so no hole is recorded.
    if (a.start != cursor && a.start > cursor && freeBlocks.count < kListCapacity)
      freeBlocks.records[freeBlocks.count++] = Allocation{cursor, a.start - cursor, 0};
    cursor = a.start + a.size;
  }
  if (end != cursor && end > cursor && freeBlocks.count < kListCapacity)
    freeBlocks.records[freeBlocks.count++] = Allocation{cursor, end - cursor, 0};
  // A free block's gap is the allocated space up to the next hole: in the example above the first
  // hole ends at 1010 and the next starts at 1030, giving 20.
  computeGaps(freeBlocks);
  m_analysis->valid = true;
}

void SimpleHeapAnalyzer::computeGaps(List& list) const {
  if (!m_heap) {
    list.count = 0;
    return;
  }
  uintptr_t end = reinterpret_cast<uintptr_t>(m_heap->getBuffer()) + m_heap->getCapacity();
  for (size_t i = 0; i < list.count; ++i) {
    Allocation& r = list.records[i];
    uintptr_t next = i + 1 < list.count ? list.records[i + 1].start : end;
    uintptr_t blockEnd = r.start + r.size;
    r.gap = next > blockEnd ? next - blockEnd : 0;
  }
}

// Call this before listing a new walk: analyze keeps the allocation list, so new records would
// otherwise be appended to the old ones.
void SimpleHeapAnalyzer::reset() {
  if (m_heap && m_analysis) {
    m_analysis->valid = false;
    m_analysis->allocations.count = 0;
    m_analysis->freeBlocks.count = 0;
  }
}

bool SimpleHeapAnalyzer::isValid() const { return m_heap && m_analysis && m_analysis->valid; }

bool SimpleHeapAnalyzer::addAllocation(uintptr_t start, size_t size) {
  if (!m_analysis) {
    m_analysis = new (std::nothrow) Analysis;
    if (!m_analysis) return false;
    m_analysis->valid = false;
    m_analysis->allocations.count = 0;
    m_analysis->freeBlocks.count = 0;
  }
  List& l = m_analysis->allocations;
  // The limit is one below the array's size: 500 allocations have at most 501 holes around them,
  // which just fits freeBlocks.
  if (l.count >= kMaxRecords) return false;
  l.records[l.count++] = Allocation{start, size, 0};
  return true;
}

size_t SimpleHeapAnalyzer::getAllocationCount() const { return isValid() ? m_analysis->allocations.count : 0; }

size_t SimpleHeapAnalyzer::getFreeBlockCount() const { return isValid() ? m_analysis->freeBlocks.count : 0; }

// The result points into the fixed array, so a later sort or reversal can put a different record
// behind the same pointer.
const SimpleHeapAnalyzer::Allocation* SimpleHeapAnalyzer::getAllocation(size_t index) const {
  if (!isValid()) return nullptr;
  if (index >= m_analysis->allocations.count) {
    TAV_ASSERT_MSG(false, "[SimpleHeap] No allocation exists in index.");
    return nullptr;
  }
  return &m_analysis->allocations.records[index];
}

const SimpleHeapAnalyzer::Allocation* SimpleHeapAnalyzer::getFreeBlock(size_t index) const {
  if (!isValid()) return nullptr;
  if (index >= m_analysis->freeBlocks.count) {
    TAV_ASSERT_MSG(false, "[SimpleHeap] No free block exists in index.");
    return nullptr;
  }
  return &m_analysis->freeBlocks.records[index];
}

void SimpleHeapAnalyzer::sort(List& list, int32_t kind) {
  if (list.count > 1) quickSort(list.records, 0, static_cast<ptrdiff_t>(list.count) - 1, kind);
}

void SimpleHeapAnalyzer::reverse(List& list) {
  // With 5 records this swaps 0 with 4 and 1 with 3, and the middle one stays.
  for (size_t i = 0; i < list.count / 2; ++i) swapRecords(list.records[i], list.records[list.count - 1 - i]);
}

// Records keep the gap computed in address order, so after sorting it no longer refers to the next
// record in the list.
void SimpleHeapAnalyzer::sortAllocations(int32_t kind) {
  if (isValid()) sort(m_analysis->allocations, kind);
}

void SimpleHeapAnalyzer::sortFreeBlocks(int32_t kind) {
  if (isValid()) sort(m_analysis->freeBlocks, kind);
}

void SimpleHeapAnalyzer::reverseAllocations() {
  if (isValid()) reverse(m_analysis->allocations);
}

void SimpleHeapAnalyzer::reverseFreeBlocks() {
  if (isValid()) reverse(m_analysis->freeBlocks);
}

void SimpleHeapAnalyzer::report() const {}
