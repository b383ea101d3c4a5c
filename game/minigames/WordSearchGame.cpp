/*
 * Runs a round of word search on top of WordGrid, which holds the letters and words while this
 * code owns the screen side. initFromXML reads the puzzle and then adds the layers; buildGrid
 * places the words and creates letters, list entries, strike-throughs and bars as actors of the
 * game layer. A stylus press picks the start cell, each move rebuilds the selection and bar 0, and
 * lifting the stylus tests the selection against the words. m_bReady keeps input and play off
 * without a usable puzzle. m_iWordsLeft links the stylus code, update and the result texts.
 */
#include "game/minigames/WordSearchGame.h"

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
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/GameManager.h"
#include "game/framework/LanguageFolder.h"
#include "game/framework/ProfileManager.h"
#include "game/frontend/ResultScreen.h"

namespace {

const char* const kWordSearchElement = "WordSearchGame";
const char* const kLetterFont = "schoon28";
const TavColour kInkColour(58, 28, 2, 255);
const TavColour kFoundEntryColour(58, 28, 2, 128);
const TavColour kSelectedColour(0, 0, 0, 255);
constexpr uint16_t kRaisedLetter = 0x0419;   // CYRILLIC CAPITAL LETTER SHORT I
// The vertical offset setChar gives kRaisedLetter in place of the measured rise.
constexpr float kRaise = -4.0f;
// Half the side of the square around a letter's position that hitTest accepts.
constexpr float kLetterReach = 20.0f;
// Row stride of m_letters. It equals WordGrid's, so cell (r, c) is r x 15 + c here too, whatever
// the puzzle's size.
constexpr int32_t kGridSide = WordGrid::kMaxSide;
constexpr float kStrikeWidth = 313.0f;       // the strike-through picture's width

// Bar geometry: the caps' reach, the pieces' step and the end's margin.
constexpr float kCapReach = 27.0f;
constexpr float kEndMargin = 6.0f;
// Pieces are 19 wide (twice kHalfPiece) but only 18 apart, so neighbours overlap by 1 and leave no
// gap.
constexpr float kPieceStep = 18.0f;
// 27 + 9.5: the first middle piece begins where the start cap's reach ends.
constexpr float kFirstPiece = 36.5f;
constexpr float kHalfPiece = 9.5f;
// setPoint adds this to each y it stores, so getPoint returns the shifted value.
constexpr float kPointDrop = 8.0f;

void setAttribute(UIObject* object, const char* name, const TavWString& value) {
  UIAttribute attribute{TavWString(name), value};
  object->setAttribute(&attribute);
}

// The layer owns the piece once addActor has accepted it. When it is refused, the piece is deleted
// here and the caller gets null, which the bar's methods check for.
UIActorButton* newPiece(UILayer* layer, const TavWString& id, const char* sprite, float cx, float cy) {
  UIActorButton* piece = new UIActorButton();
  if (!layer->addActor(piece, id)) {
    delete piece;
    return nullptr;
  }
  setAttribute(piece, "spriteResource", TavWString(sprite));
  piece->setRotateCenter(TavVector2D(cx, cy));
  piece->setEnabled(false);
  piece->acquireResources();
  return piece;
}

// A text actor "letter_X_Y" of the layer at (x, y), which grid letters and list entries both
// use; null when the layer refuses it.
UIActorText* newTextActor(UILayer* layer, int32_t x, int32_t y) {
  UIActorText* actor = new UIActorText();
  // Large enough for any two coordinates: 7 characters of prefix, twice at most 11 for a number,
  // the "_" between them and the closing 0 make 31.
  char id[32];
  std::snprintf(id, sizeof(id), "letter_%d_%d", x, y);
  if (!layer->addActor(actor, TavWString(id))) {
    delete actor;
    return nullptr;
  }
  return actor;
}

// A text is anchored by the top of its ink, so one whose marks reach above a plain capital (the
// umlaut of "MÖWE") would sit that much lower than its row: the pixels by which its ink rises
// above a capital's in the actor's font (0 without a font), to raise it back onto the row's
// baseline.
float riseOverCapitals(UIActorText* actor) {
  GxActor2DText* text = actor ? actor->getTextActor() : nullptr;
  GxFont* font = text ? text->getFont() : nullptr;
  if (!font) return 0.0f;
  float lowerX = 0.0f, lowerY = 0.0f, upperX = 0.0f, upperY = 0.0f;
  // Measures the actor's current text, so the text and the font must be set before this is called.
  font->getBBox(actor->getResolvedText(), lowerX, lowerY, upperX, upperY);
  float capitalLowerX = 0.0f, capitalLowerY = 0.0f, capitalUpperX = 0.0f, capitalUpperY = 0.0f;
  font->getBBox(TavWString("H"), capitalLowerX, capitalLowerY, capitalUpperX, capitalUpperY);
  const float rise = upperY - capitalUpperY;
  // With upper edges at 26.4 for the text and 20 for "H" the result is 6. Ink lower than a
  // capital's gives 0, so no text is pushed down.
  return rise > 0.0f ? std::round(rise) : 0.0f;
}

// Accepts null because newPiece returns it for a piece the layer refused.
void showPiece(UIActorButton* piece, bool shown) {
  if (piece) piece->setVisible(shown);
}

}  // namespace

