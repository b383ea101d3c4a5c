/*
 * Builds a spot-the-difference board out of a scene XML and plays it. addLayers() picks the
 * layout, collects its names, has buildPictures() create the actors and placeSides() choose a copy
 * for each difference, then adds the counter texts. From then on a press goes through testClick(),
 * which retires the difference it hits and scores it, while update() moves the clock, rewrites the
 * counter and pushes the result once it is due. The two halves meet in m_iDifferencesLeft: -1
 * means nothing was built, a positive number is still to be found, and 0 ends the game. The record
 * of the last painting cut is kept outside the class, because the sprite resource it describes can
 * outlive one game.
 */
#include "game/minigames/DifferenceGame.h"

#include <tinyxml.h>

#include <cmath>
#include <cstdio>

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxAnim2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/kernel/Clock.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/ResultScreen.h"

namespace {

const char* const kLog = "DifferenceGame";
const char* const kEffectPrefix = "EFFECT_";
const char* const kFrameLeft = "DiffFrameLeft";
const char* const kFoundSound = "Sound/Object_Select_Success%d.wav";
const TavColour kShadowColour(58, 28, 2, 191);

// "x,y" as two floats; false when the text does not hold two numbers.
bool parsePair(const char* text, float& x, float& y) {
  if (!text) return false;
  // The spaces in the format let "12 , 5" pass as well as "12,5". "%f" also reads "inf" and "nan",
  // so the finite test keeps those out of actor positions.
  return std::sscanf(text, "%f , %f", &x, &y) == 2 && std::isfinite(x) && std::isfinite(y);
}

// The painting's cell is cut to the layout's rectangle in the sprite resource itself. The cut
// is remembered so that a second game over the same loaded resource starts from the whole cell
// again instead of cutting the cut.
struct CellCut {
  // Used for comparison and not followed through this record, so it may stay here after the
  // resource is gone.
  GxSpriteResource::ResCell* cell = nullptr;
  uint16_t original[4] = {0, 0, 0, 0};  // x, y, width, height before the cut
  uint16_t cut[4] = {0, 0, 0, 0};       // the same after it
};
CellCut g_lastCut;

// The cell's fields are 16 bits wide. A plain cast would wrap 70000 to 4464 and show another part
// of the sheet; here it stops at 65535.
uint16_t clampToField(int64_t value) {
  if (value < 0) return 0;
  if (value > 0xFFFF) return 0xFFFF;
  return static_cast<uint16_t>(value);
}

}  // namespace

DifferenceGame::ActorKind DifferenceGame::classifyActor(const TavWString& id, const LayoutNameTable& names) {
  const TavWString prefix(kEffectPrefix);
  // The walk from last to first matters when one listed name is another with the prefix. With
  // "cat" then "EFFECT_cat" listed, the id "EFFECT_cat" meets its own name first and is a
  // difference; listed the other way round it meets "cat" first and is a companion.
  for (uint32_t i = names.count(); i-- > 0;) {
    if (id == names[i]) return kDifference;
    if (id == prefix + names[i]) return kDifferenceEffect;
  }
  return kNotListed;
}

const char* DifferenceGame::phaseFolder(const TavWString& phase) {
  if (phase == "inkwell") return "level_CargoDeckVenetianTradingShip";
  if (phase == "teacup") return "level_RooftopGreenhouse";
  if (phase == "goblet") return "level_GondolaDock";
  if (phase == "tricorn") return "level_MascherariShop";
  // Also the answer for an empty phase, which load() passes when there is no GameManager.
  return "level_VenetianArsenal";
}

DifferenceGame::DifferenceGame()
    : m_pSpamLayer(nullptr),
      m_iDifferencesLeft(-1),
      m_iDifferencesTotal(0),
      m_pRemainingText(nullptr),
      m_pRemainingTextShadow(nullptr),
      m_pActorsLayer(nullptr),
      m_iComboCount(0),
      m_fComboMultiplier(1.0f),
      m_lastFindTime(0),
      m_bFoundBefore(false),
      m_names(kLog, kMaxDifferences, kMaxNameLength),
      m_iLeft(0),
      m_iTop(0),
      m_iWidth(0),
      m_iHeight(0) {
  setGameLayerName(TavWString("Actors"));
  setMainLayerName(TavWString("MainLayer"));
  m_tooltipPos.set(910.0f, 59.0f);
}

