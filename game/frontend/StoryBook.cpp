/*
 * Runs a two-page book screen: the book's XML is laid out into lines, and each spread fills
 * fifteen line actors on the left and fifteen on the right. update() drives it by m_iBookState: 0
 * and 2 bring the book in, 1 is reading, 3 waits for a turning animation, 4 carries out the page
 * change. The target of a turn travels in the GameManager value "pageFlip", which has to be set
 * before the turn ends; afterTurn() consumes it, and without one the state is popped. The line,
 * chapter and text-end pointers aim either at a shared cache slot or at the object's own layout.
 */
#include "game/frontend/StoryBook.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <tinyxml.h>

#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataRoots.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/GxFontResource.h"
#include "engine/graphics/movie/GxActor2DMovie.h"
#include "engine/ui/UIActorMovie.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UICommand.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/GameManager.h"
#include "game/framework/LanguageFolder.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/BookEffects.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/BookRules.h"
#include "platform/Browser.h"

namespace {

constexpr float kEffectSpeed = 2.0f;
constexpr int32_t kScreenWidth = 1024;
constexpr int32_t kScreenHeight = 768;
constexpr float kLeftX = 161.0f;
constexpr float kRightX = 594.0f;
// Row k of font f lies at kFirstLineY[f] + k * kLineStep[f]. The wider the step, the higher the
// first row: the last row, k = 14, lands at 518, 533 and 549 for the three fonts.
const float kFirstLineY[booklayout::kFontCount] = {140.0f, 127.0f, 115.0f};
const float kLineStep[booklayout::kFontCount] = {27.0f, 29.0f, 31.0f};
constexpr float kHighlightX = 798.0f;
constexpr float kHighlightStep = 43.0f;
const char* const kPageKey = "storybook.iCurPage";
const char* const kStoryFontKey = "storybook.iFont";
const char* const kUrlSetting = "buyTheBookUrl";
// The book's page as a file of the data folder: "file:" and its name there ("file:Common/Web/book.html").
const char* const kLocalPageScheme = "file:";

// A whole "file://" address of an absolute path (UTF-8): the bytes outside the letters, digits
// and "/-._~" are written as "%XX".
std::string fileAddress(const char* path) {
  // Works byte by byte, so a character of several UTF-8 bytes gives several escapes: a space
  // becomes "%20", the two bytes C3 A9 become "%C3%A9".
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char* p = path; *p; ++p) {
    // The cast has to come before the shift below: where char is signed, a byte from 0x80 up would
    // be negative and index outside kHex.
    const unsigned char c = static_cast<unsigned char>(*p);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::strchr("/-._~", c) != nullptr;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A null actor is skipped, so callers can pass the result of a lookup directly.
void setShown(UIActor* actor, bool shown) {
  if (!actor) return;
  actor->setVisible(shown);
  actor->setEnabled(shown);
}

// The cast gives null both for a missing actor and for one that is not a text, and both are left
// alone.
void showText(UIActor* actor, const TavWString& text) {
  if (UIActorText* label = dynamic_cast<UIActorText*>(actor)) label->setText(TavWString("$") + text);
}

}  // namespace

const char* const StoryBook::kStatePath = "States/StoryBook.xml";
const char* const StoryBook::kBookPath = "Books/Story/Full.xml";
const char* const StoryBook::kBookPackage = "Books/Story";
// The font index selects from this table, from kFirstLineY and kLineStep, and from the layout
// cache slots, so the order must be the same in all of them.
const char* const StoryBook::kFontNames[booklayout::kFontCount] = {"bookfnt1", "bookfnt2", "bookfnt3"};

// State 0 makes the first update() call resume() and fade the book in. The page count of 10 only
// holds until updateLayout() derives the real one from the lines.
StoryBook::StoryBook()
    : m_pFont(nullptr),
      m_pLines(nullptr),
      m_pChapters(nullptr),
      m_pTextEnds(nullptr),
      m_pMovieLayer(nullptr),
      m_iBookState(0),
      m_pProfileManager(nullptr),
      m_iPageCount(10),
      m_iCurrentPage(0),
      m_bUseLayoutCache(true),
      m_iFontIndex(0),
      m_iDragState(0),
      m_bPrelayout(false),
      m_sDownX(0),
      m_sDownY(0),
      m_sStylusX(0),
      m_sStylusY(0),
      m_pOwnLayout(nullptr),
      m_iFrameCounter(0) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
  // The actors are looked up in addLayers(); until then, and for ids the layer lacks, the entries
  // stay null and the loops over them skip these.
  for (UIActorText*& actor : m_lineActors) actor = nullptr;
}

// Only m_pOwnLayout is owned. The line, chapter and text-end pointers may aim at a cache slot and
// must not be deleted here. The back hook was given this object by update() and must not outlive
// it.
StoryBook::~StoryBook() {
  clearBackHook(this);
  delete m_pOwnLayout;
}

// The comparison is by exact class name, so a derived class with a name of its own lays out its
// own text and does not write it into the shared slots.
bool StoryBook::usesLayoutCache() const { return m_bUseLayoutCache && std::strcmp(getClassName(), "StoryBook") == 0; }

