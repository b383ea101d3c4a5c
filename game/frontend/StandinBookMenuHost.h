#pragma once
// STAND-IN for the main menu's answers to the location book and the story board, until the
// main menu installs its own host: the game flow read by itself ("States/GameFlowPart1.xml"),
// its current chapter from the profile, and, when the profile names no chapter yet, the first
// chapter opened (its unlocked locations and their scenes without a minimum). It keeps no
// playlist and knows no progress texts; the flips, the loading display and the menu's return
// do nothing.
#include "game/frontend/BookMenuLink.h"

class StandinBookMenuHost : public BookMenuHost {
public:
  StandinBookMenuHost();

  const GameFlow::Chapter* currentChapter() override { return m_flow.getCurrentChapter(); }
  uint32_t chapterCount() override { return m_flow.getChapterCount(); }
  int32_t chapterPoints(const GameFlow::Chapter* chapter) override;
  TavWString locationProgressText(const TavWString&) override { return TavWString(); }
  bool hasSceneSetup(const TavWString& sceneId) override { return m_flow.hasSceneSetup(sceneId); }
  void prepareScene(const TavWString&) override {}
  GameFlow::StoryBoard* findStoryBoard(const TavWString& id) override { return m_flow.findStoryBoard(id); }
  bool hasPendingAutoPlay() override { return false; }
  bool playNext(bool) override { return false; }
  void returnToMainMenu() override {}
  bool reloadMenuResources() override { return false; }
  void showLoadingChapter() override {}
  void hideLoadingChapter() override {}
  void playPageTurnSound() override {}
  void playBackwardFlipMovie() override {}
  void playForwardFlipMovie() override {}
  void switchPage() override {}
  void listStoryBoards(TavArray<GameFlow::StoryBoard*>& out) override { out = m_flow.getStoryBoards(); }

private:
  GameFlow m_flow;
};

// The stand-in host, made on first use while no other host is installed; released by
// releaseStandinBookMenuHost (when the game screens are unregistered).
BookMenuHost* standinBookMenuHost();
void releaseStandinBookMenuHost();
