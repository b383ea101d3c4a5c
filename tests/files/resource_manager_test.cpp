#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/CommonModule.h"
#include "engine/files/IOFile.h"
#include "engine/files/StringManager.h"
#include "engine/kernel/State.h"
#include "engine/kernel/StateManager.h"
#include "tests/files/resource_support.h"
#include "tests/support/AssertCapture.h"

using restest::ResourceTest;

namespace {

// The registry's keys in order.
std::vector<std::string> keys(ResourceManager* manager) {
  std::vector<std::string> out;
  const ResourceManager::Registry& registry = manager->getRegistry();
  for (auto* node = registry.begin(); node != registry.end(); node = registry.next(node)) {
    out.push_back(restest::utf8(node->key));
  }
  return out;
}

std::vector<std::string> names(TavList<TavResource*>* list) {
  std::vector<std::string> out;
  for (auto* node = list->begin(); node != list->end(); node = list->next(node)) {
    out.push_back(restest::utf8(dynamic_cast<DataResource*>(node->value)->getResID()));
  }
  delete list;
  return out;
}

int s_frames = 0;
void countFrame() { ++s_frames; }

// A resource that counts its post-load steps and its deletions.
int s_postLoads = 0;
int s_deletions = 0;
class CountingResource : public DataResource {
public:
  ~CountingResource() override { ++s_deletions; }
  void postLoad() override { ++s_postLoads; }
};

}  // namespace

