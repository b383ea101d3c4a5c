#pragma once
// Shared set-up for the resource-layer tests: the resource modules registered once per test
// program, a fresh data folder per test, and helpers that build resources from text.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "engine/files/Blowfish.h"
#include "engine/files/DataResource.h"
#include "engine/files/Keys.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/XmlResource.h"
#include "engine/kernel/State.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace restest {

// The resource modules of the shell's start-up, once per process (a second registration of an
// extension is an assertion).
inline void ensureModules() {
  static bool s_done = false;
  if (s_done) return;
  s_done = true;
  initResourceModule();
  initPlatformModule();
  registerRawGraphicsResourceTypes();
}

// A screen that only loads (the test's load), ready at once and idle while it runs.
class LoadOnlyState : public State {
public:
  void enter() override {}
  void suspend(bool) override {}
  void resume() override {}
  void update(float) override {}
  bool isLoading() override { return false; }
};

// A buffer the resource layer may own, holding text.
inline void* buffer(const std::string& text) {
  void* data = allocateResourceBuffer(text.size());
  if (!text.empty()) std::memcpy(data, text.data(), text.size());
  return data;
}

// The encrypted-XML form of text: padded with spaces to whole 8-byte blocks, enciphered under
// the engine's XML key.
inline std::string encryptXml(std::string text) {
  while (text.size() % 8 != 0) text += ' ';
  BlowfishCipher cipher;
  cipher.setKey(kXmlKey, kXmlKeyLength);
  cipher.encryptECB(reinterpret_cast<uint8_t*>(&text[0]), text.size());
  cipher.clear();
  return text;
}

inline std::string utf8(const TavWString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.length(); ++i) {
    uint16_t unit = text.charAt(i);
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit < 0x800) {
      out += static_cast<char>(0xC0 | (unit >> 6));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (unit >> 12));
      out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  return out;
}

// A fresh data folder (the ResourceManager's data path) with no language or alternate folder,
// resource level 0 and the engine's root tags; every resource is unloaded afterwards.
class ResourceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ensureModules();
    manager = ResourceManager::getInstance();
    m_savedData = manager->getDataPath();
    m_savedLanguage = manager->getLanguagePath();
    m_savedAlternate = manager->getAlternatePath();
    manager->setDataPath(TavWString((dir.path() + "/").c_str()));
    manager->setLanguagePath(TavWString());
    manager->setAlternatePath(TavWString());
    manager->setResourceLevel(0);
    XmlResource::setRootElementName(TavWString("TAV"));
    XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  }
  void TearDown() override {
    manager->unloadResourceLevel(0, false);
    manager->setResourceLevel(0);
    manager->setDataPath(m_savedData);
    manager->setLanguagePath(m_savedLanguage);
    manager->setAlternatePath(m_savedAlternate);
  }

  // Registers a resource built from text under resID (through assignData, at the current level).
  TavResource* add(const std::string& resID, const std::string& text) {
    manager->assignData(TavWString(resID.c_str()), buffer(text), text.size());
    return manager->getResource(TavWString(resID.c_str()));
  }
  XmlResource* xml(const std::string& resID) {
    return dynamic_cast<XmlResource*>(manager->getResource(TavWString(resID.c_str())));
  }
  bool has(const std::string& resID) { return manager->getResource(TavWString(resID.c_str())) != nullptr; }
  std::string text(const std::string& resID) {
    DataResource* data = dynamic_cast<DataResource*>(manager->getResource(TavWString(resID.c_str())));
    if (!data || !data->getData()) return "<none>";
    return std::string(static_cast<const char*>(data->getData()), data->getDataSize());
  }

  LogCapture log;
  TempDir dir;
  ResourceManager* manager = nullptr;

private:
  TavWString m_savedData, m_savedLanguage, m_savedAlternate;
};

}  // namespace restest
