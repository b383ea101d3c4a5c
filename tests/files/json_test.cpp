#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/core/text/Utf.h"
#include "engine/files/JOM.h"
#include "engine/files/JSONResource.h"
#include "fuzz/JsonByteReader.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/LogCapture.h"

namespace {

std::string jsonText(const TavWString& s) { return TavWStringToChar(s).c_str(); }

// Parses text (exactly its bytes, no terminator) into doc; answers the parse result.
bool parseText(JOM& doc, const std::string& text) {
  std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
  std::memcpy(exact.get(), text.data(), text.size());
  JOM::StringReader reader(exact.get(), text.size());
  return doc.parse(reader);
}

std::string writeText(const JOM& doc) {
  std::unique_ptr<TavWString> json(doc.getRoot()->toJSON());
  return jsonText(*json);
}

std::string writeUtf8(const JOM& doc) {
  TavArray<char> out;
  doc.getRoot()->toJSONUtf8(out);
  return std::string(out.data(), out.size() - 1);
}

// Reads and writes back; "" for a failed parse.
std::string roundTrip(const std::string& text) {
  JOM doc;
  if (!parseText(doc, text)) return "<fail>";
  return writeText(doc);
}

}  // namespace

TEST(Json, ReaderLeniencyAndStrictness) {
  const struct {
    const char* text;
    const char* written;  // "<fail>" for a failed parse
  } cases[] = {
      {"{}", "{}"},
      {" { \"b\" : 1 , \"a\" : [ true , false , null ] } trailing", "{\"a\":[true,false,null],\"b\":1}"},
      {"// line\n{/* block */\"a\"/**/:/*x*/1// end\n}// after\n", "{\"a\":1}"},
      {"{\"a\":[1,2,]}", "{\"a\":[1,2]}"},            // comma before "]"
      {"{\"a\":[,1]}", "{\"a\":[1]}"},                // comma before the first element
      {"{\"a\":[1,,2]}", "{\"a\":[1,0,2]}"},          // two commas read a 0 between them
      {"{\"a\":1,}", "<fail>"},                       // comma before "}"
      {"[1,2]", "<fail>"},                            // the document must be an object
      {"42", "<fail>"},
      {"", "<fail>"},
      {"{\"a\":1", "<fail>"},
      {"{\"a\" 1}", "<fail>"},
      {"{\"a\":nope}", "<fail>"},
      {"{\"a\":1 \"b\":2}", "<fail>"},
      {"{\"a\":1}{\"b\":2}", "{\"a\":1}"},            // what follows the root is not read
      {"{\"a\":1,\"a\":2}", "{\"a\":1}"},             // a repeated key keeps its first value
      {"\xEF\xBB\xBF{\"\xC3\xA9\":\"\xE2\x82\xAC\"}", "{\"\xC3\xA9\":\"\xE2\x82\xAC\"}"},  // BOM skipped
      {"{\"a\":\"x\\q\"}", "{\"a\":\"x\"}"},          // an unknown escape is dropped
      {"{\"a\":\"\\uZZ\"}", "<fail>"},
      {"{\"a\":/x1}", "<fail>"},
      {"{\"a\":1e400,\"b\":-1e400,\"c\":1e-400}", "{\"a\":null,\"b\":null,\"c\":0}"},
      {"{\"a\":+5,\"b\":-.5,\"c\":1e3,\"d\":-}", "{\"a\":5,\"b\":-0.5,\"c\":1000,\"d\":0}"},
  };
  for (const auto& c : cases) EXPECT_EQ(roundTrip(c.text), c.written) << c.text;
  JOM doc;
  EXPECT_FALSE(parseText(doc, "[]"));
  EXPECT_EQ(doc.getRoot(), nullptr);
}

TEST(Json, NumbersReadBackToTheSameValue) {
  std::mt19937_64 rng(11);
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 1234567.0, 0.1, 1.0 / 3.0, 1e-300, 1e300,
                                9007199254740993.0, 4.9e-324, 123456789012345678.0, -2.5e-8};
  for (int i = 0; i < 2000; ++i) {
    uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    values.push_back(static_cast<double>(static_cast<int64_t>(rng() >> (rng() % 64))));
  }
  for (double v : values) {
    JOM doc;
    doc.getRoot()->insertValue("v", new JOM::ValueNum(v));
    std::string text = writeText(doc);
    JOM back;
    ASSERT_TRUE(parseText(back, text)) << text;
    auto* num = static_cast<JOM::ValueNum*>(back.getRoot()->getValue("v"));
    ASSERT_EQ(num->getKind(), JOM::KindNumber);
    EXPECT_EQ(num->getValue(), v) << text;
    EXPECT_EQ(std::signbit(num->getValue()), std::signbit(v)) << text;
    // Any other JSON reader gets the same value too.
    EXPECT_EQ(nlohmann::json::parse(text)["v"].get<double>(), v) << text;
  }
  JOM doc;
  doc.getRoot()->insertValue("n", new JOM::ValueNum(1234567.0));
  EXPECT_EQ(writeText(doc), "{\"n\":1234567}");
  doc.getRoot()->insertValue("nan", new JOM::ValueNum(std::nan("")));
  EXPECT_EQ(writeText(doc), "{\"n\":1234567,\"nan\":null}");  // no unreadable output
}

