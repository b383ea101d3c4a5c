#pragma once
#include <cstddef>
#include <cstdint>

// MD5 digests as RFC 1321 specifies them. A digest is 16 bytes (A, B, C, D little-endian); its
// text form is 32 upper-case hexadecimal characters.
class TavMD5 {
public:
  static constexpr size_t kDigestSize = 16;
  static constexpr size_t kHexSize = 33;  // 32 characters and the terminator

  TavMD5() { init(); }

  void init();
  void update(const void* data, size_t length);
  // Pads, writes the digest and starts over, so one context can hash several messages in turn.
  void final(uint8_t digest[kDigestSize]);
  // Two characters per byte, high nibble first, "0"-"9" and "A"-"F", then a terminating 0.
  static void toHexString(const uint8_t digest[kDigestSize], char out[kHexSize]);
  // Counts `bytes` (rounded down to whole 64-byte blocks) as fed already, on a context that has
  // been fed nothing since init or final: the digest goes on from the starting state as if that
  // many bytes had left it unchanged. Lets a test reach the count's carry into its high word
  // without hashing 4 GiB.
  void presetByteCount(uint64_t bytes);
  // The compression function over one 64-byte block.
  void transform(const uint8_t block[64]);

  // One-shot helpers.
  static void digest(const void* data, size_t length, uint8_t out[kDigestSize]);
  static void hexDigest(const void* data, size_t length, char out[kHexSize]);

private:
  void processBlocks(const uint8_t* data, size_t blocks);

  uint32_t m_count[2];  // bytes fed so far, low word first
  uint8_t m_buffer[64];
  uint32_t m_state[4];
};
