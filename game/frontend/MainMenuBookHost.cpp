// The main menu answering the location book and the story board (BookMenuLink.h) while it
// lives: its game flow, playlist, progress texts, loading display and page flips.
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/MainMenu.h"

namespace {

// Keeps no state of its own: each override forwards to the menu, so callers see and change its
// live chapter, playlist and movie state.
class MainMenuBookHost : public BookMenuHost {
public:
  explicit MainMenuBookHost(MainMenu& menu) : m_menu(menu) {}

  const GameFlow::Chapter* currentChapter() override { return m_menu.getCurrentChapter(); }
  uint32_t chapterCount() override { return m_menu.getChapterCount(); }
  int32_t chapterPoints(const GameFlow::Chapter* chapter) override { return m_menu.getChapterPoints(chapter); }
  TavWString locationProgressText(const TavWString& id) override { return m_menu.getLocationProgressText(id); }
  bool hasSceneSetup(const TavWString& sceneId) override { return m_menu.hasSceneSetup(sceneId); }
  // The state class name the menu returns, empty when the current chapter has no such scene, is
  // dropped here.
  void prepareScene(const TavWString& sceneId) override { m_menu.prepareScene(sceneId); }
  GameFlow::StoryBoard* findStoryBoard(const TavWString& id) override { return m_menu.findStoryBoard(id); }
  // More than a query: once the last entry is consumed, the menu resets and stores the list before
  // answering false.
  bool hasPendingAutoPlay() override { return m_menu.hasPendingAutoPlay(); }
  bool playNext(bool pushNow) override { return m_menu.playNext(pushNow); }
  void returnToMainMenu() override { m_menu.returnToMainMenu(); }
  bool reloadMenuResources() override { return m_menu.reloadMenuResources(); }
  void showLoadingChapter() override { m_menu.showLoadingChapter(); }
  void hideLoadingChapter() override { m_menu.hideLoadingChapter(); }
  // The leading :: selects the free function; without it this method would call itself endlessly.
  void playPageTurnSound() override { ::playPageTurnSound(); }
  void playBackwardFlipMovie() override { m_menu.playBackwardFlipMovie(); }
  void playForwardFlipMovie() override { m_menu.playForwardFlipMovie(); }
  void switchPage() override { m_menu.switchPage(); }
  // Replaces whatever out held rather than appending to it.
  void listStoryBoards(TavArray<GameFlow::StoryBoard*>& out) override { out = m_menu.getStoryBoards(); }

private:
  // A plain reference, so the menu must outlive this host.
  MainMenu& m_menu;
};

}  // namespace

// Allocated with new; ownership passes to the caller.
BookMenuHost* MainMenu::createBookMenuHost(MainMenu& menu) { return new MainMenuBookHost(menu); }
