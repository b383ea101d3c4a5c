#pragma once
#include <string>

#include <tinyxml.h>

#include "engine/core/serial/Serializer.h"

// A writing serializer that turns the element interface into a TinyXML tree below a "TAV" root,
// so what an object writes can be compared as text and read back by the engine's readers. The
// binary primitives are not used by the element writers and fail the test when called.
class XmlTreeSerializer : public Serializer {
public:
  XmlTreeSerializer() : m_root("TAV"), m_current(&m_root) {}

  bool isWriting() const override { return true; }
  size_t serializeBytes(uint32_t&, void*) override { return unexpected(); }
  void serializeUInt32(uint32_t&) override { unexpected(); }
  void serializeInt32(int32_t&) override { unexpected(); }
  void serializeUInt16(uint16_t&) override { unexpected(); }
  void serializeInt16(int16_t&) override { unexpected(); }
  void serializeUInt8(uint8_t&) override { unexpected(); }
  void serializeInt8(int8_t&) override { unexpected(); }

  bool beginElement(const char* name) override {
    TiXmlNode* child = m_current->InsertEndChild(TiXmlElement(name));
    m_current = child->ToElement();
    return true;
  }
  void endElement() override {
    TiXmlNode* parent = m_current->Parent();
    if (parent && parent->ToElement()) m_current = parent->ToElement();
    else m_unbalanced = true;
  }
  bool writeAttribute(const char* name, const char* value) override {
    m_current->SetAttribute(name, value);
    return true;
  }

  TiXmlElement* root() { return &m_root; }
  bool balanced() const { return !m_unbalanced && m_current == &m_root; }
  bool usedBinary() const { return m_usedBinary; }

  // The children of the root as XML text, one element per line, no indentation.
  std::string text() const {
    TiXmlPrinter printer;
    printer.SetIndent("");
    printer.SetLineBreak("\n");
    for (const TiXmlNode* n = m_root.FirstChild(); n; n = n->NextSibling()) n->Accept(&printer);
    return printer.CStr();
  }

private:
  size_t unexpected() {
    m_usedBinary = true;
    return 0;
  }

  TiXmlElement m_root;
  TiXmlElement* m_current;
  bool m_unbalanced = false;
  bool m_usedBinary = false;
};
