/*
 * Runs two independent page cycles over entry lists in the state XML. addLayers reads the set-up
 * values and builds one Column per page; updateCredits then drives the screen state, and in state
 * 1 each column alternates between takePageAway and layOutPage as its time runs out. The cycle
 * also depends on UI events: a page is laid out again only once its actor list is empty, and the
 * fade-out events are what empty it. finish() stops both columns, takes the actors back from
 * running effects and hands the pages to a page turn; "flipBackward" then leaves the screen.
 */
#include "game/frontend/Credits.h"

#include <cstring>

#include <tinyxml.h>

#include "engine/core/object/ClassFactory.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/actors/GxActor2DText.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/image/GxImageResource.h"
#include "engine/graphics/layers/GxLayer2D.h"
#include "engine/graphics/sprite/GxActor2DSprite.h"
#include "engine/graphics/sprite/GxSpriteResource.h"
#include "engine/graphics/texture/GxTexture.h"
#include "engine/ui/UIActorButton.h"
#include "engine/ui/UIActorText.h"
#include "engine/ui/UIAttribute.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UIManager.h"
#include "game/framework/BackHook.h"
#include "game/framework/GameManager.h"
#include "game/framework/ProfileManager.h"
#include "game/framework/UIHelpers.h"
#include "game/frontend/BlotchText.h"
#include "game/frontend/BookEffects.h"
#include "game/frontend/BookMenuLink.h"
#include "game/frontend/BookRules.h"
#include "game/frontend/MainMenu.h"
#include "game/frontend/PageEffect.h"

namespace {

const TavColour kCreditText(44, 23, 8, 255);
const char* const kLineLength = "300";
const char* const kTextFlags = "8";

// A null object or a missing attribute reads as 0, so the callers need no checks of their own.
float attrFloat(const UIObject* object, const char* name) {
  UIAttribute* attribute = object ? object->getAttribute(name) : nullptr;
  return attribute ? attribute->asFloat() : 0.0f;
}

TavWString attrText(const UIObject* object, const char* name) {
  UIAttribute* attribute = object ? object->getAttribute(name) : nullptr;
  return attribute ? attribute->m_value : TavWString();
}

bool isType(const char* type, const char* name) { return type && std::strcmp(type, name) == 0; }

// The text of an entry: after a leading "#" a string-table key, else shown as written.
TavWString entryTextKey(const char* value) {
  // "#art_team" gives the key "art_team", "Art" gives "$Art", and a missing value gives a bare
  // "$".
  if (!value) return TavWString("$");
  if (value[0] == '#') return TavWString(value + 1);
  return TavWString("$") + TavWString(value);
}

// The menu's page-turn sound and backward flip: the main menu's own when it runs, else through
// the book's link to the menu.
void menuPageTurnSound() {
  if (MainMenu::getInstance()) {
    ::playPageTurnSound();
  } else {
    bookmenu::playPageTurnSound();
  }
}

void menuBackwardFlip() {
  if (MainMenu* menu = MainMenu::getInstance()) {
    menu->playBackwardFlipMovie();
  } else {
    bookmenu::flipMenuPage(TavWString("back"));
  }
}

}  // namespace

const char* const Credits::kStatePath = "States/Credits.xml";

Credits::Credits()
    : m_iScreenState(0),
      m_iFrameCount(0),
      m_fLeft(0.0f),
      m_fRight(0.0f),
      m_fTopLhs(0.0f),
      m_fBottomLhs(0.0f),
      m_fTopRhs(0.0f),
      m_fBottomRhs(0.0f),
      m_fHeaderHeight(0.0f),
      m_fNormalHeight(0.0f),
      m_fBigSkip(0.0f),
      m_fMedSkip(0.0f),
      m_fTinySkip(0.0f),
      m_fEntryGap(kEntryGap),
      m_pLeftLayer(nullptr),
      m_pRightLayer(nullptr),
      m_fLeftTime(0.0f),
      m_fRightTime(0.0f),
      m_bLeftFading(0),
      m_bRightFading(0),
      m_fHeaderLine(-1.0f),
      m_fNormalLine(-1.0f) {
  setGameLayerName(TavWString("GameLayer"));
  setMainLayerName(TavWString("CursorLayer"));
}