// Lifecycle

void StoryBook::enter() {
  GameState::enter();
  m_iDragState = 0;
}

void StoryBook::suspend(bool removeLayers) {
  GameState::suspend(removeLayers);
  clearBackHook(this);
  m_iDragState = 0;
  // With the pointer cleared, a turn that was under way is no longer tied to its movie: state 3 in
  // update() then waits only for running effects before it finishes the turn.
  if (removeLayers && m_pMovieLayer) {
    gameui::removeLayerFromGraphics(gameui::layerOf(m_pMovieLayer));
    m_pMovieLayer = nullptr;
  }
}

void StoryBook::resume() {
  GameState::resume();
  m_iDragState = 0;
  hideBook();
  m_iFrameCounter = 0;
  // A turn under way keeps state 3, so update() still reaches afterTurn() and the pending
  // "pageFlip" is consumed. From any other state the book fades in again on the next update.
  if (m_iBookState != 3) m_iBookState = 2;
}

void StoryBook::load() { ResourceManager::getInstance()->loadPackage(TavWString(kBookPackage), false, false); }

void StoryBook::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
}

void StoryBook::setLayersVisible(bool visible) {
  GameState::setLayersVisible(visible);
  if (UILayer* movie = gameui::layerOf(m_pMovieLayer)) movie->setVisible(true);
}

void StoryBook::refresh() { GameState::refresh(); }

void StoryBook::addLayers() {
  GameState::addLayers();
  for (int32_t k = 0; k < kLineActors; ++k) {
    char id[32];
    // k = 0 gives "leftpage1", 14 "leftpage15", 15 "rightpage1" and 29 "rightpage15".
    std::snprintf(id, sizeof(id), "%s%d", k < 15 ? "leftpage" : "rightpage", k % 15 + 1);
    m_lineActors[k] = dynamic_cast<UIActorText*>(gameActor(id));
    // The offset from the XML is kept as the base. showPage() adds the line rise and indent to it
    // afresh each time; adding them to the actor's current offset would pile them up from page to
    // page.
    m_lineOffsets[k] = m_lineActors[k] ? m_lineActors[k]->getTextActor()->getTextOffset() : TavVector2D();
  }
  hideBook();
  // The font index has to be known before updateLayout(), which picks the cache slot and the row
  // spacing by it.
  m_iFontIndex = booklayout::clampFont(loadFontIndex());
  moveFontHighlight();
  // The stored page can only be checked once updateLayout() has set the page count, so it is
  // clamped after that call.
  m_iCurrentPage = loadCurrentPage();
  updateLayout();
  m_iCurrentPage = booklayout::clampSpread(m_iCurrentPage, m_iPageCount);
}

// Layout

void StoryBook::layoutInto(booklayout::Layout& layout, const TiXmlElement* root, bool titles) {
  GxFont* font = m_pFont;
  // Only a layout made in advance hands over the graphics manager, so that frames can still be
  // drawn during the long work. Otherwise the callback does nothing.
  GraphicsManager* graphics = m_bPrelayout ? GraphicsManager::peekInstance() : nullptr;
  booklayout::layoutDocument(
      root, titles, booklayout::fontMeasure(font),
      [graphics]() {
        if (graphics) graphics->renderFrameIfDue();
      },
      layout);
}

void StoryBook::layoutBook() {
  // Own storage is made only when nothing has been selected yet. buildLayoutCache() relies on
  // this: it aims the three pointers at a slot first, and the result then lands there.
  if (!m_pLines || !m_pChapters) {
    if (!m_pOwnLayout) m_pOwnLayout = new booklayout::Layout();
    m_pLines = &m_pOwnLayout->lines;
    m_pChapters = &m_pOwnLayout->chapters;
    m_pTextEnds = &m_pOwnLayout->textEnds;
  }
  booklayout::Layout layout;
  // The class named "Journal" is laid out without titles. A null root, from a book that failed to
  // load, is passed on as it is.
  layoutInto(layout, loadBookXML(), std::strcmp(getClassName(), "Journal") != 0);
  *m_pLines = layout.lines;
  *m_pChapters = layout.chapters;
  if (m_pTextEnds) *m_pTextEnds = layout.textEnds;
}

// The returned element belongs to the resource's document, so the caller must neither delete it
// nor keep it beyond the resource.
const TiXmlElement* StoryBook::loadBookXML() {
  XmlResource* xml = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString(kBookPath)));
  if (!xml) {
    logMessage("ERROR: StoryBook: %s not available - The book is empty", kBookPath);
    return nullptr;
  }
  // Any root name is accepted.
  const TiXmlElement* root = xml->getDocument() ? xml->getDocument()->RootElement() : nullptr;
  if (!root) logMessage("ERROR: StoryBook: %s has no root element - The book is empty", kBookPath);
  return root;
}

