// The memory a screen's resources held goes back to the system when the screen is left: the state
// stack's pop unloads the screen's resource level, and the module's unload hook hands what was
// freed back at once (mimalloc's collection with its delay set aside for the unload, or glibc's
// trim). Measured as the process's resident bytes, which is what the next screen's load adds to.
// Under AddressSanitizer freed blocks wait in the sanitizer's quarantine, which nothing in the
// product empties (it is what finds a use after free), so there the figure is the sanitizer's
// count of bytes in live blocks: the level's resources must be gone, though the hand-back has
// nothing to return.
//
// The level is many files of 64 KB, below glibc's threshold for a mapping of their own, so that
// they lie inside the allocator's heap; the screen below keeps allocating while the level is
// loaded, so that the level's memory is not simply the heap's top that glibc trims by itself.
//
// Only while the screen changes (from the push or pop until it completes: the unload of the
// screen left, the load of the next): while a screen runs the allocator keeps what is freed, so
// that buffers freed and taken again (as the GL driver's are) stay mapped rather than fault in
// anew, and hands it back in one frame 25 seconds or more after the last hand-back of the engine's
// clock once the engine has freed 8 MB since then, or for 2 s once the process has grown by 4 MB.
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/memory/MemoryCore.h"
#include "engine/files/DataResource.h"
#include "engine/kernel/State.h"
#include "engine/kernel/StateManager.h"
#include "tests/files/resource_support.h"
#include "tests/support/ManualClock.h"

using restest::ResourceTest;

// AddressSanitizer builds (g++ says so by __SANITIZE_ADDRESS__, clang by __has_feature).
#if defined(__SANITIZE_ADDRESS__)
#define TAV_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAV_TEST_ASAN 1
#endif
#endif
#if defined(TAV_TEST_ASAN)
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// The sanitizer runtime's own entry point (g++ ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif
#endif

