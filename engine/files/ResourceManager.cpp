/*
 * Keeps loaded resources in a registry keyed by normalised ResID, beside a map from extension to
 * class ID. loadPackage lists a folder under each root and passes each file's bytes to assignData,
 * which picks the class by extension, has it built, fills it and inserts it at the current level.
 * Lookups by ResID normalise the name and may try a substitute extension. Extensions must be
 * registered before a package that uses them loads, and the level must be set before the load it
 * is to mark. Cache files bypass the registry and are written through a temporary file.
 */
#include "engine/files/ResourceManager.h"

#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/object/FactoryManager.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/DataResource.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "engine/files/OutputTarget.h"
#include "engine/files/TavResource.h"

namespace {

// Constant-initialised: valid before any static constructor.
ResourceManager::LoadingFrameHook s_loadingFrameHook = nullptr;

// Class IDs the manager tells apart without knowing the graphics classes.
uint32_t imageClassID() { return hashString("GxImageResource"); }
uint32_t atlasImageClassID() { return hashString("GxAtlasImageResource"); }
uint32_t movieImageClassID() { return hashString("GxMovieImageResource"); }
uint32_t spriteClassID() { return hashString("GxSpriteResource"); }

// Folds the case because the keys of m_resourceTypes are lower case and getResourceClassID
// compares them as given: "UI/A.PNG" must ask for "png".
TavWString lowerExtension(const TavWString& path) { return getFileExtension(path).toLower(); }

}  // namespace

void ResourceManager::setLoadingFrameHook(LoadingFrameHook hook) { s_loadingFrameHook = hook; }

void ResourceManager::refreshLoadingScreen() {
  if (s_loadingFrameHook) s_loadingFrameHook();
}

ResourceManager::ResourceManager()
    : m_uCurrentLevel(0), m_bLoading(false), m_pBackgroundLoaderFlag(new (std::nothrow) uint8_t(1)) {}

ResourceManager::~ResourceManager() {
  delete m_pBackgroundLoaderFlag;
  m_pBackgroundLoaderFlag = nullptr;
  SetHeap heap(kHeapDatabase);
  // Level 0 without the image filter matches every resource, so this empties the registry.
  unloadResourceLevel(0, false);
  clearDataRoots();
}

void ResourceManager::addResourceType(uint32_t classID, const TavWString& extension, bool) {
  TavWString key = extension.toLower();
  TAV_LOG_AT("Adding resource type %s", TavWStringToChar(key).c_str());
  if (m_resourceTypes.find(key) != m_resourceTypes.end()) {
    TAV_ASSERT_MSG(false, "Extension has been added already");
    return;
  }
  m_resourceTypes.insert(classID, key);
}

uint32_t ResourceManager::getResourceClassID(const TavWString& extension) const {
  auto* node = m_resourceTypes.find(extension);
  // 0 doubles as the answer for an unknown extension, and loadPackage and assignData both test for
  // it, so no class may have the ID 0.
  return node == m_resourceTypes.end() ? 0 : node->value;
}

// Insertion and lookup both go through this form, so "UI\Icon.PNG" and "ui/icon.png" name one
// resource. Code that searches m_resources directly must pass a key already in this form.
TavWString ResourceManager::normaliseResID(const TavWString& resID) {
  TavWString key = resID.toLower();
  key.replace('\\', '/');
  return key;
}

