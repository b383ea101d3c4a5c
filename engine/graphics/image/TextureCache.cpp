#include "engine/graphics/image/TextureCache.h"

#include <cstring>
#include <new>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/ByteOrder.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/files/IOFile.h"
#include "engine/files/Keys.h"
#include "engine/files/RawGraphicsResources.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {

constexpr size_t kPlanes = 4;
constexpr size_t kLongestRun = 130;   // bytes a repeat run yields at most
constexpr size_t kLongestLiteral = 128;

}  // namespace

void textureCacheName(const void* data, size_t size, char out[TavMD5::kHexSize]) {
  TavMD5 md5;
  md5.update(kTextureCacheSalt, kTextureCacheSaltLength);
  if (size) md5.update(data, size);
  uint8_t digest[TavMD5::kDigestSize];
  md5.final(digest);
  TavMD5::toHexString(digest, out);
}

TavWString textureCacheName(const void* data, size_t size) {
  char name[TavMD5::kHexSize];
  textureCacheName(data, size, name);
  return TavWString(name);
}

bool readTextureCacheHeader(const void* data, size_t size, TextureCacheHeader& out) {
  // The smallest valid file: the header and four planes of one two-byte run each.
  if (!data || size < kTextureCacheHeaderSize + kPlanes * 2) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out.width = loadLE16(bytes);
  out.height = loadLE16(bytes + 2);
  out.paddedWidth = loadLE16(bytes + 4);
  out.paddedHeight = loadLE16(bytes + 6);
  if (out.paddedWidth != GxTexture::paddedSize(out.width) || out.paddedHeight != GxTexture::paddedSize(out.height)) {
    return false;
  }
  // No decoder makes a larger picture, so no cache file holds one.
  if (out.width > kMaxPictureSide || out.height > kMaxPictureSide) return false;
  // Every two bytes of runs yield at most 130 plane bytes: a header promising more than the file
  // can hold is refused before its pixels are allocated.
  const size_t planeBytes = static_cast<size_t>(out.paddedWidth) * out.paddedHeight;
  const size_t runBytes = size - kTextureCacheHeaderSize;
  return planeBytes <= (runBytes / 2) * kLongestRun / kPlanes + kLongestRun;
}

namespace {

// One plane's runs, read a stretch at a time into a contiguous buffer. The plane has been
// checked whole before (its runs end exactly at the plane's size, inside the data).
struct PlaneRuns {
  const uint8_t* in = nullptr;
  size_t literalLeft = 0;  // bytes still to copy from in
  size_t repeatLeft = 0;   // copies of repeatValue still to give
  uint8_t repeatValue = 0;

  void read(uint8_t* out, size_t count) {
    while (count) {
      if (literalLeft) {
        const size_t n = literalLeft < count ? literalLeft : count;
        std::memcpy(out, in, n);
        in += n;
        literalLeft -= n;
        out += n;
        count -= n;
      } else if (repeatLeft) {
        const size_t n = repeatLeft < count ? repeatLeft : count;
        std::memset(out, repeatValue, n);
        repeatLeft -= n;
        out += n;
        count -= n;
      } else {
        const int8_t control = static_cast<int8_t>(*in++);
        if (control >= 0) {
          literalLeft = static_cast<size_t>(control) + 1;
        } else {
          repeatLeft = static_cast<size_t>(2 - control);
          repeatValue = *in++;
        }
      }
    }
  }
};

// Where the plane that starts at in ends, or null when its runs overrun the plane or the data.
const uint8_t* planeEnd(const uint8_t* in, const uint8_t* end, size_t planeBytes) {
  size_t written = 0;
  while (written < planeBytes) {
    if (in >= end) return nullptr;
    const int8_t control = static_cast<int8_t>(*in++);
    const size_t count = control >= 0 ? static_cast<size_t>(control) + 1 : static_cast<size_t>(2 - control);
    const size_t stored = control >= 0 ? count : 1;
    if (count > planeBytes - written || stored > static_cast<size_t>(end - in)) return nullptr;
    in += stored;
    written += count;
  }
  return in;
}

}  // namespace

bool decodeTextureCachePlanes(const void* data, size_t size, const TextureCacheHeader& header, uint32_t* pixels) {
  const uint8_t* in = static_cast<const uint8_t*>(data) + kTextureCacheHeaderSize;
  const uint8_t* end = static_cast<const uint8_t*>(data) + size;
  const size_t planeBytes = static_cast<size_t>(header.paddedWidth) * header.paddedHeight;
  // The planes follow one another: find where each starts, checking every run, before a pixel
  // is written.
  PlaneRuns planes[kPlanes];
  for (PlaneRuns& plane : planes) {
    plane.in = in;
    in = planeEnd(in, end, planeBytes);
    if (!in) return false;
  }
  // Then the four planes side by side, a stretch of pixels at a time, each pixel written once.
  constexpr size_t kStretch = 4096;
  uint8_t stretch[kPlanes][kStretch];
  uint8_t* out = reinterpret_cast<uint8_t*>(pixels);
  for (size_t done = 0; done < planeBytes; done += kStretch) {
    const size_t count = planeBytes - done < kStretch ? planeBytes - done : kStretch;
    for (size_t plane = 0; plane < kPlanes; ++plane) planes[plane].read(stretch[plane], count);
    for (size_t k = 0; k < count; ++k, out += kPlanes) {
      out[0] = stretch[0][k];
      out[1] = stretch[1][k];
      out[2] = stretch[2][k];
      out[3] = stretch[3][k];
    }
  }
  return true;
}

