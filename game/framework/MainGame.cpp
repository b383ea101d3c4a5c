// MainGame: construction, the resource groups, the scene XML, the HUD and layers, the background
// and ambient sounds, the score text, reload and teardown.
#include "game/framework/MainGame.h"

#include <cmath>

#include "engine/core/object/Assert.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/TavObject.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/MainGameMenu.h"

namespace {

const char* const kEnvironments = "SceneEditor/Environments/";
const char* const kSeafaringCommon = "SceneEditor/Environments/seafaring_scene_common";
constexpr uint32_t kTxtPrefixLength = 6;  // "level_"
constexpr uint8_t kBlendAdd = 1;
constexpr int32_t kSimpleLayout = 1;
constexpr float kSpamLineLength = 400.0f;
constexpr float kLowRenderQuality = 0.1f;

// The hint locket's key per location; any other location takes "fenk".
struct LocketKey {
  const char* location;
  const char* key;
};
const LocketKey kLocketKeys[] = {
    {"wendrick", "zub"}, {"arkhangelsk", "rusk"}, {"granada", "belmoq"}, {"london", "tarnelis"}, {"prague", "vendup"},
};

const char* const kSeafaringScenes[] = {"venice.tradingship", "arkhangelsk.port", "venice.arsenal", "venice.dock"};

// Ambient sounds of the seafaring scenes.
const char* const kAmbienceSounds[] = {
    "SceneEditor/Environments/seafaring_scene_common/Ambience_Seagulls_01.wav",
    "SceneEditor/Environments/seafaring_scene_common/Ambience_Seagulls_02.wav",
    "SceneEditor/Environments/seafaring_scene_common/Ambience_Ship_Bell_01.wav",
    "SceneEditor/Environments/seafaring_scene_common/Ambience_Ship_Bell_02.wav",
    "SceneEditor/Environments/seafaring_scene_common/Ambience_Ship_Bell_03.wav",
};
const char* const kChainSounds[] = {
    "SceneEditor/Environments/level_CargoDeckVenetianTradingShip/Ambience_MetalChains_01.wav",
    "SceneEditor/Environments/level_CargoDeckVenetianTradingShip/Ambience_MetalChains_02.wav",
};
// first and count pick a run of kAmbienceSounds and may not pass its end: 2 and 3 cover the three
// bells. A count of 0 would keep updateAmbience drawing without end, and candidates past the
// eighth could not be drawn.
struct AmbienceScene {
  const char* scene;
  float minDelay;  // seconds between sounds
  float maxDelay;
  uint32_t first;  // first candidate
  uint32_t count;  // number of candidates
};
const AmbienceScene kAmbienceScenes[] = {
    {"venice.tradingship", 6.0f, 12.0f, 2, 3},
    {"arkhangelsk.port", 30.0f, 50.0f, 0, 5},
    {"venice.arsenal", 30.0f, 50.0f, 2, 3},
    {"venice.dock", 30.0f, 50.0f, 0, 2},
};
constexpr float kAmbienceHeadStart = 4.0f;  // taken off before the clock starts
constexpr double kAmbienceMinLeft = 5.0;
constexpr float kChainRepeat = 0.9f;
constexpr float kFirstChain = 0.7f;

const AmbienceScene* findAmbienceScene(const TavWString& sceneId) {
  for (const AmbienceScene& entry : kAmbienceScenes) {
    if (sceneId == entry.scene) return &entry;
  }
  return nullptr;
}

int32_t g_shownScore = -1;

// The pool of label swaps, shared by every scene.
LabelSwap g_swapPool[MainGame::kLabelSwapPool];
LabelSwap* g_freeSwaps = nullptr;

}  // namespace

// Takes the head of the free list, or answers null when all records are out, so callers must cope
// with getting none. The head moves on before the reset, which clears the next pointer.
LabelSwap* takeLabelSwap() {
  LabelSwap* swap = g_freeSwaps;
  if (!swap) return nullptr;
  g_freeSwaps = swap->next;
  *swap = LabelSwap();
  return swap;
}

void returnLabelSwap(LabelSwap* swap) {
  if (!swap) return;
  swap->next = g_freeSwaps;
  g_freeSwaps = swap;
}

