#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Matrix2D.h"
#include "engine/core/math/Vector2D.h"
#include "engine/core/text/TavWString.h"
#include "engine/files/XmlResource.h"
#include "engine/graphics/anim/GxAnim.h"

class GxImageResource;
class GxTexture;
class TiXmlElement;

// A ".sprite" file: named frame animations cut out of images. Each animation is a ResAnim (a
// GxAnim carrying the playback settings and events that sprite actors copy) holding cells: a
// rectangle of a texture shown for a number of frames, with its own reference pixel, translate,
// scale and rotation. The cells point at textures of image resources the ResourceManager owns;
// releaseCellTextures and reload bracket a rebuild of those textures.
//
// The document's element "GxSpriteResource" (found below the engine's root tag):
//   <GxSpriteResource texture="default image">
//     <Animation id="name" [playback attributes]>           one per animation, ids unique
//       <Cells folder=".." extension=".." reverse="true"     a numbered image sequence
//              | texture="image"                             or one image (else the default)
//              framesPerCell="1" refpixel="x,y" rotate="degrees" translate="x,y" scale="x,y"
//              coordinates="x,y,w,h,x,y,w,h,..."             rectangles, or a table:
//              tableLeft="0" tableTop="0" tableWidth=".." tableHeight=".." tableRows="1"
//              tableCols="1"/>
//       <AnimEvent .../>
//     </Animation>
//   </GxSpriteResource>
// Sequence images are the resources directly in the folder with that extension; the number after
// the last "." of a name's stem ("walk.0003.png": 3) places it, reversed with "reverse"; images
// without a number go after the numbered ones. A listed resource that is not an image is logged
// and skipped. Rectangles are clamped to the image (an atlas sub-image's rectangle, whose trim
// offset is taken off the reference pixel). A missing image falls back to kFallbackImage. Movie
// cells ("movie", with "width" and "height", 300 by default, and "repeat") make one cell over a
// GxMovieTexture wrapped as a GxMovieImageResource, which this resource owns and frees.
//
// Every fault of the data is a log line ("ERROR: " or "WARNING: ") and the element is skipped.
// A file that does not parse gives no animations at all.
//
// An animation's cells are counted before they are made, and its cell array is sized once: added
// one by one, a table of many cells would be moved again at every grow step of the array.
class GxSpriteResource : public XmlResource {
public:
  TAV_CLASS_NAME(GxSpriteResource)

  // The image shown where a sprite's image is missing.
  static constexpr const char* kFallbackImage = "Common/TexNotFound.PNG";
  // The frame count of a movie cell.
  static constexpr uint16_t kMovieFrames = 65535;
  // Movie cell groups keep a picture each (its sides padded to powers of two): one resource's
  // movie pictures hold at most this many pixels (64 MB); groups past it are refused.
  static constexpr size_t kMaxMoviePixels = size_t(4096) * 4096;

  // One rectangle of a texture shown for a number of frames.
  struct ResCell {
    GxTexture* texture;     // not owned; null after releaseCellTextures
    uint16_t x, y;          // top-left corner in texture pixels (atlas origin included)
    uint16_t width, height;
    uint16_t frames;        // frames shown; kMovieFrames for a movie cell
    TavVector2D refpixel;   // the cell point placed at the actor's origin
    TavVector2D translate;  // extra offset
    TavVector2D scale;      // extra scale
    float rotation;         // radians, about the reference pixel

    ResCell()
        : texture(nullptr), x(0), y(0), width(0), height(0), frames(0), refpixel(0.0f, 0.0f),
          translate(0.0f, 0.0f), scale(0.0f, 0.0f), rotation(0.0f) {}
    // translation(translate) x scale x rotation x translation(-refpixel): the reference pixel
    // lands on the origin, the cell turns about it, then scales and moves.
    void getMatrix(TavMatrix2D& out) const;
  };

  // One animation: its cells in generation order and the first frame of each.
  class ResAnim : public GxAnim {
  public:
    ResAnim() : m_uTotalFrames(0), m_uRows(0), m_uCols(0) {}

