/*
 * Encodes RGBA pixels, four bytes each with the top row first, as PNG, JPEG, JPEG 2000 or TGA in
 * memory, decodes JPEG to RGB and writes bytes to a file. The PNG and JPEG code leaves the library
 * on an error by longjmp, back to a setjmp at the top of the function. The JPEG 2000 code checks
 * return values instead and writes through stream callbacks that share a position. Those three
 * encoders report failure as an empty vector, while TGA is built by hand without a library.
 */
#include "tools/images/ImageWriters.h"

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace imagewriters {

namespace {

// The io pointer is the output vector given to png_set_write_fn. libpng calls this many times, so
// each piece is appended.
void pngWrite(png_structp png, png_bytep data, png_size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// The bytes are already in the vector, so there is nothing to flush.
void pngFlush(png_structp) {}

// The libjpeg manager has to stay the first member: jpegFail gets a pointer to it and casts that
// to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};
// libjpeg requires that error_exit does not return, and its default ends the process. The jump
// brings control back to the setjmp of the function that called the library.
void jpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// OpenJPEG writes through a stream; this one appends to a byte vector.
struct OutStream {
  Bytes* bytes;
  // The offset of the next write. It can lie before the end of the vector after a seek, and the
  // bytes there are then overwritten.
  size_t position;
};
// Grows the vector only when the write passes its end, so rewriting an earlier header keeps what
// follows it.
OPJ_SIZE_T opjWrite(void* buffer, OPJ_SIZE_T n, void* user) {
  OutStream* s = static_cast<OutStream*>(user);
  if (s->bytes->size() < s->position + n) s->bytes->resize(s->position + n);
  std::memcpy(s->bytes->data() + s->position, buffer, n);
  s->position += n;
  return n;
}
// Skipped bytes are filled with zeros if they lie past the end, which leaves room for data written
// later.
OPJ_OFF_T opjSkip(OPJ_OFF_T n, void* user) {
  OutStream* s = static_cast<OutStream*>(user);
  s->position += static_cast<size_t>(n);
  if (s->bytes->size() < s->position) s->bytes->resize(s->position);
  return n;
}
// The position is absolute. The JP2 writer goes back this way to fill in a box length it knows
// only after the codestream is written.
OPJ_BOOL opjSeek(OPJ_OFF_T n, void* user) {
  OutStream* s = static_cast<OutStream*>(user);
  s->position = static_cast<size_t>(n);
  if (s->bytes->size() < s->position) s->bytes->resize(s->position);
  return OPJ_TRUE;
}
// Keeps the library's messages off the console. Failures are seen through the return values.
void opjQuiet(const char*, void*) {}

// Rounds to the nearest integer after the range check: 84.97 gives 85, and 255.5 is above the
// range and gives 255.
int clampByte(double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v + 0.5)); }

}  // namespace

