/*
 * Computes MD5 digests of data that may arrive in pieces. update() advances a 64-bit byte count,
 * tops up a partly filled 64-byte buffer and passes whole blocks to processBlocks(), which folds
 * them into four state words. final() sends its padding through update() as well, writes the state
 * out in little-endian order and resets the object. The low six bits of the count double as the
 * buffer's fill level, so the two must change together.
 */
#include "engine/core/math/MD5.h"

#include <cstring>

#include "engine/core/serial/ByteOrder.h"

namespace {

// s must lie in 1..31, since shifting a 32-bit value by 32 is undefined; the steps below pass 4 to
// 23.
inline uint32_t rotl(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

}  // namespace

// Takes bits of y where x is set and bits of z elsewhere; G below chooses between x and y by z in
// the same way.
#define TAV_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define TAV_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define TAV_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define TAV_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements and evaluates its arguments repeatedly, so it needs braces under an if
// and arguments without side effects.
#define TAV_MD5_STEP(f, a, b, c, d, x, t, s) \
  (a) += f((b), (c), (d)) + (x) + (t);       \
  (a) = rotl((a), (s)) + (b)

void TavMD5::init() {
  m_count[0] = 0;
  m_count[1] = 0;
  m_state[0] = 0x67452301u;
  m_state[1] = 0xEFCDAB89u;
  m_state[2] = 0x98BADCFEu;
  m_state[3] = 0x10325476u;
}

// Rounding down to whole blocks, such as 100 to 64, makes the buffer count as empty. The state
// words are left alone, so the preset affects just the length that final() appends.
void TavMD5::presetByteCount(uint64_t bytes) {
  bytes &= ~uint64_t(63);
  m_count[0] = uint32_t(bytes);
  m_count[1] = uint32_t(bytes >> 32);
}

// Leaves the byte count and the buffer untouched, unlike update().
void TavMD5::transform(const uint8_t block[64]) { processBlocks(block, 1); }

// Chains the blocks through local copies of the state, stored back once at the end; with zero
// blocks the state is unchanged.
void TavMD5::processBlocks(const uint8_t* data, size_t blocks) {
  uint32_t a0 = m_state[0], b0 = m_state[1], c0 = m_state[2], d0 = m_state[3];
  for (; blocks; --blocks, data += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = loadLE32(data + 4 * i);
    uint32_t a = a0, b = b0, c = c0, d = d0;

    // The variables change roles from step to step (a, d, c, b) instead of moving their values, so
    // the order of arguments matters as much as the constants.
    TAV_MD5_STEP(TAV_MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
    TAV_MD5_STEP(TAV_MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
    TAV_MD5_STEP(TAV_MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
    TAV_MD5_STEP(TAV_MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
    TAV_MD5_STEP(TAV_MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
    TAV_MD5_STEP(TAV_MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
    TAV_MD5_STEP(TAV_MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
    TAV_MD5_STEP(TAV_MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
    TAV_MD5_STEP(TAV_MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
    TAV_MD5_STEP(TAV_MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
    TAV_MD5_STEP(TAV_MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
    TAV_MD5_STEP(TAV_MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
    TAV_MD5_STEP(TAV_MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
    TAV_MD5_STEP(TAV_MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
    TAV_MD5_STEP(TAV_MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
    TAV_MD5_STEP(TAV_MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

    // Each later round reads all sixteen words in another order: for step i from 0, word (5i + 1)
    // mod 16 here, (3i + 5) mod 16 in the third round and 7i mod 16 in the fourth.
    TAV_MD5_STEP(TAV_MD5_G, a, b, c, d, x[1], 0xf61e2562u, 5);
    TAV_MD5_STEP(TAV_MD5_G, d, a, b, c, x[6], 0xc040b340u, 9);
    TAV_MD5_STEP(TAV_MD5_G, c, d, a, b, x[11], 0x265e5a51u, 14);
    TAV_MD5_STEP(TAV_MD5_G, b, c, d, a, x[0], 0xe9b6c7aau, 20);
    TAV_MD5_STEP(TAV_MD5_G, a, b, c, d, x[5], 0xd62f105du, 5);
    TAV_MD5_STEP(TAV_MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
    TAV_MD5_STEP(TAV_MD5_G, c, d, a, b, x[15], 0xd8a1e681u, 14);
    TAV_MD5_STEP(TAV_MD5_G, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
    TAV_MD5_STEP(TAV_MD5_G, a, b, c, d, x[9], 0x21e1cde6u, 5);
    TAV_MD5_STEP(TAV_MD5_G, d, a, b, c, x[14], 0xc33707d6u, 9);
    TAV_MD5_STEP(TAV_MD5_G, c, d, a, b, x[3], 0xf4d50d87u, 14);
    TAV_MD5_STEP(TAV_MD5_G, b, c, d, a, x[8], 0x455a14edu, 20);
    TAV_MD5_STEP(TAV_MD5_G, a, b, c, d, x[13], 0xa9e3e905u, 5);
    TAV_MD5_STEP(TAV_MD5_G, d, a, b, c, x[2], 0xfcefa3f8u, 9);
    TAV_MD5_STEP(TAV_MD5_G, c, d, a, b, x[7], 0x676f02d9u, 14);
    TAV_MD5_STEP(TAV_MD5_G, b, c, d, a, x[12], 0x8d2a4c8au, 20);

    TAV_MD5_STEP(TAV_MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
    TAV_MD5_STEP(TAV_MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
    TAV_MD5_STEP(TAV_MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
    TAV_MD5_STEP(TAV_MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
    TAV_MD5_STEP(TAV_MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
    TAV_MD5_STEP(TAV_MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
    TAV_MD5_STEP(TAV_MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
    TAV_MD5_STEP(TAV_MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
    TAV_MD5_STEP(TAV_MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
    TAV_MD5_STEP(TAV_MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
    TAV_MD5_STEP(TAV_MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
    TAV_MD5_STEP(TAV_MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
    TAV_MD5_STEP(TAV_MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
    TAV_MD5_STEP(TAV_MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
    TAV_MD5_STEP(TAV_MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
    TAV_MD5_STEP(TAV_MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

    TAV_MD5_STEP(TAV_MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
    TAV_MD5_STEP(TAV_MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
    TAV_MD5_STEP(TAV_MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
    TAV_MD5_STEP(TAV_MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
    TAV_MD5_STEP(TAV_MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
    TAV_MD5_STEP(TAV_MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
    TAV_MD5_STEP(TAV_MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
    TAV_MD5_STEP(TAV_MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
    TAV_MD5_STEP(TAV_MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
    TAV_MD5_STEP(TAV_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
    TAV_MD5_STEP(TAV_MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
    TAV_MD5_STEP(TAV_MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
    TAV_MD5_STEP(TAV_MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
    TAV_MD5_STEP(TAV_MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
    TAV_MD5_STEP(TAV_MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
    TAV_MD5_STEP(TAV_MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

    // Adding the block's input state makes the result depend on it directly, and the sums become
    // the input of the next block.
    a0 += a;
    b0 += b;
    c0 += c;
    d0 += d;
  }
  m_state[0] = a0;
  m_state[1] = b0;
  m_state[2] = c0;
  m_state[3] = d0;
}

void TavMD5::update(const void* data, size_t length) {
  // Returns before data is used, so a null pointer is accepted with a zero length.
  if (length == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  // Must be read before the count advances, as it tells where the earlier bytes end in the buffer.
  size_t used = m_count[0] & 63u;
  uint64_t total = (uint64_t(m_count[1]) << 32 | m_count[0]) + length;
  m_count[0] = uint32_t(total);
  m_count[1] = uint32_t(total >> 32);

  if (used) {
    size_t room = 64 - used;
    // An exact fit goes on to be processed, so a full buffer never waits between calls. With 60
    // bytes held and 100 arriving, 4 complete the buffer, 64 are hashed straight from the input
    // and 32 are kept.
    if (length < room) {
      std::memcpy(m_buffer + used, p, length);
      return;
    }
    std::memcpy(m_buffer + used, p, room);
    processBlocks(m_buffer, 1);
    p += room;
    length -= room;
  }
  if (length >= 64) {
    size_t blocks = length / 64;
    processBlocks(p, blocks);
    p += blocks * 64;
    length -= blocks * 64;
  }
  if (length) std::memcpy(m_buffer, p, length);
}

void TavMD5::final(uint8_t digest[kDigestSize]) {
  uint8_t bits[8];
  // The length in bits is captured before padding, because the update() calls below advance the
  // count. The three bits shifted out of the low word are carried into the high one.
  storeLE32(bits, m_count[0] << 3);
  storeLE32(bits + 4, (m_count[1] << 3) | (m_count[0] >> 29));
  size_t used = m_count[0] & 63u;
  // Pads to 56 bytes modulo 64, leaving room for the 8 length bytes, and always adds at least one
  // byte: 55 used gives 1, 56 used gives 64, the full size of kPadding.
  size_t padLength = (used < 56) ? (56 - used) : (120 - used);
  static const uint8_t kPadding[64] = {0x80};
  update(kPadding, padLength);
  update(bits, 8);
  for (int i = 0; i < 4; ++i) storeLE32(digest + 4 * i, m_state[i]);
  // Lets the same object hash a new message without a separate init() call.
  init();
}

// Writes the high half of each byte first, so 0x3F becomes "3F"; out needs 33 characters, counting
// the terminator.
void TavMD5::toHexString(const uint8_t digest[kDigestSize], char out[kHexSize]) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < kDigestSize; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  out[32] = 0;
}

void TavMD5::digest(const void* data, size_t length, uint8_t out[kDigestSize]) {
  TavMD5 md5;
  md5.update(data, length);
  md5.final(out);
}

void TavMD5::hexDigest(const void* data, size_t length, char out[kHexSize]) {
  uint8_t d[kDigestSize];
  digest(data, length, d);
  toHexString(d, out);
}
