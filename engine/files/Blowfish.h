#pragma once
#include <cstddef>
#include <cstdint>

// The Blowfish block cipher (64-bit blocks, 16 rounds, keys of up to 56 bytes). A plain
// structure made on the caller's stack for one use; it allocates nothing. Callers clear it
// right after use so that no key material stays in memory.
//
// A block's left half is bytes 0-3 read big-endian and its right half bytes 4-7 likewise, the
// order of the published test vectors.
struct BlowfishCipher {
  uint32_t P[18];
  uint32_t S[4][256];

  // The key schedule: the standard tables, the key mixed into the P-array (its length taken
  // modulo 57; a reduced length of 0 leaves the P-array unmixed), then 521 encipherments.
  void setKey(const uint8_t* key, size_t length);
  void setKey(const char* key, size_t length) {
    setKey(reinterpret_cast<const uint8_t*>(key), length);
  }

  void encipher(uint32_t& left, uint32_t& right) const;
  void decipher(uint32_t& left, uint32_t& right) const;

  // Every 8-byte block of the buffer in place, each on its own (ECB). The length must be a
  // multiple of 8; any other length is an assertion and nothing is processed.
  void encryptECB(uint8_t* buffer, size_t length) const;
  void decryptECB(uint8_t* buffer, size_t length) const;

  // Zeroes the P-array and the S-boxes.
  void clear();

private:
  uint32_t f(uint32_t x) const {
    return ((S[0][x >> 24] + S[1][(x >> 16) & 255]) ^ S[2][(x >> 8) & 255]) + S[3][x & 255];
  }
};
