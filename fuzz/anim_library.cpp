// The attribute animation library reader and the animation readers over arbitrary XML text:
// whatever the data, reading ends with every bad element skipped, and the animations read play,
// report their events and write themselves without running away.
#include <cmath>
#include <string>

#include <tinyxml.h>

#include "engine/core/serial/Serializer.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/graphics/anim/GxAnim2DAttributeLib.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/ResourceFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  TiXmlDocument doc;
  if (!tavFuzzParseXml(data, size, doc)) return 0;
  const TiXmlElement* root = doc.RootElement();

  GxAnim2DAttributeLib lib;
  lib.loadFromXml(root);
  static const float kSteps[] = {0.0f, 1.0f / 30.0f, 0.1f, 0.7f, 5.0f};
  for (uint32_t i = 0; i < lib.getAnimCount(); ++i) {
    GxAnim2DAttribute* stored = lib.getAnimAt(static_cast<int32_t>(i));
    TAV_FUZZ_CHECK(stored != nullptr && stored->getKeyFrameCount() > 0);
    GxAnim2DAttribute play;
    play.copyFrom(*stored);
    play.setPaused(false);
    play.rewind();
    for (float dt : kSteps) {
      play.update(dt);
      const float frame = play.getCurrentFrame();
      if (std::isfinite(frame) && play.getMinFrame() < play.getMaxFrame() && frame != play.getMinFrameSet() &&
          frame != play.getMaxFrameSet() && dt > 0.0f)
        TAV_FUZZ_CHECK(frame >= play.getMinFrame() && frame <= play.getMaxFrame());
      TavList<GxAnim::TriggeredEvent> events;
      play.collectTriggeredEvents(events, GxAnimEvent::kCategoryAll);
    }
    play.getDuration();
    play.isFinished();
  }
  NestingCheckWriter writer;
  lib.serialize(writer);
  TAV_FUZZ_CHECK(writer.depth == 0);
  return 0;
}