// Letters and list entries

void WordSearchGame::Letter::onFound() { setColour(kInkColour); }

// The colour of kInkColour at alpha 128 of 255, so found entries fade in the list.
void WordSearchGame::Word::onFound() { setColour(kFoundEntryColour); }

void WordSearchGame::Letter::create(UILayer* layer, int32_t x, int32_t y, uint16_t letter) {
  UIActorText* actor = newTextActor(layer, x, y);
  if (!actor) return;
  m_pTextActor = actor;
  // The font comes before setChar, which measures the letter's ink in it.
  setAttribute(actor, "textFont", TavWString(kLetterFont));
  setAttribute(actor, "textFlags", TavWString("8"));
  setChar(letter);
  actor->setColor(m_restColour);
  actor->setUIPosition(TavVector2D(static_cast<float>(x), static_cast<float>(y)));
  actor->show();
}

void WordSearchGame::Letter::setChar(uint16_t letter) {
  TAV_ASSERT_MSG(m_pTextActor, "WordSearchGame letter without its text actor");
  if (!m_pTextActor) return;
  // Letter 0 stands for a cell not filled yet and shows as a bare "$" prefix; buildGrid creates
  // the cells this way and sets the real letters at the end.
  m_cChar = letter;
  const char16_t units[3] = {u'$', static_cast<char16_t>(letter), 0};
  m_pTextActor->setText(TavWString(letter ? units : u"$"));
  // Has to follow setText, since riseOverCapitals reads the text from the actor. The letter
  // kRaisedLetter takes its fixed offset and skips the measuring.
  m_pTextActor->setPosition(TavVector2D(0.0f, letter == kRaisedLetter ? kRaise : -riseOverCapitals(m_pTextActor)));
}

TavVector2D WordSearchGame::Letter::getPosition() const {
  // The qualified call picks UIActor's version even if the text actor overrides it. Without an
  // actor the answer is (-1, -1).
  return m_pTextActor ? m_pTextActor->UIActor::getUIPosition() : TavVector2D(-1.0f, -1.0f);
}

void WordSearchGame::Letter::setColour(const TavColour& colour) {
  if (m_pTextActor) m_pTextActor->setColor(colour);
}

void WordSearchGame::Letter::select() {
  m_bSelected = true;
  setColour(kSelectedColour);
}

void WordSearchGame::Letter::deselect(bool found) {
  if (found && m_bSelected) onFound();
  m_bSelected = false;
  setColour(m_restColour);
}

// Tests a 40 by 40 square, edges included: a letter at (100, 200) is hit from x 80 to 120 and y
// 180 to 220. Where cells lie closer together than that, one touch can hit several.
bool WordSearchGame::Letter::hitTest(float x, float y) const {
  if (!m_pTextActor || !m_pTextActor->isEnabled()) return false;
  const TavVector2D p = getPosition();
  return x - kLetterReach <= p.x && p.x <= x + kLetterReach && y - kLetterReach <= p.y && p.y <= y + kLetterReach;
}

