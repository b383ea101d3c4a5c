/*
 * Builds a jigsaw from a picture, a piece mask and a file of coordinates, and lets the player drag
 * pieces until they form one group. An off-screen layer draws the mask and multiplies the
 * picture's parts into it; the resulting sheet supplies the image for three buttons per piece.
 * m_board decides what is grabbed, moved and joined, and the buttons are then set from its
 * positions, so m_pieces and m_board must share their indices. The last join starts a timed
 * sequence that fades in the whole picture and leads to the result. Since buttons and sprites
 * borrow the sheet, they have to let go of it before it is deleted.
 */
#include "game/minigames/PuzzleGame.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/math/Random.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/JSONResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/ResultScreen.h"

namespace {

const char* const kPuzzlePackage = "PuzzleMG";
const char* const kLevelsPackage = "PuzzleMG_levels/";
constexpr double kDefaultHardLimit = 432000.0;
constexpr uint32_t kMaxCoordsPath = 127;  // characters of a coordinates file's path
constexpr double kSoftLimit = 1000000.0;
constexpr float kShadowOffset = 5.0f;
constexpr float kPieceHighlightOffset = -1.0f;
constexpr float kGlideStep = 0.1f;     // of the remaining way, per frame
constexpr float kGrowStep = 0.015f;    // of the remaining scale, per frame

// A button of the game layer that shows a sheet sprite resource made in code. A layer that is
// shown again gives its buttons their resources back; this one takes its sheet again.
class PuzzlePieceButton : public UIActorButton {
public:
  explicit PuzzlePieceButton(GxSpriteResource* sheet) : m_pSheet(sheet) {}
  // The sheet is made in code, so the button hands it to its sprite itself. A sprite that already
  // has a resource is left alone, which makes repeated calls harmless. The colour is set again
  // because shadow, highlight and piece show the same image and differ by it.
  void acquireResources() override {
    if (m_pSheet && !getSprite()->hasSpriteResource()) {
      getSprite()->setSpriteResource(m_pSheet);
      getSprite()->setColor(getColor());
    }
  }
  // Needed before the shared resource is deleted. Clearing m_pSheet as well keeps a later
  // acquireResources() from taking the dead pointer back.
  void forgetSheet() {
    getSprite()->setSpriteResource(nullptr);
    m_pSheet = nullptr;
  }

private:
  GxSpriteResource* m_pSheet;
};

// The sprite resource over a texture, its one cell cut to the rectangle.
GxSpriteResource* cutResource(GxTexture* texture, int32_t x, int32_t y, int32_t width, int32_t height) {
  // The caller owns the result. The rectangle is stored in 16-bit fields, so its values have to
  // lie between 0 and 65535.
  GxSpriteResource* resource = new GxSpriteResource(texture);
  if (GxSpriteResource::ResAnim* anim = resource->findAnim(TavWString("def"))) {
    GxSpriteResource::ResCell& cell = anim->getCells()[0];
    cell.x = static_cast<uint16_t>(x);
    cell.y = static_cast<uint16_t>(y);
    cell.width = static_cast<uint16_t>(width);
    cell.height = static_cast<uint16_t>(height);
  }
  return resource;
}

GxTexture* imageTexture(const char* name) {
  if (!name) return nullptr;
  return imageResourceTexture(ResourceManager::getInstance()->getResource(TavWString(name)));
}

}  // namespace

uint32_t PuzzleGame::TextureMask::getWidth() const { return texture ? texture->getWidth() : 0; }
uint32_t PuzzleGame::TextureMask::getHeight() const { return texture ? texture->getHeight() : 0; }
int32_t PuzzleGame::TextureMask::alphaAt(uint32_t column, uint32_t row) const {
  if (!texture) return -1;
  // Rows are addressed by the padded width, which can exceed the visible one: with a padded width
  // of 1024, column 5 of row 2 is texel 2053. The caller keeps column and row in range.
  return texture->getAlphaAt(row * texture->getPaddedWidth() + column);
}

PuzzleGame::PuzzleGame()
    : m_iLastGroupSize(0),
      m_fCompleteTimer(0.0f),
      m_pScoreText(nullptr),
      m_pMaskSprite(nullptr),
      m_pMaskActor(nullptr),
      m_pMaskTexture(nullptr),
      m_pSheet(nullptr),
      m_pSheetLayer(nullptr),
      m_pPictureTexture(nullptr),
      m_pFullPictureResource(nullptr),
      m_pFullPicture(nullptr),
      m_pFullPictureLayer(nullptr) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("MainLayer"));
  m_tooltipPos.set(910.0f, 59.0f);
  // The board is given the address of m_mask once; later loads just exchange the texture inside
  // it.
  m_board.setMask(&m_mask);
}