// Decimal fractions as people and other writers put them (few digits, no exponent) read to the
// double the C library reads, the last bit included.
TEST(Json, DecimalFractionsReadAsTheCLibraryReadsThem) {
  std::vector<std::string> texts = {"0.1",   "-0.0",  "0.30000000000000004", "123456789012.345", "999999999999999.9",
                                    "00.5",  "-.5",   "1.",                  "1.2.3",            "0.000000000000001",
                                    "5e-1",  "+2.25", "-1234.5678",          "9007199254740.993", "0.0000000000000001"};
  std::mt19937_64 rng(23);
  for (int i = 0; i < 4000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 17);
    std::string text = (rng() & 1) ? "-" : "";
    const int point = static_cast<int>(rng() % digits);
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    texts.push_back(text);
  }
  for (const std::string& number : texts) {
    JOM doc;
    ASSERT_TRUE(parseText(doc, "{\"v\":" + number + "}")) << number;
    auto* value = static_cast<JOM::ValueNum*>(doc.getRoot()->getValue("v"));
    ASSERT_EQ(value->getKind(), JOM::KindNumber) << number;
    // The longest prefix that forms a number counts.
    const std::string prefix = number.substr(number[0] == '+' ? 1 : 0);
    const double expected = std::strtod(prefix.c_str(), nullptr);
    EXPECT_EQ(value->getValue(), expected) << number;
    EXPECT_EQ(std::signbit(value->getValue()), std::signbit(expected)) << number;
  }
}

TEST(Json, StringsRoundTripEveryUnit) {
  std::mt19937 rng(5);
  std::vector<uint16_t> units;
  const uint16_t specials[] = {'"', '\\', '/', '\b', '\f', '\n', '\r', '\t', 1, 0x1F, 0x7F, 0xE9, 0x20AC};
  for (int i = 0; i < 1000; ++i) units.push_back(specials[rng() % 13]);
  units.push_back(0xD83D);  // a pair, then a lone surrogate of each kind
  units.push_back(0xDE00);
  units.push_back(0xD800);
  units.push_back('x');
  units.push_back(0xDC00);
  const TavWString text(units.data(), static_cast<uint32_t>(units.size()));
  JOM doc;
  doc.getRoot()->insertValue(text, new JOM::ValueString(text));
  // Through the UTF-16 text and through the UTF-8 text.
  for (const std::string& written : {writeText(doc), writeUtf8(doc)}) {
    JOM back;
    ASSERT_TRUE(parseText(back, written));
    ASSERT_EQ(back.getRoot()->size(), 1u);
    EXPECT_EQ(back.getRoot()->begin()->key, text);
    std::unique_ptr<TavWString> value(back.getRoot()->getString(text));
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, text);
  }
  // Lone surrogates have no UTF-8 form: they are written as \u escapes (UTF-8 and UTF-16 text).
  JOM lone;
  lone.getRoot()->insertValue("s", new JOM::ValueString(TavWString(std::u16string(u"a\xD800" "b\xDC00").c_str())));
  EXPECT_EQ(writeUtf8(lone), "{\"s\":\"a\\ud800b\\udc00\"}");
  EXPECT_EQ(writeText(lone), "{\"s\":\"a\\ud800b\\udc00\"}");
  // Valid JSON for an outside reader (control characters escaped), with the same text.
  std::string written = writeUtf8(doc);
  JOM pairOnly;
  pairOnly.getRoot()->insertValue("s", new JOM::ValueString(TavWString(u"q\"\\/\x01\U0001F600")));
  EXPECT_EQ(writeUtf8(pairOnly), "{\"s\":\"q\\\"\\\\\\/\\u0001\xF0\x9F\x98\x80\"}");
  EXPECT_EQ(nlohmann::json::parse(writeUtf8(pairOnly))["s"].get<std::string>(),
            "q\"\\/\x01\xF0\x9F\x98\x80");
}

TEST(Json, EscapesAndUtf8InStrings) {
  const struct {
    const char* text;
    std::u16string value;
  } cases[] = {
      {"{\"s\":\"\\u00e9\\u00E9\"}", u"\u00E9\u00E9"},
      {"{\"s\":\"\\ud83d\\ude00\"}", u"\U0001F600"},
      {"{\"s\":\"\xF0\x9F\x98\x80\"}", u"\U0001F600"},  // a 4-byte sequence keeps all its bits
      {"{\"s\":\"a\x80" "b\xFF\"}", u"a\uFFFDb\uFFFD"},  // bad bytes become U+FFFD
      {"{\"s\":\"\xE2\x82\"}", u"\uFFFD\uFFFD"},        // a cut sequence does not eat the quote
      {"{\"s\":\"tab\\tnl\\n\\\"q\\/\"}", u"tab\tnl\n\"q/"},
  };
  for (const auto& c : cases) {
    JOM doc;
    ASSERT_TRUE(parseText(doc, c.text)) << c.text;
    std::unique_ptr<TavWString> s(doc.getRoot()->getString("s"));
    ASSERT_TRUE(s);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(s->units()), s->length()), c.value) << c.text;
  }
  // Input cut inside a multi-byte sequence or an escape at the very end of the buffer.
  const char* cut[] = {"{\"s\":\"\xF0\x9F", "{\"s\":\"\\u00", "{\"s\":\"\\", "{\"s\":\"\xE2"};
  for (const char* text : cut) {
    JOM doc;
    EXPECT_FALSE(parseText(doc, text)) << text;
  }
  // A 0 byte ends the text.
  JOM doc;
  EXPECT_TRUE(parseText(doc, std::string("{\"a\":1}\0garbage", 15)));
  EXPECT_FALSE(parseText(doc, std::string("{\"a\":\0 1}", 9)));
}

