#include "engine/graphics/actors/GxActor2DText.h"

#include <FTGL/ftgl.h>
#include <GL/glew.h>

#include <string>
#include <typeinfo>

#include "engine/core/math/Matrix2D.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/memory/MemoryCore.h"
#include "engine/graphics/core/DrawStamp.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/font/GxFont.h"
#include "engine/graphics/font/WideText.h"

constexpr uint8_t GxActor2DText::kFlagsByIndex[10];

namespace {

// Makes the colour set next reach every vertex through lighting with no lights: ambient and
// diffuse follow the colour, emission and specular are black and the scene's ambient is white, so
// each vertex comes out as the colour itself, its alpha the diffuse's. The same pixels as the
// plain current colour. But Mesa makes a plain current colour a constant of the fragment stage
// and uploads it again after every draw that ends on other texture coordinates than the last:
// FTGL's layout draws a character at a time, and llvmpipe keeps a 33 kB copy of its drawing state
// for every upload until the frame is drawn (24 MB a frame on a page of the story book). A colour
// the vertices carry is interpolated instead. Undone by glPopAttrib.
void colourThroughLighting() {
  static const GLfloat kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  static const GLfloat kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT);
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kWhite);
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR);
  glDisable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, kBlack);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, kBlack);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  // The eight lights OpenGL guarantees, all a 3D layer sets up.
  for (GLenum light = GL_LIGHT0; light < GL_LIGHT0 + 8; ++light) glDisable(light);
  glEnable(GL_LIGHTING);
}

}  // namespace

GxActor2DText::GxActor2DText()
    : m_pFont(nullptr),
      m_uTextFlags(0),
      m_pLayout(nullptr),
      m_textOffset(0.0f, 0.0f),
      m_charSpacing(0.0f, 0.0f),
      m_bClipEnabled(false),
      m_clipRect{0.0f, 0.0f, 0.0f, 0.0f},
      m_pLayoutFont(nullptr) {}

GxActor2DText::~GxActor2DText() { delete m_pLayout; }

void GxActor2DText::reset() {
  setLayout(0);
  GxActor2D::reset();
}

bool GxActor2DText::hasFTFont() const { return m_pFont && m_pFont->getFTFont(); }

void GxActor2DText::setFont(GxFont* font) {
  m_pFont = font;
  if (m_pLayout && hasFTFont()) {
    m_pLayout->SetFont(m_pFont->getFTFont());
    m_pLayoutFont = m_pFont->getFTFont();
  }
}

void GxActor2DText::setTextFlags(uint8_t flags) {
  m_uTextFlags = flags;
  if (!m_pLayout || flags >= 64) return;
  switch (flags & kAnchorHorizontalMask) {
    case kAnchorCentre: m_pLayout->SetAlignment(FTGL::ALIGN_CENTER); break;
    case kAnchorRight: m_pLayout->SetAlignment(FTGL::ALIGN_RIGHT); break;
    case kAlignJustify: m_pLayout->SetAlignment(FTGL::ALIGN_JUSTIFY); break;
    default: m_pLayout->SetAlignment(FTGL::ALIGN_LEFT); break;
  }
}

void GxActor2DText::setTextFlagsByIndex(uint8_t index) {
  if (index < sizeof kFlagsByIndex) setTextFlags(kFlagsByIndex[index]);
}

void GxActor2DText::setLayout(int32_t mode) {
  if (mode == 0) {
    delete m_pLayout;
    m_pLayout = nullptr;
    m_pLayoutFont = nullptr;
  } else if (mode == 1 && !m_pLayout) {
    {
      SetHeap heap(kHeapGraphics);
      m_pLayout = new FTSimpleLayout();
    }
    setTextFlags(m_uTextFlags);
    setFont(m_pFont);
    if (hasFTFont()) m_pLayoutFont = m_pFont->getFTFont();
  }
}

void GxActor2DText::setLineLength(float length) {
  if (m_pLayout) m_pLayout->SetLineLength(length);
}

float GxActor2DText::getLineLength() const { return m_pLayout ? m_pLayout->GetLineLength() : kNoLayout; }

void GxActor2DText::setLineSpacing(float spacing) {
  if (m_pLayout) m_pLayout->SetLineSpacing(spacing);
}

