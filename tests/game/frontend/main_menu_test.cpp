// The main menu's phases frame by frame: the opening movie's end, the menu coming in, the movie
// layer fading out in thirteen frames, the highlight following "moveCursorTO", and the push of
// "pushNext" after a flip.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/files/ResourceManager.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/core/GraphicsModule.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/core/object/FactoryManager.h"

#include "engine/ui/UIActor.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BufferedEffect.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/SceneMenu.h"
#include "tests/game/framework/FrameworkTestSupport.h"
#include "tests/support/GLFixture.h"
#include "tests/support/LogCapture.h"
#include "tools/movies/MovieWriter.h"

namespace {

const char* kMenuLayers =
    "<UILayer id=\"GameLayer\"><UIActor id=\"mainmenu_selection_highlight\" position=\"752,303\"/>"
    "<UIActor id=\"near\" position=\"752,400\"/><UIActor id=\"far\" position=\"752,2000\"/></UILayer>"
    "<UILayer id=\"CursorLayer\"/><UILayer id=\"LoadingLayer\"/>"
    "<UILayer id=\"MovieLayer\"><UIActor id=\"movie\" class=\"UIActorMovie\"/></UILayer>";

class MainMenuTest : public FrameworkTest {
protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    writeState("MainMenuPart1", kMenuLayers, "MainMenu");
    writeState("Other", "<UILayer id=\"GameLayer\"/>");
    writeState("Book", "<UILayer id=\"GameLayer\"/><UILayer id=\"CursorLayer\"/><UILayer id=\"LoadingLayer\"/>");
    loadStates();
    listedGameManager();  // registers the screens, the main menu among them
    sm()->pushState(new TestScreen());
    frame();
  }

  // Pushes the menu and runs frames until it is idle (its opening movie has none to play).
  MainMenu* idleMenu() {
    MainMenu* menu = dynamic_cast<MainMenu*>(gm()->pushState(hashString("MainMenu"), wide("belowstate"), TavWString()));
    EXPECT_NE(menu, nullptr);
    for (int i = 0; i < 10 && menu && menu->getMenuPhase() != MainMenu::kPhaseIdle; ++i) frame();
    EXPECT_EQ(menu ? menu->getMenuPhase() : -1, MainMenu::kPhaseIdle);
    return menu;
  }
  static UIActor* actor(MainMenu* menu, const char* layer, const char* id) {
    UILayer* l = menu->getUIManager()->getLayer(wide(layer));
    return l ? l->findActor(wide(id)) : nullptr;
  }

  LogCapture m_log;  // the flow file is missing here
};

TEST_F(MainMenuTest, OpeningMovieLayerKeepsTwoThirdsOfItsAlphaAndGoesOnTheThirteenthFrame) {
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(MainMenu::getInstance(), menu);
  EXPECT_TRUE(MainMenu::isIdleThreadStarted());
  ASSERT_NE(menu->getMovieLayer(), nullptr);
  UIActor* movie = actor(menu, "MovieLayer", "movie");
  ASSERT_NE(movie, nullptr);
  movie->setAlpha(255);
  const int expected[] = {170, 113, 75, 50, 33, 22, 14, 9, 6, 4, 2, 1};
  for (int a : expected) {
    frame();
    EXPECT_EQ(movie->getColor().a, a);
    ASSERT_NE(menu->getMovieLayer(), nullptr);
  }
  frame();
  EXPECT_EQ(movie->getColor().a, 0);
  EXPECT_EQ(menu->getMovieLayer(), nullptr);
}

TEST_F(MainMenuTest, HighlightFollowsMoveCursorTenthByTenthOrJumps) {
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  UIActor* highlight = actor(menu, "GameLayer", "mainmenu_selection_highlight");
  ASSERT_NE(highlight, nullptr);
  UIEvent near(wide("moveCursorTOnear"), TavWString());
  menu->onUIEvent(&near);
  EXPECT_FLOAT_EQ(menu->getHighlightTargetY(), 370.0f);
  frame();
  EXPECT_NEAR(highlight->getUIPosition().y, (9.0f * 303.0f + 370.0f) / 10.0f, 0.01f);
  EXPECT_FLOAT_EQ(highlight->getUIPosition().x, 752.0f);
  UIEvent far(wide("xmoveCursorTOfar"), TavWString());  // "moveCursorTO" anywhere in the name:
  menu->onUIEvent(&far);                                // the id is what follows its 12th character
  EXPECT_FLOAT_EQ(menu->getHighlightTargetY(), 370.0f);  // "Ofar" names nothing
  UIEvent farExact(wide("moveCursorTOfar"), TavWString());
  menu->onUIEvent(&farExact);
  EXPECT_FLOAT_EQ(menu->getHighlightTargetY(), 1970.0f);
  frame();
  EXPECT_FLOAT_EQ(highlight->getUIPosition().y, 1970.0f);  // more than 1000 away: a jump
}

