#pragma once
// The clock and the states of a story board, apart from its UI. The screen is the stage: the
// timeline asks it whether a showcase's actor is waiting (present and hidden) and tells it what
// to show. The board record belongs to the main menu; the timeline writes only its showcases'
// "shown" flags.
//
// States: 0 idle (before the start, after leaving); 1 waiting the board's pop-up delay; 5 showing
// the pictures at their times and the pages ("nextButton" turns the page); 7 the page fading
// out (until the screen's effects have finished); 4 showing the next page; 6 everything shown
// ("nextButton" leaves). The clock stands still until setRunning (the loading display has
// faded out). When the pages run out while a showcase still asks for one, the next button
// comes back and the board waits to be left (state 6). A board the flow does not hold shows
// nothing but the next button, so that it can be left.
#include <cstdint>

#include "engine/core/text/TavWString.h"
#include "game/frontend/GameFlow.h"

class StoryBoardStage {
public:
  virtual ~StoryBoardStage() {}
  // The showcase's actor exists and is hidden ("text": the page text actor).
  virtual bool isWaiting(const TavWString& id) = 0;
  virtual void showPicture(const TavWString& id, bool fade) = 0;
  // Shows the text actor with the page of that key.
  virtual void showPage(const TavWString& key) = 0;
  virtual void showNextButton(bool show) = 0;
  virtual bool hasRunningEffects() = 0;
  // The faded page's text drops to alpha 0 before the next one comes.
  virtual void clearPage() = 0;
  // The page fades out (the "nextButton" in state 5).
  virtual void turnPage() = 0;
  // The board is left (the "nextButton" in state 6).
  virtual void leave() = 0;
};

class StoryBoardTimeline {
public:
  enum State : int32_t { kIdle = 0, kWaiting = 1, kNextPage = 4, kShowing = 5, kAllShown = 6, kPageFading = 7 };

  explicit StoryBoardTimeline(StoryBoardStage& stage) : m_stage(stage) {}

  // The board is built: the pop-up delay starts once the clock runs.
  void start(GameFlow::StoryBoard* board);
  void setRunning() { m_bRunning = true; }
  void update(float dt);
  // The "nextButton" event.
  void onNextButton();
  // Shows or hides the next button; hiding re-arms the first "next" showcase.
  void showNextButton(bool show);

  int32_t getState() const { return m_iState; }
  bool isRunning() const { return m_bRunning; }
  float getTime() const { return m_fTime; }
  uint32_t getTextIndex() const { return m_iTextIndex; }
  GameFlow::StoryBoard* getBoard() const { return m_pBoard; }

private:
  // The next page, or false (next button shown, state 6) when the pages have run out.
  bool showNextPage();

  StoryBoardStage& m_stage;
  GameFlow::StoryBoard* m_pBoard = nullptr;
  int32_t m_iState = kIdle;
  bool m_bRunning = false;
  float m_fTime = 0.0f;
  uint32_t m_iTextIndex = 0;
};
