#pragma once
#include "engine/files/DataResource.h"

// The graphics resource classes as plain bytes, for programs without OpenGL (tavtool, the file
// layer's tests): the image, sprite and atlas files load as data resources under the graphics
// classes' names, class IDs and file extensions, so packages that hold pictures load, and the
// ResourceManager tells images from other resources, without decoding anything. The game
// registers the real classes (registerGraphicsResourceTypes in engine/graphics); until the
// sprite resource comes it also uses RawSpriteResource for sprite files.

// The bytes of an image file, under the class of "GxImageResource".
class RawImageResource : public DataResource {
public:
  const char* getClassName() const override { return "GxImageResource"; }
  uint32_t getClassID() const override { return staticClassID(); }
  static uint32_t staticClassID() { return hashString("GxImageResource"); }
};

// The bytes of a sprite file, under the class of "GxSpriteResource".
class RawSpriteResource : public DataResource {
public:
  const char* getClassName() const override { return "GxSpriteResource"; }
  uint32_t getClassID() const override { return staticClassID(); }
  static uint32_t staticClassID() { return hashString("GxSpriteResource"); }
};

// The bytes of an atlas file, under the class of "GxAtlasResource".
class RawAtlasResource : public DataResource {
public:
  const char* getClassName() const override { return "GxAtlasResource"; }
  uint32_t getClassID() const override { return staticClassID(); }
  static uint32_t staticClassID() { return hashString("GxAtlasResource"); }
};

// The sixteen image file extensions, in the order the graphics module registers them.
extern const char* const kImageExtensions[16];

// Registers the three byte classes with the class factory and their extensions (the image
// extensions, "sprite", "atlas") with the ResourceManager.
void registerRawGraphicsResourceTypes();
// Unregisters the three factories (the extension mappings stay, as the graphics module's do).
void unregisterRawGraphicsResourceTypes();
