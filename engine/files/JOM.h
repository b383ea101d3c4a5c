#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"
#include "engine/core/text/Utf.h"

// The engine's JSON document: a tree of values under one root object, a reader that builds it
// from UTF-8 text in memory and a writer that turns objects and arrays back into compact JSON
// text (no white space at all).
//
// The reader is lenient in places (comments, stray bytes and non-ASCII bytes between tokens,
// commas in arrays) and strict in others (the document must be an object). Every read is bounded
// by the text's length; bad UTF-8 inside a string becomes U+FFFD; nesting deeper than
// JOM::kMaxDepth fails the parse. Object members are kept in key order (by UTF-16 units); a key
// that occurs twice keeps its first value.
//
// Numbers are written so that they read back to the same double: integral values as plain
// integers, others in the shortest form that reads back exactly. Non-finite numbers, which JSON
// cannot hold, are written as null.
class JOM : public TavObject {
public:
  enum Kind : int32_t {
    KindNull = 0,
    KindTrue = 1,
    KindFalse = 2,
    KindString = 3,
    KindNumber = 4,
    KindObject = 5,
    KindArray = 6,
  };
  static constexpr int32_t kMaxDepth = 512;

  class Object;
  class Array;
  class ValueArena;

  // A value; null, true and false are plain Values.
  //
  // Values have their own allocation: a block made with new is a block of its own, while the
  // reader places the values of a document side by side in shared slabs (ValueArena). Either
  // kind is freed with delete, in any order and on any thread; a slab goes back to the heap
  // with its last value.
  class Value : public TavObject {
  public:
    static void* operator new(size_t size);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void*, void*) noexcept {}

    Value() : m_iKind(KindNull) {}
    explicit Value(bool value) : m_iKind(value ? KindTrue : KindFalse) {}
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
    ~Value() override {}

    int32_t getKind() const { return m_iKind; }
    bool isNull() const { return m_iKind == KindNull; }

    // The plain text of the value (strings unquoted; null for a string value without text) and
    // its JSON text. Both are new strings that the caller deletes.
    virtual TavWString* toString() const;
    virtual TavWString* toJSON() const;

  protected:
    explicit Value(Kind kind) : m_iKind(kind) {}

