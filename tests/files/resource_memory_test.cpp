// The memory a screen's resources held goes back to the system when the screen is left: the state
// stack's pop unloads the screen's resource level, and the module's unload hook hands what was
// freed back at once (the allocator in force: mimalloc's collection, glibc's trim, or under
// AddressSanitizer its quarantine and free lists). Measured as the process's resident bytes,
// which is what the next screen's load adds to.
//
// The level is many files of 64 KB, below glibc's threshold for a mapping of their own, so that
// they lie inside the allocator's heap; the screen below keeps allocating while the level is
// loaded, so that the level's memory is not simply the heap's top that glibc trims by itself.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/DataResource.h"
#include "engine/kernel/State.h"
#include "engine/kernel/StateManager.h"
#include "tests/files/resource_support.h"

using restest::ResourceTest;

namespace {

constexpr size_t kFileBytes = 64 * 1024;
constexpr size_t kFileCount = 512;
constexpr size_t kLevelBytes = kFileBytes * kFileCount;  // 32 MB

// The process's resident bytes (/proc/self/statm's second field, in pages).
size_t residentBytes() {
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// A screen whose load reads a folder as a package (none for an empty name), at the screen's
// resource level.
class LevelState : public State {
public:
  explicit LevelState(const char* package) : m_package(package) {}
  void enter() override {}
  void suspend(bool) override {}
  void resume() override {}
  void update(float) override {}
  bool isLoading() override { return false; }
  void load() override {
    if (*m_package) ResourceManager::getInstance()->loadPackage(TavWString(m_package), false, false);
  }

private:
  const char* m_package;
};

TEST_F(ResourceTest, LeavingAScreenHandsWhatItsResourcesHeldBackToTheSystem) {
  // Distinct bytes in every page, so no page of a file is one the system shares.
  for (size_t i = 0; i < kFileCount; ++i) {
    std::string bytes(kFileBytes, '\0');
    for (size_t k = 0; k < bytes.size(); k += 8) std::snprintf(&bytes[k], 8, "%07zx", (i * kFileBytes + k) & 0xFFFFFFF);
    dir.write("Level/part" + std::to_string(i) + ".bin", bytes);
  }
  StateManager* states = StateManager::getInstance();
  states->pushState(new LevelState(""));  // the screen below: level 0
  states->update(1);
  const size_t before = residentBytes();
  states->pushState(new LevelState("Level"));  // the screen with the level's data: level 1
  states->update(1);
  uintptr_t highest = 0;  // the end of the level's highest data block
  for (size_t i = 0; i < kFileCount; ++i) {
    const TavWString resID(("Level/part" + std::to_string(i) + ".bin").c_str());
    DataResource* part = dynamic_cast<DataResource*>(manager->getResource(resID));
    ASSERT_NE(part, nullptr) << i;
    ASSERT_EQ(part->getLevel(), 1u);
    ASSERT_EQ(part->getDataSize(), kFileBytes);
    highest = std::max(highest, reinterpret_cast<uintptr_t>(part->getData()) + kFileBytes);
  }
  // What the screen below allocates while the level is loaded stays after it: under glibc, blocks
  // until one lies above the level's data, where the heap's top would otherwise be trimmed with
  // the level's memory as it is freed (other allocators place it elsewhere: a megabyte at most).
  std::vector<std::unique_ptr<char[]>> below;
  while (below.size() < 1024 && (below.empty() || reinterpret_cast<uintptr_t>(below.back().get()) < highest)) {
    below.emplace_back(new char[1024]);
    below.back()[0] = char(below.size());
  }
  const size_t loaded = residentBytes();

  states->popState(true);
  states->update(1);
  const size_t after = residentBytes();
  EXPECT_EQ(manager->getResource(TavWString("Level/part0.bin")), nullptr);
  StateManager::destroyInstance();

  // The level is seen at all, and after the pop at most a quarter of it is still resident.
  ASSERT_GE(loaded, before + kLevelBytes * 3 / 4) << "the level's data should be resident once loaded";
  EXPECT_LE(after, before + kLevelBytes / 4)
      << "resident after the unload: " << (after - before) / 1024 << " KB above the screen below's, with "
      << (loaded - before) / 1024 << " KB loaded";
}

}  // namespace