void WordSearchGame::Word::create(UILayer* layer, int32_t x, int32_t y, const TavWString& word) {
  UIActorText* actor = newTextActor(layer, x, y);
  if (!actor) return;
  m_pTextActor = actor;
  // The list shows at most as many units as addWord lets a word have.
  actor->setText(TavWString("$") + word.substring(0, static_cast<int32_t>(WordGrid::kMaxWordLength)));
  setAttribute(actor, "textFont", TavWString(kLetterFont));
  actor->setUIPosition(TavVector2D(static_cast<float>(x), static_cast<float>(y)));
  // Through the text's own offset: the screen's fade-in animates the actor's position.
  actor->getTextActor()->setTextOffset(TavVector2D(0.0f, -riseOverCapitals(actor)));
  actor->setColor(m_restColour);
  actor->setEnabled(false);
  actor->show();
}

// Selection bars

WordSearchGame::SelectionBar::SelectionBar()
    : m_pStartCap(nullptr), m_pEndCap(nullptr), m_pCircle(nullptr), m_bShown(false) {
  for (UIActorButton*& piece : m_pMiddle) piece = nullptr;
  for (TavVector2D& point : m_points) point.set(-1.0f, -1.0f);
}

// Gives each piece an id made of the bar's index and a suffix: bar 3 has "wh3_s", "wh3_m0" and so
// on, "wh3_e" and "wh3_c". Two bars of one layer therefore need different indexes.
void WordSearchGame::SelectionBar::create(UILayer* layer, int32_t index) {
  const TavWString prefix = TavWString("wh") + TavWString::fromInt(index);
  m_pStartCap = newPiece(layer, prefix + "_s", "WordSearchMG/sprites/cap_left.sprite", 19.0f, 17.0f);
  for (int32_t j = 0; j < kMiddlePieces; ++j) {
    m_pMiddle[j] = newPiece(layer, prefix + "_m" + TavWString::fromInt(j), "WordSearchMG/sprites/tileable_mid.sprite",
                            9.5f, 17.0f);
  }
  m_pEndCap = newPiece(layer, prefix + "_e", "WordSearchMG/sprites/cap_right.sprite", 15.0f, 17.0f);
  m_pCircle = newPiece(layer, prefix + "_c", "WordSearchMG/sprites/cap_circle.sprite", 16.0f, 18.0f);
  // Comes last, because it hides only the pieces that exist by then.
  setVisible(false);
}

void WordSearchGame::SelectionBar::setVisible(bool visible) {
  // The circle is the last piece create makes, so it tells whether the bar has been built. A bar
  // without it only records the flag.
  if (m_pCircle) {
    showPiece(m_pEndCap, visible);
    for (UIActorButton* piece : m_pMiddle) showPiece(piece, visible);
    showPiece(m_pStartCap, visible);
    showPiece(m_pCircle, visible);
  }
  m_bShown = visible;
}

// Point 0 is only stored; point 1 also lays out the whole bar from both. Set point 0 first, or the
// bar is drawn from the old start. Points 2 and 3 are stored and change nothing on screen.
void WordSearchGame::SelectionBar::setPoint(int32_t index, const TavVector2D& point) {
  TAV_ASSERT_MSG(index >= 0 && index <= 3, "SelectionBar point index outside 0 .. 3");
  if (index < 0 || index > 3) return;
  m_points[index] = TavVector2D(point.x, point.y + kPointDrop);
  if (index != 1) return;
  const TavVector2D v(m_points[1].x - m_points[0].x, m_points[1].y - m_points[0].y);
  const float angle = std::atan2(v.y, v.x);
  const float length = v.length();
  // Start and end on the same cell give length 0, which has no direction; a fixed unit vector
  // avoids normalising it.
  const TavVector2D u = length > 0.0f ? v.normalised() : TavVector2D(1.0f, 0.0f);
  // The number of middle pieces between the start cap and the end margin. Length 100 gives (100 -
  // 27 - 6) / 18 = 3.7, so 4 pieces. A short bar gives 0 or less, and the loop below then hides
  // all of them.
  const int32_t n = static_cast<int32_t>(std::ceil((length - kCapReach - kEndMargin) / kPieceStep));
  // Up to length 27 there is no room for two caps, and the circle alone marks the cell.
  const bool capsule = length > kCapReach;
  if (m_pStartCap) {
    m_pStartCap->setUIPosition(m_points[0]);
    m_pStartCap->setRotation(angle);
    m_pStartCap->setVisible(capsule);
  }
  for (int32_t j = 0; j < kMiddlePieces; ++j) {
    UIActorButton* piece = m_pMiddle[j];
    if (!piece) continue;
    if (j < n) {
      piece->setRotation(angle);
      float d = kPieceStep * static_cast<float>(j) + kFirstPiece;
      // Pulls a piece back when it would pass the end margin. At length 100 the fourth piece has d
      // = 90.5 and would end at 100, so d becomes 84.5 and it ends at 94.
      if (d + kHalfPiece > length - kEndMargin) d = d - ((d + kHalfPiece) - (length - kEndMargin));
      piece->setUIPosition(TavVector2D(m_points[0].x + u.x * d, m_points[0].y + u.y * d));
      piece->show();
    } else {
      // Needed because setVisible(true) shows every middle piece, and because a longer drag may
      // have shown more of them before.
      piece->hide();
    }
  }
  if (m_pEndCap) {
    m_pEndCap->setUIPosition(m_points[1]);
    m_pEndCap->setRotation(angle);
    m_pEndCap->setVisible(capsule);
  }
  if (m_pCircle) {
    m_pCircle->setUIPosition(m_points[0]);
    m_pCircle->setVisible(!capsule);
  }
}