GxTexture* readTextureCache(const void* data, size_t size) {
  TextureCacheHeader header;
  if (!readTextureCacheHeader(data, size, header)) return nullptr;
  GxTexture* texture = new (std::nothrow) GxTexture(header.width, header.height, true, GxTexture::PictureWrittenNext{});
  if (!texture) return nullptr;
  if (!texture->getPixels() || !decodeTextureCachePlanes(data, size, header, texture->getPixels())) {
    delete texture;
    return nullptr;
  }
  return texture;
}

size_t encodeTextureCachePlane(const uint8_t* bytes, size_t count, uint8_t* out) {
  uint8_t* const start = out;
  uint8_t pending[kLongestLiteral];
  size_t pendingCount = 0;
  auto writeLiteral = [&out](const uint8_t* literal, size_t n) {
    *out++ = static_cast<uint8_t>(n - 1);
    std::memcpy(out, literal, n);
    out += n;
  };
  size_t i = 0;
  while (i < count) {
    const uint8_t v = bytes[i * 4];
    if (pendingCount == kLongestLiteral) {
      writeLiteral(pending, pendingCount);
      pendingCount = 0;
    }
    if (pendingCount >= 2 && pending[pendingCount - 1] == v && pending[pendingCount - 2] == v) {
      // The pending bytes before the last two go out as a literal; the two and v start a
      // repeat, which takes every following equal byte up to its longest.
      if (pendingCount > 2) writeLiteral(pending, pendingCount - 2);
      size_t run = 3;
      size_t next = i + 1;
      while (next < count && run < kLongestRun && bytes[next * 4] == v) {
        ++run;
        ++next;
      }
      *out++ = static_cast<uint8_t>(static_cast<int8_t>(2 - static_cast<int>(run)));
      *out++ = v;
      pendingCount = 0;
      i = next;
      continue;
    }
    pending[pendingCount++] = v;
    ++i;
  }
  if (pendingCount) writeLiteral(pending, pendingCount);
  return static_cast<size_t>(out - start);
}

bool writeTextureCache(GxTexture* texture, IOFile& file) {
  if (!texture || !texture->getPixels() || !file.isOpen()) return false;
  if (texture->getWidth() > 0xFFFF || texture->getHeight() > 0xFFFF || texture->getPaddedWidth() > 0xFFFF ||
      texture->getPaddedHeight() > 0xFFFF) {
    return false;
  }
  const size_t planeBytes = static_cast<size_t>(texture->getPaddedWidth()) * texture->getPaddedHeight();
  uint8_t* coded = new (std::nothrow) uint8_t[maxCodedPlaneSize(planeBytes)];
  if (!coded) return false;
  uint8_t header[kTextureCacheHeaderSize];
  const uint32_t fields[4] = {texture->getWidth(), texture->getHeight(), texture->getPaddedWidth(),
                              texture->getPaddedHeight()};
  for (size_t i = 0; i < 4; ++i) {
    header[i * 2] = static_cast<uint8_t>(fields[i] & 0xFF);
    header[i * 2 + 1] = static_cast<uint8_t>(fields[i] >> 8);
  }
  bool ok = file.write(sizeof header, header) == sizeof header;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(texture->getPixels());
  for (size_t plane = 0; ok && plane < kPlanes; ++plane) {
    const size_t length = encodeTextureCachePlane(bytes + plane, planeBytes, coded);
    ok = file.write(length, coded) == length;
  }
  delete[] coded;
  if (!ok) file.seek(kSeekStart, 0);
  return ok;
}

bool storeTextureCache(GxTexture* texture, const TavWString& name) {
  ResourceManager* manager = ResourceManager::getInstance();
  IOFile file;
  TavWString temporaryPath;
  if (!manager->openCacheFileForWrite(name, file, temporaryPath)) return false;
  if (!writeTextureCache(texture, file)) {
    manager->abandonCacheFile(file, temporaryPath);
    return false;
  }
  return manager->commitCacheFile(file, temporaryPath, name);
}

TextureCacheBuild prebuildTextureCache(const TavWString& folder) {
  TextureCacheBuild build;
  IODir dir;
  if (!dir.open(folder)) return build;
  build.folderFound = true;
  TavList<TavWString> files;
  dir.listEntries(files, kListFiles, true);
  dir.close();
  ResourceManager* manager = ResourceManager::getInstance();
  for (auto* entry = files.begin(); entry != files.end(); entry = files.next(entry)) {
    // Native listings give full paths; an archive's may begin with "/", which its reads do not.
    TavWString path = entry->value;
    if (path.length() > 0 && path.charAt(0) == '/' && !path.startsWith(manager->getDataPath()) &&
        !folder.startsWith(TavWString("/"))) {
      path = path.substring(1);
    }
    const TavWString extension = getFileExtension(path).toLower();
    bool image = false;
    for (const char* known : kImageExtensions) image = image || extension == known;
    if (!image) continue;
    size_t size = 0;
    void* data = readWholeFile(path, size);
    if (!data) {
      TAV_LOG_AT("ERROR: The image \"%s\" cannot be read; skipped", TavWStringToChar(path).c_str());
      ++build.failed;
      continue;
    }
    const TavWString name = textureCacheName(data, size);
    if (manager->cacheFileExists(name)) {
      ++build.present;
    } else {
      GxTexture* texture = decodeImageByExtension(data, size, extension, TavWStringToChar(path).c_str());
      if (!texture) {
        TAV_LOG_AT("ERROR: No decoder reads the image \"%s\"; skipped", TavWStringToChar(path).c_str());
        ++build.failed;
      } else if (storeTextureCache(texture, name)) {
        ++build.written;
      } else {
        TAV_LOG_AT("ERROR: The cache file of the image \"%s\" cannot be stored", TavWStringToChar(path).c_str());
        ++build.failed;
      }
      delete texture;
    }
    memoryFree(data);
  }
  return build;
}