// The actors layer is taken off the graphics manager's list if it is still on it. Both the layer
// and the manager are tested first, since either may be absent when the game is destroyed.
DifferenceGame::~DifferenceGame() {
  UILayer* actors = loadedLayer(m_pActorsLayer);
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  if (actors && graphics) {
    const TavList<GxLayer*>& listed = graphics->getActiveLayers();
    if (listed.find(actors) != listed.end()) graphics->removeLayer(actors);
  }
}

void DifferenceGame::load() {
  MiniGame::load();
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(TavWString("DifferenceMG"), false, false);
  TavWString phase;
  if (GameManager* manager = GameManager::peekInstance()) phase = manager->getValue(TavWString("phase"));
  resources->loadPackage(TavWString("SceneEditor/Environments/") + phaseFolder(phase), false, false);
}

void DifferenceGame::initFromXML(const TavWString& path) {
  MiniGame::initFromXML(path);
  // addLayers() reads the state XML and looks up layers by name, so it has to follow the base
  // class call.
  addLayers();
}

void DifferenceGame::addLayers() {
  MiniGame::addLayers();
  // -1 stands for "no differences built" and makes update() return before the clock. It stays on
  // each error path below, and buildPictures() replaces it once the scene is known to be readable.
  m_iDifferencesLeft = -1;
  m_iDifferencesTotal = 0;
  m_names.clear();
  m_created.clear();

  const TiXmlElement* game =
      m_pStateXml ? m_pStateXml->getElement(TavWString("DifferenceGame"), TavWString()) : nullptr;
  const TiXmlElement* layout = chooseLayout(game, "DifferenceLayout");
  if (game) loadVariables(game);

  // The time limit: the layout's, else the game's, else ten minutes in hard difficulty; no
  // practical limit in any other.
  setUpTimeLimit(layout, game, false);

  if (layout) {
    if (const char* bg = layout->Attribute("bgactor")) m_bgActorName = TavWString(bg);
  }
  playTimeTextFly();

  m_pActorsLayer = m_pUIManager->findLayerPtr(TavWString("Actors"));
  if (!layout) {
    logMessage("ERROR: %s: The state XML has no \"DifferenceGame\" element with a \"DifferenceLayout\" - No differences",
               kLog);
  } else if (!loadedLayer(m_pActorsLayer)) {
    logMessage("ERROR: %s: The state XML has no \"Actors\" layer - No differences", kLog);
  } else {
    // The names must be complete before buildPictures() runs, because it sorts the scene's actors
    // by them and skips those that are not listed.
    for (const TiXmlElement* e = layout->FirstChildElement("actor"); e; e = e->NextSiblingElement("actor")) {
      if (const char* name = e->Attribute("name")) m_names.add(TavWString(name));
    }
    if (buildPictures(layout)) {
      placeSides();
      // The total is taken after building, so it counts the differences that really were created
      // and not the names in the layout.
      m_iDifferencesTotal = m_iDifferencesLeft;
    }
  }
  // The list serves placeSides() alone. Clearing it here leaves no raw pointers behind to actors
  // that now belong to the layer.
  m_created.clear();

  createRemainingTexts();
  setupSpamLayer();
  m_fComboMultiplier = 1.0f;
  m_iComboCount = 0;
  m_bFoundBefore = false;
  m_lastFindTime = 0;

  setHelpTooltip("tooltip_difference_game_help");
}

