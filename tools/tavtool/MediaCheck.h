#pragma once
#include <cstddef>
#include <string>

// Whether the game's own code can use a picture, sound, movie or font file: each function runs
// the file's bytes through the code the game runs on them, to the end, and returns "" when it
// all succeeded, else the cause (without the file's name). The engine's log lines written
// meanwhile (tavtoolEngineProblems) are part of the cause: the game writes them too.

// Decoded to pixels by the decoder the lower-case extension chooses (decodeImageByExtension),
// as the image resources decode it before uploading; the decoder's refusal names the file.
std::string checkPicture(const std::string& name, const void* data, size_t size, const std::string& extension);

// Decoded to its end by the stream reader the game plays it with, which must write no problem
// line. The Ogg reader skips a damaged page silently, so an Ogg Vorbis sound must moreover be
// whole pages only, end with the stream's last page, and give as many sample frames as that
// page's granule position counts.
std::string checkSound(const std::string& name, const void* data, size_t size);

// Played to its last picture by the game's Xvid decoder (on its own thread, its clock run as
// fast as it decodes): it must give the stream's size, and one picture for each picture start
// code of the stream. When it gives no size, the cause names the size the stream's first layer
// header announces (and the decoder's bounds when a side is out of them), or that none does.
std::string checkMovie(const void* data, size_t size);

// A TrueType file as a font description builds it: the font created by the engine (FTGL over
// FreeType, the Unicode character map selected, the face size set), and the glyphs of the
// printable ASCII characters it maps rendered to coverage bitmaps by FreeType, the step every
// pixel-drawing font class (bitmap, pixmap, texture) takes for each glyph. Rendering through
// FTGL itself needs an OpenGL context; the rasterising under it is FreeType's.
std::string checkFont(const void* data, size_t size, int pixelSize);
