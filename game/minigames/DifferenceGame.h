#pragma once
// Spot the difference. One painting is shown twice, side by side: the left copy at (118, 124),
// the right at (531, 124), corresponding points kMirrorOffset pixels apart. Each difference of the
// layout (with its "EFFECT_" companion, when the scene has one) is drawn in one copy only, the
// side drawn at random. A click in either copy tests its point and the mirrored one; a find fades
// the difference out and scores "DifferenceFoundAmount" points, times the length of the quick
// series it belongs to (finds less than kSeriesMilliseconds apart). When all are found, or the
// clock runs out, the result screen is pushed.
//
// State XML "States/DifferenceGame.xml", element "DifferenceGame":
//   <DifferenceGame timelimit="seconds in hard difficulty (optional)">
//     <Variable name="DifferenceFoundAmount" value="50"/>
//     <DifferenceLayout phase=".." scene="UI XML of the painting" left=".." top=".." width=".."
//                       height=".." timelimit=".." bgactor="background actor id">
//       <actor name="difference id"/>  at most kMaxDifferences ids of kMaxNameLength units
//     </DifferenceLayout>
//   </DifferenceGame>
// The layout whose "phase" equals the game-wide value "phase" is used, else the first one. The
// scene file's first "UILayer" element lists the painting ("bgactor") and the differences as
// "UIActor" elements with "id", "spriteResource", "position" (in painting pixels) and
// "rotateCenter"; other actors are not created. A click finds a difference when the pixel of its
// sprite under the point is opaque (the sprite's own pixel test, with no margin around it), so
// a difference's picture must be drawn filled where the player is meant to click it.
//
// A layout without "scene" or one of the four rectangle attributes, a scene that does not load,
// or a state without an "Actors" layer is logged and leaves the game without differences: the
// clock stands still and the player leaves by the skip or menu button.
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "game/framework/MiniGame.h"

class TiXmlElement;
class UIActor;
class UIActorText;

class DifferenceGame : public MiniGame {
public:
  static constexpr float kLeftPictureX = 118.0f;
  static constexpr float kRightPictureX = 531.0f;
  static constexpr float kPictureY = 124.0f;
  static constexpr float kMirrorOffset = 413.0f;
  static constexpr uint32_t kSeriesMilliseconds = 500;
  static constexpr int32_t kMaxSoundIndex = 5;
  static constexpr uint32_t kMaxDifferences = 20;
  static constexpr uint32_t kMaxNameLength = 63;
  static constexpr const char* kRightPictureId = "BGPainting_ORIG";
  static constexpr const char* kStatePath = "States/DifferenceGame.xml";

  // What a scene actor is to the layout.
  enum ActorKind : int32_t { kNotListed = 0, kDifference = 1, kDifferenceEffect = 2 };
  // Walks the names from the last to the first: a name equal to id is a difference, id equal to
  // "EFFECT_" + name its companion; the plain comparison comes first at each name.
  static ActorKind classifyActor(const TavWString& id, const LayoutNameTable& names);
  // The package folder of a "phase" value.
  static const char* phaseFolder(const TavWString& phase);

  DifferenceGame();
  ~DifferenceGame() override;

  const char* getClassName() const override { return "DifferenceGame"; }
  void update(float seconds) override;
  void load() override;
  void initFromXML(const TavWString& path) override;
  void initState() override { initFromXML(TavWString(kStatePath)); }
  void onStylusDown(StylusEvent event) override;
  void addLayers() override;

  int32_t getDifferencesLeft() const { return m_iDifferencesLeft; }
  int32_t getDifferencesTotal() const { return m_iDifferencesTotal; }
  int32_t getComboCount() const { return m_iComboCount; }
  float getComboMultiplier() const { return m_fComboMultiplier; }
  const TavWString& getBackgroundActorName() const { return m_bgActorName; }
  UIActorText* getRemainingText() const { return m_pRemainingText; }
  UILayerPtr* getActorsLayer() const { return m_pActorsLayer; }

protected:
  // Tests a click at (x, y) in screen pixels (what a stylus press does).
  void testClick(float x, float y);
  // The result screen, its texts and the closing overlays.
  void pushResult();

private:
  // Builds the two pictures and the differences from the scene file; false when it cannot.
  bool buildPictures(const TiXmlElement* layout);
  UIActor* createCopy(const TiXmlElement* element, const TavWString& id, bool rightBackground, bool difference);
  void cutPainting(UIActor* actor);
  void placeSides();
  void createRemainingTexts();
  void setupSpamLayer();
  void updateRemainingText();

  UILayerPtr* m_pSpamLayer;
  TavWString m_bgActorName;
  int32_t m_iDifferencesLeft;
  int32_t m_iDifferencesTotal;
  UIActorText* m_pRemainingText;
  UIActorText* m_pRemainingTextShadow;
  UILayerPtr* m_pActorsLayer;
  int32_t m_iComboCount;
  float m_fComboMultiplier;
  uint32_t m_lastFindTime;
  bool m_bFoundBefore;  // m_lastFindTime holds a find
  // The layout being built.
  LayoutNameTable m_names;
  int32_t m_iLeft, m_iTop, m_iWidth, m_iHeight;
  TavArray<UIActor*> m_created;  // the copies of this layout, in creation order
};
