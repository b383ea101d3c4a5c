#include "engine/files/JOM.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "engine/core/object/Assert.h"
#include "engine/core/text/Utf.h"

// AddressSanitizer builds (g++ says so by __SANITIZE_ADDRESS__, clang by __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define TAV_JOM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_JOM_ASAN 1
#endif
#endif
#if defined(TAV_JOM_ASAN)
#include <sanitizer/asan_interface.h>
#define TAV_JOM_POISON(address, bytes) ASAN_POISON_MEMORY_REGION(address, bytes)
#define TAV_JOM_UNPOISON(address, bytes) ASAN_UNPOISON_MEMORY_REGION(address, bytes)
#else
#define TAV_JOM_POISON(address, bytes) ((void)(address), (void)(bytes))
#define TAV_JOM_UNPOISON(address, bytes) ((void)(address), (void)(bytes))
#endif

// ---- value blocks --------------------------------------------------------------------------
//
// Every value lies behind a block header that names the slab holding it (null for a block of
// its own) and, under AddressSanitizer, its byte count (one word less for each of the many small
// blocks of a large document otherwise). A slab counts the values in it that are still alive: it starts
// with the filling arena's share (kOwnerShare); the arena gives back its share less the values
// it placed when it moves on to a new slab or ends, every delete takes one (deletes in a row
// from one slab inside an object's or array's release take theirs in one step), and whoever
// brings the count to 0 frees the slab. Under AddressSanitizer the parts of a slab that hold no
// live value are poisoned, so a read past a value or after its delete is reported as for a block
// of its own.

namespace {

struct BlockHeader {
  struct Slab* slab;  // the slab holding the value, null for a block of its own
#if defined(TAV_JOM_ASAN)
  size_t bytes;  // the value's bytes, rounded up to kBlockAlignment
#endif

  void setBytes(size_t count) {
#if defined(TAV_JOM_ASAN)
    bytes = count;
#else
    (void)count;
#endif
  }
};

struct alignas(16) Slab {
  std::atomic<size_t> live;  // the owner's share plus the values placed, less those deleted
  size_t bytes;              // the slab's size with this record
};

constexpr size_t kBlockAlignment = 8;
constexpr size_t kOwnerShare = static_cast<size_t>(1) << 48;
static_assert(sizeof(BlockHeader) % kBlockAlignment == 0 && sizeof(Slab) % kBlockAlignment == 0,
              "values must follow their headers aligned");

size_t roundedBlock(size_t bytes) { return (bytes + kBlockAlignment - 1) & ~(kBlockAlignment - 1); }

// Takes count from the slab's live count; the one that brings it to 0 frees the slab.
void releaseSlab(Slab* slab, size_t count) {
  if (slab->live.fetch_sub(count, std::memory_order_acq_rel) == count) {
    TAV_JOM_UNPOISON(slab, slab->bytes);
    ::operator delete(slab);
  }
}

// Blocks released one after another from the same slabs, counted on this thread and taken from
// the slabs' live counts in one step. A tree of values is released in about the order it was
// placed, each member's value and then its node, which the reader places in slabs of their own:
// so a run is kept for each of the last two slabs, and most releases add to one of them. Runs
// are gathered while a BatchedRelease lives on the thread.
struct ReleaseRun {
  Slab* slab[2];    // the slabs of the runs, null for none; [0] the one added to last
  size_t count[2];  // the blocks released from each so far
  uint32_t depth;   // the BatchedRelease objects alive on the thread

  void add(Slab* s) {
    if (slab[0] == s) {
      ++count[0];
      return;
    }
    if (slab[1] != s) {
      // The older run makes room.
      if (slab[1]) releaseSlab(slab[1], count[1]);
      slab[1] = s;
      count[1] = 0;
    }
    std::swap(slab[0], slab[1]);
    std::swap(count[0], count[1]);
    ++count[0];
  }
  void flush() {
    for (int i = 0; i < 2; ++i) {
      if (slab[i]) releaseSlab(slab[i], count[i]);
      slab[i] = nullptr;
      count[i] = 0;
    }
  }
};

thread_local ReleaseRun t_releaseRun = {{nullptr, nullptr}, {0, 0}, 0};

// Objects and arrays take one while they release their trees; the outermost one gives the last
// run back when it ends.
class BatchedRelease {
public:
  BatchedRelease() { ++t_releaseRun.depth; }
  ~BatchedRelease() {
    if (--t_releaseRun.depth == 0) t_releaseRun.flush();
  }
  BatchedRelease(const BatchedRelease&) = delete;
  BatchedRelease& operator=(const BatchedRelease&) = delete;
};

// Releases a block made by ownBlock, ValueArena::take or Value::operator new.
void releaseBlock(void* block) noexcept {
  BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
  Slab* slab = header->slab;
  if (!slab) {
    ::operator delete(header);
    return;
  }
#if defined(TAV_JOM_ASAN)
  TAV_JOM_POISON(header, sizeof(BlockHeader) + header->bytes);
#endif
  ReleaseRun& run = t_releaseRun;
  if (run.depth) {
    run.add(slab);
    return;
  }
  releaseSlab(slab, 1);
}

// A block of its own for a value of bytes bytes; null when the heap has no room.
void* ownBlock(size_t bytes) {
  if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  void* memory = ::operator new(sizeof(BlockHeader) + bytes, std::nothrow);
  if (!memory) return nullptr;
  BlockHeader* header = static_cast<BlockHeader*>(memory);
  header->slab = nullptr;
  header->setBytes(bytes);
  return header + 1;
}

}  // namespace

// Places a document's values side by side in slabs that grow from kFirstSlab to kLargestSlab
// bytes; a value larger than a quarter of the largest slab gets a block of its own. One reader
// fills an arena; the values it placed may be deleted anywhere.
class JOM::ValueArena {
public:
  ValueArena() = default;
  ~ValueArena() { retire(); }
  ValueArena(const ValueArena&) = delete;
  ValueArena& operator=(const ValueArena&) = delete;

  // Room for a value of bytes bytes, or null (the caller then makes a block of its own).
  void* take(size_t bytes) {
    if (bytes > kLargestSlab / 4) return nullptr;
    bytes = roundedBlock(bytes);
    const size_t need = sizeof(BlockHeader) + bytes;
    if (static_cast<size_t>(m_pEnd - m_pNext) < need && !startSlab(need)) return nullptr;
    BlockHeader* header = reinterpret_cast<BlockHeader*>(m_pNext);
    m_pNext += need;
    TAV_JOM_UNPOISON(header, need);
    header->slab = m_pSlab;
    header->setBytes(bytes);
    ++m_uPlaced;
    return header + 1;
  }

