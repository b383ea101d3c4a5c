#pragma once
// The screen at the end of the game's part: the chapter progress screen comes up after 0.05
// seconds; six seconds after the start its items light up and an ink blotch wipes the covering
// layer "ItemBlotchAway" away; once the player has dismissed it the credits roll as on the
// credits screen. While the progress screen shows, taps and presses are dropped and
// "fadeOutPopup" is taken only when "GameCompleteAnim" sent it.
#include "game/frontend/Credits.h"

class GameCompleteAnim : public Credits {
public:
  static const char* const kStatePath;  // "States/Part1GameCompleteAnim.xml"
  static constexpr float kOpeningTime = 6.0f;
  static constexpr float kProgressScreenAt = 5.95f;
  static constexpr float kItemBlotchSpeed = 0.2f;

  GameCompleteAnim() = default;

  const char* getClassName() const override { return "GameCompleteAnim"; }
  void update(float seconds) override;
  void initState() override;
  void showProgressScreen(const TavWString& layerId) override;
  void onUIEvent(UIEvent* event) override;

  float getOpeningTime() const { return m_fOpeningTime; }
  bool isProgressScreenShown() const { return m_pPopupLayer != nullptr; }

protected:
  void requestResources() override;

private:
  void lightItems();

  float m_fOpeningTime = kOpeningTime;
};
