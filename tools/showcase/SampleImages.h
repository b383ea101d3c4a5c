#pragma once

class GraphicsManager;

// Beside the sample layer: the sample pictures of
// data/Common/Samples (one PNG, JPEG, JPEG-2000 and TGA image, and the four sub-images of the
// sample atlas) drawn in a strip across the lower part of the logical screen, each at its own
// size, so the running program shows the image decoders, the texture cache and the atlas.
// A picture that is not loaded is left out.
void drawSampleImages(GraphicsManager* graphics);

// The ResIDs the strip shows, left to right (the atlas sub-images last).
extern const char* const kSampleImages[8];
// Where the strip starts on the logical screen, and the gap between pictures.
constexpr int kSampleImagesX = 40;
constexpr int kSampleImagesY = 340;
constexpr int kSampleImagesGap = 24;
