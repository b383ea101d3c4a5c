#pragma once
// One story board of the game flow between scenes (the board named by the game-wide value
// "phase"): its clue picture, pictures appearing at their times, and pages of story text on a
// blackboard, each revealed with the ink blotch and turned with the "next" button. It opens over
// the loading display ("LoadingLayer" of "StoryBoard/StoryBoard.xml"), which it fades out
// first; its clock starts when the display raises "fadeOutLoadingComplete". Leaving (the
// "nextButton" once everything is shown) marks the playlist entry done ("incrementNextAutoPlay")
// and the board finished (board id + ".finished"); the XML's handlers and the main menu's
// playlist take the game on.
#include <cstdint>

#include "game/framework/GameState.h"
#include "game/frontend/StoryBoardTimeline.h"

class UIActorText;

class StoryBoard : public GameState, private StoryBoardStage {
public:
  static const char* const kStatePath;  // "StoryBoard/StoryBoard.xml"
  static constexpr int32_t kScreenWidth = 1024;
  static constexpr int32_t kScreenHeight = 768;
  static constexpr float kOverlaySpeed = 2.0f;

  StoryBoard();

  const char* getClassName() const override { return "StoryBoard"; }
  void load() override;
  void initState() override { initFromXML(TavWString(kStatePath)); }
  void initFromXML(const TavWString& path) override;
  void update(float seconds) override;
  void onUIEvent(UIEvent* event) override;

  const StoryBoardTimeline& getTimeline() const { return m_timeline; }
  UIActorText* getText() const { return m_pText; }
  float getTextLeft() const { return m_fTextLeft; }
  float getTextTop() const { return m_fTextTop; }

protected:
  virtual void playSound(const TavWString& name);

private:
  // The stage of the timeline.
  bool isWaiting(const TavWString& id) override;
  void showPicture(const TavWString& id, bool fade) override;
  void showPage(const TavWString& key) override;
  void showNextButton(bool show) override;
  bool hasRunningEffects() override { return GameState::hasRunningEffects(); }
  void clearPage() override;
  void turnPage() override;
  void leave() override;

  // Places the clue picture's centre at its XML position.
  void centreCluePicture();
  void showLoadingDisplay();
  UIActor* gameActor(const char* id) const;
  UIActor* gameActor(const TavWString& id) const;

  StoryBoardTimeline m_timeline;
  UIActorText* m_pText;
  UILayer* m_pTextLayer;
  float m_fTextTop;
  float m_fTextLeft;
};
