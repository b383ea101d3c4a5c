// The camera XML reader over arbitrary XML text: whatever the element holds, reading logs and
// skips bad values, and the camera read writes itself back in full into a buffer of the size it
// asks for (a terminated text that reads back to the same numbers), builds its matrices and
// names its tweaks.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "engine/files/XmlResource.h"
#include "engine/graphics/camera/GxCamera3DData.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  TiXmlDocument doc;
  if (!tavFuzzParseXml(data, size, doc)) return 0;
  const TiXmlElement* root = doc.RootElement();

  GxCamera3DData camera;
  camera.readXml(root);
  TAV_FUZZ_CHECK(camera.viewMethod >= GxCamera3DData::VIEW_AIM && camera.viewMethod <= GxCamera3DData::VIEW_ROTATE);
  TavMatrix3D matrix;
  camera.getViewMatrix(matrix);
  camera.getCameraMatrix(matrix);
  camera.getProjectionMatrix(matrix, false);
  camera.getTweakLabel();

  const size_t length = camera.writeXml(nullptr, 0);
  std::vector<char> buffer(length + 1, 'x');
  TAV_FUZZ_CHECK(camera.writeXml(buffer.data(), buffer.size()) == length);
  TAV_FUZZ_CHECK(buffer[length] == '\0' && std::strlen(buffer.data()) == length);
  TiXmlDocument again;
  XmlResource::parseText(again, buffer.data(), length);
  TAV_FUZZ_CHECK(again.RootElement() != nullptr);
  GxCamera3DData back;
  back.readXml(again.RootElement());
  TAV_FUZZ_CHECK(back.viewMethod == camera.viewMethod);
  // Every finite number comes back exactly.
  const float written[] = {camera.position.x, camera.target.y, camera.upVector.z, camera.rotation.x, camera.twist,
                           camera.getProjection().aspect, camera.getProjection().zNear, camera.getProjection().zFar};
  const float read[] = {back.position.x, back.target.y, back.upVector.z, back.rotation.x, back.twist,
                        back.getProjection().aspect, back.getProjection().zNear, back.getProjection().zFar};
  for (size_t i = 0; i < sizeof written / sizeof written[0]; ++i)
    if (std::isfinite(written[i])) TAV_FUZZ_CHECK(read[i] == written[i]);
  // A short buffer takes what fits, terminated.
  char small[16];
  camera.writeXml(small, sizeof small);
  TAV_FUZZ_CHECK(std::strlen(small) == (length < sizeof small ? length : sizeof small - 1));
  return 0;
}
