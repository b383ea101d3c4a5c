/*
 * Runs a tile puzzle whose state lives in a TileBoard, with buttons at fixed places on the game
 * layer displaying it. initFromXML reads the layout before addLayers builds the glints and tiles,
 * because the buttons need the board size, the spacing and the kind names. On each frame in play,
 * update lets boardStep either collapse the board by a step or select the group under the stylus,
 * and then runs the clock and the glints. A press works on the selection that the last frame left
 * in m_iSelectedCount and the board's glow marks.
 */
#include "game/minigames/ThoughtLiberationGame.h"

#include <tinyxml.h>

#include <cstdio>

#include "engine/audio/AudioManager.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/ClassFactory.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxAnim2DSprite.h"
#include "engine/kernel/Clock.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/ResultScreen.h"

namespace {

const char* const kThoughtGameElement = "ThoughtLiberationGame";
const char* const kLayoutElement = "ThoughtLiberationLayout";
const char* const kThoughtPackage = "ThoughtMG";
// The stride of every cell index, whatever the size of the board in play: row 2, column 5 is cell
// 2 * 16 + 5 = 37 even on a board 8 columns wide. Dividing by it gives the row back, and the
// remainder gives the column.
constexpr int32_t kTileSide = TileBoard::kMaxSide;

void setSprite(UIActorButton* button, const TavWString& sprite) {
  UIAttribute attribute(TavWString("spriteResource"), sprite);
  button->setAttribute(&attribute);
}

}  // namespace

int32_t ThoughtLiberationGame::s_iTileCounter = 0;

ThoughtLiberationGame::ThoughtLiberationGame()
    : m_bReady(false),
      m_iRowInit(-1),
      m_iColInit(-1),
      m_iRowSize(-1),
      m_iColSize(-1),
      m_iSelectedCount(0) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("MainLayer"));
  m_tooltipPos.set(910.0f, 59.0f);
  // Null marks a cell without a button. Code that reads this array or the glint pairs tests for
  // null, so both must be cleared before anything else runs.
  for (UIActorButton*& button : m_tileButtons) button = nullptr;
  for (Glint& glint : m_glints) {
    for (auto& pair : glint.pair) pair[0] = pair[1] = nullptr;
    glint.tile = -1;
    glint.timer = 0.0f;
    glint.startedNow = false;
  }
}

// The buttons belong to the game layer, which the UI manager deletes.
ThoughtLiberationGame::~ThoughtLiberationGame() {}

// Cuts at the first dot, not the last: "red.sprite" gives "red_glow.sprite", and "red.big.sprite"
// gives the same. A name without a dot is kept whole and gets the suffix.
TavWString ThoughtLiberationGame::glowSpriteName(const TavWString& sprite) {
  const int32_t dot = sprite.find(TavWString("."));
  const TavWString stem = dot < 0 ? sprite : sprite.substring(0, dot);
  return stem + "_glow.sprite";
}

void ThoughtLiberationGame::load() {
  MiniGame::load();
  ResourceManager::getInstance()->loadPackage(TavWString(kThoughtPackage), false, false);
}

void ThoughtLiberationGame::initState() { initFromXML(TavWString(kStatePath)); }

void ThoughtLiberationGame::initFromXML(const TavWString& path) {
  MiniGame::initFromXML(path);
  // The base call comes first because m_pStateXml is read straight after it, and it may still be
  // null here.
  const TiXmlElement* game =
      m_pStateXml ? m_pStateXml->getElement(TavWString(kThoughtGameElement), TavWString()) : nullptr;
  if (!game) {
    logMessage("ERROR: ThoughtLiberationGame: \"%s\" has no \"%s\" - No board", TavWStringToChar(path).c_str(),
               kThoughtGameElement);
  } else {
    m_bReady = readLayout(game);
    loadVariables(game);
  }
  // Runs even when no board could be read, so the base class still adds its layers. m_bReady is
  // then false and keeps tiles and glints from being built.
  addLayers();
}

