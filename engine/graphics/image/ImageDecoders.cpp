#include "engine/graphics/image/ImageDecoders.h"

#include <SDL/SDL.h>
#include <SDL/SDL_image.h>
#include <openjpeg.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/core/serial/ByteOrder.h"
#include "engine/files/IOFile.h"
#include "engine/graphics/image/PictureHeaders.h"
#include "engine/graphics/image/TgaImage.h"
#include "engine/graphics/texture/GxTexture.h"
#include "platform/Output.h"
#include "platform/TiffMessages.h"

namespace {

// ---- OpenJPEG over a memory buffer ----

struct MemoryStream {
  const uint8_t* data;
  size_t size;
  size_t position;
};

OPJ_SIZE_T readStream(void* buffer, OPJ_SIZE_T bytes, void* user) {
  MemoryStream* stream = static_cast<MemoryStream*>(user);
  const size_t left = stream->size - stream->position;
  if (left == 0) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(bytes, left);
  std::memcpy(buffer, stream->data + stream->position, n);
  stream->position += n;
  return n;
}

OPJ_OFF_T skipStream(OPJ_OFF_T bytes, void* user) {
  MemoryStream* stream = static_cast<MemoryStream*>(user);
  if (bytes < 0) {
    const size_t back = std::min<size_t>(static_cast<size_t>(-bytes), stream->position);
    stream->position -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const size_t forward = std::min<size_t>(static_cast<size_t>(bytes), stream->size - stream->position);
  stream->position += forward;
  return static_cast<OPJ_OFF_T>(forward);
}

OPJ_BOOL seekStream(OPJ_OFF_T position, void* user) {
  MemoryStream* stream = static_cast<MemoryStream*>(user);
  if (position < 0 || static_cast<uint64_t>(position) > stream->size) return OPJ_FALSE;
  stream->position = static_cast<size_t>(position);
  return OPJ_TRUE;
}

void quietMessage(const char*, void*) {}

// Keeps OpenJPEG's first error message (its lines end with a line break) for the refusal.
void keepFirstError(const char* message, void* client) {
  std::string& kept = *static_cast<std::string*>(client);
  if (!kept.empty() || !message) return;
  kept = message;
  while (!kept.empty() && (kept.back() == '\n' || kept.back() == '\r')) kept.pop_back();
}

// A JP2 file begins with its signature box; a raw codestream with the SOC and SIZ markers.
const uint8_t kJp2Signature[12] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const uint8_t kCodestreamSignature[4] = {0xFF, 0x4F, 0xFF, 0x51};

// One component sampled at a picture position, as an unsigned value of its precision.
struct ComponentSampler {
  const opj_image_comp_t* comp;
  uint32_t imageX0, imageY0;
  int32_t offset;    // added to signed samples
  int32_t maxValue;  // (1 << precision) - 1

  explicit ComponentSampler(const opj_image_comp_t* c, uint32_t x0, uint32_t y0)
      : comp(c), imageX0(x0), imageY0(y0), offset(0), maxValue(0) {
    const uint32_t precision = std::min<uint32_t>(std::max<uint32_t>(c->prec, 1), 31);
    maxValue = static_cast<int32_t>((1u << precision) - 1u);
    offset = c->sgnd ? static_cast<int32_t>(1u << (precision - 1)) : 0;
  }
  int32_t at(uint32_t x, uint32_t y) const {
    // Component coordinates of the picture position (components may be subsampled).
    const uint32_t dx = comp->dx ? comp->dx : 1, dy = comp->dy ? comp->dy : 1;
    uint32_t cx = (imageX0 + x) / dx, cy = (imageY0 + y) / dy;
    cx = cx > comp->x0 ? cx - comp->x0 : 0;
    cy = cy > comp->y0 ? cy - comp->y0 : 0;
    if (cx >= comp->w) cx = comp->w - 1;
    if (cy >= comp->h) cy = comp->h - 1;
    const int32_t v = comp->data[static_cast<size_t>(cy) * comp->w + cx] + offset;
    return v < 0 ? 0 : (v > maxValue ? maxValue : v);
  }
  int32_t precision() const { return std::min<int32_t>(std::max<int32_t>(comp->prec, 1), 31); }
};

// A value of the given precision brought to 8 bits: longer ones shifted right, shorter ones
// scaled so that their largest value becomes 255.
uint8_t toByte(int32_t value, int32_t precision) {
  if (precision == 8) return static_cast<uint8_t>(value);
  if (precision > 8) return static_cast<uint8_t>(value >> (precision - 8));
  const int32_t maxValue = (1 << precision) - 1;
  return static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
}

bool usableComponent(const opj_image_comp_t& comp) { return comp.data && comp.w > 0 && comp.h > 0; }

GxTexture* imageToTexture(const opj_image_t* image) {
  if (image->x1 <= image->x0 || image->y1 <= image->y0 || image->numcomps == 0) return nullptr;
  const uint32_t width = image->x1 - image->x0, height = image->y1 - image->y0;
  if (width > kMaxPictureSide || height > kMaxPictureSide) return nullptr;
  for (uint32_t i = 0; i < image->numcomps; ++i) {
    if (!usableComponent(image->comps[i])) return nullptr;
  }

  // Which components carry colour and alpha.
  int32_t alphaIndex = -1;
  for (uint32_t i = 0; i < image->numcomps; ++i) {
    if (image->comps[i].alpha) alphaIndex = static_cast<int32_t>(i);
  }
  uint32_t colourCount = 0;
  uint32_t colour[3] = {0, 0, 0};
  for (uint32_t i = 0; i < image->numcomps && colourCount < 3; ++i) {
    if (static_cast<int32_t>(i) != alphaIndex) colour[colourCount++] = i;
  }
  bool grey = image->color_space == OPJ_CLRSPC_GRAY || colourCount < 3;
  if (alphaIndex < 0 && !grey && image->numcomps >= 4) alphaIndex = 3;
  if (alphaIndex < 0 && grey && image->numcomps == 2) alphaIndex = 1;
  bool ycc = !grey && image->color_space == OPJ_CLRSPC_SYCC;
  // A codestream without a colour space whose chroma is subsampled is YCbCr.
  if (!grey && (image->color_space == OPJ_CLRSPC_UNKNOWN || image->color_space == OPJ_CLRSPC_UNSPECIFIED)) {
    const opj_image_comp_t& y = image->comps[colour[0]];
    const opj_image_comp_t& cb = image->comps[colour[1]];
    ycc = cb.dx > y.dx || cb.dy > y.dy;
  }
  if (!grey && !ycc && image->color_space != OPJ_CLRSPC_SRGB && image->color_space != OPJ_CLRSPC_UNKNOWN &&
      image->color_space != OPJ_CLRSPC_UNSPECIFIED) {
    return nullptr;  // CMYK, e-YCC
  }

  GxTexture* texture = new (std::nothrow) GxTexture(width, height, true, GxTexture::PictureWrittenNext{});
  if (!texture) return nullptr;
  uint32_t* pixels = texture->getPixels();
  if (!pixels) {
    delete texture;
    return nullptr;
  }
  const ComponentSampler c0(&image->comps[colour[0]], image->x0, image->y0);
  const ComponentSampler c1(&image->comps[grey ? colour[0] : colour[1]], image->x0, image->y0);
  const ComponentSampler c2(&image->comps[grey ? colour[0] : colour[2]], image->x0, image->y0);
  const ComponentSampler alpha(&image->comps[alphaIndex < 0 ? 0 : alphaIndex], image->x0, image->y0);
  const size_t stride = texture->getPaddedWidth();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = reinterpret_cast<uint8_t*>(pixels + y * stride);
    for (uint32_t x = 0; x < width; ++x) {
      int32_t r = c0.at(x, y), g = c1.at(x, y), b = c2.at(x, y);
      if (ycc) {
        // sYCC to RGB (ITU-R BT.601 full range) at the luma's precision.
        const int32_t half = 1 << (c0.precision() - 1);
        const int32_t luma = r, cb = g - half, cr = b - half;
        r = luma + static_cast<int32_t>(1.402f * cr);
        g = luma - static_cast<int32_t>(0.344136f * cb + 0.714136f * cr);
        b = luma + static_cast<int32_t>(1.772f * cb);
        r = std::clamp(r, 0, c0.maxValue);
        g = std::clamp(g, 0, c0.maxValue);
        b = std::clamp(b, 0, c0.maxValue);
      }
      uint8_t* p = row + x * 4;
      p[0] = toByte(r, c0.precision());
      p[1] = toByte(g, ycc ? c0.precision() : c1.precision());
      p[2] = toByte(b, ycc ? c0.precision() : c2.precision());
      p[3] = alphaIndex < 0 ? 255 : toByte(alpha.at(x, y), alpha.precision());
    }
  }
  return texture;
}

}  // namespace