TEST_F(MainMenuTest, AfterAFlipAnEmptyPushNextBringsTheMenuBackAndANamedOneIsPushed) {
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  menu->switchPage();
  frame();  // counter 1: nothing yet
  EXPECT_EQ(menu->getMenuPhase(), MainMenu::kPhaseAfterFlip);
  frame();
  EXPECT_EQ(menu->getMenuPhase(), MainMenu::kPhaseAppearing);
  frame();
  EXPECT_EQ(menu->getMenuPhase(), MainMenu::kPhaseIdle);

  gm()->setValue(wide("pushNext"), wide("TestScreen"));
  menu->switchPage();
  frame();
  EXPECT_EQ(gm()->getQueuedStateCount(), 0u);
  frame();
  EXPECT_EQ(gm()->getValue(wide("pushNext")), TavWString());
  EXPECT_EQ(menu->getMenuPhase(), MainMenu::kPhaseIdle);
  frames(3);
  EXPECT_NE(sm()->getCurrentState(), menu);
  EXPECT_NE(current(), nullptr);
}

TEST_F(MainMenuTest, StaticActorsAreNamedOnce) {
  for (const char* id : {"bg", "bgback", "bgb", "menuBtn_Exit", "marker", "menuBtn_Exit_sh"}) {
    EXPECT_TRUE(MainMenu::isStaticMenuActor(wide(id))) << id;
  }
  for (const char* id : {"BG", "menuBtn_Play", "", "bg "}) EXPECT_FALSE(MainMenu::isStaticMenuActor(wide(id))) << id;
}

// An OpenGL window for the tests below that load pictures or play movies.
struct MenuWindow : GLFixture {
  using GLFixture::SetUp;
  void TestBody() override {}
};

// A movie layer the menu lets go of leaves the graphics lists, where its actors no longer update:
// the movie must not keep its last picture there for the rest of the run (a page flip's is a
// 4 MB texture with its pixels).
TEST_F(MainMenuTest, TheMovieLayerLetGoOfAfterTheOpeningMovieHoldsNoPicture) {
  MenuWindow window;
  window.SetUp();
  GraphicsManager::getInstance()->initGraphics();
  moviewriters::MovieOptions options;
  options.width = 64;
  options.height = 32;
  options.frames = 3;
  const moviewriters::Bytes movieBytes = moviewriters::encodeMovie(options, moviewriters::bandPictures(64, 32, false));
  m_data.write("Movies/opening.m4v", std::string(movieBytes.begin(), movieBytes.end()));
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  auto* movieActor = dynamic_cast<UIActorMovie*>(actor(menu, "MovieLayer", "movie"));
  ASSERT_NE(movieActor, nullptr);
  GxActor2DMovie* movie = movieActor->getMovieActor();
  movie->setMovieFile(wide("Movies/opening.m4v"));
  movie->play();
  movie->setDrawRect(0.0f, 0.0f, 64.0f, 32.0f);
  movie->render();  // waits for the first picture
  ASSERT_NE(movie->getTexture(), nullptr);

  movieActor->setAlpha(255);
  frames(13);  // the layer fades out and goes
  ASSERT_EQ(menu->getMovieLayer(), nullptr);
  EXPECT_EQ(movie->getTexture(), nullptr);
  EXPECT_EQ(movie->getPlayer(), nullptr);
}

