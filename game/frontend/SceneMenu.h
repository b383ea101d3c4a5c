#pragma once
// The location book: an open book whose left page (the game layer) lists the locations of the
// current chapter with their progress, and whose right page (a second UI layer, chosen by the
// game-wide value "nextLayer") shows one location's scenes and mini-game with an information
// panel. The look and most reactions are the state XML's (named by the game-wide value
// "nextScene", else "States/SceneMenu.xml"); the book decides what is available from the profile, places texts, runs the
// blotch fades and page turns, glides the highlight and the selector, and launches the scene
// ("startMainGame": "MainGame" with the book's parameters, or "minigame-N[-phase]"), the journal
// and the progress screen.
//
// Phases: 0 idle; 1 shown (the highlight follows its target); 2 waiting to fade in (the next
// update fades the page in); 3 waiting five updates before the next right page; 4 turning the
// page before pushing the journal (once the effects have finished).
//
// Without a current chapter (after the last one) the pages show a blank heading and no location
// or scene is available.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/GameState.h"

class UIActor;
class UILayer;

class SceneMenu : public GameState {
public:
  // The book's state XML when the game-wide "nextScene" names none.
  static const char* const kDefaultStatePath;  // "States/SceneMenu.xml"
  static constexpr float kOverlaySpeed = 2.0f;
  static constexpr int32_t kPageWidth = 512;
  static constexpr int32_t kScreenWidth = 1024;
  static constexpr int32_t kScreenHeight = 768;
  static constexpr float kNoHighlightTarget = -100000.0f;
  static constexpr int32_t kNextLayerDelay = 5;

  SceneMenu();
  ~SceneMenu() override;

  const char* getClassName() const override { return "SceneMenu"; }
  void suspend(bool removeLayers) override;
  void resume() override;
  void update(float seconds) override;
  void load() override { requestResources(false); }
  void initFromXML(const TavWString& path) override;
  void initState() override;
  void refresh() override;
  void addLayers() override;
  void enableMenuButtons() override;
  void onUIEvent(UIEvent* event) override;
  void onUICommand(UICommand* command) override;

  // The book's images again, at the level of its first load (the menu unloaded them).
  void reloadImages();
  // Ends every running page effect at once (release, completion, delete).
  void endEffects();

  int32_t getPhase() const { return m_iPhase; }
  float getHighlightTarget() const { return m_fHighlightTargetY; }
  UILayer* getRightPage() const;
  UIActor* getMovingSelector() const { return m_pMovingSelector; }
  const TavVector2D& getSelectorTarget() const { return m_vSelectorTarget; }
  uint32_t getPendingClassID() const { return m_iPendingClassID; }

protected:
  // The three packages of the book (images only, or all files).
  virtual void requestResources(bool imagesOnly);
  virtual void playSound(const TavWString& name);

private:
  void hideBook();
  void animateBook(const TavWString& animName);
  void updateHeading();
  void setUpPageSets();
  void fadeInPage();
  void fadeOutPage();
  void fadeToNext();
  void showNextLayer();
  void setUpLocationPage();
  void enableBookButtons();
  void setHiddenSceneInfo(UIActor* button);
  void moveHighlightTo(const TavWString& id);
  void pageTurnOut();
  void flipPage();
  void startGame();
  void openJournal();
  void removeRightPage();
  // Book-wide "invisible" before a push or a refresh (with the loading layer: also its actors).
  void hideForPush(bool loadingToo);

  bool hasChapter() const { return m_bHasChapter; }
  bool isReplay() const;
  // Unlocked and, unless in replay mode, not finished (a location or a scene id).
  bool isAvailable(const TavWString& id) const;
  UILayer* leftPage() const;
  UIActor* leftDefaults() const;
  UIActor* rightDefaults() const;

  uint32_t m_iPendingClassID;
  bool m_bRightPageGone;
  int32_t m_iPhase;
  UIActor* m_pMovingSelector;
  TavVector2D m_vSelectorTarget;
  bool m_bPlaceSelectorNow;
  float m_fHighlightTargetY;
  int32_t m_iResourceLevel;
  int32_t m_iNextLayerCount;
  // The current chapter as the book last read it (refreshed by updateHeading and fadeInPage).
  bool m_bHasChapter;
  TavWString m_chapterId;
  // The book has been left (its page turned back to the menu): a held fade reporting its end
  // again must not leave a second time, which would pop the menu beneath as well.
  bool m_bLeft;
  // A game was started from the page: the other actors' ends of the same fade-out start none.
  bool m_bGameStarted = false;
  // The right page fades out for the next one: its end, held and reported again while the fade
  // rests there, shows the next page once (a second time would take the new page away again).
  bool m_bRightPageFadingOut = false;
};
