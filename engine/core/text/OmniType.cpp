/*
 * Holds one value under a kind tag and converts it on request. m_iKind decides which value member
 * counts; the others may hold leftovers of an earlier kind. The const conversions switch on that
 * tag, while the in-place ones call them, store the result in the matching member and then change
 * the tag.
 */
#include "engine/core/text/OmniType.h"

#include "engine/core/text/TavWStringToChar.h"

namespace {

// Float to integer toward zero, saturating instead of overflowing.
int32_t truncateToInt(float v) {
  // Not-a-number is the only value unequal to itself. It would fail both range tests below and
  // reach the cast, where the result is undefined.
  if (!(v == v)) return 0;
  // The bound is 2^31, which a float holds exactly; INT32_MAX has no exact float form.
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

OmniType::OmniType() : m_iKind(KindNone), m_iValue(0), m_fValue(0.0f), m_pCString(nullptr) {}
OmniType::OmniType(int32_t value) : m_iKind(KindInt), m_iValue(value), m_fValue(0.0f), m_pCString(nullptr) {}
OmniType::OmniType(float value) : m_iKind(KindFloat), m_iValue(0), m_fValue(value), m_pCString(nullptr) {}
OmniType::OmniType(const char* utf8)
    : m_iKind(KindString), m_iValue(0), m_fValue(0.0f), m_sValue(utf8), m_pCString(nullptr) {}
OmniType::OmniType(const TavWString& value)
    : m_iKind(KindString), m_iValue(0), m_fValue(0.0f), m_sValue(value), m_pCString(nullptr) {}
OmniType::OmniType(const TavVector2D& value)
    : m_iKind(KindVector2), m_iValue(0), m_fValue(0.0f), m_pCString(nullptr), m_vPair(value) {}
OmniType::OmniType(const TavVector3D& value)
    : m_iKind(KindVector3), m_iValue(0), m_fValue(0.0f), m_pCString(nullptr), m_vTriple(value) {}

// Each object deletes its own cached C string, so sharing the pointer would free it twice.
OmniType::OmniType(const OmniType& other)
    : TavObject(),
      m_iKind(other.m_iKind),
      m_iValue(other.m_iValue),
      m_fValue(other.m_fValue),
      m_sValue(other.m_sValue),
      m_pCString(nullptr),
      m_vPair(other.m_vPair),
      m_vTriple(other.m_vTriple) {}

OmniType& OmniType::operator=(const OmniType& other) {
  if (this == &other) return *this;
  m_iKind = other.m_iKind;
  m_iValue = other.m_iValue;
  m_fValue = other.m_fValue;
  m_sValue = other.m_sValue;
  m_vPair = other.m_vPair;
  m_vTriple = other.m_vTriple;
  // The cached C string stays valid until the next getCString, as promised.
  return *this;
}

OmniType::~OmniType() { delete m_pCString; }

// Vectors convert through x alone. The string "12.7" gives 12, as the float does, because parsing
// stops at the point.
int32_t OmniType::toInt() const {
  switch (m_iKind) {
    case KindInt: return m_iValue;
    case KindFloat: return truncateToInt(m_fValue);
    case KindString: return m_sValue.toInt();
    case KindVector2: return truncateToInt(m_vPair.x);
    case KindVector3: return truncateToInt(m_vTriple.x);
    default: return 0;
  }
}

float OmniType::toFloat() const {
  switch (m_iKind) {
    case KindInt: return static_cast<float>(m_iValue);
    case KindFloat: return m_fValue;
    case KindString: return m_sValue.toFloat();
    case KindVector2: return m_vPair.x;
    case KindVector3: return m_vTriple.x;
    default: return 0.0f;
  }
}

// fromFloat drops trailing zeros, so the pair 1.5 and 2 gives "1.5,2,".
TavWString OmniType::toString() const {
  switch (m_iKind) {
    case KindInt: return TavWString::fromInt(m_iValue);
    case KindFloat: return TavWString::fromFloat(m_fValue, 2);
    case KindVector2: {
      TavWString s = TavWString::fromFloat(m_vPair.x, 2);
      s += ",";
      s += TavWString::fromFloat(m_vPair.y, 2);
      s += ",";
      return s;
    }
    case KindVector3: {
      TavWString s = TavWString::fromFloat(m_vTriple.x, 2);
      s += ",";
      s += TavWString::fromFloat(m_vTriple.y, 2);
      s += ",";
      s += TavWString::fromFloat(m_vTriple.z, 2);
      s += ";";
      return s;
    }
    default: return m_sValue;
  }
}

const char* OmniType::getCString() {
  // The old text is released even if the value has not changed, so a pointer from an earlier call
  // must not be kept.
  delete m_pCString;
  m_pCString = new TavWStringToChar(toString());
  return m_pCString->c_str();
}

int32_t& OmniType::convertToInt() {
  // toInt switches on the old kind, so it has to run before m_iKind changes.
  m_iValue = toInt();
  m_iKind = KindInt;
  return m_iValue;
}

float& OmniType::convertToFloat() {
  m_fValue = toFloat();
  m_iKind = KindFloat;
  return m_fValue;
}

TavWString& OmniType::convertToString() {
  // For these two kinds toString would just return m_sValue, so it already holds the result.
  if (m_iKind != KindNone && m_iKind != KindString) m_sValue = toString();
  m_iKind = KindString;
  return m_sValue;
}
