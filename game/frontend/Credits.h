#pragma once
// The credits: an open book whose two pages ("LeftLayer" and "RightLayer") fill and empty on
// their own. Each page walks its own list of entries from the "Credits" element of the state XML
// ("leftcredit" / "rightcredit" elements, each list in document order) up to the next "pause",
// lays them out, reveals them with the ink blotch, holds them for the pause and takes them away
// with the blotch again; a list that ends starts over. The player finishes with the book's exit
// button ("finishedReading"): the pages turn back with the page turn, and "flipBackward" pops
// the screen and lets the main menu play its backward flip.
//
// Entry attributes: "type" ("sectionheading", "header", "normal", "image", "bigskip", "medskip",
// "tinyskip", "vskip", "pause"; others are skipped), "side" ("other": the opposite page's x),
// "value" (a title or the title actor's animation choice; a text, "#" + key for a string-table
// key; vskip pixels, 5 when absent; pause seconds) and "file" (an image's picture).
// Set-up values: attributes of the game layer's actor "defaults" ("left", "right", "top_lhs",
// "bottom_lhs", "top_rhs", "bottom_rhs", "header-height", "normal-height", "bigskip", "medskip",
// "tinyskip", "headerFont", "normalFont", "header-spacing", "normal-spacing").
//
// Screen states: 0 start, 4 fading in, 1 rolling, 2 finishing, 7 turning the page back.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/GameState.h"

class GxAnim;
class GxSpriteResource;
class TiXmlElement;
class UIActor;
class UIActorText;
class UILayer;

class Credits : public GameState {
public:
  static const char* const kStatePath;  // "States/Credits.xml"
  static constexpr int32_t kScreenWidth = 1024;
  static constexpr int32_t kScreenHeight = 768;
  static constexpr float kEntryGap = 5.0f;
  static constexpr float kDefaultVSkip = 5.0f;
  static constexpr float kListEndHold = 1.0f;
  static constexpr float kFinishedHold = 1000000.0f;

  // The running state of one page's list.
  struct Column {
    UILayer* layer = nullptr;
    TavArray<UIActor*>* actors = nullptr;
    const TiXmlElement* first = nullptr;
    const TiXmlElement* current = nullptr;
    const char* entryName = "";
    float ownX = 0.0f;
    float otherX = 0.0f;
    float* pageTime = nullptr;
  };

  Credits();
  ~Credits() override;

  const char* getClassName() const override { return "Credits"; }
  void resume() override;
  void update(float seconds) override;
  void load() override;
  void initFromXML(const TavWString& path) override;
  void initState() override;
  void addLayers() override;
  void onUIEvent(UIEvent* event) override;

  // The lines of a text box and the height its entry takes: the box height over the line
  // height, truncated, at least 1 (also when the line height is unknown), times the kind's
  // height, plus the entry gap.
  static float entryHeight(float boxHeight, float lineHeight, float kindHeight);

  int32_t getScreenState() const { return m_iScreenState; }
  float getLeftTime() const { return m_fLeftTime; }
  float getRightTime() const { return m_fRightTime; }
  bool isLeftFading() const { return m_bLeftFading != 0; }
  bool isRightFading() const { return m_bRightFading != 0; }
  const TavArray<UIActor*>& getLeftActors() const { return m_leftActors; }
  const TavArray<UIActor*>& getRightActors() const { return m_rightActors; }
  UILayer* getLeftLayer() const { return m_pLeftLayer; }
  UILayer* getRightLayer() const { return m_pRightLayer; }

protected:
  // The height of a text actor's box (the font's measure); a seam for the tests.
  virtual float measureTextHeight(UIActorText* text);
  virtual void requestResources();
  // The credits part of the frame (the state machine), after the base update.
  void updateCredits(float seconds);

private:
  void readDefaults();
  void hideScreen();
  void fadeInScreen();
  void animatePages(const GxAnim* anim, bool fadingIn);
  void updateColumn(Column& column, uint8_t& fading);
  void takePageAway(Column& column, uint8_t& fading);
  void layOutPage(Column& column);
  UIActor* makeTextEntry(const TiXmlElement* entry, bool header);
  UIActor* makeImageEntry(const TiXmlElement* entry, float& width, float& height);
  void applySectionHeading(const TavWString& value);
  void emptyPage(TavArray<UIActor*>& actors, UILayer* layer);
  // Deletes an entry actor that no layer holds (an image's sprite resource with it).
  void deleteEntryActor(UIActor* actor);
  void finish();
  UILayer* findPageLayer(const char* id);

  int32_t m_iScreenState;
  int32_t m_iFrameCount;
  float m_fLeft, m_fRight;
  float m_fTopLhs, m_fBottomLhs, m_fTopRhs, m_fBottomRhs;
  float m_fHeaderHeight, m_fNormalHeight;
  float m_fBigSkip, m_fMedSkip, m_fTinySkip;
  float m_fEntryGap;
  TavWString m_headerSpacing, m_normalSpacing;
  TavWString m_headerFont, m_normalFont;
  UILayer* m_pLeftLayer;
  UILayer* m_pRightLayer;
  TavArray<UIActor*> m_leftActors;
  TavArray<UIActor*> m_rightActors;
  float m_fLeftTime, m_fRightTime;
  Column m_leftColumn, m_rightColumn;
  uint8_t m_bLeftFading, m_bRightFading;
  bool m_bLeaving = false;  // "flipBackward" has popped the screen
  // Measured line heights of header and normal entries (-1 until measured), and the image
  // entries' sprite resources (kept until their actors are gone).
  float m_fHeaderLine, m_fNormalLine;
  TavArray<GxSpriteResource*> m_imageSprites;
  TavArray<UIActor*> m_imageActors;
};