// Lookups normalise case and separators, and fall back from ".png" to ".jp2" and from ".xml"
// to ".exml" only when the name ends in them.
TEST_F(ResourceTest, LookupsNormaliseAndFallBack) {
  add("UI/Menu/Play.jp2", "jp2 bytes");
  add("UI/panel.exml", restest::encryptXml("<TAV/>"));
  add("UI/both.xml", "<TAV/>");
  add("UI/both.exml", restest::encryptXml("<TAV/>"));
  add("UI/a.jp2.sprite", "sprite");
  add("UI/b.exml.sprite", "sprite");
  struct Case {
    const char* asked;
    const char* found;  // the ResID of the resource found, or "" for none
  } cases[] = {
      {"ui/menu/play.jp2", "UI/Menu/Play.jp2"},
      {"UI\\MENU\\PLAY.PNG", "UI/Menu/Play.jp2"},
      {"ui/panel.xml", "UI/panel.exml"},
      {"UI/Panel.XML", "UI/panel.exml"},
      {"ui/both.xml", "UI/both.xml"},        // the plain file wins when both exist
      {"ui/a.png.sprite", ""},               // ".png" inside the name is no extension
      {"ui/b.xml.sprite", ""},
      {".png", ""},
      {"ui/menu/play.png.png", ""},
      {"ui/missing.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    DataResource* found = dynamic_cast<DataResource*>(manager->getResource(TavWString(c.asked)));
    EXPECT_EQ(found ? restest::utf8(found->getResID()) : std::string(), c.found);
  }
  // A resource registered under its full path is found by the path below the data folder.
  manager->assignData(manager->getDataPath() + TavWString("Full/a.txt"), restest::buffer("full"), 4);
  EXPECT_NE(manager->getResource(TavWString("FULL/A.TXT")), nullptr);
}

TEST_F(ResourceTest, AssignDataKeepsTheFirstOfTwo) {
  add("Twice/a.txt", "first");
  EXPECT_EQ(manager->assignData(TavWString("TWICE/A.TXT"), restest::buffer("second"), 6), nullptr);
  EXPECT_EQ(text("Twice/a.txt"), "first");
  EXPECT_TRUE(log.contains("WARNING: Resource TWICE/A.TXT was already loaded"));
}

TEST_F(ResourceTest, AssignDataRefusesWhatItCannotMake) {
  AssertCapture asserts;
  EXPECT_EQ(manager->assignData(TavWString("Bad/a.txt"), nullptr, 0), nullptr);
  EXPECT_TRUE(asserts.saw("Data is null in assign data"));
  EXPECT_EQ(manager->assignData(TavWString("Bad/a.unknown"), restest::buffer("x"), 1), nullptr);
  EXPECT_TRUE(asserts.saw("Invalid resource extension passed to assignData"));
  // A class ID whose factory makes something that is not a data resource.
  manager->addResourceType(hashString("TavWString"), TavWString("notres"));
  EXPECT_EQ(manager->assignData(TavWString("Bad/a.notres"), restest::buffer("x"), 1), nullptr);
  EXPECT_TRUE(asserts.saw("The class is not a DataResource"));
  EXPECT_EQ(manager->getResourceCount(), 0u);
}

// A package loads from the native data folder: every registered file of its subtree, in
// listing order; other extensions and other packages are left alone; an empty file is skipped
// with a log line.
TEST_F(ResourceTest, PackageLoadsFromNativeFolder) {
  dir.write("Pack/b.txt", "b");
  dir.write("Pack/a.xml", "<TAV><Item id=\"a\"/></TAV>");
  dir.write("Pack/sub/c.str", "<S><T><E id=\"pack.key\" text=\"from pack\"/></T></S>");
  dir.write("Pack/sub/d.png", "png bytes");
  dir.write("Pack/e.unknown", "?");
  dir.write("Pack/empty.txt", "");
  dir.write("Other/x.txt", "x");
  s_frames = 0;
  ResourceManager::setLoadingFrameHook(&countFrame);
  manager->loadPackage(TavWString("Pack"), false, false);
  ResourceManager::setLoadingFrameHook(nullptr);
  EXPECT_EQ(s_frames, 6);  // the loading screen is kept alive once per file taken
  EXPECT_EQ(keys(manager), (std::vector<std::string>{"pack/a.xml", "pack/b.txt", "pack/sub/c.str", "pack/sub/d.png"}));
  EXPECT_EQ(text("Pack/b.txt"), "b");
  EXPECT_NE(xml("Pack/a.xml")->getElement(TavWString("Item"), TavWString("a")), nullptr);
  EXPECT_EQ(manager->getResource(TavWString("Pack/sub/d.png"))->getClassID(), hashString("GxImageResource"));
  TavWString found;
  EXPECT_TRUE(StringManager::getInstance()->getString(TavWString("pack.key"), found));
  EXPECT_TRUE(log.contains("ResID: \"Pack/e.unknown\""));
  EXPECT_TRUE(log.contains("empty.txt"));

  // A second load without reload loads nothing again; a missing package loads nothing.
  log.clear();
  manager->loadPackage(TavWString("Pack"), false, false);
  manager->loadPackage(TavWString("Missing"), false, false);
  EXPECT_FALSE(log.contains("assignData("));
  EXPECT_EQ(manager->getResourceCount(), 4u);
}

// A package name written with a trailing "/" gives the same ResIDs as without it.
TEST_F(ResourceTest, PackageNameWithTrailingSlash) {
  dir.write("Pack/a.txt", "a");
  dir.write("Pack/sub/b.txt", "b");
  manager->loadPackage(TavWString("Pack/"), false, false);
  EXPECT_EQ(keys(manager), (std::vector<std::string>{"pack/a.txt", "pack/sub/b.txt"}));
  EXPECT_EQ(text("Pack/a.txt"), "a");
}

// The language folder's files win over the base package's, file by file.
TEST_F(ResourceTest, LanguageFolderOverridesBaseFiles) {
  dir.write("Pack/a.txt", "base a");
  dir.write("Pack/b.txt", "base b");
  dir.write("Pack/t.str", "<S><T><E id=\"lang.k\" text=\"base\"/></T></S>");
  dir.write("FR/Pack/a.txt", "french a");
  dir.write("FR/Pack/u.str", "<S><T><E id=\"lang.k\" text=\"french\"/></T></S>");
  manager->setLanguagePath(TavWString("FR/"));
  manager->loadPackage(TavWString("Pack"), false, false);
  EXPECT_EQ(text("Pack/a.txt"), "french a");
  EXPECT_EQ(text("Pack/b.txt"), "base b");
  // The language folder's table is created first, so it answers.
  TavWString out;
  StringManager::getInstance()->getString(TavWString("lang.k"), out);
  EXPECT_EQ(restest::utf8(out), "french");
}

// Reloading replaces each resource: the old one is deleted, so a stale string table stops
// answering, and the last root's file wins.
TEST_F(ResourceTest, ReloadDeletesTheOldResource) {
  dir.write("Pack/t.str", "<S><T><E id=\"reload.k\" text=\"old\"/></T></S>");
  manager->loadPackage(TavWString("Pack"), false, false);
  const uint32_t tables = StringManager::getInstance()->getTables().count();
  dir.write("Pack/t.str", "<S><T><E id=\"reload.k\" text=\"new\"/></T></S>");
  manager->loadPackage(TavWString("Pack"), true, false);
  EXPECT_EQ(StringManager::getInstance()->getTables().count(), tables);
  TavWString out;
  StringManager::getInstance()->getString(TavWString("reload.k"), out);
  EXPECT_EQ(restest::utf8(out), "new");
}

TEST_F(ResourceTest, ImagesOnlyLoadsOnlyImages) {
  dir.write("Pack/a.png", "png");
  dir.write("Pack/b.txt", "txt");
  dir.write("Pack/c.sprite", "sprite");
  manager->loadPackage(TavWString("Pack"), false, true);
  EXPECT_EQ(keys(manager), std::vector<std::string>{"pack/a.png"});
}

// Levels: resources keep the level they were made at; unloading a level removes it and every
// level above; imagesOnly removes only plain images.
TEST_F(ResourceTest, UnloadingByLevelAndPrefix) {
  for (uint32_t level = 0; level < 4; ++level) {
    manager->setResourceLevel(level);
    std::string n = std::to_string(level);
    add("L" + n + "/a.txt", n);
    add("L" + n + "/b.png", n);
  }
  manager->setResourceLevel(0);
  EXPECT_EQ(manager->getResource(TavWString("L3/a.txt"))->getLevel(), 3u);
  manager->unloadResourceLevel(3, true);
  EXPECT_FALSE(has("L3/b.png"));
  EXPECT_TRUE(has("L3/a.txt"));
  manager->unloadResourceLevel(2, false);
  EXPECT_EQ(keys(manager), (std::vector<std::string>{"l0/a.txt", "l0/b.png", "l1/a.txt", "l1/b.png"}));
  manager->unloadResource(TavWString("L1/"));
  EXPECT_EQ(keys(manager), (std::vector<std::string>{"l0/a.txt", "l0/b.png"}));
}

// The level follows the state stack through the StateManager's hooks: a pushed state loads at
// its depth and its resources go when it is popped.
TEST_F(ResourceTest, LevelsFollowTheStateStack) {
  class LoadingState : public restest::LoadOnlyState {
  public:
    explicit LoadingState(const char* resID) : m_resID(resID) {}
    void load() override {
      ResourceManager* manager = ResourceManager::getInstance();
      manager->assignData(TavWString(m_resID), restest::buffer("x"), 1);
    }
    const char* m_resID;
  };
  StateManager* states = StateManager::getInstance();
  states->pushState(new LoadingState("S0/a.txt"));
  states->update(1);
  states->pushState(new LoadingState("S1/a.txt"));
  states->update(1);
  states->pushState(new LoadingState("S2/a.txt"));
  states->update(1);
  EXPECT_EQ(manager->getResource(TavWString("S2/a.txt"))->getLevel(), 2u);
  EXPECT_EQ(manager->getResource(TavWString("S1/a.txt"))->getLevel(), 1u);
  states->popState(true);
  states->update(1);
  EXPECT_FALSE(has("S2/a.txt"));
  EXPECT_TRUE(has("S1/a.txt"));
  EXPECT_EQ(manager->getResourceLevel(), 1u);
  states->popState(true);
  states->update(1);
  EXPECT_FALSE(has("S1/a.txt"));
  EXPECT_TRUE(has("S0/a.txt"));
  EXPECT_EQ(manager->getResourceLevel(), 0u);
  StateManager::destroyInstance();
}

TEST_F(ResourceTest, FolderListingsAndImageLists) {
  add("UI/a.png", "");
  add("UI/b.jp2", "");
  add("UI/c.txt", "");
  add("UI/Sub/d.png", "");
  add("UIX/e.png", "");
  add("UI/s.sprite", "");
  EXPECT_EQ(names(manager->getResourcesInFolder(TavWString("ui"), TavWString("*"), false)),
            (std::vector<std::string>{"UI/a.png", "UI/b.jp2", "UI/c.txt", "UI/s.sprite"}));
  EXPECT_EQ(names(manager->getResourcesInFolder(TavWString("UI"), TavWString("png"), true)),
            (std::vector<std::string>{"UI/a.png", "UI/b.jp2", "UI/Sub/d.png"}));
  EXPECT_EQ(names(manager->getResourcesInFolder(TavWString("UI"), TavWString("txt"), false)),
            (std::vector<std::string>{"UI/c.txt"}));
  TavList<TavResource*> images;
  manager->getImageResources(images);
  EXPECT_EQ(images.count(), 4u);
  TavList<TavResource*> sprites;
  manager->getSpriteResources(sprites);
  EXPECT_EQ(sprites.count(), 1u);
}

// The image list takes the image class and its subclasses; the atlas list only atlas
// sub-images; unloading images only removes plain images.
TEST_F(ResourceTest, ImageFamilyLists) {
  class Typed : public DataResource {
  public:
    explicit Typed(const char* className) : m_id(hashString(className)) {}
    uint32_t getClassID() const override { return m_id; }
    uint32_t m_id;
  };
  add("Img/plain.png", "");
  manager->addResource(new Typed("GxAtlasImageResource"), TavWString("Img/atlas#1"));
  manager->addResource(new Typed("GxMovieImageResource"), TavWString("Img/movie"));
  manager->addResource(new Typed("GxSpriteResource"), TavWString("Img/s.sprite"));
  add("Img/c.txt", "");
  TavList<TavResource*> images, atlas, sprites;
  manager->getImageResources(images);
  manager->getAtlasImageResources(atlas);
  manager->getSpriteResources(sprites);
  EXPECT_EQ(images.count(), 3u);
  EXPECT_EQ(atlas.count(), 1u);
  EXPECT_EQ(sprites.count(), 1u);
  manager->unloadResourceLevel(0, true);
  EXPECT_EQ(keys(manager), (std::vector<std::string>{"img/atlas#1", "img/c.txt", "img/movie", "img/s.sprite"}));
}

// addResource gives the current level and takes ownership; finishLoading runs postLoad once.
TEST_F(ResourceTest, AddedResourcesArePostLoadedOnce) {
  s_postLoads = 0;
  s_deletions = 0;
  manager->setResourceLevel(2);
  CountingResource* counted = new CountingResource();
  counted->setPath(TavWString("Atlas/sub.png"));
  EXPECT_TRUE(manager->addResource(counted, TavWString("Atlas/sub.png")));
  EXPECT_EQ(counted->getLevel(), 2u);
  EXPECT_FALSE(manager->addResource(new CountingResource(), TavWString("ATLAS/SUB.PNG")));
  EXPECT_EQ(s_deletions, 1);
  manager->finishLoading();
  manager->finishLoading();
  EXPECT_EQ(s_postLoads, 1);
  manager->unloadResourceLevel(2, false);
  EXPECT_EQ(s_deletions, 2);
}

// The common module sets both root tags and loads the Common package at the current level.
TEST_F(ResourceTest, CommonModuleLoadsCommonPackage) {
  XmlResource::setRootElementName(TavWString("X"));
  XmlResource::setSecondaryRootElementName(TavWString("Y"));
  dir.write("Common/a.xml", "<ZRT><Item id=\"c\"/></ZRT>");
  initCommonModule();
  EXPECT_STREQ(XmlResource::getRootElementName(), "TAV");
  EXPECT_STREQ(XmlResource::getSecondaryRootElementName(), "ZRT");
  ASSERT_NE(xml("Common/a.xml"), nullptr);
  EXPECT_NE(xml("Common/a.xml")->getElement(TavWString("Item"), TavWString("c")), nullptr);
}

// A FIFO in a package folder is skipped with a log line instead of holding the load forever in
// its open; the files around it still load. Should the load block, the FIFO is opened for
// writing and closed, which lets it go on, and the test fails.
TEST_F(ResourceTest, FifoInAPackageIsSkipped) {
  dir.write("Pipes/a.txt", "a");
  dir.write("Pipes/c.txt", "c");
  const std::string fifo = dir.file("Pipes/b.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::future<void> load = std::async(std::launch::async, [this] {
    manager->loadPackage(TavWString("Pipes"), false, false);
  });
  const bool finished = load.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  if (!finished) {
    int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) close(writer);
    load.wait();
  }
  EXPECT_TRUE(finished) << "the load blocked on the FIFO";
  EXPECT_EQ(text("Pipes/a.txt"), "a");
  EXPECT_EQ(text("Pipes/c.txt"), "c");
  EXPECT_FALSE(has("Pipes/b.txt"));
  EXPECT_TRUE(log.contains("Skipped \"" + fifo + "\": not a regular file")) << log.debugger();
}

