/*
 * Runs a pairs game on a grid of cards, each drawn as four stacked buttons, and leaves the
 * decisions about turning, matching and scoring to m_rules. The state file is read into the layout
 * fields first, then the layers are built and the cards dealt from those fields; m_bPlayable
 * carries the verdict from one step to the other. After that a press turns a card in m_rules and
 * on its buttons, and update() has the open pair judged and copies the outcome back. Both sides
 * use the row-major grid index, so m_cards and m_rules must hold the same cards in the same order.
 */
#include "game/minigames/MemoryGame.h"

#include <tinyxml.h>

#include <cstdio>

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/anim/GxAnim2DAttribute.h"
#include "engine/kernel/Clock.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorEffect.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/ResultScreen.h"

namespace {

const char* const kMemoryPackage = "MemoryMG";
constexpr float kCardHalf = 40.0f;  // cards turn about their middle

TavWString cardId(const char* pattern, int32_t index) {
  char text[32];
  std::snprintf(text, sizeof(text), pattern, index);
  return TavWString(text);
}

// Gives the actor the named animation and starts it from the beginning. The rewind goes to
// whatever getAnim() reports after setAnim(), and it lets the same flip run again on a later turn.
// A null actor is skipped, so callers need not check a card's slots.
void playAnim(UIManager* ui, UIActorButton* actor, const char* name) {
  if (!actor) return;
  GxAnim* anim = ui ? ui->findAnim(TavWString(name)) : nullptr;
  actor->setAnim(anim);
  if (GxAnim* attached = actor->getAnim()) {
    attached->rewind();
    attached->setPaused(false);
  }
}

// An integer attribute, or false.
bool readInt(const TiXmlElement* element, const char* name, int32_t& out) {
  int value = 0;
  if (!element || element->QueryIntAttribute(name, &value) != TIXML_SUCCESS) return false;
  out = value;
  return true;
}

}  // namespace

// A card

void MemoryGame::Card::init(UILayer* layer, UIManager* ui, const TavWString& frame, const TavWString& shadow,
                            const TavWString& back, const TavWString& picture, int32_t index, float x, float y) {
  UIActor* glint = layer->findActor(TavWString("glint_0"));
  struct Part {
    UIActorButton** slot;
    const TavWString* sprite;
    const char* pattern;
  } parts[] = {{&m_pFrame, &frame, "card_%d_v"},
               {&m_pShadow, &shadow, "card_%d_s"},
               {&m_pFace, &picture, "card_%d"},
               {&m_pBack, &back, "card_%d_h"}};
  // Each button is put directly before glint_0 and so lands above the one made before it: frame
  // lowest, then shadow, picture and back. Reordering the array changes what covers what.
  for (Part& part : parts) {
    UIActorButton* button = new UIActorButton();
    button->setUIManager(ui);
    UIAttribute sprite(TavWString("spriteResource"), *part.sprite);
    button->setAttribute(&sprite);
    // A refused button still belongs to this function and is deleted here. Its slot stays null,
    // which is why the card's other methods test their pointers.
    if (!layer->addActor(button, cardId(part.pattern, index))) {
      delete button;
      continue;
    }
    *part.slot = button;
    layer->moveActorBefore(button, glint);
    button->setUIPosition(TavVector2D(x, y));
    button->setRotateCenter(TavVector2D(kCardHalf, kCardHalf));
    button->show();
  }
  if (m_pFace) {
    m_pFace->setEnabled(false);
    m_pFace->acquireResources();
  }
  // The back alone takes presses, and its enabled flag doubles as the face-down mark that
  // hitTest() reads.
  if (m_pBack) {
    m_pBack->setEnabled(true);
    m_pBack->acquireResources();
  }
  if (m_pFrame) {
    m_pFrame->setEnabled(false);
    m_pFrame->acquireResources();
  }
  if (m_pShadow) {
    m_pShadow->setEnabled(false);
    m_pShadow->acquireResources();
  }
}

void MemoryGame::Card::flipUp(UIManager* ui) {
  playAnim(ui, m_pFace, "flipOn");
  playAnim(ui, m_pBack, "flipOff");
  playAnim(ui, m_pShadow, "flipOffShadow");
  if (m_pBack) m_pBack->setEnabled(false);
}

void MemoryGame::Card::flipDown(UIManager* ui) {
  playAnim(ui, m_pFace, "flipOff");
  playAnim(ui, m_pBack, "flipOn");
  playAnim(ui, m_pShadow, "flipOffShadow");
  if (m_pBack) m_pBack->setEnabled(true);
}

