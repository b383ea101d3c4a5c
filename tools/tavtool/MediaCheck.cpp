#include "tools/tavtool/MediaCheck.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <ogg/ogg.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/audio/MemorySource.h"
#include "engine/audio/StreamReader.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/image/ImageDecoders.h"
#include "engine/graphics/movie/GxMoviePlayer.h"
#include "engine/graphics/movie/XvidStreamHeader.h"
#include "engine/graphics/texture/GxTexture.h"
#include "platform/Tick.h"
#include "tools/tavtool/ToolEngine.h"

namespace {

// The engine's problem lines since `before`, joined; "" when there are none.
std::string problemsSince(size_t before) {
  std::string out;
  const std::vector<std::string>& problems = tavtoolEngineProblems();
  for (size_t i = before; i < problems.size(); ++i) out += (out.empty() ? "" : "; ") + problems[i];
  return out;
}

std::string withProblems(std::string cause, size_t before) {
  const std::string problems = problemsSince(before);
  if (!problems.empty()) cause += " (" + problems + ")";
  return cause;
}

// What the pages of an Ogg stream say of it: the granule position of the last page of the stream
// the first page begins (for Vorbis, the number of sample frames the whole stream holds; -1
// when there is none), whether that page ends the stream, and how many times the page reader
// had to skip bytes (a page whose checksum fails, bytes that are no page).
struct OggPages {
  int64_t lastGranule = -1;
  bool ended = false;
  int skips = 0;
};

OggPages readOggPages(const void* data, size_t size) {
  OggPages pages;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  if (char* area = ogg_sync_buffer(&sync, static_cast<long>(size))) {
    std::memcpy(area, data, size);
    ogg_sync_wrote(&sync, static_cast<long>(size));
    ogg_page page;
    bool first = true;
    int serial = 0;
    int result;
    while ((result = ogg_sync_pageout(&sync, &page)) != 0) {
      if (result < 0) {
        ++pages.skips;
        continue;
      }
      if (first) serial = ogg_page_serialno(&page);
      first = false;
      if (ogg_page_serialno(&page) != serial) continue;
      if (ogg_page_granulepos(&page) >= 0) pages.lastGranule = ogg_page_granulepos(&page);
      pages.ended = ogg_page_eos(&page) != 0;
    }
    // Bytes after the last whole page are no page either.
    if (sync.fill > sync.returned) ++pages.skips;
  }
  ogg_sync_clear(&sync);
  return pages;
}

// The movie decoder's paced wait: the manual clock moves on by the wait (at least a tick).
void advanceManualClock(float seconds) {
  const float ms = std::ceil(seconds * 1000.0f);
  platformAdvanceManualTicks(ms >= 1.0f ? static_cast<uint32_t>(ms) : 1u);
}

bool isOgg(const void* data, size_t size) { return size >= 4 && std::memcmp(data, "OggS", 4) == 0; }

// FreeType's error code in FreeType's own words, from the table its error header defines.
std::string freetypeError(FT_Error error) {
  struct Entry {
    int code;
    const char* text;
  };
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  static const Entry kErrors[] =
#include FT_ERRORS_H
  for (const Entry* entry = kErrors; entry->text; ++entry) {
    if (entry->code == error) return std::string(entry->text) + " (FreeType error " + std::to_string(error) + ")";
  }
  return "FreeType error " + std::to_string(error);
}

// Why FreeType cannot open the bytes as a face, or "" when it can.
std::string whyFreetypeRefuses(const unsigned char* bytes, size_t size) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "FreeType cannot start";
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Memory_Face(library, bytes, static_cast<FT_Long>(size), 0, &face);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return error != 0 ? freetypeError(error) : "";
}