PuzzleGame::~PuzzleGame() {
  if (GraphicsManager* graphics = GraphicsManager::peekInstance()) {
    if (UILayer* common = loadedLayer(m_pCommonLayer)) graphics->removeLayer(common);
  }
  releaseSheet();
}

// Looks the pointer up in the layer's list without dereferencing it, so it can be asked about a
// button that may already be destroyed.
bool PuzzleGame::inGameLayer(UIActor* actor) const {
  UILayer* layer = loadedLayer(m_pGameLayer);
  return actor && layer && layer->getActorList().find(actor) != layer->getActorList().end();
}

// Undoes addLayers() for the pieces and the full picture. Users go before what they use: buttons
// forget the sheet, the cut sprite leaves its layer, and then the sprite resources are deleted.
// Both lists are emptied together because they share indices.
void PuzzleGame::releasePieces() {
  for (uint32_t i = 0; i < m_pieces.size(); ++i) {
    Piece& piece = m_pieces[i];
    // Buttons of a UI that was replaced (a reload) are gone already.
    for (UIActorButton* button : {piece.m_pMain, piece.m_pShadow, piece.m_pHighlight}) {
      if (inGameLayer(button)) static_cast<PuzzlePieceButton*>(button)->forgetSheet();
    }
    if (piece.m_pCutSprite && m_pSheetLayer) m_pSheetLayer->removeActor(piece.m_pCutSprite);
    delete piece.m_pCutSprite;
    delete piece.m_pSheetSprite;
    delete piece.m_pPictureSprite;
  }
  m_pieces.clear();
  m_board.clear();
  if (m_pFullPicture) {
    if (GxLayer2D* layer = m_pFullPicture->getLayer()) layer->removeActor(m_pFullPicture);
    delete m_pFullPicture;
    m_pFullPicture = nullptr;
  }
  m_pFullPictureLayer = nullptr;
  delete m_pFullPictureResource;
  m_pFullPictureResource = nullptr;
}

// Releases the pieces first, since their cut sprites sit in the sheet layer and their resources
// refer to the sheet. The layer is then taken from the graphics manager and emptied before its
// mask actor, itself and its render target are deleted. The pointers end up null, so a second call
// does nothing more.
void PuzzleGame::releaseSheet() {
  releasePieces();
  if (m_pSheetLayer) {
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) graphics->removeLayer(m_pSheetLayer);
    m_pSheetLayer->clearLayer();
  }
  delete m_pMaskActor;
  delete m_pMaskSprite;
  delete m_pSheetLayer;
  delete m_pSheet;
  m_pMaskActor = nullptr;
  m_pMaskSprite = nullptr;
  m_pSheetLayer = nullptr;
  m_pSheet = nullptr;
  m_mask.texture = nullptr;
}

void PuzzleGame::load() {
  MiniGame::load();
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(TavWString(kPuzzlePackage), false, false);
  const TavWString phase = GameManager::getInstance()->getValue(TavWString("phase"));
  // A phase of "3" gives "PuzzleMG_levels/3".
  const TavWString levels = TavWString(kLevelsPackage) + phase;
  // The phase comes from data: its package must stay below the data roots.
  if (checkDataName(levels, "puzzle level")) resources->loadPackage(levels, false, false);
}

void PuzzleGame::initState() { initFromXML(TavWString(kStatePath)); }