// Takes a matched card off the board. It has to follow flipDown(), which enables the back and sets
// a flip on the picture: here the fade replaces that flip and the back is disabled again. Hiding
// the shadow also tells updateGlints() that the card is out of play.
void MemoryGame::Card::remove(UIManager* ui) {
  playAnim(ui, m_pFace, "fadeout");
  playAnim(ui, m_pFrame, "fadeout");
  if (m_pBack) {
    m_pBack->setEnabled(false);
    m_pBack->hide();
  }
  if (m_pShadow) m_pShadow->hide();
}

bool MemoryGame::Card::hitTest(float x, float y) const {
  return m_pBack && m_pBack->isEnabled() && m_pBack->isPointInside(x, y);
}

TavVector2D MemoryGame::Card::centre() const {
  // A card turns about its middle, which the engine places at the UI position.
  return m_pBack ? m_pBack->getUIPosition() : TavVector2D();
}

// The game

MemoryGame::MemoryGame()
    : m_iRows(-1),
      m_iCols(-1),
      m_iRowInit(-1),
      m_iColInit(-1),
      m_iRowSize(-1),
      m_iColSize(-1),
      m_cardSprites("MemoryGame", memory::kMaxCardSprites, memory::kMaxSpriteName),
      m_fPairPoints(0.0f),
      m_bPlayable(false) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("MainLayer"));
  m_tooltipPos.set(910.0f, 59.0f);
  for (int32_t s = 0; s < memory::kGlintSlots; ++s) {
    m_glints[s][0] = m_glints[s][1] = nullptr;
    m_glintCard[s] = -1;
    m_fGlintTimer[s] = 0.0f;
  }
}

MemoryGame::~MemoryGame() {}

void MemoryGame::load() {
  MiniGame::load();
  ResourceManager::getInstance()->loadPackage(TavWString(kMemoryPackage), false, false);
}

void MemoryGame::initState() { initFromXML(TavWString(kStatePath)); }

// readLayout() has to run before addLayers(), which deals from the grid, sprite names and points
// it stores, and deals nothing after a false.
void MemoryGame::initFromXML(const TavWString& path) {
  MiniGame::initFromXML(path);
  m_bPlayable = readLayout(path);
  addLayers();
}

bool MemoryGame::readLayout(const TavWString& path) {
  const TavWStringToChar name(path);
  const TiXmlElement* game = m_pStateXml ? m_pStateXml->getElement(TavWString("MemoryGame"), TavWString()) : nullptr;
  if (!game) {
    TAV_LOG_AT("ERROR: MemoryGame: %s has no \"MemoryGame\" element", name.c_str());
    return false;
  }
  const TiXmlElement* layout = chooseLayout(game, "MemoryLayout");
  // Reading stops at the first attribute that is missing or not a number, and the fields after it
  // keep their older values, so they mean nothing unless grid is true.
  const bool grid = readInt(layout, "rows", m_iRows) && readInt(layout, "cols", m_iCols) &&
                    readInt(layout, "rowInit", m_iRowInit) && readInt(layout, "colInit", m_iColInit) &&
                    readInt(layout, "rowSize", m_iRowSize) && readInt(layout, "colSize", m_iColSize);

  // Time limit: only hard difficulty has one.
  setUpTimeLimit(layout, game, false);

  m_cardSprites.clear();
  for (const TiXmlElement* texture = game->FirstChildElement("CardTexture"); texture;
       texture = texture->NextSiblingElement("CardTexture")) {
    const char* sprite = texture->Attribute("sprite");
    if (!sprite) {
      TAV_LOG_AT("ERROR: MemoryGame: %s: a \"CardTexture\" without \"sprite\" - Skipped", name.c_str());
      continue;
    }
    m_cardSprites.add(TavWString(sprite));
  }
  const TiXmlElement* frame = game->FirstChildElement("FrameTexture");
  const TiXmlElement* shadow = game->FirstChildElement("ShadowTexture");
  m_frameSprite = TavWString(frame && frame->Attribute("sprite") ? frame->Attribute("sprite") : "");
  m_shadowSprite = TavWString(shadow && shadow->Attribute("sprite") ? shadow->Attribute("sprite") : "");
  loadVariables(game);
  m_fPairPoints = getVariable("CardMatchPairAmount");

  if (!grid) {
    TAV_LOG_AT("ERROR: MemoryGame: %s: the layout lacks one of \"rows\", \"cols\", \"rowInit\", \"colInit\", "
               "\"rowSize\", \"colSize\"", name.c_str());
    return false;
  }
  // Taken in 64 bits because both factors come from data: 65536 by 65536 would not fit in 32. The
  // sign tests are needed too, since -2 by -3 gives an even 6. A grid of 12 by 10 passes with 120
  // cards, 11 by 11 fails as odd and 16 by 8 fails with 128.
  const int64_t count = static_cast<int64_t>(m_iRows) * m_iCols;
  if (m_iRows <= 0 || m_iCols <= 0 || count % 2 != 0 || count > static_cast<int64_t>(memory::kMaxCards)) {
    TAV_LOG_AT("ERROR: MemoryGame: %s: a grid of %d by %d is not an even count of cards below 128", name.c_str(),
               m_iRows, m_iCols);
    return false;
  }
  // The last name is the back. With a single name no picture would be left, and every card would
  // be dealt value 0, the back itself.
  if (m_cardSprites.count() < 2) {
    TAV_LOG_AT("ERROR: MemoryGame: %s: at least one picture and the card back are needed", name.c_str());
    return false;
  }
  if (m_frameSprite.isEmptyString() || m_shadowSprite.isEmptyString()) {
    TAV_LOG_AT("ERROR: MemoryGame: %s: \"FrameTexture\" or \"ShadowTexture\" is missing", name.c_str());
    return false;
  }
  if (m_frameSprite.length() > memory::kMaxSpriteName || m_shadowSprite.length() > memory::kMaxSpriteName) {
    TAV_LOG_AT("ERROR: MemoryGame: %s: a \"FrameTexture\" or \"ShadowTexture\" name is longer than %u characters",
               name.c_str(), memory::kMaxSpriteName);
    return false;
  }
  return true;
}