  // A value of type T made in the arena (or in a block of its own when the arena has no room).
  template <class T, class... Args>
  T* make(Args&&... args) {
    if (void* place = take(sizeof(T))) return new (place) T(static_cast<Args&&>(args)...);
    return new T(static_cast<Args&&>(args)...);
  }

private:
  static constexpr size_t kFirstSlab = 8 * 1024;
  static constexpr size_t kLargestSlab = 256 * 1024;

  bool startSlab(size_t need) {
    retire();
    size_t bytes = m_uNextSize;
    if (m_uNextSize < kLargestSlab) m_uNextSize *= 2;
    if (bytes < sizeof(Slab) + need) bytes = sizeof(Slab) + need;
    void* memory = ::operator new(bytes, std::nothrow);
    if (!memory) return false;
    Slab* slab = new (memory) Slab;
    slab->live.store(kOwnerShare, std::memory_order_relaxed);
    slab->bytes = bytes;
    m_pSlab = slab;
    m_pNext = reinterpret_cast<char*>(slab + 1);
    m_pEnd = static_cast<char*>(memory) + bytes;
    m_uPlaced = 0;
    TAV_JOM_POISON(m_pNext, static_cast<size_t>(m_pEnd - m_pNext));
    return true;
  }

  // Gives back the arena's share of the slab it fills.
  void retire() {
    if (!m_pSlab) return;
    Slab* slab = m_pSlab;
    m_pSlab = nullptr;
    m_pNext = m_pEnd = nullptr;
    releaseSlab(slab, kOwnerShare - m_uPlaced);
  }

  Slab* m_pSlab = nullptr;
  char* m_pNext = nullptr;
  char* m_pEnd = nullptr;
  size_t m_uPlaced = 0;  // values placed in the current slab
  size_t m_uNextSize = kFirstSlab;
};

void* TavMapNodeMemory<JOM::Value*, TavWString>::allocate(size_t bytes) noexcept { return ownBlock(bytes); }

void TavMapNodeMemory<JOM::Value*, TavWString>::release(void* block) noexcept { releaseBlock(block); }

// Out of line: the compiler would otherwise pair the header's allocation with the value's
// delete and take them for a mismatch.
__attribute__((noinline)) void* JOM::Value::operator new(size_t size) {
  // The heap's own failure handling (the engine's operator new never returns null).
  BlockHeader* header = static_cast<BlockHeader*>(::operator new(sizeof(BlockHeader) + size));
  header->slab = nullptr;
  header->setBytes(size);
  return header + 1;
}

__attribute__((noinline)) void JOM::Value::operator delete(void* block) noexcept {
  if (block) releaseBlock(block);
}

// ---- number text ---------------------------------------------------------------------------

namespace {

// Writes a number so that it reads back to the same double: integral values below 2^53 as plain
// integers, other finite values in the shortest form that reads back exactly, non-finite values
// as null (JSON has no form for them). Returns the characters written (at most 32).
size_t formatNumber(double v, char* out) {
  if (!std::isfinite(v)) {
    std::memcpy(out, "null", 4);
    return 4;
  }
  if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0) {
    long long i = static_cast<long long>(v);
    if (i == 0 && std::signbit(v)) {
      std::memcpy(out, "-0", 2);
      return 2;
    }
    std::to_chars_result r = std::to_chars(out, out + 32, i);
    return static_cast<size_t>(r.ptr - out);
  }
  std::to_chars_result r = std::to_chars(out, out + 32, v);
  return static_cast<size_t>(r.ptr - out);
}

// The number text as read: digits, signs, "E", "e" and "."; the longest prefix that forms a
// number counts (as the C library's atof takes it), and none gives 0.
double parseNumber(const char* begin, const char* end) {
  const char* p = begin;
  if (p < end && *p == '+') ++p;
  const char* q = p;
  bool negative = q < end && *q == '-';
  if (negative) ++q;
  if (q < end && end - q <= 16) {
    long long digits = 0;
    const char* d = q;
    for (; d < end && *d >= '0' && *d <= '9'; ++d) digits = digits * 10 + (*d - '0');
    // Plain integers of up to 15 digits are exact in a double.
    if (d == end && end - q <= 15) {
      return negative ? (digits == 0 ? -0.0 : -static_cast<double>(digits)) : static_cast<double>(digits);
    }
    // A decimal fraction of up to 15 digits in all and no exponent: the digits as an integer
    // and the power of ten are both exact in a double, so their quotient is the correctly
    // rounded value (what the full conversion below gives).
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (d > q && d < end && *d == '.') {
      const char* fraction = ++d;
      for (; d < end && *d >= '0' && *d <= '9'; ++d) digits = digits * 10 + (*d - '0');
      if (d == end && d > fraction) {
        const double value = static_cast<double>(digits) / kPowersOfTen[end - fraction];
        return negative ? -value : value;
      }
    }
  }
  double value = 0.0;
  std::from_chars_result r = std::from_chars(p, end, value);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: the C library's answer (infinity, or 0 for underflow).
    char buffer[128];
    size_t n = static_cast<size_t>(end - p) < sizeof buffer - 1 ? static_cast<size_t>(end - p) : sizeof buffer - 1;
    std::memcpy(buffer, p, n);
    buffer[n] = 0;
    return std::strtod(buffer, nullptr);
  }
  if (r.ec != std::errc()) return 0.0;
  return value;
}

// The bytes number text is made of.
inline bool isNumberByte(char d) {
  return (d >= '0' && d <= '9') || d == '+' || d == '-' || d == 'e' || d == 'E' || d == '.';
}

// ---- writer --------------------------------------------------------------------------------

// For each ASCII byte: 1 when a JSON string holds it as it is, 0 when it is written escaped
// (control characters, the double quote, the backslash and the slash).
struct PlainTable {
  bool plain[128];
  constexpr PlainTable() : plain() {
    for (int c = 0; c < 128; ++c) plain[c] = c >= 0x20 && c != '"' && c != '\\' && c != '/';
  }
};
constexpr PlainTable kPlain;