// Relinks the whole array without regard to records still out, so no queue may go on using one
// across this call. The index runs from 39 down to 0, which puts record 0 at the head.
void refillLabelSwapPool() {
  g_freeSwaps = nullptr;
  for (uint32_t i = MainGame::kLabelSwapPool; i-- > 0;) returnLabelSwap(&g_swapPool[i]);
}

// Construction and teardown

MainGame::MainGame()
    : m_pScoreText(nullptr),
      m_pSpeedBonusText(nullptr),
      m_pPointsText(nullptr),
      m_pBonusText(nullptr),
      m_iScore(0),
      m_iScoreRoll(0),
      m_iComboBonus(0),
      m_iComboCount(0),
      m_bItemFoundPending(false),
      m_fComboTimer(0.0f),
      m_pressPoint(-1.0f, -1.0f),
      m_tapPoint(-1.0f, -1.0f),
      m_pFoundItEffect(nullptr),
      m_pNotFoundItEffect(nullptr),
      m_pHintTarget(nullptr),
      m_iPhase(kPhaseWait),
      m_fCoolDown(0.0f),
      m_fPoints(0.0f),
      m_pSpamLayer(nullptr),
      m_bPausing(false),
      m_pProfileManager(ProfileManager::getInstance()),
      m_bHasSavedGame(false),
      m_bStartRequested(false),
      m_pLabelQueueHead(nullptr),
      m_pLabelQueueTail(nullptr),
      m_fLabelQueueTime(0.0f),
      m_pHudProperties(nullptr),
      m_fAmbienceTimer(-1.0f),
      m_iListMax(0),
      m_iListColumns(0),
      m_iListBuilt(0) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("Cursor"));
  setLoadingLayerName(TavWString("LoadingLayer"));
  m_sceneId = GameManager::getInstance()->getValue(TavWString("lastScene"));
  m_bHasSavedGame = m_pProfileManager->getBool(m_sceneId + ".savedGame");
  refillLabelSwapPool();
  MainGameMenu::markOtherLocationsRevisit();
}

MainGame::~MainGame() {
  clearFlights();
  clearFindList();
}

uint32_t MainGame::getClassID() const { return hashString("MainGame"); }

void MainGame::clearFindList() {
  for (uint32_t i = 0; i < m_findList.size(); ++i) delete m_findList[i];
  m_findList.clear();
  // Queued swaps point at labels of this UI.
  while (m_pLabelQueueHead) {
    // Read before the record goes back: returnLabelSwap overwrites next with the free list's head,
    // and following it afterwards would walk the pool instead of the queue.
    LabelSwap* next = m_pLabelQueueHead->next;
    returnLabelSwap(m_pLabelQueueHead);
    m_pLabelQueueHead = next;
  }
  m_pLabelQueueTail = nullptr;
  m_fLabelQueueTime = 0.0f;
}

// Either level can be null, the handle or the layer it holds; callers get null for both and have
// to test it.
UILayer* MainGame::gameLayer() const { return m_pGameLayer ? m_pGameLayer->m_pLayer : nullptr; }
UILayer* MainGame::hudLayer() const { return m_pHudLayer ? m_pHudLayer->m_pLayer : nullptr; }

// Resource groups

TavWString MainGame::getScenePath() {
  GameManager* manager = GameManager::getInstance();
  const TavWString env = manager->getValue(TavWString("env"));
  const TavWString merge = manager->getValue(TavWString("merge"));
  if (env.isEmptyString() || merge.isEmptyString()) return TavWString();
  const TavWString path = TavWString(kEnvironments) + env + "/" + merge;
  if (!checkDataName(env, "scene environment") || !checkDataName(merge, "scene file") ||
      !checkDataName(path, "scene XML")) {
    return TavWString();
  }
  return path;
}

