/*
 * Carries the shown state, the per-player pointers and the text and animation forwarding of one
 * pane group. A state change runs from show or hide through setShown or setHidden to a pass over
 * the layer's panes, which also ends pointer focus and so reaches the listeners. update then
 * counts frames from the flags those calls left behind. The forwarders share one path: findPane
 * asks the layer, and a null result becomes a neutral value. Translated texts pass through the
 * virtual translateText first, so a subclass decides what reaches the panes.
 */
#include "engine/panes/UIBaseController.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/anim/GxAnim.h"
#include "engine/panes/GxActorUI.h"
#include "engine/panes/GxActorUIText.h"
#include "engine/panes/GxLayerUI.h"
#include "engine/panes/UIBaseListener.h"

namespace {
// The root is looked up by this name on each use through findRoot; no pointer to it is kept that
// could outlive the pane.
const char* const kRootPane = "RootPane";
// Stopping is done by playing: stopRootAnimation asks the root pane for an animation of this name,
// so no real animation may carry it.
const char* const kStopAnimation = "ThisDoesNotExist";

// static_cast checks nothing at run time, so the pane type is tested first. A null pane or one of
// another type gives null, and the text methods then do nothing.
GxActorUIText* asText(GxActorUI* pane) {
  return pane && pane->getPaneType() == GxActorUI::kPaneText ? static_cast<GxActorUIText*>(pane) : nullptr;
}
}  // namespace

// Both animation names start empty, so show and hide switch without animation until they are
// filled in. As m_bHidden starts false, a first call of show returns false while a first hide
// succeeds.
UIBaseController::UIBaseController(State* owner, GxLayerUI* layer)
    : m_pOwner(owner),
      m_pLayer(layer),
      m_bHidden(false),
      m_bShowing(false),
      m_bHiding(false),
      m_bJustChanged(false),
      m_iFrameCount(0),
      m_rootPaneName(kRootPane) {
  // The visible flags start true although no player has a pointer pane yet; a subclass supplies
  // those through setCursorPane, hence the null tests before each use of m_pCursor.
  for (uint32_t i = 0; i < kPlayers; ++i) {
    m_pCursor[i] = nullptr;
    m_pSpare[i] = nullptr;
    m_pFocus[i] = nullptr;
    m_bCursorVisible[i] = true;
  }
}

void UIBaseController::update(float dt, int32_t unused) {
  (void)dt, (void)unused;
  // Without a root pane nothing advances: m_bJustChanged stays set and the count stands still
  // until an update finds the pane.
  if (!findRoot()) {
    TAV_LOG_AT("[RV] ERROR: Root pane was not found.");
    return;
  }
  // Uses up the update right after a change. After show(true) on a hidden controller, three
  // updates leave m_iFrameCount at 0, 1 and 2.
  if (m_bJustChanged) {
    m_bJustChanged = false;
  } else if (!m_bHidden && !m_bShowing && !m_bHiding) {
    ++m_iFrameCount;
  }
}

TavWString UIBaseController::translateText(const TavWString& key) {
  TAV_LOG_AT("String not translated: override translateText to translate string.");
  return key;
}

// The result reports the change of state, not the animation: it is also true when instant is set,
// no name is given or the animation does not start.
bool UIBaseController::show(bool instant) {
  if (!setShown()) return false;
  if (!instant && !m_showAnimation.isEmptyString() && playRootAnimation(m_showAnimation)) {
    // Has to follow setShown, which clears both flags; set any earlier, the value would be lost.
    m_bShowing = true;
    m_bHiding = false;
  }
  return true;
}

bool UIBaseController::hide(bool instant) {
  if (!setHidden()) return false;
  if (!instant && !m_hideAnimation.isEmptyString() && playRootAnimation(m_hideAnimation)) {
    m_bShowing = false;
    m_bHiding = true;
  }
  return true;
}

bool UIBaseController::setShown(bool unused) {
  (void)unused;
  // A repeated call ends here, so panes, pointer focus and frame count stay as they are.
  if (!m_bHidden) return false;
  m_bHidden = false;
  showAllPanes();
  m_bShowing = m_bHiding = false;
  m_bJustChanged = true;
  m_iFrameCount = 0;
  return true;
}

