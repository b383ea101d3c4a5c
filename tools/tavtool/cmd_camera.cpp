#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/camera/GxCamera3DData.h"
#include "tools/tavtool/Command.h"
#include "tools/tavtool/ToolEngine.h"

namespace {
// Every "Camera" element below the element, depth-first in document order.
void collectCameras(const TiXmlElement* element, std::vector<const TiXmlElement*>& out) {
  for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (std::strcmp(child->Value(), "Camera") == 0) out.push_back(child);
    collectCameras(child, out);
  }
}
}  // namespace

// tavtool camera DATA RESID [-v]: reads every "Camera" element of an XML resource into camera
// data as the engine does (from the engine's default camera) and prints each as the engine
// writes it, after a comment line with its "id". A value the reader rejects is reported on
// stderr (its "ERROR: " line) and makes the exit code 1.
static int runCamera(int argc, char** argv) {
  bool verbose = false;
  const char* positional[2];
  if (!tavtoolParseDataArgs(argc, argv, positional, verbose)) return tavtoolUsage(argv[0]);

  if (!tavtoolOpenData("camera", positional[0], verbose)) return 1;
  const char* resID = positional[1];
  TavResource* resource = tavtoolLoadResource("camera", positional[0], resID);
  if (!resource) return 1;
  XmlResource* xml = dynamic_cast<XmlResource*>(resource);
  if (!xml || !xml->getRootElement()) {
    std::fprintf(stderr, "tavtool camera: %s is not an XML resource of %s\n", resID, positional[0]);
    return 1;
  }
  std::vector<const TiXmlElement*> cameras;
  collectCameras(xml->getRootElement(), cameras);
  if (cameras.empty()) {
    std::fprintf(stderr, "tavtool camera: %s holds no Camera element\n", resID);
    return 1;
  }

  bool allGood = true;
  std::string out;
  for (const TiXmlElement* element : cameras) {
    GxCamera3DData camera;
    if (!camera.readXml(element)) {
      allGood = false;
      const char* id = element->Attribute("id");
      std::fprintf(stderr, "ERROR: tavtool camera: a value of the camera \"%s\" (line %d) was rejected\n",
                   id ? id : "", element->Row());
    }
    const char* id = element->Attribute("id");
    out += "<!-- ";
    out += id ? id : "(no id)";
    out += " -->\n";
    std::vector<char> text(camera.writeXml(nullptr, 0) + 1);
    camera.writeXml(text.data(), text.size());
    out += text.data();
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "tavtool camera: write failed\n");
    return 1;
  }
  return allGood ? 0 : 1;
}

TAVTOOL_COMMAND(camera, "camera DATA RESID [-v]  read the Camera elements of an XML resource and print them as the engine writes them",
                runCamera);