bool DifferenceGame::buildPictures(const TiXmlElement* layout) {
  const char* scene = layout->Attribute("scene");
  if (!scene || !*scene) {
    logMessage("ERROR: %s: The layout has no \"scene\" - No differences", kLog);
    return false;
  }
  const char* const missing = "No differences";
  if (!requiredInt(layout, "left", m_iLeft, missing) || !requiredInt(layout, "top", m_iTop, missing) ||
      !requiredInt(layout, "width", m_iWidth, missing) || !requiredInt(layout, "height", m_iHeight, missing)) {
    return false;
  }
  // Left and top may be 0, but the size must be at least 1. The upper bound is that of the 16-bit
  // cell fields cutPainting() writes these numbers to.
  if (m_iLeft < 0 || m_iTop < 0 || m_iWidth <= 0 || m_iHeight <= 0 || m_iLeft > 0xFFFF || m_iTop > 0xFFFF ||
      m_iWidth > 0xFFFF || m_iHeight > 0xFFFF) {
    logMessage("ERROR: %s: The layout's rectangle %d,%d,%d,%d is not a picture rectangle - No differences", kLog,
               m_iLeft, m_iTop, m_iWidth, m_iHeight);
    return false;
  }
  const TavWString scenePath(scene);
  if (!checkDataName(scenePath, "difference scene")) return false;
  ResourceManager* resources = ResourceManager::getInstance();
  // Finds the last slash and loads the folder before it as a package, so "A/B/scene.xml" loads
  // "A/B". A path without a slash loads no package.
  for (uint32_t i = scenePath.length(); i-- > 0;) {
    if (scenePath.charAt(i) == '/') {
      resources->loadPackage(scenePath.substring(0, static_cast<int32_t>(i)), false, false);
      break;
    }
  }
  XmlResource* xml = dynamic_cast<XmlResource*>(resources->getResource(scenePath));
  const TiXmlElement* sceneLayer = xml ? xml->getElement(TavWString("UILayer"), TavWString()) : nullptr;
  if (!sceneLayer) {
    logMessage("ERROR: %s: Scene \"%s\" does not load or has no \"UILayer\" - No differences", kLog, scene);
    return false;
  }

  m_iDifferencesLeft = 0;
  bool background = false;
  for (const TiXmlElement* e = sceneLayer->FirstChildElement("UIActor"); e; e = e->NextSiblingElement("UIActor")) {
    const TavWString id(e->Attribute("id"));
    // Tested ahead of the names, so a background that is also listed as a difference stays a
    // background and is not counted.
    if (!m_bgActorName.isEmptyString() && id == m_bgActorName) {
      background = true;
      // Both paintings come from the same scene element. The right one is made first and cuts the
      // cell in the resource they share, so the left one needs no cut of its own.
      createCopy(e, TavWString(kRightPictureId), true, false);
      createCopy(e, id, false, false);
      continue;
    }
    switch (classifyActor(id, m_names)) {
      case kDifference:
        // Counted only when the actor was created: a difference the layer refused could not be
        // clicked, and the game could not be finished.
        if (createCopy(e, id, false, true)) ++m_iDifferencesLeft;
        break;
      case kDifferenceEffect:
        createCopy(e, id, false, false);
        break;
      case kNotListed:
        break;
    }
  }
  if (!background) {
    logMessage("WARNING: %s: Scene \"%s\" has no background actor \"%s\" - Clicks find nothing", kLog, scene,
               TavWStringToChar(m_bgActorName).c_str());
  }
  return true;
}

// Makes one actor from a scene element, places it and returns it, or returns null when the layer
// refuses it. A refused actor is deleted here; an accepted one is left to the layer. Differences
// and companions all start over the left picture, and placeSides() moves some of them later.
UIActor* DifferenceGame::createCopy(const TiXmlElement* element, const TavWString& id, bool rightBackground,
                                    bool difference) {
  UILayer* layer = loadedLayer(m_pActorsLayer);
  UIActorButton* actor = new UIActorButton();
  actor->setUIManager(m_pUIManager);
  if (!layer->addActor(actor, id)) {
    delete actor;
    return nullptr;
  }
  UIAttribute sprite(TavWString("spriteResource"), TavWString(element->Attribute("spriteResource")));
  actor->setAttribute(&sprite);
  const bool background = rightBackground || id == m_bgActorName;
  TavVector2D position(rightBackground ? kRightPictureX : kLeftPictureX, kPictureY);
  if (rightBackground) {
    cutPainting(actor);
  } else if (!background) {
    float x = 0.0f;
    float y = 0.0f;
    if (!parsePair(element->Attribute("position"), x, y)) {
      logMessage("WARNING: %s: Scene actor \"%s\" has no \"position\" - Placed at the corner", kLog,
                 TavWStringToChar(id).c_str());
    }
    // Turns painting pixels into screen pixels: the rectangle's corner lands on the left picture's
    // corner. With left 100 and top 50, a scene position of 300,200 becomes 118 - 100 + 300 = 318
    // and 124 - 50 + 200 = 274.
    position = position - TavVector2D(static_cast<float>(m_iLeft), static_cast<float>(m_iTop)) + TavVector2D(x, y);
    float cx = 0.0f;
    float cy = 0.0f;
    if (parsePair(element->Attribute("rotateCenter"), cx, cy)) actor->setRotateCenter(TavVector2D(cx, cy));
  }
  // Each copy goes in front of the same frame actor in the list, so the copies keep the scene's
  // order among themselves.
  layer->moveActorBefore(actor, layer->findActor(TavWString(kFrameLeft)));
  actor->setUIPosition(position);
  actor->setVisible(true);
  // Being enabled is what marks an actor as findable: testClick() passes over disabled ones, which
  // keeps the paintings and the companions from being taken for a find.
  actor->setEnabled(difference);
  actor->acquireResources();
  // The paintings stay out of the list, otherwise placeSides() could shift them too.
  if (!background) m_created.add(actor);
  return actor;
}