namespace {

// decodeWithOpenJPEG, saying why it gave no picture: cause is "" when the bytes are no JPEG-2000
// file or the refusal was logged here, else what OpenJPEG could not do, in words.
GxTexture* decodeJpeg2000(const void* data, size_t size, const char* name, std::string& cause) {
  cause.clear();
  if (!data) return nullptr;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  OPJ_CODEC_FORMAT format;
  if (size >= sizeof kJp2Signature && std::memcmp(bytes, kJp2Signature, sizeof kJp2Signature) == 0) {
    format = OPJ_CODEC_JP2;
  } else if (size >= sizeof kCodestreamSignature &&
             std::memcmp(bytes, kCodestreamSignature, sizeof kCodestreamSignature) == 0) {
    format = OPJ_CODEC_J2K;
  } else {
    return nullptr;
  }

  MemoryStream source{bytes, size, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  if (!stream) return nullptr;
  opj_stream_set_user_data(stream, &source, nullptr);
  opj_stream_set_user_data_length(stream, size);
  opj_stream_set_read_function(stream, &readStream);
  opj_stream_set_skip_function(stream, &skipStream);
  opj_stream_set_seek_function(stream, &seekStream);

  opj_codec_t* codec = opj_create_decompress(format);
  GxTexture* texture = nullptr;
  opj_image_t* image = nullptr;
  std::string error;  // OpenJPEG's first error message
  if (codec) {
    opj_set_info_handler(codec, &quietMessage, nullptr);
    opj_set_warning_handler(codec, &quietMessage, nullptr);
    opj_set_error_handler(codec, &keepFirstError, &error);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // The header gives the size before any component is decoded (or allocated).
    if (opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image &&
        image->x1 > image->x0 && image->y1 > image->y0) {
      const uint32_t width = image->x1 - image->x0, height = image->y1 - image->y0;
      if (width > kMaxPictureSide || height > kMaxPictureSide) {
        TAV_LOG_AT("ERROR: Picture \"%s\" refused: its header says %u x %u pixels, more than %u on a side",
                   name ? name : "", width, height, kMaxPictureSide);
      } else if (opj_decode(codec, stream, image) && opj_end_decompress(codec, stream)) {
        texture = imageToTexture(image);
        if (!texture) cause = "no memory for its pixels";
      } else {
        cause = "OpenJPEG cannot decode its pixels";
      }
    } else {
      cause = "OpenJPEG cannot read its header";
    }
  } else {
    cause = "OpenJPEG cannot start a decoder";
  }
  if (!cause.empty() && !error.empty()) cause += " (" + error + ")";
  if (image) opj_image_destroy(image);
  if (codec) opj_destroy_codec(codec);
  opj_stream_destroy(stream);
  return texture;
}

}  // namespace

GxTexture* decodeWithOpenJPEG(const void* data, size_t size, const char* name) {
  std::string cause;
  return decodeJpeg2000(data, size, name, cause);
}

namespace {

// The surface layouts SDL_image gives most pictures (PNG and JPEG), copied straight: bytes red,
// green, blue (24 bits) or red, green, blue, alpha (32 bits), no colour key.
enum class DirectLayout { kNone, kRgb, kRgba };

// The byte of a pixel in memory that a channel mask selects, or -1 when it is not one whole byte.
int maskByte(Uint32 mask) {
  uint8_t bytes[4];
  std::memcpy(bytes, &mask, sizeof bytes);
  int found = -1;
  for (int i = 0; i < 4; ++i) {
    if (bytes[i] == 0xFF && found < 0) {
      found = i;
    } else if (bytes[i] != 0) {
      return -1;
    }
  }
  return found;
}

DirectLayout directLayout(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  if (!f || f->palette || (surface->flags & SDL_SRCCOLORKEY)) return DirectLayout::kNone;
  if (maskByte(f->Rmask) != 0 || maskByte(f->Gmask) != 1 || maskByte(f->Bmask) != 2) return DirectLayout::kNone;
  if (f->BytesPerPixel == 3 && f->Amask == 0 && !(surface->flags & SDL_SRCALPHA)) return DirectLayout::kRgb;
  if (f->BytesPerPixel == 4 && maskByte(f->Amask) == 3) return DirectLayout::kRgba;
  return DirectLayout::kNone;
}

#if defined(__x86_64__)
// With AVX2 (checked at run time): eight pixels a step, two 16-byte loads 12 bytes apart put
// side by side and spread with one shuffle (the shuffle works within each 16-byte half). The
// second load reaches 28 bytes in, so the loop stops while at least two pixels more lie in the
// row; the rest goes the SSSE3 or the plain way.
__attribute__((target("avx2"))) void widenRgbRowAvx2(const uint8_t*& in, uint8_t*& out, uint32_t& x,
                                                      uint32_t width) {
  const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                          0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 10 <= width; x += 8, in += 24, out += 32) {
    const __m256i rgb = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_or_si256(_mm256_shuffle_epi8(rgb, spread), opaque));
  }
}

