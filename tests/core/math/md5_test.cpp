#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/math/MD5.h"

namespace {

std::string engineHex(const std::string& text) {
  char hex[TavMD5::kHexSize];
  TavMD5::hexDigest(text.data(), text.size(), hex);
  return hex;
}

std::vector<uint8_t> opensslDigest(const uint8_t* data, size_t length) {
  std::vector<uint8_t> out(16);
  unsigned int size = 0;
  EXPECT_EQ(EVP_Digest(data, length, out.data(), &size, EVP_md5(), nullptr), 1);
  EXPECT_EQ(size, 16u);
  return out;
}

}  // namespace

TEST(MD5, Rfc1321TestSuiteInUpperCase) {
  struct Case {
    const char* message;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"a", "0CC175B9C0F1B6A831C399E269772661"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "D174AB98D277D9F5A5611C2C9F419D9F"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const Case& c : cases) EXPECT_EQ(engineHex(c.message), c.digest) << c.message;
}

TEST(MD5, MatchesOpenSslAtAnyLengthAndChunking) {
  std::mt19937 gen(2024);
  std::vector<size_t> lengths = {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 4096};
  for (int i = 0; i < 40; ++i) lengths.push_back(gen() % 5000);
  for (size_t length : lengths) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> data(length);
    for (auto& b : data) b = static_cast<uint8_t>(gen());
    std::vector<uint8_t> expected = opensslDigest(data.data(), length);

    // One update, then random chunk sizes (including empty chunks and 1-byte dribbles).
    for (int pass = 0; pass < 4; ++pass) {
      TavMD5 md5;
      size_t pos = 0;
      while (pos < length) {
        size_t chunk = pass == 0 ? length : (pass == 1 ? 1 : gen() % 150);
        if (chunk > length - pos) chunk = length - pos;
        md5.update(data.data() + pos, chunk);
        pos += chunk;
      }
      uint8_t digest[16];
      md5.final(digest);
      ASSERT_EQ(std::vector<uint8_t>(digest, digest + 16), expected) << "pass " << pass;
    }
  }
}

TEST(MD5, FinalStartsOver) {
  TavMD5 md5;
  uint8_t digest[16];
  char hex[TavMD5::kHexSize];
  md5.update("garbage that must not leak into the next digest", 48);
  md5.final(digest);
  md5.update("ab", 2);
  md5.update("c", 1);
  md5.final(digest);
  TavMD5::toHexString(digest, hex);
  EXPECT_STREQ(hex, "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(hex[32], '\0');
}

TEST(MD5, ByteCountCarriesIntoTheHighWord) {
  // Both counters start just below a carry (the low word of the byte count into the high word,
  // the bit count past 32 bits, the bit count past 64 bits) and are fed across it in chunks that
  // cross it inside a run of whole blocks or inside a partly filled block; OpenSSL's context,
  // started at the same count, is the oracle. The state words start as after init on both sides.
  std::vector<uint8_t> block((1 << 20) + 77);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  struct Case {
    uint64_t start;
    std::vector<size_t> chunks;
  };
  const uint64_t k4G = uint64_t(1) << 32;
  const Case cases[] = {
      {k4G - 64 * 3, {block.size()}},               // the carry inside one run of blocks
      {k4G - 64, {13, 50, 1, block.size() - 64}},    // inside a partly filled block
      {k4G - 64, {64, 13}},                          // exactly at it, then a partial block
      {k4G, {5}},                                    // the high word set before any update
      {uint64_t(1) << 29, {block.size()}},           // the bit count's low word overflows
      {(uint64_t(1) << 29) - 128, {100, 100, 3}},
      {2 * k4G - 128, {block.size()}},               // high word 1 to 2
      {(uint64_t(1) << 61) - 64, {block.size()}},    // the bit count wraps past 64 bits
      {~uint64_t(0) - 127, {1000}},                  // the byte count itself wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    TavMD5 md5;
    md5.presetByteCount(c.start);
    MD5_CTX ctx;
    ASSERT_EQ(MD5_Init(&ctx), 1);
    ctx.Nl = static_cast<MD5_LONG>(c.start << 3);
    ctx.Nh = static_cast<MD5_LONG>(c.start >> 29);
    size_t pos = 0;
    for (size_t chunk : c.chunks) {
      ASSERT_LE(pos + chunk, block.size());
      md5.update(block.data() + pos, chunk);
      ASSERT_EQ(MD5_Update(&ctx, block.data() + pos, chunk), 1);
      pos += chunk;
    }
    uint8_t mine[16], theirs[16];
    ASSERT_EQ(MD5_Final(theirs, &ctx), 1);
    md5.final(mine);
    EXPECT_EQ(std::vector<uint8_t>(mine, mine + 16), std::vector<uint8_t>(theirs, theirs + 16));
  }
}
