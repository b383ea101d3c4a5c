/*
 * Tests reading through mounted EFS archives: member lookup, folder listings, refusal of malformed
 * archives, and key schedules shared by EFSKeyScope. A test mounts either the packed
 * TAV_TEST_ARCHIVE or bytes built by RawArchive, then reads through the ordinary file and folder
 * calls, which ask the archives before the native files. The mount list and data path are shared
 * by the whole process, so the Archives fixture resets them around each test. The scope tests
 * compare differences of getArchiveKeyScheduleCount, so an extra lookup between two readings of
 * the counter changes the expected number.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/Blowfish.h"
#include "engine/files/EFS.h"
#include "engine/files/IOFile.h"
#include "engine/files/ResourceManager.h"
#include "tests/files/resource_support.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

namespace {

std::string str(const TavWString& s) { return TavWStringToChar(s).c_str(); }
TavWString wide(const std::string& s) { return TavWString(s.c_str()); }

// Returns "<null>" on failure, so a missing file can be told from an empty one, which gives "".
// The buffer belongs to the caller and goes back through memoryFree once it is copied.
std::string readAll(const std::string& path) {
  size_t size = 99;
  void* data = readWholeFile(wide(path), size);
  if (!data) return "<null>";
  std::string text(static_cast<const char*>(data), size);
  memoryFree(data);
  return text;
}

std::vector<std::string> listing(const std::string& folder, uint32_t flags, bool recursive) {
  IODir dir;
  std::vector<std::string> out;
  // The marker entry keeps a folder that cannot be opened distinct from one that opens and lists
  // nothing.
  if (!dir.open(wide(folder))) return {"<not open>"};
  TavPathList list;
  dir.listEntries(list, flags, recursive);
  for (TavPathList::Node* n = list.begin(); n != list.end(); n = list.next(n)) out.push_back(str(n->value));
  return out;
}

// Appends the low byte first: 16 becomes 10 00 00 00.
void putLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 255);
}

// The salt of every RawArchive.
void rawSalt(uint8_t salt[16]) {
  // The salt is fixed, so different RawArchives have the same directory key; the scope tests rely
  // on this when they count distinct salts.
  for (int i = 0; i < 16; ++i) salt[i] = uint8_t(i * 11 + 3);
}

// Builds archive bytes by hand, so tests can write what no packer would. Members added with
// addMember get their place when the bytes are made; raw entries keep the index given.
struct RawArchive {
  struct Entry {
    std::string name;  // normalised before hashing
    uint32_t index;
    uint32_t size;
    bool placed;
    std::string payload;
  };
  std::vector<Entry> entries;
  // Entry indices count in this unit. The default equals the 16-byte alignment of member data, so
  // the division in bytes() is exact.
  uint32_t blockSize = 16;
  // A negative value means the real entry count is written. The wider type leaves the full 32-bit
  // range free for false counts.
  int64_t entryCountOverride = -1;

  void addMember(const std::string& name, const std::string& bytes) {
    entries.push_back({name, 0, uint32_t(bytes.size()), true, bytes});
  }
  void addRaw(const std::string& name, uint32_t index, uint32_t size) {
    entries.push_back({name, index, size, false, std::string()});
  }

  // Lays out a 76-byte header (16 + 4 + 24 + 4 + 16 + 4 + 4 + 4), then one encrypted 16-byte entry
  // per member, zero padding up to dataStart, and the member data. The data is placed first
  // because the entries need its block indices.
  std::string bytes() const {
    uint8_t salt[16];
    rawSalt(salt);
    std::string out(16, 'h');
    putLE32(out, 0);  // L
    out.append(24, '\0');
    putLE32(out, 0);
    out.append(reinterpret_cast<const char*>(salt), 16);
    putLE32(out, blockSize);
    putLE32(out, entryCountOverride >= 0 ? uint32_t(entryCountOverride) : uint32_t(entries.size()));
    putLE32(out, 0);

    // Member data after the directory, each at a 16-byte boundary.
    std::string data;
    // Rounds the end of the directory up to 16. With one entry, 76 + 16 = 92 becomes 96, so the
    // first member gets block index 96 / 16 = 6.
    size_t dataStart = (76 + 16 * entries.size() + 15) / 16 * 16;
    std::vector<uint32_t> indices;
    for (const Entry& e : entries) {
      if (!e.placed) {
        indices.push_back(e.index);
        continue;
      }
      while (data.size() % 16) data += '\0';
      // A block size of 0 is a case under test, so the division is skipped and a dummy index of 1
      // is written. Otherwise the builder itself would divide by zero.
      indices.push_back(blockSize ? uint32_t((dataStart + data.size()) / blockSize) : 1);
      data += e.payload;
    }

    std::vector<std::string> dir;
    for (size_t k = 0; k < entries.size(); ++k) {
      const Entry& e = entries[k];
      char normalised[kMaxArchiveName + 1];
      size_t length = 0;
      EXPECT_TRUE(normaliseArchiveName(e.name.c_str(), normalised, length));
      std::string entry(16, '\0');
      // An entry is the 8-byte search key, then the block index at offset 8 and the size at offset
      // 12, both low byte first.
      archiveSearchKey(normalised, length, reinterpret_cast<uint8_t*>(&entry[0]));
      for (int i = 0; i < 4; ++i) {
        entry[8 + i] = char(indices[k] >> (8 * i));
        entry[12 + i] = char(e.size >> (8 * i));
      }
      dir.push_back(entry);
    }
    // The order is that of the plain keys, compared as unsigned bytes, so sorting has to come
    // before the encryption below.
    std::sort(dir.begin(), dir.end(), [](const std::string& a, const std::string& b) {
      return std::memcmp(a.data(), b.data(), 8) < 0;
    });
    uint8_t key[16];
    archiveDirectoryKey(salt, key);
    BlowfishCipher cipher;
    cipher.setKey(key, 16);
    for (std::string& e : dir) {
      // Entries are encrypted in place one at a time; 16 bytes make two whole cipher blocks, as
      // encryptECB requires.
      cipher.encryptECB(reinterpret_cast<uint8_t*>(&e[0]), 16);
      out += e;
    }
    cipher.clear();
    // Relies on out holding exactly 76 + 16 * n bytes here. If the header grows without dataStart
    // following, the member indices are wrong or this unsigned subtraction wraps.
    out.append(dataStart - out.size(), '\0');
    return out + data;
  }
};

// Builds a folder listing: a 32-bit count, then per record a folder flag, a length byte and the
// name without a terminator. The count is passed separately so that a test can make it disagree
// with the records. The length byte limits a name to 255 characters.
std::string listingBytes(uint32_t count, const std::vector<std::pair<std::string, bool>>& records) {
  std::string out;
  putLE32(out, count);
  for (const auto& r : records) {
    out += char(r.second ? 1 : 0);
    out += char(r.first.size());
    out += r.first;
  }
  return out;
}

class Archives : public ::testing::Test {
protected:
  void SetUp() override {
    // Detaching first means the test starts with an empty mount list whatever ran before it in
    // this process.
    detachAllArchives();
    data = root.path() + "/Data/";
    root.mkdirs("Data");
    ResourceManager::getInstance()->setDataPath(wide(data));
  }
  void TearDown() override {
    detachAllArchives();
    ResourceManager::getInstance()->setDataPath(TavWString());
  }
  // Writes the archive into the data folder and mounts it by its bare name, which is resolved
  // through the data path set in SetUp. The result is mountArchive's own, so refusals can be
  // tested too.
  bool mountBytes(const std::string& name, const std::string& bytes) {
    root.write("Data/" + name, bytes);
    return mountArchive(wide(name));
  }

  TempDir root;
  std::string data;
};

}  // namespace

TEST_F(Archives, PackedArchiveServesReadsBeforeNativeFiles) {
  root.write("Data/readme.txt", "from the folder");
  root.write("Data/native-only.txt", "native");
  // Read before mounting to show that the native file is reachable; the same path must give the
  // archive's text afterwards.
  EXPECT_EQ(readAll("readme.txt"), "from the folder");
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  EXPECT_EQ(getMountedArchiveCount(), 1u);

  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"readme.txt", "from the archive"},
      {"UI/Menu/A.png", "menu picture"},
      {"ui\\menu\\a.png", "menu picture"},  // backslashes and capitals normalise
      {"/ui/menu/a.png", "menu picture"},
      {"native-only.txt", "native"},        // not in the archive: the native file
      {"Common/sub/deep.xml", "<TAV/>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readAll(c.path), c.expected) << c.path;
    IOFile file;
    // Opens the same path through IOFile as well, so the streaming route must find the same member
    // as the whole-file read.
    ASSERT_TRUE(file.open(TavWString(c.path), kFileModeRead)) << c.path;
    EXPECT_EQ(file.getSize(), int64_t(std::strlen(c.expected)));
  }
  // Non-ASCII capitals are not folded.
  EXPECT_EQ(readAll("UI/MENU/\xC3\x84.png"), "<null>");

  // An empty member is a buffer of size 0, not a failure.
  size_t size = 5;
  void* empty = readWholeFile(TavWString("empty.bin"), size);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(size, 0u);
  memoryFree(empty);
}

TEST_F(Archives, MemberReadsAndSeeksStayInsideTheMember) {
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  IOFile file;
  ASSERT_TRUE(file.open(TavWString("common/DATA120.bin"), kFileModeRead));
  EXPECT_EQ(file.getSize(), 120);
  uint8_t buffer[200];
  EXPECT_TRUE(file.seek(kSeekStart, 90));
  // 90 + 100 would pass the end of the 120-byte member, so the read is cut to 120 - 90 = 30 bytes.
  // What follows in the archive must not leak into the buffer.
  EXPECT_EQ(file.read(100, buffer), 30u);
  EXPECT_EQ(buffer[0], '0');  // the member holds "0123456789" twelve times
  EXPECT_EQ(buffer[29], '9');
  EXPECT_EQ(file.tell(), 120);
  EXPECT_TRUE(file.isEOF());

  struct Case {
    uint8_t origin;
    int64_t offset;
    int64_t position;
  } seeks[] = {{kSeekStart, -5, 0}, {kSeekEnd, 10, 120}, {kSeekEnd, -20, 100},
               {kSeekCurrent, -30, 70}, {kSeekStart, 1000, 120}};
  // The cases run on one open file and depend on their order: kSeekCurrent with -30 starts from
  // the 100 left by the case before it and gives 70. Targets outside the member are clamped, so -5
  // gives 0 and 120 + 10 gives 120.
  for (const Case& s : seeks) {
    file.seek(s.origin, s.offset);
    EXPECT_EQ(file.tell(), s.position) << int(s.origin) << " " << s.offset;
  }
  file.seek(kSeekStart, 7);
  EXPECT_TRUE(file.readExact(3, buffer));
  EXPECT_EQ(buffer[0], '7');
  // The position is 10 after the three bytes above, so 110 remain and an exact read of 200 has to
  // fail.
  EXPECT_FALSE(file.readExact(200, buffer));
  EXPECT_EQ(file.write(1, "x"), 0u);  // archives are read-only
  file.close();

  // readme.txt exists just as an archive member here, so there is no native file to rename.
  EXPECT_FALSE(renameFile(TavWString("readme.txt"), TavWString("moved.txt")));

  // Writing never reaches the archive: a relative write lands in the working folder.
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
  TempDir work;
  ASSERT_EQ(chdir(work.path().c_str()), 0);
  IOFile out;
  // The result is kept and checked after the working folder is restored, since that folder belongs
  // to the whole process and later tests would inherit the change.
  bool opened = out.open(TavWString("readme.txt"), kFileModeWrite);
  out.write(3, "new");
  out.close();
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_TRUE(opened);
  EXPECT_EQ(work.read("readme.txt"), "new");
  EXPECT_EQ(readAll("readme.txt"), "from the archive");
}

TEST_F(Archives, FolderListingsComeFromTheArchive) {
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  EXPECT_EQ(listing("Common", kListFiles | kListFolders, false),
            (std::vector<std::string>{"Common/data120.bin", "Common/sub"}));
  // The folder part is returned as the caller spelled it, here in lower case, while the names
  // below it keep the spelling stored in the archive.
  EXPECT_EQ(listing("common", kListFiles, true),
            (std::vector<std::string>{"common/data120.bin", "common/sub/deep.xml"}));
  // The root folder lists bare names, and a trailing "/" joins with one separator, as native
  // listings do.
  EXPECT_EQ(listing("", kListFolders, true),
            (std::vector<std::string>{"Common", "UI", "Common/sub", "UI/Menu"}));
  EXPECT_EQ(listing("Common/", kListFiles, true),
            (std::vector<std::string>{"Common/data120.bin", "Common/sub/deep.xml"}));
  // Every listed file reads back through the archive.
  for (const std::string& path : listing("", kListFiles, true)) {
    // Ties listing to lookup: a path that a listing returns must be usable unchanged to open the
    // file.
    EXPECT_NE(readAll(path), "<null>") << path;
  }
}

TEST_F(Archives, HostileArchivesAreRefused) {
  RawArchive good;
  good.addMember("a.txt", "aaa");
  // 99 bytes in all: 76 of header, 16 of directory, 4 of padding and 3 of data. The damaged
  // variants are cut or altered from this.
  std::string valid = good.bytes();

  RawArchive zeroBlock = good;
  zeroBlock.blockSize = 0;
  RawArchive manyEntries = good;
  // 0x10000000 entries of 16 bytes are 2^32 bytes, which would wrap to 0 in 32-bit arithmetic and
  // pass a naive size check.
  manyEntries.entryCountOverride = 0x10000000;
  std::string hugeL = valid;
  // Bytes 16 to 19 hold the length L that follows the 16 leading bytes; this sets it to
  // 0xFFFFFFFF.
  hugeL[16] = hugeL[17] = hugeL[18] = hugeL[19] = char(0xFF);

  // The cuts at 50 and 70 fall inside the 76-byte header; the one at 84 leaves half of the single
  // directory entry.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"truncated header", valid.substr(0, 50)},
      {"header without its last block", valid.substr(0, 70)},
      {"skip length beyond the file", hugeL},
      {"block size 0", zeroBlock.bytes()},
      {"entry count beyond the file", manyEntries.bytes()},
      {"directory cut short", valid.substr(0, 76 + 8)},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_FALSE(mountBytes("bad.efs", c.bytes)) << c.what;
    EXPECT_EQ(getMountedArchiveCount(), 0u) << c.what;
    // The log message is required for damaged contents; for an empty file the refusal alone is
    // checked.
    if (!c.bytes.empty()) {
      EXPECT_NE(log.debugger().find("ERROR: Archive"), std::string::npos) << c.what;
    }
  }
  // The unaltered bytes mount, so the refusals above come from the alterations and not from the
  // builder. It also shows that failed mounts do not block a later one.
  EXPECT_TRUE(mountBytes("good.efs", valid));
  EXPECT_EQ(readAll("a.txt"), "aaa");
}

TEST_F(Archives, BadMembersAreAbsent) {
  RawArchive first;
  first.addMember("fine.txt", "fine");
  first.addRaw("later.txt", 0, 4);          // index 0: absent here
  first.addRaw("outside.txt", 1000000, 4);  // past the end of the file
  // 0xFFFFFFFF * 16 does not fit in 32 bits, and adding the size overflows again, so the bounds
  // check has to work in a wider type.
  first.addRaw("overflow.txt", 0xFFFFFFFFu, 0xFFFFFFFFu);
  // Starts inside the file, at byte 16, but its size reaches far past the end: checking the start
  // alone would let it through.
  first.addRaw("toolong.txt", 1, 0x7FFFFFFF);
  RawArchive second;
  second.addMember("later.txt", "from the second archive");

  root.write("Data/outside.txt", "native outside");
  LogCapture log;
  ASSERT_TRUE(mountBytes("first.efs", first.bytes()));
  ASSERT_TRUE(mountBytes("second.efs", second.bytes()));
  EXPECT_EQ(readAll("fine.txt"), "fine");
  // An absent member in the first archive does not end the search; the next mount is asked, and
  // after the mounts the native file, as outside.txt shows.
  EXPECT_EQ(readAll("later.txt"), "from the second archive");
  EXPECT_EQ(readAll("outside.txt"), "native outside");
  EXPECT_EQ(readAll("overflow.txt"), "<null>");
  EXPECT_EQ(readAll("toolong.txt"), "<null>");
  EXPECT_NE(log.debugger().find("lies outside the archive"), std::string::npos);

  // A name too long for the archive is simply not in it.
  std::string longName(300, 'n');
  char normalised[kMaxArchiveName + 1];
  size_t length = 0;
  EXPECT_FALSE(normaliseArchiveName(longName.c_str(), normalised, length));
  // Normalising this name makes it one longer: 254 characters give 255, which still fits, while
  // 255 characters are refused.
  EXPECT_TRUE(normaliseArchiveName(std::string(254, 'n').c_str(), normalised, length));
  EXPECT_EQ(length, 255u);
  EXPECT_FALSE(normaliseArchiveName(std::string(255, 'n').c_str(), normalised, length));
  EXPECT_EQ(readAll(longName), "<null>");
}

TEST_F(Archives, HostileListings) {
  RawArchive archive;
  // A folder's listing is stored as the member "~/<folder>/.". This one claims 1000 records but
  // holds five, so reading must stop at the end of the data; the expected result also leaves out
  // ".hidden" and "..".
  archive.addMember("~/pkg/.", listingBytes(1000, {{"a.txt", false}, {".hidden", false},
                                                   {"..", true}, {"sub", true}, {"b.txt", false}}));
  // Claims two records but holds one, whose name has the greatest length that the length byte can
  // express.
  archive.addMember("~/pkg/sub/.", listingBytes(2, {{std::string(255, 'x'), false}}));
  // A name containing separators could lead out of the folder, and an empty name would stand for
  // the folder itself, so just "ok" is expected.
  archive.addMember("~/bad/.", listingBytes(3, {{"ok", false}, {"x/../../y", false}, {"", false}}));
  // The literal converts as a C string and ends at its zero byte, so the member is the single byte
  // 05, too short even for the count.
  archive.addMember("~/short/.", "\x05\x00");
  LogCapture log;
  ASSERT_TRUE(mountBytes("list.efs", archive.bytes()));
  EXPECT_EQ(listing("pkg", kListFiles | kListFolders, false),
            (std::vector<std::string>{"pkg/a.txt", "pkg/sub", "pkg/b.txt"}));
  // Files of a folder come before those of its subfolders: b.txt precedes the contents of sub
  // although sub is recorded first.
  EXPECT_EQ(listing("pkg", kListFiles, true),
            (std::vector<std::string>{"pkg/a.txt", "pkg/b.txt", "pkg/sub/" + std::string(255, 'x')}));
  EXPECT_EQ(listing("bad", kListFiles, false), (std::vector<std::string>{"bad/ok"}));
  EXPECT_EQ(listing("short", kListFiles, false), (std::vector<std::string>{}));
  EXPECT_NE(log.debugger().find("records"), std::string::npos);
}

TEST_F(Archives, AnEntryListedTwiceIsGivenOnce) {
  // Each level lists its one subfolder twice (once in capitals) and a file twice: descending
  // into both would list the files 2^depth times.
  RawArchive archive;
  std::string folder = "~";
  for (int depth = 0; depth < 12; ++depth) {
    archive.addMember(folder + "/.", listingBytes(4, {{"d", true}, {"f", false}, {"D", true}, {"f", false}}));
    folder += "/d";
  }
  // The twelfth nested folder has an empty listing, which ends the descent.
  archive.addMember(folder + "/.", listingBytes(0, {}));
  LogCapture log;
  ASSERT_TRUE(mountBytes("twice.efs", archive.bytes()));
  EXPECT_EQ(listing("d/d", kListFolders | kListFiles, false),
            (std::vector<std::string>{"d/d/d", "d/d/f"}));
  // One "f" for each of the 12 levels. Following both spellings and keeping both files would give
  // 2 * (2^12 - 1) = 8190.
  EXPECT_EQ(listing("", kListFiles, true).size(), 12u);
  EXPECT_NE(log.debugger().find("names an entry twice"), std::string::npos);
}

TEST_F(Archives, NothingMountedMeansAbsent) {
  // Starts as a non-null dummy so that the check below proves the lookup resets it on a miss.
  MountedEFS* mount = reinterpret_cast<MountedEFS*>(1);
  EFSEntry entry;
  EXPECT_EQ(findArchiveEntry(TavWString("readme.txt"), mount, entry), -1);
  EXPECT_EQ(mount, nullptr);
  EXPECT_EQ(openArchiveMember(TavWString("readme.txt"), kFileModeRead), nullptr);
  EXPECT_FALSE(mountArchive(TavWString("missing.efs")));
}

// ---- shared key schedules ----

namespace {

// What one lookup of a name answers, through the lookup and through a read.
struct Answer {
  int32_t position;
  uint32_t mount;  // position of the mount in search order; 99 when none
  uint32_t blockIndex, size;
  std::string key, text;
  bool operator==(const Answer& o) const {
    return position == o.position && mount == o.mount && blockIndex == o.blockIndex &&
           size == o.size && key == o.key && text == o.text;
  }
};

// Turns a mount pointer into its place in the search order, which can be compared and printed. A
// miss gives 99, beyond the number of mounts these tests use.
uint32_t mountPosition(MountedEFS* mount) {
  for (uint32_t i = 0; i < getMountedArchiveCount(); ++i) {
    if (getMountedArchive(i) == mount) return i;
  }
  return 99;
}

// Performs two archive lookups, one directly and one inside readAll, and the schedule counts below
// depend on that. On a miss the entry's fields are replaced by fixed values, so leftover contents
// cannot make two answers differ.
Answer answer(const std::string& name) {
  MountedEFS* mount = nullptr;
  EFSEntry entry{};
  Answer a;
  a.position = findArchiveEntry(wide(name), mount, entry);
  a.mount = mountPosition(mount);
  a.blockIndex = a.position >= 0 ? entry.blockIndex : 0;
  a.size = a.position >= 0 ? entry.size : 0;
  a.key = a.position >= 0 ? std::string(reinterpret_cast<const char*>(entry.key), 8) : "";
  a.text = readAll(name);
  return a;
}

// Every directory entry of every mount, as getEntryAt gives it.
std::vector<std::string> allEntries() {
  std::vector<std::string> out;
  for (uint32_t m = 0; m < getMountedArchiveCount(); ++m) {
    EFS* efs = getMountedArchive(m)->m_pEFS;
    for (uint32_t i = 0; i <= efs->getEntryCount(); ++i) {  // one past the end as well
      EFSEntry entry{};
      std::string text = "absent";
      if (efs->getEntryAt(i, entry)) {
        text = std::string(reinterpret_cast<const char*>(entry.key), 8) + ":" +
               std::to_string(entry.blockIndex) + ":" + std::to_string(entry.size);
      }
      out.push_back(text);
    }
  }
  return out;
}

// Tests refer to these names by position (0, 5, 6, 8 and 9), so new ones belong at the end.
const std::vector<std::string>& scopeNames() {
  static const std::vector<std::string> names = {
      "readme.txt",          // in both archives: the packed one answers
      "UI/Menu/A.png",       "ui\\menu\\a.png", "Common/sub/deep.xml", "common/DATA120.bin",
      "empty.bin",           "only-raw.txt",    // only in the second archive
      "raw/Deep/b.bin",      "absent.txt",      // absent from both
      "later.txt",           // index 0 in the second archive: absent
      "outside.txt",         // outside the second archive: absent
      "~/common/.",
  };
  return names;
}

std::string rawArchiveBytes() {
  RawArchive raw;
  raw.addMember("readme.txt", "raw readme");
  raw.addMember("only-raw.txt", "only in the raw archive");
  // The explicit length of 4 is needed because the payload begins with a zero byte, which would
  // end a C string at once.
  raw.addMember("raw/deep/B.BIN", std::string("\0\1\2\3", 4));
  raw.addRaw("later.txt", 0, 4);
  raw.addRaw("outside.txt", 1000000, 4);
  return raw.bytes();
}

// The bytes of a directory key schedule's P-array, as a test computes it.
std::string expectedSchedule(const uint8_t salt[16]) {
  uint8_t key[16];
  archiveDirectoryKey(salt, key);
  BlowfishCipher cipher;
  cipher.setKey(key, 16);
  // Copied out before clear wipes the cipher. P alone is enough as a pattern to search for in
  // memory.
  std::string p(reinterpret_cast<const char*>(cipher.P), sizeof(cipher.P));
  cipher.clear();
  return p;
}

}  // namespace

TEST_F(Archives, KeyScopeGivesTheSameAnswersWithOneSchedulePerArchive) {
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  LogCapture log;
  ASSERT_TRUE(mountBytes("raw.efs", rawArchiveBytes()));
  ASSERT_EQ(getMountedArchiveCount(), 2u);

  std::vector<Answer> plain;
  // The answers taken here without a scope are the reference that the scoped ones must match.
  for (const std::string& n : scopeNames()) plain.push_back(answer(n));
  std::vector<std::string> plainEntries = allEntries();
  // Sanity of the table itself: it holds hits in each archive and misses.
  EXPECT_EQ(plain[0].text, "from the archive");
  EXPECT_EQ(plain[6].text, "only in the raw archive");
  EXPECT_EQ(plain[6].mount, 1u);
  EXPECT_EQ(plain[8].position, -1);
  EXPECT_EQ(plain[9].position, -1);

  // Outside a scope every lookup schedules: five lookups found in the first archive, five.
  uint64_t before = getArchiveKeyScheduleCount();
  // Each call finds the name in the first archive, so the second is not asked: 5 calls with 2
  // lookups make 10 schedules.
  for (int i = 0; i < 5; ++i) answer("UI/Menu/A.png");
  EXPECT_EQ(getArchiveKeyScheduleCount() - before, 10u);  // the lookup and the read's lookup
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 0u);

  before = getArchiveKeyScheduleCount();
  {
    EFSKeyScope scope;
    EXPECT_TRUE(scope.isHolding());
    std::vector<Answer> scoped;
    for (const std::string& n : scopeNames()) scoped.push_back(answer(n));
    EXPECT_TRUE(scoped == plain);
    // Walking the directories by index must also work from the held schedules; the count checked
    // below includes it.
    EXPECT_EQ(allEntries(), plainEntries);
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_TRUE(scoped[i] == plain[i]) << scopeNames()[i] << ": " << scoped[i].text;
    }
    // One schedule per archive, however many lookups.
    EXPECT_EQ(getArchiveKeyScheduleCount() - before, 2u);
    EXPECT_EQ(EFSKeyScope::heldSchedules(), 2u);
    {
      // A nested scope leaves the schedules with the outer one.
      EFSKeyScope inner;
      EXPECT_FALSE(inner.isHolding());
      EXPECT_TRUE(answer("readme.txt") == plain[0]);
    }
    EXPECT_EQ(EFSKeyScope::heldSchedules(), 2u);
    EXPECT_TRUE(answer("only-raw.txt") == plain[6]);
    EXPECT_EQ(getArchiveKeyScheduleCount() - before, 2u);
  }
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 0u);
  // After the scope, lookups schedule for themselves again.
  before = getArchiveKeyScheduleCount();
  EXPECT_TRUE(answer("empty.bin") == plain[5]);
  // One schedule for the direct lookup and one for the read, both answered by the first archive.
  EXPECT_EQ(getArchiveKeyScheduleCount() - before, 2u);
}

TEST_F(Archives, KeyScopeSurvivesArchivesMountedAndDetachedDuringIt) {
  // The schedule belongs to the archive's salt: an archive detached and another (same salt,
  // other members) mounted in its place, perhaps at the same address, still answer correctly.
  LogCapture log;
  // The scope opens before the first mount and outlives each detach, so the schedules it holds
  // outlast the archives they were made for.
  EFSKeyScope scope;
  ASSERT_TRUE(mountBytes("raw.efs", rawArchiveBytes()));
  EXPECT_EQ(readAll("only-raw.txt"), "only in the raw archive");
  detachAllArchives();
  EXPECT_EQ(readAll("only-raw.txt"), "<null>");
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  EXPECT_EQ(readAll("readme.txt"), "from the archive");
  RawArchive other;
  other.addMember("other.txt", "other");
  detachAllArchives();
  ASSERT_TRUE(mountBytes("other.efs", other.bytes()));
  EXPECT_EQ(readAll("other.txt"), "other");
  // other.efs has the same salt as the detached raw.efs, so the held schedule fits both, but the
  // old archive's members must not be found through it.
  EXPECT_EQ(readAll("only-raw.txt"), "<null>");
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 2u);  // one per distinct salt
}

TEST_F(Archives, KeyScopeWipesItsSchedulesWhenItEnds) {
  LogCapture log;
  ASSERT_TRUE(mountBytes("raw.efs", rawArchiveBytes()));
  uint8_t salt[16];
  rawSalt(salt);
  const std::string schedule = expectedSchedule(salt);

  // The scope is built in storage owned by the test, so its bytes can still be examined after its
  // destructor has run.
  alignas(EFSKeyScope) unsigned char storage[sizeof(EFSKeyScope)];
  // Zeroed first, so a match found later must have been written by the scope and cannot be a
  // leftover from the stack.
  std::memset(storage, 0, sizeof storage);
  auto holdsSchedule = [&] {
    return std::string(reinterpret_cast<const char*>(storage), sizeof storage).find(schedule) !=
           std::string::npos;
  };
  EFSKeyScope* scope = new (storage) EFSKeyScope();
  // Creating a scope schedules nothing; the first lookup fills it.
  EXPECT_FALSE(holdsSchedule());
  EXPECT_EQ(readAll("only-raw.txt"), "only in the raw archive");
  EXPECT_TRUE(holdsSchedule());  // the seam sees the schedule while the scope lives
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 1u);
  // Placement new requires the destructor to be called by hand; this is the step that must wipe
  // the key material.
  scope->~EFSKeyScope();
  EXPECT_FALSE(holdsSchedule());
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 0u);
  // No scope is left behind: each lookup schedules again.
  uint64_t before = getArchiveKeyScheduleCount();
  EXPECT_EQ(readAll("only-raw.txt"), "only in the raw archive");
  EXPECT_EQ(getArchiveKeyScheduleCount() - before, 1u);
}

TEST_F(Archives, KeyScopeBelongsToItsThread) {
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  const std::vector<std::string> names = {"readme.txt", "UI/Menu/A.png", "Common/sub/deep.xml",
                                          "common/data120.bin", "nothing.here"};
  std::vector<Answer> expected;
  for (const std::string& n : names) expected.push_back(answer(n));

  EFSKeyScope scope;
  // Makes this thread's schedule before the counter is read, so its later lookups add nothing to
  // the difference.
  EXPECT_TRUE(answer(names[0]) == expected[0]);  // the scope's one schedule
  ASSERT_EQ(EFSKeyScope::heldSchedules(), 1u);
  const uint64_t before = getArchiveKeyScheduleCount();
  constexpr int kRounds = 40;
  std::atomic<int> wrong{0};
  std::atomic<uint32_t> seenHeld{0};
  std::thread other([&] {
    seenHeld = EFSKeyScope::heldSchedules();
    for (int r = 0; r < kRounds; ++r) {
      MountedEFS* mount = nullptr;
      EFSEntry entry{};
      // Calls the lookup directly instead of answer(), so a round costs one schedule, 40 in total
      // with a single archive mounted. Misses such as "nothing.here" count too.
      if (findArchiveEntry(wide(names[size_t(r) % names.size()]), mount, entry) !=
          expected[size_t(r) % names.size()].position) {
        ++wrong;
      }
    }
  });
  // This thread's lookups go on meanwhile, through its scope.
  for (int r = 0; r < kRounds; ++r) {
    if (!(answer(names[size_t(r) % names.size()]) == expected[size_t(r) % names.size()])) ++wrong;
  }
  other.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(seenHeld.load(), 0u);
  // Exactly the other thread's lookups scheduled: it never used this thread's scope.
  EXPECT_EQ(getArchiveKeyScheduleCount() - before, uint64_t(kRounds));
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 1u);
}

TEST_F(Archives, PackageLoadSharesOneSchedule) {
  restest::ensureModules();
  ResourceManager* manager = ResourceManager::getInstance();
  // The manager is a singleton, so paths and level left by earlier tests are reset before the
  // load.
  manager->setLanguagePath(TavWString());
  manager->setAlternatePath(TavWString());
  manager->setResourceLevel(0);
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  LogCapture log;
  // Without the load's scope: the two listings and each read of "Common" schedule for themselves.
  uint64_t before = getArchiveKeyScheduleCount();
  EXPECT_EQ(listing("Common", kListFiles, true).size(), 2u);
  // One schedule for the listing of "Common" and one for that of "Common/sub".
  EXPECT_EQ(getArchiveKeyScheduleCount() - before, 2u);

  before = getArchiveKeyScheduleCount();
  manager->loadPackage(TavWString("Common"), false, false);
  // The load's own scope covers its listings and reads together, so the one mounted archive is
  // scheduled once.
  EXPECT_EQ(getArchiveKeyScheduleCount() - before, 1u);
  EXPECT_EQ(EFSKeyScope::heldSchedules(), 0u);
  EXPECT_NE(manager->getResource(TavWString("Common/sub/deep.xml")), nullptr);
  // Frees the loaded resources so that the singleton does not carry them into later tests.
  manager->unloadResourceLevel(0, false);
}

// Archives are mounted while other threads read members: the mount list is locked, so every
// read finds its member whole and every mount joins the list (none lost to a race).
TEST_F(Archives, MountingWhileOtherThreadsReadIsSafe) {
  ASSERT_TRUE(mountArchive(wide(TAV_TEST_ARCHIVE)));
  std::atomic<bool> mounting{true};
  std::atomic<int> badReads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      // A scope serves just the thread that made it, so each reader needs its own.
      EFSKeyScope keys;
      while (mounting.load()) {
        size_t size = 0;
        void* data = readArchiveMember(TavWString("UI/Menu/A.png"), size);
        if (!data || std::string(static_cast<const char*>(data), size) != "menu picture") ++badReads;
        if (data) memoryFree(data);
        MountedEFS* mount = nullptr;
        EFSEntry entry;
        if (findArchiveEntry(TavWString("readme.txt"), mount, entry) < 0 || !mount) ++badReads;
        const uint32_t count = getMountedArchiveCount();
        // The count may be out of date by the time it is used, but nothing is detached while the
        // readers run, so count - 1 remains a valid position.
        if (count == 0 || !getMountedArchive(count - 1)) ++badReads;
      }
    });
  }
  const uint32_t kMounts = 300;
  uint32_t mounted = 0;
  // Mounting the same file again adds another entry to the list, so the final count shows whether
  // a mount was lost.
  for (uint32_t i = 0; i < kMounts; ++i) mounted += mountArchive(wide(TAV_TEST_ARCHIVE)) ? 1 : 0;
  // Cleared after the last mount so that reads overlap the mounting. The readers are joined before
  // the checks and before TearDown detaches the archives they use.
  mounting = false;
  for (std::thread& t : readers) t.join();
  EXPECT_EQ(mounted, kMounts);
  // The extra one is the archive mounted before the readers started.
  EXPECT_EQ(getMountedArchiveCount(), kMounts + 1);
  EXPECT_EQ(badReads.load(), 0);
}