void MainGame::getResourceGroups(TavArray<TavWString>& out) const {
  const TavWString env = GameManager::getInstance()->getValue(TavWString("env"));
  // A refused environment names no group of its own.
  const bool envOk = !env.isEmptyString() && checkDataName(env, "scene environment");
  const TavWString location = MainGameMenu::getCurrentLocationId();
  const bool locationOk = location.isEmptyString() || checkDataName(location, "scene location");

  // This group has to stay first, because load shows the loading chapter after index 0.
  // "level_CargoDeck" gives "txtCargoDeck", while a refused name, or one of six characters or
  // fewer, leaves plain "txt".
  TavWString txt("txt");
  if (envOk && env.length() > kTxtPrefixLength) txt += env.substring(static_cast<int32_t>(kTxtPrefixLength));
  out.add(txt);
  if (locationOk) out.add(TavWString(kEnvironments) + location + "_common");
  out.add(TavWString("UI_IngameCommon"));
  if (envOk) {
    out.add(TavWString("Effects/") + env);
    out.add(TavWString(kEnvironments) + env);
  }
  const char* key = "fenk";
  for (const LocketKey& entry : kLocketKeys) {
    // The location is only compared here, not joined into the name, so a refused or unknown one
    // keeps "fenk".
    if (location == entry.location) key = entry.key;
  }
  out.add(TavWString("SceneEditor/UI/Lockets/hint_") + key);
  for (const char* scene : kSeafaringScenes) {
    if (m_sceneId == scene) out.add(TavWString(kSeafaringCommon));
  }
}

void MainGame::load() {
  MainGameMenu::unloadMenuResources();
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  // Stays on for all the package loads below and goes off after the last, so a return added in
  // between would leave it on.
  if (graphics) graphics->setHitMaskEnabled(true);
  TavArray<TavWString> groups;
  getResourceGroups(groups);
  ResourceManager* resources = ResourceManager::getInstance();
  for (uint32_t i = 0; i < groups.size(); ++i) {
    resources->loadPackage(groups[i], false, false);
    // The loading texts show once the scene's own strings are in.
    if (i == 0) MainGameMenu::showLoadingChapter();
  }
  // The click and feedback sounds of every game screen.
  resources->loadPackage(TavWString("Sound"), false, false);
  if (graphics) graphics->setHitMaskEnabled(false);
}

// Scene XML

void MainGame::initState() {
  m_iPhase = kPhaseWait;
  const TavWString path = getScenePath();
  // initFromXML ends by calling addLayers, which sets m_pGameLayer, so the two effects can be
  // looked up only afterwards. With low render quality the effect actors are already deleted by
  // then, and the lookup cannot pick up a stale one.
  initFromXML(path);
  if (UILayer* game = gameLayer()) {
    m_pFoundItEffect = dynamic_cast<UIActorEffect*>(game->findActor(TavWString("foundit")));
    m_pNotFoundItEffect = dynamic_cast<UIActorEffect*>(game->findActor(TavWString("notfoundit")));
  }
}

void MainGame::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  // A missing attribute leaves its member as it was, which for m_fCoolDown and m_fPoints is 0
  // after construction. The layers are added even when there are no global properties.
  if (UIStyle* global = m_globalProperties) {
    if (UIAttribute* a = global->getAttribute("cool_down")) m_fCoolDown = a->asFloat();
    if (UIAttribute* a = global->getAttribute("points")) m_fPoints = a->asFloat();
    if (UIAttribute* a = global->getAttribute("time_delay")) m_fTimeDelay = a->asFloat();
    if (UIAttribute* a = global->getAttribute("show_interval")) m_iShowInterval = a->asInt();
    if (UIAttribute* a = global->getAttribute("red_start")) m_iRedStart = a->asInt();
    if (UIAttribute* a = global->getAttribute("red_interval")) m_iRedInterval = a->asInt();
  }
  addLayers();
}

// HUD and layers