TEST(Json, GettersUnwrapAndStayNeutral) {
  JOM doc;
  ASSERT_TRUE(parseText(doc, "{\"obj\":{\"k\":1},\"two\":[1,2],\"t\":true,\"f\":false,\"n\":null,"
                             "\"seven\":[7],\"s\":\"12.75\",\"num\":-3.9,\"empty\":[],"
                             "\"wrapped\":[{\"k\":2}],\"big\":1e20}"));
  JOM::Object* root = doc.getRoot();
  for (const char* key : {"obj", "two", "t", "f", "n", "missing", "empty"}) EXPECT_EQ(root->getInt(key), 0) << key;
  EXPECT_EQ(root->getInt("seven"), 7);
  EXPECT_EQ(root->getInt("s"), 12);
  EXPECT_FLOAT_EQ(root->getFloat("s"), 12.75f);
  EXPECT_EQ(root->getInt("num"), -3);
  EXPECT_EQ(root->getInt("big"), INT32_MAX);  // saturates
  EXPECT_FLOAT_EQ(root->getFloat("num"), -3.9f);
  EXPECT_TRUE(root->getBool("t"));
  EXPECT_FALSE(root->getBool("f"));
  EXPECT_FALSE(root->getBool("s"));
  EXPECT_EQ(root->getObject("empty"), nullptr);
  ASSERT_NE(root->getObject("wrapped"), nullptr);
  EXPECT_EQ(root->getObject("wrapped")->getInt("k"), 2);
  EXPECT_EQ(root->getObject("obj")->getInt("k"), 1);
  EXPECT_EQ(root->getArray("seven")->size(), 1u);  // getArray does not unwrap
  EXPECT_EQ(root->getArray("obj"), nullptr);
  EXPECT_EQ(root->getString("missing"), nullptr);
  std::unique_ptr<TavWString> plain(root->getString("obj"));
  EXPECT_EQ(jsonText(*plain), "{\"k\":1}");
  std::unique_ptr<TavWString> nullText(root->getString("n"));
  EXPECT_EQ(jsonText(*nullText), "null");

  JOM::Array* two = root->getArray("two");
  EXPECT_EQ(two->getInt(1), 2);
  EXPECT_FLOAT_EQ(two->getFloat(0), 1.0f);
  AssertCapture capture;
  EXPECT_EQ(two->getInt(2), 0);
  EXPECT_TRUE(capture.saw("Out of bounds array access"));
}

TEST(Json, BuildEditAndWriteInKeyOrder) {
  JOM doc;
  JOM::Object* root = doc.getRoot();
  EXPECT_TRUE(root->insertValue("volume", new JOM::ValueNum(0.75)));
  EXPECT_TRUE(root->insertValue("Name", new JOM::ValueString(TavWString("Ann"))));
  EXPECT_TRUE(root->insertValue("full", new JOM::Value(true)));
  auto* profiles = new JOM::ValueArray();
  profiles->getArray()->add(new JOM::ValueObj());
  profiles->getArray()->add(new JOM::Value());
  EXPECT_TRUE(root->insertValue("profiles", profiles));
  EXPECT_FALSE(root->insertValue("full", new JOM::Value(false)));  // deleted, first kept
  const std::string expected = "{\"Name\":\"Ann\",\"full\":true,\"profiles\":[{},null],\"volume\":0.75}";
  EXPECT_EQ(writeText(doc), expected);
  EXPECT_EQ(writeText(doc), expected);
  EXPECT_EQ(writeUtf8(doc), expected);
  EXPECT_TRUE(root->removeMember("volume"));
  EXPECT_FALSE(root->removeMember("volume"));
  root->insertValue("volume", new JOM::ValueNum(0.5));
  EXPECT_FLOAT_EQ(root->getFloat("volume"), 0.5f);
  // The same document built in another order writes the same text.
  JOM other;
  ASSERT_TRUE(parseText(other, "{\"volume\":0.5,\"profiles\":[{},null],\"full\":true,\"Name\":\"Ann\"}"));
  EXPECT_EQ(writeText(other), writeText(doc));
  std::unique_ptr<TavWString> s(JOM::ValueString().toJSON());
  EXPECT_EQ(jsonText(*s), "\"\"");
  EXPECT_EQ(JOM::ValueString().toString(), nullptr);
}

TEST(Json, DeepNestingFailsInsteadOfOverflowing) {
  std::string deep = "{\"a\":";
  for (int i = 0; i < 100000; ++i) deep += '[';
  JOM doc;
  EXPECT_FALSE(parseText(doc, deep));
  std::string ok = "{\"a\":";
  for (int i = 0; i < 200; ++i) ok += "[";
  for (int i = 0; i < 200; ++i) ok += "]";
  ok += "}";
  EXPECT_TRUE(parseText(doc, ok));
  EXPECT_EQ(writeText(doc), ok);
}

