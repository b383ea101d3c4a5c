#pragma once
// A writing serializer that turns the element interface (beginElement, writeAttribute,
// endElement) into a TinyXML tree below a "TAV" root, so what an object writes can be printed
// as XML text or read back by the engine's XML readers. The binary primitives have no place in
// an XML tree: they write nothing and are recorded (usedBinary), so callers can tell.
#include <string>

#include <tinyxml.h>

#include "engine/core/serial/Serializer.h"

class XmlTreeWriter : public Serializer {
public:
  XmlTreeWriter();

  bool isWriting() const override { return true; }
  size_t serializeBytes(uint32_t& length, void* data) override;
  void serializeUInt32(uint32_t&) override { m_usedBinary = true; }
  void serializeInt32(int32_t&) override { m_usedBinary = true; }
  void serializeUInt16(uint16_t&) override { m_usedBinary = true; }
  void serializeInt16(int16_t&) override { m_usedBinary = true; }
  void serializeUInt8(uint8_t&) override { m_usedBinary = true; }
  void serializeInt8(int8_t&) override { m_usedBinary = true; }

  bool beginElement(const char* name) override;
  void endElement() override;
  bool writeAttribute(const char* name, const char* value) override;

  TiXmlElement* root() { return &m_root; }
  // Every element that was begun was ended, and no more.
  bool balanced() const { return !m_unbalanced && m_current == &m_root; }
  bool usedBinary() const { return m_usedBinary; }

  // The elements written below the root as XML text, one element per line, each nesting level
  // indented by `indent`.
  std::string text(const char* indent = "") const;

private:
  TiXmlElement m_root;
  TiXmlElement* m_current;
  bool m_unbalanced = false;
  bool m_usedBinary = false;
};