// Appends JSON text to one growing buffer of units: uint16_t (UTF-16) or char (UTF-8). The
// buffer doubles when it must grow; each token makes room once for its longest form and is then
// written without further checks.
template <class Unit>
class Writer {
public:
  // Room for initial units to start with (at least 256).
  explicit Writer(size_t initial = 256) { grow(initial > 256 ? initial : 256); }
  // Writes straight into out's buffer (which must not be external): the text is out's elements
  // from the start, out's size is the room made so far.
  Writer(TavArray<Unit>& out, size_t initial) : m_pOut(&out) { grow(initial > 256 ? initial : 256); }
  ~Writer() {
    if (!m_pOut) ::operator delete(m_pBegin);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  const Unit* data() const { return m_pBegin; }
  size_t size() const { return static_cast<size_t>(m_pPos - m_pBegin); }
  // False once a size limit or an allocation failed; the text is then cut short.
  bool ok() const { return m_bOk; }

  // Room for n more units.
  bool ensure(size_t n) {
    if (static_cast<size_t>(m_pEnd - m_pPos) >= n) return true;
    return grow(n);
  }
  void put(char c) {
    if (ensure(1)) *m_pPos++ = static_cast<Unit>(static_cast<unsigned char>(c));
  }
  void put(const char* text, size_t n) {
    if (!ensure(n)) return;
    for (size_t i = 0; i < n; ++i) m_pPos[i] = static_cast<Unit>(static_cast<unsigned char>(text[i]));
    m_pPos += n;
  }

  void writeString(const TavWString* text) {
    const uint16_t* u = text ? text->units() : nullptr;
    const uint32_t n = text && text->size() ? text->size() - 1 : 0;
    // The quotes and every unit in its plain form; escapes and UTF-8 sequences make more room.
    if (!ensure(static_cast<size_t>(n) + 2)) return;
    *m_pPos++ = '"';
    uint32_t i = 0;
    while (i < n) {
      // A run of units copied as they are (room for them and the closing quote is there:
      // every earlier unit took at least one unit of the room made).
      Unit* dst = m_pPos;
      uint32_t k = i;
      if (sizeof(Unit) == 2) {
        while (k < n && (u[k] >= 0x80 ? (u[k] < 0xD800 || u[k] > 0xDFFF) : kPlain.plain[u[k]] != 0)) {
          *dst++ = static_cast<Unit>(u[k++]);
        }
      } else {
        while (k < n && u[k] < 0x80 && kPlain.plain[u[k]]) *dst++ = static_cast<Unit>(u[k++]);
      }
      m_pPos = dst;
      i = k;
      if (i >= n) break;
      const uint16_t c = u[i++];
      // At most six units for this unit, and the room for the rest of the text and the quote.
      if (!ensure(6 + (n - i) + 1)) return;
      switch (c) {
        case '\b': putRaw("\\b", 2); continue;
        case '\f': putRaw("\\f", 2); continue;
        case '\n': putRaw("\\n", 2); continue;
        case '\r': putRaw("\\r", 2); continue;
        case '\t': putRaw("\\t", 2); continue;
        case '"': putRaw("\\\"", 2); continue;
        case '\\': putRaw("\\\\", 2); continue;
        case '/': putRaw("\\/", 2); continue;
        default: break;
      }
      if (c < 0x20) {
        // Other control characters as \u escapes, so the text is valid JSON for any reader.
        const char esc[6] = {'\\', 'u', '0', '0', "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
        putRaw(esc, 6);
      } else if (isHighSurrogate(c) && i < n && isLowSurrogate(u[i])) {
        // A surrogate pair: as it is in UTF-16 output, one 4-byte sequence in UTF-8 output.
        if (sizeof(Unit) == 2) {
          *m_pPos++ = static_cast<Unit>(c);
          *m_pPos++ = static_cast<Unit>(u[i++]);
        } else {
          char bytes[5];
          putRaw(bytes, utf8EncodeCodePoint(combineSurrogates(c, u[i++]), bytes));
        }
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        // A lone surrogate has no UTF-8 form that other readers accept: a \u escape, which
        // reads back to the same unit.
        const char* hex = "0123456789abcdef";
        const char esc[6] = {'\\', 'u', hex[c >> 12], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15]};
        putRaw(esc, 6);
      } else {
        char bytes[5];
        putRaw(bytes, utf8EncodeCodePoint(c, bytes));
      }
    }
    if (ensure(1)) *m_pPos++ = '"';
  }

  void writeValue(const JOM::Value* v) {
    if (!v) {
      put("null", 4);
      return;
    }
    switch (v->getKind()) {
      case JOM::KindTrue: put("true", 4); return;
      case JOM::KindFalse: put("false", 5); return;
      case JOM::KindString: writeString(static_cast<const JOM::ValueString*>(v)->getString()); return;
      case JOM::KindNumber: {
        char buffer[40];
        put(buffer, formatNumber(static_cast<const JOM::ValueNum*>(v)->getValue(), buffer));
        return;
      }
      case JOM::KindObject: writeObject(static_cast<const JOM::ValueObj*>(v)->getObject()); return;
      case JOM::KindArray: writeArray(static_cast<const JOM::ValueArray*>(v)->getArray()); return;
      default: put("null", 4); return;
    }
  }

  void writeObject(const JOM::Object* object) {
    put('{');
    if (object) {
      bool first = true;
      auto* const end = object->end();
      for (auto* n = object->begin(); n != end;) {
        // The next member's node, key text and value are separate blocks: start loading them
        // while this member is written.
        auto* const following = object->next(n);
        if (following != end) {
          __builtin_prefetch(following->value);
          __builtin_prefetch(following->key.units());
        }
        if (!first) put(',');
        first = false;
        writeString(&n->key);
        put(':');
        writeValue(n->value);
        n = following;
      }
    }
    put('}');
  }

  void writeArray(const JOM::Array* array) {
    put('[');
    if (array) {
      const uint32_t n = array->size();
      const JOM::Value* const* items = array->data();
      for (uint32_t i = 0; i < n; ++i) {
        // Elements ahead are loaded in steps, each from what the step before brought in: the
        // value five ahead, the root member of an object four ahead, the root's children three
        // ahead, their children two ahead, and the values of those one ahead (the member nodes
        // of a large document lie far apart, and the walk over them would otherwise wait for
        // each in turn).
        if (i + 5 < n) __builtin_prefetch(items[i + 5]);
        if (i + 4 < n) prefetchObjectLevel(items[i + 4], 0);
        if (i + 3 < n) prefetchObjectLevel(items[i + 3], 1);
        if (i + 2 < n) prefetchObjectLevel(items[i + 2], 2);
        if (i + 1 < n) prefetchObjectLevel(items[i + 1], 3);
        if (i) put(',');
        writeValue(items[i]);
      }
    }
    put(']');
  }

  // Starts loading the member nodes of an object value at one level of its tree (0 the root, 1
  // its children, 2 their children) with the values of the level above, or (3) the values of
  // the grandchildren.
  static void prefetchObjectLevel(const JOM::Value* v, int level) {
    if (!v || v->getKind() != JOM::KindObject) return;
    const JOM::Object* object = static_cast<const JOM::ValueObj*>(v)->getObject();
    auto* const nil = object->end();
    auto* const root = object->getRoot();
    if (root == nil) return;
    if (level == 0) {
      prefetchNode(root);
      return;
    }
    if (level == 1) {
      __builtin_prefetch(root->value);
      for (auto* child : {root->left, root->right})
        if (child != nil) prefetchNode(child);
      return;
    }
    for (auto* child : {root->left, root->right}) {
      if (child == nil) continue;
      if (level == 2) __builtin_prefetch(child->value);
      for (auto* grandchild : {child->left, child->right}) {
        if (grandchild == nil) continue;
        if (level == 2)
          prefetchNode(grandchild);
        else
          __builtin_prefetch(grandchild->value);
      }
    }
  }
  template <class Node>
  static void prefetchNode(const Node* node) {
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const char*>(node) + 64);
  }