TEST(Json, AgreesWithAnotherReaderOnValidDocuments) {
  const char* docs[] = {
      R"({"a":[1,2.5,-3e2,{"b":null}],"c":"text \u00e9 \ud83d\ude00","d":{"e":[[]],"f":false}})",
      R"({"z":1,"y":[true,false],"x":{"w":"v"},"nested":{"k":[1,[2,[3,[4]]]]}})",
  };
  for (const char* text : docs) {
    JOM doc;
    ASSERT_TRUE(parseText(doc, text));
    EXPECT_EQ(nlohmann::json::parse(writeUtf8(doc)), nlohmann::json::parse(text)) << text;
  }
}

TEST(JsonResource, LoadsWhatParsesAndKeepsWhatDoesNot) {
  const struct {
    std::string bytes;
    bool hasRoot;
    int32_t a;
  } cases[] = {
      {"{\"a\":3}", true, 3},                          // no terminating zero
      {std::string("{\"a\":4}\0{", 9), true, 4},
      {std::string("{\"a\":\0 5}", 9), false, 0},      // read only up to the zero byte
      {"[1,2]", false, 0},                             // loads, but no root
  };
  for (const auto& c : cases) {
    JSONResource resource;
    void* data = allocateResourceBuffer(c.bytes.size());
    std::memcpy(data, c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(resource.load(data, c.bytes.size()));
    ASSERT_NE(resource.getDocument(), nullptr);
    JOM::Object* root = resource.getDocument()->getRoot();
    EXPECT_EQ(root != nullptr, c.hasRoot);
    if (root) {
      EXPECT_EQ(root->getInt("a"), c.a);
    }
    resource.unload();
    EXPECT_EQ(resource.getDocument(), nullptr);
  }
  EXPECT_EQ(JSONResource().getClassID(), hashString("JSONResource"));
}

TEST(Json, ReadStringValuesCanBeReplacedByLongerText) {
  // The reader keeps a string's units in the value's own block; replacing the text must leave
  // that block (a longer text does not fit in it).
  JOM doc;
  ASSERT_TRUE(parseText(doc, "{\"s\":\"ab\",\"t\":\"\"}"));
  for (const char* key : {"s", "t"}) {
    JOM::Value* v = doc.getRoot()->getValue(key);
    ASSERT_TRUE(v && v->getKind() == JOM::KindString);
    JOM::ValueString* s = static_cast<JOM::ValueString*>(v);
    s->setString(TavWString("a much longer text than the two units read"));
    EXPECT_EQ(*s->getString(), TavWString("a much longer text than the two units read"));
    s->setString(*s->getString());  // itself
    s->setString(TavWString("x"));
    EXPECT_EQ(*s->getString(), TavWString("x"));
  }
  EXPECT_EQ(writeUtf8(doc), "{\"s\":\"x\",\"t\":\"x\"}");
  EXPECT_TRUE(doc.getRoot()->removeMember("s"));
}

TEST(Json, ReadArraysHoldAnyNumberOfElements) {
  // The reader makes room for an array's elements from a quick look at the text; the look may
  // be wrong (commas inside strings and comments, trailing commas) or too short, and the array
  // must still hold exactly its elements and take more afterwards.
  const std::string longArray = "[" + std::string(600, ' ') + "1,2]";
  struct Case {
    std::string text;
    uint32_t count;
    std::string written;
  } cases[] = {
      {"[]", 0, "[]"},
      {"[ ]", 0, "[]"},
      {"[7]", 1, "[7]"},
      {"[\"a,b\",\"]\",\"\\\",[\"]", 3, "[\"a,b\",\"]\",\"\\\",[\"]"},
      {"[1,2,]", 2, "[1,2]"},
      {"[1 /* , , */ ,2]", 2, "[1,2]"},
      {"[[1,2],{\"k\":[3,4]},5]", 3, "[[1,2],{\"k\":[3,4]},5]"},
      {"[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]", 17, "[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17]"},
      {longArray, 2, "[1,2]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JOM doc;
    ASSERT_TRUE(parseText(doc, "{\"a\":" + c.text + "}"));
    JOM::Array* array = doc.getRoot()->getArray("a");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size(), c.count);
    EXPECT_EQ(writeUtf8(doc), "{\"a\":" + c.written + "}");
    // Twenty more: the array leaves the room made while reading.
    std::string more = c.written.substr(0, c.written.size() - 1);
    for (int i = 0; i < 20; ++i) {
      array->add(new JOM::ValueNum(i));
      more += (more.size() > 1 ? "," : "") + std::to_string(i);
    }
    EXPECT_EQ(writeUtf8(doc), "{\"a\":" + more + "]}");
    EXPECT_EQ(array->getInt(c.count + 19), 19);
  }
}

TEST(Json, WritingAgainAfterTheDocumentChangesGivesItsNewText) {
  // The writers start from the size of the text written last and the UTF-8 one writes straight
  // into the caller's array: a document that grows or shrinks between writes, an array that
  // already holds a longer text, and a caller's fixed buffer must all end with exactly the text.
  JOM doc;
  ASSERT_TRUE(parseText(doc, "{\"a\":\"" + std::string(3000, 'x') + "\",\"b\":[1,2,3]}"));
  const std::string big = "{\"a\":\"" + std::string(3000, 'x') + "\",\"b\":[1,2,3]}";
  TavArray<char> out;
  for (int pass = 0; pass < 2; ++pass) {
    doc.getRoot()->toJSONUtf8(out);
    EXPECT_EQ(std::string(out.data(), out.size() - 1), big);
    EXPECT_EQ(out.data()[out.size() - 1], 0);
    EXPECT_EQ(writeText(doc), big);
  }
  ASSERT_TRUE(doc.getRoot()->removeMember("a"));
  doc.getRoot()->toJSONUtf8(out);  // the array holds the longer text from before
  EXPECT_EQ(std::string(out.data(), out.size() - 1), "{\"b\":[1,2,3]}");
  EXPECT_EQ(writeText(doc), "{\"b\":[1,2,3]}");
  doc.getRoot()->insertValue("c", new JOM::ValueString(TavWString(std::string(5000, 'y').c_str())));
  const std::string bigger = "{\"b\":[1,2,3],\"c\":\"" + std::string(5000, 'y') + "\"}";
  EXPECT_EQ(writeText(doc), bigger);
  doc.getRoot()->toJSONUtf8(out);
  EXPECT_EQ(std::string(out.data(), out.size() - 1), bigger);
  // The room the writer made beyond the text holds zeros, as any grown array's room does.
  const uint32_t written = out.size();
  ASSERT_TRUE(out.setSize(out.capacity()));
  for (uint32_t i = written; i < out.size(); ++i) ASSERT_EQ(out.data()[i], 0) << i;
  TavArray<char> fresh;
  doc.getRoot()->toJSONUtf8(fresh);  // started at the size of the text written before
  EXPECT_EQ(std::string(fresh.data(), fresh.size() - 1), bigger);
  ASSERT_TRUE(fresh.setSize(fresh.capacity()));
  for (uint32_t i = written; i < fresh.size(); ++i) ASSERT_EQ(fresh.data()[i], 0) << i;

  char storage[8000];
  TavArray<char> fixed;
  fixed.setExternalBuffer(storage, sizeof storage, 0);
  doc.getRoot()->toJSONUtf8(fixed);
  ASSERT_EQ(fixed.data(), storage);
  EXPECT_EQ(std::string(storage, fixed.size() - 1), bigger);
}

// Bad UTF-8 inside the strings of one document: each becomes U+FFFD and the document gets one
// log line; good text logs nothing.
TEST(Json, MalformedUtf8InStringsIsLoggedOncePerDocument) {
  LogCapture log;
  JOM doc;
  ASSERT_TRUE(parseText(doc, "{\"a\":\"x\x80\",\"b\":[\"\xFF\xFE\"],\"\xC3\":1}"));
  std::unique_ptr<TavWString> b(doc.getRoot()->getArray("b")->getString(0));
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b->units()), b->length()), u"\uFFFD\uFFFD");
  std::string text = log.debugger();
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1u) << text;
  EXPECT_NE(text.find("UTF-8"), std::string::npos) << text;

  log.clear();
  ASSERT_TRUE(parseText(doc, "{\"a\":\"caf\xC3\xA9 \xF0\x9F\x98\x80\"}"));
  EXPECT_EQ(log.debugger(), "");
}