Credits::~Credits() {
  // updateCredits installs this screen as the hook's owner, so the hook must be cleared before the
  // object goes away.
  clearBackHook(this);
  // The effects go first (their captured actors are detached), then the page actors this screen
  // made, then the pictures those showed.
  for (auto* n = m_effects.begin(); n != m_effects.end(); n = m_effects.next(n)) delete n->value;
  m_effects.clear();
  emptyPage(m_leftActors, m_pLeftLayer);
  emptyPage(m_rightActors, m_pRightLayer);
  // deleteEntryActor takes a resource off this list when it deletes it, so the loop does not free
  // one twice.
  for (uint32_t i = 0; i < m_imageSprites.size(); ++i) delete m_imageSprites[i];
}

// Building

void Credits::requestResources() { ResourceManager::getInstance()->loadPackage(TavWString("Credits"), false, false); }

void Credits::load() { requestResources(); }

void Credits::initState() { initFromXML(TavWString(kStatePath)); }

void Credits::initFromXML(const TavWString& path) {
  GameState::initFromXML(path);
  addLayers();
}

UILayer* Credits::findPageLayer(const char* id) {
  // An unknown id returns null after the warning, and a known layer is loaded here on first need.
  // Callers have to cope with null.
  UILayerPtr* entry = m_pUIManager->findLayerPtr(TavWString(id));
  if (!entry) {
    logMessage("WARNING: Credits: the UI has no layer \"%s\" - That page stays empty", id);
    return nullptr;
  }
  if (!entry->m_pLayer) m_pUIManager->loadLayer(entry);
  return entry->m_pLayer;
}

void Credits::addLayers() {
  GameState::addLayers();
  // A rebuilt UI: the page actors went with the old one.
  m_leftActors.clear();
  m_rightActors.clear();
  m_imageActors.clear();
  // The columns keep raw pointers into this XML, so m_pStateXml has to outlive them. When
  // "Credits" or a page's first entry is missing, the column's first stays null and updateCredits
  // leaves that page alone.
  const TiXmlElement* credits =
      m_pStateXml ? m_pStateXml->getElement(TavWString("Credits"), TavWString()) : nullptr;
  const TiXmlElement* left = credits ? credits->FirstChildElement("leftcredit") : nullptr;
  const TiXmlElement* right = credits ? credits->FirstChildElement("rightcredit") : nullptr;
  if (!credits) logMessage("WARNING: Credits: the state XML holds no \"Credits\" element - The pages stay empty");
  readDefaults();
  m_fEntryGap = kEntryGap;
  hideScreen();
  // With no time left and no fade running, the first rolling update starts a take-away of the
  // still empty page, and the next one lays out the first entries.
  m_fLeftTime = 0.0f;
  m_fRightTime = 0.0f;
  m_bLeftFading = 0;
  m_bRightFading = 0;
  m_pLeftLayer = findPageLayer("LeftLayer");
  m_pRightLayer = findPageLayer("RightLayer");
  GraphicsManager* g = GraphicsManager::peekInstance();
  for (UILayer* page : {m_pLeftLayer, m_pRightLayer}) {
    if (!page) continue;
    // The check keeps a layer that is already active from being added a second time.
    if (g && !gameui::isActiveLayer(g, page)) g->addLayer(page);
    page->setActive(true);
    page->setVisible(true);
  }
  // The pages may just have been added above the main layer, so it is raised again to keep the
  // cursor in front.
  if (UILayer* main = gameui::layerOf(m_pMainLayer); main && g && gameui::isActiveLayer(g, main))
    g->moveLayerToTop(main);
  // Each Column copies the layer and the two x values but points at the actor list and the time.
  // readDefaults and findPageLayer must therefore run before this, and a later change to m_fLeft
  // or m_fRight does not reach a column. The right column swaps the two x values, which makes
  // "other" mean the opposite page for both.
  m_leftColumn = Column{m_pLeftLayer, &m_leftActors, left, left, "leftcredit", m_fLeft, m_fRight, &m_fLeftTime};
  m_rightColumn =
      Column{m_pRightLayer, &m_rightActors, right, right, "rightcredit", m_fRight, m_fLeft, &m_fRightTime};
}