// Frees the previous sheet before anything new is stored in its pointers, then builds the new one
// before addLayers(), because each piece is cut from m_pSheet as it is created.
void PuzzleGame::initFromXML(const TavWString& path) {
  releaseSheet();
  MiniGame::initFromXML(path);
  const bool ready = readLayout(path);
  if (ready) {
    // The sheet: the mask's size, drawn by an off-screen layer below every other layer.
    m_mask.texture = m_pMaskTexture;
    m_pMaskSprite = new GxSpriteResource(m_pMaskTexture);
    m_pSheetLayer = new GxLayer2D();
    m_pSheet = new GxRenderedTexture(m_pMaskTexture->getWidth(), m_pMaskTexture->getHeight());
    if (GraphicsManager* graphics = GraphicsManager::peekInstance()) {
      graphics->addLayer(m_pSheetLayer);
      graphics->moveLayerToBottom(m_pSheetLayer);
    }
    m_pSheetLayer->setRenderTarget(0, m_pSheet);
    m_pMaskActor = new GxActor2DSprite();
    m_pMaskActor->setSpriteResource(m_pMaskSprite);
  }
  // Adds the pieces' cut sprites to the sheet layer. The mask actor must come after them to be the
  // last actor there; the pieces are multiplied into what it has drawn.
  addLayers();
  // Drawn first into the sheet: a target layer draws from its last actor to its first.
  if (m_pSheetLayer && m_pMaskActor) m_pSheetLayer->addActor(m_pMaskActor);
}

bool PuzzleGame::readLayout(const TavWString& path) {
  const TavWStringToChar name(path);
  const TiXmlElement* game = m_pStateXml ? m_pStateXml->getElement(TavWString("PuzzleGame"), TavWString()) : nullptr;
  if (!game) {
    TAV_LOG_AT("ERROR: PuzzleGame: %s has no \"PuzzleGame\" element", name.c_str());
    return false;
  }
  const TiXmlElement* layout = chooseLayout(game, "PuzzleLayout");
  // Done before the layout is checked, so a state without a layout still gets a time limit.
  setUpTimeLimit(layout, game, false, kDefaultHardLimit, kSoftLimit);
  if (!layout) {
    TAV_LOG_AT("ERROR: PuzzleGame: %s has no \"PuzzleLayout\"", name.c_str());
    return false;
  }
  const char* mask = layout->Attribute("piecemask");
  const char* image = layout->Attribute("image");
  const char* coords = layout->Attribute("piececoords");
  m_pMaskTexture = imageTexture(mask);
  m_pPictureTexture = imageTexture(image);
  m_coordsPath = TavWString(coords ? coords : "");
  if (m_coordsPath.length() > kMaxCoordsPath) {
    TAV_LOG_AT("ERROR: PuzzleGame: %s: the \"piececoords\" path is longer than %u characters", name.c_str(),
               kMaxCoordsPath);
    // Both are cleared because addLayers() builds pieces whenever the two textures are set.
    m_pMaskTexture = m_pPictureTexture = nullptr;
    return false;
  }
  if (!m_pMaskTexture || !m_pPictureTexture || m_coordsPath.isEmptyString()) {
    // Missing attributes are printed as "none", since %s cannot take a null pointer.
    TAV_LOG_AT("ERROR: PuzzleGame: %s: the layout's \"piecemask\" (%s), \"image\" (%s) or \"piececoords\" (%s) "
               "is missing or not loaded",
               name.c_str(), mask ? mask : "none", image ? image : "none", coords ? coords : "none");
    m_pMaskTexture = m_pPictureTexture = nullptr;
    return false;
  }
  return true;
}

// Drops the old pieces before building new ones, so it can run again without doubling them.
void PuzzleGame::addLayers() {
  releasePieces();
  m_fCompleteTimer = 0.0f;
  MiniGame::addLayers();
  playTimeTextFly();
  UILayer* layer = loadedLayer(m_pGameLayer);
  if (layer && m_pMaskTexture && m_pPictureTexture) {
    const TavWStringToChar coordsName(m_coordsPath);
    JSONResource* json = dynamic_cast<JSONResource*>(ResourceManager::getInstance()->getResource(m_coordsPath));
    JOM* document = json ? json->getDocument() : nullptr;
    TavArray<PuzzlePieceData> pieces;
    if (!document || !document->getRoot()) {
      TAV_LOG_AT("ERROR: PuzzleGame: the coordinates file %s is not loaded or not JSON", coordsName.c_str());
    } else {
      puzzle::readPieces(document->getRoot(), m_pPictureTexture->getWidth(), m_pPictureTexture->getHeight(),
                         m_pMaskTexture->getWidth(), m_pMaskTexture->getHeight(), pieces, coordsName.c_str());
    }
    for (uint32_t i = 0; i < pieces.size(); ++i) {
      // The scatter works with the size on screen, hence the scaled width and height.
      const TavVector2D pos = puzzle::scatterPiece(TavRandom::getInstance(),
                                                   static_cast<float>(pieces[i].width()) * puzzle::kPieceScale,
                                                   static_cast<float>(pieces[i].height()) * puzzle::kPieceScale);
      createPiece(layer, pieces[i], pos);
    }
    m_pFullPictureResource = new GxSpriteResource(m_pPictureTexture);
    m_pFullPicture = new GxActor2DSprite();
    m_pFullPicture->setSpriteResource(m_pFullPictureResource);
    m_pFullPictureLayer = layer->getLayer2D();
    if (m_pFullPictureLayer) m_pFullPictureLayer->addActor(m_pFullPicture);
    // Present from the start but fully transparent; updateCompletion() raises the alpha.
    m_pFullPicture->setColor(TavColour(255, 255, 255, 0));
    m_pFullPicture->setScale(TavVector2D(puzzle::kPieceScale, puzzle::kPieceScale));
  }
  if (layer && loadedLayer(m_pMainLayer) && !layer->findActor(TavWString("ScoreText"))) {
    UIActorText* score = new UIActorText();
    score->setUIManager(m_pUIManager);
    UIAttribute font(TavWString("textFont"), TavWString("schoonhud"));
    score->setAttribute(&font);
    if (layer->addActor(score, TavWString("ScoreText"))) {
      score->setUIPosition(TavVector2D(5.0f, 5.0f));
      m_pScoreText = score;
    } else {
      delete score;
    }
  }
  setHelpTooltip("tooltip_puzzle_game_help");
}