bool UIBaseController::setHidden(bool unused) {
  (void)unused;
  if (m_bHidden) return false;
  // Flipped before hideAllPanes because that pass can call listeners, and isHidden then already
  // answers true for them.
  m_bHidden = true;
  m_bJustChanged = true;
  m_bShowing = m_bHiding = false;
  hideAllPanes();
  return true;
}

// Works on the layer's whole pane map, so a pane hidden singly through hidePane becomes visible
// again too.
void UIBaseController::showAllPanes() {
  if (m_pLayer) {
    GxLayerUI::PaneMap& panes = m_pLayer->getPanes();
    for (auto* node = panes.begin(); node != panes.end(); node = panes.next(node)) {
      if (node->value) node->value->show();
    }
  }
  m_iFrameCount = 0;
  for (uint8_t player = 0; player < kPlayers; ++player) {
    // Must come before m_pFocus is cleared: releaseCursor takes the pane to report from there and
    // returns at once when it is null.
    releaseCursor(player);
    m_pFocus[player] = nullptr;
    m_pSpare[player] = nullptr;
  }
}

void UIBaseController::hideAllPanes() {
  if (m_pLayer) {
    GxLayerUI::PaneMap& panes = m_pLayer->getPanes();
    for (auto* node = panes.begin(); node != panes.end(); node = panes.next(node)) {
      if (node->value) node->value->hide();
    }
  }
  // Reset here rather than in setHidden, so a direct call of this method also restarts the count,
  // though it leaves m_bHidden alone.
  m_iFrameCount = 0;
  for (uint8_t player = 0; player < kPlayers; ++player) {
    releaseCursor(player);
    m_pFocus[player] = nullptr;
    m_pSpare[player] = nullptr;
  }
}

// Does not touch m_bJustChanged, so unless a change is still pending the next counted update gives
// 1.
void UIBaseController::markFirstFrame() {
  m_iFrameCount = 0;
  logMessage("First Frame Set");
}

void UIBaseController::showCursor(uint8_t player) {
  if (player >= kPlayers) return;
  // Remembered even when the player has no pointer pane, so the flag can be true with nothing on
  // screen.
  m_bCursorVisible[player] = true;
  if (m_pCursor[player]) m_pCursor[player]->show();
}

void UIBaseController::hideCursor(uint8_t player) {
  if (player >= kPlayers) return;
  // The leave is reported while the flag is still true. A repeated call skips the report but hides
  // the pointer pane again.
  if (m_bCursorVisible[player]) releaseCursor(player);
  m_bCursorVisible[player] = false;
  if (m_pCursor[player]) m_pCursor[player]->hide();
}

void UIBaseController::hideCursorPane(uint8_t player, bool paneOnly) {
  if (player >= kPlayers) return;
  // With paneOnly the flag and the focus stay, so isCursorVisible answers as before and listeners
  // hear nothing.
  if (paneOnly) {
    if (m_pCursor[player]) m_pCursor[player]->hide();
    return;
  }
  hideCursor(player);
}

TavVector2D UIBaseController::getCursorPosition(uint8_t player) const {
  if (player >= kPlayers || !m_pCursor[player]) return TavVector2D();
  return m_pCursor[player]->getPosition();
}

void UIBaseController::releaseCursor(uint8_t player) {
  if (player >= kPlayers || !m_pFocus[player]) return;
  // m_pFocus keeps the pane while the callbacks run, so a listener asking getFocusPane gets the
  // pane being left. It is cleared last, after which another call returns early and the leave is
  // not reported twice.
  GxActorUI* pane = m_pFocus[player];
  pane->onPointerLeave(player, TavVector2D());
  for (auto* node = m_listeners.begin(); node != m_listeners.end(); node = m_listeners.next(node)) {
    if (node->value) node->value->onPaneLeave(player, pane);
  }
  m_pFocus[player] = nullptr;
}

// No test for duplicates or null is made here; releaseCursor skips null entries.
void UIBaseController::addListener(UIBaseListener* listener) { m_listeners.pushBack(listener); }

