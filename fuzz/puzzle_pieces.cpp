// The jigsaw's coordinates reader over arbitrary JSON: whatever it accepts lies inside the
// picture and the mask, and every neighbour link names another accepted piece.
#include <vector>

#include "engine/files/JOM.h"
#include "fuzz/FuzzSupport.h"
#include "game/minigames/PuzzlePieces.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavFuzzInit();
  // An exact-size copy with no terminator, so AddressSanitizer catches a read past the end.
  std::vector<char> bytes(data, data + size);
  JOM doc;
  JOM::StringReader reader(bytes.data(), size);
  if (!doc.parse(reader)) return 0;
  const uint32_t pictureWidth = 600, pictureHeight = 450, maskWidth = 864, maskHeight = 585;
  TavArray<PuzzlePieceData> pieces;
  const uint32_t count =
      puzzle::readPieces(doc.getRoot(), pictureWidth, pictureHeight, maskWidth, maskHeight, pieces, "fuzz");
  TAV_FUZZ_CHECK(count == pieces.size());
  TAV_FUZZ_CHECK(count <= puzzle::kMaxPieces);
  for (uint32_t i = 0; i < count; ++i) {
    const PuzzlePieceData& p = pieces[i];
    TAV_FUZZ_CHECK(p.width() > 0 && p.height() > 0);
    TAV_FUZZ_CHECK(p.srcX0 >= 0 && p.srcY0 >= 0);
    TAV_FUZZ_CHECK(static_cast<uint32_t>(p.srcX1) <= pictureWidth && static_cast<uint32_t>(p.srcY1) <= pictureHeight);
    TAV_FUZZ_CHECK(p.desX >= 0 && p.desY >= 0);
    TAV_FUZZ_CHECK(static_cast<uint32_t>(p.desX + p.width()) <= maskWidth);
    TAV_FUZZ_CHECK(static_cast<uint32_t>(p.desY + p.height()) <= maskHeight);
    for (uint32_t k = 0; k < p.graph.size(); ++k) {
      TAV_FUZZ_CHECK(p.graph[k] >= 0 && static_cast<uint32_t>(p.graph[k]) < count);
      TAV_FUZZ_CHECK(static_cast<uint32_t>(p.graph[k]) != i);
    }
  }
  return 0;
}
