#pragma once
#include "engine/files/DataResource.h"

// STAND-INS until the graphics subsystem lands. The graphics module owns the real image, sprite
// and atlas resources (GxImageResource, GxSpriteResource, GxAtlasResource) and their start-up
// registration. Until then these classes take their place under the same class names, class
// IDs and file extensions, so packages that hold pictures, sprites and atlases load, and the
// ResourceManager can tell images from other resources. They only hold their file's bytes as
// data resources: no texture, no sprite cells, no atlas sub-images.

// Stand-in for GxImageResource (class ID of "GxImageResource").
class StandInImageResource : public DataResource {
public:
  const char* getClassName() const override { return "GxImageResource"; }
  uint32_t getClassID() const override { return staticClassID(); }
  static uint32_t staticClassID() { return hashString("GxImageResource"); }
};

// Stand-in for GxSpriteResource (class ID of "GxSpriteResource").
class StandInSpriteResource : public DataResource {
public:
  const char* getClassName() const override { return "GxSpriteResource"; }
  uint32_t getClassID() const override { return staticClassID(); }
  static uint32_t staticClassID() { return hashString("GxSpriteResource"); }
};

// Stand-in for GxAtlasResource (class ID of "GxAtlasResource").
class StandInAtlasResource : public DataResource {
public:
  const char* getClassName() const override { return "GxAtlasResource"; }
  uint32_t getClassID() const override { return staticClassID(); }
  static uint32_t staticClassID() { return hashString("GxAtlasResource"); }
};

// The sixteen image file extensions, in the order the graphics module registers them.
extern const char* const kImageExtensions[16];

// Registers the three stand-in classes with the class factory and their extensions (the image
// extensions, "sprite", "atlas") with the ResourceManager. The application shell calls it where
// registerGraphicsResourceTypes goes, until the graphics module replaces it.
void registerStandInGraphicsResourceTypes();
// Unregisters the three factories (the extension mappings stay, as the graphics module's do).
void unregisterStandInGraphicsResourceTypes();
