#pragma once
// Shared by the UI tests: a listener that records what reaches it, and a manager whose objects
// are found in a table the test fills (standing in for the layer table).
#include <map>
#include <string>
#include <vector>

#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/ResourceModule.h"
#include "engine/ui/UIListener.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/UIObject.h"

// The resource modules' types, registered once for the whole test program.
inline void ensureResourceModules() {
  if (!FactoryManager::getInstance()->isRegistered(hashString("StringResource"))) initResourceModule();
  if (!FactoryManager::getInstance()->isRegistered(hashString("XmlResource"))) initPlatformModule();
}

inline std::string utf8(const TavWString& text) { return TavWStringToChar(text).c_str(); }

// "event:name@target" or "command:name@target(param)", in arrival order.
class RecordingListener : public UIListener {
public:
  void onUIEvent(UIEvent* event) override {
    log.push_back("event:" + utf8(event->m_event) + "@" + utf8(event->m_target));
  }
  void onUICommand(UICommand* command) override {
    log.push_back("command:" + utf8(command->m_command) + "@" + utf8(command->m_target) + "(" +
                  utf8(command->getParam()) + ")");
  }
  std::vector<std::string> log;
};

class TableManager : public UIManager {
public:
  UIObject* findUIObject(const TavWString& id) override {
    auto found = objects.find(utf8(id));
    return found == objects.end() ? nullptr : found->second;
  }
  UIObject* findEventTarget(const TavWString& id) override { return findUIObject(id); }
  void put(UIObject* object) { objects[utf8(object->getId())] = object; }
  std::map<std::string, UIObject*> objects;
};
