#pragma once
#include <cstddef>
#include <cstdint>

class GxTexture;

// One corner of a particle quad: position, colour (alpha in bits 24-31, red 16-23, green 8-15,
// blue 0-7) and texture coordinates.
struct GxQuadVertex {
  float x, y, z;
  uint32_t colour;
  float u, v;
};

// A textured quad as the particle sheets hand it over: four corners in drawing order, the
// texture (not owned) and the blend flags (kBlendAlpha set: alpha blending, else additive).
struct GxQuad {
  GxQuadVertex v[4];
  GxTexture* texture;
  int32_t blend;
};

// The one quad renderer every particle sheet and emitter shares, created by the first acquire
// and deleted by the last release. In immediate mode (1, the start) each quad is drawn at once
// in its own GL_QUADS block; in batching mode (0) quads of one texture and blend gather into a
// fixed batch of kBatchVertices vertices (three parallel arrays: positions, colours, texture
// coordinates) drawn with client arrays in one call each time the texture or blend changes, the
// batch fills, or renderQuad(null) / setBatching flushes.
//
// Main thread only; OpenGL state goes through the GraphicsManager (bound texture, client arrays,
// current shader) so its caches stay true.
class GxQuadRenderer {
public:
  static constexpr int32_t kInterfaceVersion = 384;
  static constexpr size_t kBatchVertices = 4096;
  enum Mode : uint8_t { kModeBatch = 0, kModeImmediate = 1 };
  enum BlendFlags : int32_t { kBlendAlpha = 1 << 1 };

  // Null unless version is kInterfaceVersion; otherwise the renderer (created when needed) with
  // one more reference.
  static GxQuadRenderer* acquire(int32_t version);
  // One reference less; the last deletes the renderer.
  void release();
  // The renderer while one exists, else null.
  static GxQuadRenderer* peek();

  // Immediate mode: draws the quad now (nothing for null or without texture). Batching mode:
  // flushes when the quad is null, the batch is full or the quad's texture or blend differs,
  // then appends the quad.
  void renderQuad(const GxQuad* quad);
  // Flushes, then takes the mode.
  void setBatching(uint8_t mode);
  uint8_t getMode() const { return m_uMode; }
  int32_t getReferenceCount() const { return m_iReferences; }
  size_t getBatchVertexCount() const { return m_uVertexCount; }
  // Draw calls made so far (a quad drawn at once or a batch flushed), for tests and the monitor.
  uint32_t getDrawCount() const { return m_uDrawCount; }

  static uint32_t getTextureWidth(const GxTexture* texture);
  static uint32_t getTextureHeight(const GxTexture* texture);
  // The blend function of the flags (the caller has blending enabled).
  static void applyBlend(int32_t flags);

private:
  GxQuadRenderer();
  ~GxQuadRenderer() = default;
  void flush();

  uint8_t m_uMode;
  int32_t m_iReferences;
  float m_positions[kBatchVertices * 3];
  uint8_t m_colours[kBatchVertices * 4];
  float m_texCoords[kBatchVertices * 2];
  size_t m_uVertexCount;
  GxTexture* m_pBatchTexture;
  int32_t m_iBatchBlend;
  uint32_t m_uDrawCount;
};