  // The text as a new string (the UTF-16 writer's buffer becomes the string's storage).
  TavWString* result() {
    TavWString* text = new TavWString();
    if (sizeof(Unit) == 2 && m_bOk && ensure(1)) {
      text->adoptBuffer(reinterpret_cast<uint16_t*>(m_pBegin), static_cast<uint32_t>(m_pEnd - m_pBegin),
                        static_cast<uint32_t>(size()));
      m_pBegin = m_pPos = m_pEnd = nullptr;
      m_bOk = false;
    } else if (m_pBegin) {
      text->assign(reinterpret_cast<const uint16_t*>(m_pBegin), static_cast<uint32_t>(size()));
    }
    return text;
  }

private:
  // Writes n units into room already made.
  void putRaw(const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) m_pPos[i] = static_cast<Unit>(static_cast<unsigned char>(text[i]));
    m_pPos += n;
  }

  bool grow(size_t n) {
    if (!m_bOk) return false;
    const size_t used = size();
    const size_t capacity = static_cast<size_t>(m_pEnd - m_pBegin);
    // The text must fit a 32-bit unit count with its terminator.
    constexpr size_t kLimit = 0xFFFFFFF0u;
    if (n > kLimit - used) {
      fail();
      return false;
    }
    size_t wanted = capacity < kLimit / 2 ? capacity * 2 : kLimit;
    if (wanted < used + n) wanted = used + n;
    if (m_pOut) {
      // The array keeps the text written so far when it grows.
      if (!m_pOut->setSize(static_cast<uint32_t>(wanted))) {
        fail();
        return false;
      }
      m_pBegin = m_pOut->data();
      m_pPos = m_pBegin + used;
      m_pEnd = m_pBegin + m_pOut->size();
      return true;
    }
    Unit* buffer = static_cast<Unit*>(::operator new(wanted * sizeof(Unit), std::nothrow));
    if (!buffer) {
      fail();
      return false;
    }
    if (used) std::memcpy(buffer, m_pBegin, used * sizeof(Unit));
    ::operator delete(m_pBegin);
    m_pBegin = buffer;
    m_pPos = buffer + used;
    m_pEnd = buffer + wanted;
    return true;
  }

  void fail() {
    if (m_bOk) TAV_ASSERT_MSG(false, "JSON text too long");
    m_bOk = false;
  }

  TavArray<Unit>* m_pOut = nullptr;
  Unit* m_pBegin = nullptr;
  Unit* m_pPos = nullptr;
  Unit* m_pEnd = nullptr;
  bool m_bOk = true;
};

TavWString* asciiText(const char* text, size_t n) { return new TavWString(text, n); }

// ---- reader --------------------------------------------------------------------------------

// Text in memory read in place, character by character as StringReader gives it (one UTF-8
// sequence, or one byte of a bad one; the text ends at its length or at its first 0 byte), with
// the same one-character push-back as Reader::next, but without the reader's bookkeeping: the
// parser's steps inline to plain pointer tests. rest and skip look at and step over the bytes
// from the cursor on.
class TextCursor {
public:
  TextCursor(const char* begin, size_t length) : m_pBegin(begin), m_pPos(begin), m_pLast(nullptr) {
    const void* zero = length ? std::memchr(begin, 0, length) : nullptr;
    m_pEnd = zero ? static_cast<const char*>(zero) : begin + length;
  }

  __attribute__((always_inline)) const char* next(size_t& length) {
    const char* p = m_pPos;
    if (p >= m_pEnd) {
      m_pLast = nullptr;
      length = 0;
      return nullptr;
    }
    size_t n = 1;
    if (__builtin_expect(static_cast<unsigned char>(*p) >= 0x80, 0)) {
      bool malformed;
      utf8DecodeQuiet(p, static_cast<size_t>(m_pEnd - p), n, malformed);
    }
    m_pLast = p;
    m_pPos = p + n;
    length = n;
    return p;
  }
  void pushBack() {
    if (m_pLast) m_pPos = m_pLast;
  }
  const char* rest(size_t& available) const {
    available = static_cast<size_t>(m_pEnd - m_pPos);
    return m_pPos;
  }
  void skip(size_t n) { m_pPos += n; }
  // The next byte without reading it; 0 at the end.
  unsigned char peek() const { return m_pPos < m_pEnd ? static_cast<unsigned char>(*m_pPos) : 0; }
  // Bytes read from the start (a pushed-back character counts as not read).
  size_t consumed() const { return static_cast<size_t>(m_pPos - m_pBegin); }

private:
  const char* m_pBegin;
  const char* m_pPos;
  const char* m_pEnd;
  const char* m_pLast;  // the character next returned last, null after the end
};

// A buffer of trivially copyable elements that grows by doubling, without clearing the room
// first, and is kept from one use to the next (the reader's scratch room).
template <class T>
class ScratchBuffer {
public:
  ScratchBuffer() = default;
  ~ScratchBuffer() { ::operator delete(m_pItems); }
  ScratchBuffer(const ScratchBuffer&) = delete;
  ScratchBuffer& operator=(const ScratchBuffer&) = delete;

  const T* data() const { return m_pItems; }
  T* at(size_t index) { return m_pItems + index; }
  size_t size() const { return m_uSize; }
  void clear() { m_uSize = 0; }
  // Drops the elements from size up (their owner is the caller's concern).
  void truncate(size_t size) { m_uSize = size; }
  void push_back(T item) {
    if (m_uSize == m_uCapacity) grow(1);
    m_pItems[m_uSize++] = item;
  }

protected:
  // Room for n more elements (the heap's own failure handling: the engine's operator new never
  // returns null).
  __attribute__((noinline)) void grow(size_t n) {
    size_t capacity = m_uCapacity ? m_uCapacity * 2 : 256;
    if (capacity < m_uSize + n) capacity = m_uSize + n;
    T* items = static_cast<T*>(::operator new(capacity * sizeof(T)));
    if (m_uSize) std::memcpy(static_cast<void*>(items), m_pItems, m_uSize * sizeof(T));
    ::operator delete(m_pItems);
    m_pItems = items;
    m_uCapacity = capacity;
  }

  T* m_pItems = nullptr;
  size_t m_uSize = 0;
  size_t m_uCapacity = 0;
};