void DifferenceGame::cutPainting(UIActor* actor) {
  UIActorButton* button = dynamic_cast<UIActorButton*>(actor);
  GxActor2DSprite* sprite = button ? button->getSprite() : nullptr;
  GxActor2DSprite::AnimMap::Node* entry = sprite ? sprite->getCurrentAnimEntry() : nullptr;
  GxAnim2DSprite* anim = (sprite && entry && entry != sprite->getAnims().end()) ? entry->value : nullptr;
  GxSpriteResource::ResAnim* resAnim = anim ? anim->getResAnim() : nullptr;
  GxSpriteResource::ResCell* cell = resAnim ? resAnim->getCell(0) : nullptr;
  if (!cell) {
    logMessage("WARNING: %s: The painting's sprite has no cell to cut - Shown whole", kLog);
    return;
  }
  uint16_t* fields[4] = {&cell->x, &cell->y, &cell->width, &cell->height};
  // The same address is not enough, as a reloaded resource may reuse it with a whole cell. The cut
  // counts as still in place only when all four fields hold the values written last time.
  const bool cutBefore = g_lastCut.cell == cell && cell->x == g_lastCut.cut[0] && cell->y == g_lastCut.cut[1] &&
                         cell->width == g_lastCut.cut[2] && cell->height == g_lastCut.cut[3];
  if (!cutBefore) {
    g_lastCut.cell = cell;
    for (int i = 0; i < 4; ++i) g_lastCut.original[i] = *fields[i];
  }
  // Works from the remembered original, so repeating it does not add up: with an original x of 10
  // and left 100, the first game writes 110 and the second writes 110 again, not 210.
  cell->x = clampToField(static_cast<int64_t>(g_lastCut.original[0]) + m_iLeft);
  cell->y = clampToField(static_cast<int64_t>(g_lastCut.original[1]) + m_iTop);
  cell->width = clampToField(m_iWidth);
  cell->height = clampToField(m_iHeight);
  for (int i = 0; i < 4; ++i) g_lastCut.cut[i] = *fields[i];
}

void DifferenceGame::placeSides() {
  const TavWString prefix(kEffectPrefix);
  for (uint32_t i = 0; i < m_created.size(); ++i) {
    UIActor* actor = m_created[i];
    // A number is drawn for each actor, companions included, before any is skipped, so the count
    // of draws depends on the list's length alone.
    const uint32_t draw = gameRandom.nextInt();
    const TavWString id = actor->getId();
    // An even number leaves the difference in the left picture. Companions are skipped because
    // they have no side of their own; they move along with their difference below.
    if ((draw & 1u) == 0 || id.startsWith(prefix)) continue;
    actor->setUIPosition(actor->getUIPosition() + TavVector2D(kMirrorOffset, 0.0f));
    const TavWString companion = prefix + id;
    // Searches the whole list, since the scene may name the companion before or after its
    // difference.
    for (uint32_t j = 0; j < m_created.size(); ++j) {
      if (m_created[j]->getId() == companion) {
        m_created[j]->setUIPosition(m_created[j]->getUIPosition() + TavVector2D(kMirrorOffset, 0.0f));
        break;
      }
    }
  }
}