// Returns false at the first value that makes a board impossible, and m_bReady then stays false.
// Faults that can be worked around, such as a texture without a name or a piece count out of
// range, are logged and play goes on.
bool ThoughtLiberationGame::readLayout(const TiXmlElement* game) {
  const TiXmlElement* layout = chooseLayout(game, kLayoutElement);
  if (!layout) {
    logMessage("ERROR: ThoughtLiberationGame: No \"%s\" - No board", kLayoutElement);
    return false;
  }
  int32_t rows = 0;
  int32_t cols = 0;
  int32_t pieces = 0;
  const char* const missing = "No board";
  if (!requiredInt(layout, "rows", rows, missing) || !requiredInt(layout, "cols", cols, missing) ||
      !requiredInt(layout, "rowInit", m_iRowInit, missing) || !requiredInt(layout, "colInit", m_iColInit, missing) ||
      !requiredInt(layout, "rowSize", m_iRowSize, missing) || !requiredInt(layout, "colSize", m_iColSize, missing) ||
      !requiredInt(layout, "numPieces", pieces, missing)) {
    return false;
  }
  if (!m_board.setSize(rows, cols)) {
    logMessage("ERROR: ThoughtLiberationGame: A board of %d by %d is outside 1 .. %d - No board", rows, cols,
               kTileSide);
    return false;
  }

  // Time limit: hard difficulty plays the layout's, else the game's, else ten minutes.
  setUpTimeLimit(layout, game, true);

  // Kinds: 1 to 7 sprite names of at most 127 characters.
  LayoutNameTable kinds("ThoughtLiberationGame", kMaxKinds, kMaxSpriteName);
  for (const TiXmlElement* e = game->FirstChildElement("TileTexture"); e; e = e->NextSiblingElement("TileTexture")) {
    const char* sprite = e->Attribute("sprite");
    if (!sprite || !*sprite) {
      logMessage("WARNING: ThoughtLiberationGame: A \"TileTexture\" without \"sprite\" - Skipped");
      continue;
    }
    kinds.add(TavWString(sprite));
  }
  if (kinds.count() == 0) {
    logMessage("ERROR: ThoughtLiberationGame: No \"TileTexture\" - No board");
    return false;
  }
  m_kindSprites = kinds.names();
  const int32_t kindCount = static_cast<int32_t>(kinds.count());

  // Kinds in play: at least one, at most those read; the others are dropped at random.
  if (pieces < 1 || pieces > kindCount) {
    const int32_t clamped = pieces < 1 ? 1 : kindCount;
    logMessage("WARNING: ThoughtLiberationGame: \"numPieces\" %d is outside 1 .. %d - %d used", pieces, kindCount,
               clamped);
    pieces = clamped;
  }
  TavRandom& random = TavRandom::getInstance();
  // With 7 kinds read and 4 pieces, three names are blanked. They are blanked and not removed so
  // that the kind numbers don't shift: kind k must go on matching the buttons "glint<k>_0" and
  // "glint<k>_1".
  for (int32_t drop = kindCount - pieces; drop > 0; --drop) {
    uint32_t k = 0;
    do {
      // The mask gives 0 to 7, and the loop draws again for numbers past the last kind or kinds
      // already dropped. This gives each remaining kind the same chance, which a plain remainder
      // would not do exactly.
      k = random.nextInt() & 7u;
    } while (k >= static_cast<uint32_t>(kindCount) || m_kindSprites[k].isEmptyString());
    m_kindSprites[k] = TavWString();
  }
  return true;
}

void ThoughtLiberationGame::addLayers() {
  MiniGame::addLayers();
  playTimeTextFly();
  UILayer* layer = loadedLayer(m_pGameLayer);
  if (layer && m_bReady) {
    createGlints(layer);
    createBoard(layer);
  }
  setHelpTooltip("tooltip_thought_liberation_help");
}