// The units of the string being read. Plain bytes are widened as they are appended.
class UnitBuffer : public ScratchBuffer<uint16_t> {
public:
  void appendBytes(const unsigned char* bytes, size_t n) {
    if (n > m_uCapacity - m_uSize) grow(n);
    uint16_t* out = m_pItems + m_uSize;
    for (size_t i = 0; i < n; ++i) out[i] = bytes[i];
    m_uSize += n;
  }
#if defined(__SSE2__)
  // Appends the first n (at most 16) of the sixteen plain bytes at bytes, all sixteen widened in
  // one step into the room past the units.
  void appendBlock(const char* bytes, size_t n) {
    if (m_uCapacity - m_uSize < 16) grow(16);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i* out = reinterpret_cast<__m128i*>(m_pItems + m_uSize);
    _mm_storeu_si128(out, _mm_unpacklo_epi8(v, _mm_setzero_si128()));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    m_uSize += n;
  }
#endif
};

// The parse steps over a reader type R. JOM::parse runs them over text in memory through a
// TextCursor (every step inlines) and over any other Reader through its virtual call.
template <class R>
class Parser {
public:
  explicit Parser(R& reader) : m_reader(reader), m_iDepth(0), m_uMalformed(0) {}
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Malformed UTF-8 sequences met inside strings (each read as U+FFFD).
  size_t malformedCount() const { return m_uMalformed; }

  // Reads an object into the given (empty) one; false on any failure (the caller deletes what
  // was built).
  bool parseObject(JOM::Object& object) {
    if (!skipTo('{') || !take('{')) return false;
    if (m_iDepth >= JOM::kMaxDepth) return false;
    ++m_iDepth;
    // The member linked last: members mostly arrive in key order (as the writer puts them), and
    // each then goes right after the one before without a search.
    Node* last = nullptr;
    bool first = true;
    for (;;) {
      if (!(first ? skipTo('"', '}') : skipTo(',', '}'))) return false;
      first = false;
      char c = nextByte();
      if (c == ',') {
        if (!skipTo('"')) return false;
        c = nextByte();
      }
      if (c == '}') {
        --m_iDepth;
        return true;
      }
      // A double quote (taken): the key, ":", the value.
      if (!readString()) return false;
      // The member's node, its key made in place from the units read (the value's string will
      // take the units next).
      Node* node = makeNode();
      if (!node) return false;
      JOM::Value* value = (skipTo(':') && take(':')) ? parseValue() : nullptr;
      if (!value) {
        delete node;
        return false;
      }
      node->value = value;
      if (object.link(node, last) == object.end()) {
        // A key met before keeps its first value.
        delete value;
        delete node;
        continue;
      }
      last = node;
    }
  }

private:
  using Node = JOM::Object::Node;

  // A member node in the node arena (or a block of its own when it has no room) keyed with the
  // units read, its value null; null when the heap has no room.
  Node* makeNode() {
    const uint32_t count = static_cast<uint32_t>(m_units.size());
    void* place = m_nodeArena.take(sizeof(Node));
    if (!place) return new (std::nothrow) Node(nullptr, std::piecewise_construct, m_units.data(), count);
    return ::new (place) Node(nullptr, std::piecewise_construct, m_units.data(), count);
  }

  // Reads the elements of an array whose "[" was just taken onto the element stack, up to and
  // with the closing "]"; false on any failure (the elements it pushed stay for the caller).
  bool parseElements() {
    if (m_iDepth >= JOM::kMaxDepth) return false;
    ++m_iDepth;
    bool first = true;
    for (;;) {
      if (!(first ? skipTo() : skipTo(',', ']'))) return false;
      first = false;
      size_t length;
      const char* p = m_reader.next(length);
      if (p && *p == ',') {
        skipTo();
        p = m_reader.next(length);
      }
      if (!p) return false;
      if (*p == ']') {
        --m_iDepth;
        return true;
      }
      m_reader.pushBack();
      JOM::Value* value = parseValue();
      if (!value) return false;
      m_elements.push_back(value);
    }
  }

  // The array value of the elements from base up on the element stack, which it takes (they
  // leave the stack); null when the heap has no room (the elements are then deleted).
  JOM::ValueArray* makeArray(size_t base) {
    const size_t count = m_elements.size() - base;
    JOM::ValueArray* value = nullptr;
    if (count <= 0xFFFFFFFFu) {
      value = JOM::ValueArray::create(static_cast<uint32_t>(count), &m_arena);
      JOM::Array* array = value->getArray();
      if (array->setSize(static_cast<uint32_t>(count))) {
        if (count) std::memcpy(static_cast<void*>(array->data()), m_elements.at(base), count * sizeof(JOM::Value*));
        m_elements.truncate(base);
        return value;
      }
      delete value;
    }
    dropElements(base);
    return nullptr;
  }

  // Deletes the elements from base up on the element stack and takes them off.
  void dropElements(size_t base) {
    for (size_t i = base; i < m_elements.size(); ++i) delete *m_elements.at(i);
    m_elements.truncate(base);
  }

  JOM::Value* parseValue() {
    if (!skipTo()) return nullptr;
    size_t length;
    const char* p = m_reader.next(length);
    const char c = *p;
    if (c == '"') {
      // A string cut short keeps what was read; the next structural check decides.
      readString();
      return JOM::ValueString::create(m_units.data(), static_cast<uint32_t>(m_units.size()), &m_arena);
    }
    if (c == '{') {
      m_reader.pushBack();
      JOM::ValueObj* value = m_arena.make<JOM::ValueObj>();
      if (parseObject(*value->getObject())) return value;
      delete value;
      return nullptr;
    }
    if (c == '[') {
      // The elements are gathered first, so the array is made at its size.
      const size_t base = m_elements.size();
      if (parseElements()) return makeArray(base);
      dropElements(base);
      return nullptr;
    }
    if (c >= 'a' && c <= 'z') {
      char word[20];
      size_t n = 0;
      word[n++] = c;
      while ((p = m_reader.next(length)) != nullptr) {
        if (*p < 'a' || *p > 'z') {
          m_reader.pushBack();
          break;
        }
        if (n == 19) return nullptr;  // longer than any word we know
        word[n++] = *p;
      }
      if (n == 4 && std::memcmp(word, "null", 4) == 0) return m_arena.make<JOM::Value>();
      if (n == 4 && std::memcmp(word, "true", 4) == 0) return m_arena.make<JOM::Value>(true);
      if (n == 5 && std::memcmp(word, "false", 5) == 0) return m_arena.make<JOM::Value>(false);
      return nullptr;
    }
    // A number: up to 127 bytes of digits, signs, "E", "e" and "."; a byte outside that set
    // right away gives 0 without being consumed.
    if constexpr (std::is_same<R, TextCursor>::value) {
      // Straight from the text: the first byte was read above, the rest is scanned in place.
      if (!isNumberByte(c)) {
        m_reader.pushBack();
        return m_arena.make<JOM::ValueNum>(0.0);
      }
      size_t available;
      const char* rest = m_reader.rest(available);
      size_t n = 0;
      while (n < available && n < 126 && isNumberByte(rest[n])) ++n;
      m_reader.skip(n);
      // The first byte (one byte long: a number byte) lies right before the rest.
      return m_arena.make<JOM::ValueNum>(parseNumber(p, rest + n));
    }
    m_reader.pushBack();
    char text[128];
    size_t n = 0;
    while (n < 127 && (p = m_reader.next(length)) != nullptr) {
      const char d = *p;
      if (isNumberByte(d)) {
        text[n++] = d;
      } else {
        m_reader.pushBack();
        break;
      }
    }
    return m_arena.make<JOM::ValueNum>(parseNumber(text, text + n));
  }