// With SSSE3 (nearly every x86-64 processor, checked at run time): four pixels a step through
// one byte shuffle. Each step loads 16 bytes of which it uses 12, so it stops while at least
// two pixels more lie in the row; the rest goes the plain way.
__attribute__((target("ssse3"))) void widenRgbRowShuffled(const uint8_t*& in, uint8_t*& out, uint32_t& x,
                                                          uint32_t width) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 6 <= width; x += 4, in += 12, out += 16) {
    const __m128i rgb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_shuffle_epi8(rgb, spread), opaque));
  }
}
#endif

// Widens one row of red, green, blue bytes to red, green, blue, 255, four pixels (three 32-bit
// words in, four out) at a time.
void widenRgbRow(const uint8_t* in, uint8_t* out, uint32_t width) {
  uint32_t x = 0;
#if defined(__x86_64__)
  static const bool wideShuffles = __builtin_cpu_supports("avx2");
  static const bool shuffles = __builtin_cpu_supports("ssse3");
  if (wideShuffles) widenRgbRowAvx2(in, out, x, width);
  if (shuffles) widenRgbRowShuffled(in, out, x, width);
#endif
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
  constexpr uint32_t kOpaque = 0xFF000000u;
  for (; x + 4 <= width; x += 4, in += 12, out += 16) {
    uint32_t w[3];
    std::memcpy(w, in, sizeof w);
    const uint32_t pixels[4] = {w[0] | kOpaque, (w[0] >> 24) | (w[1] << 8) | kOpaque,
                                (w[1] >> 16) | (w[2] << 16) | kOpaque, (w[2] >> 8) | kOpaque};
    std::memcpy(out, pixels, sizeof pixels);
  }
#endif
  for (; x < width; ++x, in += 3, out += 4) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = 255;
  }
}

// Each row of the picture is copied (or widened) whole into the texture's pixels, whose padding
// the texture clears itself.
GxTexture* copySurface(SDL_Surface* surface, DirectLayout layout) {
  const uint32_t width = static_cast<uint32_t>(surface->w), height = static_cast<uint32_t>(surface->h);
  if (width == 0 || height == 0 || SDL_LockSurface(surface) != 0) return nullptr;
  GxTexture* texture = new (std::nothrow) GxTexture(width, height, true, GxTexture::PictureWrittenNext{});
  if (texture && texture->getPixels()) {
    uint8_t* pixels = reinterpret_cast<uint8_t*>(texture->getPixels());
    const size_t stride = static_cast<size_t>(texture->getPaddedWidth()) * 4;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const uint8_t* source = static_cast<const uint8_t*>(surface->pixels);
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* in = source + static_cast<size_t>(y) * surface->pitch;
      uint8_t* out = pixels + y * stride;
      if (layout == DirectLayout::kRgba) {
        std::memcpy(out, in, rowBytes);
      } else {
        widenRgbRow(in, out, width);
      }
    }
  } else {
    delete texture;
    texture = nullptr;
  }
  SDL_UnlockSurface(surface);
  return texture;
}

}  // namespace

const char* surfaceRefusal(SDL_Surface* surface) {
  if (!surface) return "no surface";
  const SDL_PixelFormat* f = surface->format;
  if (!f) return "a surface without a pixel format";
  constexpr int kMaxPaletteColours = 256;
  if (f->BytesPerPixel < 1 || f->BytesPerPixel > 4) return "a surface of neither 1, 2, 3 nor 4 bytes a pixel";
  if (f->BitsPerPixel <= 8 && !f->palette) return "a surface of 8 bits or fewer a pixel without a palette";
  if (!f->palette) return nullptr;
  const SDL_Palette* palette = f->palette;
  if (f->BytesPerPixel != 1 || !palette->colors || palette->ncolors < 1 || palette->ncolors > kMaxPaletteColours) {
    return "a surface of a palette SDL cannot convert";
  }
  // SDL's conversion maps each pixel through a table of the palette's colours, read at the
  // pixel's index.
  if (surface->w <= 0 || surface->h <= 0 || SDL_LockSurface(surface) != 0) return nullptr;
  const char* why = nullptr;
  for (int y = 0; y < surface->h && !why; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) {
      if (row[x] >= palette->ncolors) {
        why = "a surface with pixels outside its palette";
        break;
      }
    }
  }
  SDL_UnlockSurface(surface);
  return why;
}