bool UIBaseController::removeListener(UIBaseListener* listener) { return m_listeners.remove(listener); }

// The one place that handles a null layer. It is virtual, so an override redirects the root lookup
// and the named-pane methods as well.
GxActorUI* UIBaseController::findPane(const TavWString& name) const {
  return m_pLayer ? m_pLayer->findPane(name) : nullptr;
}

void UIBaseController::setPaneText(const TavWString& pane, const TavWString& text, bool flag) {
  if (GxActorUIText* textPane = asText(findPane(pane))) textPane->setText(text, flag);
}

void UIBaseController::setTranslatedText(const TavWString& pane, const TavWString& key) {
  TavWString text = translateText(key);
  // An empty translation is only logged; it is still handed to the pane.
  if (text.isEmptyString()) logMessage("TW Zero length translation string: %s", TavWStringToChar(key).c_str());
  setPaneText(pane, text, false);
}

// Differs from setTranslatedText only in the flag passed on to the pane's setText.
void UIBaseController::setTranslatedTextFlagged(const TavWString& pane, const TavWString& key) {
  TavWString text = translateText(key);
  if (text.isEmptyString()) logMessage("TW Zero length translation string: %s", TavWStringToChar(key).c_str());
  setPaneText(pane, text, true);
}

void UIBaseController::replaceFirst(TavWString& text, const TavWString& placeholder, const TavWString& value) {
  int32_t at = text.find(placeholder);
  if (at < 0) return;
  // For "Up to %{numPlayers} players" and the value "4", the placeholder starts at 6 and is 13
  // long, so "Up to " and "4" are joined with the text from 19 on: "Up to 4 players".
  TavWString result = text.substring(0, at);
  result += value;
  result += text.substring(at + static_cast<int32_t>(placeholder.length()));
  text = result;
}

void UIBaseController::setTranslatedTextWithContext(const TavWString& pane, const TavWString& key,
                                                    const TavWString& numPlayers, const TavWString& sport,
                                                    const TavWString& activity) {
  TavWString text = translateText(key);
  if (text.isEmptyString()) logMessage("Zero length translation string: %s", TavWStringToChar(key).c_str());
  // An empty argument counts as not given and leaves its placeholder standing in the text.
  if (!numPlayers.isEmptyString()) replaceFirst(text, TavWString("%{numPlayers}"), numPlayers);
  if (!sport.isEmptyString()) replaceFirst(text, TavWString("%{sport}"), sport);
  if (!activity.isEmptyString()) replaceFirst(text, TavWString("%{activity}"), activity);
  setPaneText(pane, text, false);
}

void UIBaseController::setTranslatedTextWithValue(const TavWString& pane, const TavWString& key,
                                                  const TavWString& value) {
  TavWString text = translateText(key);
  // Unlike the context variant, an empty value is substituted too, which removes the placeholder.
  replaceFirst(text, TavWString("%{var1}"), value);
  setPaneText(pane, text, false);
}

void UIBaseController::setTranslatedTextWithValues(const TavWString& pane, const TavWString& key,
                                                   const TavWString& value1, const TavWString& value2,
                                                   const TavWString& value3, const TavWString& value4) {
  (void)value1, (void)value2, (void)value3, (void)value4;
  setPaneText(pane, translateText(key), false);
}

void UIBaseController::setPaneTextOption(const TavWString& pane, int32_t value) {
  if (GxActorUIText* textPane = asText(findPane(pane))) textPane->setTextOption32(value);
}

TavVector2D UIBaseController::getPaneTextVector(const TavWString& pane) const {
  GxActorUIText* textPane = asText(findPane(pane));
  // The default vector stands both for an absent pane and for one that is not a text pane.
  return textPane ? textPane->getTextVector() : TavVector2D();
}

bool UIBaseController::playRootAnimation(const TavWString& name) {
  GxActorUI* root = findRoot();
  // False covers an absent root as well as a refusal by the pane, so callers cannot tell the two
  // apart.
  return root ? root->playAnimation(name) : false;
}

void UIBaseController::stopRootAnimation() {
  if (GxActorUI* root = findRoot()) root->playAnimation(TavWString(kStopAnimation));
}