TavVector2D WordSearchGame::SelectionBar::getPoint(int32_t index) const {
  return index >= 0 && index <= 3 ? m_points[index] : TavVector2D(-1.0f, -1.0f);
}

// The game

WordSearchGame::WordSearchGame()
    : m_iRows(-1),
      m_iCols(-1),
      m_iRowInit(-1),
      m_iColInit(-1),
      m_iRowSize(-1),
      m_iColSize(-1),
      m_iCellCount(0),
      m_bReady(false),
      m_iStartRow(-1),
      m_iStartCol(-1),
      m_touchPos(-1.0f, -1.0f),
      m_startPoint(-1.0f, -1.0f),
      m_endPoint(-1.0f, -1.0f),
      m_iLastRow(-1),
      m_iLastCol(-1),
      m_bDragging(false),
      m_iWordsLeft(0),
      m_pLayout(nullptr) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("MainLayer"));
  m_tooltipPos.set(875.0f, 645.0f);
}

// The actors belong to the game layer, which the UI manager deletes.
WordSearchGame::~WordSearchGame() {}

TavWString WordSearchGame::puzzlePath(const TavWString& language) {
  TavWString code = resolveLanguageCode(language);
  IODir dir;
  // The folder is tried only for a language other than the default; the default's path is returned
  // unchecked.
  if (!(code == kDefaultLanguage) && !dir.open(TavWString("WordSearchMG/") + code)) {
    logMessage("WARNING: WordSearchGame: No puzzle for language \"%s\" - \"%s\" used", TavWStringToChar(code).c_str(),
               kDefaultLanguage);
    code = TavWString(kDefaultLanguage);
  }
  return TavWString("WordSearchMG/") + code + "/WordSearchGame.xml";
}

// Takes the code back out of puzzlePath's result, so it is the language really used after the
// fallback. In "WordSearchMG/de/WordSearchGame.xml" the code starts at 13, the next "/" is at 15,
// and "de" is left.
TavWString WordSearchGame::languageCode() const {
  const TavWString path = puzzlePath(m_pProfile ? m_pProfile->getLanguage() : TavWString());
  // "WordSearchMG/" + code + "/WordSearchGame.xml"
  const int32_t start = 13;
  const int32_t end = path.find(TavWString("/"), start);
  return path.substring(start, end);
}

void WordSearchGame::load() {
  MiniGame::load();
  ResourceManager* resources = ResourceManager::getInstance();
  resources->loadPackage(TavWString("WordSearchMG/sprites"), false, false);
  // Uses the same languageCode as initState, so the package and the puzzle come from one folder
  // even after a fallback to the default language.
  resources->loadPackage(TavWString("WordSearchMG/") + languageCode(), false, false);
}

void WordSearchGame::initState() { initFromXML(TavWString("WordSearchMG/") + languageCode() + "/WordSearchGame.xml"); }

// Calls addLayers whether or not a puzzle was found: without one the screen still comes up, but
// m_bReady stays false and no grid is built.
void WordSearchGame::initFromXML(const TavWString& path) {
  MiniGame::initFromXML(path);
  const TiXmlElement* game =
      m_pStateXml ? m_pStateXml->getElement(TavWString(kWordSearchElement), TavWString()) : nullptr;
  if (!game) {
    logMessage("ERROR: WordSearchGame: \"%s\" has no \"%s\" - No puzzle", TavWStringToChar(path).c_str(),
               kWordSearchElement);
  } else {
    m_bReady = readPuzzle(game);
  }
  addLayers();
}

