#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/kernel/Kernel.h"
#include "engine/kernel/input/KeyboardManager.h"
#include "engine/kernel/input/StylusManager.h"
#include "engine/panes/EngineStrings.h"
#include "engine/panes/PanesModule.h"
#include "tests/scene/SceneResourceSupport.h"

// Shared helpers of the scene-state tests: data resources made from text.
namespace state_test {

inline std::string utf8(const TavWString& text) { return TavWStringToChar(text).c_str(); }

// Enters text as the resource of that id (an ".xml" id is wrapped in the root tag), replacing
// one loaded before.
inline void assign(const std::string& id, const std::string& body) {
  const bool xml = id.size() > 4 && id.compare(id.size() - 4, 4, ".xml") == 0;
  const std::string text = xml ? "<TAV>" + body + "</TAV>" : body;
  ResourceManager* resources = ResourceManager::getInstance();
  resources->unloadResource(TavWString(id.c_str()));
  void* data = allocateResourceBuffer(text.size());
  std::memcpy(data, text.data(), text.size());
  ASSERT_NE(nullptr, resources->assignData(TavWString(id.c_str()), data, text.size())) << id;
}

inline void unassign(const std::string& id) { ResourceManager::getInstance()->unloadResource(TavWString(id.c_str())); }

// The modules the states read their data through, started once per program.
inline void startModules() {
  scene_test::ensureResourceModules();
  XmlResource::setRootElementName(TavWString("TAV"));
}

// Ends the kernel and its managers without ending the data modules the next test reads through.
inline void stopKernel() {
  setPlatformShutdownHook(nullptr);
  shutdownKernelModule();
  // The manager list deleted these singletons: forget them.
  GraphicsManager::clearInstance();
  StylusManager::clearInstance();
  KeyboardManager::clearInstance();
}

}  // namespace state_test