void StoryBook::buildLayoutCache() {
  // A filled cache is never rebuilt here, so whoever changes the texts has to clear it first, as
  // followLanguage() does.
  if (!usesLayoutCache() || booklayout::isCacheFilled()) return;
  m_bPrelayout = true;
  hideBook();
  const int32_t own = m_iFontIndex;
  // The current targets are set aside because the loop redirects them to each slot in turn.
  // m_pFont is not restored and ends as the last font; updateLayout() sets it again through
  // placeLineActors().
  TavArray<TavWString>* lines = m_pLines;
  TavArray<StoryBookChapter>* chapters = m_pChapters;
  TavArray<uint32_t>* textEnds = m_pTextEnds;
  for (int32_t index = 0; index < booklayout::kFontCount; ++index) {
    m_pFont = GxFontResource::findFont(TavWString(kFontNames[index]));
    // The layout still runs without the font, so the slot is written in any case.
    if (!m_pFont) logMessage("WARNING: StoryBook: Font %s not found - Lines measured as empty", kFontNames[index]);
    booklayout::Layout* slot = booklayout::cacheSlot(index);
    m_pLines = &slot->lines;
    m_pChapters = &slot->chapters;
    m_pTextEnds = &slot->textEnds;
    layoutBook();
  }
  m_pLines = lines;
  m_pChapters = chapters;
  m_pTextEnds = textEnds;
  m_iFontIndex = own;
  m_bPrelayout = false;
}

// The temporary book is never entered and serves only to run the layouts. Their results remain in
// the cache slots after it is destroyed.
void StoryBook::prelayoutStoryBook() {
  StoryBook book;
  book.m_bPrelayout = true;
  book.buildLayoutCache();
}

void StoryBook::followLanguage(const TavWString& previousFolder) {
  // The order matters: the layout reads the reloaded texts, and with the old cache still filled
  // prelayoutStoryBook() would return without doing anything.
  reloadLanguageTexts(previousFolder, {kBookPackage});
  booklayout::clearCache();
  prelayoutStoryBook();
}

void StoryBook::placeLineActors() {
  m_pFont = GxFontResource::findFont(TavWString(kFontNames[m_iFontIndex]));
  // The lines are drawn on their baselines (see showPage), which lie below their rows' tops where
  // the top of tall letters puts them: an accented capital or a line of short letters keeps the
  // spacing.
  m_fLineRise = 0.0f;
  // Without the font the rise stays 0 and the actors keep the font they have.
  if (m_pFont) {
    float lowerX = 0.0f, lowerY = 0.0f, upperX = 0.0f, upperY = 0.0f;
    m_pFont->getBBox(TavWString("Hd"), lowerX, lowerY, upperX, upperY);
    m_fLineRise = upperY;
  }
  for (int32_t k = 0; k < 15; ++k) {
    const float y = kFirstLineY[m_iFontIndex] + kLineStep[m_iFontIndex] * static_cast<float>(k);
    for (int32_t side = 0; side < 2; ++side) {
      // Row 3 on the right side (k = 3, side = 1) is actor 18, the one named "rightpage4".
      UIActorText* actor = m_lineActors[k + 15 * side];
      if (!actor) continue;
      if (m_pFont) actor->getTextActor()->setFont(m_pFont);
      actor->setUIPosition(TavVector2D(side == 0 ? kLeftX : kRightX, y));
    }
  }
}

void StoryBook::updateLayout() {
  // The two branches need opposite orders. Filling the cache leaves m_pFont at the last font, so
  // placeLineActors() has to follow it; without the cache, layoutBook() measures with m_pFont, so
  // placeLineActors() has to come first.
  if (usesLayoutCache()) {
    if (!booklayout::isCacheFilled()) buildLayoutCache();
    m_bPrelayout = false;
    booklayout::Layout* slot = booklayout::cacheSlot(m_iFontIndex);
    m_pLines = &slot->lines;
    m_pChapters = &slot->chapters;
    m_pTextEnds = &slot->textEnds;
    placeLineActors();
  } else {
    placeLineActors();
    layoutBook();
  }
  // The integer division counts whole spreads only; lines of a partly filled last spread would not
  // add to the count.
  m_iPageCount = m_pLines ? static_cast<int32_t>(m_pLines->size() / booklayout::kSpreadLines) : 0;
}

// Profile

void StoryBook::saveCurrentPage() {
  // Without a profile manager nothing is stored, and the loading methods then return 0, the first
  // spread and the first font.
  if (ProfileManager* profile = ProfileManager::peekInstance()) profile->setInt(TavWString(kPageKey), m_iCurrentPage);
}

int32_t StoryBook::loadCurrentPage() {
  ProfileManager* profile = ProfileManager::peekInstance();
  return profile ? profile->getInt(TavWString(kPageKey)) : 0;
}

void StoryBook::saveFontIndex() {
  if (ProfileManager* profile = ProfileManager::peekInstance())
    profile->setInt(TavWString(kStoryFontKey), m_iFontIndex);
}

int32_t StoryBook::loadFontIndex() {
  ProfileManager* profile = ProfileManager::peekInstance();
  return profile ? profile->getInt(TavWString(kStoryFontKey)) : 0;
}

// Actors

UILayer* StoryBook::gameLayer() const { return gameui::layerOf(getGameLayer()); }

// Null stands for a missing layer as well as for an unknown id, so one test is enough for the
// caller.
UIActor* StoryBook::gameActor(const char* id) const {
  UILayer* layer = gameLayer();
  return layer ? layer->findActor(TavWString(id)) : nullptr;
}

