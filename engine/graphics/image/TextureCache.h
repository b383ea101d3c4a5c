#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/math/MD5.h"
#include "engine/core/text/TavWString.h"

class GxTexture;
class IOFile;

// The decoded-texture cache. Decoding compressed pictures is slow, so every decoded texture is
// also written, run-length coded, into the per-user cache folder under a name derived from the
// image file's bytes; the next run reads that file instead of decoding.
//
// File name: the MD5 digest, as 32 upper-case hexadecimal digits, of the five-character salt
// kTextureCacheSalt (engine/files/Keys.h) followed by every byte of the image file. No
// extension; a file written under another salt is simply not found.
//
// File layout (little-endian; no magic number, no version):
//   0  width, unsigned 16-bit
//   2  height, unsigned 16-bit
//   4  padded width (the smallest power of two not below the width)
//   6  padded height
//   8  four planes one after another: red, green, blue, alpha. Each holds one byte of every
//      stored pixel, padded width x padded height bytes in pixel order (rows top first), coded
//      as runs that never cross into the next plane. A run starts with a control byte c, read
//      as signed 8-bit: 0..127 a literal run, the next c + 1 bytes copied; -128..-1 a repeat
//      run, the next byte repeated 2 - c times (3 to 130).
//
// A file is valid only when its sides are at most kMaxPictureSide (ImageDecoders.h: no decoder
// makes a larger picture), its padded sizes are those the width and height give, its planes
// can fit in its bytes at all (every two bytes yield at most 130: checked before anything is
// allocated), no run reaches past the end of its plane and the fourth plane is complete. Bytes
// after the fourth plane are ignored.
struct TextureCacheHeader {
  uint16_t width;
  uint16_t height;
  uint16_t paddedWidth;
  uint16_t paddedHeight;
};

constexpr size_t kTextureCacheHeaderSize = 8;
constexpr size_t kTextureCacheNameLength = 32;

// The cache file name of an image file's bytes (32 digits and a terminator).
void textureCacheName(const void* data, size_t size, char out[TavMD5::kHexSize]);
TavWString textureCacheName(const void* data, size_t size);

// Reads and checks the header against the file's size; false for a file that cannot be valid.
bool readTextureCacheHeader(const void* data, size_t size, TextureCacheHeader& out);
// Decodes the four planes of a file whose header was read into padded width x padded height
// RGBA pixels; false when a run leaves its plane or the data ends early (the pixels then untouched).
bool decodeTextureCachePlanes(const void* data, size_t size, const TextureCacheHeader& header, uint32_t* pixels);
// A new texture (mipmapped, keeping its pixels, not uploaded) from a cache file, or null when
// the file is invalid or the pixels cannot be allocated.
GxTexture* readTextureCache(const void* data, size_t size);

// Codes one plane (every fourth byte of bytes from the first, count of them) into out, which
// holds at least maxCodedPlaneSize(count) bytes; returns the bytes written. Runs are chosen
// greedily: a repeat run as soon as three equal bytes are pending, literal runs of up to 128.
size_t encodeTextureCachePlane(const uint8_t* bytes, size_t count, uint8_t* out);
constexpr size_t maxCodedPlaneSize(size_t count) { return count + count / 128 + 1; }
// Writes the texture's kept pixels as a cache file into the open file. False when the texture
// keeps no pixels, its sizes do not fit 16 bits, the file is not open or a write fails (the file
// is then seeked back to its start; the caller abandons it).
bool writeTextureCache(GxTexture* texture, IOFile& file);

// Writes the texture as the cache file name in the ResourceManager's cache folder: a unique
// temporary file, written, then renamed to the name. False when there is no cache folder or a
// step fails (nothing is left behind then).
bool storeTextureCache(GxTexture* texture, const TavWString& name);

// Decodes every image file below folder (its files listed recursively: archives first, then the
// native folder; names with one of the image extensions) whose cache file does not exist yet and
// stores the cache file, so that the game's first start finds its pictures decoded. Needs no
// OpenGL context. A file no decoder reads, or whose cache file cannot be stored, is logged and
// skipped (counted as failed).
struct TextureCacheBuild {
  bool folderFound = false;  // the folder could be listed
  uint32_t written = 0;      // cache files stored
  uint32_t present = 0;      // pictures whose cache file existed already
  uint32_t failed = 0;       // pictures not read, not decoded or not stored
};
TextureCacheBuild prebuildTextureCache(const TavWString& folder);