void PuzzleGame::createPiece(UILayer* layer, const PuzzlePieceData& data, const TavVector2D& pos) {
  // Taken before the piece is added, so it equals the index that m_pieces and m_board both give it
  // at the end. Adding to one list alone would shift every later piece.
  const int32_t index = static_cast<int32_t>(m_pieces.size());
  Piece piece;
  piece.m_pSheetSprite = cutResource(m_pSheet, data.desX, data.desY, data.width(), data.height());
  piece.m_pPictureSprite = cutResource(m_pPictureTexture, data.srcX0, data.srcY0, data.width(), data.height());
  piece.m_pCutSprite = new GxActor2DSprite();
  piece.m_pCutSprite->setSpriteResource(piece.m_pPictureSprite);
  if (m_pSheetLayer) m_pSheetLayer->addActor(piece.m_pCutSprite);
  // The cut lands exactly on the rectangle that m_pSheetSprite shows. A piece with its source at
  // (200, 100) and its destination at (10, 20) is read from the picture at the first point and
  // drawn into the sheet at the second.
  piece.m_pCutSprite->setPosition(TavVector2D(static_cast<float>(data.desX), static_cast<float>(data.desY)));
  piece.m_pCutSprite->setBlendMode(GxLayer2D::kBlendMultiply);

  struct Part {
    UIActorButton** slot;
    const char* pattern;
    float offset;
  } parts[] = {{&piece.m_pShadow, "piece_%d_sh", kShadowOffset},
               {&piece.m_pHighlight, "piece_%d_hi", kPieceHighlightOffset},
               {&piece.m_pMain, "piece_%d", 0.0f}};
  for (Part& part : parts) {
    PuzzlePieceButton* button = new PuzzlePieceButton(piece.m_pSheetSprite);
    button->setUIManager(m_pUIManager);
    char id[32];
    std::snprintf(id, sizeof(id), part.pattern, index);
    if (!layer->addActor(button, TavWString(id))) {
      delete button;
      continue;
    }
    *part.slot = button;
    button->acquireResources();
    button->setUIPosition(TavVector2D(pos.x + part.offset, pos.y + part.offset));
    button->setScale(TavVector2D(puzzle::kPieceScale, puzzle::kPieceScale));
    // The border is given in unscaled pixels, the scale being set separately above.
    button->setBorder(TavRect(0.0f, 0.0f, static_cast<float>(data.width()), static_cast<float>(data.height())));
    button->show();
  }
  if (piece.m_pShadow) piece.m_pShadow->setColor(TavColour(0, 0, 0, 128));
  if (piece.m_pHighlight) {
    piece.m_pHighlight->setColor(TavColour(155, 155, 155, 0));
    piece.m_pHighlight->setColorBlend(GraphicsManager::kBlendAdd);
  }
  m_pieces.add(piece);
  m_board.addPiece(data, pos);
}