ResourceManager::Node* ResourceManager::findResource(const TavWString& resID) const {
  TavWString key = normaliseResID(resID);
  Node* node = m_resources.find(key);
  if (node != m_resources.end()) return node;
  // The fallbacks replace the extension only at the end of the name: "ui/a.png.sprite" stays.
  const uint32_t length = key.length();
  // The exact name has been tried by now, so a real ".png" wins over its substitute. "ui/a.png"
  // has 8 characters; cutting 4 leaves "ui/a", which becomes "ui/a.jp2". The length test asks for
  // at least one character before the extension.
  if (length > 4 && key.endsWith(TavWString(".png"))) {
    key = key.substring(0, static_cast<int32_t>(length - 4)) + ".jp2";
    node = m_resources.find(key);
    if (node != m_resources.end()) return node;
  }
  // After a failed ".png" retry the key ends in ".jp2", so this test fails and the two fallbacks
  // never chain.
  if (key.length() > 4 && key.endsWith(TavWString(".xml"))) {
    key = key.substring(0, static_cast<int32_t>(key.length() - 4)) + ".exml";
    node = m_resources.find(key);
    if (node != m_resources.end()) return node;
  }
  return nullptr;
}

TavResource* ResourceManager::getResource(const TavWString& resID) {
  SetHeap heap(kHeapDatabase);
  if (Node* node = findResource(resID)) return node->value;
  const TavWString& dataRoot = getDataRoot();
  // Reaches resources registered under their full path: with the data root "data/", "ui/a.xml" is
  // tried again as "data/ui/a.xml". An ID that already begins with the root does not get it twice.
  if (!dataRoot.isEmptyString() && !resID.startsWith(dataRoot)) {
    if (Node* node = findResource(dataRoot + resID)) return node->value;
  }
  return nullptr;
}

TavList<TavResource*>* ResourceManager::getResourcesInFolder(const TavWString& folder, const TavWString& extension,
                                                             bool recursive) const {
  TavList<TavResource*>* list = new (std::nothrow) TavList<TavResource*>();
  if (!list) return nullptr;
  // The added "/" keeps the folder "ui" from matching "ui2/a.png". Pass the folder without a
  // trailing separator, since "ui/" would become "ui//".
  TavWString prefix = normaliseResID(folder) + "/";
  const int32_t prefixLength = static_cast<int32_t>(prefix.length());
  const bool any = extension.length() > 0 && extension.charAt(0) == '*';
  const bool png = extension == "png";
  for (Node* node = m_resources.begin(); node != m_resources.end(); node = m_resources.next(node)) {
    TavWString key = node->key;
    key.replace('\\', '/');
    if (!key.startsWith(prefix)) continue;
    // A further "/" behind the prefix means a subfolder. For "ui" the search starts at 3:
    // "ui/icons/a.png" has one at 8 and is left out, while "ui/a.png" has none and stays.
    if (!recursive && key.find(TavWString("/"), prefixLength) >= 0) continue;
    TavWString keyExtension = getFileExtension(key);
    if (any || keyExtension == extension || (png && keyExtension == "jp2")) list->pushBack(node->value);
  }
  return list;
}

void ResourceManager::getImageResources(TavList<TavResource*>& out) const {
  for (Node* node = m_resources.begin(); node != m_resources.end(); node = m_resources.next(node)) {
    // getClassID names the exact class and not its bases, so a new image subclass is found only
    // once its ID is added to this test.
    uint32_t id = node->value->getClassID();
    // The image class and its subclasses (atlas sub-images, movie frames).
    if (id == imageClassID() || id == atlasImageClassID() || id == movieImageClassID()) {
      out.pushBack(node->value);
    }
  }
}

void ResourceManager::getSpriteResources(TavList<TavResource*>& out) const {
  for (Node* node = m_resources.begin(); node != m_resources.end(); node = m_resources.next(node)) {
    if (node->value->getClassID() == spriteClassID()) out.pushBack(node->value);
  }
}

void ResourceManager::getAtlasImageResources(TavList<TavResource*>& out) const {
  for (Node* node = m_resources.begin(); node != m_resources.end(); node = m_resources.next(node)) {
    if (node->value->getClassID() == atlasImageClassID()) out.pushBack(node->value);
  }
}