GxTexture* surfaceToTexture(SDL_Surface* surface) {
  if (!surface) return nullptr;
  if (surfaceRefusal(surface)) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  const DirectLayout layout = directLayout(surface);
  if (layout != DirectLayout::kNone) {
    GxTexture* texture = copySurface(surface, layout);
    SDL_FreeSurface(surface);
    return texture;
  }
  // Any other layout through SDL's conversion into RGBA bytes: on a little-endian machine red
  // is the lowest byte of the word.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
  const Uint32 rMask = 0x000000FF, gMask = 0x0000FF00, bMask = 0x00FF0000, aMask = 0xFF000000;
#else
  const Uint32 rMask = 0xFF000000, gMask = 0x00FF0000, bMask = 0x0000FF00, aMask = 0x000000FF;
#endif
  SDL_Surface* model = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, rMask, gMask, bMask, aMask);
  SDL_Surface* converted = model ? SDL_ConvertSurface(surface, model->format, SDL_SWSURFACE) : nullptr;
  if (model) SDL_FreeSurface(model);
  SDL_FreeSurface(surface);
  if (!converted) return nullptr;
  GxTexture* texture = copySurface(converted, DirectLayout::kRgba);
  SDL_FreeSurface(converted);
  return texture;
}

namespace {

bool startsWith(const uint8_t* bytes, size_t size, const void* signature, size_t length) {
  return size >= length && std::memcmp(bytes, signature, length) == 0;
}

const char* pngTooShort(const uint8_t* bytes, size_t size) {
  constexpr size_t kChunkFrame = 12;  // length, type and CRC around the data
  size_t at = 8;
  bool first = true;
  for (;;) {
    if (size - at < kChunkFrame) return "a PNG cut inside a chunk header";
    const uint32_t length = loadBE32(bytes + at);
    if (length > 0x7FFFFFFFu) return "a PNG chunk longer than the format allows";
    const uint8_t* type = bytes + at + 4;
    if (first && (std::memcmp(type, "IHDR", 4) != 0 || length != 13)) return "a PNG without its header chunk";
    first = false;
    if (size - at - kChunkFrame < length) return "a PNG cut inside a chunk";
    if (std::memcmp(type, "IEND", 4) == 0) return nullptr;
    at += kChunkFrame + length;
  }
}

// The JPEG frame header (any SOF marker but DHT, JPG and DAC, which share the range) gives the
// size; segments before it are stepped over by their lengths. Fill bytes 0xFF may precede a
// marker.
bool jpegSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
  size_t at = 2;
  while (at + 4 <= size) {
    if (bytes[at] != 0xFF) return false;
    const uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length follows
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // the image or the scan, and no frame yet
    const size_t length = loadBE16(bytes + at + 2);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 7 || at + 9 > size) return false;
      height = loadBE16(bytes + at + 5);
      width = loadBE16(bytes + at + 7);
      return true;
    }
    if (length < 2) return false;
    at += 2 + length;
  }
  return false;
}

// A GIF's logical screen, and its first image where it is larger (the decoder makes the picture
// the first image's size).
bool gifSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
  if (size < 13) return false;
  width = loadLE16(bytes + 6);
  height = loadLE16(bytes + 8);
  size_t at = 13;
  if (bytes[10] & 0x80) at += 3u * (2u << (bytes[10] & 7));  // the global colour table
  while (at < size) {
    const uint8_t block = bytes[at];
    if (block == 0x2C) {  // image descriptor: left, top, width, height
      if (at + 9 > size) break;
      width = std::max<uint32_t>(width, loadLE16(bytes + at + 5));
      height = std::max<uint32_t>(height, loadLE16(bytes + at + 7));
      break;
    }
    if (block != 0x21 || at + 2 > size) break;  // only extensions come before it
    at += 2;                                    // introducer and label, then sub-blocks
    while (at < size && bytes[at] != 0) at += 1u + bytes[at];
    ++at;
  }
  return true;
}

// A JP2 file's image header box ("ihdr": height, then width), inside the header box ("jp2h").
bool jp2Size(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
  size_t at = 0, end = size;
  while (at + 8 <= end) {
    uint64_t length = loadBE32(bytes + at);
    size_t header = 8;
    if (length == 1) {
      if (at + 16 > end) return false;
      length = (uint64_t(loadBE32(bytes + at + 8)) << 32) | loadBE32(bytes + at + 12);
      header = 16;
    } else if (length == 0) {
      length = end - at;
    }
    if (length < header || length > end - at) return false;
    const uint8_t* type = bytes + at + 4;
    if (std::memcmp(type, "jp2h", 4) == 0) {  // a superbox: its boxes follow its header
      end = at + static_cast<size_t>(length);
      at += header;
      continue;
    }
    if (std::memcmp(type, "ihdr", 4) == 0) {
      if (length < header + 8) return false;
      height = loadBE32(bytes + at + header);
      width = loadBE32(bytes + at + header + 4);
      return true;
    }
    at += static_cast<size_t>(length);
  }
  return false;
}