namespace {
bool failRenames(FileOperation operation, const TavWString&) { return operation == FileOperation::Rename; }
}  // namespace

// Cache files are written under unique temporary names in the cache folder and renamed into
// place; a failed write or rename leaves nothing behind, and without a cache folder nothing is
// read or written at all.
TEST_F(ResourceTest, CacheFilesAreWrittenUnderUniqueNamesThenRenamed) {
  TempDir cache;
  const TavWString savedCache = manager->getCachePath();
  manager->setCachePath(TavWString((cache.path() + "/").c_str()));
  IOFile first, second;
  TavWString firstPath, secondPath;
  ASSERT_TRUE(manager->openCacheFileForWrite(TavWString("ABC"), first, firstPath));
  ASSERT_TRUE(manager->openCacheFileForWrite(TavWString("ABC"), second, secondPath));
  EXPECT_NE(firstPath, secondPath);
  EXPECT_TRUE(firstPath.startsWith(TavWString((cache.path() + "/ABC.").c_str())));
  struct stat st;
  ASSERT_EQ(stat(restest::utf8(firstPath).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(manager->cacheFileExists(TavWString("ABC")));
  first.write(5, "first");
  second.write(6, "second");
  manager->abandonCacheFile(second, secondPath);
  EXPECT_NE(stat(restest::utf8(secondPath).c_str(), &st), 0);
  EXPECT_TRUE(manager->commitCacheFile(first, firstPath, TavWString("ABC")));
  EXPECT_EQ(cache.read("ABC"), "first");
  EXPECT_NE(stat(restest::utf8(firstPath).c_str(), &st), 0);
  DataResource loaded;
  ASSERT_TRUE(manager->loadCachedFile(TavWString("ABC"), &loaded));
  EXPECT_EQ(loaded.getDataSize(), 5u);

  IOFile third;
  TavWString thirdPath;
  ASSERT_TRUE(manager->openCacheFileForWrite(TavWString("DEF"), third, thirdPath));
  setFileFaultHook(&failRenames);
  EXPECT_FALSE(manager->commitCacheFile(third, thirdPath, TavWString("DEF")));
  setFileFaultHook(nullptr);
  EXPECT_FALSE(manager->cacheFileExists(TavWString("DEF")));
  EXPECT_NE(stat(restest::utf8(thirdPath).c_str(), &st), 0);

  manager->setCachePath(TavWString());
  IOFile none;
  TavWString nonePath;
  EXPECT_FALSE(manager->openCacheFileForWrite(TavWString("ABC"), none, nonePath));
  EXPECT_FALSE(manager->cacheFileExists(TavWString("ABC")));
  EXPECT_FALSE(manager->loadCachedFile(TavWString("ABC"), &loaded));
  manager->setCachePath(savedCache);
}