// The buffer belongs to this method from the call on, so the refusals below free it and the caller
// must not touch it again, whatever is returned.
TavResource* ResourceManager::assignData(const TavWString& resID, void* data, size_t size) {
  SetHeap heap(kHeapDatabase);
  TavWStringToChar resIDText(resID);
  // findResource applies its fallbacks here too, so "ui/a.png" counts as loaded when only
  // "ui/a.jp2" is.
  if (findResource(resID)) {
    TAV_LOG_AT("WARNING: Resource %s was already loaded", resIDText.c_str());
    freeResourceBuffer(data);
    return nullptr;
  }
  TAV_LOG_AT("assignData(%s, 0x%zX, %zu)", resIDText.c_str(), reinterpret_cast<size_t>(data), size);
  if (!data) {
    TAV_ASSERT_MSG(false, "Data is null in assign data");
    return nullptr;
  }
  TavWString extension = lowerExtension(resID);
  uint32_t classID = getResourceClassID(extension);
  if (classID == 0) {
    TAV_ASSERT_MSG(false, "Invalid resource extension passed to assignData");
    freeResourceBuffer(data);
    return nullptr;
  }
  TavObject* object = FactoryManager::getInstance()->create(classID);
  // The cast gives null both when no object was made and when the class is of another kind;
  // deleting a null object does nothing, so one branch serves both.
  DataResource* resource = dynamic_cast<DataResource*>(object);
  if (!resource) {
    delete object;
    TAV_ASSERT_MSG(false, "The class is not a DataResource");
    freeResourceBuffer(data);
    return nullptr;
  }
  // Path, level and extension are set before load runs, so load can rely on them.
  resource->setPath(resID);
  resource->setLevel(m_uCurrentLevel);
  resource->setExtension(extension);
  resource->load(data, size);
  if (!insertResource(resource, resID)) {
    // Not registered, so nothing would ever delete it.
    delete resource;
    return nullptr;
  }
  return resource;
}

bool ResourceManager::addResource(TavResource* resource, const TavWString& resID) {
  if (!resource) return false;
  resource->setLevel(m_uCurrentLevel);
  // Only the exact key counts as taken here, without the extension fallbacks that assignData
  // applies. After a refusal the caller's pointer is dead, because the resource has been deleted.
  if (!insertResource(resource, resID)) {
    TAV_LOG_AT("WARNING: Resource %s was already loaded", TavWStringToChar(resID).c_str());
    delete resource;
    return false;
  }
  return true;
}

ResourceManager::Node* ResourceManager::insertResource(TavResource* resource, const TavWString& resID) {
  // insert reports a key in use by returning end(), which becomes null for the callers. The
  // resource is not deleted here on failure; assignData and addResource each do that themselves.
  Node* node = m_resources.insert(resource, normaliseResID(resID));
  if (node == m_resources.end()) return nullptr;
  resource->setRegistryNode(node);
  return node;
}

void ResourceManager::setResourceLevel(uint32_t level) {
  SetHeap heap(kHeapDatabase);
  // Marks only resources added from now on; those already registered keep the level they were
  // given.
  m_uCurrentLevel = level;
  TAV_LOG_AT("[NF] Setting current resource level: %d", static_cast<int32_t>(level));
}

// The value is read first, because the node is gone after the erase. Erasing before deleting means
// the registry no longer holds the pointer while the destructor runs.
void ResourceManager::eraseAndDelete(Node* node) {
  TavResource* resource = node->value;
  m_resources.erase(node);
  delete resource;
}

void ResourceManager::unloadResourceLevel(uint32_t level, bool imagesOnly) {
  TAV_LOG_AT("[NF] Unloading resource level: %d", static_cast<int32_t>(level));
  const uint32_t imageID = imageClassID();
  Node* node = m_resources.begin();
  while (node != m_resources.end()) {
    Node* next = m_resources.next(node);
    TavResource* resource = node->value;
    // With resources at levels 0, 1 and 2, unloading level 1 deletes those at 1 and 2 and keeps
    // those at 0. The image filter compares the exact class ID, so atlas sub-images and movie
    // frames stay.
    if (resource->getLevel() >= level && (!imagesOnly || resource->getClassID() == imageID)) {
      TAV_LOG_AT("[NF] Unloading Resource \"%s\" level:%d", TavWStringToChar(node->key).c_str(),
                 static_cast<int32_t>(resource->getLevel()));
      // Erasing keeps every other node where it is, so next stays valid.
      eraseAndDelete(node);
    }
    node = next;
  }
}