// A reader of its own that hands out whole UTF-8 characters, as the interface promises, without
// knowing anything about the string reader's bookkeeping.
namespace {
class CharByCharReader : public JOM::Reader {
public:
  explicit CharByCharReader(const char* text) : m_pText(text) {}
  const char* nextChar() override {
    if (!*m_pText) return nullptr;
    const char* p = m_pText;
    const unsigned char c = static_cast<unsigned char>(*p);
    size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    size_t i = 1;
    while (i < n && m_pText[i]) ++i;
    m_pText += i;
    return p;
  }

private:
  const char* m_pText;
};
}  // namespace

TEST(Json, ReadersOfOtherKindsReadMultiByteCharacters) {
  const struct {
    const char* text;
    std::u16string value;
  } cases[] = {
      {"{\"s\":\"caf\xC3\xA9\"}", u"caf\u00E9"},
      {"{\"s\":\"\xE2\x82\xAC" "1\"}", u"\u20AC1"},
      {"{\"s\":\"\xF0\x9F\x98\x80\"}", u"\U0001F600"},
      {" \xC2\xA0{\"s\":\"x\"}", u"x"},  // a non-ASCII character between tokens is skipped whole
  };
  for (const auto& c : cases) {
    CharByCharReader reader(c.text);
    JOM doc;
    ASSERT_TRUE(doc.parse(reader)) << c.text;
    std::unique_ptr<TavWString> s(doc.getRoot()->getString("s"));
    ASSERT_TRUE(s);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(s->units()), s->length()), c.value) << c.text;
  }
}