void MemoryGame::addLayers() {
  MiniGame::addLayers();
  playTimeTextFly();
  m_cards.clear();
  UILayer* layer = loadedLayer(m_pGameLayer);
  if (layer && m_bPlayable) {
    if (!layer->findActor(TavWString("glint_0")) || !layer->findActor(TavWString("glint_1"))) {
      logMessage("ERROR: MemoryGame: The game layer has no \"glint_0\" and \"glint_1\" - No cards dealt");
      m_bPlayable = false;
    }
  }
  if (layer && m_bPlayable) {
    setUpGlints(layer);
    const uint32_t n = static_cast<uint32_t>(m_iRows * m_iCols);
    // The back is not dealt. With 9 names there are 8 pictures and the back is name 8; a grid of 4
    // by 5 then holds 10 pairs, so pictures 0 and 1 lie on four cards each.
    const int32_t pictures = static_cast<int32_t>(m_cardSprites.count()) - 1;
    TavArray<int32_t> values;
    memory::dealValues(n, pictures, TavRandom::getInstance(), values);
    m_rules.start(values, m_fPairPoints);
    const TavWString& back = m_cardSprites[static_cast<uint32_t>(pictures)];
    m_cards.setSize(n);
    for (int32_t r = 0; r < m_iRows; ++r) {
      for (int32_t c = 0; c < m_iCols; ++c) {
        // With 5 columns, row 2 and column 3 give index 13. A colInit of 100 and a colSize of 90
        // put that card at x = 3 * 90 + 100 = 370.
        const uint32_t index = static_cast<uint32_t>(r * m_iCols + c);
        const float x = static_cast<float>(c * m_iColSize + m_iColInit);
        const float y = static_cast<float>(r * m_iRowSize + m_iRowInit);
        m_cards[index].init(layer, m_pUIManager, m_frameSprite, m_shadowSprite, back,
                            m_cardSprites[static_cast<uint32_t>(values[index])], static_cast<int32_t>(index), x, y);
      }
    }
  }
  setHelpTooltip("tooltip_memory_game_help");
}