// A PNM header: "P1" to "P6", then the width and height as decimal text, separated by white space
// and "#" comments.
bool pnmSize(const uint8_t* bytes, size_t size, uint32_t& width, uint32_t& height) {
  if (size < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') return false;
  size_t at = 2;
  uint32_t values[2] = {0, 0};
  for (uint32_t& value : values) {
    for (;;) {
      while (at < size && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n')) ++at;
      if (at < size && bytes[at] == '#') {
        while (at < size && bytes[at] != '\n') ++at;
        continue;
      }
      break;
    }
    if (at >= size || bytes[at] < '0' || bytes[at] > '9') return false;
    uint64_t n = 0;
    for (; at < size && bytes[at] >= '0' && bytes[at] <= '9'; ++at) n = std::min<uint64_t>(n * 10 + (bytes[at] - '0'), UINT32_MAX);
    value = static_cast<uint32_t>(n);
  }
  width = values[0];
  height = values[1];
  return true;
}

bool tooLarge(uint32_t width, uint32_t height) { return width > kMaxPictureSide || height > kMaxPictureSide; }

}  // namespace

bool pictureHeaderSize(const void* data, size_t size, bool tga, uint32_t& width, uint32_t& height) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const uint8_t kJpeg[3] = {0xFF, 0xD8, 0xFF};
  static const uint8_t kCodestream[4] = {0xFF, 0x4F, 0xFF, 0x51};
  if (tga) {
    if (size < TgaImage::kHeaderSize) return false;
    width = loadLE16(bytes + 12);
    height = loadLE16(bytes + 14);
    return true;
  }
  if (startsWith(bytes, size, kPng, sizeof kPng)) {
    if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    width = loadBE32(bytes + 16);
    height = loadBE32(bytes + 20);
    return true;
  }
  if (startsWith(bytes, size, kJpeg, sizeof kJpeg)) return jpegSize(bytes, size, width, height);
  if (startsWith(bytes, size, "GIF87a", 6) || startsWith(bytes, size, "GIF89a", 6)) {
    return gifSize(bytes, size, width, height);
  }
  if (startsWith(bytes, size, "BM", 2)) {
    if (size < 26) return false;
    if (loadLE32(bytes + 14) == 12) {  // the old core header: 16-bit sides
      width = loadLE16(bytes + 18);
      height = loadLE16(bytes + 20);
    } else {  // a negative height is a picture stored top row first
      const int32_t w = static_cast<int32_t>(loadLE32(bytes + 18)), h = static_cast<int32_t>(loadLE32(bytes + 22));
      width = w < 0 ? 0u - static_cast<uint32_t>(w) : static_cast<uint32_t>(w);
      height = h < 0 ? 0u - static_cast<uint32_t>(h) : static_cast<uint32_t>(h);
    }
    return true;
  }
  if (size >= 12 && bytes[0] == 0x0A && bytes[1] <= 5 && bytes[2] == 1) {
    // PCX: signed corners, both inclusive; a side of none or less is 0.
    const auto side = [bytes](size_t low, size_t high) {
      const int32_t n = int32_t(int16_t(loadLE16(bytes + high))) - int16_t(loadLE16(bytes + low)) + 1;
      return n > 0 ? uint32_t(n) : 0u;
    };
    width = side(4, 8);
    height = side(6, 10);
    return true;
  }
  if (startsWith(bytes, size, kCodestream, sizeof kCodestream)) {  // SIZ: Xsiz, Ysiz, XOsiz, YOsiz
    if (size < 24) return false;
    width = loadBE32(bytes + 8) - loadBE32(bytes + 16);
    height = loadBE32(bytes + 12) - loadBE32(bytes + 20);
    return true;
  }
  if (startsWith(bytes, size, kJp2Signature, sizeof kJp2Signature)) return jp2Size(bytes, size, width, height);
  return pnmSize(bytes, size, width, height);
}

const char* pictureTooShort(const void* data, size_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < kMinPictureBytes) return "fewer bytes than any picture header";
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static const uint8_t kCodestream[4] = {0xFF, 0x4F, 0xFF, 0x51};
  if (startsWith(bytes, size, kPng, sizeof kPng)) return pngTooShort(bytes, size);
  if (startsWith(bytes, size, "BM", 2)) {
    constexpr size_t kFileHeader = 14;
    if (size < kFileHeader + 4) return "a BMP cut inside its headers";
    const uint32_t infoSize = loadLE32(bytes + kFileHeader);
    if (infoSize < 12 || infoSize > size - kFileHeader) return "a BMP cut inside its headers";
    if (loadLE32(bytes + 10) > size) return "a BMP whose pixels lie past its end";
    return nullptr;
  }
  if (startsWith(bytes, size, kCodestream, sizeof kCodestream)) {
    // The SIZ segment: its length field (at least 41 bytes) counts from the length itself.
    const size_t segment = (size_t(bytes[4]) << 8) | bytes[5];
    return segment < 41 || size < 4 + segment ? "a JPEG-2000 codestream cut inside its size segment" : nullptr;
  }
  return nullptr;
}

namespace {

// The one SDL_image reader of each format it reads for the game. SDL_image's own guessing
// (IMG_Load_RW, and IMG_LoadTyped_RW, which still tries every reader) is never used: the format
// is told from the bytes here and checked before its reader sees it.
using SdlPictureReader = SDL_Surface* (*)(SDL_RWops*);
SdlPictureReader sdlReaderFor(PictureFormat format) {
  switch (format) {
    case PictureFormat::kPng: return &IMG_LoadPNG_RW;
    case PictureFormat::kJpeg: return &IMG_LoadJPG_RW;
    case PictureFormat::kGif: return &IMG_LoadGIF_RW;
    case PictureFormat::kBmp: return &IMG_LoadBMP_RW;
    case PictureFormat::kIco: return &IMG_LoadICO_RW;
    case PictureFormat::kCur: return &IMG_LoadCUR_RW;
    case PictureFormat::kPcx: return &IMG_LoadPCX_RW;
    case PictureFormat::kPnm: return &IMG_LoadPNM_RW;
    case PictureFormat::kTiff: return &IMG_LoadTIF_RW;
    case PictureFormat::kXcf: return &IMG_LoadXCF_RW;
    case PictureFormat::kXpm: return &IMG_LoadXPM_RW;
    case PictureFormat::kXv: return &IMG_LoadXV_RW;
    case PictureFormat::kLbm: return &IMG_LoadLBM_RW;
    default: return nullptr;
  }
}

// SDL_image's TIFF reader with libtiff's messages kept (platform/TiffMessages.h), never written
// to stderr. A picture on which libtiff reported an error is refused, libtiff's first message the
// cause: the reader goes on past a strip it cannot read and gives a picture with those rows
// missing. Warnings on a picture that decodes make one WARNING line naming the file.
SDL_Surface* readTiff(SDL_RWops* stream, const char* name, std::string& cause) {
  TiffMessages messages;
  SDL_Surface* surface = IMG_LoadTIF_RW(stream);
  const size_t count = messages.errors() + messages.warnings();
  if (count == 0) return surface;
  std::string said = std::string("libtiff: ") + messages.first();
  if (count > 1) said += " (and " + std::to_string(count - 1) + " more messages)";
  if (messages.errors() > 0 || !surface) {
    if (surface) SDL_FreeSurface(surface);
    cause = said;
    return nullptr;
  }
  TAV_LOG_AT("WARNING: Picture \"%s\": %s", name, said.c_str());
  return surface;
}

// A pixel's channel by its mask, and the pixel with the channel set.
uint32_t channelOf(Uint32 pixel, Uint32 mask, uint8_t shift) { return (pixel & mask) >> shift; }
Uint32 withChannel(Uint32 pixel, Uint32 mask, uint8_t shift, uint32_t value) {
  return (pixel & ~mask) | ((Uint32(value) << shift) & mask);
}

// The 32-bit pixel at x of a row.
Uint32 pixelAt(const uint8_t* row, int x) {
  Uint32 pixel;
  std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, sizeof pixel);
  return pixel;
}
void setPixelAt(uint8_t* row, int x, Uint32 pixel) {
  std::memcpy(row + static_cast<size_t>(x) * 4, &pixel, sizeof pixel);
}