// The menu's images leave and come back around a scene or mini-game. A sprite of a lower level
// (shared with the screens below, here loaded at level 0) can show a picture of the menu's level:
// its cells must forget that texture when the menu unloads, and find the new one on the reload.
std::string menuSourceFile(const std::string& relative) {
  std::ifstream in(std::string(TAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(MainMenuTest, ALowerSpriteShowingAMenuPictureForgetsItOnTheUnloadAndFindsItOnTheReload) {
  MenuWindow window;
  window.SetUp();
  if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
  GraphicsManager::getInstance()->initGraphics();
  m_data.write("UI_FrontendCommon/plate.png", menuSourceFile("data/Common/UI/plate.png"));
  m_data.write("Shared/shared.sprite",
               "<TAV><GxSpriteResource><Animation id=\"plate\"><Cells texture=\"UI_FrontendCommon/plate.png\" "
               "coordinates=\"0,0,8,8\"/></Animation></GxSpriteResource></TAV>");
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  ResourceManager* resources = ResourceManager::getInstance();
  auto* image = dynamic_cast<GxImageResource*>(resources->getResource(wide("UI_FrontendCommon/plate.png")));
  ASSERT_NE(image, nullptr);
  ASSERT_GT(image->getLevel(), 0u);  // the menu's level
  const uint32_t saved = resources->getResourceLevel();
  resources->setResourceLevel(0);
  resources->loadPackage(wide("Shared"), false, false);
  resources->finishLoading();
  resources->setResourceLevel(saved);
  auto* sprite = dynamic_cast<GxSpriteResource*>(resources->getResource(wide("Shared/shared.sprite")));
  ASSERT_NE(sprite, nullptr);
  ASSERT_EQ(sprite->getLevel(), 0u);
  GxSpriteResource::ResAnim* anim = sprite->findAnim(wide("plate"));
  ASSERT_NE(anim, nullptr);
  ASSERT_EQ(anim->getCells().size(), 1u);
  ASSERT_EQ(anim->getCells()[0].texture, image->getTexture());

  menu->unloadMenuResources();
  EXPECT_EQ(resources->findResource(wide("UI_FrontendCommon/plate.png")), nullptr);
  EXPECT_EQ(anim->getCells()[0].texture, nullptr);  // no pointer into the freed texture

  ASSERT_TRUE(menu->reloadMenuResources());
  image = dynamic_cast<GxImageResource*>(resources->getResource(wide("UI_FrontendCommon/plate.png")));
  ASSERT_NE(image, nullptr);
  EXPECT_NE(anim->getCells()[0].texture, nullptr);
  EXPECT_EQ(anim->getCells()[0].texture, image->getTexture());
  EXPECT_FALSE(menu->reloadMenuResources());  // once per unload
}

// A mini-game loaded a second time before its first frame unloads the menu's resources again:
// that must not take the pictures the game loaded since, nor its sprites' textures (its
// differences then showed nothing and no click found them).
TEST_F(MainMenuTest, ASecondUnloadKeepsWhatTheScreenLoadedAfterTheFirst) {
  MenuWindow window;
  window.SetUp();
  if (!FactoryManager::getInstance()->isRegistered(GxSpriteResource::staticClassID())) registerGraphicsResourceTypes();
  GraphicsManager::getInstance()->initGraphics();
  m_data.write("UI_FrontendCommon/plate.png", menuSourceFile("data/Common/UI/plate.png"));
  m_data.write("Game/plate.png", menuSourceFile("data/Common/UI/plate.png"));
  m_data.write("Game/game.sprite",
               "<TAV><GxSpriteResource><Animation id=\"plate\"><Cells texture=\"Game/plate.png\" "
               "coordinates=\"0,0,8,8\"/></Animation></GxSpriteResource></TAV>");
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  ResourceManager* resources = ResourceManager::getInstance();
  menu->unloadMenuResources();
  EXPECT_EQ(resources->findResource(wide("UI_FrontendCommon/plate.png")), nullptr);
  // The game's package, at the level the menu had (the game's level is no lower).
  resources->loadPackage(wide("Game"), false, false);
  resources->finishLoading();
  auto* image = dynamic_cast<GxImageResource*>(resources->getResource(wide("Game/plate.png")));
  auto* sprite = dynamic_cast<GxSpriteResource*>(resources->getResource(wide("Game/game.sprite")));
  ASSERT_NE(image, nullptr);
  ASSERT_NE(sprite, nullptr);
  GxSpriteResource::ResAnim* anim = sprite->findAnim(wide("plate"));
  ASSERT_NE(anim, nullptr);
  ASSERT_EQ(anim->getCells().size(), 1u);
  ASSERT_EQ(anim->getCells()[0].texture, image->getTexture());

  menu->unloadMenuResources();
  EXPECT_NE(resources->findResource(wide("Game/plate.png")), nullptr);
  EXPECT_NE(anim->getCells()[0].texture, nullptr);
  // The menu's pictures come back once, as after a single unload.
  EXPECT_TRUE(menu->reloadMenuResources());
  EXPECT_NE(resources->findResource(wide("UI_FrontendCommon/plate.png")), nullptr);
}

// The location book over the menu: a fade of its still runs when a game starts from it, and the
// book is covered only a frame after the game has loaded. The fade draws with the menu's
// pictures, so it ends before the menu unloads them.
class EndlessEffect : public BufferedEffect {
public:
  bool update(float) override { return true; }
};

TEST_F(MainMenuTest, TheBooksRunningEffectsEndBeforeTheMenuUnloadsItsPictures) {
  MainMenu* menu = idleMenu();
  ASSERT_NE(menu, nullptr);
  gm()->setValue(wide("nextScene"), wide("States/Book.xml"));
  auto* book = dynamic_cast<SceneMenu*>(gm()->pushState(hashString("SceneMenu"), wide("belowstate"), TavWString()));
  ASSERT_NE(book, nullptr);
  frames(3);
  ASSERT_EQ(sm()->getCurrentState(), book);
  book->addEffect(new EndlessEffect());
  frames(2);
  ASSERT_TRUE(book->hasRunningEffects());
  menu->unloadMenuResources();
  EXPECT_FALSE(book->hasRunningEffects());
}

}  // namespace