// Copies the board's positions to the buttons of the whole group that index belongs to. It has to
// follow each change the board makes, or the screen shows the old place.
void PuzzleGame::placeGroup(int32_t index) {
  TavArray<int32_t> members;
  m_board.groupMembers(index, members);
  for (uint32_t i = 0; i < members.size(); ++i) {
    const uint32_t p = static_cast<uint32_t>(members[i]);
    const TavVector2D at = m_board.piece(p).pos;
    Piece& piece = m_pieces[p];
    if (piece.m_pMain) piece.m_pMain->setUIPosition(at);
    if (piece.m_pShadow) piece.m_pShadow->setUIPosition(TavVector2D(at.x + kShadowOffset, at.y + kShadowOffset));
    if (piece.m_pHighlight) {
      piece.m_pHighlight->setUIPosition(TavVector2D(at.x + kPieceHighlightOffset, at.y + kPieceHighlightOffset));
    }
  }
}

void PuzzleGame::raiseGroupButtons(int32_t index) {
  UILayer* layer = loadedLayer(m_pGameLayer);
  if (!layer) return;
  TavArray<int32_t> members;
  // One pass for each kind of button, not one for each piece: otherwise the shadow of a later
  // member would fall on the picture of an earlier one.
  m_board.groupMembers(index, members);
  // Shadows below highlights below pieces, the group above everything else.
  for (uint32_t i = 0; i < members.size(); ++i) layer->moveActorBefore(m_pieces[static_cast<uint32_t>(members[i])].m_pShadow, nullptr);
  for (uint32_t i = 0; i < members.size(); ++i) {
    layer->moveActorBefore(m_pieces[static_cast<uint32_t>(members[i])].m_pHighlight, nullptr);
  }
  for (uint32_t i = 0; i < members.size(); ++i) layer->moveActorBefore(m_pieces[static_cast<uint32_t>(members[i])].m_pMain, nullptr);
}

void PuzzleGame::onStylusDown(StylusEvent event) {
  MiniGame::onStylusDown(event);
  // No piece can be picked up once the closing sequence runs or the result is pending.
  if (m_fCompleteTimer > 0.0f || m_fResultDelay != 0.0f) return;
  const int32_t grabbed = m_board.grab(event.getX(), event.getY());
  if (grabbed < 0) return;
  raiseGroupButtons(grabbed);
  playSound(TavWString("Sound/click_Alt.ogg"));
  setClickHit();
}

void PuzzleGame::onStylusUp(StylusEvent event) {
  MiniGame::onStylusUp(event);
  // A held group lies where the stylus lets it go, even when the release comes in the same frame
  // as the last move.
  if (m_fCompleteTimer == 0.0f && m_fResultDelay == 0.0f) {
    m_board.drag(event.getX(), event.getY());
    for (uint32_t i = 0; i < m_board.count(); ++i) {
      if (m_board.piece(i).dragging) placeGroup(static_cast<int32_t>(i));
    }
  }
  // Called even when the play has ended, so that a group held at that moment is still released.
  const PuzzleBoard::Drop drop = m_board.drop();
  if (!drop.joined) return;
  playSound(TavWString("Sound/Object_Select_Success0.wav"));
  m_bStylusPressed = true;
  // After the join the neighbour's group contains the dropped pieces too, so placing and raising
  // it covers both.
  placeGroup(drop.neighbour);
  raiseGroupButtons(drop.neighbour);
  m_iLastGroupSize = drop.groupSize;
  if (drop.completed && m_fCompleteTimer == 0.0f) {
    m_bCompleted = true;
    playSound(TavWString("Sound/Scene_Complete.wav"));
    commitScore();
    // Any value above zero starts the sequence, as update() tests for that. The check for 0 above
    // keeps it from starting twice.
    m_fCompleteTimer = 0.01f;
  }
}

// Besides committing the score this locks the puzzle, on the board and on the buttons alike, so
// nothing can be grabbed afterwards.
void PuzzleGame::commitScore() {
  MiniGame::commitScore();
  for (uint32_t i = 0; i < m_pieces.size(); ++i) {
    m_board.setEnabled(i, false);
    for (UIActorButton* button : {m_pieces[i].m_pMain, m_pieces[i].m_pHighlight, m_pieces[i].m_pShadow}) {
      if (button) button->setEnabled(false);
    }
  }
}