void Credits::readDefaults() {
  UILayer* game = gameui::layerOf(m_pGameLayer);
  UIActor* defaults = game ? game->findActor(TavWString("defaults")) : nullptr;
  if (!defaults) logMessage("WARNING: Credits: the game layer has no actor \"defaults\" - Every set-up value is 0");
  m_fLeft = attrFloat(defaults, "left");
  m_fRight = attrFloat(defaults, "right");
  m_fTopLhs = attrFloat(defaults, "top_lhs");
  m_fBottomLhs = attrFloat(defaults, "bottom_lhs");
  m_fTopRhs = attrFloat(defaults, "top_rhs");
  m_fBottomRhs = attrFloat(defaults, "bottom_rhs");
  m_fHeaderHeight = attrFloat(defaults, "header-height");
  m_fNormalHeight = attrFloat(defaults, "normal-height");
  m_fBigSkip = attrFloat(defaults, "bigskip");
  m_fMedSkip = attrFloat(defaults, "medskip");
  m_fTinySkip = attrFloat(defaults, "tinyskip");
  m_headerFont = attrText(defaults, "headerFont");
  m_normalFont = attrText(defaults, "normalFont");
  m_headerSpacing = attrText(defaults, "header-spacing");
  m_normalSpacing = attrText(defaults, "normal-spacing");
}

// Showing and hiding the book

void Credits::hideScreen() {
  // Hiding also disables the unnamed actors outside the frame; they stay so until fadeInScreen
  // enables them.
  const GxAnim* invisible = m_pUIManager->findAnim(TavWString("invisible"));
  animatePages(invisible, false);
  animateBookCursor(gameui::layerOf(m_pMainLayer), invisible);
  m_pProfile = ProfileManager::getInstance();
}

void Credits::fadeInScreen() {
  const GxAnim* fadeIn = m_pUIManager->findAnim(TavWString("fadeIn"));
  animatePages(fadeIn, true);
  animateBookCursor(gameui::layerOf(m_pMainLayer), fadeIn);
  hideTooltip();
  showTooltipAtStylus();
}

// The game layer's actors: a named one plays its own animation; the others but the book's frame
// play anim and are disabled (hiding) or, when shown, enabled unless "donotenable" (fading in).
void Credits::animatePages(const GxAnim* anim, bool fadingIn) {
  UILayer* game = gameui::layerOf(m_pGameLayer);
  if (!game) return;
  const UILayer::ActorList& actors = game->getActorList();
  for (auto* n = actors.begin(); n != actors.end(); n = actors.next(n)) {
    UIActor* actor = n->value;
    const TavWString name = actor->getName();
    if (!name.isEmptyString()) {
      // Named actors never reach the code below, so their enabled state is left as it was.
      if (const GxAnim* own = m_pUIManager->findAnim(name)) playUIAnim(actor, own);
      continue;
    }
    // The frame is recognised by id, not name. Skipping it keeps the exit button's enabled state,
    // which bookBackHandler depends on.
    if (isBookFrameActor(actor->getId())) continue;
    if (!fadingIn) {
      playUIAnim(actor, anim);
      actor->setEnabled(false);
    } else if (actor->isVisible()) {
      playUIAnim(actor, anim);
      if (!actor->getAttribute("donotenable")) actor->setEnabled(true);
    }
  }
}

// Lifecycle

void Credits::resume() {
  GameState::resume();
  hideScreen();
  m_iFrameCount = 0;
  // The next update fades the screen in again and goes back to state 1. The columns and their
  // times are not reset, so rolling goes on from the entry it had reached.
  if (m_iScreenState != 5) m_iScreenState = 4;
}

void Credits::update(float seconds) {
  GameState::update(seconds);
  updateCredits(seconds);
}

