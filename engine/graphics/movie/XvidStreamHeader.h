#pragma once
// The picture size that the Xvid library's next decode call will take from a stream header (an
// MPEG-4 video object layer header), read before the library is given the bytes: a size the
// player refuses is then refused before the library allocates its pictures for it.
//
// One decode call reads the stream the way this look-ahead does. At each byte boundary it looks
// at the next 32 bits:
//
//   00 00 01 B0        visual object sequence: 8 more bits (profile and level)
//   00 00 01 B1        end of the visual object sequence
//   00 00 01 B5        visual object: its fields; one that is not video ends the call
//   00 00 01 00..1F    video object: nothing more
//   00 00 01 B3        group of pictures: 20 more bits (time code, closed, broken link)
//   00 00 01 20..2F    video object layer: its header ends the call; with a rectangular shape it
//                      announces the picture size (13 bits of width and 13 of height)
//   00 00 01 B6        a picture: the call decodes it and ends, except that before the first
//                      picture the library has decoded it passes over pictures that are not
//                      intra-coded, or not coded (its header's "coded" bit, after a time
//                      increment of as many bits as the layer's time resolution needs, is 0),
//                      and goes on looking
//   anything else      passed over by one byte (user data too: the library reads it up to the
//                      byte before the next zero byte, which finds the same next start code)
//
// The call looks at headers only while 4 bytes of the given length remain. Bits beyond the end
// read as zero, as the zeroed padding behind every stream gives them to the library.
#include <cstddef>
#include <cstdint>

struct XvidAnnouncedSize {
  int32_t width;              // pixels, 0..8191
  int32_t height;             // pixels, 0..8191
  int32_t timeIncrementBits;  // of a picture header under this layer, 1..16
};

// What one decode call meets first.
enum class XvidCallMeets {
  kNothing,      // no header with a size, no picture: the bytes run out or a header ends the call
  kPicture,      // a picture, which it decodes
  kPictureSize,  // a video object layer header of a rectangular shape, which announces a size
};

// Looks through bytes [stream, stream + size) as one decode call will, and fills announced for a
// picture size. beforeFirstPicture tells that the library has decoded no picture yet (it then
// passes over pictures that are not intra-coded or not coded); timeIncrementBits are those of the
// layer the library holds (0 before any).
XvidCallMeets lookAheadOfDecodeCall(const uint8_t* stream, size_t size, bool beforeFirstPicture,
                                    int32_t timeIncrementBits, XvidAnnouncedSize& announced);