UIActor* StoryBook::hudActor(const char* id) const {
  UILayer* layer = gameui::layerOf(getHudLayer());
  return layer ? layer->findActor(TavWString(id)) : nullptr;
}

// Takes the last chapter in the list that starts at or before the page, which relies on the list
// being in ascending order. With first pages 0, 4 and 9, page 6 gives index 1. Pages here are
// spreads, and -1 means that no chapter has begun yet.
int32_t StoryBook::chapterOf(int32_t page) const {
  int32_t found = -1;
  if (!m_pChapters) return found;
  for (uint32_t i = 0; i < m_pChapters->size(); ++i) {
    if ((*m_pChapters)[i].m_iFirstPage <= page) found = static_cast<int32_t>(i);
  }
  return found;
}

void StoryBook::moveFontHighlight() {
  if (UIActor* highlight = hudActor("fntsizeiconhighlight")) {
    const TavVector2D position = highlight->getUIPosition();
    // The x positions are 798, 841 and 884 for font indices 0, 1 and 2; y stays as it was.
    highlight->setUIPosition(TavVector2D(kHighlightX + kHighlightStep * static_cast<float>(m_iFontIndex), position.y));
  }
}

// Showing a spread

void StoryBook::showPage() {
  UILayer* layer = gameLayer();
  if (!layer) return;
  const int32_t lineCount = m_pLines ? static_cast<int32_t>(m_pLines->size()) : 0;
  // A book without lines shows one empty spread.
  const int32_t before = m_iCurrentPage;
  while (m_iCurrentPage > 0 && m_iCurrentPage * booklayout::kSpreadLines >= static_cast<uint32_t>(lineCount)) --m_iCurrentPage;
  if (m_iCurrentPage < 0) m_iCurrentPage = 0;
  // The loop above steps back until the spread's first line exists: with 30 lines to a spread and
  // 95 in the book, page 5 becomes 3. The profile is written only if the page had to move.
  if (m_iCurrentPage != before) saveCurrentPage();
  updateNavigation(false);
  updateScrubber();
  bool rightText = false;
  for (int32_t k = 0; k < kLineActors; ++k) {
    // The start is counted in kLineActors here but in kSpreadLines in the loop above and in
    // updateLayout(), so the two constants have to agree.
    const int32_t index = m_iCurrentPage * kLineActors + k;
    TavWString line = index < lineCount ? (*m_pLines)[static_cast<uint32_t>(index)] : TavWString();
    // One line with text on the right is enough to show that page's number, its rule and, where
    // there is one, its heading.
    if (k >= 15 && !line.isEmptyString()) rightText = true;
    UIActorText* actor = m_lineActors[k];
    if (!actor) continue;
    GxActor2DText* text = actor->getTextActor();
    text->setLayout(1);
    // Set anew for each line, because an indented line on the spread shown before may have
    // narrowed this actor.
    text->setLineLength(static_cast<float>(booklayout::kLineWidth));
    // A title is known only by its five leading spaces, so a paragraph indent of that size would
    // also be left unjustified.
    const bool title = line.startsWith(TavWString("     "));
    const bool paragraphEnd = line.length() > 0 && line.charAt(line.length() - 1) == '\n';
    // The last line of a page element is not stretched either (an empty line follows it, or,
    // when the text fills its page, the next text's first line).
    const bool lastOfText = index + 1 >= lineCount || (*m_pLines)[static_cast<uint32_t>(index + 1)].isEmptyString() ||
                            (m_pTextEnds && booklayout::endsText(*m_pTextEnds, static_cast<uint32_t>(index)));
    // This is a copy, so the rise and indent added below do not alter the stored base offset.
    TavVector2D offset = m_lineOffsets[k];
    offset.y += m_fLineRise;
    // Each line is its own text: anchored at its top, a line would sit as high as its own
    // tallest letter (an accented capital pushed it down, short letters pulled it up).
    if (title || paragraphEnd || lastOfText) {
      text->setTextFlags(GxActor2DText::kAnchorBaseline);
    } else {
      // A paragraph's first-line indent keeps its width: justification stretches every space
      // of the line, so the indent is drawn as an offset and the rest of the line is justified
      // over the width that remains.
      uint32_t indent = 0;
      while (indent < line.length() && line.charAt(indent) == ' ') ++indent;
      GxFont* font = text->getFont();
      // A missing font gives width 0, and the line then keeps its leading spaces and its full
      // width. With a width of 20, the text starts 20 further right and is justified over
      // kLineWidth - 20, so the right edge stays in place.
      const float width = indent > 0 && font ? font->getAdvance(line.substring(0, static_cast<int32_t>(indent))) : 0.0f;
      if (width > 0.0f) {
        line = line.substring(static_cast<int32_t>(indent));
        offset.x += width;
        text->setLineLength(static_cast<float>(booklayout::kLineWidth) - width);
      }
      line += "\n";
      text->setTextFlags(GxActor2DText::kAlignJustify | GxActor2DText::kAnchorBaseline);
    }
    text->setTextOffset(offset);
    actor->setText(TavWString("$") + line);
  }
  // Spread 3 shows the page numbers 7 and 8.
  showText(gameActor("leftpagenum"), TavWString::fromInt(2 * m_iCurrentPage + 1));
  UIActor* rightNumber = gameActor("rightpagenum");
  showText(rightNumber, TavWString::fromInt(2 * m_iCurrentPage + 2));
  if (rightNumber) rightNumber->setVisible(rightText);
  if (UIActor* line4 = gameActor("horiline4")) line4->setVisible(rightText);
  const int32_t chapter = chapterOf(m_iCurrentPage);
  // The running heading is left out on the spread where its chapter begins, and also before the
  // first chapter.
  const bool heading = chapter >= 0 && (*m_pChapters)[static_cast<uint32_t>(chapter)].m_iFirstPage != m_iCurrentPage;
  const TavWString name = chapter >= 0 ? (*m_pChapters)[static_cast<uint32_t>(chapter)].m_name : TavWString();
  for (const char* id : {"lpageheading", "horiline1"}) {
    if (UIActor* actor = gameActor(id)) actor->setVisible(heading);
  }
  for (const char* id : {"rpageheading", "horiline3"}) {
    if (UIActor* actor = gameActor(id)) actor->setVisible(heading && rightText);
  }
  showText(gameActor("lpageheading"), name);
  showText(gameActor("rpageheading"), name);
  for (char side : {'L', 'R'}) {
    for (int32_t n = 1; n <= 5; ++n) {
      char id[32];
      std::snprintf(id, sizeof(id), "chapter-break-%c%d", side, n);
      if (UIActor* ornament = gameActor(id)) ornament->hide();
    }
  }
  // No second blotch is started over an effect that is still running. When the effects end,
  // update() sets the navigation once more.
  if (!hasRunningEffects()) addBlotch(*this, layer, kScreenWidth, kScreenHeight, true, kEffectSpeed);
}