void MainGame::addLayers() {
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  m_pGameLayer = m_pUIManager->findLayerPtr(getGameLayerName());
  if (UILayer* game = gameLayer()) {
    game->setActive(true);
    if (graphics) showLayer(game);
  }
  initHUD();

  m_pSpamLayer = m_pUIManager->findLayerPtr(TavWString("SpamLayer"));
  if (UILayer* spam = m_pSpamLayer ? m_pSpamLayer->m_pLayer : nullptr) {
    if (graphics) showLayer(spam);
    spam->setActive(false);
    if (UIActorText* text = dynamic_cast<UIActorText*>(spam->findActor(TavWString("spamText")))) {
      if (GxActor2DText* gx = text->getTextActor()) {
        gx->setLayout(kSimpleLayout);
        gx->setLineLength(kSpamLineLength);
      }
      text->setBlendMode(kBlendAdd);
    }
    if (UIActorButton* bg = dynamic_cast<UIActorButton*>(spam->findActor(TavWString("SpamBg")))) {
      if (bg->getSprite()) bg->getSprite()->setBlendMode(kBlendAdd);
    }
  }

  if (UILayer* game = gameLayer()) {
    if (m_pProfileManager->getRenderQuality() < kLowRenderQuality) {
      // The effects are gathered first and removed in a second pass, since taking an actor out
      // during the walk could invalidate the node the loop stands on. They are deleted as well, so
      // nothing may keep a pointer to one.
      TavArray<UIActor*> effects;
      const UILayer::ActorList& actors = game->getActorList();
      for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
        if (n->value->getUIActorType() == UIActor::kTypeEffect) effects.add(n->value);
      }
      for (uint32_t i = 0; i < effects.size(); ++i) {
        game->removeActor(effects[i]);
        delete effects[i];
      }
    }
  }

  m_pMainLayer = m_pUIManager->findLayerPtr(getMainLayerName());
  if (UILayer* main = m_pMainLayer ? m_pMainLayer->m_pLayer : nullptr) {
    if (graphics) showLayer(main);
    main->setActive(false);
  }
  m_pLoadingLayer = m_pUIManager->findLayerPtr(getLoadingLayerName());

  // The scene file is data: a scene without its game or HUD layer is logged and left empty.
  UILayer* hud = hudLayer();
  if (!gameLayer() || !hud) {
    logMessage("ERROR: MainGame: the scene \"%s\" has no game layer or no HUD layer - nothing to play",
               TavWStringToChar(getScenePath()).c_str());
    // Leaves before the text lookups and buildFindList, so the text pointers keep their earlier
    // null and no list is built.
    return;
  }

  m_pPointsText = dynamic_cast<UIActorText*>(hud->findActor(TavWString("points")));
  m_pScoreText = dynamic_cast<UIActorText*>(hud->findActor(TavWString("score")));
  m_pSpeedBonusText = dynamic_cast<UIActorText*>(hud->findActor(TavWString("timer")));
  m_pBonusText = dynamic_cast<UIActorText*>(hud->findActor(TavWString("bonus")));
  if (!m_pPointsText || !m_pScoreText || !m_pSpeedBonusText || !m_pBonusText) {
    logMessage("WARNING: MainGame: the HUD lacks one of \"points\", \"score\", \"timer\" and \"bonus\"");
  }
  if (m_pSpeedBonusText) m_pSpeedBonusText->setText(TavWString("speed_bonus"));
  if (m_pBonusText) m_pBonusText->hide();

  m_pHudProperties = m_pUIManager->findStyle(TavWString("hud_properties"));
  if (UILayer* loading = m_pLoadingLayer ? m_pLoadingLayer->m_pLayer : nullptr) {
    loading->setActive(true);
    if (graphics) showLayer(loading);
  }
  // Moves the shared shown value back to -1: if an earlier scene left 500 there, the next
  // showScore(0) counts as a change again. It needs m_pScoreText, so it has to follow the lookups.
  showScore(-1);
  buildFindList();
}

void MainGame::refresh() {
  GameState::refresh();
  startBackgroundSounds();
}

void MainGame::reload() {
  // Everything that points into the UI is let go before GameState::reload runs. clearFlights in
  // particular has to come earlier, because it hands an item still in flight back to the game
  // layer.
  clearFindList();
  clearFlights();
  m_pHintTarget = nullptr;
  m_pScoreText = m_pSpeedBonusText = m_pPointsText = m_pBonusText = nullptr;
  m_pFoundItEffect = m_pNotFoundItEffect = nullptr;
  m_pSpamLayer = nullptr;
  m_pHudProperties = nullptr;
  GameState::reload();
  if (UILayer* loading = m_pLoadingLayer ? m_pLoadingLayer->m_pLayer : nullptr) loading->hideActor(TavWString("loadingText"));
  m_iComboBonus = m_iScore = m_iScoreRoll = m_iComboCount = 0;
  showScore(0);
  m_iPhase = kPhaseWait;
}

// Sounds

void MainGame::playSceneSound(const TavWString& name, int32_t loops) {
  if (name.isEmptyString() || !checkDataName(name, "scene sound")) return;
  playSoundEffect(name, loops, 0);
}

void MainGame::stopSceneSound(const TavWString& name) {
  if (name.isEmptyString() || !checkDataName(name, "scene sound")) return;
  stopSoundEffect(name, 1);
}

