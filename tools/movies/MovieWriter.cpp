/*
 * Encodes generated RGBA pictures with Xvid into one in-memory stream, and supplies a maker of
 * moving test pictures. encodeMovie asks the maker for each picture in index order, reusing one
 * buffer, then drains the encoder and joins the output without adding a container.
 */
#include "tools/movies/MovieWriter.h"

#include <xvid.h>

#include <cmath>
#include <cstring>

namespace moviewriters {

Bytes encodeMovie(const MovieOptions& options, const PictureMaker& picture) {
  Bytes out;
  xvid_gbl_init_t init;
  std::memset(&init, 0, sizeof(init));
  init.version = XVID_VERSION;
  xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);

  xvid_enc_create_t create;
  std::memset(&create, 0, sizeof(create));
  create.version = XVID_VERSION;
  create.width = static_cast<int>(options.width);
  create.height = static_cast<int>(options.height);
  // The frame rate is rateBase / rateIncrement: 25 and 1 mean 25 pictures a second.
  create.fbase = options.rateBase;
  create.fincr = options.rateIncrement;
  create.max_bframes = options.maxBFrames;
  create.bquant_ratio = 150;
  create.bquant_offset = 100;
  create.max_key_interval = 300;
  create.global = options.maxBFrames > 0 ? XVID_GLOBAL_CLOSED_GOP : 0;
  // Failure to create the encoder shows to the caller as an empty result.
  if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) != 0) return out;

  std::vector<uint8_t> rgba(size_t(options.width) * options.height * 4);
  std::vector<uint8_t> buffer(size_t(options.width) * options.height * 6 + 65536);
  for (uint32_t index = 0;; ++index) {
    const bool flushing = index >= options.frames;
    // B-frames delay output, so empty input is sent after the last picture to fetch what is held
    // back. The limit ends the loop if no error does: 10 frames and 2 B-frames allow flush calls
    // 10 to 16.
    if (flushing && index > options.frames + uint32_t(options.maxBFrames) + 4) break;
    if (!flushing) picture(index, rgba.data());
    xvid_enc_frame_t frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.version = XVID_VERSION;
    frame.bitstream = buffer.data();
    frame.length = static_cast<int>(buffer.size());
    frame.input.csp = flushing ? XVID_CSP_NULL : XVID_CSP_RGBA;
    frame.input.plane[0] = flushing ? nullptr : rgba.data();
    frame.input.stride[0] = static_cast<int>(options.width * 4);
    frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
    frame.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16 | XVID_ME_ADVANCEDDIAMOND8 | XVID_ME_HALFPELREFINE8;
    frame.type = XVID_TYPE_AUTO;
    frame.quant = options.quant;
    xvid_enc_stats_t stats;
    std::memset(&stats, 0, sizeof(stats));
    stats.version = XVID_VERSION;
    const int length = xvid_encore(create.handle, XVID_ENC_ENCODE, &frame, &stats);
    if (length > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + length);
    if (flushing && length < 0) break;
  }
  xvid_encore(create.handle, XVID_ENC_DESTROY, nullptr, nullptr);
  return out;
}

PictureMaker bandPictures(uint32_t width, uint32_t height, bool alphaRightHalf) {
  // Captured by value, since the maker outlives this call.
  return [width, height, alphaRightHalf](uint32_t index, uint8_t* rgba) {
    const uint32_t colourWidth = alphaRightHalf ? width / 2 : width;
    for (uint32_t y = 0; y < height; ++y) {
      for (uint32_t x = 0; x < width; ++x) {
        uint8_t* p = rgba + (size_t(y) * width + x) * 4;
        if (x >= colourWidth) {
          const float dx = (float(x - colourWidth) + 0.5f) / colourWidth - 0.5f;
          const float dy = (float(y) + 0.5f) / height - 0.5f;
          const float d = std::sqrt(dx * dx + dy * dy) * 2.0f;
          // The right half is a grey matte, full up to 0.7 of the way out and fading to 0 at the
          // rim; 0.85 gives about 127.
          const uint8_t a = d >= 1.0f ? 0 : d <= 0.7f ? 255 : uint8_t(255.0f * (1.0f - d) / 0.3f);
          p[0] = p[1] = p[2] = a;
        } else {
          // Diagonal bands, 24 lit of every 64, move 4 pixels a picture and return to their places
          // after 16.
          const uint32_t band = (x + y + index * 4) % 64;
          const bool lit = band < 24;
          p[0] = lit ? uint8_t(200 + (index * 7) % 55) : 30;
          p[1] = lit ? uint8_t((x * 255) / (colourWidth ? colourWidth : 1)) : 40;
          p[2] = lit ? 60 : uint8_t(80 + (y * 100) / (height ? height : 1));
        }
        // The matte travels as grey values, so the alpha byte stays opaque throughout.
        p[3] = 255;
      }
    }
  };
}

}  // namespace moviewriters