  // Reads the string whose opening quote was just taken into the units (cleared first). False
  // for a bad \u escape or the end of input before the closing quote; the units then hold what
  // was read.
  bool readString() {
    m_units.clear();
    return readStringBody();
  }

  // The length of the run of plain ASCII bytes (no quote, backslash or 0 byte) text begins with.
  static size_t plainRunLength(const char* text, size_t available) {
    size_t n = 0;
#if defined(__SSE2__)
    // Sixteen bytes a step while sixteen remain.
    for (; available - n >= kPlainBlock; n += kPlainBlock) {
      const uint32_t stops = plainBlockStops(text + n);
      if (stops) return n + static_cast<size_t>(__builtin_ctz(stops));
    }
#endif
    while (n < available) {
      const unsigned char c = static_cast<unsigned char>(text[n]);
      if (c == '"' || c == '\\' || c == 0 || c >= 0x80) break;
      ++n;
    }
    return n;
  }

#if defined(__SSE2__)
  static constexpr size_t kPlainBlock = 16;

  // A bit for each of the sixteen bytes at text that ends a plain run (a quote, a backslash, a 0
  // byte or a byte of a multi-byte character).
  static uint32_t plainBlockStops(const char* text) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                    _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                       _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(stop, v)));
  }
#endif

  // Over text in memory: appends the run of plain ASCII bytes that comes next straight from the
  // text.
  void takePlainRun() {
    if constexpr (std::is_same<R, TextCursor>::value) {
      size_t available;
      const char* text = m_reader.rest(available);
      const size_t n = plainRunLength(text, available);
      if (n == 0) return;
      // Widened as they are appended (resize would first fill the room with zeros).
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
      m_units.appendBytes(bytes, n);
      m_reader.skip(n);
    }
  }

  bool readStringBody() {
    if constexpr (std::is_same<R, TextCursor>::value) {
      // Most strings are one plain run up to the closing quote.
      size_t available;
      const char* text = m_reader.rest(available);
#if defined(__SSE2__)
      if (available >= kPlainBlock) {
        // A short one is found and widened in one step of sixteen bytes (the units past its
        // end are written to the buffer's spare room and dropped).
        const uint32_t stops = plainBlockStops(text);
        const size_t n = static_cast<size_t>(__builtin_ctz(stops | 0x10000u));
        if (n < kPlainBlock && text[n] == '"') {
          m_units.appendBlock(text, n);
          m_reader.skip(n);
          size_t length;
          m_reader.next(length);  // the closing quote
          return true;
        }
      }
#endif
      const size_t n = plainRunLength(text, available);
      if (n < available && text[n] == '"') {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
        m_units.appendBytes(bytes, n);
        m_reader.skip(n);
        size_t length;
        m_reader.next(length);  // the closing quote
        return true;
      }
    }
    size_t length;
    const char* p;
    for (;;) {
      takePlainRun();
      if ((p = m_reader.next(length)) == nullptr) break;
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c == '"') return true;
      if (c == '\\') {
        p = m_reader.next(length);
        if (!p) return false;
        switch (*p) {
          case '"': m_units.push_back('"'); break;
          case '/': m_units.push_back('/'); break;
          case '\\': m_units.push_back('\\'); break;
          case 'b': m_units.push_back('\b'); break;
          case 'f': m_units.push_back('\f'); break;
          case 'n': m_units.push_back('\n'); break;
          case 'r': m_units.push_back('\r'); break;
          case 't': m_units.push_back('\t'); break;
          case 'u': {
            uint16_t unit;
            if (!readHex4(unit)) return false;
            m_units.push_back(unit);
            break;
          }
          default: break;  // an unknown escape is dropped with its backslash
        }
        continue;
      }
      if (c < 0x80) {
        m_units.push_back(c);
        continue;
      }
      size_t consumed;
      bool malformed;
      uint32_t cp = utf8DecodeQuiet(p, length, consumed, malformed);
      if (malformed) ++m_uMalformed;
      uint16_t units[2];
      size_t count;
      utf16Encode(cp, units, count);
      m_units.push_back(units[0]);
      if (count == 2) m_units.push_back(units[1]);
    }
    return false;
  }

  bool readHex4(uint16_t& unit) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
      size_t length;
      const char* p = m_reader.next(length);
      if (!p) return false;
      const char c = *p;
      unsigned d;
      if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
      else return false;
      value = value * 16 + d;
    }
    unit = static_cast<uint16_t>(value);
    return true;
  }

  // Skips white space, control and non-ASCII characters and comments; the first other byte
  // stays next. With expected bytes, answers whether that byte is one of them; without, true.
  // False at the end of input and for a "/" that starts no comment.
  bool skipTo() { return skipToAny(0, 0, false); }
  bool skipTo(char a) { return skipToAny(a, a, true); }
  bool skipTo(char a, char b) { return skipToAny(a, b, true); }

  __attribute__((always_inline)) bool skipToAny(char a, char b, bool expected) {
    if constexpr (std::is_same<R, TextCursor>::value) {
      // Compact text: the next byte is mostly a token's already, and stays next.
      const unsigned char c = m_reader.peek();
      if (c > 32 && c < 128 && c != '/') {
        return !expected || c == static_cast<unsigned char>(a) || c == static_cast<unsigned char>(b);
      }
    }
    return skipSlowly(a, b, expected);
  }

  __attribute__((noinline)) bool skipSlowly(char a, char b, bool expected) {
    size_t length;
    const char* p;
    while ((p = m_reader.next(length)) != nullptr) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c <= 32 || c >= 128) continue;
      if (c == '/') {
        p = m_reader.next(length);
        if (!p) return false;
        if (*p == '/') {
          while ((p = m_reader.next(length)) != nullptr && *p != '\n') {
          }
          if (!p) return false;
          continue;
        }
        if (*p == '*') {
          bool star = false;
          while ((p = m_reader.next(length)) != nullptr) {
            if (star && *p == '/') break;
            star = *p == '*';
          }
          if (!p) return false;
          continue;
        }
        m_reader.pushBack();
        return false;
      }
      m_reader.pushBack();
      if (!expected) return true;
      return static_cast<char>(c) == a || static_cast<char>(c) == b;
    }
    return false;
  }

  // Consumes the next byte when it is c.
  __attribute__((always_inline)) bool take(char c) {
    size_t length;
    const char* p = m_reader.next(length);
    if (p && *p == c) return true;
    if (p) m_reader.pushBack();
    return false;
  }

  __attribute__((always_inline)) char nextByte() {
    size_t length;
    const char* p = m_reader.next(length);
    return p ? *p : 0;
  }

  R& m_reader;
  JOM::ValueArena m_arena;
  JOM::ValueArena m_nodeArena;  // the member nodes, side by side in slabs of their own
  int32_t m_iDepth;
  size_t m_uMalformed;
  UnitBuffer m_units;
  // The elements of the arrays being read, each array's above those of the arrays around it.
  ScratchBuffer<JOM::Value*> m_elements;
};

