/*
 * Pins down the binary form that SerialBuffer and the serializable containers read and write. One
 * serialize call serves both directions, chosen by the buffer's writing flag, so the tests write a
 * value, compare the exact bytes, then read them back through a second buffer. Floats travel as
 * 16.16 fixed point, containers as a 32-bit count followed by their elements, and smart pointers
 * as a class ID followed by the object's body. The remaining tests feed in short buffers,
 * oversized counts and unknown classes, and check what is reported and what state is left.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/containers/SmartPointer.h"
#include "engine/core/math/Matrix2D.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/serial/SerialBuffer.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes obj into a large buffer and returns exactly the bytes written.
template <class T>
Bytes writeBytes(T& obj) {
  std::vector<uint8_t> buffer(4096);
  // The third argument selects writing. Since serialize can also read into the object, obj is
  // taken by non-const reference.
  SerialBuffer out(buffer.data(), buffer.size(), true);
  obj.serialize(out);
  EXPECT_FALSE(out.hasFailed());
  buffer.resize(out.getOffset());
  return buffer;
}

// A class value with a serial form of its own: an int32 and a float.
struct Record : TavObject {
  int32_t id = 0;
  float weight = 0.0f;
  TAV_CLASS_NAME(SerialTestRecord)
  void serialize(Serializer& s) override {
    // The order of these two calls is the record's layout: 4 bytes of id, then 4 bytes of
    // fixed-point weight, the same for writing and reading.
    s.serializeInt32(id);
    s.serializeFloat(weight);
  }
  bool operator==(const Record& o) const { return id == o.id && weight == o.weight; }
};

// Gives the mismatch test a second registered class whose ID differs from Record's.
struct OtherRecord : TavObject {
  TAV_CLASS_NAME(SerialTestOther)
};

}  // namespace

TEST(Serializer, FixedPointFloatTable) {
  // The stored word is the value times 65536 as a signed 32-bit integer: 1.5 gives 98304, or
  // 0x00018000. Values outside the range, infinity and NaN share the word 0x80000000, which reads
  // back as FLT_MIN. FLT_MAX has a word of its own and survives the trip.
  struct Case {
    float in;
    uint32_t fixed;
    float back;
  } cases[] = {
      {1.5f, 0x00018000u, 1.5f},
      {-1.5f, 0xFFFE8000u, -1.5f},
      {0.0f, 0u, 0.0f},
      {40000.0f, 0x80000000u, FLT_MIN},
      {-40000.0f, 0x80000000u, FLT_MIN},
      {FLT_MAX, 0x7FFFFFFFu, FLT_MAX},
      {FLT_MIN, 0x80000000u, FLT_MIN},
      {1e30f, 0x80000000u, FLT_MIN},
      {-std::numeric_limits<float>::infinity(), 0x80000000u, FLT_MIN},
      {std::numeric_limits<float>::quiet_NaN(), 0x80000000u, FLT_MIN},
      {1.0f / 3.0f, 0x00005555u, 21845.0f / 65536.0f},      // remainder dropped toward zero
      {-1.0f / 3.0f, 0xFFFFAAABu, -21845.0f / 65536.0f},    // toward zero, not down
      {32767.5f, 0x7FFF8000u, 32767.5f},                    // inside the range
      {-32767.75f, 0x80004000u, -32767.75f},
  };
  for (const Case& c : cases) {
    uint8_t buffer[4];
    SerialBuffer out(buffer, 4, true);
    float v = c.in;
    out.serializeFloat(v);
    uint32_t word;
    // Taken as a native word, this equals the little-endian stored form on a little-endian host.
    std::memcpy(&word, buffer, 4);
    EXPECT_EQ(word, c.fixed) << c.in;
    SerialBuffer in(buffer, 4, false);
    // A start value that no case expects, so a read that stored nothing would show up.
    float back = 123.0f;
    in.serializeFloat(back);
    // This check allows 4 units in the last place; FLT_MIN and 0 are much further apart than that,
    // so the two cannot be confused.
    EXPECT_FLOAT_EQ(back, c.back) << c.in;
  }
}

TEST(SerialBuffer, LittleEndianPrimitivesAndOffsets) {
  uint8_t buffer[16] = {};
  SerialBuffer out(buffer, sizeof buffer, true);
  uint16_t u16 = 0x1234;
  int8_t i8 = -2;
  uint32_t u32 = 0xA1B2C3D4u;
  int16_t i16 = -3;
  out.serializeUInt16(u16);
  out.serializeInt8(i8);
  out.serializeUInt32(u32);
  out.serializeInt16(i16);
  uint8_t block[3] = {7, 8, 9};
  uint32_t n = 3;
  // The return value is the offset after the block: 2 + 1 + 4 + 2 bytes come before it, and 3 more
  // make 12.
  EXPECT_EQ(out.serializeBytes(n, block), 12u);
  // Values are packed without padding. -2 is FE, -3 is FD FF, and the block follows with no length
  // in front of it.
  const Bytes expected = {0x34, 0x12, 0xFE, 0xD4, 0xC3, 0xB2, 0xA1, 0xFD, 0xFF, 7, 8, 9};
  EXPECT_EQ(Bytes(buffer, buffer + out.getOffset()), expected);

  SerialBuffer in(buffer, sizeof buffer, false);
  uint16_t r16 = 0;
  int8_t r8 = 0;
  uint32_t r32 = 0;
  int16_t ri16 = 0;
  uint8_t rblock[3] = {};
  in.serializeUInt16(r16);
  in.serializeInt8(r8);
  in.serializeUInt32(r32);
  in.serializeInt16(ri16);
  // The stream holds no count for the block, so the reader has to supply n itself.
  in.serializeBytes(n, rblock);
  EXPECT_EQ(r16, 0x1234);
  EXPECT_EQ(r8, -2);
  EXPECT_EQ(r32, 0xA1B2C3D4u);
  EXPECT_EQ(ri16, -3);
  EXPECT_EQ(rblock[2], 9);
  EXPECT_TRUE(in.seek(0));
  EXPECT_EQ(in.getOffset(), 0u);
}

TEST(SerialBuffer, BoundsChecksCopyNothingAndReportTheirTexts) {
  // Each lambda makes one call that cannot fit; text is the assertion it has to raise.
  struct Case {
    const char* text;
    void (*run)(SerialBuffer&);
  } cases[] = {
      {"Assertion Failed: m_iOffset + sizeof(guint32) <= m_iSize", [](SerialBuffer& b) { uint32_t v = 1; b.serializeUInt32(v); }},
      {"Assertion Failed: m_iOffset + sizeof(gint32) <= m_iSize", [](SerialBuffer& b) { int32_t v = 1; b.serializeInt32(v); }},
      {"Assertion Failed: m_iOffset + sizeof(guint16) <= m_iSize", [](SerialBuffer& b) { uint16_t v = 1; b.serializeUInt16(v); }},
      {"Assertion Failed: m_iOffset + sizeof(gint16) <= m_iSize", [](SerialBuffer& b) { int16_t v = 1; b.serializeInt16(v); }},
      {"Assertion Failed: m_iOffset + sizeof(guint8) <= m_iSize", [](SerialBuffer& b) { uint8_t v = 1; b.serializeUInt8(v); }},
      {"Assertion Failed: m_iOffset + sizeof(gint8) <= m_iSize", [](SerialBuffer& b) { int8_t v = 1; b.serializeInt8(v); }},
      {"Assertion Failed: m_iOffset + iNum <= m_iSize", [](SerialBuffer& b) { uint8_t d[2] = {1, 1}; uint32_t n = 2; b.serializeBytes(n, d); }},
      // A length that would wrap an "offset + n" sum must still be refused.
      {"Assertion Failed: m_iOffset + iNum <= m_iSize", [](SerialBuffer& b) { uint8_t d[1] = {1}; uint32_t n = 0xFFFFFFFFu; b.serializeBytes(n, d); }},
      {"Assertion Failed: iOfs <= m_iSize", [](SerialBuffer& b) { b.seek(5); }},
  };
  for (const Case& c : cases) {
    // Four guard bytes beyond a buffer of size 4.
    uint8_t memory[8] = {0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
    SerialBuffer buffer(memory, 4, true);
    // One byte short of room for the value (a 1-byte value: at the end), or at 0 for seek.
    const bool oneByte = std::strstr(c.text, "int8)") != nullptr;
    // The start offset is picked from the message. "int8)" occurs in the two one-byte texts, which
    // start at 4; the others start at 3, where 2 bytes would end at 5 and 4 bytes at 7. The seek
    // case is left at 0, and "iOfs" does not match the "m_iOffset" of the other texts. For the
    // huge length, 3 + 0xFFFFFFFF is 2 in 32 bits, which would pass a simple sum check.
    if (!std::strstr(c.text, "iOfs")) buffer.seek(oneByte ? 4 : 3);
    // Created after the positioning seek, so the count of 1 below belongs to the call under test.
    AssertCapture capture;
    c.run(buffer);
    EXPECT_EQ(capture.count(), 1u) << c.text;
    EXPECT_TRUE(capture.saw(c.text)) << c.text << " / saw: " << capture.last();
    // The guard bytes must still be 0xEE, so the refused write did not reach past the stated size.
    EXPECT_EQ(Bytes(memory + 4, memory + 8), Bytes(4, 0xEE)) << c.text;
    EXPECT_LE(buffer.getOffset(), 4u);
  }
  // A float read past the end leaves the variable as it was.
  {
    uint8_t two[2] = {0, 0};
    SerialBuffer in(two, 2, false);
    float f = 2.5f;
    AssertCapture capture;
    in.serializeFloat(f);
    // The text names gint32 because a float is read as its 32-bit fixed-point word.
    EXPECT_TRUE(capture.saw("Assertion Failed: m_iOffset + sizeof(gint32) <= m_iSize"));
    EXPECT_EQ(f, 2.5f);
  }
  // A buffer of 4 bytes takes one 32-bit value and refuses the second.
  uint8_t four[4];
  SerialBuffer b(four, 4, true);
  uint32_t v = 5;
  AssertCapture capture;
  b.serializeUInt32(v);
  // An exact fit is allowed, since 0 + 4 equals the size; the second value would end at 8.
  EXPECT_FALSE(capture.any());
  b.serializeUInt32(v);
  EXPECT_TRUE(capture.saw("Assertion Failed: m_iOffset + sizeof(guint32) <= m_iSize"));
}

TEST(SerialBuffer, NetworkBuffersAre1024Bytes) {
  SerialNetworkInput in;
  SerialNetworkOutput out;
  EXPECT_EQ(in.getSize(), 1024u);
  EXPECT_FALSE(in.isWriting());
  EXPECT_EQ(out.getSize(), 1024u);
  EXPECT_TRUE(out.isWriting());
  // The output serializer writes straight into the array it exposes, so the bytes can be taken
  // from there without a copy.
  EXPECT_EQ(out.getBuffer(), out.getArray().data());
}

// Byte-exact serial forms of the containers, and round trips back into equal containers.
TEST(SerialForms, ContainersAreByteExactAndRoundTrip) {
  TavSerializableArray<uint16_t> units;
  for (uint16_t u : {1, 2, 0xABCD}) units.add(u);
  // Three units make 4 + 3 * 2 bytes; the elements are packed at their own width.
  EXPECT_EQ(writeBytes(units), (Bytes{3, 0, 0, 0, 1, 0, 2, 0, 0xCD, 0xAB}));

  GInt32Array ints;
  ints.add(-1);
  ints.add(2);
  EXPECT_EQ(writeBytes(ints), (Bytes{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));

  TavSerializableArray<uint8_t> bytes;
  bytes.add(9);
  bytes.add(8);
  EXPECT_EQ(writeBytes(bytes), (Bytes{2, 0, 0, 0, 9, 8}));
  GInt32Array none;
  EXPECT_EQ(writeBytes(none), (Bytes{0, 0, 0, 0}));

  TavSerializableArray<Record> records;
  Record r;
  r.id = 7;
  r.weight = 0.5f;
  records.add(r);
  // The array holds its own copy, so changing r here leaves the first element at 7 and 0.5.
  r.id = -1;
  r.weight = -2.0f;
  records.add(r);
  const Bytes recordBytes = writeBytes(records);
  // In fixed point 0.5 is 0x00008000, stored as 00 80 00 00, and -2.0 is 0xFFFE0000, stored as 00
  // 00 FE FF. The total is 4 + 2 * 8 bytes.
  EXPECT_EQ(recordBytes, (Bytes{2, 0, 0, 0, 7, 0, 0, 0, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFE, 0xFF}));

  // Read each form back into a non-empty container and compare.
  auto readInto = [](const Bytes& data, TavObject& target) {
    Bytes copy = data;
    SerialBuffer in(copy.data(), copy.size(), false);
    target.serialize(in);
    // The form must be consumed to its last byte; stopping early would put whatever follows it in
    // a stream out of step.
    EXPECT_EQ(in.getOffset(), copy.size());
    EXPECT_FALSE(in.hasFailed());
  };
  TavSerializableArray<Record> records2;
  // Three elements go in before a form holding two is read, so the size of 2 below shows that
  // reading replaces the contents and does not append.
  records2.add(Record());
  records2.add(Record());
  records2.add(Record());
  readInto(recordBytes, records2);
  ASSERT_EQ(records2.size(), 2u);
  EXPECT_TRUE(records2[0] == records[0]);
  EXPECT_TRUE(records2[1] == records[1]);
  GInt32Array ints2;
  readInto(writeBytes(ints), ints2);
  ASSERT_EQ(ints2.size(), 2u);
  EXPECT_EQ(ints2[0], -1);
  TavSerializableArray<uint16_t> units2;
  readInto(writeBytes(units), units2);
  ASSERT_EQ(units2.size(), 3u);
  EXPECT_EQ(units2[2], 0xABCD);
}

// Counts read from data are checked against the bytes that remain before anything is
// allocated: a hostile count fails cleanly (an empty container, the serializer marked failed,
// one log line) instead of allocating gigabytes.
TEST(SerialForms, HostileCountsFailCleanly) {
  // The tests work through TavObject pointers, so make and size must name the same concrete type
  // in a row; size casts back without a check.
  struct Case {
    const char* name;
    // Count against bytes left: the "one unit short" row needs 6 and has 5, and the first block
    // row needs 8 and has 7. In the wrapping row 0x40000001 * 4 is 0x100000004, which is 4 in 32
    // bits and would match the 4 bytes present, so the check has to hold for the full product.
    Bytes data;
    TavObject* (*make)();
    uint32_t (*size)(TavObject*);
  } cases[] = {
      {"u16 array, huge count", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 2, 0},
       [] { return static_cast<TavObject*>(new TavSerializableArray<uint16_t>()); },
       [](TavObject* o) { return static_cast<TavSerializableArray<uint16_t>*>(o)->size(); }},
      {"u16 array, one unit short", {3, 0, 0, 0, 1, 0, 2, 0, 3},
       [] { return static_cast<TavObject*>(new TavSerializableArray<uint16_t>()); },
       [](TavObject* o) { return static_cast<TavSerializableArray<uint16_t>*>(o)->size(); }},
      {"block form, count times 4 past the end", {2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7},
       [] { return static_cast<TavObject*>(new GInt32Array()); },
       [](TavObject* o) { return static_cast<GInt32Array*>(o)->size(); }},
      {"block form, count whose byte size wraps 32 bits", {0x01, 0x00, 0x00, 0x40, 1, 2, 3, 4},
       [] { return static_cast<TavObject*>(new GInt32Array()); },
       [](TavObject* o) { return static_cast<GInt32Array*>(o)->size(); }},
      {"byte array", {0x00, 0x00, 0x00, 0x80, 1},
       [] { return static_cast<TavObject*>(new TavSerializableArray<uint8_t>()); },
       [](TavObject* o) { return static_cast<TavSerializableArray<uint8_t>*>(o)->size(); }},
      {"smart array", {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0},
       [] { return static_cast<TavObject*>(new SmartArray()); },
       [](TavObject* o) { return static_cast<SmartArray*>(o)->size(); }},
      {"map", {0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0},
       [] { return static_cast<TavObject*>(new TavSerializableMap<uint32_t, uint32_t>()); },
       [](TavObject* o) { return static_cast<TavSerializableMap<uint32_t, uint32_t>*>(o)->count(); }},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, so a message from an earlier row cannot satisfy this one.
    LogCapture log;
    Bytes data = c.data;
    SerialBuffer in(data.data(), data.size(), false);
    TavObject* target = c.make();
    target->serialize(in);
    EXPECT_TRUE(in.hasFailed()) << c.name;
    EXPECT_EQ(c.size(target), 0u) << c.name;
    EXPECT_TRUE(log.contains("ERROR: serial count")) << c.name;
    delete target;
  }
  // A count that the remaining bytes can back is accepted.
  Bytes ok = {2, 0, 0, 0, 1, 0, 2, 0};
  SerialBuffer in(ok.data(), ok.size(), false);
  TavSerializableArray<uint16_t> units;
  units.serialize(in);
  // Two units need 4 bytes and exactly 4 remain, so the limit itself is accepted.
  EXPECT_FALSE(in.hasFailed());
  EXPECT_EQ(units.size(), 2u);
}

TEST(SerialForms, CompositeMathForms) {
  TavMatrix2D m(1.0f, 2.0f, -0.5f, 4.0f, 100.0f, -7.25f);
  // Six fixed-point floats of 4 bytes each, with no header.
  uint8_t buffer[24];
  SerialBuffer out(buffer, sizeof buffer, true);
  out.serializeMatrix2D(m);
  EXPECT_EQ(out.getOffset(), 24u);
  int32_t third;
  std::memcpy(&third, buffer + 8, 4);
  EXPECT_EQ(third, -32768);  // c = -0.5 in memory order
  SerialBuffer in(buffer, sizeof buffer, false);
  TavMatrix2D back;
  in.serializeMatrix2D(back);
  // Exact comparison works because these values are whole multiples of 1/65536 and lose nothing in
  // fixed point.
  EXPECT_EQ(back.tx, 100.0f);
  EXPECT_EQ(back.ty, -7.25f);
  EXPECT_EQ(back.c, -0.5f);
}

// Reading a smart pointer looks up a factory by the class ID in the data, so both record classes
// are registered before each test and removed after it, leaving no registration behind for the
// next one.
class SmartPointerSerial : public ::testing::Test {
protected:
  void SetUp() override {
    // The pointer is not kept: constructing the instance is what registers it, and the class ID is
    // what removes it again.
    new ClassFactoryInstance<Record>(Record::staticClassID());
    new ClassFactoryInstance<OtherRecord>(OtherRecord::staticClassID());
  }
  void TearDown() override {
    unregisterClassFactory(Record::staticClassID());
    unregisterClassFactory(OtherRecord::staticClassID());
  }
};

TEST_F(SmartPointerSerial, NullFieldIsFourZeroBytes) {
  // Filled with ones so that written zeros stand out, and so that byte 4 shows nothing was written
  // after the ID.
  uint8_t buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  SmartPointer field;
  SerialBuffer out(buffer, sizeof buffer, true);
  out.serializeSmartPointer(field);
  EXPECT_EQ(out.getOffset(), 4u);
  EXPECT_EQ(Bytes(buffer, buffer + 5), (Bytes{0, 0, 0, 0, 1}));
  SerialBuffer in(buffer, sizeof buffer, false);
  in.serializeSmartPointer(field);
  EXPECT_TRUE(field.isNull());
  // A zero ID means null and has no body, so the reader stops after 4 bytes.
  EXPECT_EQ(in.getOffset(), 4u);
}

TEST_F(SmartPointerSerial, ObjectsAreRecreatedThroughTheFactory) {
  Record* original = new Record();
  original->id = 42;
  original->weight = 2.25f;
  SmartPointer field(original);
  uint8_t buffer[32];
  SerialBuffer out(buffer, sizeof buffer, true);
  out.serializeSmartPointer(field);
  // 4 bytes of class ID plus Record's 8 bytes; the ID is the hash of the class name, as checked
  // below.
  EXPECT_EQ(out.getOffset(), 12u);
  uint32_t id;
  std::memcpy(&id, buffer, 4);
  EXPECT_EQ(id, hashString("SerialTestRecord"));

  SmartPointer fresh;
  SerialBuffer in(buffer, sizeof buffer, false);
  in.serializeSmartPointer(fresh);
  ASSERT_FALSE(fresh.isNull());
  EXPECT_NE(fresh.get(), original);
  // The field is the sole holder of the new object, so creating it through the factory leaves no
  // extra reference behind.
  EXPECT_EQ(fresh->getRefCount(), 1);
  EXPECT_EQ(fresh.getAs<Record>()->id, 42);
  EXPECT_EQ(fresh.getAs<Record>()->weight, 2.25f);

  // A field that already holds an object of the class is read into that same object.
  Record* existing = new Record();
  SmartPointer held(existing);
  SerialBuffer again(buffer, sizeof buffer, false);
  again.serializeSmartPointer(held);
  // The address stays the same, so other holders of that object would see the values just read.
  EXPECT_EQ(held.get(), existing);
  EXPECT_EQ(existing->id, 42);

  // A map of holders round-trips through the same form.
  TavSerializableMap<SmartPointer, uint32_t> statics;
  // The value comes first and the key second, in the same order as the template arguments; find
  // takes the key.
  statics.insert(field, 5);
  uint8_t mapBuffer[64];
  SerialBuffer mapOut(mapBuffer, sizeof mapBuffer, true);
  statics.serialize(mapOut);
  // The count, the key, and the object with its class ID.
  EXPECT_EQ(mapOut.getOffset(), 4u + 4u + 12u);
  TavSerializableMap<SmartPointer, uint32_t> read;
  // Bounded by the bytes written, so reading past the map's form would fail instead of picking up
  // leftover buffer contents.
  SerialBuffer mapIn(mapBuffer, mapOut.getOffset(), false);
  read.serialize(mapIn);
  ASSERT_EQ(read.count(), 1u);
  EXPECT_EQ(read.find(5)->value.getAs<Record>()->id, 42);

  TavSerializableMap<SmartPointer, uint32_t> empty;
  uint8_t four[4] = {9, 9, 9, 9};
  SerialBuffer emptyOut(four, 4, true);
  empty.serialize(emptyOut);
  // An empty map is just a zero count, here written over the nines.
  EXPECT_EQ(Bytes(four, four + 4), Bytes(4, 0));
}

TEST_F(SmartPointerSerial, UnknownClassAndMismatchReport) {
  uint8_t buffer[8];
  uint32_t unknown = hashString("NoSuchClassAnywhere");
  std::memcpy(buffer, &unknown, 4);
  {
    AssertCapture capture;
    SmartPointer field;
    SerialBuffer in(buffer, sizeof buffer, false);
    in.serializeSmartPointer(field);
    EXPECT_TRUE(capture.saw("Unable to create class from classID"));
    // With no factory for the ID there is nothing to create, so the field remains null.
    EXPECT_TRUE(field.isNull());
  }
  {
    uint32_t recordId = Record::staticClassID();
    std::memcpy(buffer, &recordId, 4);
    AssertCapture capture;
    SmartPointer field(new OtherRecord());
    TavObject* before = field.get();
    SerialBuffer in(buffer, sizeof buffer, false);
    in.serializeSmartPointer(field);
    EXPECT_TRUE(capture.saw("Object type mismatch"));
    // On a mismatch the field keeps its old object; it is neither replaced nor filled with another
    // class's data.
    EXPECT_EQ(field.get(), before);
    EXPECT_EQ(in.getOffset(), 4u);  // the body was not read
  }
}

// A read that fails after the count was accepted reports the failure and keeps nothing
// half-read: data that ends inside an element, and an array whose buffer cannot grow.
TEST(SerialForms, FailedReadsLeaveNoPartialElements) {
  {
    // Two records announced, one and a quarter present.
    Bytes data = {2, 0, 0, 0, 7, 0, 0, 0, 0, 0x80, 0, 0, 0xFF};
    SerialBuffer in(data.data(), data.size(), false);
    TavSerializableArray<Record> records;
    records.add(Record());
    AssertCapture capture;
    records.serialize(in);
    // This assertion comes from the second record's id, which needs 4 bytes and finds 1, so the
    // count itself had passed.
    EXPECT_TRUE(capture.saw("Assertion Failed: m_iOffset + sizeof(gint32) <= m_iSize"));
    EXPECT_TRUE(in.hasFailed());
    // The first record was complete, yet it is dropped too, along with the element added before
    // the read.
    EXPECT_EQ(records.size(), 0u);
  }
  {
    // Three units into an external buffer of room 2.
    Bytes data = {3, 0, 0, 0, 1, 0, 2, 0, 3, 0};
    uint16_t storage[2] = {0, 0};
    TavSerializableArray<uint16_t> units;
    // Room for 2 elements, with 0 in use. The array cannot move to a larger block, so a count of 3
    // cannot be met.
    units.setExternalBuffer(storage, 2, 0);
    SerialBuffer in(data.data(), data.size(), false);
    AssertCapture capture;
    units.serialize(in);
    EXPECT_EQ(capture.count(), 1u);
    EXPECT_TRUE(in.hasFailed());
    EXPECT_EQ(units.size(), 0u);
    // Still zero: the missing room was noticed before the first unit was stored.
    EXPECT_EQ(storage[0], 0);
  }
  {
    uint8_t storage[2] = {0, 0};
    Bytes data = {3, 0, 0, 0, 1, 2, 3};
    TavSerializableArray<uint8_t> bytes;
    bytes.setExternalBuffer(storage, 2, 0);
    SerialBuffer in(data.data(), data.size(), false);
    AssertCapture capture;
    bytes.serialize(in);
    EXPECT_TRUE(in.hasFailed());
    EXPECT_EQ(bytes.size(), 0u);
    EXPECT_EQ(in.getOffset(), 4u);  // the block was not read
  }
}