// Takes slot 0 from the layer's own two glints, builds the other slots from their sprite,
// animation and position, and leaves every slot idle with its timer armed.
void MemoryGame::setUpGlints(UILayer* layer) {
  m_glints[0][0] = dynamic_cast<UIActorButton*>(layer->findActor(TavWString("glint_0")));
  m_glints[0][1] = dynamic_cast<UIActorButton*>(layer->findActor(TavWString("glint_1")));
  for (int32_t s = 1; s < memory::kGlintSlots; ++s) {
    for (int32_t k = 0; k < 2; ++k) {
      UIActorButton* source = m_glints[0][k];
      m_glints[s][k] = nullptr;
      if (!source) continue;
      UIActorButton* copy = new UIActorButton();
      copy->setUIManager(m_pUIManager);
      UIAttribute sprite(TavWString("spriteResource"), source->getSpriteResourceId());
      copy->setAttribute(&sprite);
      copy->setAnim(source->getAnim());
      copy->setUIPosition(source->getUIPosition());
      copy->setEnabled(false);
      copy->hide();
      char id[48];
      // Slot 1 gets "glint_0_1" and "glint_1_1". The temporary that converts the id lives until
      // the end of this statement, long enough for the call to read it.
      std::snprintf(id, sizeof(id), "%s_%d", TavWStringToChar(source->getId()).c_str(), s);
      if (!layer->addActor(copy, TavWString(id))) {
        delete copy;
        continue;
      }
      copy->acquireResources();
      m_glints[s][k] = copy;
    }
  }
  for (int32_t s = 0; s < memory::kGlintSlots; ++s) {
    for (int32_t k = 0; k < 2; ++k) {
      if (m_glints[s][k]) m_glints[s][k]->setBlendMode(1);
    }
    m_glintCard[s] = -1;
    // The first wait is 1 to 2 seconds, shorter than the later ones. It has to be above zero, or
    // updateGlints() would never see the timer cross it.
    m_fGlintTimer[s] = TavRandom::getInstance().range(3.0f, 4.0f) - 2.0f;
  }
}

void MemoryGame::onStylusDown(StylusEvent event) {
  MiniGame::onStylusDown(event);
  if (m_iCols <= 0 || m_cards.size() == 0 || m_fResultDelay != 0.0f) return;
  const float x = event.getX(), y = event.getY();
  for (uint32_t i = 0; i < m_cards.size(); ++i) {
    // Both tests are needed: the backs of the other cards stay enabled during the look, and
    // canTurn() is what refuses a third card then. It is asked afresh for each card, so the loop
    // may go on after a hit.
    if (!m_cards[i].hitTest(x, y) || !m_rules.canTurn(i)) continue;
    m_rules.turn(i, getTimeMilliseconds());
    m_cards[i].flipUp(m_pUIManager);
    playSound(TavWString("Sound/click_Alt.ogg"));
    setClickHit();
  }
}

void MemoryGame::update(float seconds) {
  MiniGame::update(seconds);
  const Step step = stepResultPause(seconds);
  if (step == Step::kResultDue) pushResult();
  if (step != Step::kPlay) return;

  if (runClock(seconds, m_rules.getCardsLeft() > 0, kMinResultDelay)) updateGlints(seconds);

  judgePair();
  // The delay is tested first because finishIfCleared() changes the count from 0 to -1 and
  // succeeds once. Its success starts the pause that leads to the result.
  if (m_fResultDelay == 0.0f && m_rules.finishIfCleared()) m_fResultDelay = getResultPause();
}

void MemoryGame::judgePair() {
  const MemoryRules::Result result = m_rules.judge(getTimeMilliseconds());
  if (result.judgement == MemoryRules::Judgement::kNone) return;
  for (uint32_t i = 0; i < result.turnedDown.size(); ++i) {
    m_cards[static_cast<uint32_t>(result.turnedDown[i])].flipDown(m_pUIManager);
  }
  if (result.judgement == MemoryRules::Judgement::kMatch) {
    // A sparkle on a matched card is ended and its slot freed here, otherwise it would play on
    // over an empty place.
    for (int32_t index : {result.first, result.second}) {
      for (int32_t s = 0; s < memory::kGlintSlots; ++s) {
        if (m_glintCard[s] != index) continue;
        for (int32_t k = 0; k < 2; ++k) {
          if (m_glints[s][k]) m_glints[s][k]->hide();
        }
        m_glintCard[s] = -1;
      }
      m_cards[static_cast<uint32_t>(index)].remove(m_pUIManager);
    }
    showFoundEffect("foundit0", m_cards[static_cast<uint32_t>(result.first)].centre());
    showFoundEffect("foundit1", m_cards[static_cast<uint32_t>(result.second)].centre());
    char sound[64];
    // The index runs from 0 to 5, so the sixth match in a row and those after it share one sound.
    std::snprintf(sound, sizeof(sound), "Sound/Object_Select_Success%d.wav", result.soundIndex);
    playSound(TavWString(sound));
    m_iPoints += result.points;
  } else {
    playSound(randomNegativeClickSound());
  }
}

void MemoryGame::showFoundEffect(const char* id, const TavVector2D& at) {
  UILayer* layer = loadedLayer(m_pGameLayer);
  UIActorEffect* effect = layer ? dynamic_cast<UIActorEffect*>(layer->findActor(TavWString(id))) : nullptr;
  if (!effect) return;
  effect->setUIPosition(at);
  effect->restart();
  effect->show();
}

