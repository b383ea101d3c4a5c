// Archive members against outside baselines: member lookups (1k and 10k members) against
// std::unordered_map of the same names, and reading a 1,000-file package from the archive
// against reading the same files natively (open/read/close). Outside a key scope every archive
// lookup derives the directory key and runs the Blowfish key schedule again (the key is not kept
// in memory); inside an EFSKeyScope (as a package load opens) the lookups share one schedule,
// wiped when the scope ends. The archive rows report the schedules they ran per iteration
// (schedules) and that work's share of their time (key_share).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <string_view>

#include "bench/BenchRatio.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/files/Blowfish.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"

namespace {

void putLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 255);
}

struct Member {
  std::string name;
  std::string data;
};

// Writes an archive of the members (no listings: lookups and reads only) in the layout the
// engine reads; the salt is fixed.
void writeArchive(const std::string& path, const std::vector<Member>& members) {
  constexpr uint32_t kBlock = 16;
  uint8_t salt[16];
  for (int i = 0; i < 16; ++i) salt[i] = uint8_t(i * 7 + 1);
  std::vector<std::pair<std::string, size_t>> keys;  // (key, member)
  for (size_t i = 0; i < members.size(); ++i) {
    char normalised[kMaxArchiveName + 1];
    size_t length = 0;
    if (!normaliseArchiveName(members[i].name.c_str(), normalised, length)) std::abort();
    std::string key(8, '\0');
    archiveSearchKey(normalised, length, reinterpret_cast<uint8_t*>(&key[0]));
    keys.emplace_back(key, i);
  }
  std::sort(keys.begin(), keys.end());
  std::string out(16, 'h');
  putLE32(out, 0);
  out.append(28, '\0');
  out.append(reinterpret_cast<const char*>(salt), 16);
  putLE32(out, kBlock);
  putLE32(out, uint32_t(members.size()));
  putLE32(out, 0);
  std::vector<uint64_t> offsets(members.size());
  uint64_t offset = out.size() + 16 * members.size();
  for (size_t i = 0; i < members.size(); ++i) {
    offset = (offset + kBlock - 1) / kBlock * kBlock;
    offsets[i] = offset;
    offset += members[i].data.size();
  }
  uint8_t key[16];
  archiveDirectoryKey(salt, key);
  BlowfishCipher cipher;
  cipher.setKey(key, 16);
  for (const auto& k : keys) {
    std::string entry = k.first;
    putLE32(entry, uint32_t(offsets[k.second] / kBlock));
    putLE32(entry, uint32_t(members[k.second].data.size()));
    cipher.encryptECB(reinterpret_cast<uint8_t*>(&entry[0]), 16);
    out += entry;
  }
  cipher.clear();
  for (size_t i = 0; i < members.size(); ++i) {
    out.append(offsets[i] - out.size(), '\0');
    out += members[i].data;
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) std::abort();
}

// A scratch folder removed at exit.
const std::string& scratch() {
  static std::string path = [] {
    char folder[] = "/tmp/efs_bench.XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    return std::string(folder);
  }();
  return path;
}

std::vector<std::string> memberNames(size_t count, const char* folder) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    char name[96];
    std::snprintf(name, sizeof name, "%s/Sub%02zu/Item_%05zu.xml", folder, i % 37, i);
    names.push_back(name);
  }
  return names;
}

// One archive holding the lookup sets and the package, mounted once; the package also as
// native files.
struct Fixture {
  std::vector<std::string> names1k, names10k, package, nativePaths;