bool isRgba32(const SDL_Surface* surface) {
  const SDL_PixelFormat* f = surface->format;
  return f && f->BytesPerPixel == 4 && f->Amask != 0 && f->Rmask != 0 && f->Gmask != 0 && f->Bmask != 0;
}

// SDL_image's XCF reader blends each visible layer onto a picture it made transparent black, and
// SDL's alpha blend keeps the alpha of the picture blended onto: what it returns holds the layers
// over black in its colours (each colour times its alpha) and alpha 0 in every pixel. The same
// file with every layer pixel white (xcfWhiteCopy) blends to the picture's alpha in each colour
// channel: SDL's blend of a layer of alpha a onto black gives 255 a / 256 rounded down, a - 1
// for a from 1 to 254 (255, a whole pixel, is copied), so one is added back. Each pixel of the
// picture takes that alpha, its colours divided by it (to the middle of the values that give the
// same product). A cause when the copy does not decode to the picture's layout.
const char* mendXcfAlpha(SDL_Surface* surface, SdlPictureReader reader, const void* data, size_t size) {
  const char* const kNoAlpha =
      "SDL_image cannot read the XCF's alpha (its copy with white layers gives no picture of its size)";
  std::vector<uint8_t> copy;
  if (!isRgba32(surface)) return kNoAlpha;
  if (!xcfWhiteCopy(data, size, copy))
    return "an XCF whose layer pixels overlap its other parts (its alpha cannot be read)";
  SDL_RWops* stream = SDL_RWFromConstMem(copy.data(), static_cast<int>(copy.size()));
  SDL_Surface* white = stream ? reader(stream) : nullptr;
  if (stream) SDL_RWclose(stream);
  const char* why = nullptr;
  if (!white || white->w != surface->w || white->h != surface->h || !isRgba32(white) || SDL_LockSurface(white) != 0) {
    why = kNoAlpha;
  } else {
    if (SDL_LockSurface(surface) == 0) {
      const SDL_PixelFormat* f = surface->format;
      const SDL_PixelFormat* w = white->format;
      for (int y = 0; y < surface->h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        const uint8_t* whiteRow = static_cast<const uint8_t*>(white->pixels) + static_cast<size_t>(y) * white->pitch;
        for (int x = 0; x < surface->w; ++x) {
          const uint32_t covered = channelOf(pixelAt(whiteRow, x), w->Rmask, w->Rshift);
          const uint32_t alpha = covered == 0 || covered == 255 ? covered : covered + 1;
          Uint32 pixel = withChannel(pixelAt(row, x), f->Amask, f->Ashift, alpha);
          const Uint32 masks[3] = {f->Rmask, f->Gmask, f->Bmask};
          const uint8_t shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
          for (int c = 0; c < 3; ++c) {
            const uint32_t blended = channelOf(pixel, masks[c], shifts[c]);
            uint32_t colour = blended;
            if (alpha == 0) {
              colour = 0;
            } else if (alpha < 255) {
              colour = std::min<uint32_t>(255, ((2 * blended + 1) * 128 + alpha / 2) / alpha);
            }
            pixel = withChannel(pixel, masks[c], shifts[c], colour);
          }
          setPixelAt(row, x, pixel);
        }
      }
      SDL_UnlockSurface(surface);
    }
    SDL_UnlockSurface(white);
  }
  if (white) SDL_FreeSurface(white);
  return why;
}

// SDL_image's icon reader sets the alpha of every 32-bit pixel whose mask bit is clear to 255,
// whatever alpha the pixel holds (128 comes out 255). A picture whose pixels carry alpha (any
// pixel's alpha byte not 0) takes its alpha from them; one without keeps the mask's.
void mendIconAlpha(SDL_Surface* surface, const uint8_t* bytes, size_t size) {
  constexpr size_t kInfoHeader = 40;
  size_t offset = 0;
  if (!isRgba32(surface) || !iconPicturePlace(bytes, size, offset) || size - offset < kInfoHeader) return;
  const uint8_t* info = bytes + offset;
  if (loadLE16(info + 14) != 32) return;
  const uint32_t width = loadLE32(info + 4), height = loadLE32(info + 8) / 2;
  if (width != uint32_t(surface->w) || height != uint32_t(surface->h)) return;
  const size_t rowBytes = size_t(width) * 4;
  const uint8_t* pixels = info + kInfoHeader;
  if ((size - offset - kInfoHeader) / rowBytes < height) return;
  bool anyAlpha = false;
  for (size_t i = 3; i < rowBytes * height && !anyAlpha; i += 4) anyAlpha = pixels[i] != 0;
  if (!anyAlpha || SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat* f = surface->format;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* fileRow = pixels + (height - 1 - y) * rowBytes;  // rows bottom first
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    for (uint32_t x = 0; x < width; ++x) {
      setPixelAt(row, int(x), withChannel(pixelAt(row, int(x)), f->Amask, f->Ashift, fileRow[x * 4 + 3]));
    }
  }
  SDL_UnlockSurface(surface);
}

