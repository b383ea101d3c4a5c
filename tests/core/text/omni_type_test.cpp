/*
 * Checks OmniType, a value holding nothing, a number, a string or a vector. The toX calls return a
 * converted value, while the convertToX calls also change the kind held.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/text/OmniType.h"
#include "engine/core/text/TavWStringToChar.h"

namespace {
std::string textOf(const TavWString& s) { return TavWStringToChar(s).c_str(); }
}  // namespace

TEST(OmniType, ConversionsOfEachKind) {
  // Vectors convert to a number through their first component. As text, a 2D vector ends in a
  // comma and a 3D one in a semicolon.
  const struct {
    OmniType value;
    int32_t kind;
    int32_t asInt;
    float asFloat;
    const char* asText;
  } cases[] = {
      {OmniType(), 0, 0, 0.0f, ""},
      {OmniType(7), 1, 7, 7.0f, "7"},
      {OmniType(-2.75f), 2, -2, -2.75f, "-2.75"},
      {OmniType("12.5"), 3, 12, 12.5f, "12.5"},
      {OmniType(TavWString("x")), 3, 0, 0.0f, "x"},
      {OmniType(TavVector2D(1.5f, 2.0f)), 4, 1, 1.5f, "1.5,2,"},
      {OmniType(TavVector3D(1.0f, 2.0f, 3.0f)), 5, 1, 1.0f, "1,2,3;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asText);
    EXPECT_EQ(c.value.getKind(), c.kind);
    EXPECT_EQ(c.value.toInt(), c.asInt);
    EXPECT_FLOAT_EQ(c.value.toFloat(), c.asFloat);
    EXPECT_EQ(textOf(c.value.toString()), c.asText);
  }
  EXPECT_EQ(OmniType(3e10f).toInt(), INT32_MAX);  // saturates instead of overflowing
}

TEST(OmniType, ConversionsInPlaceAndCopies) {
  OmniType pair(TavVector2D(1.5f, 2.0f));
  EXPECT_EQ(textOf(pair.convertToString()), "1.5,2,");
  EXPECT_TRUE(pair.isString());
  // The value is a string by now, so the vector is parsed back from "1.5,2,".
  EXPECT_EQ(pair.getVector2(), TavVector2D(1.5f, 2.0f));

  OmniType number("42.9");
  EXPECT_EQ(number.convertToInt(), 42);
  EXPECT_TRUE(number.isInt());
  // Converting to int threw the fraction away, so 42.9 cannot come back.
  EXPECT_FLOAT_EQ(number.convertToFloat(), 42.0f);
  EXPECT_TRUE(number.isFloat());

  OmniType original(5);
  original.addRef();
  OmniType copy(original);
  // The reference count belongs to the object, not its value, so a copy starts at 0.
  EXPECT_EQ(copy.getRefCount(), 0);
  EXPECT_EQ(copy.toInt(), 5);
  original.releaseRef();
}

TEST(OmniType, CStringLivesUntilTheNextCall) {
  OmniType v(TavVector3D(1.0f, 2.0f, 3.0f));
  const char* first = v.getCString();
  EXPECT_STREQ(first, "1,2,3;");
  // Copied because the next call frees the buffer that first points to.
  std::string kept = first;
  const char* second = v.getCString();  // frees the first (AddressSanitizer would see a reuse)
  EXPECT_STREQ(second, kept.c_str());
}
