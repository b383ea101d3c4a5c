#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/object/Manager.h"
#include "engine/core/object/Singleton.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/DataRoots.h"

class IOFile;
class TavResource;
class DataResource;

// Owns every loaded resource of the running game. Maps file extensions to resource classes,
// loads whole folders of data files (packages) at the current resource level, answers lookups by
// resource identifier (ResID: a data file's path below the root it was found under, for example
// "Common/colours.xml") and unloads resources by level or by prefix. Levels follow the state
// stack: a state's packages load at its depth and go when it is popped.
//
// It also keeps the folders of the system: the data folder, the language folder (the first
// override root), the alternate folder (the second), the user folder and the cache folder.
// Loading is synchronous; the loading screen is refreshed between files through a hook.
//
// A singleton made in the Database heap (null when that fails); destroyInstance unloads and
// deletes every resource.
class ResourceManager : public Manager, public TavSingleton<ResourceManager, kHeapDatabase, true> {
public:
  TAV_CLASS_NAME(ResourceManager)

  using Registry = TavMap<TavResource*, TavWString>;
  using Node = TavMapNode<TavResource*, TavWString>;  // TavResource::RegistryNode

  ResourceManager();
  ~ResourceManager() override;

  // Registers a resource class for a file extension (lower-cased here). A repeat is reported
  // through the assertion channel and keeps the first class.
  void addResourceType(uint32_t classID, const TavWString& extension, bool flag = false);
  // The class ID registered for a lower-case extension, or 0.
  uint32_t getResourceClassID(const TavWString& extension) const;

  // The registry key of a ResID: lower case, "\" turned into "/".
  static TavWString normaliseResID(const TavWString& resID);
  // The registry node of a ResID, or null. A missing name ending in ".png" is retried as ".jp2",
  // and one ending in ".xml" as ".exml".
  Node* findResource(const TavWString& resID) const;
  // The resource stored under a key already normalised (normaliseResID), without fallbacks and
  // without making a string; null when none.
  Node* findStoredResource(const TavWString& key) const {
    Node* node = m_resources.find(key);
    return node != m_resources.end() ? node : nullptr;
  }
  // The resource of a ResID, or null; a ResID not beginning with the data path is also tried
  // with the data path in front.
  TavResource* getResource(const TavWString& resID);
  // A new list of the resources below folder whose extension matches ("*" any; "png" also takes
  // "jp2"), direct children only unless recursive. The caller deletes the list, not the items.
  TavList<TavResource*>* getResourcesInFolder(const TavWString& folder, const TavWString& extension,
                                              bool recursive) const;
  // Append every image resource (its subclasses, atlas sub-images and movie images, included),
  // every sprite, or every atlas sub-image, in registry order.
  void getImageResources(TavList<TavResource*>& out) const;
  void getSpriteResources(TavList<TavResource*>& out) const;
  void getAtlasImageResources(TavList<TavResource*>& out) const;

  // Loads every file of the package folder under each root (language folder, alternate folder,
  // data folder; empty roots skipped) at the current level. Without reload, a ResID already
  // loaded is skipped; with reload, the old resource is deleted and the file loaded again. With
  // imagesOnly, only image files are taken.
  void loadPackage(const TavWString& name, bool reload, bool imagesOnly);
  // Creates a resource of the ResID's extension from data (taking ownership of the buffer) at
  // the current level and registers it. Returns the resource, or null when nothing was created.
  TavResource* assignData(const TavWString& resID, void* data, size_t size);
  // Gives an already built resource the current level and registers it (atlas sub-images). The
  // manager owns it from then on; a ResID in use is refused and the resource deleted.
  bool addResource(TavResource* resource, const TavWString& resID);
  // Puts a resource into the registry under the normalised key; the node, or null when the key
  // is in use.
  Node* insertResource(TavResource* resource, const TavWString& resID);

  void setResourceLevel(uint32_t level);
  uint32_t getResourceLevel() const { return m_uCurrentLevel; }
  // Deletes every resource of level or above (only plain image resources with imagesOnly).
  void unloadResourceLevel(uint32_t level, bool imagesOnly);
  // Deletes every resource whose key begins with prefix (compared without regard to case).
  void unloadResource(const TavWString& prefix);
  // Runs postLoad once on every resource that has not had it.
  void finishLoading();

  // Loading is synchronous: always complete; the flags exist for the callers that ask.
  bool isLoadComplete() const { return true; }
  bool isLoading() const { return m_bLoading; }
  void setLoading(bool loading) { m_bLoading = loading; }
  bool startBackgroundLoading(int32_t);
  void stopBackgroundLoading();

  uint32_t getResourceCount() const { return m_resources.count(); }
  const Registry& getRegistry() const { return m_resources; }

  // Folders; each keeps its trailing separator. The data, user and cache folders are the file
  // layer's roots (engine/files/DataRoots.h): these calls forward to it, and the roots are
  // emptied when the manager goes.
  void setDataPath(const TavWString& path) { setDataRoot(path); }
  const TavWString& getDataPath() const { return getDataRoot(); }
  void setLanguagePath(const TavWString& path) { m_languagePath = path; }
  const TavWString& getLanguagePath() const { return m_languagePath; }
  void setAlternatePath(const TavWString& path) { m_alternatePath = path; }
  const TavWString& getAlternatePath() const { return m_alternatePath; }
  void setUserPath(const TavWString& path) { setUserRoot(path); }
  const TavWString& getUserPath() const { return getUserRoot(); }
  void setCachePath(const TavWString& path) { setCacheRoot(path); }
  const TavWString& getCachePath() const { return getCacheRoot(); }
  TavWString getFullLanguagePath() const { return getDataRoot() + m_languagePath; }
  TavWString getFullAlternatePath() const { return getDataRoot() + m_alternatePath; }

  // The decoded-texture cache: files below the cache path (none while the path is empty).
  bool cacheFileExists(const TavWString& name) const;
  bool loadCachedFile(const TavWString& name, DataResource* resource) const;
  // A cache file is written under a unique temporary name in the cache folder (name + "."
  // and six characters, made by mkstemp), then renamed to name, so that a half-written file
  // is never read and two writers never share a file. Opens the temporary file for writing
  // and gives its path; false when it cannot be made or opened.
  bool openCacheFileForWrite(const TavWString& name, IOFile& file, TavWString& temporaryPath) const;
  // Closes the file and renames the temporary file to name. False when the close or the rename
  // fails, or when something other than a regular file (a FIFO, a device, a folder) holds name,
  // which is never replaced (an "ERROR:" line names it); the temporary file is removed then.
  bool commitCacheFile(IOFile& file, const TavWString& temporaryPath, const TavWString& name) const;
  // Closes the file and removes the temporary file (a write failed).
  void abandonCacheFile(IOFile& file, const TavWString& temporaryPath) const;

  // Refreshes the loading screen between the files of a package (the graphics manager's
  // renderFrameIfDue, installed by the graphics module). Without a hook nothing is drawn.
  using LoadingFrameHook = void (*)();
  static void setLoadingFrameHook(LoadingFrameHook hook);
  // Calls the hook: for long work inside one frame other than a package load (a preload
  // between its steps), so the screen and the window keep answering.
  static void refreshLoadingScreen();

private:
  void eraseAndDelete(Node* node);

  Registry m_resources;
  TavMap<uint32_t, TavWString> m_resourceTypes;
  uint32_t m_uCurrentLevel;
  TavWString m_languagePath;
  TavWString m_alternatePath;
  bool m_bLoading;
  uint8_t* m_pBackgroundLoaderFlag;
};
