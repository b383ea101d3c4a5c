#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/XmlResource.h"

class GxFont;

// A font description (extension "font"): an XML file whose "Fonts" element (under the engine's
// root tag) lists "Font" elements:
//
//   id          the font's id (required; unique within the file)
//   file        ResID of the TrueType data resource (required; loaded from the resource folders)
//   class       "bitmap", "pixmap", "outline", "polygon", "extrude", "texture" or "buffer"
//               (exact case); anything else, or absent, is "polygon"
//   size        face size in pixels (10 when absent or empty), read as stringToInt reads a number
//               ("+7" is 7, "22.0" and "22px" are 22, " 22" is 0); a size below 1 or above
//               kMaxFontSize leaves the font out with a log line
//   outset      outline outset (outline, polygon and extrude classes)
//   depth       extrusion depth (extrude; 0 when absent)
//   frontOutset, backOutset   extrude outsets; set together when either is given (the other 0)
//
// The fonts are built in postLoad, once every file of the load is in memory. A bad element is
// logged ("ERROR: ...") and skipped, and kept in mind (findFailedFont); the rest of the file loads. Each font holds a copy of the
// TrueType bytes it was made from (one copy per file, shared by its fonts), so it keeps drawing
// after the data resource goes.
// The fonts live until the resource is destroyed (unload keeps them). Every font resource in
// existence is listed, in order of construction, for findFont and rebuildTextureFonts.
class GxFontResource : public XmlResource {
public:
  // The largest face size a description may ask for: the screen is 768 pixels high, and a
  // texture font's glyphs are rendered at this size.
  static constexpr int32_t kMaxFontSize = 512;
  // The size a "size" text gives: 10 for null or empty text, else the number stringToInt reads from it,
  // with a digit run larger than kMaxFontSize read as kMaxFontSize + 1 (never wrapped around).
  static int32_t readFontSize(const char* text);

  TAV_CLASS_NAME(GxFontResource)

  using FontMap = TavMap<GxFont*, TavWString>;

  GxFontResource();
  ~GxFontResource() override;

  void postLoad() override;
  void unload() override { XmlResource::unload(); }
  bool load(void* data, size_t size) override { return XmlResource::load(data, size); }

  // This resource's font of an id, or null.
  GxFont* getFont(const TavWString& id) const;
  const FontMap& getFonts() const { return *m_pFontData; }

  // Registers the extension "font" for this class with the ResourceManager.
  static void registerType();
  // The font of an id from the first font resource (in order of construction) that has one, or
  // null. With a UTF-8 text, every font of that id first prepares the glyphs of the text.
  static GxFont* findFont(const TavWString& id, const char* characters = nullptr);
  // After the OpenGL context was recreated: every texture-class font is made anew at its size.
  // Fonts of the other classes hold no OpenGL objects and stay.
  static void rebuildTextureFonts();
  // Every font resource in existence, in order of construction.
  static const TavList<GxFontResource*>& getFontResources();

  // Why the font of an id is not there although a description names it: the font of that id
  // that a loaded description skipped (the TrueType file that is missing or that FreeType cannot
  // read, else the description itself, for an element skipped for its attributes), or, while no
  // description names the id, a description that does not parse or holds no "Fonts" element (the
  // font may have been in it). False when a font of that id exists, or when nothing was skipped
  // that could have been it. A screen whose text needs such a font is not built (its text would
  // draw nothing); the other screens are.
  static bool findFailedFont(const TavWString& id, TavWString& file, const char*& cause);

private:
  // A font element this description skipped.
  struct FailedFont {
    TavWString id;
    TavWString file;    // the file to name: the TrueType file, or this description
    const char* cause;  // why (static text)
  };
  void noteFailedFont(const TavWString& id, const TavWString& file, const char* cause);

  FontMap* m_pFontData;
  TavArray<FailedFont> m_failedFonts;  // in document order
  const char* m_szUnreadableCause;     // why the description gave no fonts at all; null when it did
};
