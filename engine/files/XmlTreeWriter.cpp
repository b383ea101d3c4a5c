/*
 * Grows a TinyXML tree below a root held by value, using one cursor for the open element: begin
 * moves it down, attributes land on it, end moves it up.
 */
#include "engine/files/XmlTreeWriter.h"

XmlTreeWriter::XmlTreeWriter() : m_root("TAV"), m_current(&m_root) {}

size_t XmlTreeWriter::serializeBytes(uint32_t&, void*) {
  m_usedBinary = true;
  return 0;
}

bool XmlTreeWriter::beginElement(const char* name) {
  // InsertEndChild stores a clone, so the cursor must take the returned node, not the temporary.
  m_current = m_current->InsertEndChild(TiXmlElement(name))->ToElement();
  return true;
}

void XmlTreeWriter::endElement() {
  TiXmlNode* parent = m_current->Parent();
  if (m_current != &m_root && parent && parent->ToElement()) m_current = parent->ToElement();
  else m_unbalanced = true;  // more ends than begins: the tree stays as it is
}

bool XmlTreeWriter::writeAttribute(const char* name, const char* value) {
  m_current->SetAttribute(name, value);
  return true;
}

std::string XmlTreeWriter::text(const char* indent) const {
  TiXmlPrinter printer;
  printer.SetIndent(indent);
  printer.SetLineBreak("\n");
  for (const TiXmlNode* n = m_root.FirstChild(); n; n = n->NextSibling()) n->Accept(&printer);
  return printer.CStr();
}