  private:
    int32_t m_iKind;
  };

  class ValueNum : public Value {
  public:
    explicit ValueNum(double value) : Value(KindNumber), m_dValue(value) {}
    double getValue() const { return m_dValue; }
    void setValue(double value) { m_dValue = value; }
    TavWString* toString() const override;
    TavWString* toJSON() const override;

  private:
    double m_dValue;
  };

  class ValueString : public Value {
  public:
    ValueString() : Value(KindString), m_bHasText(false) {}
    explicit ValueString(const TavWString& text) : Value(KindString), m_bHasText(true), m_text(text) {}
    ValueString(const uint16_t* units, uint32_t count) : Value(KindString), m_bHasText(true), m_text(units, count) {}
    // A string value made in one allocation with its units (as the reader makes them; the
    // reader's values come from its arena).
    static ValueString* create(const uint16_t* units, uint32_t count, ValueArena* arena = nullptr);

    // The text, or null when the value holds none.
    const TavWString* getString() const { return m_bHasText ? &m_text : nullptr; }
    void setString(const TavWString& text) {
      if (&text != &m_text) m_text.releaseBuffer();
      m_text = text;
      m_bHasText = true;
    }
    TavWString* toString() const override;
    TavWString* toJSON() const override;

  private:
    struct InlineTag {};
    explicit ValueString(InlineTag) : Value(KindString), m_bHasText(true), m_text(TavWString::fixedEmpty()) {}

    // The flag first: it takes the room the base leaves after the kind (a value is 8 bytes
    // smaller).
    bool m_bHasText;
    TavWString m_text;
  };

  class ValueObj;
  class ValueArray;

  // Members by key, in key order. Owns its values. Getters unwrap an array of exactly one
  // element to that element (getArray excepted) and give a neutral result for a missing key or
  // another kind.
  class Object : public TavMap<Value*, TavWString> {
  public:
    Object() {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    // Stores value under key and owns it; false (and the value is deleted) when the key exists.
    bool insertValue(const TavWString& key, Value* value);
    // Deletes the member's value and removes it; false when absent.
    bool removeMember(const TavWString& key);
    Value* getValue(const TavWString& key) const;

    Object* getObject(const TavWString& key) const;
    Array* getArray(const TavWString& key) const;
    bool getBool(const TavWString& key) const;
    float getFloat(const TavWString& key) const;
    int32_t getInt(const TavWString& key) const;
    // A new string with the value's plain text (the caller deletes it); null for a missing key.
    TavWString* getString(const TavWString& key) const;

    // A new string with the object's JSON text (the caller deletes it).
    TavWString* toJSON() const;
    // The JSON text as UTF-8 bytes followed by a 0 byte (out's size is the byte count + 1).
    void toJSONUtf8(TavArray<char>& out) const;

  private:
    // The length of the text last written, as the room to start the next one with (a document
    // is mostly written again at about the same size).
    mutable uint32_t m_uTextSizeHint = 0;
  };

  // Elements in order. Owns them. The getters take an index inside the array; an index outside
  // it reports "Out of bounds array access" and gives the neutral result.
  class Array : public TavArray<Value*> {
  public:
    Array() {}
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() override;

    Value* getValue(uint32_t index) const;
    Object* getObject(uint32_t index) const;
    Array* getArray(uint32_t index) const;
    bool getBool(uint32_t index) const;
    float getFloat(uint32_t index) const;
    int32_t getInt(uint32_t index) const;
    TavWString* getString(uint32_t index) const;

    TavWString* toJSON() const;

  private:
    friend class ValueArray;
    // Starts over room for capacity elements that the owner provides (see ValueArray::create).
    Array(Value** local, uint32_t capacity) : TavArray<Value*>(local, capacity) {}
  };

  // An object value (it owns its object, which starts empty).
  class ValueObj : public Value {
  public:
    ValueObj() : Value(KindObject) {}
    Object* getObject() const { return const_cast<Object*>(&m_object); }
    TavWString* toString() const override;
    TavWString* toJSON() const override;

  private:
    Object m_object;
  };

  // An array value (it owns its array, which starts empty).
  class ValueArray : public Value {
  public:
    ValueArray() : Value(KindArray) {}
    // An array value made in one allocation with room for capacity elements (more still fit:
    // the array then moves to storage of its own; the reader's values come from its arena).
    static ValueArray* create(uint32_t capacity, ValueArena* arena = nullptr);

    Array* getArray() const { return const_cast<Array*>(&m_array); }
    TavWString* toString() const override;
    TavWString* toJSON() const override;

  private:
    ValueArray(Value** local, uint32_t capacity) : Value(KindArray), m_array(local, capacity) {}

    Array m_array;
  };

  // A source of characters: nextChar gives a pointer to the next character (one UTF-8
  // sequence) or null at the end. A reader that knows the sequence's byte count stores it in
  // m_uCharLength; otherwise the count its lead byte announces is taken (cut at a 0 byte). One
  // character can be pushed back.
  class Reader {
  public:
    Reader() : m_pLast(nullptr), m_uLastLength(0), m_bPushed(false), m_uCharLength(0) {}
    virtual ~Reader() {}
    virtual const char* nextChar() = 0;

    // The pushed-back character if there is one, else nextChar. length gets its byte count.
    const char* next(size_t& length) {
      if (m_bPushed) {
        m_bPushed = false;
      } else {
        m_uCharLength = 0;
        m_pLast = nextChar();
        m_uLastLength = m_pLast ? (m_uCharLength ? m_uCharLength : characterLength(m_pLast)) : 0;
      }
      length = m_uLastLength;
      return m_pLast;
    }
    // Makes the character last returned by next the next one again.
    void pushBack() { m_bPushed = m_pLast != nullptr; }
    bool hasPushedBack() const { return m_bPushed; }

  private:
    // The byte count of a character whose reader did not give one: the length its lead byte
    // announces, cut at a 0 byte.
    static size_t characterLength(const char* p) {
      size_t n = utf8SequenceLength(p);
      size_t i = 1;
      while (i < n && p[i]) ++i;
      return i;
    }

    const char* m_pLast;
    size_t m_uLastLength;
    bool m_bPushed;

  protected:
    size_t m_uCharLength;
  };

  // Reads a caller's byte buffer of a given length; a 0 byte also ends it. A character never
  // extends past the length: a sequence cut short or malformed is one byte long.
  class StringReader final : public Reader {
  public:
    StringReader(const char* text, size_t length) : m_pText(text), m_uPosition(0), m_uLength(text ? length : 0) {}
    const char* nextChar() override;
    size_t getPosition() const { return m_uPosition; }
    // The bytes not read yet (up to the length; a 0 byte among them still ends the text), and
    // skipping n of them (n at most their count), for readers that scan runs of plain bytes.
    const char* rest(size_t& available) const {
      available = m_uLength - m_uPosition;
      return m_pText + m_uPosition;
    }
    void skip(size_t n) { m_uPosition += n; }

  private:
    const char* m_pText;
    size_t m_uPosition;
    size_t m_uLength;
  };

  JOM();
  ~JOM() override;
  JOM(const JOM&) = delete;
  JOM& operator=(const JOM&) = delete;

  // Deletes the root and parses one object from the reader into it; what follows the object's
  // closing brace is not read. On failure the root is null.
  bool parse(Reader& reader);
  Object* getRoot() const { return m_pRoot; }
  // Replaces the root (owned from now on; null allowed).
  void setRoot(Object* root);

private:
  Object* m_pRoot;
};

// The member nodes of JOM objects are value blocks too: the reader places them in an arena of
// its own, any other insert gives each a block of its own, and either kind goes back as a value
// does.
template <>
struct TavMapNodeMemory<JOM::Value*, TavWString> {
  static void* allocate(size_t bytes) noexcept;
  static void release(void* block) noexcept;
};
