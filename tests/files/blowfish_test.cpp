/*
 * Checks BlowfishCipher against published vectors and against OpenSSL's implementation, then pins
 * down its edge behaviour: key length reduction, independent blocks, refused partial lengths and
 * clearing. A cipher is keyed with setKey before it processes data, and buffers are changed in
 * place, so decrypting the same buffer must bring back the plaintext. Several tests compare whole
 * cipher objects byte by byte, which covers the complete key schedule and not just its output.
 */
#include <gtest/gtest.h>

#include <openssl/blowfish.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/files/Blowfish.h"
#include "tests/support/AssertCapture.h"

namespace {

// Reads the block big-endian: b[0] ends up in the top byte, so the bytes 4E F9 97 45 ... give
// 0x4EF99745....
uint64_t hexBlock(const uint8_t* b) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
  return v;
}

// The inverse of hexBlock: fills from out[7] down, taking the low byte and shifting v right by 8
// after each step.
void toBytes(uint64_t v, uint8_t* out) {
  for (int i = 7; i >= 0; --i, v >>= 8) out[i] = uint8_t(v);
}

}  // namespace

TEST(Blowfish, PublishedEcbVectors) {
  // Eric Young's published ECB test set (key, plaintext, ciphertext).
  struct Case {
    uint64_t key, plain, cipher;
  } cases[] = {
      {0x0000000000000000ull, 0x0000000000000000ull, 0x4EF997456198DD78ull},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, 0x51866FD5B85ECB8Aull},
      {0x3000000000000000ull, 0x1000000000000001ull, 0x7D856F9A613063F2ull},
      {0x1111111111111111ull, 0x1111111111111111ull, 0x2466DD878B963C9Dull},
      {0x0123456789ABCDEFull, 0x1111111111111111ull, 0x61F9C3802281B096ull},
      {0xFEDCBA9876543210ull, 0x0123456789ABCDEFull, 0x0ACEAB0FC6A0A28Dull},
      {0x7CA110454A1A6E57ull, 0x01A1D6D039776742ull, 0x59C68245EB05282Bull},
      {0x0131D9619DC1376Eull, 0x5CD54CA83DEF57DAull, 0xB1B8CC0B250F09A0ull},
  };
  for (const Case& c : cases) {
    uint8_t key[8], block[8];
    toBytes(c.key, key);
    toBytes(c.plain, block);
    BlowfishCipher bf;
    bf.setKey(key, 8);
    bf.encryptECB(block, 8);
    EXPECT_EQ(hexBlock(block), c.cipher) << std::hex << c.key;
    bf.decryptECB(block, 8);
    EXPECT_EQ(hexBlock(block), c.plain);
  }
}

TEST(Blowfish, MatchesOpenSslForKeysOfOneTo56Bytes) {
  // The fixed seed makes a failure repeatable with the same keys and plaintexts.
  std::mt19937 gen(7);
  for (size_t keyLength = 1; keyLength <= 56; ++keyLength) {
    SCOPED_TRACE(keyLength);
    std::vector<uint8_t> key(keyLength);
    for (auto& b : key) b = uint8_t(gen());
    // One to six whole blocks, 8 to 48 bytes, because the cipher refuses lengths that are not a
    // multiple of 8.
    std::vector<uint8_t> plain(8 * (1 + gen() % 6));
    for (auto& b : plain) b = uint8_t(gen());

    BF_KEY oracleKey;
    BF_set_key(&oracleKey, int(keyLength), key.data());
    std::vector<uint8_t> expected(plain.size());
    // BF_ecb_encrypt handles one 8-byte block per call, so the oracle walks the buffer itself.
    for (size_t i = 0; i < plain.size(); i += 8) {
      BF_ecb_encrypt(plain.data() + i, expected.data() + i, &oracleKey, BF_ENCRYPT);
    }

    BlowfishCipher bf;
    bf.setKey(key.data(), keyLength);
    std::vector<uint8_t> buffer = plain;
    bf.encryptECB(buffer.data(), buffer.size());
    ASSERT_EQ(buffer, expected);
    bf.decryptECB(buffer.data(), buffer.size());
    ASSERT_EQ(buffer, plain);

    // The word interface agrees with the byte order of the buffers (big-endian halves).
    uint32_t l = (uint32_t(plain[0]) << 24) | (plain[1] << 16) | (plain[2] << 8) | plain[3];
    uint32_t r = (uint32_t(plain[4]) << 24) | (plain[5] << 16) | (plain[6] << 8) | plain[7];
    // The oracle gets its own copy of the halves, because encipher overwrites l and r in place.
    BF_LONG data[2] = {l, r};
    BF_encrypt(data, &oracleKey);
    bf.encipher(l, r);
    EXPECT_EQ(l, data[0]);
    EXPECT_EQ(r, data[1]);
    bf.decipher(l, r);
    EXPECT_EQ(l, (uint32_t(plain[0]) << 24) | (plain[1] << 16) | (plain[2] << 8) | plain[3]);
  }
}

