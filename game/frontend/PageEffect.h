#pragma once
// The page turn of the books (main menu, location book, story book, credits): a buffered effect
// that captures the actors of the open spread into its texture and shows that texture on a
// PageMesh, a 65 by 49 vertex grid that a cone deformation curls and turns about the spine. The
// mesh is drawn twice with face culling: the front faces show the captured spread, the back
// faces the back-of-page picture "UI_FrontendCommon/Backpages.png". PageMeshCurl is the small
// variant that idly lifts and drops the lower outer corner of a page (main menu, location book).
//
// Mesh layout: "VERTEX" (x, y floats), "COLS" (colours, four bytes R, G, B, A in memory, the
// order OpenGL reads) and "UVS" (u, v floats), vertex (row i, column j) at i x 65 + j; row 0 is
// the page's bottom edge on the screen (y = +half height, v at the picture's bottom), and the
// turn and the corner curl start from its outer corner; column 0 is the outer edge of the flat
// opposite page, columns 1 to 64 span the turning page from the spine to its outer edge. One
// index set of up to 6144 triangles (380 for the corner curl: quad columns 45 to 63 of quad rows
// 0 to 9).
#include <cstdint>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector2D.h"
#include "engine/graphics/actors/GxActor2DMesh.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "game/framework/BufferedEffect.h"

class GxActor2DSprite;
class GxMesh;
class GxSpriteResource;
class GxTexture;

class PageEffect : public BufferedEffect {
public:
  static const char* const kFrontPages;  // "UI_FrontendCommon/Frontpages.png"
  static const char* const kBackPages;   // "UI_FrontendCommon/Backpages.png"
  // Where the spread's centre (the spine) lies on the logical screen.
  static constexpr float kSpineX = 511.0f;
  static constexpr float kSpineY = 347.0f;

  class PageMesh : public GxActor2DMesh {
  public:
    static constexpr int32_t kCols = 64;  // quad columns
    static constexpr int32_t kRows = 48;  // quad rows
    static constexpr int32_t kVertexCols = kCols + 1;
    static constexpr int32_t kVertexRows = kRows + 1;
    static constexpr int32_t kVertexCount = kVertexCols * kVertexRows;  // 3185
    static constexpr int32_t kMaxTriangles = kCols * kRows * 2;         // 6144
    // The corner-curl region: vertices with column > kCurlCol and row < kCurlRow.
    static constexpr int32_t kCurlCol = 44;
    static constexpr int32_t kCurlRow = 10;

    // Two passes with face culling: the front pass culls back faces and shows the front
    // texture, the back pass culls front faces and shows the back texture.
    class PageShader : public GxGeomShader {
    public:
      PageShader() : GxGeomShader(0u) {}
      void apply() override;
      void restore() override;

      uint8_t m_bFrontPass = 1;
      GxTexture* m_pFrontTexture = nullptr;  // not owned
      GxTexture* m_pBackTexture = nullptr;   // not owned
    };

    PageMesh(bool mirrored, bool cornerCurl);
    ~PageMesh() override;

    // Curls and turns the grid for the current time.
    void update(float dt) override;
    void render() override;

    // The page pictures from the ResourceManager (null where not loaded) / none.
    void loadPageTextures();
    void clearPageTextures();
    void setFrontTexture(GxTexture* texture) { m_shader.m_pFrontTexture = texture; }
    GxTexture* getFrontTexture() const { return m_shader.m_pFrontTexture; }
    GxTexture* getBackTexture() const { return m_shader.m_pBackTexture; }

    void setTime(float t) { m_fTime = t; }
    float getTime() const { return m_fTime; }
    bool isMirrored() const { return m_bMirrored != 0; }
    bool isCornerCurl() const { return m_bCornerCurl != 0; }
    float getHalfWidth() const { return m_fHalfWidth; }
    float getHalfHeight() const { return m_fHalfHeight; }
    // The grid as data (tests and tools).
    TavVector2D getVertex(int32_t row, int32_t col) const;
    // Red, green, blue and alpha of a vertex's colour.
    void getVertexColour(int32_t row, int32_t col, uint8_t rgba[4]) const;
    TavVector2D getTexCoord(int32_t row, int32_t col) const;
    uint16_t getTriangleCount() const;
    const GxMesh* getGeometry() const { return m_pGeom; }
    // The last turn angle (radians) and, for the tests, the shade of a grid colour.
    float getTheta() const { return m_fTheta; }
    static void shadeColour(float s, uint8_t rgba[4]);

  protected:
    PageShader m_shader;
    float m_fTime = 0.0f;
    uint8_t m_bMirrored = 0;
    uint8_t m_bCornerCurl = 0;
    float m_fHalfWidth = 0.0f;
    float m_fHalfHeight = 0.0f;
    GxMesh* m_pGeom = nullptr;  // owned
    float m_fCols = 64.0f;
    float m_fRows = 48.0f;
    float* m_pVerts = nullptr;      // x, y pairs, in m_pGeom
    uint8_t* m_pColours = nullptr;  // four bytes a vertex, in m_pGeom
    float* m_pUVs = nullptr;        // u, v pairs, in m_pGeom
    float m_fTheta = 0.0f;

  private:
    void buildGrid();
  };

  // Always 1024 by 768; forward: the right page turns over to the left (next page).
  PageEffect(int32_t width, int32_t height, GxLayer2D* displayLayer, UILayer* uiLayer, bool forward);
  ~PageEffect() override;

  bool update(float dt) override;
  void release() override;
  void capture(UILayer* uiLayer, GxLayer2D* from, GxLayer2D* to) override;

  bool isForward() const { return m_bForward != 0; }
  PageMesh* getPageMesh() const { return m_pPageMesh; }
  const TavVector2D& getOffset() const { return m_vOffset; }

private:
  uint8_t m_bForward = 1;
  TavVector2D m_vOffset;
  GxSpriteResource* m_pPageRes = nullptr;    // owned
  GxActor2DSprite* m_pPageSprite = nullptr;  // owned
  PageMesh* m_pPageMesh = nullptr;           // owned
};

// The idle corner curl: the lower outer corner (grid rows 0 to 9, the bottom of the page on the
// screen) lifts by a random amplitude (turn time 0.05 to 0.16), bounces back at 0.6 of it while
// above 0.07, rests a random while and lifts again. Drawn only while lifted.
class PageMeshCurl : public PageEffect::PageMesh {
public:
  explicit PageMeshCurl(bool mirrored);

  void update(float dt) override;
  void render() override;

  float getPhase() const { return m_fPhase; }
  float getAmplitude() const { return m_fAmplitude; }
  float getPause() const { return m_fPause; }
  TavRandom& getRandom() { return m_random; }

private:
  float m_fPhase = 0.0f;
  float m_fAmplitude = 0.0f;
  float m_fPause = 0.0f;
  TavRandom m_random;
};
