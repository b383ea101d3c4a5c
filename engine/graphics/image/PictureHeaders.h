#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which picture format a file is, told from its first bytes, and the checks a picture passes
// before the one SDL_image reader of its format sees it.
//
// SDL_image's and SDL's readers trust the files they read: they allocate from, walk, index and
// branch on header fields they never check. So the decoder never lets SDL_image guess the format
// (its guessing would hand a ".png" holding an XPM to the XPM reader), and every picture of a
// format SDL_image reads is first walked here the way its reader will walk it. Each field the
// reader takes, and its check:
//
//   BMP      header size: 12 (core), 40, 52, 56, 108 or 124, the header inside the file. Planes:
//            1. Bits a pixel: 1, 4, 8, 16, 24 or 32 (the reader makes a surface of any other
//            count's low byte, 0x1004 one of 4 bits without a palette, which no conversion
//            reads). Sides: 1 to kMaxPictureSide (a negative height is a top-down picture).
//            Compression: none; run-length at 8 or 4 bits (bottom row first); bit fields at 16
//            or 32 bits. Bit masks, wherever the reader reads them (bit fields, or 16 or 32 bits
//            whose pixels do not follow the header): three at 16 bits, four at 32 (the alpha's may
//            be 0), before the pixels, each one run of bits inside the pixel, none overlapping.
//            Palette colours used: at most 2^bits, the palette inside the file. Pixel offset:
//            after the headers, inside the file (pictureTooShort).
//   XPM      "/* XPM */", then the quoted strings in order: the values line (width and height 1
//            to kMaxPictureSide, colours 1 to width x height, characters per pixel 1 to 8), the
//            colour lines (each the key plus at least a separator, a colour the reader knows, a
//            "#" colour of 3, 6 or 12 digits), then every pixel row at its full length, closed
//            by its quote with the two bytes the reader takes after it; with one character per
//            pixel and at most 256 colours every pixel is a defined key.
//   ILBM     "FORM" and "ILBM" or "PBM ", every chunk before "BODY" inside the file and no shorter
//            than what the reader takes from it, a bitmap header with sides 1 to kMaxPictureSide,
//            1 to 8 or 24 planes (6 or 8 for HAM, with the 16 or 64 base colours those planes
//            index in the colour map), a colour map of at most 256 colours and none with 24
//            planes.
//   TIFF     the byte-order mark ("II*\0" or "MM\0*"), the first directory inside the file, and
//            its width and height tags present, 1 to kMaxPictureSide.
//   XCF      versions 0 to 3, sides 1 to kMaxPictureSide, every property, layer, hierarchy and
//            level inside the file, every offset list (layers, channels, levels, tiles) ended by
//            a 0 inside the file; each layer: its offsets and visible properties, 1 to 4 bytes a
//            pixel (three or four in an RGB picture), every level of its hierarchy of sides 1 to
//            kMaxPictureSide, tiles only in the first level (the reader draws every level's
//            tiles over the layer), that level of the layer's size, each of its tiles' offsets
//            inside the file and above the one before (the reader sizes a tile up to the next
//            one's offset), plain tiles holding their pixels, run-length tiles whose runs stay
//            inside their bytes and their tile, indexed pixels inside the colour map; each
//            channel inside the file with its visible property and hidden, or the selection (the
//            reader paints a shown channel as one flat colour over the picture).
//   XV       "P7 332", the comment lines, the size line after "#END_OF_COMMENTS", sides 1 to
//            kMaxPictureSide.
//   PNM      "P1" to "P6", width, height (and the largest value, 1 to 255, but for a bitmap) as
//            the reader reads them, sides 1 to kMaxPictureSide.
//   GIF      the screen, its colour table and the extensions before the first image inside the
//            file (each extension's sub-blocks up to an empty one, a graphic control extension's
//            first one whatever its length: the reader reads a sub-block the file cuts short for
//            ever), that image's sides 1 to kMaxPictureSide, its LZW code size 1 to 8 (the
//            reader's code tables hold 12-bit codes; a larger size loops for ever) and its data
//            sub-blocks up to an empty one inside the file.
//   ICO/CUR  the directory inside the file, the entry the reader picks (most colours) inside the
//            file with a 40-byte uncompressed header of 1, 4, 8 or 32 bits, sides 1 to
//            kMaxPictureSide, at most 256 palette colours, the palette, pixel rows and mask rows
//            inside the file, and every pixel index one of the palette's colours (the reader
//            looks the others up in a table it never set).
//   PCX      the 128-byte header, sides 1 to kMaxPictureSide from its signed corners, 1 bit in 1
//            to 4 planes or 8 bits in 1 or 3 (the reader's combinations), and bytes per line at
//            least what the width needs at its bits (the reader copies whole rows out of a
//            buffer of that many bytes a plane), exactly the width with three planes (the reader
//            misreads a padded line's planes).
//   TGA      read by the engine's own TgaImage, which checks every field itself (TgaImage.h).
// PNG, JPEG, GIF, BMP and PCX are also held to pictureTooShort and pictureHeaderSize
// (ImageDecoders.h); what the readers give is held to surfaceRefusal before SDL converts it.
// WEBP, which SDL_image would also read, is refused outright: it is not one of the game's
// picture types.
//
// Fields left to the reader, and why that is safe: the pixel data themselves in every format (the
// readers stop at the end of the file or refuse a cut file: "Error reading", "file truncated",
// libtiff's errors, which refuse the TIFF); BMP's resolution, image size and important-colours
// fields, which the reader reads and never uses; a BMP's pixel indices past its palette colours
// used (the reader's palette is always SDL's 256 colours, set); a BMP's run-length codes (the
// reader bounds every run to the picture); ICO's directory sizes, planes and hotspot (the picture's
// own header rules); an XCF layer's mask, a channel's hierarchy, opacity and colour (the reader
// never follows the mask or a channel's pixels); a hierarchy's sides (the layer's surface takes
// the layer's); PCX's palette info, resolution and version beyond the maker byte (read, never
// used to index); the GIF's images after the first (never read), its local tables and its LZW
// codes (the decoder's tables hold every 12-bit code; a pixel past the surface's palette is
// refused by surfaceRefusal); PNM's samples (stored as bytes, never used to index); TIFF's other
// tags (libtiff checks them and its errors refuse the picture). The 1-bit PCX, ILBM, 32-bit BMP
// and icon and XCF readers give well-formed pictures wrong; ImageDecoders mends each after its
// reader (its comments).