void DifferenceGame::createRemainingTexts() {
  UILayer* game = loadedLayer(m_pGameLayer);
  if (!game) return;
  m_pRemainingTextShadow = new UIActorText();
  m_pRemainingText = new UIActorText();
  m_pRemainingTextShadow->setUIManager(m_pUIManager);
  m_pRemainingText->setUIManager(m_pUIManager);
  m_pRemainingTextShadow->setTextColor(kShadowColour);
  // The shadow is added ahead of the text it belongs to. A text the layer refuses is deleted and
  // its pointer set to null, which the loop below and updateRemainingText() both test for.
  if (!game->addActor(m_pRemainingTextShadow, TavWString("score_shadow"))) {
    delete m_pRemainingTextShadow;
    m_pRemainingTextShadow = nullptr;
  }
  if (!game->addActor(m_pRemainingText, TavWString("score"))) {
    delete m_pRemainingText;
    m_pRemainingText = nullptr;
  }
  const struct {
    UIActorText* text;
    // The shadow sits one pixel left of the text and one below it.
    TavVector2D position;
  } texts[] = {{m_pRemainingText, TavVector2D(192.0f, 573.0f)}, {m_pRemainingTextShadow, TavVector2D(191.0f, 574.0f)}};
  for (const auto& t : texts) {
    if (!t.text) continue;
    for (auto [name, value] : {std::pair<const char*, const char*>{"textFont", "schoon36"},
                               {"textLineLength", "636"},
                               {"textLineSpacing", "0.66"}}) {
      UIAttribute attribute{TavWString(name), TavWString(value)};
      t.text->setAttribute(&attribute);
    }
    t.text->setUIPosition(t.position);
    t.text->setVisible(true);
  }
}

void DifferenceGame::setupSpamLayer() {
  m_pSpamLayer = m_pUIManager->findLayerPtr(TavWString("SpamLayer"));
  UILayer* spam = loadedLayer(m_pSpamLayer);
  if (!spam) return;
  // Switched off before it is handed to the graphics manager, so it is not added in an active
  // state.
  spam->setActive(false);
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->addLayer(spam);
  if (UIActorText* text = dynamic_cast<UIActorText*>(spam->findActor(TavWString("spamText")))) {
    if (GxActor2DText* gx = text->getTextActor()) {
      gx->setLayout(1);
      gx->setLineLength(400.0f);
      gx->setBlendMode(1);
    }
  }
  if (UIActor* bg = spam->findActor(TavWString("SpamBg"))) {
    if (GxActor2D* gx = bg->getGxActor2D()) gx->setBlendMode(1);
  }
}

// Clicks

void DifferenceGame::onStylusDown(StylusEvent event) {
  MiniGame::onStylusDown(event);
  testClick(static_cast<float>(event.getX()), static_cast<float>(event.getY()));
}

void DifferenceGame::testClick(float x, float y) {
  UILayer* layer = loadedLayer(m_pActorsLayer);
  if (!layer) return;
  UIActor* left = m_bgActorName.isEmptyString() ? nullptr : layer->findActor(m_bgActorName);
  UIActor* right = layer->findActor(TavWString(kRightPictureId));
  // Brings a click in the right picture back to left coordinates, so one path serves both: a press
  // at x 700 becomes 287, and mirrorX below is 700 again. Each difference is then tried at both
  // points, whichever copy it is drawn in.
  if (right && right->isPointInside(x, y)) x -= kMirrorOffset;
  if (!left || !left->isPointInside(x, y)) return;
  const float mirrorX = x + kMirrorOffset;

  UIActor* found = nullptr;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* node = actors.begin(); node != actors.end(); node = actors.next(node)) {
    UIActor* actor = node->value;
    if (!actor->isEnabled() || !actor->isVisible()) continue;
    // The first enabled actor hit in list order wins, so one press finds at most one difference
    // even where two overlap.
    if (actor->isPointInside(x, y) || actor->isPointInside(mirrorX, y)) {
      found = actor;
      break;
    }
  }
  if (!found) return;

  // Disabling comes at once so that a second press during the fade-out cannot find the same
  // difference and lower the count twice.
  found->setEnabled(false);
  found->setAnim(m_pUIManager->findAnim(TavWString("fadeout")));
  layer->moveActorBefore(found, nullptr);
  if (UIActor* effect = layer->findActor(TavWString(kEffectPrefix) + found->getId())) effect->hide();
  --m_iDifferencesLeft;

  // Points: a find within the series window raises the multiplier.
  const uint32_t now = getTimeMilliseconds();
  const float amount = getVariable("DifferenceFoundAmount");
  // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFF00 to
  // 0x00000064 is 356. A gap of exactly 500 still continues the series. The flag is needed because
  // a last time of 0 could itself be a valid time.
  if (!m_bFoundBefore || now - m_lastFindTime > kSeriesMilliseconds) {
    m_iPoints += static_cast<int32_t>(std::floor(amount));
    m_fComboMultiplier = 1.0f;
    m_iComboCount = 0;
  } else {
    // With an amount of 50, three quick finds score 50, 100 and 150. The window runs from the
    // latest find, so a series can last as long as each gap is short enough.
    m_fComboMultiplier += 1.0f;
    m_iPoints += static_cast<int32_t>(std::floor(amount * m_fComboMultiplier));
  }
  m_lastFindTime = now;
  m_bFoundBefore = true;
  setClickHit();

  char sound[64];
  // The index is the count before this find: the first plays sound 0, the next in the series sound
  // 1, and from the sixth on it stays at 5.
  std::snprintf(sound, sizeof(sound), kFoundSound, m_iComboCount < kMaxSoundIndex ? m_iComboCount : kMaxSoundIndex);
  playSoundEffect(TavWString(sound), 0, 0);
  ++m_iComboCount;
}