namespace {

constexpr size_t kFileBytes = 64 * 1024;
constexpr size_t kFileCount = 512;
constexpr size_t kLevelBytes = kFileBytes * kFileCount;  // 32 MB

// What the allocator holds for the process: its resident bytes (/proc/self/statm's second
// field, in pages), or under AddressSanitizer the bytes in live blocks (the quarantine's are not
// counted).
size_t heldBytes() {
#if defined(TAV_TEST_ASAN)
  return __sanitizer_get_current_allocated_bytes();
#else
  FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0, resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
#endif
}

// Whether the process's malloc is mimalloc (optimised builds link it in place of glibc's).
bool mallocIsMimalloc() { return dlsym(RTLD_DEFAULT, "mi_version") != nullptr; }

// Whether the build links mimalloc as the process's malloc (tests/files/memory/CMakeLists.txt).
#if defined(TAV_MIMALLOC)
constexpr bool kBuildLinksMimalloc = true;
#else
constexpr bool kBuildLinksMimalloc = false;
#endif

// Fresh pages the process has taken from the system so far (minor page faults, every thread).
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Writes bytes distinct in every page, so no page of a file is one the system shares.
void writeLevel(TempDir& dir, const std::string& folder, size_t files, size_t bytesEach) {
  for (size_t i = 0; i < files; ++i) {
    std::string bytes(bytesEach, '\0');
    for (size_t k = 0; k < bytes.size(); k += 8) std::snprintf(&bytes[k], 8, "%07zx", (i * bytesEach + k) & 0xFFFFFFF);
    dir.write(folder + "/part" + std::to_string(i) + ".bin", bytes);
  }
}

// A screen whose load reads a folder as a package (none for an empty name), at the screen's
// resource level.
class LevelState : public restest::LoadOnlyState {
public:
  explicit LevelState(const char* package) : m_package(package) {}
  void load() override {
    if (*m_package) ResourceManager::getInstance()->loadPackage(TavWString(m_package), false, false);
  }

private:
  const char* m_package;
};

// The checks of mimalloc's keeping below skip where the process's malloc is another; in a build
// that links mimalloc (the one a player runs) they must run, so there the malloc must be it.
TEST(ResourceMemoryBuild, TheProcessMallocIsTheOneTheBuildLinks) {
  EXPECT_EQ(mallocIsMimalloc(), kBuildLinksMimalloc) << "mi_version " << (mallocIsMimalloc() ? "found" : "not found");
}

TEST_F(ResourceTest, LeavingAScreenHandsWhatItsResourcesHeldBackToTheSystem) {
  writeLevel(dir, "Level", kFileCount, kFileBytes);
  StateManager* states = StateManager::getInstance();
  states->pushState(new LevelState(""));  // the screen below: level 0
  states->update(1);
  const size_t before = heldBytes();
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
  const size_t loaded = heldBytes();

  states->popState(true);
  states->update(1);
  const size_t after = heldBytes();
  EXPECT_EQ(manager->getResource(TavWString("Level/part0.bin")), nullptr);
  StateManager::destroyInstance();

  // The pop hands at least three quarters of the level back, and after it at most a quarter of the
  // level is resident above what was before the level. (The level may have been loaded into
  // memory that earlier work in the process freed and the allocator kept: then the resident
  // memory grew by less than the level as it loaded, and the pop hands that back too.)
  ASSERT_GE(loaded, after + kLevelBytes * 3 / 4)
      << "handed back by the pop: " << (loaded > after ? (loaded - after) / 1024 : 0) << " KB of the level's "
      << kLevelBytes / 1024 << " KB";
  EXPECT_LE(after, before + kLevelBytes / 4)
      << "held after the unload: " << (after - before) / 1024 << " KB above the screen below's, with "
      << (loaded - before) / 1024 << " KB loaded";
}

TEST_F(ResourceTest, AfterAnUnloadBuffersFreedAndTakenAgainStayMapped) {
  // The engine sets mimalloc's delay; glibc trims a freed top of its heap by its own threshold,
  // and the sanitizer's quarantine gives every allocation fresh memory by design.
#if defined(TAV_TEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer's quarantine hands every allocation fresh pages";
#endif
  if (!mallocIsMimalloc()) GTEST_SKIP() << "the delay before freed memory goes back is glibc's own";
  writeLevel(dir, "Small", 4, kFileBytes);
  StateManager* states = StateManager::getInstance();
  states->pushState(new LevelState(""));
  states->update(1);
  states->pushState(new LevelState("Small"));
  states->update(1);
  ASSERT_NE(manager->getResource(TavWString("Small/part0.bin")), nullptr);
  states->popState(true);
  states->update(1);
  ASSERT_EQ(manager->getResource(TavWString("Small/part0.bin")), nullptr) << "the level was not unloaded";

  // Two buffers of 1 MB taken, written and freed in turn, as a frame's vertex and texture buffers
  // are: handed back at once, every page of each faults in anew at every round.
  constexpr size_t kBufferBytes = 1 << 20;
  constexpr int kRounds = 100;
  const size_t pagesTouched = 2 * kRounds * kBufferBytes / static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const long faultsBefore = minorFaults();
  for (int round = 0; round < kRounds; ++round) {
    std::unique_ptr<char[]> first(new char[kBufferBytes]);
    std::unique_ptr<char[]> second(new char[kBufferBytes]);
    std::memset(first.get(), round, kBufferBytes);
    std::memset(second.get(), round + 1, kBufferBytes);
    ASSERT_EQ(first[kBufferBytes - 1] + 1, second[0]);
  }
  const long faults = minorFaults() - faultsBefore;
  StateManager::destroyInstance();
  EXPECT_LE(static_cast<size_t>(faults), pagesTouched / 4)
      << faults << " fresh pages for " << pagesTouched << " pages written";
}

// What a moment of a screen's life does with memory freed in it: whether the heap manager returns
// freed memory at once then, and (under mimalloc) how much of 16 buffers of 1 MB, written and
// freed in turn, left the resident memory when they were freed.
struct FreedMemory {
  bool returning = false;
  bool measured = false;
  size_t returnedBytes = 0;
};

constexpr size_t kProbeBuffer = 1 << 20;
constexpr size_t kProbeBuffers = 16;

FreedMemory probeFreedMemory() {
  FreedMemory probe;
  probe.returning = MemoryCore::isReturningFreedMemory();
  // Under glibc a buffer of 1 MB is a mapping of its own, unmapped when freed; under the sanitizer
  // it waits in the quarantine. Only mimalloc's keeping is the engine's setting.
  if (!mallocIsMimalloc()) return probe;
  std::vector<std::unique_ptr<char[]>> buffers;
  for (size_t i = 0; i < kProbeBuffers; ++i) {
    buffers.emplace_back(new char[kProbeBuffer]);
    std::memset(buffers.back().get(), int(i + 1), kProbeBuffer);
  }
  const size_t written = heldBytes();
  buffers.clear();
  const size_t freed = heldBytes();
  probe.measured = true;
  probe.returnedBytes = written > freed ? written - freed : 0;
  return probe;
}

// A screen that probes the memory it frees at each moment of its life, under "NAME.MOMENT"; its
// load takes one frame (isLoading answers true once), as a screen's loading layers do.
class ProbedState : public State {
public:
  ProbedState(std::map<std::string, FreedMemory>& probes, const char* name) : m_probes(probes), m_name(name) {}
  void load() override { record("load"); }
  bool isLoading() override {
    if (m_loaded) return false;
    m_loaded = true;
    record("isLoading");
    return true;
  }
  void enter() override { record("enter"); }
  void update(float) override { record("update"); }
  void suspend(bool popping) override { record(popping ? "suspend popping" : "suspend"); }
  void resume() override { record("resume"); }

private:
  void record(const char* moment) { m_probes[m_name + "." + moment] = probeFreedMemory(); }
  std::map<std::string, FreedMemory>& m_probes;
  std::string m_name;
  bool m_loaded = false;
};

TEST_F(ResourceTest, AChangeOfScreenReturnsFreedMemoryAtOnceFromItsRequestToItsEnd) {
  std::map<std::string, FreedMemory> probes;
  StateManager* states = StateManager::getInstance();
  states->pushState(new ProbedState(probes, "below"));
  for (int frame = 0; frame < 3; ++frame) states->update(1);  // loaded, entered, one frame run
  states->pushState(new ProbedState(probes, "top"));
  for (int frame = 0; frame < 3; ++frame) states->update(1);
  states->popState(true);
  states->update(1);
  probes.erase("below.update");  // the frame run before the push (the same case as after the pop)
  states->update(1);
  const bool returningAfterwards = MemoryCore::isReturningFreedMemory();
  StateManager::destroyInstance();

  EXPECT_FALSE(returningAfterwards);
  const struct {
    const char* moment;
    bool returnsAtOnce;
  } cases[] = {
      {"below.enter", true},
      // The push: the top screen's load (in its push and in the frames it loads in), its entry,
      // and the screen below set aside.
      {"top.load", true},
      {"top.isLoading", true},
      {"below.suspend", true},
      {"top.enter", true},
      // The screen running.
      {"top.update", false},
      // The pop: the top screen leaving and the screen below taken up again.
      {"top.suspend popping", true},
      {"below.resume", true},
      {"below.update", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.moment);
    const auto found = probes.find(c.moment);
    ASSERT_NE(found, probes.end()) << "the state stack never reached this moment";
    const FreedMemory& probe = found->second;
    EXPECT_EQ(probe.returning, c.returnsAtOnce);
    if (!probe.measured) continue;
    // At once: all but the last buffer's page (which mimalloc may keep for the next one of its
    // size) leave the resident memory as they are freed; kept: none does.
    if (c.returnsAtOnce) {
      EXPECT_GE(probe.returnedBytes, kProbeBuffers * kProbeBuffer * 3 / 4) << probe.returnedBytes / 1024 << " KB returned";
    } else {
      EXPECT_LE(probe.returnedBytes, kProbeBuffers * kProbeBuffer / 4) << probe.returnedBytes / 1024 << " KB returned";
    }
  }
}

// A screen that runs one frame a second of a manual clock and notes, at each of its updates, the
// seconds since it entered and whether freed memory goes back at once in that frame. It takes
// buffers of 1 MB and writes them, as `takes` says (megabytes at a second, second 0 for its load,
// while the screen changes), and frees them all in the frame of second `freeAt`, noting the
// resident bytes before and after the free.
class RunningState : public restest::LoadOnlyState {
public:
  using Takes = std::vector<std::pair<uint32_t, size_t>>;
  RunningState(ManualClock& clock, std::vector<std::pair<uint32_t, bool>>& frames, Takes takes, uint32_t freeAt)
      : m_clock(clock), m_frames(frames), m_takes(std::move(takes)), m_freeAt(freeAt) {}
  void load() override { take(0); }
  void enter() override { m_entered = m_clock.now(); }
  void update(float) override {
    const uint32_t second = (m_clock.now() - m_entered) / 1000;
    m_frames.emplace_back(second, MemoryCore::isReturningFreedMemory());
    if (second > 0) take(second);
    if (second != m_freeAt) return;
    written = heldBytes();
    m_buffers.clear();
    freed = heldBytes();
  }
  size_t written = 0;
  size_t freed = 0;

private:
  void take(uint32_t second) {
    for (const auto& [at, megabytes] : m_takes) {
      if (at != second) continue;
      for (size_t i = 0; i < megabytes; ++i) {
        m_buffers.emplace_back(new char[kProbeBuffer]);
        std::memset(m_buffers.back().get(), int(i + 1), kProbeBuffer);
      }
    }
  }
  ManualClock& m_clock;
  std::vector<std::pair<uint32_t, bool>>& m_frames;
  const Takes m_takes;
  const uint32_t m_freeAt;
  std::vector<std::unique_ptr<char[]>> m_buffers;
  uint32_t m_entered = 0;
};

// While a screen runs, what it frees goes back in one frame 25 s or more after the last hand-back
// (the change of screen ended at second 0), the first such frame once the engine has freed 8 MB
// since that hand-back (the frame after the free: the update looks before the screen's own), and
// never for a screen that has freed less; or sooner when the process has grown: the update that
// finds the resident memory 4 MB above its lowest since it settled, 3 s after the last hand-back
// (what a screen takes in its first seconds is what it uses at every frame), opens a stretch of 2 s
// (seconds 6 and 7, ended at the update of second 8), and each growth by as much within it moves
// its end on; what a screen takes and frees before it has settled goes back in the frame of
// second 3 when it is worth a hand-back. Buffers kept across a frame boundary are seen by every allocator (glibc maps 1 MB
// blocks of their own and unmaps them at the free); under mimalloc where the freed buffers went
// is measured too: kept until the hand-back, kept for good, or gone at the free inside the stretch.
constexpr uint32_t kGoneAtTheFree = 0;
constexpr uint32_t kKeptForGood = 61;  // past the last second run

TEST_F(ResourceTest, ARunningScreenHandsWhatItFreesBackOnceItIsWorthItOrOnceItHasGrown) {
  const struct {
    const char* name;
    RunningState::Takes takes;
    uint32_t freeAt;  // 0: never
    std::vector<uint32_t> returningFrames;
    uint32_t handedBackAt;  // the second whose frame hands the freed buffers back, or one of the above
  } cases[] = {
      {"a steady screen that frees nothing: no hand-back", {}, 0, {}, kKeptForGood},
      {"16 MB taken at the load, freed at second 5: no growth, kept until second 25", {{0, 16}}, 5, {25}, 25},
      {"16 MB taken at the load, freed at second 30: handed back in the next frame", {{0, 16}}, 30, {31}, 31},
      {"16 MB taken at second 5, freed at second 6: a stretch from second 6", {{5, 16}}, 6, {6, 7}, kGoneAtTheFree},
      {"1 MB taken at second 5, freed at second 6: neither growth nor worth a hand-back", {{5, 1}}, 6, {},
       kKeptForGood},
      {"6 MB taken at seconds 1 and 2, as a screen's first frames take their buffers, kept: no growth",
       {{1, 3}, {2, 3}}, 0, {}, kKeptForGood},
      {"8 MB taken at second 1, freed at second 2: handed back once the screen has settled", {{1, 8}}, 2, {3}, 3},
      {"8 MB taken at seconds 5 and 6, freed at second 8: growing on, the stretch lasts to second 8",
       {{5, 8}, {6, 8}}, 8, {6, 7, 8}, kGoneAtTheFree},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock;
    std::vector<std::pair<uint32_t, bool>> frames;
    StateManager* states = StateManager::getInstance();
    RunningState* screen = new RunningState(clock, frames, c.takes, c.freeAt);
    states->pushState(screen);
    states->update(1);  // loaded and entered: the change of screen ends now
    std::vector<size_t> resident(61);  // after the update of each second
    for (uint32_t second = 1; second <= 60; ++second) {
      clock.advance(1000);
      states->update(1000);
      resident[second] = heldBytes();
    }
    const size_t written = screen->written, freed = screen->freed;
    StateManager::destroyInstance();

    std::vector<uint32_t> returning;
    for (const auto& frame : frames)
      if (frame.second) returning.push_back(frame.first);
    EXPECT_EQ(returning, c.returningFrames);
    ASSERT_EQ(frames.size(), 60u);
    size_t megabytes = 0;
    for (const auto& take : c.takes) megabytes += take.second;
    if (!mallocIsMimalloc() || megabytes == 0) continue;  // the keeping is mimalloc's
    const size_t bytes = megabytes * kProbeBuffer;
    const size_t returnedAtTheFree = written - std::min(written, freed);
    if (c.handedBackAt == kGoneAtTheFree) {
      EXPECT_GE(returnedAtTheFree, bytes * 3 / 4) << returnedAtTheFree / 1024 << " KB returned at once";
      continue;
    }
    // Kept while the screen ran: none of it left the resident memory as it was freed ...
    EXPECT_LE(returnedAtTheFree, bytes / 4) << returnedAtTheFree / 1024 << " KB returned at once";
    // ... and still resident in the second before the hand-back (the last second run, when none
    // comes), then gone once its frame's stretch has ended at the next update: at least three
    // quarters of it.
    const size_t beforeStretch = resident[std::min(c.handedBackAt - 1, 60u)];
    EXPECT_GE(beforeStretch + bytes / 4, freed) << "resident fell before the hand-back: "
                                                << (freed - std::min(freed, beforeStretch)) / 1024 << " KB";
    if (c.handedBackAt == kKeptForGood) continue;
    const size_t afterStretch = resident[c.handedBackAt + 1];
    EXPECT_GE(beforeStretch, afterStretch + bytes * 3 / 4)
        << "handed back: " << (beforeStretch - std::min(beforeStretch, afterStretch)) / 1024 << " KB of "
        << bytes / 1024 << " KB";
  }
}

// Frees on other threads while the main thread opens and closes stretches of returning freed
// memory at once, as the state stack does while the loader and audio threads allocate: every byte
// they free in blocks above 128 KB is counted, and none of the small blocks (the measure of the
// periodic hand-back), read meanwhile from the main thread, and the stretches still pair up. Under mimalloc each stretch changes its delay while
// the others free (large blocks among them, whose spans read it); scripts/tsan test_resource_memory
// runs this under ThreadSanitizer.
TEST(ResourceMemoryThreads, FreesOnOtherThreadsAreCountedWhileStretchesOpenAndClose) {
  constexpr int kThreads = 3;
  constexpr int kBlocks = 300;     // at least, each
  constexpr int kStretches = 10;  // the threads free until these are done
  const size_t kSizes[] = {1024, 200 * 1024, 1024 * 1024};
  std::atomic<bool> stretchesDone{false};
  std::vector<size_t> freedBy(kThreads, 0);  // usable bytes each thread freed in blocks counted
  const size_t before = MemoryCore::getFreedBytes();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kBlocks || !stretchesDone.load(); ++i) {
        const size_t size = kSizes[(i + t) % 3];
        char* block = new char[size];
        block[0] = char(i);
        block[size - 1] = char(t);
        if (size > 1024) freedBy[t] += malloc_usable_size(block);
        delete[] block;
      }
    });
  }
  size_t freedByMain = 0;  // the same for the main thread's blocks
  size_t lastRead = before;
  bool monotonic = true;
  for (int stretch = 0; stretch < kStretches; ++stretch) {
    MemoryCore::beginReturningFreedMemory();
    std::unique_ptr<char[]> taken(new char[256 * 1024]);
    taken[0] = 1;
    freedByMain += malloc_usable_size(taken.get());
    taken.reset();
    MemoryCore::endReturningFreedMemory();
    const size_t read = MemoryCore::getFreedBytes();
    monotonic = monotonic && read - before >= lastRead - before;
    lastRead = read;
  }
  stretchesDone.store(true);
  for (std::thread& thread : threads) thread.join();
  const size_t counted = MemoryCore::getFreedBytes() - before;
  EXPECT_FALSE(MemoryCore::isReturningFreedMemory());
  EXPECT_TRUE(monotonic) << "a read of the freed bytes went back";
  size_t expected = freedByMain;
  for (size_t bytes : freedBy) expected += bytes;
  EXPECT_EQ(counted, expected);
}

}  // namespace