// SDL_image's BMP reader gives a 32-bit picture the alpha of its pixels' fourth bytes, which an
// uncompressed file leaves unused, mostly 0: such a picture would not show at all. One whose
// pixels all have alpha 0 is made opaque; one with any other alpha keeps it.
void mendBmpAlpha(SDL_Surface* surface) {
  if (!isRgba32(surface) || SDL_LockSurface(surface) != 0) return;
  const SDL_PixelFormat* f = surface->format;
  bool anyAlpha = false;
  for (int y = 0; y < surface->h && !anyAlpha; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w && !anyAlpha; ++x) anyAlpha = (pixelAt(row, x) & f->Amask) != 0;
  }
  for (int y = 0; y < surface->h && !anyAlpha; ++y) {
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    for (int x = 0; x < surface->w; ++x) setPixelAt(row, x, pixelAt(row, x) | f->Amask);
  }
  SDL_UnlockSurface(surface);
}

// SDL_image's PCX reader takes a 1-bit picture's bits for the columns past its last whole byte
// from the low end of that byte: those columns (the last 4 of a picture 20 wide) come out wrong.
// The lines are decoded again here as the reader decodes them (a run of the 128-byte header's
// coding may go on into the next line) and every pixel set from its bits, one a plane. The
// columns of whole bytes are compared with the reader's first: a cause when they differ.
const char* mendOneBitPcx(SDL_Surface* surface, const uint8_t* bytes, size_t size) {
  constexpr size_t kHeader = 128;
  const uint32_t planes = bytes[65], bytesPerLine = loadLE16(bytes + 66);
  const uint32_t width = uint32_t(surface->w), height = uint32_t(surface->h);
  const SDL_PixelFormat* f = surface->format;
  if (bytes[3] != 1 || width % 8 == 0) return nullptr;
  const char* const kDiffer = "SDL_image read a 1-bit PCX otherwise than its lines say";
  if (!f || f->BytesPerPixel != 1 || !f->palette) return kDiffer;
  std::vector<uint8_t> line(size_t(planes) * bytesPerLine);
  std::vector<uint8_t> indices(width);
  size_t at = kHeader;
  int count = 0;  // as the reader counts a run: a run of 0 never ends
  uint8_t value = 0;
  if (SDL_LockSurface(surface) != 0) return kDiffer;
  const char* why = nullptr;
  for (uint32_t y = 0; y < height && !why; ++y) {
    for (uint8_t& b : line) {
      if (count == 0) {
        if (at >= size) break;
        value = bytes[at++];
        if ((value & 0xC0) == 0xC0) {
          count = value & 0x3F;
          if (at >= size) break;
          value = bytes[at++];
        } else {
          count = 1;
        }
      }
      b = value;
      --count;
    }
    std::fill(indices.begin(), indices.end(), 0);
    for (uint32_t plane = 0; plane < planes; ++plane) {
      const uint8_t* bits = line.data() + size_t(plane) * bytesPerLine;
      for (uint32_t x = 0; x < width; ++x) indices[x] |= uint8_t(((bits[x / 8] >> (7 - x % 8)) & 1u) << plane);
    }
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    const uint32_t whole = width / 8 * 8;
    if (std::memcmp(row, indices.data(), whole) != 0) {
      why = kDiffer;
      break;
    }
    std::memcpy(row + whole, indices.data() + whole, width - whole);
  }
  SDL_UnlockSurface(surface);
  return why;
}

// The surface's top-left width x height pixels as a surface of their own (its palette and colour
// key too), the surface freed; null when no surface can be made.
SDL_Surface* cropSurface(SDL_Surface* surface, int width, int height) {
  const SDL_PixelFormat* f = surface->format;
  SDL_Surface* cropped =
      SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
  if (cropped && SDL_LockSurface(cropped) == 0) {
    if (SDL_LockSurface(surface) == 0) {
      for (int y = 0; y < height; ++y) {
        std::memcpy(static_cast<uint8_t*>(cropped->pixels) + static_cast<size_t>(y) * cropped->pitch,
                    static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    static_cast<size_t>(width) * f->BytesPerPixel);
      }
      SDL_UnlockSurface(surface);
    }
    SDL_UnlockSurface(cropped);
    if (f->palette && cropped->format->palette) {
      // The palette keeps its count (SDL_SetColors keeps the 256 SDL made), so pixels are
      // checked against the reader's.
      SDL_SetColors(cropped, f->palette->colors, 0, f->palette->ncolors);
      cropped->format->palette->ncolors = f->palette->ncolors;
    }
    if (surface->flags & SDL_SRCCOLORKEY) SDL_SetColorKey(cropped, SDL_SRCCOLORKEY, f->colorkey);
  }
  SDL_FreeSurface(surface);
  return cropped;
}

// What the reader of the format gave, mended where it is known to give the picture wrong; a cause
// (and the surface freed, null) when it cannot be.
SDL_Surface* mendSurface(PictureFormat format, SdlPictureReader reader, SDL_Surface* surface, const void* data,
                         size_t size, std::string& cause) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const char* why = nullptr;
  switch (format) {
    case PictureFormat::kXcf: why = mendXcfAlpha(surface, reader, data, size); break;
    case PictureFormat::kIco:
    case PictureFormat::kCur: mendIconAlpha(surface, bytes, size); break;
    case PictureFormat::kPcx: why = mendOneBitPcx(surface, bytes, size); break;
    case PictureFormat::kBmp: mendBmpAlpha(surface); break;
    case PictureFormat::kLbm: {
      // The reader makes rows of whole multiples of 16 pixels: a picture 20 wide comes out 32.
      uint32_t width = 0, height = 0;
      if (lbmHeaderSize(data, size, width, height) && width < uint32_t(surface->w) && height <= uint32_t(surface->h)) {
        surface = cropSurface(surface, int(width), int(height));
        if (!surface) {
          cause = "no memory for its pixels";
          return nullptr;
        }
      }
      break;
    }
    default: break;
  }
  if (why) {
    cause = why;
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return surface;
}

