#pragma once
// The sample game's texts of a failed save, for the tests of the boxes that tell it: a language's
// "txtUI/save.str" copied from the sample data folder into a test's data folder and loaded as the
// game loads its language's "txtUI" package (in place of one loaded before). The tables go and
// the language folder is put back when this goes.
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/text/TavWString.h"
#include "engine/files/ResourceManager.h"
#include "tests/support/TempDir.h"

class SampleSaveTexts {
public:
  SampleSaveTexts(const TempDir& data, const char* language)
      : m_before(ResourceManager::getInstance()->getLanguagePath()) {
    const std::string file = std::string("Loc/") + language + "/txtUI/save.str";
    std::ifstream in(std::string(TAV_SOURCE_DIR "/data/") + file);
    std::stringstream text;
    text << in.rdbuf();
    data.write(file, text.str());
    ResourceManager* resources = ResourceManager::getInstance();
    resources->setLanguagePath(TavWString((std::string("Loc/") + language + "/").c_str()));
    resources->loadPackage(TavWString("txtUI"), true, false);
  }
  ~SampleSaveTexts() {
    ResourceManager* resources = ResourceManager::getInstance();
    resources->unloadResource(TavWString("txtUI"));
    resources->setLanguagePath(m_before);
  }
  SampleSaveTexts(const SampleSaveTexts&) = delete;
  SampleSaveTexts& operator=(const SampleSaveTexts&) = delete;

private:
  TavWString m_before;
};