// Array and object getters share the unwrapping rule: an array of exactly one element stands
// for that element.
const JOM::Value* unwrap(const JOM::Value* v) {
  if (v && v->getKind() == JOM::KindArray) {
    const JOM::Array* a = static_cast<const JOM::ValueArray*>(v)->getArray();
    if (a && a->size() == 1) return (*a)[0];
  }
  return v;
}

JOM::Object* valueObject(const JOM::Value* v) {
  v = unwrap(v);
  return v && v->getKind() == JOM::KindObject ? static_cast<const JOM::ValueObj*>(v)->getObject() : nullptr;
}

JOM::Array* valueArray(const JOM::Value* v) {
  return v && v->getKind() == JOM::KindArray ? static_cast<const JOM::ValueArray*>(v)->getArray() : nullptr;
}

bool valueBool(const JOM::Value* v) {
  v = unwrap(v);
  return v && v->getKind() == JOM::KindTrue;
}

float valueFloat(const JOM::Value* v) {
  v = unwrap(v);
  if (!v) return 0.0f;
  if (v->getKind() == JOM::KindNumber) return static_cast<float>(static_cast<const JOM::ValueNum*>(v)->getValue());
  if (v->getKind() == JOM::KindString) {
    const TavWString* s = static_cast<const JOM::ValueString*>(v)->getString();
    return s ? s->toFloat() : 0.0f;
  }
  return 0.0f;
}