  Fixture() {
    names1k = memberNames(1000, "Lookup1k");
    names10k = memberNames(10000, "Lookup10k");
    package = memberNames(1000, "Package");
    std::vector<Member> members;
    for (const auto* set : {&names1k, &names10k}) {
      for (const std::string& n : *set) members.push_back({n, "x"});
    }
    uint32_t x = 12345;
    for (const std::string& n : package) {
      x = x * 1664525u + 1013904223u;
      size_t size = 256 + (x >> 8) % 8192;  // 256 B to 8.4 KB, about 4.3 MB in all
      std::string data(size, '\0');
      for (size_t i = 0; i < size; ++i) data[i] = char('a' + (i * 7 + size) % 26);
      members.push_back({n, data});
      std::string path = scratch() + "/native/" + n;
      for (size_t slash = scratch().size() + 1; (slash = path.find('/', slash + 1)) != std::string::npos;) {
        mkdir(path.substr(0, slash).c_str(), 0755);
      }
      FILE* f = std::fopen(path.c_str(), "wb");
      if (!f || std::fwrite(data.data(), 1, size, f) != size || std::fclose(f) != 0) std::abort();
      nativePaths.push_back(path);
    }
    std::string archive = scratch() + "/bench.efs";
    writeArchive(archive, members);
    detachAllArchives();
    if (!mountArchive(TavWString(archive.c_str()))) std::abort();
  }
  ~Fixture() {
    detachAllArchives();
    std::string command = "rm -rf '" + scratch() + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", scratch().c_str());
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

const std::vector<std::string>& lookupSet(int64_t count) {
  return count == 1000 ? fixture().names1k : fixture().names10k;
}

// The directory key derivation and key schedule that every lookup runs, in ns.
double keyScheduleNs() {
  uint8_t salt[16] = {1, 2, 3};
  const int rounds = 2000;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    uint8_t key[16];
    salt[0] = uint8_t(i);
    archiveDirectoryKey(salt, key);
    BlowfishCipher cipher;
    cipher.setKey(key, 16);
    benchmark::DoNotOptimize(cipher.P[0]);
    cipher.clear();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Reports the key schedules run since before, per iteration, and their share of the time.
void reportSchedules(benchmark::State& state, uint64_t before, double elapsedNs) {
  const double iterations = double(state.iterations());
  const double schedules = double(getArchiveKeyScheduleCount() - before) / iterations;
  state.counters["schedules"] = schedules;
  state.counters["key_share"] = keyScheduleNs() * schedules / (elapsedNs / iterations);
}

void tavLookup(benchmark::State& state) {
  const auto& names = lookupSet(state.range(0));
  std::vector<TavWString> wide;
  for (const std::string& n : names) wide.push_back(TavWString(n.c_str()));
  size_t i = 0;
  const uint64_t before = getArchiveKeyScheduleCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    MountedEFS* mount = nullptr;
    EFSEntry entry;
    if (findArchiveEntry(wide[i], mount, entry) < 0) state.SkipWithError("member not found");
    benchmark::DoNotOptimize(entry.size);
    if (++i == wide.size()) i = 0;
  }
  const double elapsedNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.SetItemsProcessed(state.iterations());
  reportSchedules(state, before, elapsedNs);
}

void baseLookup(benchmark::State& state) {
  const auto& names = lookupSet(state.range(0));
  // Keys and table on the system allocator, hashed as the standard library hashes strings.
  struct Hash {
    size_t operator()(const tavbench::SysString& s) const { return std::hash<std::string_view>()(s); }
  };
  tavbench::SysUnorderedMap<tavbench::SysString, uint32_t, Hash> map;
  std::vector<tavbench::SysString> keys;
  for (size_t k = 0; k < names.size(); ++k) {
    keys.emplace_back(names[k].data(), names[k].size());
    map.emplace(keys.back(), uint32_t(k));
  }
  size_t i = 0;
  for (auto _ : state) {
    auto found = map.find(keys[i]);
    if (found == map.end()) state.SkipWithError("name not found");
    benchmark::DoNotOptimize(found->second);
    if (++i == names.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

// Reads the package from the archive; when scoped, each pass is one key scope, as a package
// load is.
void readPackage(benchmark::State& state, bool scoped) {
  const auto& names = fixture().package;
  std::vector<TavWString> wide;
  for (const std::string& n : names) wide.push_back(TavWString(n.c_str()));
  size_t bytes = 0;
  const uint64_t before = getArchiveKeyScheduleCount();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    bytes = 0;
    alignas(EFSKeyScope) unsigned char storage[sizeof(EFSKeyScope)];
    EFSKeyScope* scope = scoped ? new (storage) EFSKeyScope() : nullptr;
    for (const TavWString& n : wide) {
      size_t size = 0;
      void* data = readWholeFile(n, size);
      if (!data) state.SkipWithError("member not read");
      bytes += size;
      memoryFree(data);
    }
    if (scope) scope->~EFSKeyScope();
  }
  const double elapsedNs =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
  reportSchedules(state, before, elapsedNs);
}

void tavPackage(benchmark::State& state) { readPackage(state, false); }
void tavPackageScoped(benchmark::State& state) { readPackage(state, true); }

void basePackage(benchmark::State& state) {
  const auto& paths = fixture().nativePaths;
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& p : paths) {
      int fd = open(p.c_str(), O_RDONLY);
      struct stat st;
      if (fd < 0 || fstat(fd, &st) != 0) {
        state.SkipWithError("file not read");
        break;
      }
      void* data = std::malloc(size_t(st.st_size));
      ssize_t got = read(fd, data, size_t(st.st_size));
      close(fd);
      if (got != st.st_size) state.SkipWithError("short read");
      bytes += size_t(got);
      benchmark::DoNotOptimize(data);
      std::free(data);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(tavLookup)->Name("tav/lookup members")->Arg(1000)->Arg(10000);
BENCHMARK(baseLookup)->Name("base/lookup members")->Arg(1000)->Arg(10000);
BENCHMARK(tavPackage)->Name("tav/read 1000-file package")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(tavPackageScoped)->Name("tav/read 1000-file package, key scope")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(basePackage)->Name("base/read 1000-file package")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);
// The same native read, as the baseline of the scoped row.
BENCHMARK(basePackage)->Name("base/read 1000-file package, key scope")->Iterations(tavbench::kSlowRowIterations)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The archive and the native files are written before the first benchmark, not inside it.
  return tavbench::runMain(argc, argv, [] { fixture(); });
}