// The in-place reading of text in memory and the character-by-character reading through any other
// reader are two ways to one result: for valid documents and for broken ones (bytes flipped, cut
// short, comments, non-ASCII bytes and 0 bytes put in), both succeed or fail together, build the
// same tree and leave their readers at the same byte.
TEST(Json, TextInMemoryReadsAsAnyReaderReadsIt) {
  const std::string seeds[] = {
      "{\"a\":[1,2.5,-0,1e400,\"x\\u00e9\\/\",true,false,null,{\"b\":{}}],\"c\":\"caf\xC3\xA9\"}",
      "{\"items\":[{\"id\":1,\"tags\":[\"a\",\"bb\"],\"pos\":[3,4]},{\"id\":2,\"name\":\"a long name beyond twelve units\"}]}",
      " /* c */ {\"k\" : [ , 1 , ] , // line\n \"z\":\"\\ud83d\\ude00\" } trailing",
      "{\"a\":} ",
      "{\"a\":[1,/ 2]}",
      "{\"w\":nul,\"n\":+5,\"e\":1e}",
  };
  std::mt19937 rng(7);
  const char inserts[] = {'"', '\\', '/', '*', '{', '}', '[', ']', ',', ':', ' ', 'u', '0', 'e', '-', 'x', 0,
                          static_cast<char>(0xC3), static_cast<char>(0xA9), static_cast<char>(0xE2),
                          static_cast<char>(0x80), static_cast<char>(0xF0)};
  int compared = 0;
  for (const std::string& seed : seeds) {
    for (int round = 0; round < 400; ++round) {
      std::string text = seed;
      const int edits = round == 0 ? 0 : 1 + static_cast<int>(rng() % 3);
      for (int e = 0; e < edits && !text.empty(); ++e) {
        const size_t at = rng() % text.size();
        switch (rng() % 4) {
          case 0: text[at] = inserts[rng() % sizeof inserts]; break;
          case 1: text.insert(at, 1, inserts[rng() % sizeof inserts]); break;
          case 2: text.erase(at, 1); break;
          default: text.resize(at); break;
        }
      }
      std::vector<char> exact(text.begin(), text.end());
      const char* bytes = exact.empty() ? nullptr : exact.data();
      JOM inPlace, plain;
      JOM::StringReader textReader(bytes, exact.size());
      JsonByteReader byteReader(bytes, exact.size());
      const bool parsed = inPlace.parse(textReader);
      ASSERT_EQ(plain.parse(byteReader), parsed) << text;
      ASSERT_EQ(inPlace.getRoot() == nullptr, !parsed);
      if (!parsed) continue;
      ++compared;
      EXPECT_EQ(textReader.getPosition(), byteReader.consumed()) << text;
      EXPECT_EQ(writeUtf8(inPlace), writeUtf8(plain)) << text;
    }
  }
  EXPECT_GT(compared, 100);  // enough of the broken texts still parse to compare trees
}

// The reader's values share slabs; each one may still be deleted on its own, in any order, kept
// past its document or moved into another, and the heap gets every block back.
TEST(Json, ReadValuesLiveAndDieOnTheirOwn) {
  std::string text = "{\"list\":[";
  for (int i = 0; i < 3000; ++i) {
    if (i) text += ",";
    text += "{\"n\":" + std::to_string(i) + ",\"s\":\"text number " + std::to_string(i) + " of many\"}";
  }
  text += "],\"keep\":\"kept beyond its document\"}";
  JOM built;  // values made with new, beside the read ones
  {
    JOM doc;
    ASSERT_TRUE(parseText(doc, text));
    JOM::Array* list = doc.getRoot()->getArray("list");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3000u);
    // Every other element deleted now, from the end, the others with the document.
    for (uint32_t i = list->size(); i-- > 0;) {
      if (i % 2) {
        delete (*list)[i];
        list->remove(i);
      }
    }
    // A read value moved to a document of its own outlives the one it was read with.
    JOM::Object* root = doc.getRoot();
    JOM::Object::Node* keep = root->find(TavWString("keep"));
    ASSERT_NE(keep, root->end());
    JOM::Value* moved = keep->value;
    keep->value = nullptr;
    root->erase(keep);
    ASSERT_TRUE(built.getRoot()->insertValue("moved", moved));
    ASSERT_TRUE(built.getRoot()->insertValue("made", new JOM::ValueNum(2.5)));
    std::unique_ptr<TavWString> last(list->getObject(list->size() - 1)->getString("s"));
    EXPECT_EQ(jsonText(*last), "text number 2998 of many");
  }
  std::unique_ptr<TavWString> moved(built.getRoot()->getString("moved"));
  EXPECT_EQ(jsonText(*moved), "kept beyond its document");
  EXPECT_FLOAT_EQ(built.getRoot()->getFloat("made"), 2.5f);
}

// The reader places member nodes in an arena of its own. An object read from text, moved out of
// its document, keeps its members after the document is gone, and they still erase, take new
// members beside them and go back to the heap with it; another document read meanwhile on the
// same thread does not disturb them.
TEST(Json, ReadObjectsKeepTheirMembersBeyondTheirDocument) {
  std::string text = "{\"obj\":{";
  std::map<std::string, int> expected;
  for (int i = 0; i < 200; ++i) {
    const std::string key = "key " + std::to_string((i * 37) % 200);
    text += (i ? ",\"" : "\"") + key + "\":" + std::to_string(i);
    expected[key] = i;
  }
  text += "},\"after\":[1,2,3]}";
  JOM::Value* moved = nullptr;
  {
    JOM doc;
    ASSERT_TRUE(parseText(doc, text));
    JOM::Object* root = doc.getRoot();
    JOM::Object::Node* node = root->find(TavWString("obj"));
    ASSERT_NE(node, root->end());
    moved = node->value;
    node->value = nullptr;
    root->erase(node);
  }
  JOM other;  // read while the moved object lives
  ASSERT_TRUE(parseText(other, "{\"x\":{\"y\":1}}"));
  ASSERT_EQ(moved->getKind(), JOM::KindObject);
  JOM::Object* object = static_cast<JOM::ValueObj*>(moved)->getObject();
  for (int i = 0; i < 200; i += 2) {
    const std::string key = "key " + std::to_string(i);
    EXPECT_TRUE(object->removeMember(TavWString(key.c_str())));
    expected.erase(key);
  }
  for (int i = 0; i < 50; ++i) {
    const std::string key = "new " + std::to_string(i);
    EXPECT_TRUE(object->insertValue(TavWString(key.c_str()), new JOM::ValueNum(1000 + i)));
    expected[key] = 1000 + i;
  }
  EXPECT_EQ(object->count(), expected.size());
  std::string want = "{";
  for (const auto& [key, value] : expected) {
    want += (want.size() > 1 ? ",\"" : "\"") + key + "\":" + std::to_string(value);
  }
  want += "}";
  std::unique_ptr<TavWString> written(moved->toJSON());
  EXPECT_EQ(jsonText(*written), want);
  delete moved;
  EXPECT_EQ(other.getRoot()->getObject("x")->getInt("y"), 1);
}

