/*
 * Plays a story board by polling: each running update() advances one clock and steps through the
 * delay, the timed showcases and the page turns, while the stage does the drawing. start() comes
 * first and leaves the clock stopped; setRunning() releases it. A click counts only while
 * showcases are running or everything is shown, so one made during a page's fade is dropped.
 */
#include "game/frontend/StoryBoardTimeline.h"

void StoryBoardTimeline::start(GameFlow::StoryBoard* board) {
  m_pBoard = board;
  m_iState = kWaiting;
  m_fTime = 0.0f;
  m_iTextIndex = 0;
  m_bRunning = false;
}

bool StoryBoardTimeline::showNextPage() {
  if (!m_pBoard || m_iTextIndex >= m_pBoard->texts.size()) {
    showNextButton(true);
    m_iState = kAllShown;
    return false;
  }
  m_stage.showPage(m_pBoard->texts[m_iTextIndex]);
  ++m_iTextIndex;
  return true;
}

void StoryBoardTimeline::showNextButton(bool show) {
  m_stage.showNextButton(show);
  if (!m_pBoard) return;
  for (uint32_t i = 0; i < m_pBoard->showcases.size(); ++i) {
    if (m_pBoard->showcases[i].id == "next") {
      m_pBoard->showcases[i].shown = show;
      break;
    }
  }
}

void StoryBoardTimeline::update(float dt) {
  if (!m_bRunning) return;
  if (!m_pBoard) {
    // No such board in the flow: nothing to show, but the board can still be left.
    if (m_iState == kWaiting) showNextPage();
    return;
  }
  m_fTime += dt;
  switch (m_iState) {
    case kWaiting:
      if (m_pBoard->popupDelay < m_fTime) {
        m_iState = kShowing;
        m_fTime = 0.0f;
        // Clears flags left in the board record by an earlier run, which would hold back their
        // showcases.
        for (uint32_t i = 0; i < m_pBoard->showcases.size(); ++i) m_pBoard->showcases[i].shown = false;
      }
      break;
    case kShowing: {
      bool pending = false;
      bool ranOut = false;
      for (uint32_t i = 0; i < m_pBoard->showcases.size(); ++i) {
        GameFlow::StoryShowcase& showcase = m_pBoard->showcases[i];
        if (showcase.time > m_fTime) {
          pending = true;
          continue;
        }
        if (showcase.shown) continue;
        // Marked even when the actor is not waiting, so a showcase is tried once and not again on
        // each update.
        showcase.shown = true;
        if (!m_stage.isWaiting(showcase.id)) continue;
        if (showcase.id == "text") {
          if (!showNextPage()) ranOut = true;
        } else if (showcase.id == "next") {
          showNextButton(true);
        } else {
          m_stage.showPicture(showcase.id, showcase.fade);
        }
      }
      if (ranOut) {
        m_iState = kAllShown;
      } else if (!pending && m_iTextIndex >= m_pBoard->texts.size()) {
        showNextButton(true);
        m_iState = kAllShown;
      }
      break;
    }
    case kNextPage:
      if (showNextPage()) m_iState = kShowing;
      break;
    case kPageFading:
      if (!m_stage.hasRunningEffects()) {
        m_stage.clearPage();
        m_iState = kNextPage;
      }
      break;
    default:
      break;
  }
}

void StoryBoardTimeline::onNextButton() {
  if (m_iState == kAllShown) {
    m_iState = kIdle;
    m_stage.leave();
  } else if (m_iState == kShowing) {
    m_stage.turnPage();
    // Clears the flag of the first "next" showcase. The clock is not reset, so after the new page
    // that showcase is due at once if its time has passed.
    showNextButton(false);
    m_iState = kPageFading;
  }
}