void PuzzleGame::update(float seconds) {
  MiniGame::update(seconds);
  const Step step = stepResultPause(seconds);
  if (step == Step::kResultDue) pushResult();
  if (step != Step::kPlay) return;

  runClock(seconds, !m_bCompleted, getResultPause());

  // The closing sequence moves the pieces itself, so dragging is skipped while it runs.
  if (m_fCompleteTimer > 0.0f) {
    updateCompletion(seconds);
    return;
  }
  if (m_fResultDelay != 0.0f) return;
  // Dragging: every held group follows the stylus.
  const StylusEvent& stylus = GameManager::getInstance()->getLastStylusEvent();
  m_board.drag(stylus.getX(), stylus.getY());
  for (uint32_t i = 0; i < m_board.count(); ++i) {
    if (m_board.piece(i).dragging) placeGroup(static_cast<int32_t>(i));
  }
}

void PuzzleGame::updateCompletion(float seconds) {
  m_fCompleteTimer += seconds;
  if (m_fCompleteTimer > kCompleteSeconds) {
    m_fCompleteTimer = kCompleteSeconds;
    // Set once, when the sequence has reached its full length. This comes before the picture is
    // looked at, so the game ends even without one.
    if (m_fResultDelay == 0.0f) m_fResultDelay = getResultPause() + 1.0f;
  }
  if (!m_pFullPicture || m_pieces.size() == 0) return;
  // At 0.5 seconds the alpha is 127, from one second on 255. Without the limit the value would
  // outgrow eight bits.
  const uint8_t alpha = static_cast<uint8_t>(255.0f * std::min(m_fCompleteTimer, 1.0f));
  m_pFullPicture->setColor(TavColour(255, 255, 255, alpha));
  if (m_pFullPictureLayer) m_pFullPictureLayer->insertActorBefore(m_pFullPicture, nullptr);

  const float s = m_pFullPicture->getScale().x;
  const float width = m_pFullPictureLayer ? static_cast<float>(m_pFullPictureLayer->getWidth()) : 1024.0f;
  const float height = m_pFullPictureLayer ? static_cast<float>(m_pFullPictureLayer->getHeight()) : 768.0f;
  // The top-left corner that centres the picture: 800 pixels at scale 0.5 in a width of 1024 give
  // (1024 - 400) / 2 = 312.
  auto centred = [&](float scale) {
    return TavVector2D((width - static_cast<float>(m_pPictureTexture->getWidth()) * scale) / 2.0f,
                       (height - static_cast<float>(m_pPictureTexture->getHeight()) * scale) / 2.0f);
  };
  if (m_fCompleteTimer < kGlideSeconds) {
    const TavVector2D at = m_board.piece(0).pos;
    const TavVector2D target = centred(s);
    // Covers a tenth of the remaining way in each call: from x 300 towards 200 the steps are -10,
    // then -9. The picture takes piece 0's position, so both glide together.
    m_board.moveGroup(0, TavVector2D((at.x - target.x) * -kGlideStep, (at.y - target.y) * -kGlideStep));
    placeGroup(0);
    m_pFullPicture->setPosition(m_board.piece(0).pos);
  } else {
    // Approaches 1 from either side without passing it: 0.5 becomes 0.5 + 0.015 * 0.5 = 0.5075.
    // Centring again with the new scale makes the picture grow about its middle.
    const float next = s - kGrowStep * (s - 1.0f);
    m_pFullPicture->setScale(TavVector2D(next, next));
    m_pFullPicture->setPosition(centred(next));
  }
}

void PuzzleGame::pushResult() {
  m_fResultDelay = -1.0f;
  GameState* pushed = pushResultScreen(ResultScreen::kContinuePath);
  StringManager* strings = StringManager::getInstance();
  TavWString text;
  TavWString body;
  TavWString title;
  if (m_bCompleted) {
    const int64_t elapsed = static_cast<int64_t>(m_fTimeLimit - m_fTimeLeft);
    if (strings) strings->getString(TavWString("puzzlegame_result_success"), text);
    body = formatString(TavWString("$") + text, {elapsed / 60, elapsed % 60});
    title = TavWString("resultheading_result");
  } else {
    if (strings) strings->getString(TavWString("puzzlegame_result_time_up"), text);
    // Reports the size of the group formed by the last join, which need not be the largest,
    // against the number of all pieces.
    body = formatString(TavWString("$") + text, {m_iLastGroupSize, static_cast<int64_t>(m_pieces.size())});
    title = TavWString("resultheading_time_is_up");
  }
  showResultTexts(pushed, title, body);
}
