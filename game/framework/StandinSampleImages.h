#pragma once

class GraphicsManager;

// STAND-IN for the game's screens, beside the sample layer: the sample pictures of
// data/Common/Samples (one PNG, JPEG, JPEG-2000 and TGA image, and the four sub-images of the
// sample atlas) drawn in a strip across the lower part of the logical screen, each at its own
// size, so the running program shows the image decoders, the texture cache and the atlas.
// A picture that is not loaded is left out.
void drawStandinSampleImages(GraphicsManager* graphics);

// The ResIDs the strip shows, left to right (the atlas sub-images last).
extern const char* const kStandinSampleImages[8];
// Where the strip starts on the logical screen, and the gap between pictures.
constexpr int kStandinSampleImagesX = 40;
constexpr int kStandinSampleImagesY = 340;
constexpr int kStandinSampleImagesGap = 24;