bool WordSearchGame::readPuzzle(const TiXmlElement* game) {
  const char* const missing = "No puzzle";
  // All six numbers are required, even for a layout, whose rows then replace "rows" and "cols";
  // the other four still place its cells on screen.
  if (!requiredInt(game, "rows", m_iRows, missing) || !requiredInt(game, "cols", m_iCols, missing) ||
      !requiredInt(game, "rowInit", m_iRowInit, missing) || !requiredInt(game, "colInit", m_iColInit, missing) ||
      !requiredInt(game, "rowSize", m_iRowSize, missing) || !requiredInt(game, "colSize", m_iColSize, missing)) {
    return false;
  }
  // The layout of the phase, else the first; none: random mode.
  m_pLayout = chooseLayout(game, "Layout");

  TavArray<TavWString> words;
  if (m_pLayout) {
    for (const TiXmlElement* e = m_pLayout->FirstChildElement("Word"); e; e = e->NextSiblingElement("Word")) {
      TavWString word(e->Attribute("word") ? e->Attribute("word") : "");
      if (word.length() > 0) {
        // Only the first unit is raised here. That is enough for a layout, because findInGrid
        // ignores ASCII case, while random mode upper-cases the whole word, as its units are
        // copied into the grid.
        const char16_t first[2] = {static_cast<char16_t>(wordSearchUpper(word.charAt(0))), 0};
        word = TavWString(first) + word.substring(1);
      }
      words.add(word);
    }
    m_iRows = 0;
    m_iCols = 0;
    m_layoutRows.clear();
    for (const TiXmlElement* e = m_pLayout->FirstChildElement("Row"); e; e = e->NextSiblingElement("Row")) {
      const TavWString data(e->Attribute("data") ? e->Attribute("data") : "");
      m_layoutRows.add(data.toUpper());
      ++m_iRows;
      // The longest row sets the width: rows of 3 and 5 units make a grid of 2 by 5. The missing
      // cells of the short row stay empty until the filler letters come.
      if (static_cast<int32_t>(data.length()) > m_iCols) m_iCols = static_cast<int32_t>(data.length());
    }
  } else {
    for (const TiXmlElement* e = game->FirstChildElement("Word"); e; e = e->NextSiblingElement("Word")) {
      words.add(TavWString(e->Attribute("string") ? e->Attribute("string") : "").toUpper());
    }
  }
  // The grid's limits come first: nothing is stored for a grid over 15 by 15.
  if (!m_grid.setSize(m_iRows, m_iCols)) return false;
  // addWord may refuse words, so from here on an index counts the stored words and not the XML
  // elements. The check for too few words therefore asks the grid.
  for (uint32_t i = 0; i < words.size(); ++i) m_grid.addWord(words[i]);

  // Time limit: hard difficulty plays the layout's, else the game's, else ten minutes.
  setUpTimeLimit(m_pLayout, game, true);
  if (m_grid.getWordCount() <= 0) {
    logMessage("ERROR: WordSearchGame: too few words - No puzzle");
    return false;
  }
  return true;
}

// The grid is built only when the game layer is loaded and the puzzle was read, since buildGrid
// relies on both.
void WordSearchGame::addLayers() {
  MiniGame::addLayers();
  playTimeTextFly();
  UILayer* layer = loadedLayer(m_pGameLayer);
  if (layer && m_bReady) buildGrid(layer);
  setHelpTooltip("tooltip_word_search_game_help");
}