// Without alpha the fourth byte of each pixel is dropped and the file is plain RGB. The result is
// empty if libpng reports an error.
Bytes encodePng(uint32_t width, uint32_t height, const uint8_t* rgba, bool alpha) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng errors in the calls below come back here with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Bytes();
  }
  png_set_write_fn(png, &out, &pngWrite, &pngFlush);
  png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Sized for four channels and used for both cases. With RGB only the first width * 3 bytes are
  // filled and read.
  std::vector<uint8_t> row(width * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* src = rgba + static_cast<size_t>(y) * width * 4;
    if (alpha) {
      std::memcpy(row.data(), src, width * 4);
    } else {
      for (uint32_t x = 0; x < width; ++x) std::memcpy(&row[x * 3], src + x * 4, 3);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Alpha is ignored, because JPEG has no channel for it. The quality is on libjpeg's scale of 1 to
// 100.
Bytes encodeJpeg(uint32_t width, uint32_t height, const uint8_t* rgba, int quality) {
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  // This must follow jpeg_std_error, which fills in all the handlers and would put the default
  // back.
  error.manager.error_exit = &jpegFail;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return Bytes();
  }
  jpeg_create_compress(&info);
  // libjpeg allocates the output with malloc and stores its address and size in these two
  // variables. The buffer belongs to the caller, hence the free after the copy.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, since the defaults are chosen by it. It also resets
  // the quality, so that call comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(width * 3);
  // next_scanline is advanced by jpeg_write_scanlines, so it serves as both the loop counter and
  // the source row.
  while (info.next_scanline < height) {
    const uint8_t* src = rgba + static_cast<size_t>(info.next_scanline) * width * 4;
    for (uint32_t x = 0; x < width; ++x) std::memcpy(&row[x * 3], src + x * 4, 3);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  Bytes out(buffer ? size : 0);
  if (!out.empty()) std::memcpy(out.data(), buffer, out.size());
  std::free(buffer);
  return out;
}

// Gives tightly packed RGB with the top row first. When it returns false the outputs may already
// have been changed and should not be used.
bool decodeJpeg(const Bytes& jpeg, uint32_t& width, uint32_t& height, Bytes& rgb) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &jpegFail;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  // Set between reading the header, which picks a default, and starting, which fixes it. A grey
  // JPEG also comes out with three bytes per pixel, as the buffer size below expects.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  width = info.output_width;
  height = info.output_height;
  rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  while (info.output_scanline < height) {
    JSAMPROW rows[1] = {rgb.data() + static_cast<size_t>(info.output_scanline) * width * 3};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

// Builds an OpenJPEG image with one plane per component, fills it from the RGBA pixels and
// compresses it without loss. Alpha, if asked for, is the last component.
Bytes encodeJp2(uint32_t width, uint32_t height, const uint8_t* rgba, const Jp2Options& options) {
  const uint32_t colourCount = options.grey ? 1 : 3;
  const uint32_t count = colourCount + (options.alpha ? 1 : 0);
  opj_image_cmptparm_t parameters[4];
  std::memset(parameters, 0, sizeof parameters);
  for (uint32_t c = 0; c < count; ++c) {
    const bool chroma = options.sycc && options.subsampled && (c == 1 || c == 2);
    parameters[c].dx = chroma ? 2 : 1;
    parameters[c].dy = chroma ? 2 : 1;
    // Rounds up so that an odd edge keeps its last column: a width of 5 gives 3 chroma samples,
    // taken at columns 0, 2 and 4.
    parameters[c].w = chroma ? (width + 1) / 2 : width;
    parameters[c].h = chroma ? (height + 1) / 2 : height;
    parameters[c].prec = options.precision;
    parameters[c].sgnd = 0;
  }
  const OPJ_COLOR_SPACE space = options.grey ? OPJ_CLRSPC_GRAY : (options.sycc ? OPJ_CLRSPC_SYCC : OPJ_CLRSPC_SRGB);
  opj_image_t* image = opj_image_create(count, parameters, space);
  if (!image) return Bytes();
  image->x0 = 0;
  image->y0 = 0;
  image->x1 = width;
  image->y1 = height;
  const uint32_t maxValue = (1u << options.precision) - 1u;
  // Maps 0..255 to the full range of the chosen precision with rounding. At 4 bits 255 becomes 15,
  // and 128 becomes (1920 + 127) / 255 = 8. At 8 bits values are unchanged.
  auto scale = [maxValue](int v) { return static_cast<int>((v * maxValue + 127) / 255); };
  for (uint32_t c = 0; c < count; ++c) {
    opj_image_comp_t& comp = image->comps[c];
    const bool isAlpha = options.alpha && c == count - 1;
    if (isAlpha) comp.alpha = 1;
    for (uint32_t y = 0; y < comp.h; ++y) {
      for (uint32_t x = 0; x < comp.w; ++x) {
        // Goes from the component's own grid back to the full image. A subsampled component takes
        // the top left pixel of each 2 by 2 block, without averaging.
        const uint32_t px = x * comp.dx, py = y * comp.dy;
        const uint8_t* p = rgba + (static_cast<size_t>(py) * width + px) * 4;
        int value;
        if (isAlpha) {
          value = p[3];
        } else if (options.sycc) {
          const double r = p[0], g = p[1], b = p[2];
          // Pure red has a luma of 76.245, stored as 76. Its blue difference is 84.97, stored as
          // 85, and its red difference is 255.5, clamped to 255.
          const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
          value = c == 0 ? clampByte(luma) : (c == 1 ? clampByte(128 + (b - luma) / 1.772) : clampByte(128 + (r - luma) / 1.402));
        } else {
          value = p[c];
        }
        comp.data[static_cast<size_t>(y) * comp.w + x] = scale(value);
      }
    }
  }

  opj_cparameters_t coding;
  opj_set_default_encoder_parameters(&coding);
  coding.tcp_numlayers = 1;
  coding.tcp_rates[0] = 0;  // lossless
  coding.cp_disto_alloc = 1;
  coding.irreversible = 0;
  // The library's colour transform is meant for RGB. Grey has nothing to transform, and sYCC has
  // been converted above.
  coding.tcp_mct = (!options.grey && !options.sycc) ? 1 : 0;
  // Few enough resolutions for the smallest component.
  uint32_t smallest = width < height ? width : height;
  if (options.subsampled) smallest /= 2;
  // Each further resolution halves the size, so the loop stops when 2 to that power passes the
  // smallest side. A side of 5 gives 3 resolutions, and a side of 0 or 1 gives 1.
  int resolutions = 1;
  while (resolutions < 6 && (1u << resolutions) <= smallest) ++resolutions;
  coding.numresolution = resolutions;

  // A bare codestream, or the same wrapped in the boxes of a JP2 file.
  opj_codec_t* codec = opj_create_compress(options.codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  opj_set_info_handler(codec, &opjQuiet, nullptr);
  opj_set_warning_handler(codec, &opjQuiet, nullptr);
  opj_set_error_handler(codec, &opjQuiet, nullptr);
  Bytes out;
  OutStream sink{&out, 0};
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  // No free function is given, because the sink is a local of this function.
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, &opjWrite);
  opj_stream_set_skip_function(stream, &opjSkip);
  opj_stream_set_seek_function(stream, &opjSeek);
  // Each step needs the one before it, and the chain stops at the first failure. Cleanup follows
  // in either case, and partly written bytes are not returned.
  const bool ok = opj_setup_encoder(codec, &coding, image) && opj_start_compress(codec, image, stream) &&
                  opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok) return Bytes();
  return out;
}

// Types 1 and 9 are colour mapped, and 9 and 10 are run-length encoded. The header has 18 bytes
// with its numbers stored low byte first, and width and height have 16 bits each.
Bytes encodeTga(uint32_t width, uint32_t height, const uint8_t* rgba, uint8_t type, uint8_t bitsPerPixel,
                bool topToBottom) {
  const bool mapped = type == 1 || type == 9;
  const bool runLength = type == 9 || type == 10;
  // The index is one byte whatever the caller asked for, since the map has 256 entries.
  if (mapped) bitsPerPixel = 8;
  const uint32_t pixelBytes = (bitsPerPixel + 7u) / 8u;
  Bytes out(18, 0);
  out[1] = mapped ? 1 : 0;
  out[2] = type;
  if (mapped) {
    out[5] = 0x00;  // 256 entries
    out[6] = 0x01;
    out[7] = 24;
  }
  out[12] = static_cast<uint8_t>(width);
  out[13] = static_cast<uint8_t>(width >> 8);
  out[14] = static_cast<uint8_t>(height);
  out[15] = static_cast<uint8_t>(height >> 8);
  out[16] = bitsPerPixel;
  // Bit 5 says that the first stored row is the top one. The low four bits give the number of
  // alpha bits per pixel: 8 at 32 bits, 1 at 16 and none otherwise.
  out[17] = static_cast<uint8_t>((topToBottom ? 0x20 : 0) | (bitsPerPixel == 32 ? 8 : (bitsPerPixel == 16 ? 1 : 0)));
  if (mapped) {
    for (int i = 0; i < 256; ++i) {
      out.push_back(static_cast<uint8_t>(i));  // blue, green, red: a grey ramp
      out.push_back(static_cast<uint8_t>(i));
      out.push_back(static_cast<uint8_t>(i));
    }
  }
  // The stored pixels in file order, pixelBytes of each four used.
  std::vector<std::array<uint8_t, 4>> pixels;
  for (uint32_t row = 0; row < height; ++row) {
    const uint32_t y = topToBottom ? row : height - 1 - row;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = rgba + (static_cast<size_t>(y) * width + x) * 4;
      std::array<uint8_t, 4> stored = {0, 0, 0, 0};
      if (mapped) {
        // The red byte serves as the index. With the grey ramp above, index i shows as grey i, so
        // a grey image is kept exactly.
        stored[0] = p[0];
      } else if (bitsPerPixel == 16) {
        // One bit of alpha, then five each of red, green and blue. Opaque red gives 0x8000 |
        // 0x7C00 = 0xFC00, stored as 00 FC.
        const uint16_t v = static_cast<uint16_t>(((p[3] >= 128) << 15) | ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3));
        stored[0] = static_cast<uint8_t>(v);
        stored[1] = static_cast<uint8_t>(v >> 8);
      } else {
        stored = {p[2], p[1], p[0], p[3]};
      }
      pixels.push_back(stored);
    }
  }
  auto append = [&out, pixelBytes](const std::array<uint8_t, 4>& p) {
    for (uint32_t k = 0; k < pixelBytes; ++k) out.push_back(p[k]);
  };
  if (!runLength) {
    for (const auto& p : pixels) append(p);
    return out;
  }
  // Packets of equal pixels become repeats, the rest literal runs; packets may cross rows.
  size_t i = 0;
  while (i < pixels.size()) {
    size_t same = 1;
    while (i + same < pixels.size() && same < 128 && pixels[i + same] == pixels[i]) ++same;
    if (same >= 2) {
      // The high bit marks a repeat and the low seven bits hold the count less one, so 5 equal
      // pixels give 0x84 and 128 is the most one packet can hold.
      out.push_back(static_cast<uint8_t>(0x80 | (same - 1)));
      append(pixels[i]);
      i += same;
      continue;
    }
    // The first pixel is known to differ from its successor or to be the last. The run stops
    // before a pair of equal pixels, so A B C C becomes a literal of two and then a repeat of two.
    size_t literal = 1;
    while (i + literal < pixels.size() && literal < 128 &&
           !(i + literal + 1 < pixels.size() && pixels[i + literal] == pixels[i + literal + 1])) {
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    for (size_t k = 0; k < literal; ++k) append(pixels[i + k]);
    i += literal;
  }
  return out;
}

// Replaces an existing file. An empty vector gives an empty file and true, so check an encoder's
// result before calling this.
bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed first, even after a short write. Closing flushes the buffered bytes, so a
  // full disk may show only here.
  return std::fclose(file) == 0 && ok;
}

}  // namespace imagewriters
