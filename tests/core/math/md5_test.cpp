#include <gtest/gtest.h>

#include <openssl/evp.h>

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
  // Feed more than 2^32 bytes without touching that much memory: the same 1 MiB buffer, over
  // and over, 4097 times, checked against OpenSSL's incremental interface fed identically.
  std::vector<uint8_t> block(1 << 20);
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  TavMD5 md5;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  ASSERT_EQ(EVP_DigestInit_ex(ctx, EVP_md5(), nullptr), 1);
  for (int i = 0; i < 4097; ++i) {
    md5.update(block.data(), block.size());
    EVP_DigestUpdate(ctx, block.data(), block.size());
  }
  md5.update(block.data(), 13);
  EVP_DigestUpdate(ctx, block.data(), 13);
  uint8_t mine[16], theirs[16];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx, theirs, &size);
  EVP_MD_CTX_free(ctx);
  md5.final(mine);
  EXPECT_EQ(std::vector<uint8_t>(mine, mine + 16), std::vector<uint8_t>(theirs, theirs + 16));
}