int32_t valueInt(const JOM::Value* v) {
  v = unwrap(v);
  if (!v) return 0;
  if (v->getKind() == JOM::KindNumber) {
    // Toward zero, saturating (not-a-number gives 0).
    double d = static_cast<const JOM::ValueNum*>(v)->getValue();
    if (!(d == d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(d);
  }
  if (v->getKind() == JOM::KindString) {
    const TavWString* s = static_cast<const JOM::ValueString*>(v)->getString();
    return s ? s->toInt() : 0;
  }
  return 0;
}

TavWString* valueString(const JOM::Value* v) {
  v = unwrap(v);
  return v ? v->toString() : nullptr;
}

}  // namespace

// ---- values --------------------------------------------------------------------------------

namespace {

// Destroys and frees v when it is exactly of class T (by a direct, not a virtual, call).
template <class T>
bool releaseAs(JOM::Value* v, const std::type_info& type) {
  if (type != typeid(T)) return false;
  static_cast<T*>(v)->T::~T();
  releaseBlock(v);
  return true;
}

// Deletes a value; the classes of the reader's values are destroyed without a virtual call (a
// class derived from them by others goes through its virtual destructor).
void releaseValue(JOM::Value* v) {
  if (!v) return;
  const std::type_info& type = typeid(*v);
  bool released = false;
  switch (v->getKind()) {
    case JOM::KindNull:
    case JOM::KindTrue:
    case JOM::KindFalse: released = releaseAs<JOM::Value>(v, type); break;
    case JOM::KindNumber: released = releaseAs<JOM::ValueNum>(v, type); break;
    case JOM::KindString: released = releaseAs<JOM::ValueString>(v, type); break;
    case JOM::KindObject: released = releaseAs<JOM::ValueObj>(v, type); break;
    case JOM::KindArray: released = releaseAs<JOM::ValueArray>(v, type); break;
    default: break;
  }
  if (!released) delete v;
}

}  // namespace

TavWString* JOM::Value::toString() const {
  switch (m_iKind) {
    case KindTrue: return asciiText("true", 4);
    case KindFalse: return asciiText("false", 5);
    default: return asciiText("null", 4);
  }
}

TavWString* JOM::Value::toJSON() const { return toString(); }

TavWString* JOM::ValueNum::toString() const {
  char buffer[40];
  return asciiText(buffer, formatNumber(m_dValue, buffer));
}

TavWString* JOM::ValueNum::toJSON() const { return toString(); }

JOM::ValueString* JOM::ValueString::create(const uint16_t* units, uint32_t count, ValueArena* arena) {
  // A short text fits in the string itself; a longer one (and its terminator) follows the
  // object in the same block.
  if (count < TavWString::kLocalUnits) {
    if (arena) return arena->make<ValueString>(units, count);
    return new ValueString(units, count);
  }
  static_assert(sizeof(ValueString) % alignof(uint16_t) == 0, "units must follow aligned");
  if (count < 0xFFFFFFFFu && static_cast<size_t>(count) < (SIZE_MAX - sizeof(ValueString)) / 4 - 1) {
    const size_t bytes = sizeof(ValueString) + (static_cast<size_t>(count) + 1) * sizeof(uint16_t);
    void* block = arena ? arena->take(bytes) : nullptr;
    if (!block) block = ownBlock(bytes);
    if (block) {
      ValueString* value = new (block) ValueString(InlineTag());
      value->m_text.useBuffer(reinterpret_cast<uint16_t*>(value + 1), count + 1, units, count);
      return value;
    }
  }
  return new ValueString(units, count);
}

JOM::ValueArray* JOM::ValueArray::create(uint32_t capacity, ValueArena* arena) {
  // The element slots follow the object in the same block.
  static_assert(sizeof(ValueArray) % alignof(Value*) == 0, "slots must follow aligned");
  constexpr uint32_t kMaxLocal = 4096;
  if (capacity > 0 && capacity <= kMaxLocal) {
    const size_t bytes = sizeof(ValueArray) + capacity * sizeof(Value*);
    void* block = arena ? arena->take(bytes) : nullptr;
    if (!block) block = ownBlock(bytes);
    if (block) {
      Value** slots = reinterpret_cast<Value**>(static_cast<char*>(block) + sizeof(ValueArray));
      std::memset(static_cast<void*>(slots), 0, capacity * sizeof(Value*));
      return new (block) ValueArray(slots, capacity);
    }
  }
  if (arena) return arena->make<ValueArray>();
  return new ValueArray();
}

TavWString* JOM::ValueString::toString() const { return m_bHasText ? new TavWString(m_text) : nullptr; }

TavWString* JOM::ValueString::toJSON() const {
  Writer<uint16_t> w;
  w.writeString(getString());
  return w.result();
}

TavWString* JOM::ValueObj::toString() const { return m_object.toJSON(); }
TavWString* JOM::ValueObj::toJSON() const { return m_object.toJSON(); }

TavWString* JOM::ValueArray::toString() const { return m_array.toJSON(); }
TavWString* JOM::ValueArray::toJSON() const { return m_array.toJSON(); }

// ---- objects and arrays --------------------------------------------------------------------

JOM::Object::~Object() {
  // One walk over the nodes, each value with its node, each node after reading its links (the
  // tree is not mended on the way: all of it goes).
  BatchedRelease batch;
  // A red-black tree of fewer than 2^32 nodes is at most 64 levels high; the walk keeps at most
  // one pending right subtree a level.
  constexpr int kStack = 80;
  Node* pending[kStack];
  int top = 0;
  Node* const nil = end();
  Node* n = root();
  while (n != nil) {
    Node* left = n->left;
    Node* right = n->right;
    if (left != nil) __builtin_prefetch(left->value);
    releaseValue(n->value);
    n->~Node();
    releaseBlock(n);
    if (left != nil) {
      if (right != nil) {
        TAV_ASSERT_MSG(top < kStack, "JOM::Object tree deeper than a red-black tree can be");
        if (top < kStack) pending[top++] = right;
      }
      n = left;
    } else if (right != nil) {
      n = right;
    } else {
      n = top ? pending[--top] : nil;
    }
  }
  nil->left = nil;
  m_uCount = 0;
}

bool JOM::Object::insertValue(const TavWString& key, Value* value) {
  if (insert(value, key) == end()) {
    delete value;
    return false;
  }
  return true;
}

bool JOM::Object::removeMember(const TavWString& key) {
  Node* n = find(key);
  if (n == end()) return false;
  delete n->value;
  n->value = nullptr;
  return erase(n);
}

JOM::Value* JOM::Object::getValue(const TavWString& key) const {
  Node* n = find(key);
  return n == end() ? nullptr : n->value;
}

JOM::Object* JOM::Object::getObject(const TavWString& key) const { return valueObject(getValue(key)); }
JOM::Array* JOM::Object::getArray(const TavWString& key) const { return valueArray(getValue(key)); }
bool JOM::Object::getBool(const TavWString& key) const { return valueBool(getValue(key)); }
float JOM::Object::getFloat(const TavWString& key) const { return valueFloat(getValue(key)); }
int32_t JOM::Object::getInt(const TavWString& key) const { return valueInt(getValue(key)); }
TavWString* JOM::Object::getString(const TavWString& key) const { return valueString(getValue(key)); }

TavWString* JOM::Object::toJSON() const {
  Writer<uint16_t> w(m_uTextSizeHint);
  w.writeObject(this);
  m_uTextSizeHint = static_cast<uint32_t>(w.size() + 1);
  return w.result();
}

void JOM::Object::toJSONUtf8(TavArray<char>& out) const {
  if (!out.isExternal()) {
    // Straight into the caller's array, then cut to the text and its 0 byte.
    Writer<char> w(out, m_uTextSizeHint);
    w.writeObject(this);
    m_uTextSizeHint = static_cast<uint32_t>(w.size() + 1);
    const size_t n = w.size();
    if (w.ensure(1) && w.ok()) {
      // The room made but not written is cleared, as a grown array's room always is.
      std::memset(out.data() + n, 0, out.size() - n);
      out.setSize(static_cast<uint32_t>(n) + 1);
    } else if (out.setSize(1)) {
      out.data()[0] = 0;
    }
    return;
  }
  Writer<char> w(m_uTextSizeHint);
  w.writeObject(this);
  m_uTextSizeHint = static_cast<uint32_t>(w.size() + 1);
  if (!w.ok() || !out.setSize(static_cast<uint32_t>(w.size()) + 1)) {
    if (out.setSize(1)) out.data()[0] = 0;
    return;
  }
  if (w.size()) std::memcpy(out.data(), w.data(), w.size());
  out.data()[w.size()] = 0;
}

JOM::Array::~Array() {
  BatchedRelease batch;
  for (uint32_t i = 0; i < m_uSize; ++i) {
    releaseValue(m_pData[i]);
    m_pData[i] = nullptr;
  }
}

JOM::Value* JOM::Array::getValue(uint32_t index) const { return (*this)[index]; }
JOM::Object* JOM::Array::getObject(uint32_t index) const { return valueObject((*this)[index]); }
JOM::Array* JOM::Array::getArray(uint32_t index) const { return valueArray((*this)[index]); }
bool JOM::Array::getBool(uint32_t index) const { return valueBool((*this)[index]); }
float JOM::Array::getFloat(uint32_t index) const { return valueFloat((*this)[index]); }
int32_t JOM::Array::getInt(uint32_t index) const { return valueInt((*this)[index]); }
TavWString* JOM::Array::getString(uint32_t index) const { return valueString((*this)[index]); }

TavWString* JOM::Array::toJSON() const {
  Writer<uint16_t> w;
  w.writeArray(this);
  return w.result();
}

// ---- readers and the document --------------------------------------------------------------

const char* JOM::StringReader::nextChar() {
  if (m_uPosition >= m_uLength) return nullptr;
  const char* p = m_pText + m_uPosition;
  const unsigned char c = static_cast<unsigned char>(*p);
  if (c == 0) return nullptr;
  size_t n = 1;
  if (c >= 0x80) {
    bool malformed;
    utf8DecodeQuiet(p, m_uLength - m_uPosition, n, malformed);
  }
  m_uPosition += n;
  m_uCharLength = n;
  return p;
}

JOM::JOM() : m_pRoot(new Object()) {}

JOM::~JOM() { delete m_pRoot; }

void JOM::setRoot(Object* root) {
  if (root == m_pRoot) return;
  delete m_pRoot;
  m_pRoot = root;
}

bool JOM::parse(Reader& reader) {
  delete m_pRoot;
  m_pRoot = nullptr;
  Object* root = new Object();
  bool ok;
  size_t malformed;
  StringReader* text = dynamic_cast<StringReader*>(&reader);
  if (text && !text->hasPushedBack()) {
    // Text in memory is read in place; the reader then stands where the parse stopped.
    size_t available;
    const char* bytes = text->rest(available);
    TextCursor cursor(bytes, available);
    Parser<TextCursor> parser(cursor);
    ok = parser.parseObject(*root);
    malformed = parser.malformedCount();
    text->skip(cursor.consumed());
  } else {
    Parser<Reader> parser(reader);
    ok = parser.parseObject(*root);
    malformed = parser.malformedCount();
  }
  if (malformed) {
    logMessage("JSON: %zu malformed UTF-8 sequence(s) in strings replaced by U+FFFD", malformed);
  }
  if (!ok) {
    delete root;
    return false;
  }
  m_pRoot = root;
  return true;
}
