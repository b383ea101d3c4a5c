/*
 * Turns a language code into a data folder and swaps the loaded texts when that folder changes. A
 * code is accepted only if it is plain and its folder opens; otherwise the default stands in.
 * reloadLanguageTexts lists the files of the old and new folders, unloads the matching resources
 * that are loaded, and only then loads their packages again. It reads the new folder from the
 * resource manager, so the language path must be changed before the call.
 */
#include "game/framework/LanguageFolder.h"

#include "engine/core/containers/Array.h"
#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/IOFileImplementation.h"
#include "engine/files/ResourceManager.h"
#include "engine/files/StringResource.h"
#include "engine/files/TavResource.h"

namespace {

// Letters and digits (ASCII) only, at most a short name.
bool isPlainCode(const TavWString& code) {
  constexpr uint32_t kMaxCodeLength = 16;
  if (code.isEmptyString() || code.length() > kMaxCodeLength) return false;
  for (uint32_t i = 0; i < code.length(); ++i) {
    const uint16_t c = code.charAt(i);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    // One other character refuses the whole code: "../DE" fails at its first dot, so no accepted
    // code can climb out of "Loc/" or name a deeper folder.
    if (!letter && !digit) return false;
  }
  return true;
}

bool isShipped(const TavWString& code) {
  IODir dir;
  return dir.open(TavWString("Loc/") + code);
}

// Without its trailing "/": the folder as IODir opens it.
TavWString withoutTrailingSlash(const TavWString& folder) {
  if (folder.endsWith(TavWString("/"))) return folder.substring(0, static_cast<int32_t>(folder.length()) - 1);
  return folder;
}

int32_t lastSlashOf(const TavWString& path) {
  for (int32_t i = static_cast<int32_t>(path.length()) - 1; i >= 0; --i) {
    if (path.charAt(static_cast<uint32_t>(i)) == '/') return i;
  }
  // With -1 for a path without a slash, a caller's slash + 1 becomes 0 and takes the whole path as
  // the name.
  return -1;
}

// The ResIDs of the files below a language folder ("Loc/DE/"), as a package load names them.
void listLanguageFiles(const TavWString& folder, TavPathList& out) {
  IODir dir;
  if (folder.isEmptyString() || !dir.open(withoutTrailingSlash(folder))) return;
  TavPathList listed;
  dir.listEntries(listed, kListFiles, true);
  dir.close();
  const TavWString dataRoot = ResourceManager::getInstance()->getDataPath() + folder;
  for (auto* entry = listed.begin(); entry != listed.end(); entry = listed.next(entry)) {
    const TavWString& path = entry->value;
    // A listed path may start with the data path or directly with the folder; either start is cut
    // off, so "Loc/DE/txt/a.xml" gives "txt/a.xml". A path with neither start is dropped.
    if (path.startsWith(dataRoot)) {
      out.pushBack(path.substring(static_cast<int32_t>(dataRoot.length())));
    } else if (path.startsWith(folder)) {
      out.pushBack(path.substring(static_cast<int32_t>(folder.length())));
    }
  }
}

// A package to load again and the level its resources had.
struct PackageAtLevel {
  TavWString package;
  uint32_t level = 0;
};

}  // namespace

TavWString resolveLanguageCode(const TavWString& code) {
  if (code.isEmptyString()) return TavWString(kDefaultLanguage);
  if (isPlainCode(code) && isShipped(code)) return code;
  TAV_LOG_AT("ERROR: Language \"%s\" is not one of the shipped languages; using \"%s\"", TavWStringToChar(code).c_str(),
          kDefaultLanguage);
  return TavWString(kDefaultLanguage);
}

TavWString getLanguageFolder(const TavWString& code) { return TavWString("Loc/") + resolveLanguageCode(code) + "/"; }

TavArray<TavWString> shippedLanguageCodes() {
  TavArray<TavWString> codes;
  IODir dir;
  TavPathList folders;
  if (dir.open(TavWString("Loc"))) dir.listEntries(folders, kListFolders, false);
  const TavWString defaultCode(kDefaultLanguage);
  for (auto* entry = folders.begin(); entry != folders.end(); entry = folders.next(entry)) {
    const int32_t slash = lastSlashOf(entry->value);
    const TavWString code = entry->value.substring(slash + 1);
    // The default is skipped here and put in front after the loop, so it appears once at most, and
    // only when its folder opens.
    if (!isPlainCode(code) || code == defaultCode) continue;
    codes.add(code);
  }
  if (isShipped(defaultCode)) codes.insertFront(defaultCode);
  return codes;
}

void reloadLanguageTexts(const TavWString& previousFolder, std::initializer_list<const char*> packages) {
  ResourceManager* resources = ResourceManager::getInstance();
  const TavWString currentFolder = resources->getLanguagePath();
  TavPathList files;
  listLanguageFiles(previousFolder, files);
  if (!(currentFolder == previousFolder)) listLanguageFiles(currentFolder, files);

  TavArray<PackageAtLevel> reloads;
  for (auto* entry = files.begin(); entry != files.end(); entry = files.next(entry)) {
    const TavWString& resID = entry->value;
    const int32_t slash = lastSlashOf(resID);
    if (slash <= 0) continue;  // a file beside the packages belongs to none
    const TavWString key = ResourceManager::normaliseResID(resID);
    ResourceManager::Node* node = resources->findStoredResource(key);
    if (!node) continue;  // not loaded (or already unloaded: listed by both folders)
    bool follows = dynamic_cast<StringResource*>(node->value) != nullptr;
    for (const char* package : packages) {
      // The added "/" makes the match end at a folder name: "book" takes "book/a.xml" but not
      // "books/a.xml".
      if (key.startsWith(ResourceManager::normaliseResID(TavWString(package) + "/"))) follows = true;
    }
    if (!follows) continue;
    PackageAtLevel reload;
    reload.package = resID.substring(0, slash);
    // Taken before unloadResource below, while the resource is still there to ask.
    reload.level = node->value->getLevel();
    TAV_LOG_AT("Language: \"%s\" loaded again from the new language", TavWStringToChar(resID).c_str());
    // The prefix is the whole key: only a file whose name extends this one's could also match,
    // and it lies in the same package, which is loaded again below.
    resources->unloadResource(key);
    bool listedAlready = false;
    for (uint32_t i = 0; i < reloads.size(); ++i) {
      // The level counts too: one package whose resources sat at two levels is loaded once for
      // each.
      if (reloads[i].package == reload.package && reloads[i].level == reload.level) listedAlready = true;
    }
    if (!listedAlready) reloads.add(reload);
  }

  // The loads wait until every unload is done; inside the loop above, a later file of the same
  // package would be unloaded after its package had come back. The manager has one current level,
  // so it is remembered here and put back at the end.
  const uint32_t level = resources->getResourceLevel();
  for (uint32_t i = 0; i < reloads.size(); ++i) {
    resources->setResourceLevel(reloads[i].level);
    resources->loadPackage(reloads[i].package, false, false);
  }
  resources->setResourceLevel(level);
}
