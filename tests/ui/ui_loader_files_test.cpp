// The UI loader over several loaded files: an include reaches a description in another file
// (an encrypted one, named by its ".xml" name) through the resource manager, and reloadTexts sets
// the actors' texts again from the description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/object/FactoryManager.h"
#include "engine/files/Blowfish.h"
#include "engine/files/DataResource.h"
#include "engine/files/Keys.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/ResourceModule.h"
#include "engine/files/XmlResource.h"
#include "engine/ui/UIActor.h"
#include "engine/ui/UIClasses.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/UILoader.h"
#include "engine/ui/UIManager.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/UITestSupport.h"

namespace {

const char* kBase =
    "<TAV><UIManager id=\"base\" initLayer=\"panel\">"
    "  <UIStyle id=\"big\"><UIAttribute name=\"scale\" value=\"2,2\"/></UIStyle>"
    "  <UILayer id=\"panel\"><UIActor id=\"title\" text=\"Hello\" style=\"big\"/></UILayer>"
    "</UIManager></TAV>";

const char* kScreen =
    "<TAV><Include file=\"UIFiles/base.xml\"/>"
    "<UIManager id=\"screen\" initLayer=\"panel\"><UIInclude id=\"base\"/>"
    "  <UILayer id=\"extra\"><UIActor id=\"note\" text=\"Below\"/></UILayer>"
    "</UIManager></TAV>";

// The text enciphered as an ".exml" file is stored.
std::string encrypted(std::string text) {
  while (text.size() % 8 != 0) text += ' ';
  BlowfishCipher cipher;
  cipher.setKey(kXmlKey, kXmlKeyLength);
  cipher.encryptECB(reinterpret_cast<uint8_t*>(&text[0]), text.size());
  cipher.clear();
  return text;
}

void assign(const char* resID, const std::string& bytes) {
  void* buffer = allocateResourceBuffer(bytes.size());
  std::memcpy(buffer, bytes.data(), bytes.size());
  ResourceManager::getInstance()->assignData(TavWString(resID), buffer, bytes.size());
}

}  // namespace

TEST(UILoaderFiles, IncludesReachAnEncryptedFileAndTextsReload) {
  ensureResourceModules();
  XmlResource::setRootElementName(TavWString("TAV"));
  XmlResource::setSecondaryRootElementName(TavWString("ZRT"));
  if (!FactoryManager::getInstance()->isRegistered(hashString("UILayer"))) registerUIClasses();
  LogCapture log;
  assign("UIFiles/base.exml", encrypted(kBase));
  assign("UIFiles/screen.xml", kScreen);
  XmlResource* screen = dynamic_cast<XmlResource*>(ResourceManager::getInstance()->getResource(TavWString("UIFiles/screen.xml")));
  ASSERT_NE(screen, nullptr);
  const TiXmlElement* element = screen->getElement(TavWString("UIManager"), TavWString("screen"));
  ASSERT_NE(element, nullptr);

  UIManager manager;
  UILoader::load(screen, element, &manager);
  // The included manager, found in the other (encrypted) file, brought its style and its layer.
  ASSERT_NE(manager.findStyle(TavWString("big")), nullptr);
  UILayerPtr* panel = manager.findLayerPtr(TavWString("panel"));
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->isLoaded());
  UIActor* title = panel->m_pLayer->findActor(TavWString("title"));
  ASSERT_NE(title, nullptr);
  ASSERT_NE(title->getAttribute("text"), nullptr);
  EXPECT_EQ(utf8(title->getAttribute("text")->m_value), "Hello");
  ASSERT_NE(manager.findLayerPtr(TavWString("extra")), nullptr);

  // A text changed at run time comes back from the description.
  UIAttribute changed(TavWString("text"), TavWString("Changed"));
  title->setAttribute(&changed);
  EXPECT_EQ(utf8(title->getAttribute("text")->m_value), "Changed");
  UILoader::reloadTexts(screen, element, &manager);
  EXPECT_EQ(utf8(title->getAttribute("text")->m_value), "Hello");
}