// Frame

void DifferenceGame::update(float seconds) {
  MiniGame::update(seconds);
  const Step step = stepResultPause(seconds);
  // The frame that pushes the result also leaves at the next test, so neither the clock nor the
  // counter is touched after it.
  if (step == Step::kResultDue) pushResult();
  if (step != Step::kPlay) return;
  // Without a layout there is nothing to play: the clock stands still.
  if (m_iDifferencesLeft < 0) return;
  runClock(seconds, m_iDifferencesLeft > 0, kMinResultDelay);
  updateRemainingText();
}

void DifferenceGame::updateRemainingText() {
  TavWString text;
  if (m_iDifferencesLeft > 1) {
    TavWString format;
    if (StringManager* strings = StringManager::peekInstance()) {
      strings->getString(TavWString("diffgame_multiple_remaining_format"), format);
    }
    // The plural text needs a number, so its format is fetched and filled in here, while the other
    // two cases hand over the string's name as it is.
    text = formatString(TavWString("$") + format, {m_iDifferencesLeft});
  } else if (m_iDifferencesLeft == 1) {
    text = TavWString("diffgame_only_one_remaining");
  } else {
    text = TavWString("diffgame_you_found_all");
    // The result follows after the pause; the skip button stays as it is.
    m_fResultDelay = getResultPause();
    m_fSkipDelay = -1.0f;
  }
  // Either text may be null when the game layer was not loaded or refused it; the delays above are
  // set all the same.
  if (m_pRemainingText) m_pRemainingText->setText(text);
  if (m_pRemainingTextShadow) m_pRemainingTextShadow->setText(text);
}

void DifferenceGame::pushResult() {
  // Cleared first, so that the pause just used up does not remain set behind the result screen.
  m_fResultDelay = -1.0f;
  commitScore();
  GameState* pushed = pushResultScreen(ResultScreen::kContinuePath);

  TavWString body;
  TavWString title;
  StringManager* strings = StringManager::peekInstance();
  // Differences still left mean that time ran out. The text then gets found and total: with 10 in
  // all and 3 left, 7 and 10.
  if (m_iDifferencesLeft > 0) {
    TavWString format;
    if (strings) strings->getString(TavWString("diffgame_result_time_up"), format);
    body = formatString(TavWString("$") + format, {m_iDifferencesTotal - m_iDifferencesLeft, m_iDifferencesTotal});
    title = TavWString("resultheading_time_is_up");
  } else {
    playSoundEffect(TavWString(kCompleteSound), 0, 0);
    // The time used, cut to whole seconds and then split into minutes and seconds: 125.8 gives
    // 125, shown as 2 and 5.
    const int64_t elapsed = static_cast<int64_t>(m_fTimeLimit - m_fTimeLeft);
    TavWString format;
    if (strings) strings->getString(TavWString("diffgame_result_success"), format);
    body = formatString(TavWString("$") + format, {elapsed / 60, elapsed % 60});
    title = TavWString("resultheading_result");
  }
  showResultTexts(pushed, title, body);
}
