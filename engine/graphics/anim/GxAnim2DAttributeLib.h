#pragma once
#include <cstdint>

#include "engine/core/containers/Map.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWString.h"

class GxAnim2DAttribute;
class Serializer;
class TiXmlElement;

// A named collection of keyframe attribute animations: the templates a UI manager's screens ask
// for by name ("fadeIn", "textFly" ...). They are never stepped themselves: an actor that plays
// one receives its own copy. The library owns its animations.
//
// XML read by loadFromXml (the element "GxAnim2DAttribute" in UI and shared animation files):
//   <Animation id="..." repeat=".." minFrame=".." maxFrame=".." updateRate=".." paused=".."
//              reversed=".." discrete=".." start=".." blendMode="..">
//     <KeyFrames key="0" translate="x,y" rotate="degrees" scale="x,y" skew="x,y"
//                color="r,g,b,a" colorMask="r,g,b,a" translatecoeff=".." rotatecoeff=".."
//                scalecoeff=".." skewcoeff=".." colorcoeff=".." colormaskcoeff=".."/>  one per key
//     <AnimEvent id=".." type=".." frames=".." params=".."/>
//   </Animation>
// An Animation without an id, with an id already held, or without any key is skipped (the first
// two with a log line); a KeyFrames element without "key" is skipped with a log line. A "key" is
// kept as an unsigned 16-bit frame number ("-1" reads as 65535). Other elements are ignored.
class GxAnim2DAttributeLib : public TavObject {
public:
  TAV_CLASS_NAME(GxAnim2DAttributeLib)

  using AnimMap = TavMap<GxAnim2DAttribute*, TavWString>;

  GxAnim2DAttributeLib();
  ~GxAnim2DAttributeLib() override;
  GxAnim2DAttributeLib(const GxAnim2DAttributeLib&) = delete;
  GxAnim2DAttributeLib& operator=(const GxAnim2DAttributeLib&) = delete;

  void setId(const TavWString& id) { m_id = id; }
  const TavWString& getId() const { return m_id; }

  // Reads the "Animation" children of the element (nothing for null).
  void loadFromXml(const TiXmlElement* element);

  GxAnim2DAttribute* findAnim(const TavWString& name) const;
  // The animation at that position in name order; null outside 0 .. count - 1.
  GxAnim2DAttribute* getAnimAt(int32_t index) const;
  uint32_t getAnimCount() const { return m_anims.size(); }

  // Stores a copy of source under the name, or copies source into the animation already stored
  // there (which keeps its key but takes the source's name). False for a null source or an
  // empty name.
  bool addAnim(const TavWString& name, const GxAnim2DAttribute* source);
  // Deletes the animation stored under the name; whether there was one.
  bool removeAnim(const TavWString& name);

  // Writes a "GxAnim2DAttribute" element with every animation in name order; only when the
  // serializer is writing and the library is not empty.
  void serialize(Serializer& serializer) override;

private:
  TavWString m_id;
  AnimMap m_anims;
};
