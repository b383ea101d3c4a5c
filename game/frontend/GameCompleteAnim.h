#pragma once
// The screen at the end of the game's part: the chapter progress screen comes up after 0.05
// seconds; six seconds after the start its items light up and an ink blotch wipes the covering
// layer "ItemBlotchAway" away; once the player has dismissed it the credits roll as on the
// credits screen. While the progress screen shows, taps and presses are dropped and
// "fadeOutPopup" is taken only when "GameCompleteAnim" sent it.
//
// The opening is drawn in layers that must not show through one another: the progress screen
// fades in alone (the credits' book stays out of sight from the screen's own fade-in until the
// progress screen fades out again); once it is opaque the cover fades in over it (by its actors' alpha alone: a fade
// animation would also play their scale, shrinking the stretched plate), and the progress-screen actors marked
// "covered" (the lanterns and their names, which lie under the cover) appear only once the cover
// is opaque, so no half-faded piece ever shows through another.
#include "game/frontend/Credits.h"

class GameCompleteAnim : public Credits {
public:
  static const char* const kStatePath;  // "States/Part1GameCompleteAnim.xml"
  static constexpr float kOpeningTime = 6.0f;
  static constexpr float kProgressScreenAt = 5.95f;
  static constexpr float kItemBlotchSpeed = 0.2f;
  static constexpr float kCoverFadeSeconds = 0.25f;

  GameCompleteAnim() = default;

  const char* getClassName() const override { return "GameCompleteAnim"; }
  void update(float seconds) override;
  void initState() override;
  void showProgressScreen(const TavWString& layerId) override;
  void onUIEvent(UIEvent* event) override;

  float getOpeningTime() const { return m_fOpeningTime; }
  bool isProgressScreenShown() const { return m_pPopupLayer != nullptr; }

  // How far the cover has come in (see above).
  enum CoverStage { kCoverNone, kCoverWaitsForScreen, kCoverFadingIn, kCoverOpaque };
  CoverStage getCoverStage() const { return m_coverStage; }

protected:
  void requestResources() override;
  void addLayers() override;

private:
  void lightItems();
  void advanceCover(float seconds);
  void setCoverOpacity(float opacity);
  void showCovered();
  void setBookVisible(bool visible);
  UILayer* coverLayer() const;

  float m_fOpeningTime = kOpeningTime;
  CoverStage m_coverStage = kCoverNone;
  float m_fCoverOpacity = 0.0f;      // 0 to 1 while the cover fades in
  TavArray<uint8_t> m_coverAlphas;  // the cover actors' own alphas, in layer order
};