TEST(Blowfish, KeyLengthIsTakenModulo57) {
  std::vector<uint8_t> key(60, 0xA7);
  BlowfishCipher empty, long57, long60, short3;
  empty.setKey(key.data(), 0);
  long57.setKey(key.data(), 57);
  long60.setKey(key.data(), 60);
  short3.setKey(key.data(), 3);
  // 57 % 57 is 0, so this key counts as empty; below, 60 % 57 is 3, so just the first three bytes
  // are used.
  EXPECT_EQ(std::memcmp(&empty, &long57, sizeof(empty)), 0);
  EXPECT_EQ(std::memcmp(&long60, &short3, sizeof(long60)), 0);
  EXPECT_NE(std::memcmp(&empty, &short3, sizeof(empty)), 0);
  // The empty key leaves the standard P-array unmixed before the schedule's encipherments.
  BF_KEY oracle;
  // A real zero byte gives the oracle a valid pointer, and XORing zero into P changes nothing.
  uint8_t none = 0;
  BF_set_key(&oracle, 0, &none);
  EXPECT_EQ(std::memcmp(oracle.P, empty.P, sizeof(empty.P)), 0);
}

TEST(Blowfish, EcbBlocksAreIndependent) {
  uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  BlowfishCipher bf;
  bf.setKey(key, sizeof(key));
  uint8_t two[16] = {'s', 'a', 'm', 'e', 'b', 'l', 'o', 'k', 's', 'a', 'm', 'e', 'b', 'l', 'o', 'k'};
  bf.encryptECB(two, 16);
  EXPECT_EQ(std::memcmp(two, two + 8, 8), 0);  // no chaining
  uint8_t one[8] = {'s', 'a', 'm', 'e', 'b', 'l', 'o', 'k'};
  bf.encryptECB(one, 8);
  EXPECT_EQ(std::memcmp(one, two, 8), 0);
}

TEST(Blowfish, RefusesPartialBlocks) {
  uint8_t key[4] = {1, 2, 3, 4};
  BlowfishCipher bf;
  bf.setKey(key, 4);
  uint8_t buffer[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  uint8_t copy[12];
  std::memcpy(copy, buffer, 12);
  {
    // 12 & 7 is 4, so both calls must assert; the capture lets the test go on afterwards and count
    // the failures.
    AssertCapture capture;
    bf.decryptECB(buffer, 12);
    EXPECT_TRUE(capture.saw("Assertion Failed: (len&7)==0"));
    bf.encryptECB(buffer, 12);
    EXPECT_EQ(capture.count(), 2u);
  }
  EXPECT_EQ(std::memcmp(buffer, copy, 12), 0);  // nothing processed
}

TEST(Blowfish, ClearZeroesEverything) {
  uint8_t key[5] = {9, 8, 7, 6, 5};
  BlowfishCipher bf;
  bf.setKey(key, 5);
  bf.clear();
  BlowfishCipher zero;
  // The comparison object is zeroed as raw memory, so any schedule word left behind by clear shows
  // up.
  std::memset(&zero, 0, sizeof(zero));
  EXPECT_EQ(std::memcmp(&bf, &zero, sizeof(bf)), 0);
}