enum class PictureFormat {
  kUnknown,
  kPng,
  kJpeg,
  kGif,
  kBmp,
  kIco,
  kCur,
  kPcx,
  kPnm,
  kTiff,
  kXcf,
  kXpm,
  kXv,
  kLbm,
  kJpeg2000,
  kWebp,
};

// The format the first bytes announce; kUnknown for none of them (a TGA file carries no
// signature: the decoder chooses it by its extension).
PictureFormat identifyPicture(const void* data, size_t size);

// The format's name for log lines ("XPM", "ILBM", ...).
const char* pictureFormatName(PictureFormat format);

// Why the picture of that format cannot be handed to its reader, in words, or "" when it can.
// Formats without a check here give "".
std::string pictureHeaderRefusal(PictureFormat format, const void* data, size_t size);

// Where the picture that SDL_image's icon reader takes lies in an icon or cursor file: the
// offset of its 40-byte header (the entry of most colours). False when the directory is cut.
bool iconPicturePlace(const void* data, size_t size, size_t& offset);

// The sides an ILBM's bitmap header gives (SDL_image's reader makes a picture of rows rounded up
// to 16 pixels). False when the chunks before it end first.
bool lbmHeaderSize(const void* data, size_t size, uint32_t& width, uint32_t& height);

// A copy of an XCF that pictureHeaderRefusal accepts, in which the colour bytes of every layer
// pixel the reader draws (and every colour of an indexed picture's colour map) are 255: what the
// reader composites from it holds each pixel's alpha in its colour channels. False (copy
// undefined) when the checks refuse the file, or when its pixels overlap its other parts (the
// copy would then be another file: it must pass the checks and keep its pixels where they were).
bool xcfWhiteCopy(const void* data, size_t size, std::vector<uint8_t>& copy);