// The picture through its format's SDL_image reader; cause says why there is none.
GxTexture* decodeWithSdlImage(PictureFormat format, SdlPictureReader reader, const void* data, size_t size,
                              const char* name, std::string& cause) {
  if (size > static_cast<size_t>(INT_MAX)) {
    cause = "larger than SDL_image reads";
    return nullptr;
  }
  SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
  if (!stream) {
    cause = "SDL cannot open a stream over its bytes";
    return nullptr;
  }
  SDL_ClearError();
  SDL_Surface* surface = format == PictureFormat::kTiff ? readTiff(stream, name, cause) : reader(stream);
  if (!surface && cause.empty()) {
    const char* error = IMG_GetError();
    cause = error && *error ? std::string("SDL_image: ") + error : std::string("SDL_image cannot read it");
  }
  SDL_RWclose(stream);
  if (!surface) return nullptr;
  // A format whose size is not read from its header is held to the same limit once decoded.
  if (tooLarge(static_cast<uint32_t>(surface->w), static_cast<uint32_t>(surface->h))) {
    TAV_LOG_AT("ERROR: Picture \"%s\" refused: %d x %d pixels, more than %u on a side", name, surface->w,
               surface->h, kMaxPictureSide);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  // A surface SDL cannot convert is refused before any mend reads it.
  if (const char* why = surfaceRefusal(surface)) {
    cause = std::string("SDL_image gave ") + why;
    SDL_FreeSurface(surface);
    return nullptr;
  }
  surface = mendSurface(format, reader, surface, data, size, cause);
  if (!surface) return nullptr;
  GxTexture* texture = surfaceToTexture(surface);
  if (!texture) cause = "no memory for its pixels";
  return texture;
}

}  // namespace

GxTexture* decodeImageFromMemory(const void* data, size_t size, const char* name) {
  if (!data || size == 0) return nullptr;
  if (!name) name = "";
  if (const char* reason = pictureTooShort(data, size)) {
    TAV_LOG_AT("ERROR: Picture \"%s\" refused: %s (%zu bytes)", name, reason, size);
    return nullptr;
  }
  uint32_t width = 0, height = 0;
  if (pictureHeaderSize(data, size, false, width, height) && tooLarge(width, height)) {
    TAV_LOG_AT("ERROR: Picture \"%s\" refused: its header says %u x %u pixels, more than %u on a side", name, width,
               height, kMaxPictureSide);
    return nullptr;
  }

  // The format from the bytes, then only that format's decoder.
  const PictureFormat format = identifyPicture(data, size);
  std::string cause;
  GxTexture* texture = nullptr;
  if (format == PictureFormat::kJpeg2000) {
    texture = decodeJpeg2000(data, size, name, cause);
  } else if (format == PictureFormat::kWebp) {
    cause = "a WEBP picture, which the game does not read";
  } else if (SdlPictureReader reader = sdlReaderFor(format)) {
    cause = pictureHeaderRefusal(format, data, size);
    if (!cause.empty()) {
      cause = std::string(pictureFormatName(format)) + " header: " + cause;
    } else {
      texture = decodeWithSdlImage(format, reader, data, size, name, cause);
    }
  } else {
    cause = "no decoder of the game reads its format";
  }
  if (!texture && !cause.empty()) TAV_LOG_AT("ERROR: Picture \"%s\" refused: %s", name, cause.c_str());
  return texture;
}

GxTexture* decodeImageFromFile(const TavWString& path) {
  size_t size = 0;
  void* data = readWholeFile(path, size);
  if (!data) return nullptr;
  GxTexture* texture = decodeImageFromMemory(data, size);
  memoryFree(data);
  return texture;
}

GxTexture* decodeTga(const void* data, size_t size, const char* name) {
  if (!name) name = "";
  uint32_t width = 0, height = 0;
  if (pictureHeaderSize(data, size, true, width, height) && tooLarge(width, height)) {
    TAV_LOG_AT("ERROR: Picture \"%s\" refused: its header says %u x %u pixels, more than %u on a side", name, width,
               height, kMaxPictureSide);
    return nullptr;
  }
  TgaImage tga;
  const int32_t result = tga.parse(data, size);
  if (result != TgaImage::kOk) {
    TAV_LOG_AT("ERROR: TGA image \"%s\" refused: %s", name, TgaImage::describeResult(result));
    return nullptr;
  }
  // The size line goes to standard output as it is (the log's lines would add blank lines to it).
  char sizeLine[64];
  std::snprintf(sizeLine, sizeof sizeLine, "(%u x %u x %d)\n", tga.getWidth(), tga.getHeight(), tga.getBitsPerPixel());
  platformStdOutput(sizeLine);
  GxTexture* texture =
      new (std::nothrow) GxTexture(tga.getWidth(), tga.getHeight(), false, GxTexture::PictureWrittenNext{});
  if (!texture || !texture->getPixels()) {
    delete texture;
    return nullptr;
  }
  uint32_t* pixels = texture->getPixels();
  const size_t stride = texture->getPaddedWidth();
  const uint8_t* source = tga.getPixels();
  const size_t rowBytes = static_cast<size_t>(tga.getWidth()) * 4;
  for (uint32_t y = 0; y < tga.getHeight(); ++y) std::memcpy(pixels + y * stride, source + y * rowBytes, rowBytes);
  return texture;
}

GxTexture* loadTgaTexture(const void* data, size_t size, const char* name) {
  GxTexture* texture = decodeTga(data, size, name);
  if (texture) texture->upload();
  return texture;
}

GxTexture* decodeImageByExtension(const void* data, size_t size, const TavWString& extension, const char* name) {
  if (extension == "tga") return decodeTga(data, size, name);
  return decodeImageFromMemory(data, size, name);
}