// While a page turns, both directions count as unavailable, which hides the buttons and disables
// the slider. A book of no spreads or of one offers neither direction: for one spread, 0 < 0
// fails.
void StoryBook::updateNavigation(bool turning) {
  const bool prev = !turning && m_iCurrentPage > 0;
  const bool next = !turning && m_iCurrentPage < m_iPageCount - 1;
  for (const char* id : {"prevBtnTopHline", "prevBtnText", "prevBtnBottomHline", "prevBtn"}) setShown(gameActor(id), prev);
  for (const char* id : {"nextBtnTopHline", "nextBtnText", "nextBtnBottomHline", "nextBtn"}) setShown(gameActor(id), next);
  if (UIActor* slider = hudActor("slider1")) slider->setEnabled(prev || next);
}

void StoryBook::updateScrubber() {
  UIActor* slider = hudActor("slider1");
  if (!slider) return;
  TavArray<float> bounds;
  // The attribute is read as x, y and width. Parts that are missing fall back to the slider's
  // present position and a width of 0.
  if (UIAttribute* attribute = slider->getAttribute("bounds")) attribute->asRealArray(bounds);
  const float boundsX = bounds.size() > 0 ? bounds[0] : slider->getUIPosition().x;
  const float boundsY = bounds.size() > 1 ? bounds[1] : slider->getUIPosition().y;
  const float width = bounds.size() > 2 ? bounds[2] : 0.0f;
  const float knobX = booklayout::sliderKnobX(boundsX, width, m_iCurrentPage, m_iPageCount);
  slider->setUIPosition(TavVector2D(knobX, boundsY));
  UIActorText* label = dynamic_cast<UIActorText*>(hudActor("pagescrubberlabel"));
  if (!label) return;
  const int32_t chapter = chapterOf(m_iCurrentPage);
  const TavWString name = chapter >= 0 ? (*m_pChapters)[static_cast<uint32_t>(chapter)].m_name : TavWString();
  // Spread 3 of 10 reads "(7/20)" after the chapter name: the left page's number and the count of
  // single pages.
  label->setText(TavWString("$") + name + " (" + TavWString::fromInt(2 * m_iCurrentPage + 1) + "/" +
                 TavWString::fromInt(2 * m_iPageCount) + ")");
  // Half the slider's border width is added so that the label is placed by the knob's middle, not
  // its left edge.
  label->setUIPosition(TavVector2D(knobX + slider->getBorder().width / 2.0f, label->getUIPosition().y));
  // The label stays transparent here; update() makes it opaque while the slider is dragged and
  // fades it afterwards.
  label->setTextAlpha(0);
}

