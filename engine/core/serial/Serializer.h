#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

class TavObject;
class SmartPointer;
class TavWString;
class TavVector2D;
class TavVector3D;
class TavMatrix2D;
class TavQuaternion;
class TavMatrix3D;

// The two-way serializer: an object describes its persistent fields once in serialize(), and
// the same code writes them or reads them back depending on the serializer's direction. Every
// primitive takes a reference to the caller's variable: written from it, or read into it.
class Serializer {
public:
  Serializer() : m_bFailed(false) {}
  virtual ~Serializer();

  virtual bool isWriting() const = 0;
  // A block of length bytes; returns the position after the block.
  virtual size_t serializeBytes(uint32_t& length, void* data) = 0;
  // A float as signed 16.16 fixed point through serializeInt32 (FLT_MAX and FLT_MIN travel as
  // the two sentinels 0x7FFFFFFF and 0x80000000).
  virtual void serializeFloat(float& value);
  virtual void serializeUInt32(uint32_t& value) = 0;
  virtual void serializeInt32(int32_t& value) = 0;
  virtual void serializeUInt16(uint16_t& value) = 0;
  virtual void serializeInt16(int16_t& value) = 0;
  virtual void serializeUInt8(uint8_t& value) = 0;
  virtual void serializeInt8(int8_t& value) = 0;
  // Naming hooks for grouped data; the buffer serializers accept and ignore them.
  virtual bool beginElement(const char* name);
  virtual void endElement();
  virtual bool writeAttribute(const char* name, const char* value);
  virtual void reservedHook1();
  virtual void reservedHook2();

  // How many bytes a reader can still deliver; SIZE_MAX when the serializer cannot tell.
  virtual size_t bytesRemaining() const;

  // Composite forms.
  void serializeObject(TavObject& object);
  void serializeVector2(TavVector2D& vector);
  void serializeVector3(TavVector3D& vector);
  void serializeMatrix2D(TavMatrix2D& matrix);
  void serializeQuaternion(TavQuaternion& quaternion);
  void serializeMatrix4(TavMatrix3D& matrix);
  // Class ID then body; on reading a null field the object is created through the class factory.
  void serializeSmartPointer(SmartPointer& field);

  // Reading outside data: true when count elements of at least minBytes each can still be
  // delivered. Otherwise the serializer is marked failed, one line is logged and false is
  // returned, so no allocation is ever sized by a count the data cannot back.
  bool checkCount(uint32_t count, size_t minBytes);
  bool hasFailed() const { return m_bFailed; }
  void setFailed() { m_bFailed = true; }

  // The 16.16 conversions used by serializeFloat.
  static int32_t floatToFixed(float value);
  static float fixedToFloat(int32_t fixed);

private:
  bool m_bFailed;
};

// The least number of bytes one element of a type takes in serial form; used to check counts
// read from data before anything is allocated. Class values take at least one byte.
template <class T, class Enable = void>
struct SerialTraits {
  static constexpr size_t minBytes = 1;
};
template <class T>
struct SerialTraits<T, typename std::enable_if<std::is_arithmetic<T>::value>::type> {
  static constexpr size_t minBytes = sizeof(T) < 4 ? sizeof(T) : 4;
};
template <>
struct SerialTraits<SmartPointer> {
  static constexpr size_t minBytes = 4;  // the class ID
};
template <>
struct SerialTraits<TavWString> {
  static constexpr size_t minBytes = 4;  // the unit count
};
template <>
struct SerialTraits<TavVector3D> {
  static constexpr size_t minBytes = 12;  // three floats
};

// One element of a container through the serializer operation of its type.
inline void serializeElement(Serializer& s, uint8_t& v) { s.serializeUInt8(v); }
inline void serializeElement(Serializer& s, int8_t& v) { s.serializeInt8(v); }
inline void serializeElement(Serializer& s, uint16_t& v) { s.serializeUInt16(v); }
inline void serializeElement(Serializer& s, int16_t& v) { s.serializeInt16(v); }
// A value stored as the integer type Wire: converted to it, serialised, and converted back.
template <class Wire, class T>
inline void serializeElementAs(Serializer& s, T& v) {
  Wire t = static_cast<Wire>(v);
  serializeElement(s, t);
  v = static_cast<T>(t);
}
inline void serializeElement(Serializer& s, char& v) { serializeElementAs<int8_t>(s, v); }
inline void serializeElement(Serializer& s, bool& v) { serializeElementAs<uint8_t>(s, v); }
inline void serializeElement(Serializer& s, char16_t& v) { serializeElementAs<uint16_t>(s, v); }
inline void serializeElement(Serializer& s, uint32_t& v) { s.serializeUInt32(v); }
inline void serializeElement(Serializer& s, int32_t& v) { s.serializeInt32(v); }
inline void serializeElement(Serializer& s, float& v) { s.serializeFloat(v); }
inline void serializeElement(Serializer& s, SmartPointer& v) { s.serializeSmartPointer(v); }
inline void serializeElement(Serializer& s, TavVector3D& v) { s.serializeVector3(v); }
// Class values serialise themselves.
template <class T>
inline typename std::enable_if<std::is_class<T>::value>::type serializeElement(Serializer& s, T& v) {
  v.serialize(s);
}
