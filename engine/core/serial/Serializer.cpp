/*
 * Breaks composite values down into floats, integers and class IDs, which end in the primitives a
 * derived serializer implements. The same calls run for writing and for reading, so the order of
 * the statements here is the data layout, and changing it makes stored data unreadable. Failure is
 * one flag that stays set once raised.
 */
#include "engine/core/serial/Serializer.h"

#include <cfloat>
#include <cstdint>

#include "engine/core/containers/SmartPointer.h"
#include "engine/core/math/Matrix2D.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/object/TavObject.h"

Serializer::~Serializer() {}

bool Serializer::beginElement(const char*) { return true; }
void Serializer::endElement() {}
bool Serializer::writeAttribute(const char*, const char*) { return true; }
void Serializer::reservedHook1() {}
void Serializer::reservedHook2() {}

size_t Serializer::bytesRemaining() const { return SIZE_MAX; }

bool Serializer::checkCount(uint32_t count, size_t minBytes) {
  if (m_bFailed) return false;
  const size_t remaining = bytesRemaining();
  // A minimum of zero would divide by zero below.
  if (minBytes == 0) minBytes = 1;
  // Dividing the remaining bytes avoids the overflow that count * minBytes could have. With 10
  // bytes left and minBytes 4, 10 / 4 is 2, so a count of 3 fails.
  if (count <= remaining / minBytes) return true;
  m_bFailed = true;
  logMessage("ERROR: serial count %u exceeds the %zu bytes that remain", count, remaining);
  return false;
}

int32_t Serializer::floatToFixed(float value) {
  if (value == FLT_MAX) return INT32_MAX;
  if (value == FLT_MIN) return INT32_MIN;
  // 1.5 becomes 98304. The range is tested in double before the cast, because casting an
  // out-of-range value to int32_t is undefined.
  const double q = static_cast<double>(value) * 65536.0;
  // Also false for not-a-number, which has no fixed-point form either.
  if (!(q > -2147483649.0 && q < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(q);  // truncates toward zero
}

float Serializer::fixedToFloat(int32_t fixed) {
  // The sentinels must be caught before the division, which would turn them into ordinary numbers
  // near 32768 and -32768.
  if (fixed == INT32_MAX) return FLT_MAX;
  if (fixed == INT32_MIN) return FLT_MIN;
  return static_cast<float>(fixed) / 65536.0f;
}

void Serializer::serializeFloat(float& value) {
  if (isWriting()) {
    int32_t fixed = floatToFixed(value);
    serializeInt32(fixed);
    return;
  }
  // A read that fails (or follows a failure) leaves the caller's value as it was, the way the
  // primitives do.
  if (hasFailed()) return;
  int32_t fixed = 0;
  serializeInt32(fixed);
  if (!hasFailed()) value = fixedToFloat(fixed);
}

void Serializer::serializeObject(TavObject& object) { object.serialize(*this); }

void Serializer::serializeVector2(TavVector2D& v) {
  serializeFloat(v.x);
  serializeFloat(v.y);
}

void Serializer::serializeVector3(TavVector3D& v) {
  serializeFloat(v.x);
  serializeFloat(v.y);
  serializeFloat(v.z);
}

void Serializer::serializeMatrix2D(TavMatrix2D& m) {
  serializeFloat(m.a);
  serializeFloat(m.b);
  serializeFloat(m.c);
  serializeFloat(m.d);
  serializeFloat(m.tx);
  serializeFloat(m.ty);
}

void Serializer::serializeQuaternion(TavQuaternion& q) {
  serializeFloat(q.x);
  serializeFloat(q.y);
  serializeFloat(q.z);
  serializeFloat(q.w);
}

void Serializer::serializeMatrix4(TavMatrix3D& m) {
  for (float& f : m.m) serializeFloat(f);
}

void Serializer::serializeSmartPointer(SmartPointer& field) {
  if (isWriting()) {
    // A null field is written as class ID 0 with no body after it.
    uint32_t classID = field.get() ? field->getClassID() : 0;
    serializeUInt32(classID);
    if (field.get()) field->serialize(*this);
    return;
  }
  uint32_t classID = 0;
  serializeUInt32(classID);
  if (classID == 0 || hasFailed()) return;
  if (field.get()) {
    // The body's layout depends on the class, so an existing object is read in place only if its
    // class matches.
    if (field->getClassID() != classID) {
      TAV_ASSERT_MSG(false, "Object type mismatch");
      // No body length is stored, so the body cannot be skipped and later reads would start at the
      // wrong position.
      setFailed();
      return;
    }
  } else {
    field = FactoryManager::getInstance()->create(classID);
    if (!field.get()) {
      TAV_ASSERT_MSG(false, "Unable to create class from classID");
      setFailed();
      return;
    }
  }
  field->serialize(*this);
}
