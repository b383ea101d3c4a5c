#include <cstdio>
#include <cstring>
#include <string>

#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/files/XmlTreeWriter.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "platform/Output.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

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

  if (!tavtoolOpenData("anim", positional[0], verbose)) return 1;
  const char* resID = positional[1];
  TavResource* resource = tavtoolLoadResource("anim", positional[0], resID);
  if (!resource) return 1;
  XmlResource* xml = dynamic_cast<XmlResource*>(resource);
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

  XmlTreeWriter writer;
  library.serialize(writer);
  const std::string text = writer.text("  ");
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tavtool anim: write failed\n");
    return 1;
  }
  return errors.empty() ? 0 : 1;
}

TAVTOOL_COMMAND(anim, "anim DATA RESID [-v]  read the attribute animations of an XML resource and print them as the engine writes them",
                runAnim);