void StoryBook::onDragSlider(bool end) {
  UIActor* slider = end ? hudActor("slider1") : getDragSlider();
  if (!slider) slider = hudActor("slider1");
  if (!slider) return;
  TavArray<float> bounds;
  if (UIAttribute* attribute = slider->getAttribute("bounds")) attribute->asRealArray(bounds);
  const float boundsX = bounds.size() > 0 ? bounds[0] : 0.0f;
  const float width = bounds.size() > 2 ? bounds[2] : 0.0f;
  const float x = slider->getUIPosition().x;
  const float page = booklayout::sliderPage(boundsX, width, x, m_iPageCount);
  // The fraction is dropped for the turn but used for the label. At 3.6 the target is spread 3,
  // while the label shows 2 * 3.6 + 1 = 8.2, thus page 8, the right page of that same spread.
  const int32_t target = static_cast<int32_t>(page);
  if (end) {
    // Released within the current spread, the slider starts no turn and must not leave a
    // "pageFlip" behind, since the next turn would take it as its target.
    if (target == m_iCurrentPage) return;
    GameManager::getInstance()->setValue(TavWString("pageFlip"), TavWString::fromInt(target));
    turn(target > m_iCurrentPage);
    return;
  }
  UIActorText* label = dynamic_cast<UIActorText*>(hudActor("pagescrubberlabel"));
  if (!label) return;
  const int32_t chapter = chapterOf(target);
  const TavWString name = chapter >= 0 ? (*m_pChapters)[static_cast<uint32_t>(chapter)].m_name : TavWString();
  label->setText(TavWString("$") + name + " (" + TavWString::fromInt(static_cast<int32_t>(2.0f * page + 1.0f)) + "/" +
                 TavWString::fromInt(2 * m_iPageCount) + ")");
  label->setUIPosition(TavVector2D(x + slider->getBorder().width / 2.0f, label->getUIPosition().y));
}

// Turning

void StoryBook::turnForward() { turn(true); }
void StoryBook::turnBackward() { turn(false); }

void StoryBook::turn(bool forward) {
  setClickHit();
  bookmenu::playPageTurnSound();
  UILayerPtr* entry = m_pUIManager->findLayerPtr(TavWString(forward ? "MovieLayerForward" : "MovieLayerBackward"));
  updateNavigation(true);
  if (UIActor* slider = hudActor("slider1")) slider->setEnabled(false);
  // The layer of each direction is loaded when a turn first needs it.
  if (entry && !entry->isLoaded()) m_pUIManager->loadLayer(entry);
  UILayer* movieLayer = gameui::layerOf(entry);
  UIActorMovie* movie = movieLayer ? dynamic_cast<UIActorMovie*>(movieLayer->findActor(TavWString("movie"))) : nullptr;
  // m_pMovieLayer is set only when there is a movie to play. In the other case update() waits for
  // the page-turn effect instead, so a missing movie does not block the turn.
  if (movie && movie->getMovieActor()) {
    m_pMovieLayer = entry;
    movieLayer->setActive(true);
    movieLayer->setVisible(true);
    GraphicsManager* graphics = GraphicsManager::getInstance();
    const TavList<GxLayer*>& listed = graphics->getActiveLayers();
    // The layer is added only if it is not yet listed, so it does not stand in the list twice.
    if (listed.find(movieLayer) == listed.end()) graphics->addLayer(movieLayer);
    // The main layer has to go up after the movie layer has been added, or the movie would cover
    // it.
    if (UILayer* main = gameui::layerOf(getMainLayer())) graphics->moveLayerToTop(main);
    placeOverlayLayers();
    movie->getMovieActor()->play();
  } else {
    addPageTurn(*this, gameLayer(), forward, kEffectSpeed, nullptr);
  }
  m_iFrameCounter = 0;
  // The page number has not changed yet; update() calls afterTurn() once the movie or the effect
  // is over.
  m_iBookState = 3;
}

void StoryBook::dropMovieLayer() {
  if (UILayer* movie = gameui::layerOf(m_pMovieLayer)) {
    movie->setActive(false);
    gameui::removeLayerFromGraphics(movie);
  }
  m_pMovieLayer = nullptr;
}

void StoryBook::afterTurn() {
  GameManager* manager = GameManager::getInstance();
  const TavWString flip = manager->getValue(TavWString("pageFlip"));
  // Removed at once, so that a target serves a single turn and a later one without a value is not
  // mistaken for it.
  manager->removeValue(TavWString("pageFlip"));
  m_iBookState = 1;
  // An empty value means that the turn leads out of the book rather than to another spread.
  if (flip.isEmptyString()) {
    manager->popStates(1);
    return;
  }
  updateNavigation(false);
  if (flip == "next") {
    ++m_iCurrentPage;
  } else if (flip == "prev") {
    --m_iCurrentPage;
  } else {
    // Any other value is the number of a spread, as onDragSlider() writes it. The clamp below
    // covers a number out of range as well as a step past either end.
    m_iCurrentPage = flip.toInt();
  }
  m_iCurrentPage = booklayout::clampSpread(m_iCurrentPage, m_iPageCount);
  saveCurrentPage();
  showPage();
}

// Fonts

void StoryBook::changeFont(int32_t index) {
  // The clamp comes first, so the index that is stored and used for the tables is within range.
  m_iFontIndex = booklayout::clampFont(index);
  moveFontHighlight();
  saveFontIndex();
  // The anchor has to be taken before updateLayout(), after which m_pLines holds the lines of the
  // new font. It lets the reader stay at the same text although the line breaks have moved.
  const TavWString anchor = m_pLines ? booklayout::spreadAnchor(*m_pLines, m_iCurrentPage) : TavWString();
  updateLayout();
  const int32_t spread = m_pLines ? booklayout::findAnchorSpread(*m_pLines, anchor) : -1;
  // If the anchor is not found in the new layout, the old spread number is kept as far as the new
  // page count allows.
  m_iCurrentPage = booklayout::clampSpread(spread >= 0 ? spread : m_iCurrentPage, m_iPageCount);
  saveCurrentPage();
  showPage();
}

