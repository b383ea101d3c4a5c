// The sixteen game screen classes with the class factory, and the stand-ins of those not built
// (the table keeps every screen's layer ids and XML source; built classes take their entries' places).
#include <utility>

#include "engine/core/object/ClassFactory.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/MainGame.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/StandinSampleShowcase.h"
#include "game/framework/StandinScreens.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/Credits.h"
#include "game/frontend/GameCompleteAnim.h"
#include "game/frontend/IntroScreen.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/Journal.h"
#include "game/frontend/ResultScreen.h"
#include "game/frontend/SceneMenu.h"
#include "game/frontend/ShowScreen.h"
#include "game/frontend/StandinBookMenuHost.h"
#include "game/frontend/StoryBoard.h"
#include "game/minigames/MemoryGame.h"
#include "game/minigames/PuzzleGame.h"
#include "game/minigames/DifferenceGame.h"
#include "game/minigames/ThoughtLiberationGame.h"
#include "game/minigames/WordSearchGame.h"
#include "game/frontend/StoryBook.h"

namespace {

using Source = StandinXmlSource;

// Registration order.
const StandinScreenInfo kStandins[] = {
    {"MainMenu", Source::kFixed, "States/MainMenuPart1.xml", "GameLayer", "CursorLayer", "LoadingLayer"},
    {"SceneMenu", Source::kNextScene, "", "GameLayer", "CursorLayer", "LoadingLayer"},
    {"StoryBook", Source::kFixed, "States/StoryBook.xml", "GameLayer", "CursorLayer", ""},
    {"Journal", Source::kFixed, "States/StoryBook.xml", "GameLayer", "CursorLayer", ""},
    {"Credits", Source::kFixed, "States/Credits.xml", "GameLayer", "CursorLayer", ""},
    {"IntroScreen", Source::kFixed, "States/IntroScreen.xml", "GameLayer", "CursorLayer", ""},
    {"ShowScreen", Source::kPushedPath, "", "GameLayer", "CursorLayer", "LoadingLayer"},
    {"ResultScreen", Source::kPushedPath, "", "GameLayer", "CursorLayer", "LoadingLayer"},
    {"StoryBoard", Source::kFixed, "StoryBoard/StoryBoard.xml", "GameLayer", "CursorLayer", ""},
    {"GameCompleteAnim", Source::kFixed, "States/Part1GameCompleteAnim.xml", "GameLayer", "CursorLayer", ""},
    {"MainGame", Source::kSceneEnv, "", "GameLayer", "Cursor", "LoadingLayer"},
    {"PuzzleGame", Source::kFixed, "States/PuzzleGame.xml", "GameLayer", "MainLayer", ""},
    {"DifferenceGame", Source::kFixed, "States/DifferenceGame.xml", "Actors", "MainLayer", ""},
    {"MemoryGame", Source::kFixed, "States/MemoryGame.xml", "GameLayer", "MainLayer", ""},
    {"ThoughtLiberationGame", Source::kFixed, "States/ThoughtLiberationGame.xml", "GameLayer", "MainLayer", ""},
    {"WordSearchGame", Source::kLanguagePath, "", "GameLayer", "MainLayer", ""},
};
constexpr uint32_t kScreenCount = sizeof(kStandins) / sizeof(kStandins[0]);
// Beside the sixteen: the engine's sample showcase, reached from the main menu's "Samples" button.
const StandinScreenInfo kShowcase = {"SampleShowcase", Source::kFixed, "States/SampleShowcase.xml", "GameLayer",
                                     "CursorLayer", "LoadingLayer"};
static_assert(kScreenCount == 16, "sixteen game screens");

// Removal order, as indices into kStandins.
const uint32_t kRemovalOrder[kScreenCount] = {0, 1, 5, 6, 7, 2, 3, 4, 8, 9, 10, 11, 12, 13, 14, 15};

// One default-constructible class per stand-in, for its factory.
template <uint32_t Index>
class StandinScreenOf : public StandinScreen {
public:
  StandinScreenOf() : StandinScreen(kStandins[Index]) {}
};

constexpr uint32_t kMainMenuIndex = 0;
constexpr uint32_t kIntroIndex = 5;
constexpr uint32_t kShowIndex = 6;
constexpr uint32_t kResultIndex = 7;
constexpr uint32_t kSceneMenuIndex = 1;
constexpr uint32_t kStoryBoardIndex = 8;
constexpr uint32_t kPuzzleIndex = 11;
constexpr uint32_t kMemoryIndex = 13;
constexpr uint32_t kDifferenceIndex = 12;
constexpr uint32_t kThoughtLiberationIndex = 14;
constexpr uint32_t kWordSearchIndex = 15;
constexpr uint32_t kMainGameIndex = 10;
constexpr uint32_t kStoryBookIndex = 2;
constexpr uint32_t kJournalIndex = 3;
constexpr uint32_t kCreditsIndex = 4;
constexpr uint32_t kGameCompleteIndex = 9;

template <uint32_t Index>
void registerStandin() {
  if constexpr (Index == kMainMenuIndex) {
    new ClassFactoryInstance<MainMenu>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kIntroIndex) {
    new ClassFactoryInstance<IntroScreen>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kShowIndex) {
    new ClassFactoryInstance<ShowScreen>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kResultIndex) {
    new ClassFactoryInstance<ResultScreen>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kSceneMenuIndex) {
    new ClassFactoryInstance<SceneMenu>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kStoryBoardIndex) {
    new ClassFactoryInstance<StoryBoard>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kPuzzleIndex) {
    new ClassFactoryInstance<PuzzleGame>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kMemoryIndex) {
    new ClassFactoryInstance<MemoryGame>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kDifferenceIndex) {
    new ClassFactoryInstance<DifferenceGame>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kThoughtLiberationIndex) {
    new ClassFactoryInstance<ThoughtLiberationGame>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kWordSearchIndex) {
    new ClassFactoryInstance<WordSearchGame>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kMainGameIndex) {
    new ClassFactoryInstance<MainGame>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kStoryBookIndex) {
    new ClassFactoryInstance<StoryBook>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kJournalIndex) {
    new ClassFactoryInstance<Journal>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kCreditsIndex) {
    new ClassFactoryInstance<Credits>(hashString(kStandins[Index].className));
  } else if constexpr (Index == kGameCompleteIndex) {
    new ClassFactoryInstance<GameCompleteAnim>(hashString(kStandins[Index].className));
  } else {
    new ClassFactoryInstance<StandinScreenOf<Index>>(hashString(kStandins[Index].className));
  }
}

template <uint32_t... Indices>
void registerStandins(std::integer_sequence<uint32_t, Indices...>) {
  (registerStandin<Indices>(), ...);
}

// The folder of a path: the text before its last "/" (empty when it has none).
TavWString folderOf(const TavWString& path) {
  for (uint32_t i = path.length(); i-- > 0;) {
    if (path.charAt(i) == '/') return path.substring(0, static_cast<int32_t>(i));
  }
  return TavWString();
}

}  // namespace