float GxActor2DText::getLineSpacing() const { return m_pLayout ? m_pLayout->GetLineSpacing() : kNoLayout; }

void GxActor2DText::setClipRect(float x, float y, float width, float height) {
  m_clipRect[0] = x;
  m_clipRect[1] = y;
  m_clipRect[2] = width;
  m_clipRect[3] = height;
}

void GxActor2DText::followFont() {
  if (!m_pLayout || !hasFTFont() || m_pFont->getFTFont() == m_pLayoutFont) return;
  const float length = m_pLayout->GetLineLength();
  const float spacing = m_pLayout->GetLineSpacing();
  setLayout(0);
  setLayout(1);
  setLineLength(length);
  setLineSpacing(spacing);
}

void GxActor2DText::getBounds(float& left, float& top, float& right, float& bottom) const {
  const std::wstring wide = toWideText(m_text);
  FTBBox box;
  if (m_pLayout) {
    box = m_pLayout->BBox(wide.c_str(), -1, FTPoint());
  } else {
    box = m_pFont->getFTFont()->BBox(wide.c_str(), -1, FTPoint(), FTPoint());
  }
  // FreeType counts y upwards; the layer counts it downwards.
  left = box.Lower().Xf();
  right = box.Upper().Xf();
  top = -box.Upper().Yf();
  bottom = -box.Lower().Yf();
  if ((m_uTextFlags & kAnchorVerticalMask) == kAnchorBaseline) {
    top = 0.0f;
    bottom = m_pFont->getFTFont()->Descender();
  }
}

void GxActor2DText::getTextSize(TavVector2D& out) {
  if (!hasFTFont()) {
    out.set(0.0f, 0.0f);
    return;
  }
  // A layout still holding a rebuilt font's old object would measure with a deleted font.
  followFont();
  float left, top, right, bottom;
  getBounds(left, top, right, bottom);
  out.set(right - left, bottom - top);
}

float GxActor2DText::measureTextWidth(const TavWString& text) const {
  if (!hasFTFont()) return -1.0f;
  const std::wstring wide = toWideText(text);
  const FTBBox box = m_pFont->getFTFont()->BBox(wide.c_str(), -1, FTPoint(), FTPoint());
  return box.Upper().Xf() - box.Lower().Xf();
}

void GxActor2DText::computeScissor(const int32_t viewport[4], float clipX, float clipY, float clipWidth,
                                   float clipHeight, int32_t out[4]) {
  const float width = static_cast<float>(viewport[2]);
  const float height = static_cast<float>(viewport[3]);
  const float logicalWidth = static_cast<float>(GraphicsManager::getVirtualWidth());
  const float logicalHeight = static_cast<float>(GraphicsManager::getVirtualHeight());
  const int32_t boxHeight = static_cast<int32_t>(height * clipHeight / logicalHeight);
  out[0] = static_cast<int32_t>(static_cast<float>(viewport[0]) + width * clipX / logicalWidth);
  // The rectangle's y is its vertical centre, counted from the bottom of the window.
  out[1] = static_cast<int32_t>(height * clipY / logicalHeight - static_cast<float>(boxHeight) / 2.0f);
  out[2] = static_cast<int32_t>(width * clipWidth / logicalWidth);
  out[3] = boxHeight;
}

bool GxActor2DText::addDrawState(DrawStamp& stamp) {
  // A subclass may draw more than this class knows of: it tells its own state, or nothing.
  if (typeid(*this) != typeid(GxActor2DText)) return false;
  addAttributeState(stamp);
  if (!isVisible()) return true;
  stamp.add(m_text.length());
  for (uint32_t i = 0; i < m_text.length(); ++i) stamp.add(m_text.charAt(i));
  // A font rebuilt for a new context is a new FTGL object; its glyph pages only ever gain
  // glyphs, so a glyph once drawn keeps its pixels.
  stamp.add(m_pFont);
  stamp.add(m_pFont ? m_pFont->getFTFont() : nullptr);
  stamp.add(m_pFont ? m_pFont->getClass() : -1);
  stamp.add(m_pFont ? m_pFont->getSize() : -1);
  stamp.add(m_uTextFlags);
  stamp.add(m_pLayout != nullptr);
  stamp.add(getLineLength());
  stamp.add(getLineSpacing());
  const float placing[4] = {m_textOffset.x, m_textOffset.y, m_charSpacing.x, m_charSpacing.y};
  stamp.addBytes(placing, sizeof(placing));
  stamp.add(m_bClipEnabled);
  if (m_bClipEnabled) stamp.addBytes(m_clipRect, sizeof(m_clipRect));
  return true;
}