void ResourceManager::unloadResource(const TavWString& prefix) {
  Node* node = m_resources.begin();
  while (node != m_resources.end()) {
    // Fetched before node can be erased. A resource's destructor must not unload other resources,
    // or this pointer could be left dangling.
    Node* next = m_resources.next(node);
    // The prefix is not normalised, so it must use "/" as the keys do. It is matched as plain text
    // and not as a folder: "ui/a" also takes "ui/ab.png".
    if (node->key.startsWith(prefix, false)) {
      TAV_LOG_AT("[NF] Unloading Resource \"%s\"", TavWStringToChar(node->key).c_str());
      eraseAndDelete(node);
    }
    node = next;
  }
}

void ResourceManager::finishLoading() {
  for (Node* node = m_resources.begin(); node != m_resources.end(); node = m_resources.next(node)) {
    TavResource* resource = node->value;
    // The flag makes repeated calls cheap and harmless: after a further package load, only the
    // resources added since the last call get postLoad.
    if (resource->isPostLoaded()) continue;
    resource->postLoad();
    resource->setPostLoaded(true);
  }
}

bool ResourceManager::startBackgroundLoading(int32_t) {
  // Nothing is started; the flag goes from 1 to 0 until stopBackgroundLoading sets it back. The
  // pointer can be null because the constructor allocates it with nothrow.
  if (m_pBackgroundLoaderFlag) *m_pBackgroundLoaderFlag = 0;
  return false;
}

void ResourceManager::stopBackgroundLoading() {
  if (m_pBackgroundLoaderFlag) *m_pBackgroundLoaderFlag = 1;
}

void ResourceManager::loadPackage(const TavWString& name, bool reload, bool imagesOnly) {
  SetHeap heap(kHeapDatabase);
  TAV_LOG_AT("loadPackage(%s)", TavWStringToChar(name).c_str());
  // Every listing and read below is an archive lookup: they share one directory key schedule,
  // wiped when the load ends.
  EFSKeyScope keyScope;
  const uint32_t imageID = imageClassID();
  // The null entry means the data folder itself, which tells it apart from an override folder that
  // is unset and therefore skipped. Without reload the first root to supply a ResID wins, so a
  // file in the language folder hides its namesakes in the other two.
  const TavWString* roots[3] = {&m_languagePath, &m_alternatePath, nullptr};
  const TavWString empty;
  for (const TavWString* rootPointer : roots) {
    if (rootPointer && rootPointer->isEmptyString()) continue;
    const TavWString& root = rootPointer ? *rootPointer : empty;
    TavWString fullPath = root + name;
    TAV_LOG_AT("sFullPath=%s", TavWStringToChar(fullPath).c_str());

    IODir dir;
    // A root that lacks this package folder is no error; the next root is tried.
    if (!dir.open(fullPath)) continue;
    TavList<TavWString> files;
    dir.listEntries(files, kListFiles, true);
    dir.close();

    const TavWString dataRoot = getDataRoot() + root;
    for (auto* entry = files.begin(); entry != files.end(); entry = files.next(entry)) {
      const TavWString& listed = entry->value;
      TavWString resID;
      // Stripping the root gives an override and the file it overrides the same ResID. With the
      // data root "data/" and the root "lang/de/", both "data/lang/de/ui/a.xml" and
      // "lang/de/ui/a.xml" become "ui/a.xml".
      if (listed.startsWith(dataRoot)) {
        resID = listed.substring(static_cast<int32_t>(dataRoot.length()), -1);
      } else if (listed.startsWith(root)) {
        resID = listed.substring(static_cast<int32_t>(root.length()), -1);
      } else {
        resID = listed;
      }
      TAV_LOG_AT("ResID: \"%s\", ResFilename: \"%s\"", TavWStringToChar(resID).c_str(),
                 TavWStringToChar(listed).c_str());
      const uint32_t classID = getResourceClassID(lowerExtension(resID));
      if (imagesOnly && classID != imageID) continue;
      // Checked before the file is read, so a hidden or already loaded file costs no read.
      if (!reload && findResource(resID)) continue;
      if (reload) {
        // The old resource goes for good: a stale copy (a string table in particular) must not
        // keep answering.
        Node* old = m_resources.find(normaliseResID(resID));
        // The old entry must be gone before assignData runs, which refuses a ResID in use.
        if (old != m_resources.end()) eraseAndDelete(old);
      }
      if (!imagesOnly && s_loadingFrameHook) s_loadingFrameHook();
      if (classID == 0) continue;  // an unregistered extension is skipped silently
      size_t size = 0;
      void* data = readWholeFile(listed, size);
      if (!data) {
        // Empty or unreadable: nothing to make a resource of.
        TAV_LOG_AT("ERROR: Could not read \"%s\"; skipped", TavWStringToChar(listed).c_str());
        continue;
      }
      // The result can be ignored, because assignData frees the buffer itself when it refuses the
      // file.
      assignData(resID, data, size);
    }
  }
}