void Credits::updateCredits(float seconds) {
  // Set on every update rather than once, so the hook points here again after another screen has
  // used it.
  setBackHook(bookBackHandler, this);
  switch (m_iScreenState) {
    // From state 0 the first update only moves to 4, the second fades the screen in, the third
    // starts the take-away of the empty pages and the fourth lays out the first entries.
    case 0:
      m_iScreenState = 4;
      break;
    case 4:
      fadeInScreen();
      m_iScreenState = 1;
      m_iFrameCount = 0;
      break;
    case 1:
      if (m_leftColumn.first) {
        updateColumn(m_leftColumn, m_bLeftFading);
        // The time keeps falling during a take-away as well, so it is usually below zero when the
        // next page is laid out.
        m_fLeftTime -= seconds;
      }
      if (m_rightColumn.first) {
        updateColumn(m_rightColumn, m_bRightFading);
        m_fRightTime -= seconds;
      }
      break;
    // finish() leaves state 7, which lands here: the columns stand still while the page turns.
    default:
      break;
  }
}

// The pages

void Credits::updateColumn(Column& column, uint8_t& fading) {
  // fading is 0 while a page is held and 1 from the start of its take-away until the next layout.
  // Once the time is spent, the first call starts the take-away and the later ones wait for the
  // actor list to become empty.
  if (*column.pageTime > 0.0f) return;
  if (!fading) {
    takePageAway(column, fading);
    return;
  }
  if (column.actors->size() > 0) return;  // the take-away has not finished yet
  fading = 0;
  layOutPage(column);
}

void Credits::takePageAway(Column& column, uint8_t& fading) {
  // Set before the layer check so that a column without a layer still moves on to its next layout
  // instead of asking for a take-away on every update.
  fading = 1;
  if (!column.layer) return;
  playUIAnim(column.layer->findActor(TavWString("eventSender")), m_pUIManager->findAnim(TavWString("fadeOut")));
  // The blotch takes its speed from the same "fadeOut" animation that eventSender plays.
  addBlotch(*this, column.layer, kScreenWidth, kScreenHeight, false,
            effectSpeedFor(m_pUIManager, TavWString("fadeOut")));
}

float Credits::entryHeight(float boxHeight, float lineHeight, float kindHeight) {
  // A box 50 high with lines of 20 gives 2.5, truncated to 2 lines; with a kind height of 24 the
  // entry takes 2 * 24 + 5 = 53.
  int32_t lines = lineHeight > 0.0f ? static_cast<int32_t>(boxHeight / lineHeight) : 1;
  if (lines < 1) lines = 1;
  return static_cast<float>(lines) * kindHeight + kEntryGap;
}

float Credits::measureTextHeight(UIActorText* text) {
  GxActor2DText* actor = text ? text->getTextActor() : nullptr;
  // A height of 0 is harmless to the layout: entryHeight raises the line count to 1.
  if (!actor) return 0.0f;
  TavVector2D size;
  actor->getTextSize(size);
  return size.y;
}

UIActor* Credits::makeTextEntry(const TiXmlElement* entry, bool header) {
  // The new actor is in no layer yet and belongs to the caller. layOutPage casts the result to
  // UIActorText without a check, so this method must go on returning that type.
  auto* text = new UIActorText();
  text->setUIManager(m_pUIManager);
  const TavWString& font = header ? m_headerFont : m_normalFont;
  gameui::setAttr(text, "textFont", font);
  gameui::setAttr(text, "textFlags", TavWString(kTextFlags));
  gameui::setAttr(text, "textLineLength", TavWString(kLineLength));
  gameui::setAttr(text, "textLineSpacing", header ? m_headerSpacing : m_normalSpacing);
  float& line = header ? m_fHeaderLine : m_fNormalLine;
  // The line height is measured once per kind, from a one-line sample, and kept for all later
  // entries. The font and spacing attributes must already be set, and the entry's own text
  // replaces the sample below.
  if (line < 0.0f) {
    text->setText(TavWString("$A"));
    line = measureTextHeight(text);
  }
  text->setText(entryTextKey(entry->Attribute("value")));
  text->setTextColor(kCreditText);
  return text;
}