// Runs each slot as a small cycle: the timer falls to zero, a random card is picked, and the
// glints play over it until their animation ends. The timer is armed again at the crossing,
// whether or not a sparkle started, so it already counts towards the next one while the current
// one plays.
void MemoryGame::updateGlints(float seconds) {
  const int32_t left = m_rules.getCardsLeft();
  for (int32_t s = 0; s < memory::kGlintSlots; ++s) {
    const float before = m_fGlintTimer[s];
    m_fGlintTimer[s] -= seconds;
    bool read = false;
    float p = 0.0f;
    if (before > 0.0f && m_fGlintTimer[s] <= 0.0f) {
      if (left > 0 && memory::glintSlotMayStart(s, left)) {
        const uint32_t k = gameRandom.nextInt() % static_cast<uint32_t>(left);
        // The k-th card still in play among the first cardsLeft cards.
        int32_t found = -1;
        uint32_t seen = 0;
        // A visible shadow marks a card in play. With 8 cards left, indices 0 to 7 are searched;
        // when k is 6 and just 3 of them are in play, found stays -1 and the slot waits for its
        // next turn.
        for (uint32_t i = 0; i < static_cast<uint32_t>(left) && i < m_cards.size(); ++i) {
          if (!m_cards[i].m_pShadow || !m_cards[i].m_pShadow->isVisible()) continue;
          if (seen++ == k) {
            found = static_cast<int32_t>(i);
            break;
          }
        }
        bool taken = false;
        // Keeps two slots off the same card. With found at -1 an idle slot sets taken as well,
        // which changes nothing because found is tested too.
        for (int32_t o = 0; o < memory::kGlintSlots; ++o) taken = taken || (o != s && m_glintCard[o] == found);
        if (found >= 0 && !taken) {
          m_glintCard[s] = found;
          for (int32_t g = 0; g < 2; ++g) {
            UIActorButton* glint = m_glints[s][g];
            if (!glint) continue;
            if (GxAnim* anim = glint->getAnim()) {
              anim->setFrame(0.0f);
              anim->setPaused(false);
            }
            glint->show();
          }
          read = true;
          p = 0.0f;
        }
      }
      m_fGlintTimer[s] = TavRandom::getInstance().range(3.0f, 4.0f);
    }
    if (m_glintCard[s] < 0) continue;
    // Centred on the card (the glints turn about their own middles).
    const TavVector2D at = m_cards[static_cast<uint32_t>(m_glintCard[s])].centre();
    for (int32_t g = 0; g < 2; ++g) {
      if (m_glints[s][g]) m_glints[s][g]->setUIPosition(at);
    }
    // The first glint times the sparkle for both: once its frame is within 0.01 of the last, the
    // two are hidden and the slot is freed.
    GxAnim* anim = m_glints[s][0] ? m_glints[s][0]->getAnim() : nullptr;
    if (!read) p = anim ? anim->getFrame() : 0.0f;
    // Without an animation a sparkle ends at once.
    if (!anim || p > anim->getMaxFrame() - 0.01f) {
      for (int32_t g = 0; g < 2; ++g) {
        if (m_glints[s][g]) m_glints[s][g]->hide();
      }
      m_glintCard[s] = -1;
    }
  }
}

void MemoryGame::pushResult() {
  m_fResultDelay = -1.0f;
  commitScore();
  GameState* pushed = pushResultScreen(ResultScreen::kContinuePath);
  const int32_t total = static_cast<int32_t>(m_cards.size());
  const int32_t left = m_rules.getCardsLeft();
  TavWString text;
  StringManager* strings = StringManager::getInstance();
  TavWString body;
  TavWString title;
  // With 20 cards and 8 left, (20 - 8) / 2 reports 6 of 10 pairs. A cleared board reads 0 or -1
  // here and takes the other branch.
  if (left > 0) {
    if (strings) strings->getString(TavWString("memorygame_result_time_up"), text);
    body = formatString(TavWString("$") + text, {(total - left) / 2, total / 2});
    title = TavWString("resultheading_time_is_up");
  } else {
    playSound(TavWString("Sound/Scene_Complete.wav"));
    // Fractions are dropped: a limit of 300 with 174.5 left gives 125 seconds, passed on as 2 and
    // 5. Flips count single cards, so a faultless game on 20 cards has 20.
    const int64_t elapsed = static_cast<int64_t>(m_fTimeLimit - m_fTimeLeft);
    if (strings) strings->getString(TavWString("memorygame_result_success"), text);
    body = formatString(TavWString("$") + text, {total / 2, m_rules.getFlips(), elapsed / 60, elapsed % 60});
    title = TavWString("resultheading_result");
  }
  showResultTexts(pushed, title, body);
}