// Without a cache folder there is no cache: nothing is read from or written to the working
// folder in its place.
bool ResourceManager::cacheFileExists(const TavWString& name) const {
  if (getCacheRoot().isEmptyString()) return false;
  IOFile file;
  return file.open(getCacheRoot() + name, kFileModeRead);
}

bool ResourceManager::loadCachedFile(const TavWString& name, DataResource* resource) const {
  if (!resource || getCacheRoot().isEmptyString()) return false;
  size_t size = 0;
  void* data = readWholeFile(getCacheRoot() + name, size);
  // On failure load is not called, so the resource keeps its previous state.
  if (!data) return false;
  resource->load(data, size);
  return true;
}

// After a true result the caller writes the file and then ends with either commitCacheFile or
// abandonCacheFile, passing the same temporaryPath; both close the file.
bool ResourceManager::openCacheFileForWrite(const TavWString& name, IOFile& file, TavWString& temporaryPath) const {
  // The temporary path begins with the target's own path, so both lie in one folder and the later
  // rename does not cross file systems.
  if (getCacheRoot().isEmptyString() || !createUniqueFile(getCacheRoot() + name + ".", temporaryPath)) return false;
  if (file.open(temporaryPath, kFileModeWrite)) return true;
  // createUniqueFile has already made the file on disk, so a failed open must remove it.
  removeFile(temporaryPath);
  return false;
}

bool ResourceManager::commitCacheFile(IOFile& file, const TavWString& temporaryPath, const TavWString& name) const {
  // Only a regular file is replaced: a FIFO, a device or a folder at the cache file's name stays.
  const TavWString target = getCacheRoot() + name;
  if (!isReplaceableByRename(TavWStringToChar(toNativePath(target)).c_str())) {
    TAV_LOG_AT("ERROR: Files: the cache file \"%s\" is not a regular file; it is not replaced",
               TavWStringToChar(target).c_str());
    abandonCacheFile(file, temporaryPath);
    return false;
  }
  // Closing comes first because a close can still report a failed write; the && then keeps an
  // incomplete file from being renamed over the existing cache file.
  if (file.close() && renameFile(temporaryPath, target)) return true;
  removeFile(temporaryPath);
  return false;
}

void ResourceManager::abandonCacheFile(IOFile& file, const TavWString& temporaryPath) const {
  file.close();
  removeFile(temporaryPath);
}