// Slot 0 uses the layer's own buttons, and the other slots get copies of them so that several
// tiles can sparkle at once. A button that is missing or can't be added leaves a null in its pair,
// which the glint code skips.
void ThoughtLiberationGame::createGlints(UILayer* layer) {
  TavRandom& random = TavRandom::getInstance();
  for (int32_t k = 0; k < getKindCount(); ++k) {
    for (int32_t half = 0; half < 2; ++half) {
      char id[32];
      std::snprintf(id, sizeof(id), "glint%d_%d", k, half);
      UIActorButton* source = dynamic_cast<UIActorButton*>(layer->findActor(TavWString(id)));
      if (!source) {
        logMessage("WARNING: ThoughtLiberationGame: The game layer has no button \"%s\" - No glint", id);
        continue;
      }
      source->setBlendMode(1);
      source->hide();
      m_glints[0].pair[k][half] = source;
      for (int32_t slot = 1; slot < kGlintSlots; ++slot) {
        UIActorButton* copy = new UIActorButton();
        char copyId[64];
        // The slot is appended to the source's id, so the copy of "glint2_0" for slot 1 is
        // "glint2_0_1".
        std::snprintf(copyId, sizeof(copyId), "%s_%d", id, slot);
        if (!layer->addActor(copy, TavWString(copyId))) {
          // The layer didn't take the copy, so it is still owned here and must be deleted.
          delete copy;
          continue;
        }
        setSprite(copy, source->getSpriteResourceId());
        if (!source->getSpriteAnim().isEmptyString()) copy->setSpriteAnim(source->getSpriteAnim());
        copy->setUIPosition(source->getUIPosition());
        copy->setBlendMode(1);
        copy->setEnabled(false);
        copy->hide();
        copy->acquireResources();
        m_glints[slot].pair[k][half] = copy;
      }
    }
  }
  for (Glint& glint : m_glints) {
    glint.tile = -1;
    // The first try comes after about 1 to 2 seconds, sooner than the 3 to 4 seconds between later
    // tries. Each slot draws its own delay, so they don't all start together.
    glint.timer = random.range(3.0f, 4.0f) - 2.0f;
  }
}

void ThoughtLiberationGame::createBoard(UILayer* layer) {
  TavRandom& random = TavRandom::getInstance();
  UIActor* firstGlint = layer->findActor(TavWString("glint0_0"));
  for (int32_t r = 0; r < m_board.getRows(); ++r) {
    for (int32_t c = 0; c < m_board.getCols(); ++c) {
      uint32_t k = 0;
      do {
        k = random.nextInt() & 7u;
      } while (k >= static_cast<uint32_t>(getKindCount()) || m_kindSprites[k].isEmptyString());
      UIActorButton* button = new UIActorButton();
      char id[24];
      // The counter is static and is not reset for a new board, so ids continue from one game to
      // the next.
      std::snprintf(id, sizeof(id), "tile_%d", s_iTileCounter);
      if (!layer->addActor(button, TavWString(id))) {
        delete button;
        continue;
      }
      ++s_iTileCounter;
      // Puts the tile ahead of the first glint button in the layer's order.
      if (firstGlint) layer->moveActorBefore(button, firstGlint);
      button->setUIPosition(TavVector2D(static_cast<float>(c * m_iColSize + m_iColInit),
                                        static_cast<float>(r * m_iRowSize + m_iRowInit)));
      // The button and the kind must both be stored before syncTile, which looks them up by cell.
      // The resources are acquired last, once the sprite has been set.
      m_tileButtons[r * kTileSide + c] = button;
      m_board.setKind(r, c, static_cast<int32_t>(k));
      syncTile(r, c);
      button->acquireResources();
    }
  }
}

UIActorButton* ThoughtLiberationGame::getTileButton(int32_t row, int32_t col) const {
  return m_board.inGrid(row, col) ? m_tileButtons[row * kTileSide + col] : nullptr;
}

// A negative kind, one past the last or one dropped from play empties the cell, since there is no
// sprite to show for it. Cells outside the grid are ignored.
void ThoughtLiberationGame::setTileKind(int32_t row, int32_t col, int32_t kind) {
  if (!m_board.inGrid(row, col)) return;
  if (kind < 0 || kind >= getKindCount() || m_kindSprites[static_cast<uint32_t>(kind)].isEmptyString()) {
    m_board.clear(row, col);
  } else {
    m_board.setKind(row, col, kind);
  }
  syncTile(row, col);
}