// The book's animations

void StoryBook::hideBook() {
  m_pProfileManager = ProfileManager::peekInstance();
  // The UI manager is tested here because buildLayoutCache() also calls this on the temporary book
  // of prelayoutStoryBook().
  const GxAnim* invisible = m_pUIManager ? m_pUIManager->findAnim(TavWString("invisible")) : nullptr;
  animatePages(invisible, false);
  animateBookCursor(gameui::layerOf(getMainLayer()), invisible);
}

void StoryBook::fadeInBook() {
  const GxAnim* fadeIn = m_pUIManager->findAnim(TavWString("fadeIn"));
  animatePages(fadeIn, true);
  animateBookCursor(gameui::layerOf(getMainLayer()), fadeIn);
  // Comes after animatePages(), which enables the page actors without regard to the spread;
  // showPage() then takes back the buttons and headings that do not belong on this one.
  showPage();
  hideTooltip();
  showTooltipAtStylus();
}

// The animation on the game layer's page actors (not the frame, nor turned ones), enabled or not
// ("donotenable" stays off); the postcard and the plain text stay hidden.
void StoryBook::animatePages(const GxAnim* anim, bool enable) {
  UILayer* layer = gameLayer();
  if (!layer) return;
  const UILayer::ActorList& actors = layer->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    const TavWString& id = actor->getId();
    if (id == "menuBtn_Postcard" || id == "bookText") {
      actor->hide();
      actor->setEnabled(false);
    } else if (!isBookFrameActor(id) && actor->getRotation() == 0.0f) {
      playUIAnim(actor, anim);
      actor->setEnabled(enable && !actor->getAttribute("donotenable"));
    }
  }
}

void StoryBook::fadeOutBook() {
  const GxAnim* fadeOut = m_pUIManager->findAnim(TavWString("fadeOut"));
  for (UILayer* layer : {gameLayer(), gameui::layerOf(getHudLayer())}) {
    if (!layer) continue;
    const UILayer::ActorList& actors = layer->getActorList();
    for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
      UIActor* actor = n->value;
      // An actor's own "outAnim" takes precedence, even for the frame and for turned actors, and
      // such an actor is not disabled here. The others follow the same choice as in
      // animatePages().
      if (actor->getAttribute("outAnim")) {
        playUIAnim(actor, m_pUIManager->findAnim(gameui::attrOf(actor, "outAnim")));
      } else if (!isBookFrameActor(actor->getId()) && actor->getRotation() == 0.0f) {
        playUIAnim(actor, fadeOut);
        actor->setEnabled(false);
      }
    }
  }
  animateBookCursor(gameui::layerOf(getMainLayer()), fadeOut);
}

void StoryBook::openBuyPage() {
  UIStyle* settings = m_pUIManager ? m_pUIManager->findStyle(TavWString("book_settings")) : nullptr;
  UIAttribute* url = settings ? settings->getAttribute(kUrlSetting) : nullptr;
  // A missing UI manager, style or attribute and an empty address all end here, so the code below
  // has a value to work with.
  if (!url || url->m_value.isEmptyString()) {
    logMessage("WARNING: StoryBook: No \"%s\" setting - The book's page is not opened", kUrlSetting);
    return;
  }
  const TavWString value = url->m_value;
  const TavWStringToChar address(value);
  // A page shipped with the game: "file:" and a name below the data folder, which the browser
  // gets as a whole file address. Names that would leave the data folder are refused.
  const TavWString localScheme(kLocalPageScheme);
  if (value.startsWith(localScheme)) {
    // "file:Common/Web/book.html" leaves "Common/Web/book.html", which is checked before the data
    // root is put in front.
    const TavWString name = value.substring(static_cast<int32_t>(localScheme.length()));
    if (name.isEmptyString() || !checkDataName(name, "book page address")) {
      logMessage("WARNING: StoryBook: \"%s\" is no page below the data folder - The book's page is not opened",
                 address.c_str());
      return;
    }
    const TavWStringToChar path(getDataRoot() + name);
    platformOpenUrl(fileAddress(path.c_str()).c_str());
    return;
  }
  // Otherwise only web addresses go to the browser.
  if (std::strncmp(address.c_str(), "https://", 8) != 0 && std::strncmp(address.c_str(), "http://", 7) != 0) {
    logMessage("WARNING: StoryBook: \"%s\" is not a web address - The book's page is not opened", address.c_str());
    return;
  }
  platformOpenUrl(address.c_str());
}

// Frame and input

bool StoryBook::onBackKey(GameState* book) { return bookBackHandler(book); }

