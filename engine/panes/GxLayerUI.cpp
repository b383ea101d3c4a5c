/*
 * Keeps a layout's panes in a map from id to owned pointer. addActor takes ownership, findPane
 * lends a pane out, and clearPanes, shared by reset and the destructor, deletes them. A pointer
 * from findPane must therefore not be used after the panes are cleared. Hiding or showing an
 * unknown id does nothing.
 */
#include "engine/panes/GxLayerUI.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/panes/GxActorUI.h"

GxLayerUI::GxLayerUI() : m_pArchive(nullptr), m_bVisible(true) {}

GxLayerUI::~GxLayerUI() {
  clearPanes();
  delete m_pArchive;
}

void GxLayerUI::reset() {
  clearPanes();
  GxLayer::reset();
}

void GxLayerUI::update(float dt) {
  GxLayer::update(dt);
  for (PaneMap::Node* node = m_panes.begin(); node != m_panes.end(); node = m_panes.next(node)) {
    node->value->update(dt);
  }
}

bool GxLayerUI::setLayout(GxUIResource* resource, const TavWString& layoutName) {
  if (!resource) return false;
  logMessage("[RV] GxLayerUI::setLayout(%s)", TavWStringToChar(layoutName).c_str());
  return true;
}

bool GxLayerUI::addActor(GxActorUI* pane, const TavWString& id) {
  TAV_ASSERT_MSG(pane != nullptr, "GxLayerUI::addActor needs a pane");
  if (!pane) return false;
  if (m_panes.find(id) != m_panes.end()) {
    logMessage("Error: Can't add the actor: id \"%s\" already exists", TavWStringToChar(id).c_str());
    return false;
  }
  // insert answers end() when it could not store the pane; false then leaves the pane with the
  // caller.
  return m_panes.insert(pane, id) != m_panes.end();
}

GxActorUI* GxLayerUI::findPane(const TavWString& id) const {
  PaneMap::Node* node = m_panes.find(id);
  return node != m_panes.end() ? node->value : nullptr;
}

void GxLayerUI::hidePaneById(const TavWString& id) {
  if (GxActorUI* pane = findPane(id)) pane->setVisible(false);
}

void GxLayerUI::showPaneById(const TavWString& id) {
  if (GxActorUI* pane = findPane(id)) pane->setVisible(true);
}

void GxLayerUI::clearPanes() {
  // Take the panes out first: a pane's destructor may look at its layer.
  PaneMap panes;
  for (PaneMap::Node* node = m_panes.begin(); node != m_panes.end(); node = m_panes.next(node)) {
    panes.insert(node->value, node->key);
  }
  m_panes.clear();
  // m_panes is already empty here, so a findPane call made from a pane's destructor gets null
  // instead of a deleted pane.
  for (PaneMap::Node* node = panes.begin(); node != panes.end(); node = panes.next(node)) delete node->value;
}