UIActor* Credits::makeImageEntry(const TiXmlElement* entry, float& width, float& height) {
  const char* file = entry->Attribute("file");
  TavWString path(file ? file : "");
  // All the checks come before the first allocation, so returning null leaves nothing to clean up.
  if (path.isEmptyString() || !checkDataName(path, "credits picture")) return nullptr;
  auto* image = dynamic_cast<GxImageResource*>(ResourceManager::getInstance()->getResource(path));
  GxTexture* texture = image ? image->getTexture() : nullptr;
  if (!texture) {
    logMessage("WARNING: Credits: \"%s\" is not an image - The entry is skipped", file);
    return nullptr;
  }
  auto* sprites = new GxSpriteResource(texture);
  auto* button = new UIActorButton();
  button->setUIManager(m_pUIManager);
  button->getSprite()->setSpriteResource(sprites);
  button->getSprite()->setAnim(TavWString("def"));
  button->setSpriteAnim(TavWString("def"));
  // The button only displays the picture and is not meant to react to input.
  button->setEnabled(false);
  m_imageSprites.add(sprites);
  m_imageActors.add(button);
  width = static_cast<float>(texture->getWidth());
  height = static_cast<float>(texture->getHeight());
  return button;
}

void Credits::applySectionHeading(const TavWString& value) {
  UILayer* game = gameui::layerOf(m_pGameLayer);
  UIActor* title = game ? game->findActor(TavWString("sectiontitle")) : nullptr;
  if (!title) return;
  const char* anim = nullptr;
  // These three values are commands for the title's animation and leave its text alone; any other
  // value is the new title.
  if (value == "fadeoutshort") anim = "fadeOutAfter2andHalf";
  if (value == "fadeoutlong") anim = "fadeOutAfter4andHalf";
  if (value == "fadeinthenout") anim = "fadeInThenOut";
  if (anim) {
    playUIAnim(title, m_pUIManager->findAnim(TavWString(anim)));
    return;
  }
  // The value is passed on unchanged, without the "#" and "$" handling that page entries get from
  // entryTextKey.
  if (auto* text = dynamic_cast<UIActorText*>(title)) text->setText(value);
  // A title that is already opaque just changes its text; fading it in again would make it
  // flicker.
  if (title->getColor().a != 255) playUIAnim(title, m_pUIManager->findAnim(TavWString("fadeInEventless")));
}