// The order matters: letters of the layout first, then the words, which need the empty cells, then
// the filler, and only then the text shown in each cell. The word loop also sets m_iWordsLeft,
// which update watches.
void WordSearchGame::buildGrid(UILayer* layer) {
  m_iCellCount = m_iRows * m_iCols;
  // The grid, then the layout's rows.
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      // The column gives x and the row gives y: with colInit 100 and colSize 40, column 2 lies at
      // 180.
      m_letters[r * kGridSide + c].create(layer, c * m_iColSize + m_iColInit, r * m_iRowSize + m_iRowInit, 0);
    }
  }
  // Does nothing in random mode, where m_layoutRows is empty.
  for (uint32_t r = 0; r < m_layoutRows.size(); ++r) {
    const TavWString& row = m_layoutRows[r];
    for (uint32_t c = 0; c < row.length(); ++c) {
      m_grid.setLetter(static_cast<int32_t>(r), static_cast<int32_t>(c), row.charAt(c));
    }
  }

  // The strike-through's picture comes from the template "tempStrikeThrough" of the HUD layer,
  // or of the game layer where the HUD layer is the shared one of every mini-game.
  TavWString strikeSprite;
  for (UILayer* holder : {loadedLayer(m_pHudLayer), layer}) {
    UIActorButton* strike =
        holder ? dynamic_cast<UIActorButton*>(holder->findActor(TavWString("tempStrikeThrough"))) : nullptr;
    // The first picture found is kept, so the HUD layer wins over the game layer when both have
    // the template.
    if (strike && strikeSprite.isEmptyString()) strikeSprite = strike->getSpriteResourceId();
  }
  if (strikeSprite.isEmptyString()) {
    logMessage("WARNING: WordSearchGame: No \"tempStrikeThrough\" in \"HudLayer\" or the game layer - No strike-throughs");
  }

  TavRandom& random = TavRandom::getInstance();
  const int32_t count = m_grid.getWordCount();
  // Entries and bars get a slot for every stored word, placed or not, so word g is always entry g
  // and bar g + 1.
  m_wordEntries.resize(static_cast<uint32_t>(count));
  m_bars.resize(static_cast<uint32_t>(count) + 1);
  m_iWordsLeft = 0;
  for (int32_t g = 0; g < count; ++g) {
    bool placed = false;
    if (m_pLayout) {
      // Runs before the filler is drawn, so a word counts only if the layout's own rows spell it.
      placed = m_grid.findInGrid(g);
      if (placed) {
        m_grid.setPlaced(g);
      } else {
        logMessage("WARNING: WordSearchGame: The layout's rows do not hold \"%s\" - Left out of the list",
                   TavWStringToChar(m_grid.getWord(g)).c_str());
      }
    } else {
      placed = m_grid.placeRandomly(g, random);
    }
    // A word that found no place gets no entry and is not counted, so the player is never asked
    // for it.
    if (!placed) continue;
    const int32_t x = m_iCols * m_iColSize + m_iColInit + 50;
    // Uses the count of placed words and not g, so the list has no gaps: with words 0 and 2 placed
    // and 1 left out, word 2 stands on the second line.
    const int32_t y = m_iWordsLeft * m_iRowSize + m_iRowInit;
    Word& entry = m_wordEntries[static_cast<uint32_t>(g)];
    entry.create(layer, x, y, m_grid.getWord(g));
    if (!strikeSprite.isEmptyString() && entry.getTextActor()) {
      UIActorButton* strike = new UIActorButton();
      char id[24];
      // onStylusUp builds the same id from g to show the strike-through, so the two formats must
      // change together.
      std::snprintf(id, sizeof(id), "strike_%d", g);
      if (layer->addActor(strike, TavWString(id))) {
        setAttribute(strike, "spriteResource", strikeSprite);
        const float w = entry.getTextActor()->getTextWidth();
        // Stretches the picture to one and a half times the text's width: for a text 100 wide the
        // scale is 150 / 313, about 0.48.
        strike->setScale(TavVector2D(w * 1.5f / kStrikeWidth, 0.5f));
        // A tilt between about -2 and 4 degrees, in radians. It draws from the generator that also
        // places the words, so adding or removing a draw here changes where later random words
        // land.
        strike->setRotation(random.range(-0.03488889f, 0.06977778f));
        strike->setUIPosition(TavVector2D(static_cast<float>(x) - w * 0.25f, static_cast<float>(y) - 12.0f));
        strike->setSpriteAlpha(128);
        strike->setEnabled(false);
        // Stays hidden until onStylusUp finds the word.
        strike->hide();
        strike->acquireResources();
      } else {
        delete strike;
      }
    }
    ++m_iWordsLeft;
  }

  // Filler letters, then every cell shows its letter.
  m_grid.fillEmpty(random);
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      Letter& letter = m_letters[r * kGridSide + c];
      // setChar asserts that the actor exists, so cells whose actor the layer refused are skipped.
      if (letter.getTextActor()) letter.setChar(m_grid.letterAt(r, c));
    }
  }

  // Bar 0 follows the drag; each placed word has its own.
  m_bars[0].create(layer, 0);
  for (int32_t g = 0; g < count; ++g) {
    // Words left out keep a bar without pieces. It is never asked for, because matchSelection
    // returns only placed words.
    if (m_grid.isPlaced(g)) m_bars[static_cast<uint32_t>(g) + 1].create(layer, g + 1);
  }
}