    // The last cell whose start frame is not above frame (a bisection); null from the total
    // frame count on.
    ResCell* getCell(uint32_t frame);
    // Start frames and total from the cells' frame counts.
    void recomputeFrames();
    uint32_t getTotalFrames() const { return m_uTotalFrames; }
    // The table of the last table-form cell group; asserts when there was none.
    uint16_t getRows() const;
    uint16_t getCols() const;
    // Exactly one cell, shown for kMovieFrames frames.
    bool isMovie() const { return m_cells.size() == 1 && m_cells[0].frames == kMovieFrames; }
    // For a movie animation, GxMovieTexture::startMovie / stopMovie on the cell's texture;
    // otherwise nothing.
    void startMovie();
    void stopMovie();
    // For a movie animation, GxMovieTexture::updateFrame (whether a picture was ever shown);
    // otherwise true.
    bool updateMovie();

    TavArray<ResCell>& getCells() { return m_cells; }
    const TavArray<ResCell>& getCells() const { return m_cells; }
    const TavArray<uint32_t>& getCellStartFrames() const { return m_cellStartFrames; }
    // The pictures its "Cells" elements name, in order, each once: an image's ResID (for an atlas
    // sub-image, the ResID of its atlas picture), or the name as written where the ResourceManager
    // holds no image under it. Recorded whether or not the picture gave a texture, so that a
    // caller can ask whether each one decoded: a missing one shows kFallbackImage, an undecoded
    // one nothing, and neither is the picture the data meant.
    const TavArray<TavWString>& getPictureNames() const { return m_pictureNames; }
    // Records one (the resource's post-load step); a name held already is not added again.
    void addPictureName(const TavWString& name);
    void setTable(uint16_t rows, uint16_t cols) {
      m_uRows = rows;
      m_uCols = cols;
    }

  private:
    TavArray<ResCell> m_cells;
    uint32_t m_uTotalFrames;
    uint16_t m_uRows, m_uCols;
    TavArray<uint32_t> m_cellStartFrames;
    TavArray<TavWString> m_pictureNames;
  };

  using AnimMap = TavMap<ResAnim*, TavWString>;

  GxSpriteResource();
  // One animation "def" with one cell covering the whole texture (not owned).
  explicit GxSpriteResource(GxTexture* texture);
  ~GxSpriteResource() override;

  bool load(void* data, size_t size) override;
  // Builds the animations from the document, then drops the document.
  void postLoad() override;
  // Deletes the animations, then the XML resource's unload.
  void unload() override;

  // Re-reads the file and points the cells at the textures their images have now; geometry,
  // frames and playback settings stay. Cells the file no longer generates keep a null texture.
  void reload();
  // Forgets every cell's texture (before the textures are destroyed).
  void releaseCellTextures();

  const AnimMap& getAnimations() const { return m_animations; }
  ResAnim* findAnim(const TavWString& id) const;

  // Registers the extension "sprite" for this class with the ResourceManager.
  static void registerType();

private:
  // The images of one "Cells" element, in cell order (see the class comment).
  // The pictures the element names go into pictureNames when given (see ResAnim::getPictureNames).
  void collectImages(const TiXmlElement* cells, const char* defaultTexture, const TavWString& animID,
                     TavArray<GxImageResource*>& images, ResAnim* pictureNames = nullptr) const;
  // What cutImage does with the cells one image gives.
  enum class CutMode {
    kCount,   // counts them, silently
    kCreate,  // writes them into the animation's cells from *index on (sized before)
    kReload,  // points the stored cells from *index on at the image's texture
  };
  // The number of cells the image gives under the element.
  uint32_t cutImage(const TiXmlElement* cells, GxImageResource* image, const TavWString& animID, ResAnim* anim,
                    CutMode mode, uint32_t* index) const;
  // The "GxSpriteResource" element, or null with a log line. A document that did not parse to
  // its end has none: what came before the damage is no animation table to trust.
  TiXmlElement* findRoot() const;
  void deleteAnimations();

  AnimMap m_animations;     // owned
  // The movie images the "Cells" elements made (owned, with their textures); freed with the
  // animations.
  mutable TavArray<GxImageResource*> m_movieImages;
  bool m_bKeepAnimations;  // set while reload replaces the document
};