void StoryBook::update(float seconds) {
  // Taken before GameState::update(), in which an effect may finish. Comparing it with the state
  // afterwards finds the one frame where the effects ended.
  const bool effectRunning = hasRunningEffects();
  GameState::update(seconds);
  // Set again on every frame, which restores the hook after suspend() has cleared it.
  setBackHook(&StoryBook::onBackKey, this);
  ++m_iFrameCounter;
  switch (m_iBookState) {
    case 0:
      dropMovieLayer();
      m_iBookState = 2;
      // resume() hides the book and sets the state to 2, so falling through starts the fade from
      // hidden actors.
      resume();
      [[fallthrough]];
    case 2:
      fadeInBook();
      m_iBookState = 1;
      break;
    case 1: {
      if (effectRunning) {
        // Runs in the frame where the last effect ended. Until then the break below also keeps a
        // drag from turning the page.
        if (!hasRunningEffects()) updateNavigation(false);
        break;
      }
      if (m_iDragState == 1) {
        const int32_t dir = booklayout::dragTurn(m_sDownX, m_sStylusX, m_sStylusY, m_iCurrentPage, m_iPageCount);
        if (dir != 0) {
          GameManager::getInstance()->setValue(TavWString("pageFlip"), TavWString(dir > 0 ? "next" : "prev"));
          // Marks the drag as used, so one stroke of the stylus turns one page at most, however
          // far it goes on.
          m_iDragState = 2;
          turn(dir > 0);
          break;
        }
      }
      if (UIActorText* label = dynamic_cast<UIActorText*>(hudActor("pagescrubberlabel"))) {
        label->setAnim(nullptr);
        const uint8_t alpha = label->getTextActor()->getColor().a;
        // Outside a drag the alpha shrinks by a twentieth per update and is cut to a whole number:
        // 255, 242, 229 and so on. The cutting takes 1 to 0, so the fade does end.
        label->setTextAlpha(getDragSlider() ? 255 : static_cast<uint8_t>(static_cast<float>(alpha) * 0.95f));
      }
      break;
    }
    case 3: {
      // A turn with a movie waits until it stops playing; one without, or whose layer suspend()
      // has removed, waits for the effects.
      if (UILayer* movieLayer = gameui::layerOf(m_pMovieLayer)) {
        UIActorMovie* movie = dynamic_cast<UIActorMovie*>(movieLayer->findActor(TavWString("movie")));
        if (movie && movie->getMovieActor() && movie->getMovieActor()->isPlaying()) break;
        if (movie && movie->getMovieActor()) movie->getMovieActor()->stop();
        dropMovieLayer();
      } else if (hasRunningEffects()) {
        break;
      }
      m_iBookState = 4;
      afterTurn();
      break;
    }
    // Reached through the "switchPage" event, which changes the page without an animation.
    case 4:
      afterTurn();
      break;
    default:
      break;
  }
}

void StoryBook::onStylusDown(StylusEvent event) {
  GameState::onStylusDown(event);
  m_iDragState = 1;
  // Both positions start at the same point, so the drag distance is 0 until the stylus moves.
  m_sDownX = m_sStylusX = static_cast<uint16_t>(event.getX());
  m_sDownY = m_sStylusY = static_cast<uint16_t>(event.getY());
}

void StoryBook::onStylusMove(StylusEvent event) {
  GameState::onStylusMove(event);
  // Only the position is recorded; update() decides whether the movement amounts to a turn.
  m_sStylusX = static_cast<uint16_t>(event.getX());
  m_sStylusY = static_cast<uint16_t>(event.getY());
}

void StoryBook::onStylusUp(StylusEvent event) {
  GameState::onStylusUp(event);
  m_sStylusX = static_cast<uint16_t>(event.getX());
  m_sStylusY = static_cast<uint16_t>(event.getY());
  // Ends the drag. A stroke begun and finished between two updates therefore turns nothing.
  m_iDragState = 2;
}

void StoryBook::onUIEvent(UIEvent* event) {
  const TavWString& name = event->m_event;
  GameManager* manager = GameManager::getInstance();
  if (name == "finishedReading") {
    fadeOutBook();
    hideTooltip();
  } else if (name == "fadeInComplete") {
    enableMenuButtons();
  } else if (name == "flipForward") {
    // The sender has to have set "pageFlip" beforehand; otherwise the end of the animation leaves
    // the book.
    turn(true);
  } else if (name == "flipBackward") {
    turn(false);
  } else if (name == "changeFntSize") {
    const TavWString size = manager->getValue(TavWString("fntSize"));
    manager->removeValue(TavWString("fntSize"));
    // Sizes count from 1 and font indices from 0: "1" to "3" give 0 to 2, and changeFont() clamps
    // anything else.
    if (!size.isEmptyString()) changeFont(size.toInt() - 1);
  } else if (name == "switchPage") {
    m_iFrameCounter = 0;
    // The change itself waits for the next update(), where state 4 calls afterTurn() and reads
    // "pageFlip".
    m_iBookState = 4;
  } else if (name == "buythebook") {
    openBuyPage();
  } else if (name == "dragSlider") {
    onDragSlider(false);
  } else if (name == "endDragSlider") {
    onDragSlider(true);
  } else {
    // Only events not handled above reach the base class.
    GameState::onUIEvent(event);
  }
}