// An array of objects of every size from none to many members (trees of every shape, members
// inserted out of key order), between elements of other kinds, built in code and read from
// text: every member is written, in key order, in both encodings.
TEST(Json, ArraysOfObjectsOfEveryShapeWriteEveryMember) {
  JOM built;
  auto* items = new JOM::ValueArray();
  std::string expected = "{\"items\":[";
  std::string text = "{\"items\":[";
  for (int k = 0; k < 40; ++k) {
    if (k) {
      expected += ",";
      text += ",";
    }
    if (k % 7 == 3) {
      items->getArray()->add(new JOM::ValueNum(k));
      expected += std::to_string(k);
      text += std::to_string(k);
      continue;
    }
    auto* object = new JOM::ValueObj();
    const int members = k % 12;
    std::map<std::string, std::string> model;
    text += "{";
    for (int j = members - 1; j >= 0; --j) {
      const std::string key = "m" + std::to_string((j * 5) % 12) + "_" + std::to_string(j);
      std::string written;
      if (j % 3 == 0) {
        object->getObject()->insertValue(TavWString(key.c_str()), new JOM::ValueNum(j * 10 + k));
        written = std::to_string(j * 10 + k);
      } else if (j % 3 == 1) {
        object->getObject()->insertValue(TavWString(key.c_str()), new JOM::ValueString(TavWString("v")));
        written = "\"v\"";
      } else {
        auto* inner = new JOM::ValueObj();
        inner->getObject()->insertValue(TavWString("x"), new JOM::Value(true));
        object->getObject()->insertValue(TavWString(key.c_str()), inner);
        written = "{\"x\":true}";
      }
      model[key] = written;
      text += (j == members - 1 ? "\"" : ",\"") + key + "\":" + written;
    }
    text += "}";
    items->getArray()->add(object);
    expected += "{";
    bool first = true;
    for (const auto& member : model) {
      expected += (first ? "\"" : ",\"") + member.first + "\":" + member.second;
      first = false;
    }
    expected += "}";
  }
  expected += "]}";
  text += "]}";
  built.getRoot()->insertValue("items", items);
  EXPECT_EQ(writeText(built), expected);
  EXPECT_EQ(writeUtf8(built), expected);
  JOM read;
  ASSERT_TRUE(parseText(read, text));
  EXPECT_EQ(writeText(read), expected);
  EXPECT_EQ(writeUtf8(read), expected);
}

namespace {

// The red-black and key-order invariants and the parent links of an object's member tree;
// returns the black height (errors go to error).
int checkMembers(const JOM::Object& object, JOM::Object::Node* n, JOM::Object::Node* parent, std::string& error) {
  if (n == object.end()) return 1;
  if (n->parent != parent) error = "bad parent link";
  if (n->colour == 1 && (n->left->colour == 1 || n->right->colour == 1)) error = "red node with red child";
  if (n->left != object.end() && !(n->left->key < n->key)) error = "left key not smaller";
  if (n->right != object.end() && !(n->key < n->right->key)) error = "right key not larger";
  const int l = checkMembers(object, n->left, n, error);
  const int r = checkMembers(object, n->right, n, error);
  if (l != r) error = "black heights differ";
  return l + (n->colour == 0 ? 1 : 0);
}

std::string checkMemberTree(const JOM::Object& object) {
  std::string error;
  JOM::Object::Node* root = object.getRoot();
  if (root != object.end() && root->colour != 0) error = "red root";
  checkMembers(object, root, object.end(), error);
  return error;
}

}  // namespace