void WordSearchGame::playFeedbackSound(const TavWString& name) { MiniGame::playFeedbackSound(name); }

// Returns r x 15 + c, or -1 for no hit: row 2, column 4 is 34, which onStylusMove splits again
// with / and %. Where hit squares overlap, the last cell wins, as in onStylusDown.
int32_t WordSearchGame::hoveredCell(float x, float y) const {
  int32_t hovered = -1;
  // m_iRows and m_iCols may still hold a size the grid refused, so the loop must not run unless
  // m_bReady is set.
  for (int32_t r = 0; r < m_iRows && m_bReady; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      if (m_letters[r * kGridSide + c].hitTest(x, y)) hovered = r * kGridSide + c;
    }
  }
  return hovered;
}

void WordSearchGame::deselectAll(bool found) {
  for (int32_t r = 0; r < m_iRows && m_bReady; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) m_letters[r * kGridSide + c].deselect(found);
  }
}

// Colours the letters of a straight line. For a crooked one the grid keeps its previous selection
// and no letter is coloured.
bool WordSearchGame::selectLine(int32_t r0, int32_t c0, int32_t r, int32_t c) {
  if (!m_grid.selectLine(r0, c0, r, c)) return false;
  const TavArray<WordGrid::Cell>& cells = m_grid.getSelectedCells();
  for (uint32_t i = 0; i < cells.size(); ++i) m_letters[cells[i].row * kGridSide + cells[i].col].select();
  return true;
}

void WordSearchGame::onStylusDown(StylusEvent event) {
  MiniGame::onStylusDown(event);
  m_touchPos.set(event.getX(), event.getY());
  if (!m_bReady) return;
  m_bars[0].setVisible(false);
  // Every hit cell clicks; the last one starts the drag.
  for (int32_t r = 0; r < m_iRows; ++r) {
    for (int32_t c = 0; c < m_iCols; ++c) {
      const Letter& letter = m_letters[r * kGridSide + c];
      if (!letter.hitTest(m_touchPos.x, m_touchPos.y)) continue;
      // Start and end are the letter's position, not the stylus's, so the bar runs from cell to
      // cell. Both being equal, a press lifted without a move fails the direction test and finds
      // nothing.
      m_startPoint = m_endPoint = letter.getPosition();
      m_bDragging = true;
      m_iStartRow = r;
      m_iStartCol = c;
      playFeedbackSound(TavWString(kClickSound));
      setClickHit();
    }
  }
}

void WordSearchGame::onStylusMove(StylusEvent event) {
  MiniGame::onStylusMove(event);
  m_touchPos.set(event.getX(), event.getY());
  if (!m_bDragging || !m_bReady) return;
  m_bars[0].setVisible(false);
  // Every move starts from a clean grid and selects the whole line anew, so letters drop out when
  // the drag gets shorter or turns.
  deselectAll(false);
  const int32_t hovered = hoveredCell(m_touchPos.x, m_touchPos.y);
  if (hovered >= 0) {
    const int32_t r = hovered / kGridSide;
    const int32_t c = hovered % kGridSide;
    // Set for crooked lines too, so the bar follows the stylus to each cell. Between cells or off
    // the grid it keeps the last cell reached.
    m_endPoint = m_letters[hovered].getPosition();
    selectLine(m_iStartRow, m_iStartCol, r, c);
    // Clicks once per cell entered, not once per move event.
    if (r != m_iLastRow || c != m_iLastCol) {
      m_iLastRow = r;
      m_iLastCol = c;
      playFeedbackSound(TavWString(kClickSound));
    }
  }
  // setVisible comes first: it shows the caps, the middle pieces and the circle together, and
  // setPoint(1) then hides those that do not belong to this length.
  m_bars[0].setVisible(true);
  m_bars[0].setPoint(0, m_startPoint);
  m_bars[0].setPoint(1, m_endPoint);
}

