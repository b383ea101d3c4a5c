#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which picture format a file is, told from its first bytes, and the checks a picture passes
// before the one SDL_image reader of its format sees it.
//
// SDL_image 1.2's readers trust the files they read: its XPM reader follows a null line when
// the pixel rows are missing and never ends its colour-table sizing on a huge colour count, its
// ILBM reader seeks backwards on a chunk shorter than the data it read from it, its XCF reader
// follows offsets and lists that end nowhere. So the decoder never lets SDL_image guess the
// format (its guessing would hand a ".png" holding an XPM to the XPM reader), and every picture
// of a format SDL_image reads is first walked here the way its reader will walk it:
//
//   XPM      "/* XPM */", then the quoted strings in order: the values line (width and height 1
//            to kMaxPictureSide, colours 1 to width x height, characters per pixel 1 to 8), the
//            colour lines (each the key plus at least a separator, a colour the reader knows, a
//            "#" colour of 3, 6 or 12 digits), then every pixel row at its full length, closed
//            by its quote with the two bytes the reader takes after it; with one character per
//            pixel and at most 256 colours every pixel is a defined key.
//   ILBM     "FORM" and "ILBM" or "PBM ", every chunk before "BODY" inside the file and no shorter
//            than what the reader takes from it, a bitmap header with sides 1 to kMaxPictureSide,
//            1 to 8 or 24 planes (6 or 8 for HAM), a colour map of at most 256 colours and none
//            with 24 planes.
//   TIFF     the byte-order mark ("II*\0" or "MM\0*"), the first directory inside the file, and
//            its width and height tags present, 1 to kMaxPictureSide.
//   XCF      versions 0 to 3, sides 1 to kMaxPictureSide, every property, layer, hierarchy, level
//            and tile inside the file, run-length tiles whose runs stay inside their tile,
//            indexed pixels inside the colour map, three or four bytes a pixel in an RGB picture;
//            each layer with its offsets and visible properties; each channel inside the file
//            with its visible property and hidden, or the selection (the reader paints a shown
//            channel as one flat colour over the picture, and reads no channel pixels).
//   XV       "P7 332", the comment lines, the size line after "#END_OF_COMMENTS", sides 1 to
//            kMaxPictureSide.
//   PNM      "P1" to "P6", width, height (and the largest value, 1 to 255, but for a bitmap) as
//            the reader reads them, sides 1 to kMaxPictureSide.
//   GIF      the screen, its colour table and the extensions before the first image inside the
//            file, that image's sides 1 to kMaxPictureSide and its LZW code size 1 to 8 (the
//            reader's code tables hold 12-bit codes; a larger size loops for ever).
//   ICO/CUR  the directory inside the file, the entry the reader picks inside the file with a
//            40-byte uncompressed header of 1, 4, 8 or 32 bits, sides 1 to kMaxPictureSide and at
//            most 256 palette colours.
//   PCX      the 128-byte header, sides 1 to kMaxPictureSide from its signed corners, 1 bit in 1
//            to 4 planes or 8 bits in 1 or 3 (the reader's combinations), and bytes per line at
//            least what the width needs at its bits (the reader copies whole rows out of a
//            buffer of that many bytes a plane), exactly the width with three planes (the reader
//            misreads a padded line's planes).
// PNG, JPEG, GIF, BMP and PCX are also held to pictureTooShort and pictureHeaderSize
// (ImageDecoders.h). WEBP, which SDL_image would also read, is refused outright: it is not one
// of the game's picture types.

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
// undefined) when the checks refuse the file.
bool xcfWhiteCopy(const void* data, size_t size, std::vector<uint8_t>& copy);