// Buttons never travel with the tiles. When a tile falls, the board changes the kinds of two
// cells, and this method hides the button of one and shows the right sprite on the other.
void ThoughtLiberationGame::syncTile(int32_t row, int32_t col) {
  UIActorButton* button = getTileButton(row, col);
  if (!button) return;
  const int32_t kind = m_board.kindAt(row, col);
  if (kind == TileBoard::kEmpty) {
    button->hide();
    button->setEnabled(false);
    return;
  }
  button->show();
  button->setEnabled(true);
  const TavWString& base = m_kindSprites[static_cast<uint32_t>(kind)];
  const TavWString sprite = m_board.isGlowing(row, col) ? glowSpriteName(base) : base;
  TavWString& shown = m_tileSprites[row * kTileSide + col];
  // Tiles are synced on every frame of play, so the sprite attribute is set only when the name
  // differs from the one last set. The stored name outlives hiding, which is right because a
  // hidden button keeps its sprite.
  if (!(shown == sprite)) {
    shown = sprite;
    setSprite(button, sprite);
  }
}

void ThoughtLiberationGame::syncAllTiles() {
  for (int32_t r = 0; r < m_board.getRows(); ++r) {
    for (int32_t c = 0; c < m_board.getCols(); ++c) syncTile(r, c);
  }
}

// TileBoard calls this for each tile it moves. It is static, so the game comes in through the
// context pointer. A tile falling from row 2 to row 3 in column 5 takes its glint from cell 37 to
// cell 53.
void ThoughtLiberationGame::onTileMoved(void* context, const TileBoard::Move& move) {
  ThoughtLiberationGame* game = static_cast<ThoughtLiberationGame*>(context);
  // A glint sparkling on the tile moves with it.
  for (Glint& glint : game->m_glints) {
    if (glint.tile == move.fromRow * kTileSide + move.fromCol) glint.tile = move.toRow * kTileSide + move.toCol;
  }
}

// Gives the cell index under the point, or -1. Buttons of empty cells are disabled by syncTile and
// so never match; where buttons overlap, the last in row order wins.
int32_t ThoughtLiberationGame::hoveredCell(float x, float y) const {
  int32_t hovered = -1;
  for (int32_t r = 0; r < m_board.getRows(); ++r) {
    for (int32_t c = 0; c < m_board.getCols(); ++c) {
      UIActorButton* button = m_tileButtons[r * kTileSide + c];
      if (button && button->isEnabled() && button->isPointInside(x, y)) hovered = r * kTileSide + c;
    }
  }
  return hovered;
}

void ThoughtLiberationGame::playFeedbackSound(const TavWString& name) { MiniGame::playFeedbackSound(name); }

// A result that has become due is pushed once the pause step reports it, and that frame then skips
// play. boardStep comes before runClock, which needs to know whether a move is left.
void ThoughtLiberationGame::update(float seconds) {
  MiniGame::update(seconds);
  const Step step = stepResultPause(seconds);
  if (step == Step::kResultDue) pushResult();
  if (step != Step::kPlay) return;
  if (!m_bReady) return;
  bool noMoves = false;
  boardStep(noMoves);
  // The glints sparkle while the clock runs.
  if (runClock(seconds, !noMoves, kMinResultDelay)) updateGlints(seconds);
}