void GxActor2DText::render() {
  if (!isVisible() || !hasFTFont()) return;
  followFont();

  float left, top, right, bottom;
  getBounds(left, top, right, bottom);
  float anchorX = -left;
  float anchorY = -top;
  switch (m_uTextFlags & kAnchorHorizontalMask) {
    case kAnchorCentre: anchorX = -(left + right) / 2.0f; break;
    case kAnchorRight: anchorX = -right; break;
    default: break;
  }
  switch (m_uTextFlags & kAnchorVerticalMask) {
    case kAnchorMiddle: anchorY = -(top + bottom) / 2.0f; break;
    case kAnchorBottom: anchorY = -bottom; break;
    case kAnchorBaseline: anchorY = 0.0f; break;
    default: break;
  }

  GraphicsManager* graphics = GraphicsManager::getInstance();
  graphics->restoreShader();
  graphics->bindTexture(nullptr);
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);

  if (m_bClipEnabled) {
    glEnable(GL_SCISSOR_TEST);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int32_t view[4] = {viewport[0], viewport[1], viewport[2], viewport[3]};
    int32_t box[4];
    computeScissor(view, m_clipRect[0], m_clipRect[1], m_clipRect[2], m_clipRect[3], box);
    glScissor(box[0], box[1], box[2] < 0 ? 0 : box[2], box[3] < 0 ? 0 : box[3]);
  }

  TavMatrix2D matrix;
  matrix.translate(anchorX, anchorY);
  matrix.translate(m_textOffset);
  TavMatrix2D world;
  getWorldMatrix(world);
  matrix = world * matrix;

  const int32_t fontClass = m_pFont->getClass();
  switch (fontClass) {
    case GxFont::kClassBitmap:
    case GxFont::kClassPixmap: {
      // Raster fonts draw at the raster position, untouched by the model-view matrix's scale.
      const TavVector2D origin = matrix.transformPoint(TavVector2D(0.0f, 0.0f));
      glRasterPos2f(origin.x, origin.y);
      glDisable(GL_TEXTURE_2D);
      break;
    }
    case GxFont::kClassOutline:
    case GxFont::kClassPolygon: glDisable(GL_TEXTURE_2D); break;
    case GxFont::kClassExtrude:
      glEnable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glEnable(GL_TEXTURE_2D);
      break;
    case GxFont::kClassTexture:
    case GxFont::kClassBuffer:
      glEnable(GL_TEXTURE_2D);
      glDisable(GL_DEPTH_TEST);
      glNormal3f(0.0f, 0.0f, 1.0f);
      break;
    default: break;
  }
  if (fontClass != GxFont::kClassBitmap && fontClass != GxFont::kClassPixmap) {
    glMatrixMode(GL_MODELVIEW);
    glMultMatrixf(matrix.toMatrix3D().m);
  }

  // Glyph quads of texture fonts, where the driver needs it (GLDriverQuirks::colourOnVertices):
  // the colour through lighting (its pixels are the same).
  const bool colourLit = graphics->getDriverQuirks().colourOnVertices &&
                         (fontClass == GxFont::kClassTexture || fontClass == GxFont::kClassBuffer);
  if (colourLit) colourThroughLighting();
  const TavColour& colour = getColor();
  glColor4f(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
  // FTGL draws with y pointing up.
  glScalef(1.0f, -1.0f, 1.0f);

  const std::wstring wide = toWideText(m_text);
  if (m_pLayout) {
    m_pLayout->Render(wide.c_str(), -1, FTPoint(), FTGL::RENDER_ALL);
  } else {
    m_pFont->getFTFont()->Render(wide.c_str(), -1, FTPoint(), FTPoint(m_charSpacing.x, m_charSpacing.y),
                                 FTGL::RENDER_ALL);
  }
  if (colourLit) glPopAttrib();
  // FTGL binds its own glyph textures.
  graphics->forgetBoundTexture();

  if (m_bClipEnabled) glDisable(GL_SCISSOR_TEST);
}
