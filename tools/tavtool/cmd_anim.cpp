#include <cstdio>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/core/serial/Serializer.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "platform/Output.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

// The element interface of a writing serializer as a TinyXML tree, printed afterwards.
class XmlTextWriter : public Serializer {
public:
  XmlTextWriter() : m_root("TAV"), m_current(&m_root) {}
  bool isWriting() const override { return true; }
  size_t serializeBytes(uint32_t&, void*) override { return 0; }
  void serializeUInt32(uint32_t&) override {}
  void serializeInt32(int32_t&) override {}
  void serializeUInt16(uint16_t&) override {}
  void serializeInt16(int16_t&) override {}
  void serializeUInt8(uint8_t&) override {}
  void serializeInt8(int8_t&) override {}
  bool beginElement(const char* name) override {
    m_current = m_current->InsertEndChild(TiXmlElement(name))->ToElement();
    return true;
  }
  void endElement() override {
    if (m_current != &m_root) m_current = m_current->Parent()->ToElement();
  }
  bool writeAttribute(const char* name, const char* value) override {
    m_current->SetAttribute(name, value);
    return true;
  }
  std::string text() const {
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    m_root.Accept(&printer);
    return printer.CStr();
  }

private:
  TiXmlElement m_root;
  TiXmlElement* m_current;
};

// Keeps the engine's "ERROR: " lines written while it lives (the readers' messages).
class ErrorLines {
public:
  ErrorLines() {
    m_previous = platformGetOutputSink(&m_previousUser);
    platformSetOutputSink(&sink, this);
  }
  ~ErrorLines() { platformSetOutputSink(m_previous, m_previousUser); }
  const std::string& text() const { return m_text; }

private:
  static void sink(OutputChannel channel, const char* text, size_t length, void* user) {
    ErrorLines* self = static_cast<ErrorLines*>(user);
    const std::string line(text, length);
    if (line.find("ERROR: ") != std::string::npos) self->m_text += line;
    if (self->m_previous) self->m_previous(channel, text, length, self->m_previousUser);
  }
  std::string m_text;
  OutputSink m_previous;
  void* m_previousUser;
};

}  // namespace

// tavtool anim DATA RESID [-v]: reads the "GxAnim2DAttribute" element of an XML resource into an
// attribute animation library as the UI loader does and prints the library as the engine writes
// it (keys, playback settings and events, names sorted). The readers' messages about skipped
// elements go to stderr, and any of them makes the exit code 1.
static int runAnim(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(argc, argv, positional, verbose)) return tavtoolUsage(argv[0]);

  tavtoolOpenData(positional[0], verbose);
  const char* resID = positional[1];
  const char* slash = std::strpbrk(resID, "/\\");
  if (!slash || slash == resID) {
    std::fprintf(stderr, "tavtool anim: %s names no package (expected PACKAGE/FILE)\n", resID);
    return 1;
  }
  ResourceManager::getInstance()->loadPackage(TavWString(std::string(resID, static_cast<size_t>(slash - resID)).c_str()), false, false);
  XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(resID)));
  if (!xml || !xml->getDocument()) {
    std::fprintf(stderr, "tavtool anim: %s is not an XML resource of %s\n", resID, positional[0]);
    return 1;
  }
  TiXmlElement* element = xml->getElement(TavWString("GxAnim2DAttribute"), TavWString(""));
  if (!element) {
    std::fprintf(stderr, "tavtool anim: %s holds no GxAnim2DAttribute element\n", resID);
    return 1;
  }

  GxAnim2DAttributeLib library;
  std::string errors;
  {
    ErrorLines capture;
    library.loadFromXml(element);
    errors = capture.text();
  }
  if (!verbose) std::fputs(errors.c_str(), stderr);

  XmlTextWriter writer;
  library.serialize(writer);
  const std::string text = writer.text();
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tavtool anim: write failed\n");
    return 1;
  }
  return errors.empty() ? 0 : 1;
}

TAVTOOL_COMMAND(anim, "anim DATA RESID [-v]  read the attribute animations of an XML resource and print them as the engine writes them",
                runAnim);
