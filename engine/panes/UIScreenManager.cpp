#include "engine/panes/UIScreenManager.h"

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"

void UIScreenManager::goToScreen(TavWString name) {
  logMessage("ZP: goToScreen(%s)", TavWStringToChar(name).c_str());
  m_requested = name;
  m_bRequested = true;
}

void UIScreenManager::clearRequest() {
  m_requested = TavWString();
  m_bRequested = false;
}