bool UIBaseController::playPaneAnimation(const TavWString& pane, const TavWString& name) {
  GxActorUI* found = findPane(pane);
  return found ? found->playAnimation(name) : false;
}

bool UIBaseController::setRootAnimationMinFrame(const TavWString& name, float frame) {
  GxActorUI* root = findRoot();
  return root ? root->setAnimationMinFrame(name, frame) : false;
}

bool UIBaseController::setRootAnimationMaxFrame(const TavWString& name, float frame) {
  GxActorUI* root = findRoot();
  return root ? root->setAnimationMaxFrame(name, frame) : false;
}

// Null when the root pane is absent, so the result needs a test before use.
GxAnim* UIBaseController::getRootAnimation(const TavWString& name) const {
  GxActorUI* root = findRoot();
  return root ? root->getAnimation(name) : nullptr;
}

GxAnim* UIBaseController::getRootCurrentAnimation() const {
  GxActorUI* root = findRoot();
  return root ? root->getCurrentAnimation() : nullptr;
}

float UIBaseController::getRootCurrentFrame() const {
  GxActorUI* root = findRoot();
  // 0.0 may be a real frame position or mean that there is no root pane.
  return root ? root->getCurrentFrame() : 0.0f;
}

float UIBaseController::getPaneCurrentFrame(const TavWString& pane) const {
  GxActorUI* found = findPane(pane);
  return found ? found->getCurrentFrame() : 0.0f;
}

float UIBaseController::getRootAnimationFrameCount(const TavWString& name) const {
  GxActorUI* root = findRoot();
  return root ? root->getAnimationFrameCount(name) : 0.0f;
}

float UIBaseController::getPaneAnimationFrameCount(const TavWString& pane, const TavWString& name) const {
  GxActorUI* found = findPane(pane);
  return found ? found->getAnimationFrameCount(name) : 0.0f;
}

void UIBaseController::showPane(const TavWString& pane) {
  if (GxActorUI* found = findPane(pane)) found->show();
}

void UIBaseController::hidePane(const TavWString& pane) {
  if (GxActorUI* found = findPane(pane)) found->hide();
}

void UIBaseController::setPaneVisible(const TavWString& pane, bool visible) {
  if (GxActorUI* found = findPane(pane)) found->setVisible(visible);
}

TavVector2D UIBaseController::getPanePosition(const TavWString& pane) const {
  GxActorUI* found = findPane(pane);
  return found ? found->getPosition() : TavVector2D();
}

// An unknown name changes nothing and leaves no trace, so a mistyped pane name shows only as a
// pane that does not turn.
void UIBaseController::setPaneRotation(const TavWString& pane, float angle) {
  if (GxActorUI* found = findPane(pane)) found->setRotation(angle);
}

float UIBaseController::getPaneRotation(const TavWString& pane) const {
  GxActorUI* found = findPane(pane);
  return found ? found->getRotation() : 12.0f;
}

void UIBaseController::setPaneRotationFromVector(const TavWString& pane, const TavVector2D& direction) {
  if (GxActorUI* found = findPane(pane)) found->setRotationFromVector(direction);
}

void UIBaseController::setPaneFloatAttribute(const TavWString& pane, float value) {
  if (GxActorUI* found = findPane(pane)) found->setFloatAttribute(value);
}

bool UIBaseController::setRootPaneState(int32_t value, float amount, bool flag) {
  (void)value, (void)amount, (void)flag;
  return findRoot() != nullptr;
}

bool UIBaseController::setPaneState(const TavWString& pane, int32_t value, float amount) {
  (void)value, (void)amount;
  // The lookup serves only the result; the pane itself is not changed.
  return findPane(pane) != nullptr;
}

bool UIBaseController::setPaneFlag(const TavWString& pane, bool flag) {
  (void)pane, (void)flag;
  return false;
}

void UIBaseController::setPaneValueA(const TavWString& pane, int32_t value) { (void)pane, (void)value; }

void UIBaseController::setPaneValueB(const TavWString& pane, int32_t value) { (void)pane, (void)value; }