void ThoughtLiberationGame::boardStep(bool& noMoves) {
  // The selection is rebuilt from nothing each frame, so the glow follows the stylus. It also
  // stays empty while tiles are collapsing, so a press then finds no group to remove.
  m_board.clearGlow();
  m_iSelectedCount = 0;
  const int32_t moved = m_board.advance(getTimeMilliseconds(), onTileMoved, this);
  if (moved == TileBoard::kNotDue) {
    syncAllTiles();
    return;
  }
  if (moved > 0) {
    syncAllTiles();
    const uint32_t n = gameRandom.nextInt();
    char sound[40];
    // Scales the low 16 bits to a sound number from 1 to 3: 40000 * 3 / 65536 is 1, plus 1 gives
    // Slide2.wav.
    std::snprintf(sound, sizeof(sound), "ThoughtMG/Slide%u.wav", ((n & 0xFFFFu) * 3u) / 65536u + 1u);
    playFeedbackSound(TavWString(sound));
    return;
  }
  // The board is still: the hovered group glows.
  const StylusEvent& stylus = GameManager::getInstance()->getLastStylusEvent();
  const int32_t hovered = hoveredCell(stylus.getX(), stylus.getY());
  if (hovered >= 0) {
    const int32_t r = hovered / kTileSide;
    const int32_t c = hovered % kTileSide;
    // A lone tile glows too and gives a count of 1. Such a press only clicks, as a group needs two
    // tiles.
    m_iSelectedCount = m_board.floodFill(m_board.kindAt(r, c), r, c);
  }
  syncAllTiles();
  // Asked only once nothing moves any more, because a collapse can still bring tiles of one kind
  // together. An emptied board has no move either, so clearing it ends the game by the same path.
  if (!m_board.hasMove()) {
    m_fResultDelay = getResultPause();
    noMoves = true;
  }
}

void ThoughtLiberationGame::onStylusDown(StylusEvent event) {
  MiniGame::onStylusDown(event);
  if (m_iSelectedCount > 1) {
    m_board.hurry(getTimeMilliseconds());
    const int32_t hit = hoveredCell(event.getX(), event.getY());
    const bool onGroup = hit >= 0 && m_board.isGlowing(hit / kTileSide, hit % kTileSide);
    if (onGroup) {
      // Removed tiles take their glints with them.
      for (Glint& glint : m_glints) {
        // This must come before removeGlowing, which clears the marks tested here. A glint left
        // behind would stay on its cell index and attach itself to the next tile that falls in.
        if (glint.tile >= 0 && m_board.isGlowing(glint.tile / kTileSide, glint.tile % kTileSide)) hideGlint(glint);
      }
      m_board.removeGlowing();
    } else {
      m_board.clearGlow();
    }
    syncAllTiles();
    m_iPoints = TileBoard::addPoints(m_iPoints, TileBoard::groupPoints(m_iSelectedCount));
    m_iSelectedCount = 0;
    playFeedbackSound(TavWString(kSelectSound));
    setClickHit();
  } else if (m_iSelectedCount == 1) {
    playFeedbackSound(TavWString(kClickSound));
    setClickHit();
  }
}

// Hides the pairs of all kinds because the tile may already be gone, and with it the kind that was
// showing. The timer is left alone, so the slot's next try comes as planned.
void ThoughtLiberationGame::hideGlint(Glint& glint) {
  for (auto& pair : glint.pair) {
    for (UIActorButton* button : pair) {
      if (button) button->hide();
    }
  }
  glint.tile = -1;
}

