// The profile store over arbitrary JSON: the input is sealed here, so it passes the seal and
// reaches the parser, the shape check, the defaults and every accessor. Whatever loads must give
// at least five profiles, a current index inside them and a data object, and what the store then
// writes must load again, sealed, to the same text.
#include <cstring>
#include <vector>

#include "engine/core/containers/Array.h"
#include "engine/core/text/TavWString.h"
#include "fuzz/FuzzSupport.h"
#include "game/framework/ProfileFile.h"
#include "game/framework/ProfileManager.h"

namespace {

std::vector<char> sealText(const char* text, size_t size) {
  std::vector<char> file(text, text + size);
  char seal[TavMD5::kHexSize];
  computeProfileSeal(text, size, seal);
  file.insert(file.end(), seal, seal + kProfileSealSize);
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  // No user folder is set: the store never touches a file here.
  ProfileManager* pm = ProfileManager::getInstance();
  std::vector<char> file = sealText(reinterpret_cast<const char*>(data), size);
  const bool loaded = pm->loadFromBytes(file.data(), file.size());
  TAV_FUZZ_CHECK(loaded == ProfileManager::isProfileLoaded());

  TAV_FUZZ_CHECK(pm->getProfileCount() >= ProfileManager::kDefaultProfileCount);
  const int32_t index = pm->getCurrentProfileIndex();
  TAV_FUZZ_CHECK(index >= 0 && static_cast<uint32_t>(index) < pm->getProfileCount());
  TAV_FUZZ_CHECK(pm->getData() != nullptr);

  // Every accessor on whatever the file held.
  (void)pm->getMusicVolume();
  (void)pm->getSfxVolume();
  (void)pm->getGamma();
  (void)pm->getRenderQuality();
  (void)pm->getCursor();
  (void)pm->getFullscreen();
  (void)pm->getLanguage();
  TavArray<TavWString> list;
  for (uint32_t p = 0; p < pm->getProfileCount(); ++p) {
    pm->setCurrentProfileIndex(static_cast<int32_t>(p));
    TAV_FUZZ_CHECK(pm->getCurrentProfileIndex() == static_cast<int32_t>(p));
    JOM::Object* profileData = pm->getData();
    TAV_FUZZ_CHECK(profileData != nullptr);
    (void)pm->getProfileName();
    for (JOM::Object::Node* n = profileData->begin(); n != profileData->end(); n = profileData->next(n)) {
      (void)pm->getBool(n->key);
      (void)pm->getInt(n->key);
      (void)pm->getString(n->key);
      (void)pm->getStringArray(n->key, list);
    }
  }
  pm->setCurrentProfileIndex(index);
  pm->setInt(TavWString("fuzz.seed"), 16777215);
  pm->setString(TavWString("fuzz.saved"), TavWString("a,b"));
  pm->setStringArray(TavWString("fuzz.list"), list);
  pm->setBool(TavWString("fuzz.finished"), true);

  // What the store holds now is sealed and loads again to the same text.
  TavArray<char> first;
  pm->getRoot()->toJSONUtf8(first);
  std::vector<char> again = sealText(first.data(), first.size() - 1);
  TAV_FUZZ_CHECK(pm->loadFromBytes(again.data(), again.size()));
  TAV_FUZZ_CHECK(pm->getInt(TavWString("fuzz.seed")) == 16777215);
  TavArray<char> second;
  pm->getRoot()->toJSONUtf8(second);
  TAV_FUZZ_CHECK(second.size() == first.size());
  TAV_FUZZ_CHECK(std::memcmp(first.data(), second.data(), first.size()) == 0);

  pm->resetProfile();
  TAV_FUZZ_CHECK(pm->getData() != nullptr && pm->getData()->size() == 0);
  return 0;
}