void registerGameStates() {
  registerStandins(std::make_integer_sequence<uint32_t, kScreenCount>());
  new ClassFactoryInstance<StandinSampleShowcase>(hashString(kShowcase.className));
  allowStandinBookMenuHost(true);
  IntroScreen::setStoryBookPrelayout(&StoryBook::prelayoutStoryBook);
}

void unregisterGameStates() {
  allowStandinBookMenuHost(false);
  releaseStandinBookMenuHost();
  IntroScreen::setStoryBookPrelayout(nullptr);
  booklayout::releaseCache();
  for (uint32_t index : kRemovalOrder) unregisterClassFactory(hashString(kStandins[index].className));
  unregisterClassFactory(hashString(kShowcase.className));
}

const StandinScreenInfo* getStandinScreenInfo(const char* className) {
  if (hashString(kShowcase.className) == hashString(className)) return &kShowcase;
  for (const StandinScreenInfo& info : kStandins) {
    if (hashString(info.className) == hashString(className)) return &info;
  }
  return nullptr;
}

// The stand-in screen

StandinScreen::StandinScreen(const StandinScreenInfo& info) : m_info(info) {
  setGameLayerName(TavWString(info.gameLayer));
  setMainLayerName(TavWString(info.mainLayer));
  setLoadingLayerName(TavWString(info.loadingLayer));
}

TavWString StandinScreen::getStatePath() const {
  TavWString path;
  GameManager* manager = GameManager::peekInstance();
  switch (m_info.source) {
    case Source::kFixed:
      path = TavWString(m_info.xmlPath);
      break;
    case Source::kPushedPath:
      path = m_xmlPath;
      break;
    case Source::kNextScene:
      if (manager) path = manager->getValue(TavWString("nextScene"));
      break;
    case Source::kSceneEnv:
      if (manager) {
        path = TavWString("SceneEditor/Environments/") + manager->getValue(TavWString("env")) + "/" +
               manager->getValue(TavWString("merge"));
      }
      break;
    case Source::kLanguagePath: {
      TavWString language = m_pProfile ? m_pProfile->getLanguage() : TavWString();
      if (language.isEmptyString()) language = "US";
      path = TavWString("WordSearchMG/") + language + "/WordSearchGame.xml";
      break;
    }
  }
  // Parts of the path come from data: it must stay below the data roots.
  if (path.isEmptyString() || !checkDataName(path, "state XML")) return TavWString();
  return path;
}

void StandinScreen::load() {
  ResourceManager* resources = ResourceManager::getInstance();
  const TavWString folder = folderOf(getStatePath());
  if (!folder.isEmptyString()) resources->loadPackage(folder, false, false);
  resources->loadPackage(TavWString("Sound"), false, false);
}

void StandinScreen::initState() {
  initFromXML(getStatePath());
  addLayers();
}
