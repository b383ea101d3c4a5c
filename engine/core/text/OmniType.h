#pragma once
#include <cstdint>

#include "engine/core/math/Vector2D.h"
#include "engine/core/math/Vector3D.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"

class TavWStringToChar;

// A variant value: nothing, an integer, a float, a string, two floats or three floats, with
// conversions between them. Used for design constants and attribute values.
class OmniType : public TavObject {
public:
  enum Kind : int32_t { KindNone = 0, KindInt = 1, KindFloat = 2, KindString = 3, KindVector2 = 4, KindVector3 = 5 };

  OmniType();
  OmniType(int32_t value);
  OmniType(float value);
  OmniType(const char* utf8);
  OmniType(const TavWString& value);
  OmniType(const TavVector2D& value);
  OmniType(const TavVector3D& value);
  // A fresh object (reference count 0) with every value copied and no cached C string.
  OmniType(const OmniType& other);
  OmniType& operator=(const OmniType& other);
  ~OmniType() override;

  int32_t getKind() const { return m_iKind; }
  bool isInt() const { return m_iKind == KindInt; }
  bool isFloat() const { return m_iKind == KindFloat; }
  bool isString() const { return m_iKind == KindString; }
  bool isVector2() const { return m_iKind == KindVector2; }
  bool isVector3() const { return m_iKind == KindVector3; }

  // Conversions; the value is not changed.
  int32_t toInt() const;
  float toFloat() const;
  // Integers as decimal text, floats with 2 decimals, pairs "x,y," and triples "x,y,z;".
  TavWString toString() const;
  // The UTF-8 form of toString, valid until the next call or the object's end.
  const char* getCString();
  TavVector2D& getVector2() { return m_vPair; }
  const TavVector2D& getVector2() const { return m_vPair; }
  TavVector3D& getVector3() { return m_vTriple; }
  const TavVector3D& getVector3() const { return m_vTriple; }

  // Conversions in place.
  int32_t& convertToInt();
  float& convertToFloat();
  TavWString& convertToString();

private:
  int32_t m_iKind;
  int32_t m_iValue;
  float m_fValue;
  TavWString m_sValue;
  TavWStringToChar* m_pCString;
  TavVector2D m_vPair;
  TavVector3D m_vTriple;
};