void Credits::layOutPage(Column& column) {
  // Shared by both pages and by every Credits object, so a new actor does not reuse the id of one
  // still shown.
  static uint32_t s_creditCounter = 0;
  // updateColumn calls this only when the list is empty, so normally nothing is left to delete.
  emptyPage(*column.actors, column.layer);
  TavArray<UIActor*> own;
  TavArray<UIActor*> other;
  float ownUsed = 0.0f;
  float otherUsed = 0.0f;
  float area = 1.0f;
  bool paused = false;
  const TiXmlElement* entry = column.current;
  for (; entry; entry = entry->NextSiblingElement(column.entryName)) {
    const char* type = entry->Attribute("type");
    const bool otherSide = isType(entry->Attribute("side"), "other");
    float& used = otherSide ? otherUsed : ownUsed;
    TavArray<UIActor*>& list = otherSide ? other : own;
    // The loop stops with entry still on the pause, because its value and its next sibling are
    // needed after the loop.
    if (isType(type, "pause")) {
      paused = true;
      break;
    }
    if (isType(type, "sectionheading")) {
      const char* value = entry->Attribute("value");
      applySectionHeading(TavWString(value ? value : ""));
    } else if (isType(type, "header") || isType(type, "normal")) {
      const bool header = isType(type, "header");
      area = otherSide ? m_fBottomLhs - m_fTopLhs : m_fBottomRhs - m_fTopRhs;
      auto* text = static_cast<UIActorText*>(makeTextEntry(entry, header));
      const float height = entryHeight(measureTextHeight(text), header ? m_fHeaderLine : m_fNormalLine,
                                       header ? m_fHeaderHeight : m_fNormalHeight);
      text->setUIPosition(otherSide ? TavVector2D(column.otherX, m_fTopLhs + used)
                                    : TavVector2D(column.ownX, m_fTopRhs + used));
      used += height;
      list.add(text);
    } else if (isType(type, "image")) {
      float width = 0.0f;
      float height = 0.0f;
      UIActor* picture = makeImageEntry(entry, width, height);
      // A picture that cannot be made takes no space, and the entries after it move up.
      if (!picture) continue;
      if (otherSide) {
        area = m_fBottomRhs - m_fTopRhs;
        // The column's x is the picture's centre line: with x 700 and width 200 the left edge is
        // at 600.
        picture->setUIPosition(TavVector2D(column.otherX - width / 2.0f, m_fTopRhs + used));
      } else {
        area = m_fBottomLhs - m_fTopLhs;
        picture->setUIPosition(TavVector2D(column.ownX - width / 2.0f, m_fTopLhs + used));
      }
      used += height + m_fEntryGap;
      list.add(picture);
    } else if (isType(type, "bigskip")) {
      used += m_fBigSkip;
    } else if (isType(type, "medskip")) {
      used += m_fMedSkip;
    } else if (isType(type, "tinyskip")) {
      used += m_fTinySkip;
    } else if (isType(type, "vskip")) {
      const char* value = entry->Attribute("value");
      used += value ? TavWString(value).toFloat() : kDefaultVSkip;
    }
  }
  // The hold is added to the time rather than assigned, so the overrun of the take-away is
  // deducted: with -0.5 left and a pause of 4, the page is held for 3.5 seconds. Without a pause
  // the rest of the list has been laid out and gets the short end hold.
  if (paused) {
    const char* value = entry->Attribute("value");
    *column.pageTime += value ? TavWString(value).toFloat() : 0.0f;
    column.current = entry->NextSiblingElement(column.entryName);
  } else {
    *column.pageTime += kListEndHold;
    column.current = nullptr;
  }
  // This also covers a pause that is the last entry: the list starts over at once, with no empty
  // page in between.
  if (!column.current) column.current = column.first;
  // Other side first, then own; each page centred in the area of its last text or picture.
  for (int side = 0; side < 2; ++side) {
    TavArray<UIActor*>& list = side == 0 ? other : own;
    const float used = side == 0 ? otherUsed : ownUsed;
    for (uint32_t i = 0; i < list.size(); ++i) {
      UIActor* actor = list[i];
      char id[32];
      std::snprintf(id, sizeof id, "credit%u", s_creditCounter++);
      // An actor that no layer accepted would have no owner, so it is deleted here and never
      // enters the page's list.
      if (!column.layer || !column.layer->addActor(actor, TavWString(id))) {
        deleteEntryActor(actor);
        continue;
      }
      column.actors->add(actor);
      actor->show();
      // With an area of 600 and 400 used, every actor on that side moves down by 100. A side that
      // fills its area or overflows stays at the top.
      if (area > used) {
        const TavVector2D at = actor->getUIPosition();
        actor->setUIPosition(TavVector2D(at.x, at.y + (area - used) / 2.0f));
      }
    }
  }
  // The time and the next entry are already set, so a column without a layer keeps cycling without
  // showing anything.
  if (!column.layer) return;
  // The blotch comes after the loop because the page's new actors must already be in the layer for
  // it to reveal them.
  addBlotch(*this, column.layer, kScreenWidth, kScreenHeight, true, effectSpeedFor(m_pUIManager, TavWString("fadeIn")));
  playUIAnim(column.layer->findActor(TavWString("eventSender")), m_pUIManager->findAnim(TavWString("fadeIn")));
}

void Credits::emptyPage(TavArray<UIActor*>& actors, UILayer* layer) {
  for (uint32_t i = 0; i < actors.size(); ++i) {
    UIActor* actor = actors[i];
    // Removed before being deleted, so the layer is not left with a pointer to a dead actor.
    if (layer) layer->removeActor(actor);
    deleteEntryActor(actor);
  }
  actors.clear();
}

void Credits::deleteEntryActor(UIActor* actor) {
  for (uint32_t k = 0; k < m_imageActors.size(); ++k) {
    if (m_imageActors[k] != actor) continue;
    delete actor;
    delete m_imageSprites[k];
    m_imageActors.remove(k);
    m_imageSprites.remove(k);
    return;
  }
  // Text entries end up here; they have no sprite resource to free.
  delete actor;
}

