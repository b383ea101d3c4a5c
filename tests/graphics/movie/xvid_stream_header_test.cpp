// The look-ahead for the picture size of the next stream header: for each stream the size it
// finds is the size that the Xvid library's next decode call takes (the library, which has read
// one layer header before, is the oracle),
// through the optional fields before the size and the packets the library passes over.
#include "engine/graphics/movie/XvidStreamHeader.h"

#include <gtest/gtest.h>
#include <xvid.h>

#include <cstring>
#include <functional>

#include "engine/graphics/movie/GxMoviePlayer.h"
#include "tests/graphics/movie/MovieHeaders.h"

namespace {

using movieheaders::BitWriter;
using movieheaders::Bytes;
using movieheaders::LayerOptions;

struct Size {
  bool found;
  int32_t width;
  int32_t height;
};

// The size the library takes from one decode call, after a first call has given it a 64 x 48
// layer with 30 time units a second (so that it reads picture headers as the writer wrote them):
// a reported stream header with another size.
Size libraryTakes(const Bytes& stream) {
  movieheaders::LayerOptions first;
  first.width = 64;
  first.height = 48;
  const Bytes layer = movieheaders::layerHeader(first);
  xvid_gbl_init_t init;
  std::memset(&init, 0, sizeof init);
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
  xvid_dec_create_t create;
  std::memset(&create, 0, sizeof create);
  create.version = XVID_VERSION;
  if (xvid_decore(nullptr, XVID_DEC_CREATE, &create, nullptr) != 0) return {false, -1, -1};
  xvid_dec_stats_t stats;
  for (const Bytes* bytes : {&layer, &stream}) {
    Bytes padded(*bytes);
    padded.resize(bytes->size() + CXvidDecoder::kStreamPadding, 0);
    xvid_dec_frame_t frame;
    std::memset(&frame, 0, sizeof frame);
    frame.version = XVID_VERSION;
    frame.bitstream = padded.data();
    frame.length = int(bytes->size());
    frame.output.csp = XVID_CSP_NULL;
    std::memset(&stats, 0, sizeof stats);
    stats.version = XVID_VERSION;
    xvid_decore(create.handle, XVID_DEC_DECODE, &frame, &stats);
  }
  xvid_decore(create.handle, XVID_DEC_DESTROY, nullptr, nullptr);
  const bool sized = stats.type == XVID_TYPE_VOL && (stats.data.vol.width != 64 || stats.data.vol.height != 48);
  return {sized, sized ? stats.data.vol.width : 0, sized ? stats.data.vol.height : 0};
}

Bytes build(const std::function<void(BitWriter&)>& write) {
  BitWriter out;
  write(out);
  return out.bytes();
}

LayerOptions sized(uint32_t width, uint32_t height) {
  LayerOptions o;
  o.width = width;
  o.height = height;
  return o;
}

TEST(XvidStreamHeaderTest, FindsTheSizeTheLibraryTakes) {
  LayerOptions everything = sized(1056, 528);
  everything.layerIdentifier = true;
  everything.extendedAspect = true;
  everything.controlParameters = true;
  everything.vbvParameters = true;
  everything.timeResolution = 30000;
  everything.fixedRate = true;
  LayerOptions oneBitIncrement = sized(320, 240);
  oneBitIncrement.timeResolution = 1;
  oneBitIncrement.fixedRate = true;
  LayerOptions noResolution = sized(176, 144);
  noResolution.timeResolution = 0;
  noResolution.fixedRate = true;
  LayerOptions wideIncrement = sized(96, 4000);
  wideIncrement.timeResolution = 65535;
  wideIncrement.fixedRate = true;
  wideIncrement.controlParameters = true;
  LayerOptions binaryShape = sized(640, 480);
  binaryShape.shape = 1;
  const Bytes layer = movieheaders::layerHeader(sized(64, 40));
  const Bytes tall = movieheaders::layerHeader(sized(64, 8191));
  const Bytes cutLayer(tall.begin(), tall.begin() + 11);  // cut after the height's first 5 bits

  struct Case {
    const char* fault;  // what a look-ahead that reads this stream wrongly gets wrong
    Bytes stream;
    XvidCallMeets meets;
    int32_t width, height;
  };
  const Case cases[] = {
      {"a bare layer header", layer, XvidCallMeets::kPictureSize, 64, 40},
      {"the optional fields before the size are skipped by their lengths",
       movieheaders::layerHeader(everything), XvidCallMeets::kPictureSize, 1056, 528},
      {"a time resolution of 1 still spends one increment bit", movieheaders::layerHeader(oneBitIncrement), XvidCallMeets::kPictureSize,
       320, 240},
      {"a time resolution of 0 spends one increment bit", movieheaders::layerHeader(noResolution), XvidCallMeets::kPictureSize, 176, 144},
      {"a time resolution of 65535 spends sixteen increment bits", movieheaders::layerHeader(wideIncrement), XvidCallMeets::kPictureSize,
       96, 4000},
      {"the packets before a layer are passed over", build([&](BitWriter& out) {
         movieheaders::putSequenceStart(out);
         movieheaders::putVisualObject(out, false, 1, true, true);
         movieheaders::putVideoObject(out);
         movieheaders::putUserData(out, "XviD0064");
         movieheaders::putGroupOfPictures(out);
         movieheaders::putLayer(out, sized(2064, 16));
       }),
       XvidCallMeets::kPictureSize, 2064, 16},
      {"an identified visual object reads its version", build([&](BitWriter& out) {
         movieheaders::putVisualObject(out, true, 1, true, false);
         movieheaders::putLayer(out, sized(2000, 1000));
       }),
       XvidCallMeets::kPictureSize, 2000, 1000},
      {"a sequence's profile byte is no start code's first byte", build([&](BitWriter& out) {
         out.startCode(0xB0);
         out.put(0x00, 8);  // profile and level 0
         const Bytes behind = movieheaders::layerHeader(sized(320, 200));
         for (size_t i = 1; i < behind.size(); ++i) out.put(behind[i], 8);  // 00 01 20 ...
       }),
       XvidCallMeets::kNothing, 0, 0},
      {"a visual object other than video ends the call", build([&](BitWriter& out) {
         movieheaders::putVisualObject(out, false, 2, false, false);
         movieheaders::putLayer(out, sized(2048, 2048));
       }),
       XvidCallMeets::kNothing, 0, 0},
      {"bytes that start nothing are passed over one by one", build([&](BitWriter& out) {
         for (uint32_t b : {0x00u, 0x00u, 0x00u, 0x01u, 0x00u, 0x05u, 0x00u, 0x00u, 0x02u}) out.put(b, 8);
         movieheaders::putLayer(out, sized(48, 2000));
       }),
       XvidCallMeets::kPictureSize, 48, 2000},
      {"before the first picture an uncoded predicted picture is passed over", build([&](BitWriter& out) {
         movieheaders::putUncodedPicture(out, 1, 30);
         movieheaders::putLayer(out, sized(800, 600));
       }),
       XvidCallMeets::kPictureSize, 800, 600},
      {"before the first picture an uncoded intra picture is passed over", build([&](BitWriter& out) {
         movieheaders::putUncodedPicture(out, 0, 30);
         movieheaders::putLayer(out, sized(800, 608));
       }),
       XvidCallMeets::kPictureSize, 800, 608},
      {"an intra picture is decoded and ends the call", build([&](BitWriter& out) {
         out.startCode(0xB6);
         out.put(0, 2), out.put(0, 1), out.put(1, 1), out.put(0, 5), out.put(1, 1);  // intra, time
         out.put(1, 1), out.put(0, 3), out.put(4, 5);  // coded, DC threshold, quantiser
         out.stuff();
         movieheaders::putLayer(out, sized(800, 600));
       }),
       XvidCallMeets::kPicture, 0, 0},
      {"a layer of another shape announces no size", movieheaders::layerHeader(binaryShape), XvidCallMeets::kNothing,
       0, 0},
      {"a header cut short reads zeros, as the padding gives them", cutLayer, XvidCallMeets::kPictureSize, 64, 0x1F00},
      {"fewer than four bytes start nothing", Bytes{0x00, 0x00, 0x01}, XvidCallMeets::kNothing, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The expectation is the library's own.
    const bool found = c.meets == XvidCallMeets::kPictureSize;
    const Size library = libraryTakes(c.stream);
    ASSERT_EQ(library.found, found);
    if (found) {
      ASSERT_EQ(library.width, c.width);
      ASSERT_EQ(library.height, c.height);
    }
    XvidAnnouncedSize announced{-1, -1, -1};
    // The library's layer before has 30 time units a second: 5 bits of time increment.
    const XvidCallMeets meets = lookAheadOfDecodeCall(c.stream.data(), c.stream.size(), true, 5, announced);
    EXPECT_EQ(meets, c.meets);
    if (found) {
      EXPECT_EQ(announced.width, c.width);
      EXPECT_EQ(announced.height, c.height);
    }
  }
}

// Once the library has decoded a picture, it decodes the next picture whatever its kind, and
// a header behind it waits for a later call.
TEST(XvidStreamHeaderTest, AfterTheFirstPictureAnyPictureEndsTheCall) {
  const Bytes stream = build([&](BitWriter& out) {
    movieheaders::putUncodedPicture(out, 1, 30);
    movieheaders::putLayer(out, sized(800, 600));
  });
  XvidAnnouncedSize announced{-1, -1, -1};
  EXPECT_EQ(lookAheadOfDecodeCall(stream.data(), stream.size(), true, 5, announced), XvidCallMeets::kPictureSize);
  EXPECT_EQ(lookAheadOfDecodeCall(stream.data(), stream.size(), false, 5, announced), XvidCallMeets::kPicture);
}

}  // namespace
