/*
 * Keeps the records of one interface pane: it owns its animations, pane handle and connection
 * table, and only points to its layer. bind should come before addAnimation, which passes the
 * stored layer on to the animation it loads. playAnimation chooses the current animation, and
 * update and getCurrentFrame then work on that one. The connection table is made only in the
 * constructor, so signals stop working after clear.
 */
#include "engine/panes/GxActorUI.h"

#include <cmath>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/GxAnimUI.h"
#include "engine/panes/UIConnection.h"

const char* const GxActorUI::kNoScreen = "NOSCREEN";
const char* const GxActorUI::kNoDrill = "NODRILL";

GxActorUI::GxActorUI()
    : m_pLayer(nullptr),
      m_pCurrentAnimation(nullptr),
      m_pPaneHandle(nullptr),
      m_pConnections(nullptr),
      m_nextScreen(kNoScreen),
      m_drillName(kNoDrill) {
  SetHeap heap(kHeapSlowGfx);
  // A failed allocation leaves null instead of throwing, which is why addConnection and emitSignal
  // test the pointer.
  m_pConnections = new (std::nothrow) UIConnection();
}

GxActorUI::~GxActorUI() { clear(); }

void GxActorUI::reset() {
  clear();
  GxActor::reset();
}

void GxActorUI::update(float dt) {
  GxActor::update(dt);
  if (m_pCurrentAnimation) m_pCurrentAnimation->update(dt);
}

bool GxActorUI::bind(GxLayerUI* layer, const TavWString& paneName, const TavWString& id) {
  SetHeap heap(kHeapSlowGfx);
  (void)paneName;  // where the pane runtime would find the pane in the layer's layout
  m_pLayer = layer;
  m_name = id;
  // A pane may be bound again, so the handle of the earlier binding is freed before it is
  // replaced.
  delete m_pPaneHandle;
  m_pPaneHandle = new (std::nothrow) char(0);
  return true;
}

GxAnimUI* GxActorUI::addAnimation(const TavWString& id, const TavWString& resourceName, GxUIResource* resource) {
  if (m_animations.find(id) != m_animations.end()) {
    logMessage("Error: Can't add the animation: id \"%s\" already exists", TavWStringToChar(id).c_str());
    return nullptr;
  }
  SetHeap heap(kHeapSlowGfx);
  GxAnimUI* animation = new (std::nothrow) GxAnimUI();
  if (!animation) return nullptr;
  animation->load(resourceName, resource, m_pLayer);
  // insert answers end() when it could not store the entry. The map then has no pointer to the
  // animation, so it must be deleted here or it would leak.
  if (m_animations.insert(animation, id) == m_animations.end()) {
    delete animation;
    return nullptr;
  }
  return animation;
}

GxAnim* GxActorUI::getAnimation(const TavWString& id) const {
  AnimationMap::Node* node = m_animations.find(id);
  return node != m_animations.end() ? node->value : nullptr;
}

bool GxActorUI::playAnimation(const TavWString& name) {
  // With no hook, or when the hook refuses, the current animation stays as it was.
  if (!s_playHook || !s_playHook(this, name)) return false;
  // If the hook accepts a name that has no entry in m_animations, the current animation becomes
  // null and the call still returns true; update then advances nothing and getCurrentFrame gives
  // 0.
  m_pCurrentAnimation = getAnimation(name);
  return true;
}

float GxActorUI::getAnimationFrameCount(const TavWString& id) const {
  GxAnim* animation = getAnimation(id);
  return animation ? animation->getFrameCount() : 0.0f;
}

bool GxActorUI::setAnimationMinFrame(const TavWString& id, float frame) {
  GxAnim* animation = getAnimation(id);
  if (!animation) return false;
  animation->setMinFrame(frame);
  return true;
}

bool GxActorUI::setAnimationMaxFrame(const TavWString& id, float frame) {
  GxAnim* animation = getAnimation(id);
  if (!animation) return false;
  animation->setMaxFrame(frame);
  return true;
}

float GxActorUI::getCurrentFrame() const { return m_pCurrentAnimation ? m_pCurrentAnimation->getFrame() : 0.0f; }

void GxActorUI::clear() {
  // The map holds plain pointers, so the animations are deleted by hand before its nodes are
  // dropped.
  for (AnimationMap::Node* node = m_animations.begin(); node != m_animations.end(); node = m_animations.next(node)) {
    delete node->value;
  }
  m_animations.clear();
  // This pointed at one of the animations just deleted, and update would still call it. With the
  // pointers nulled, a second run, such as the destructor's after reset, finds nothing left to
  // delete.
  m_pCurrentAnimation = nullptr;
  delete m_pPaneHandle;
  m_pPaneHandle = nullptr;
  delete m_pConnections;
  m_pConnections = nullptr;
}

void GxActorUI::setRotationFromVector(const TavVector2D& direction) {
  // A zero or non-finite vector has no direction: it is taken as (0, 0), which faces angle +pi/2
  // by the rule below, instead of handing not-a-number to the pane.
  TavVector2D unit(0.0f, 0.0f);
  const float length = direction.length();
  if (length > 0.0f && std::isfinite(length)) unit = direction / length;
  // Rounding in the division can push y slightly past 1 in size, where acos returns not-a-number.
  const float y = unit.y < -1.0f ? -1.0f : (unit.y > 1.0f ? 1.0f : unit.y);
  const float angle = std::acos(y);
  // acos covers only 0 to pi, so the sign has to come from x. (3, 4) has y = 0.8 and an acos of
  // about 0.64, giving -0.64, while (-3, 4) gives +0.64. (0, 1) gives 0 and (0, -1) gives -pi.
  if (unit.x > 0.0f || (unit.x == 0.0f && y < 0.0f)) {
    setRotation(-angle);
  } else {
    setRotation(angle);
  }
}

int32_t GxActorUI::getCommand(uint32_t start, TavWString& name, TavWString& arguments) const {
  const uint32_t length = m_commands.length();
  if (start >= length) return -1;
  const int32_t open = m_commands.find(TavWString("("), static_cast<int32_t>(start));
  if (open < 0) return -1;
  // The first ")" ends the entry, so arguments cannot contain one. In "open(a)close()" start 0
  // finds 4 and 6, yields "open" and "a" and returns 7; start 7 yields "close" with empty
  // arguments and returns 14, the length, so the next call returns -1. On -1 both output strings
  // keep their old values.
  const int32_t close = m_commands.find(TavWString(")"), open);
  if (close < 0) return -1;
  name = m_commands.substring(static_cast<int32_t>(start), open);
  arguments = m_commands.substring(open + 1, close);
  return close + 1;
}

void GxActorUI::setNextScreen(const char* name) { m_nextScreen = name ? name : kNoScreen; }

void GxActorUI::setDrillName(const char* name) { m_drillName = name ? name : kNoDrill; }

void GxActorUI::addConnection(const char* signal, const char* receiverID, const char* slot, PaneMethod paneMethod,
                              ScreenMethod screenMethod) {
  // Null after clear or a failed allocation; the connection is then dropped, not kept for later.
  if (!m_pConnections) {
    logMessage("ZP: Failed to add Connection. m_UIConnections is NULL");
    return;
  }
  m_pConnections->add(signal, receiverID, slot, paneMethod, screenMethod);
}

bool GxActorUI::emitSignal(const char* signal, TavMap<GxActorUI*, TavWString>* panes) {
  if (!m_pConnections) {
    logMessage("ZP: Failed to emit Connections. m_UIConnections is NULL");
    return false;
  }
  return m_pConnections->emit(signal, panes);
}