void MainGame::playBackgroundSounds(bool play) {
  UIStyle* sounds = m_pUIManager ? m_pUIManager->findStyle(TavWString("sound_properties")) : nullptr;
  if (!sounds) return;
  // Tries "bg_sound", "bg_sound1", "bg_sound2" and so on up to the first missing name, so with
  // "bg_sound" and "bg_sound2" alone only the first is used. Starting and stopping walk the same
  // names, which keeps them matched.
  for (int32_t n = 0;; ++n) {
    TavWString name("bg_sound");
    if (n > 0) name += TavWString::fromInt(n);
    UIAttribute* attribute = sounds->getAttribute(name);
    if (!attribute) break;
    if (play) {
      playSceneSound(attribute->m_value, -1);
    } else {
      stopSceneSound(attribute->m_value);
    }
  }
}

// The result is a reading of the countdown, not a length of time: with 100 seconds left and a draw
// of 10, the next sound is due at 90. A moment below 5 becomes -1.
float MainGame::nextAmbienceDelay() {
  const AmbienceScene* scene = findAmbienceScene(m_sceneId);
  if (!scene) return -1.0f;
  float delay = gameRandom.range(scene->minDelay, scene->maxDelay);
  // The two are equal before the clock has moved, so the first sound comes 4 seconds sooner: a
  // draw of 10 at 900 seconds gives 894, not 890. The smallest draw in the table is 6, so the
  // delay stays positive.
  if (m_fTimeLimit == m_fTimeLeft) delay -= kAmbienceHeadStart;
  const double moment = m_fTimeLeft - delay;
  return moment < kAmbienceMinLeft ? -1.0f : static_cast<float>(moment);
}

void MainGame::updateAmbience() {
  // Time runs down, so a sound is due once the time left has fallen to m_fAmbienceTimer. No
  // positive time left gets down to a timer of -1, which is how that value keeps the ambient
  // sounds off.
  if (!(m_fTimeLeft > 0.0) || m_fTimeLeft > m_fAmbienceTimer) return;
  const AmbienceScene* scene = findAmbienceScene(m_sceneId);
  if (!scene) return;
  TavWString sound;
  if (m_sceneId == "venice.tradingship") {
    const TavWString chain0(kChainSounds[0]), chain1(kChainSounds[1]);
    const bool lastWasChain = m_ambienceSound == chain0 || m_ambienceSound == chain1;
    bool chain;
    // The first sound is a chain, and so is the one after any bell; after a chain, another follows
    // with a chance of 0.9. Two bells therefore never come in a row in this scene.
    if (m_ambienceSound.isEmptyString()) {
      chain = true;
    } else if (!lastWasChain) {
      chain = true;
    } else {
      chain = gameRandom.range(0.0f, 1.0f) < kChainRepeat;
    }
    if (chain) {
      if (m_ambienceSound.isEmptyString()) {
        sound = chain0;
      } else {
        // After the second chain sound the first always follows, without a random draw. Otherwise
        // the first is taken with a chance of 0.7, so it can repeat while the second cannot
        // directly follow itself.
        sound = (m_ambienceSound == chain1 || gameRandom.range(0.0f, 1.0f) < kFirstChain) ? chain0 : chain1;
      }
    }
  }
  if (sound.isEmptyString()) {
    // Drawing again until the number fits favours no candidate, as a remainder of 8 by 3 would.
    // With a count of 3, a 5 is thrown away, and a 1 gives entry 2 + 1 = 3, the second bell.
    uint32_t index;
    do {
      index = TavRandom::getInstance().nextInt() & 7u;
    } while (index >= scene->count);
    sound = TavWString(kAmbienceSounds[scene->first + index]);
  }
  playSceneSound(sound, 0);
  // Remembered for the chain choice of the next call.
  m_ambienceSound = sound;
  m_fAmbienceTimer = nextAmbienceDelay();
}

// Score text

int32_t MainGame::getShownScore() { return g_shownScore; }

void MainGame::showScore(int32_t value) {
  // An unchanged value skips show() as well as setText. Without a score text the shared value is
  // left alone, so it keeps telling what was last written.
  if (!m_pScoreText || value == g_shownScore) return;
  m_pScoreText->setText(TavWString("$") + TavWString::fromInt(value));
  g_shownScore = value;
  m_pScoreText->show();
  if (m_pPointsText) m_pPointsText->show();
}
