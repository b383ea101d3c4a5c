#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/text/TavWString.h"

class GxTexture;
struct SDL_Surface;

// The image decoders. Every result is a GxTexture keeping its pixels: 32-bit RGBA (bytes red,
// green, blue, alpha), rows top first, each row padded-width pixels long, the padding
// transparent black. None of them uploads, except loadTgaTexture.
//
// decodeImageFromMemory tells the format from the bytes (identifyPicture, PictureHeaders.h) and
// calls only that format's decoder: OpenJPEG for JPEG-2000 (JP2 files and raw codestreams), the
// one SDL_image reader of the format for PNG, JPEG, GIF, BMP, ICO, CUR, PCX, PNM, TIFF, XCF, XPM,
// XV and ILBM, after the checks of PictureHeaders.h. Neither library needs any initialising. TGA
// files, which carry no signature, go to loadTgaTexture by their extension.

// The largest picture side any decoder accepts. A picture whose header says more is refused from
// the header, before any pixel buffer or texture is made: a small file may announce a picture of
// gigabytes (12000 by 12000 pixels is 576 MB of RGBA, and more once the sides are padded).
constexpr uint32_t kMaxPictureSide = 8192;

// The size a picture's header gives, for the formats whose header says it: PNG, JPEG, GIF (the
// larger of the screen and the first image), BMP, PCX, PNM, JPEG-2000 (codestream and JP2 file)
// and TGA (only when tga is set: TGA files carry no signature). False when the bytes are of
// another format or end before the size.
bool pictureHeaderSize(const void* data, size_t size, bool tga, uint32_t& width, uint32_t& height);

// In each decoder, name is the file the bytes come from, for the log lines (may be null).

// The whole file in memory; null when no decoder reads it. Bytes that pictureTooShort refuses
// reach no decoder, and neither does a picture whose header says more than kMaxPictureSide on a
// side (a format whose header is not read here is checked once decoded), one of no format the
// game reads (WEBP among them), or one that pictureHeaderRefusal refuses: one log line gives the
// reason and names the file.
GxTexture* decodeImageFromMemory(const void* data, size_t size, const char* name = nullptr);
// Why the bytes cannot be a whole picture, or null when they may be. SDL_image reads a file's
// header fields without checking that they were there, and its PNG reader ignores a short read,
// so a cut file would be decoded from bytes that were never read. Every picture has at least
// kMinPictureBytes (more than the library's content tests read unchecked, and more than the
// headers of GIF, JPEG and a JP2 file's signature box); by the signature, moreover:
//   PNG       every chunk (length, type, data, CRC) lies inside the bytes, the first is a 13-byte
//             "IHDR", and "IEND" is reached;
//   BMP       the info header the file header announces (at least 12 bytes) lies inside the
//             bytes, and so does the pixel offset;
//   JPEG-2000 codestream: its whole SIZ segment.
const char* pictureTooShort(const void* data, size_t size);
constexpr size_t kMinPictureBytes = 16;
// The same from a file (read whole: archives first, then native files).
GxTexture* decodeImageFromFile(const TavWString& path);
// Why SDL's conversion cannot read the surface, or null when it can: a surface of 8 bits or fewer
// a pixel without a palette, of neither 1, 2, 3 nor 4 bytes a pixel, or of a palette with pixels
// past its colours (the conversion reads them from its table of the palette's colours).
const char* surfaceRefusal(SDL_Surface* surface);
// A mipmapped texture of the surface's size holding its pixels converted to RGBA. Frees the
// surface it is given (also on failure); null when surfaceRefusal refuses it, or the conversion
// or an allocation fails.
GxTexture* surfaceToTexture(SDL_Surface* surface);
// JPEG-2000 in memory (a JP2 file or a raw codestream, told apart by their signatures): RGB,
// grey and sYCC pictures, with an alpha component when there is one, components of any precision
// and subsampling. A mipmapped texture, or null (not JPEG-2000, a broken stream, a colour space
// that is not one of those, or a picture wider or higher than kMaxPictureSide, refused with a log
// line once the header is read and before any component is decoded).
GxTexture* decodeWithOpenJPEG(const void* data, size_t size, const char* name = nullptr);
// A TGA file in memory (TgaImage) as a texture, not mipmapped, not uploaded. Null when the file
// is refused (by its header's size before it is parsed); one log line gives the reason.
GxTexture* decodeTga(const void* data, size_t size, const char* name = nullptr);
// decodeTga, then the upload.
GxTexture* loadTgaTexture(const void* data, size_t size, const char* name = nullptr);
// The decoder a file's lower-case extension chooses: "tga" decodeTga, any other
// decodeImageFromMemory. Not uploaded.
GxTexture* decodeImageByExtension(const void* data, size_t size, const TavWString& extension,
                                  const char* name = nullptr);