// Members are read in whatever order the text has them (the reader links each one after the
// one before when it follows it, and searches otherwise): every order gives a valid tree in key
// order, and a key that comes again keeps its first value.
TEST(Json, MembersInAnyOrderFormOneValidTree) {
  std::mt19937 rng(5);
  const auto shuffled = [&rng](std::vector<int> keys) {
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
  };
  std::vector<int> ascending(300), descending(300), zigzag, runs, repeats;
  for (int i = 0; i < 300; ++i) {
    ascending[i] = i;
    descending[i] = 299 - i;
    zigzag.push_back(i % 2 ? 300 - i : i);  // alternately from both ends
    runs.push_back((i % 50) * 6 + i / 50);   // ascending runs that interleave
  }
  for (int i = 0; i < 300; ++i) repeats.push_back(i % 2 ? i / 2 : 149 - i / 4);  // many keys twice
  const struct {
    const char* name;
    std::vector<int> keys;
  } cases[] = {
      {"ascending", ascending},
      {"descending", descending},
      {"zigzag", zigzag},
      {"ascending runs", runs},
      {"random", shuffled(ascending)},
      {"repeated keys", repeats},
      {"ascending, each twice in a row", [] {
         std::vector<int> k;
         for (int i = 0; i < 100; ++i) k.insert(k.end(), {i, i});
         return k;
       }()},
      {"one key", {7}},
      {"none", {}},
  };
  for (const auto& c : cases) {
    // Keys of one to several digits, zero-padded to compare as numbers, some long enough to
    // need storage of their own.
    std::string text = "{";
    std::map<std::string, int> model;  // the first value of each key
    for (size_t i = 0; i < c.keys.size(); ++i) {
      char key[40];
      std::snprintf(key, sizeof key, c.keys[i] % 3 ? "k%04d" : "a longer key number %04d", c.keys[i]);
      text += (i ? ",\"" : "\"") + std::string(key) + "\":" + std::to_string(i);
      model.emplace(key, static_cast<int>(i));
    }
    text += "}";
    JOM doc;
    ASSERT_TRUE(parseText(doc, text)) << c.name;
    const JOM::Object& root = *doc.getRoot();
    EXPECT_EQ(checkMemberTree(root), "") << c.name;
    ASSERT_EQ(root.count(), model.size()) << c.name;
    auto expected = model.begin();
    for (auto* n = root.begin(); n != root.end(); n = root.next(n), ++expected) {
      EXPECT_EQ(jsonText(n->key), expected->first) << c.name;
      EXPECT_EQ(root.getInt(n->key), expected->second) << c.name << " " << expected->first;
    }
  }
}

namespace {

// A number value of a class the reader does not make, counting its destructions.
class CountedNum : public JOM::ValueNum {
public:
  explicit CountedNum(double value, int& destroyed) : JOM::ValueNum(value), m_destroyed(destroyed) {}
  ~CountedNum() override { ++m_destroyed; }

private:
  int& m_destroyed;
};

}  // namespace

// A read document whose members were removed, replaced and added by hand (values of the
// reader's classes made with new, values of a class derived from them, values moved from
// another read document) goes back to the heap whole when it is released: every destructor
// runs once and every block is freed once (the sanitizer build checks both).
TEST(Json, ReadDocumentsEditedByHandAreReleasedWhole) {
  std::string text = "{\"list\":[";
  for (int i = 0; i < 500; ++i) {
    if (i) text += ",";
    text += "{\"id\":" + std::to_string(i) + ",\"name\":\"element number " + std::to_string(i) +
            "\",\"on\":true,\"tags\":[\"a\",\"b\"],\"sub\":{\"x\":null}}";
  }
  text += "],\"title\":\"the list\"}";
  int destroyed = 0;
  {
    JOM doc;
    ASSERT_TRUE(parseText(doc, text));
    JOM donor;  // released before doc
    ASSERT_TRUE(parseText(donor, "{\"given\":{\"deep\":[1,\"two\",{\"three\":3}]},\"kept\":1}"));
    JOM::Array* list = doc.getRoot()->getArray("list");
    ASSERT_TRUE(list);
    for (uint32_t i = 0; i < list->size(); ++i) {
      JOM::Object* item = list->getObject(i);
      ASSERT_TRUE(item);
      switch (i % 5) {
        case 0:  // a member removed
          EXPECT_TRUE(item->removeMember("name"));
          break;
        case 1: {  // a value replaced by one of a derived class
          JOM::Object::Node* n = item->find(TavWString("id"));
          ASSERT_NE(n, item->end());
          delete n->value;
          n->value = new CountedNum(i, destroyed);
          break;
        }
        case 2:  // members added, one of them derived
          EXPECT_TRUE(item->insertValue("added", new JOM::ValueString(TavWString("made by hand, long text"))));
          EXPECT_TRUE(item->insertValue("counted", new CountedNum(-1, destroyed)));
          break;
        case 3:  // an element of an array replaced and one added
          delete (*item->getArray("tags"))[0];
          (*item->getArray("tags"))[0] = new CountedNum(0.5, destroyed);
          item->getArray("tags")->add(new JOM::ValueObj());
          break;
        default: {  // a string value given new text that does not fit its own block
          JOM::Object::Node* n = item->find(TavWString("name"));
          ASSERT_NE(n, item->end());
          static_cast<JOM::ValueString*>(n->value)->setString(TavWString("a text longer than the one read before"));
          break;
        }
      }
    }
    // An object moved from the other document, which is released first.
    JOM::Object::Node* given = donor.getRoot()->find(TavWString("given"));
    ASSERT_NE(given, donor.getRoot()->end());
    JOM::Value* moved = given->value;
    given->value = nullptr;
    donor.getRoot()->erase(given);
    EXPECT_TRUE(doc.getRoot()->insertValue("moved", moved));
    EXPECT_EQ(destroyed, 0);
    std::unique_ptr<TavWString> deep(doc.getRoot()->getObject("moved")->getArray("deep")->getString(1));
    EXPECT_EQ(jsonText(*deep), "two");
  }
  EXPECT_EQ(destroyed, 100 + 100 + 100);  // every value of the derived class, once
}
