#pragma once
// The story as a two-page book ("StoryBook", state XML "States/StoryBook.xml", text
// "Books/Story/Full.xml"): the text laid out into lines of 265 pixels for one of three fonts
// ("bookfnt1".."bookfnt3"), 15 lines a page, spreads turned by a flip movie ("MovieLayerForward"
// and "MovieLayerBackward" when the XML has them) or the page-turn effect, each new spread
// revealed by the ink blotch; buttons, drags of more than 300 pixels, the page slider and three
// font sizes. The page and the font are kept in the profile ("storybook.iCurPage",
// "storybook.iFont"). The story's layout for the three fonts is made once (the intro does it
// while its loading screen runs) and shared: the layout cache of BookLayout.h.
//
// Book states: 0 start, 1 reading, 2 fade in, 3 turning, 4 after a turn.
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"
#include "game/framework/GameState.h"
#include "game/frontend/BookLayout.h"

class GxAnim;
class GxFont;
class TiXmlElement;
class UIActor;
class UIActorText;
class UILayer;

class StoryBook : public GameState {
public:
  using StoryBookChapter = booklayout::Chapter;

  static const char* const kStatePath;   // "States/StoryBook.xml"
  static const char* const kBookPath;    // "Books/Story/Full.xml"
  static const char* const kBookPackage; // "Books/Story"
  static const char* const kFontNames[booklayout::kFontCount];
  static constexpr int32_t kLineActors = 30;

  StoryBook();
  ~StoryBook() override;

  const char* getClassName() const override { return "StoryBook"; }
  void enter() override;
  void suspend(bool removeLayers) override;
  void resume() override;
  void update(float seconds) override;
  void load() override;
  void initFromXML(const TavWString& path) override;
  void initState() override { initFromXML(TavWString(kStatePath)); }
  void setLayersVisible(bool visible) override;
  void onStylusMove(StylusEvent event) override;
  void onStylusUp(StylusEvent event) override;
  void onStylusDown(StylusEvent event) override;
  void refresh() override;
  void addLayers() override;
  void onUIEvent(UIEvent* event) override;

  virtual void layoutBook();
  virtual void updateLayout();
  virtual void saveCurrentPage();
  virtual int32_t loadCurrentPage();
  virtual void saveFontIndex();
  virtual int32_t loadFontIndex();
  virtual const TiXmlElement* loadBookXML();

  // Fills the shared layout cache for the three fonts (the intro's pre-layout); nothing when it
  // is filled already or the book does not use it.
  void buildLayoutCache();
  // The intro's hook: a temporary book lays the story out for the three fonts.
  static void prelayoutStoryBook();
  // The language changed while the game runs (the language folder was previousFolder): the
  // story's text is read again from the new folder and laid out again at once for the three
  // fonts, as the intro did, so that the next book opens on its pages without laying them out.
  static void followLanguage(const TavWString& previousFolder);

  // The spread shown and the way there.
  virtual void showPage();
  void turnForward();
  void turnBackward();
  void changeFont(int32_t index);

  // The back key: "menuBtn_Exit" gets a tap when it is there and enabled.
  static bool onBackKey(GameState* book);

  int32_t getBookState() const { return m_iBookState; }
  int32_t getCurrentPage() const { return m_iCurrentPage; }
  int32_t getPageCount() const { return m_iPageCount; }
  int32_t getFontIndex() const { return m_iFontIndex; }
  int32_t getDragState() const { return m_iDragState; }
  const TavArray<TavWString>* getLines() const { return m_pLines; }
  const TavArray<StoryBookChapter>* getChapters() const { return m_pChapters; }
  UIActorText* getLineActor(int32_t k) const { return m_lineActors[k]; }
  bool usesLayoutCache() const;

protected:
  // The actor of the game layer (or the named layer), or null.
  UIActor* gameActor(const char* id) const;
  UIActor* hudActor(const char* id) const;
  UILayer* gameLayer() const;
  // Positions the 30 line actors for the current font.
  void placeLineActors();
  // Chapter index of a spread (-1 without chapters).
  int32_t chapterOf(int32_t page) const;
  void updateNavigation(bool turning);
  void updateScrubber();
  void hideBook();
  void fadeInBook();
  void fadeOutBook();
  void animatePages(const GxAnim* anim, bool enable);
  void turn(bool forward);
  void dropMovieLayer();
  void afterTurn();
  void onDragSlider(bool end);
  void openBuyPage();
  void moveFontHighlight();
  // Line layout for the current font (the measure of m_pFont).
  void layoutInto(booklayout::Layout& layout, const TiXmlElement* root, bool titles);

  GxFont* m_pFont;
  TavArray<TavWString>* m_pLines;
  TavArray<StoryBookChapter>* m_pChapters;
  TavArray<uint32_t>* m_pTextEnds;  // beside m_pLines: the last line of each page text
  float m_fLineRise = 0.0f;          // from the top of a line's row down to its baseline (text offset)
  UILayerPtr* m_pMovieLayer;
  int32_t m_iBookState;
  ProfileManager* m_pProfileManager;
  UIActorText* m_lineActors[kLineActors];
  TavVector2D m_lineOffsets[kLineActors];  // each line actor's own text offset
  int32_t m_iPageCount;
  int32_t m_iCurrentPage;
  bool m_bUseLayoutCache;
  int32_t m_iFontIndex;
  int32_t m_iDragState;
  bool m_bPrelayout;
  uint16_t m_sDownX, m_sDownY, m_sStylusX, m_sStylusY;

private:
  booklayout::Layout* m_pOwnLayout;  // a book off the cache owns its arrays
  int32_t m_iFrameCounter;
};