// Finishing

void Credits::finish() {
  // resume() can bring the screen back to state 1, and this long hold then keeps the columns from
  // starting another take-away.
  m_fLeftTime = kFinishedHold;
  m_fRightTime = kFinishedHold;
  // State 2 covers the rest of this method and 7 the time after it; onUIEvent ignores
  // "finishedReading" in both, so the finish runs once.
  m_iScreenState = 2;
  animateBookCursor(gameui::layerOf(m_pMainLayer), m_pUIManager->findAnim(TavWString("fadeOut")));
  playOutAnims();
  // The actors a blotch holds go back to their page, as they look now and without their own
  // animation, so that the page turn takes them along and gives them back to that page.
  for (auto* n = m_effects.begin(); n != m_effects.end(); n = m_effects.next(n)) {
    auto* blotch = dynamic_cast<BlotchText*>(n->value);
    if (!blotch || !blotch->getOffscreenLayer() || !blotch->getUILayer()) continue;
    GxLayer2D* offscreen = blotch->getOffscreenLayer();
    GxLayer2D* page = blotch->getUILayer()->getLayer2D();
    // The page actors take over the blotch sprite's present alpha, so they do not jump in
    // brightness when they return. Without a sprite they become fully opaque.
    const uint8_t alpha = blotch->getBlotchSprite() ? blotch->getBlotchSprite()->getColor().a : 255;
    const GxLayer2D::ActorList& actors = offscreen->getActors();
    for (auto* a = actors.begin(); a != actors.end();) {
      GxActor2D* actor = a->value;
      // The next node is read first because removeActor takes the current one out of the list
      // being walked.
      a = a->next;
      if (actor == blotch->getBlotchSprite()) continue;
      offscreen->removeActor(actor);
      actor->setAlpha(alpha);
      actor->setAnim(nullptr);
      if (page) page->addActor(actor);
    }
  }
  // The effects can go only now that the page actors have been moved out of their offscreen
  // layers.
  for (auto* n = m_effects.begin(); n != m_effects.end(); n = m_effects.next(n)) delete n->value;
  m_effects.clear();
  if (UILayer* game = gameui::layerOf(m_pGameLayer)) {
    auto* turn = new PageEffect(kScreenWidth, kScreenHeight, game->getLayer2D(), game, false);
    turn->setSpeed(effectSpeedFor(m_pUIManager, TavWString("fadeOut")));
    for (UILayer* page : {m_pLeftLayer, m_pRightLayer}) {
      // The capture has to follow the hand-back above, or actors still held by a blotch would be
      // missing from the turning page.
      if (page) turn->capture(page, page->getLayer2D(), turn->getOffscreenLayer());
    }
    addEffect(turn);
  }
  menuPageTurnSound();
  m_iScreenState = 7;
  hideTooltip();
}

// UI events

void Credits::onUIEvent(UIEvent* event) {
  const TavWString& name = event->m_event;
  if (name == "fadeInComplete") {
    enableMenuButtons();
  } else if (name == "finishedReading") {
    if (m_iScreenState != 2 && m_iScreenState != 7) finish();
  } else if (name == "handleFadeOutLeft") {
    // This is what lets updateColumn go on: it lays out the next entries only when the list is
    // empty.
    emptyPage(m_leftActors, m_pLeftLayer);
  } else if (name == "handleFadeOutRight") {
    emptyPage(m_rightActors, m_pRightLayer);
  } else if (name == "flipBackward") {
    // Once: a second pop queued in the same frame would take the menu beneath as well.
    if (m_bLeaving) return;
    // The flag is not reset anywhere in this class, so a Credits object can leave only once.
    m_bLeaving = true;
    GameManager* manager = GameManager::getInstance();
    manager->setRefreshPending();
    manager->popStates(1);
    // Called after the pop, and it uses no member of this screen, so it does not depend on the
    // screen still being there.
    menuBackwardFlip();
  } else {
    GameState::onUIEvent(event);
  }
}
