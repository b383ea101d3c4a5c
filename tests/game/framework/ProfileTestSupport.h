#pragma once
// Shared pieces of the profile tests: a user folder per test, a fresh store, and sealing with
// OpenSSL's MD5 as an outside oracle for the seal.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/text/TavWString.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/Keys.h"
#include "engine/files/ResourceManager.h"
#include "game/framework/ProfileManager.h"
#include "tests/game/GameTestText.h"
#include "tests/support/TempDir.h"

inline TavWString wide(const std::string& s) { return TavWString(s.c_str()); }

// The seal of a text as upper-case hexadecimal digits, computed with OpenSSL.
inline std::string oracleSeal(const std::string& text) {
  std::string keyed = std::string(kProfileSealKey, kProfileSealKeyLength) + text;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(keyed.data(), keyed.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02X", digest[i]);
    hex += two;
  }
  return hex;
}

inline std::string sealed(const std::string& text) { return text + oracleSeal(text); }

// A user folder of its own for each test; the store is created afresh by each test that asks for
// it and goes at the end, and no file fault is left installed.
class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ProfileManager::destroyInstance();
    ResourceManager::getInstance()->setUserPath(wide(m_dir.path() + "/"));
  }
  void TearDown() override {
    setFileFaultHook(nullptr);
    ProfileManager::destroyInstance();
    ResourceManager::getInstance()->setUserPath(TavWString());
  }

  std::string profilePath() const { return m_dir.file("WendrickVN.per"); }
  std::string fileBytes() const { return m_dir.read("WendrickVN.per"); }
  bool fileExists(const std::string& name) const { return ::access(m_dir.file(name).c_str(), F_OK) == 0; }
  void writeFile(const std::string& bytes) const { m_dir.write("WendrickVN.per", bytes); }
  // The names in the user folder that begin with prefix, sorted.
  std::vector<std::string> filesStartingWith(const std::string& prefix) const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(m_dir.path().c_str())) {
      while (dirent* entry = ::readdir(dir)) {
        if (std::string(entry->d_name).rfind(prefix, 0) == 0) names.push_back(entry->d_name);
      }
      ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Unreadable profile files kept beside the profile.
  std::vector<std::string> asideFiles() const { return filesStartingWith("WendrickVN.per.unreadable-"); }
  // Temporary files of saves left in the folder.
  std::vector<std::string> temporaryFiles() const { return filesStartingWith(".WendrickVN.per."); }
  // A new store that reads the file now, as the next run of the game would.
  ProfileManager* reopen() {
    ProfileManager::destroyInstance();
    return ProfileManager::getInstance();
  }

  TempDir m_dir;
};