void ThoughtLiberationGame::updateGlints(float seconds) {
  TavRandom& random = TavRandom::getInstance();
  for (int32_t s = 0; s < kGlintSlots; ++s) {
    Glint& glint = m_glints[s];
    glint.startedNow = false;
    const float before = glint.timer;
    glint.timer -= seconds;
    // True only in the frame where the timer crosses zero. It is wound up again below whether or
    // not a glint started, so a failed try waits another 3 to 4 seconds.
    if (before > 0.0f && glint.timer <= 0.0f) {
      const int32_t inPlay = m_board.tilesInPlay();
      // Slot 0 needs one tile in play, slot 1 needs six and slot 2 needs twelve, so a nearly empty
      // board sparkles less.
      if (inPlay > 0 && (inPlay >= 12 || (inPlay >= 6 && s <= 1) || s == 0)) {
        int32_t k = static_cast<int32_t>(gameRandom.nextInt() % static_cast<uint32_t>(inPlay));
        int32_t chosen = -1;
        for (int32_t i = 0; i < kTileSide * kTileSide && chosen < 0; ++i) {
          // k counts down only on cells in play, so k = 2 picks the third such cell in row order.
          if (m_board.isInPlay(i / kTileSide, i % kTileSide) && k-- == 0) chosen = i;
        }
        bool taken = false;
        // Two glints may not share a tile, since onTileMoved and the hiding code tell them apart
        // by cell alone. If the tile is taken, this try is dropped.
        for (const Glint& other : m_glints) taken = taken || (&other != &glint && other.tile == chosen);
        if (chosen >= 0 && !taken) {
          hideGlint(glint);
          glint.tile = chosen;
          glint.startedNow = true;
          const int32_t kind = m_board.kindAt(chosen / kTileSide, chosen % kTileSide);
          for (UIActorButton* button : glint.pair[kind]) {
            if (!button) continue;
            button->setSpriteAnimFrame(0.0f);
            button->show();
          }
        }
      }
      glint.timer = random.range(3.0f, 4.0f);
    }
    if (glint.tile < 0) continue;
    const int32_t r = glint.tile / kTileSide;
    const int32_t c = glint.tile % kTileSide;
    const int32_t kind = m_board.kindAt(r, c);
    if (kind == TileBoard::kEmpty) {
      hideGlint(glint);
      continue;
    }
    UIActorButton* first = glint.pair[kind][0];
    const TavVector2D at(static_cast<float>(c * m_iColSize + m_iColInit), static_cast<float>(r * m_iRowSize + m_iRowInit));
    for (UIActorButton* button : glint.pair[kind]) {
      // Placed anew each frame, so a glint follows its tile through falls and column shifts.
      if (button) button->setUIPosition(at);
    }
    float frame = 0.0f;
    float last = 0.0f;
    if (first && first->getSprite() && first->getSprite()->getCurrentAnim()) {
      GxAnim2DSprite* anim = first->getSprite()->getCurrentAnim();
      // A glint started in this call counts as frame 0, so the end test below can't hide it on an
      // old frame number.
      frame = glint.startedNow ? 0.0f : anim->getFrame();
      last = anim->getMaxFrame();
    }
    // Without a current animation both values stay 0, and 0 > -0.01 hides the glint at once.
    // Otherwise it ends within a hundredth of the last frame.
    if (!first || frame > last - 0.01f) hideGlint(glint);
  }
}

ThoughtLiberationGame::ResultTexts ThoughtLiberationGame::resultTexts() const {
  ResultTexts texts;
  const int32_t total = m_board.getRows() * m_board.getCols();
  // On an 8 by 10 board with 3 tiles left, the grade is 2, the body key ends in "result2" and 77
  // of 80 tiles count as removed.
  const int32_t left = m_board.tilesInPlay();
  const int32_t grade = TileBoard::grade(left);
  char body[40];
  std::snprintf(body, sizeof(body), "thoughtliberation_result%d", grade);
  texts.bodyKey = TavWString(body);
  texts.removed = total - left;
  texts.total = total;
  // Tested before the clock, so a board cleared just as time runs out still counts as a success.
  if (left == 0) {
    texts.xmlPath = TavWString(ResultScreen::kContinuePath);
    texts.titleKey = TavWString("thoughtliberation_resultheading_success");
  } else if (m_fTimeLeft <= 0.0) {
    texts.xmlPath = TavWString(ResultScreen::kRetryOrContinuePath);
    texts.titleKey = TavWString("thoughtliberation_resultheading_nomoves");
  } else {
    texts.xmlPath = TavWString(ResultScreen::kRetryOrContinuePath);
    texts.titleKey = TavWString("resultheading_result");
  }
  return texts;
}

void ThoughtLiberationGame::pushResult() {
  m_fResultDelay = -1.0f;
  commitScore();
  const ResultTexts texts = resultTexts();
  GameState* pushed = pushResultScreen(texts.xmlPath);
  playFeedbackSound(TavWString(kCompleteSound));
  // Without a pushed screen there is nothing to write the texts on, but the score is already
  // committed and the sound played.
  if (!pushed) return;
  TavWString format;
  if (StringManager* strings = StringManager::peekInstance()) strings->getString(texts.bodyKey, format);
  const TavWString body = formatString(TavWString("$") + format, {texts.removed, texts.total});
  showResultTexts(pushed, texts.titleKey, body);
}