// The picture size the stream's first video object layer header announces, read as the decoder
// reads it ahead of the library; false when no header of a rectangular shape announces one.
bool firstAnnouncedSize(const uint8_t* bytes, size_t size, XvidAnnouncedSize& announced) {
  constexpr uint8_t kLayerStartFirst = 0x20, kLayerStartLast = 0x2F;
  for (size_t i = 0; i + 4 <= size; ++i) {
    if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1) continue;
    if (bytes[i + 3] < kLayerStartFirst || bytes[i + 3] > kLayerStartLast) continue;
    if (lookAheadOfDecodeCall(bytes + i, size - i, true, 0, announced) == XvidCallMeets::kPictureSize) return true;
  }
  return false;
}

// Why the decoder gave no picture size: the size the stream announces and, when a side is out
// of the decoder's bounds, those bounds; or that the stream announces none.
std::string whyNoPictureSize(const uint8_t* bytes, size_t size) {
  XvidAnnouncedSize announced{};
  if (!firstAnnouncedSize(bytes, size, announced)) return "the game's movie decoder finds no picture size in it";
  const std::string found = std::to_string(announced.width) + " x " + std::to_string(announced.height) + " pixels";
  const int32_t bound = CXvidDecoder::kMaxPictureSide;
  if (announced.width < 1 || announced.height < 1 || announced.width > bound || announced.height > bound) {
    return "the game's movie decoder refuses the picture size its stream header announces, " + found +
           ": it takes 1 to " + std::to_string(bound) + " pixels a side";
  }
  return "the game's movie decoder takes no picture size from it; its stream header announces " + found;
}

}  // namespace

std::string checkPicture(const std::string& name, const void* data, size_t size, const std::string& extension) {
  const size_t before = tavtoolEngineProblems().size();
  std::unique_ptr<GxTexture> texture(decodeImageByExtension(data, size, TavWString(extension.c_str()), name.c_str()));
  if (!texture || !texture->getPixels()) return withProblems("no decoder of the game reads it to pixels", before);
  return "";
}

std::string checkSound(const std::string& name, const void* data, size_t size) {
  const size_t before = tavtoolEngineProblems().size();
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  AudioMusicStreamer::MemorySource source(bytes, size);
  source.setName(TavWString(name.c_str()));
  std::unique_ptr<AudioMusicStreamer::StreamReader> reader(AudioMusicStreamer::StreamReader::createFor(bytes, size));
  if (!reader || !reader->open(source)) return withProblems("the game's sound decoder refuses it", before);
  const size_t frameBytes = static_cast<size_t>(reader->getChannels()) * 2;
  size_t total = 0;
  int32_t loops = 0;
  for (;;) {
    size_t request = 4096 * frameBytes;
    if (!reader->fetch(source, request, loops)) break;
    reader->consume(request);
    total += request;
  }
  const size_t frames = total / frameBytes;
  if (frames == 0) return withProblems("it holds no samples", before);
  if (isOgg(data, size)) {
    const OggPages pages = readOggPages(data, size);
    const std::string counts = "decoding gives " + std::to_string(frames) + " sample frames";
    if (pages.skips > 0) {
      return withProblems("its body is damaged: the Ogg reader skips bytes that are no whole page " +
                              std::to_string(pages.skips) + " time(s); " + counts,
                          before);
    }
    if (!pages.ended) return withProblems("it ends before the stream's last page; " + counts, before);
    if (pages.lastGranule >= 0 && static_cast<uint64_t>(pages.lastGranule) != frames) {
      return withProblems(counts + " where the stream counts " + std::to_string(pages.lastGranule) + ": its body is damaged",
                          before);
    }
  }
  const std::string problems = problemsSince(before);
  return problems.empty() ? "" : "the game's sound decoder: " + problems;
}