void WordSearchGame::onStylusUp(StylusEvent event) {
  MiniGame::onStylusUp(event);
  if (!m_bReady) return;
  m_bars[0].setVisible(false);
  bool found = false;
  // The grid may still hold the last straight selection when the drag ended on a crooked line, so
  // the direction of the drag as drawn is tested before the words are compared.
  if (WordGrid::passesDirectionTest(m_startPoint, m_endPoint)) {
    const int32_t g = m_grid.matchSelection();
    if (g >= 0) {
      m_wordEntries[static_cast<uint32_t>(g)].onFound();
      --m_iWordsLeft;
      char id[24];
      std::snprintf(id, sizeof(id), "strike_%d", g);
      if (UILayer* layer = loadedLayer(m_pGameLayer)) layer->showActor(TavWString(id));
      SelectionBar& bar = m_bars[static_cast<uint32_t>(g) + 1];
      const TavVector2D p0 = m_bars[0].getPoint(0);
      const TavVector2D p1 = m_bars[0].getPoint(1);
      bar.setVisible(true);
      // Bar 0 returns points that already include kPointDrop, and setPoint adds it again. A letter
      // at y 200 is stored as 208, goes in here as 200 and is stored as 208 once more.
      bar.setPoint(0, TavVector2D(p0.x, p0.y - kPointDrop));
      bar.setPoint(1, TavVector2D(p1.x, p1.y - kPointDrop));
      playFeedbackSound(TavWString(kSelectSound));
      found = true;
    }
  }
  // Ends the drag whether or not a word was found, so later moves are ignored until a cell is
  // pressed again.
  m_bDragging = false;
  deselectAll(found);
}

void WordSearchGame::update(float seconds) {
  MiniGame::update(seconds);
  const Step step = stepResultPause(seconds);
  if (step == Step::kResultDue) pushResult();
  // Play goes on only in the kPlay step; during the result pause neither the win test nor the
  // clock runs.
  if (step != Step::kPlay) return;
  if (!m_bReady) return;
  if (m_iWordsLeft == 0) {
    m_fResultDelay = getResultPause();
    // -1 marks the win as handled, so the pause is started once. It still counts as a win, because
    // resultTexts and pushResult treat everything not above 0 as success.
    m_iWordsLeft = -1;
  }
  runClock(seconds, m_iWordsLeft > 0, kMinResultDelay);
}

WordSearchGame::ResultTexts WordSearchGame::resultTexts() const {
  ResultTexts texts;
  const int32_t placed = m_grid.getPlacedCount();
  // Words still left mean the time ran out: with 10 placed and 3 left the text gets 7 and 10.
  if (m_iWordsLeft > 0) {
    texts.bodyKey = TavWString("wordsearch_result_time_up");
    texts.titleKey = TavWString("resultheading_time_is_up");
    texts.args[0] = placed - m_iWordsLeft;
    texts.args[1] = placed;
    texts.args[2] = 0;
    texts.argCount = 2;
  } else {
    // Whole seconds, fractions cut off: a limit of 600 with 455 left gives 145, shown as 2 minutes
    // and 25 seconds.
    const int32_t elapsed = static_cast<int32_t>(m_fTimeLimit - m_fTimeLeft);
    texts.bodyKey = TavWString("wordsearch_result_success");
    texts.titleKey = TavWString("resultheading_result");
    texts.args[0] = placed;
    texts.args[1] = elapsed / 60;
    texts.args[2] = elapsed % 60;
    texts.argCount = 3;
  }
  return texts;
}

void WordSearchGame::pushResult() {
  m_fResultDelay = -1.0f;
  // The score is committed before the result screen is pushed, so it counts even when the push
  // returns null.
  commitScore();
  const ResultTexts texts = resultTexts();
  GameState* pushed = pushResultScreen(ResultScreen::kContinuePath);
  if (m_iWordsLeft <= 0) playFeedbackSound(TavWString(kCompleteSound));
  if (!pushed) return;
  // Without a string manager the format stays empty, and the body is then built from the "$"
  // prefix alone.
  TavWString format;
  if (StringManager* strings = StringManager::peekInstance()) strings->getString(texts.bodyKey, format);
  // argCount tells the two texts apart: two numbers when time is up, three after a win.
  const TavWString body =
      texts.argCount == 2 ? formatString(TavWString("$") + format, {texts.args[0], texts.args[1]})
                          : formatString(TavWString("$") + format, {texts.args[0], texts.args[1], texts.args[2]});
  showResultTexts(pushed, texts.titleKey, body);
}
