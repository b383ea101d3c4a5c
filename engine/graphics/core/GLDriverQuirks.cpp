#include "engine/graphics/core/GLDriverQuirks.h"

#include <cstring>

GLDriverQuirks GLDriverQuirks::forRenderer(const char* renderer) {
  GLDriverQuirks quirks;
  // Mesa names it "llvmpipe (LLVM 15.0.6, 256 bits)"; its hardware drivers name their LLVM
  // version too, but never "llvmpipe".
  if (renderer && std::strstr(renderer, "llvmpipe")) {
    quirks.finishEachTargetPass = true;
    quirks.colourOnVertices = true;
  }
  return quirks;
}