std::string checkMovie(const void* data, size_t size) {
  const size_t before = tavtoolEngineProblems().size();
  // Every picture of the stream begins with a picture (VOP) start code; the two bits after it
  // give its kind. The decoder counts the pictures its decoding steps give: in a stream with B
  // pictures the last reference picture comes out only when the decoder is drained at the end,
  // and is not counted.
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  constexpr uint8_t kVopStartCode = 0xB6;
  constexpr int kBidirectionalVop = 2;
  int32_t expected = 0;
  bool bidirectional = false;
  for (size_t i = 0; i + 4 < size; ++i) {
    if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == kVopStartCode) {
      ++expected;
      if ((bytes[i + 4] >> 6) == kBidirectionalVop) bidirectional = true;
    }
  }
  if (bidirectional) --expected;
  // The play clock is a manual one that each paced wait moves on by the wait: every picture
  // comes at its time, and no time passes waiting for it.
  platformSetManualTicks(0);
  CXvidDecoder::setSleepHook(advanceManualClock);
  CXvidDecoder decoder;
  decoder.setSpeed(1.0f);  // a player stands still until it is played
  decoder.openMemory(data, size);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (decoder.getState() != 3 && !decoder.isStopRequested() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool ended = decoder.getState() == 3;
  MovieInfo info;
  const bool sized = decoder.getMovieInfo(info);
  const int32_t pictures = decoder.getFrameCount();
  decoder.stop();
  CXvidDecoder::setSleepHook(nullptr);
  platformClearManualTicks();
  if (!ended) return withProblems("the game's movie decoder did not reach its end in 5 minutes", before);
  if (!sized) return withProblems(whyNoPictureSize(bytes, size), before);
  if (pictures == 0 || pictures < expected) {
    return withProblems("the game's movie decoder gives " + std::to_string(pictures) + " of its " +
                            std::to_string(expected) + " pictures before its end",
                        before);
  }
  const std::string problems = problemsSince(before);
  return problems.empty() ? "" : "the game's movie decoder: " + problems;
}

std::string checkFont(const void* data, size_t size, int pixelSize) {
  const size_t before = tavtoolEngineProblems().size();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (size == 0) return "is an empty font file";
  GxFont::Bytes shared = std::make_shared<const std::vector<unsigned char>>(bytes, bytes + size);
  {
    GxFont font(GxFont::kClassOutline, shared, TavWString());
    if (!font.isValid()) {
      const std::string why = whyFreetypeRefuses(bytes, size);
      return withProblems("FTGL cannot make a font of it (FreeType does not read it" + (why.empty() ? "" : ": " + why) + ")",
                          before);
    }
    if (!font.selectUnicode()) return withProblems("the font has no Unicode character map", before);
    font.setSize(pixelSize);
    if (font.getSize() != pixelSize) return withProblems("the font cannot be set to " + std::to_string(pixelSize) + " pixels", before);
  }

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return "FreeType cannot start";
  std::string cause;
  FT_Face face = nullptr;
  FT_Error error = FT_New_Memory_Face(library, shared->data(), static_cast<FT_Long>(size), 0, &face);
  if (error != 0) {
    cause = "FreeType cannot open it: " + freetypeError(error);
  } else if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    cause = "the font has no Unicode character map";
  } else if ((error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize))) != 0) {
    cause = "the font cannot be set to " + std::to_string(pixelSize) + " pixels: " + freetypeError(error);
  } else {
    int rendered = 0;
    for (FT_ULong c = 0x21; c < 0x7F && cause.empty(); ++c) {
      const FT_UInt index = FT_Get_Char_Index(face, c);
      if (index == 0) continue;
      error = FT_Load_Glyph(face, index, FT_LOAD_DEFAULT);
      if (error == 0) error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      const char shown[2] = {static_cast<char>(c), 0};
      if (error != 0) {
        cause = std::string("the glyph of \"") + shown + "\" cannot be rendered: " + freetypeError(error);
      } else if (face->glyph->bitmap.width == 0 || face->glyph->bitmap.rows == 0) {
        cause = std::string("the glyph of \"") + shown + "\" renders empty";
      } else {
        ++rendered;
      }
    }
    if (cause.empty() && rendered == 0) cause = "the font maps none of the printable ASCII characters";
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return cause.empty() ? "" : withProblems(cause, before);
}
