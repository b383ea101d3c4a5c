/*
 * Turns one strip's JSON material into fixed-function OpenGL state. The constructors set defaults
 * and fill the layer table, which then keeps its size until the destructor frees it. apply first
 * walks the layers on the CPU, multiplying their colours into one base colour and gathering the
 * textured ones, and only then programs a texture unit for each and sets the lighting. restore
 * switches texturing off again, also on units that another shader's apply left on, because a
 * file-wide high-water mark counts them. Both need a current GL context, and apply reads the
 * GraphicsManager's current mesh, matrices and draw colour, so these must be set first.
 */
#include "engine/graphics/geom/GxGeomShader.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>

#include "engine/core/object/Assert.h"
#include "engine/core/text/TavWStringToChar.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/texture/GxTexture.h"

namespace {
// The position of a name is the factor's index: findBlendFactor returns it and blendFactorName
// maps it back. The list must stay as long as kBlendFactorCount, since a null entry would reach
// strcmp.
const char* const kBlendFactorNames[GxGeomShader::kBlendFactorCount] = {"ZERO", "ONE",  "ALPHA",
                                                                         "ONE-ALPHA", "SRC", "DEST"};

// Reads a colour array of 3 or 4 numbers into out; a shorter one keeps out as it is.
void readColour(const JOM::Array* array, const char* what, TavColour& out) {
  // An absent colour keeps out silently; only an array that is present but too short is logged.
  if (!array) return;
  if (array->size() < 3) {
    TAV_LOG_AT("WARNING: GxGeomShader: colour \"%s\" holds %u numbers, fewer than 3; kept as it was", what,
               array->size());
    return;
  }
  out.r = GxGeomShader::colourChannel(array->getFloat(0));
  out.g = GxGeomShader::colourChannel(array->getFloat(1));
  out.b = GxGeomShader::colourChannel(array->getFloat(2));
  // A colour of three numbers is opaque.
  out.a = array->size() >= 4 ? GxGeomShader::colourChannel(array->getFloat(3)) : 255;
}

// The first 15 bytes of the UTF-8 form of a string member into a 16-byte name; false without one.
bool readName(const JOM::Object* object, const TavWString& key, char (&out)[GxGeomShader::kNameSize]) {
  // getString hands over a string that the caller must delete. TavWStringToChar has already
  // converted it when it is deleted.
  TavWString* text = object->getString(key);
  if (!text) return false;
  TavWStringToChar bytes(*text);
  delete text;
  // strncpy writes no terminator when the source has 15 bytes or more, so the last byte is set by
  // hand. A name of 20 bytes keeps its first 15, and those are what later lookups compare.
  std::strncpy(out, bytes.c_str(), GxGeomShader::kNameSize - 1);
  out[GxGeomShader::kNameSize - 1] = '\0';
  return true;
}

// The match is exact and case-sensitive. The result is signed so that -1 can mean an absent or
// unknown name, which read skips.
int16_t findBlendFactor(const TavWString* name) {
  if (!name) return -1;
  TavWStringToChar bytes(*name);
  for (uint16_t i = 0; i < GxGeomShader::kBlendFactorCount; ++i) {
    if (std::strcmp(bytes.c_str(), kBlendFactorNames[i]) == 0) return static_cast<int16_t>(i);
  }
  return -1;
}

// Channel-wise c x (o + 1) >> 8: white leaves a colour as it is, so a white layer or draw colour
// keeps a white base white (the plain (c x o) >> 8 would darken it by one step per layer).
uint8_t modulateChannel(uint8_t c, uint8_t o) { return static_cast<uint8_t>((c * (o + 1u)) >> 8); }
// Alpha is multiplied like the other channels. For example 128 by 128 gives 128 x 129 >> 8 = 64,
// and any channel times 0 gives 0.
TavColour modulate(const TavColour& c, const TavColour& o) {
  return TavColour(modulateChannel(c.r, o.r), modulateChannel(c.g, o.g), modulateChannel(c.b, o.b),
                   modulateChannel(c.a, o.a));
}

// The parameter "face" carries the material property, such as GL_EMISSION; front and back faces
// are both set every time.
void setMaterial(GLenum face, const TavColour& colour) {
  const GLfloat c[4] = {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
  glMaterialfv(GL_FRONT_AND_BACK, face, c);
}

// Units turned on by any shader's apply and not yet turned off: restore turns off at least these.
uint32_t g_unitsLeftOn = 0;
}  // namespace

const char* GxGeomShader::blendFactorName(uint16_t index) {
  return index < kBlendFactorCount ? kBlendFactorNames[index] : nullptr;
}

// The range test comes before the cast because converting a double that does not fit int64_t is
// undefined; written as a negated "and", it also catches NaN. Negative values wrap: -0.5 gives
// -127.5, truncated to -127, whose low byte is 129.
uint8_t GxGeomShader::colourChannel(double value) {
  const double product = std::trunc(value * 255.0);
  if (!(product >= -9.2e18 && product <= 9.2e18)) return 0;  // not a number, or beyond 64-bit range
  const int64_t whole = static_cast<int64_t>(product);
  return static_cast<uint8_t>(static_cast<uint64_t>(whole) & 0xffu);
}

uint32_t GxGeomShader::usableUnits() {
  // Asked once a context answers; without one (0 units) nothing is cached and no unit is given.
  static GLint platformUnits = 0;
  // The query is repeated until it gives a positive count, so a call made before the context
  // exists does not fix the answer at 0.
  if (platformUnits <= 0) {
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units <= 0) return 0;
    platformUnits = units;
  }
  // One unit is held back for apply's extra stage: a platform with 4 units gives 3 to layers, and
  // one with 32 is capped at 8 and gives 7.
  const uint32_t units = static_cast<uint32_t>(platformUnits) < kMaxUnits ? static_cast<uint32_t>(platformUnits) : kMaxUnits;
  return units > 0 ? units - 1 : 0;
}

GxGeomShader::GxGeomShader(uint32_t layerCount) {
  setDefaults();
  allocateLayers(layerCount);
}

// Defaults go in first because read returns at once when there is no "layers" array, and the
// destructor relies on a valid count and pointer.
GxGeomShader::GxGeomShader(const JOM::Object* description) {
  setDefaults();
  if (description) read(description);
}

// Layer has no destructor of its own, so the matrices are deleted one by one before the table that
// points to them.
GxGeomShader::~GxGeomShader() {
  for (int32_t i = 0; i < m_iLayerCount; ++i) delete m_pLayers[i].transform;
  delete[] m_pLayers;
}

// Frees nothing, so it is only fit for a new object: called later, it would lose the layer table.
// Blend source 1 and destination 0 are "ONE" and "ZERO" in kBlendFactorNames.
void GxGeomShader::setDefaults() {
  m_uUnitsOn = 0;
  m_bValid = true;
  m_bWarnedUnits = false;
  m_uLightingFlags = 0;
  m_uBlendSource = 1;
  m_uBlendDestination = 0;
  m_iAlphaCompare = -1;
  m_emissive = TavColour(0, 0, 0, 255);
  m_ambient = TavColour(255, 255, 255, 255);
  m_diffuse = TavColour(0, 0, 0, 255);
  m_specular = TavColour(0, 0, 0, 255);
  m_fSpecularPower = 0.0f;
  m_iLayerCount = 0;
  m_pLayers = nullptr;
}

// new leaves the fields of a Layer unset, so each is filled here. A default layer is untextured
// and white, and so has no effect on the base colour. A count of 0 leaves the table null, which
// the loops over m_iLayerCount never touch.
void GxGeomShader::allocateLayers(uint32_t count) {
  TAV_ASSERT_MSG(count <= 0x7fffffffu, "GxGeomShader layer count out of range");
  m_iLayerCount = static_cast<int32_t>(count);
  m_pLayers = count ? new Layer[count] : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    Layer& layer = m_pLayers[i];
    layer.type = 0;
    layer.blend = 0;
    layer.flags = 0;
    layer.bitmap[0] = '\0';
    layer.channel[0] = '\0';
    layer.colour = TavColour(255, 255, 255, 255);
    layer.transform = nullptr;
  }
}

void GxGeomShader::read(const JOM::Object* description) {
  const JOM::Array* layers = description->getArray(TavWString("layers"));
  if (!layers) return;

  // Ambient starts black here, unlike the white of setDefaults, so a description with layers but
  // no "ambient" gets black.
  m_emissive = m_ambient = m_diffuse = m_specular = TavColour(0, 0, 0, 255);
  readColour(description->getArray(TavWString("emissive")), "emissive", m_emissive);
  readColour(description->getArray(TavWString("ambient")), "ambient", m_ambient);
  readColour(description->getArray(TavWString("diffuse")), "diffuse", m_diffuse);
  readColour(description->getArray(TavWString("specular")), "specular", m_specular);
  m_fSpecularPower = description->getFloat(TavWString("specularPower"));
  {
    // Truncated and range-checked before the cast, then cut to 16 bits: 3.7 gives 3, which sets
    // both lighting bits, and 65537 gives 1.
    const double flags = std::trunc(static_cast<double>(description->getFloat(TavWString("lightingFlags"))));
    m_uLightingFlags = flags >= -9.2e18 && flags <= 9.2e18
                           ? static_cast<uint16_t>(static_cast<uint64_t>(static_cast<int64_t>(flags)) & 0xffffu)
                           : 0;
  }
  m_iAlphaCompare = static_cast<int16_t>(description->getInt(TavWString("alphacmp")));
  if (const JOM::Array* blend = description->getArray(TavWString("baseblend"))) {
    // Entry 0 is the source and any later entry the destination, so the last known name after the
    // first wins. An unknown name leaves its factor at the default. ["SRC", "DEST"] gives 4 and 5.
    for (uint32_t i = 0; i < blend->size(); ++i) {
      TavWString* name = blend->getString(i);
      const int16_t factor = findBlendFactor(name);
      delete name;
      if (factor < 0) continue;
      if (i == 0) {
        m_uBlendSource = static_cast<uint16_t>(factor);
      } else {
        m_uBlendDestination = static_cast<uint16_t>(factor);
      }
    }
  }

  // One layer is made per array element, even for an element that is not an object, so a layer's
  // index stays equal to its position in the JSON and to its bit in getLayerMask.
  allocateLayers(layers->size());
  for (uint32_t i = 0; i < layers->size(); ++i) {
    const JOM::Object* object = layers->getObject(i);
    if (!object) {
      TAV_LOG_AT("WARNING: GxGeomShader: layer %u is not an object; it stays a default layer", i);
      continue;
    }
    Layer& layer = m_pLayers[i];
    layer.type = static_cast<uint16_t>(object->getInt(TavWString("type")));
    layer.blend = static_cast<uint16_t>(object->getInt(TavWString("blend")));
    if (const JOM::Array* transform = object->getArray(TavWString("transform"))) {
      if (transform->size() < 16) {
        TAV_LOG_AT("ERROR: GxGeomShader: layer %u \"transform\" holds %u numbers, fewer than 16", i,
                   transform->size());
        // Reading goes on after this so the object is complete and can be deleted normally; the
        // owner has to ask isValid.
        m_bValid = false;
      } else {
        layer.transform = new TavMatrix3D();
        for (int k = 0; k < 16; ++k) (*layer.transform)[k] = transform->getFloat(static_cast<uint32_t>(k));
      }
    }
    // Wrap, filter and mipmap keys are looked at only when the layer names a bitmap; without one
    // the flags stay 0.
    if (readName(object, TavWString("bitmap"), layer.bitmap)) {
      if (object->getInt(TavWString("wrap_u")) > 0) layer.flags |= kRepeatU;
      if (object->getInt(TavWString("wrap_v")) > 0) layer.flags |= kRepeatV;
      if (object->getInt(TavWString("min_filter")) > 0) layer.flags |= kLinearMin;
      if (object->getInt(TavWString("mag_filter")) > 0) layer.flags |= kLinearMag;
      if (object->getBool(TavWString("mip"))) layer.flags |= kMipmaps;
    }
    // Without a "channel" the name stays empty, as allocateLayers left it, so the result needs no
    // check.
    readName(object, TavWString("channel"), layer.channel);
    readColour(object->getArray(TavWString("colour")), "colour", layer.colour);
  }
}

uint32_t GxGeomShader::getLayerMask(const char* attributeName) const {
  if (!attributeName) return 0;
  uint32_t mask = 0;
  // Layers from 32 on have no bit in the mask, and shifting by 32 or more would be undefined. If
  // layers 0 and 2 use "uv0", the mask for "uv0" is 1 + 4 = 5.
  for (int32_t i = 0; i < m_iLayerCount && i < 32; ++i) {
    if (std::strcmp(m_pLayers[i].channel, attributeName) == 0) mask |= 1u << i;
  }
  return mask;
}

// The first loop decides everything that depends on all layers together (unit count, base colour,
// singleModulate) because the first unit's environment already needs these answers.
void GxGeomShader::apply() {
  GraphicsManager* gm = GraphicsManager::getInstance();
  const GxMesh* mesh = gm->getCurrentMesh();
  const uint32_t unitLimit = usableUnits();

  struct Unit {
    GxTexture* texture;
    const TavMatrix3D* transform;
    uint32_t flags;
    uint16_t blend;
    int8_t attribute;
    uint8_t matrix;  // 0 none, 1 model, 2 model-view
  };
  // usableUnits is at most kMaxUnits - 1, so n cannot run past this array.
  Unit units[kMaxUnits];

  TavColour base(255, 255, 255, 255);
  // Stays true while every textured layer after layer 0 uses blend 1. The units then form one
  // chain of multiplications, and the base colour can enter at the first unit and survive to the
  // end.
  bool singleModulate = true;
  uint32_t n = 0;
  for (int32_t i = 0; i < m_iLayerCount; ++i) {
    const Layer& layer = m_pLayers[i];
    // Done before the texture checks, so a layer without a bitmap, with an unknown texture or
    // beyond the unit limit still tints the result.
    base = modulate(base, layer.colour);
    if (!layer.bitmap[0]) continue;
    GxTexture* texture = gm->findTexture(layer.bitmap);
    if (!texture) continue;
    if (n >= unitLimit) {
      if (!m_bWarnedUnits) {
        TAV_LOG_AT("WARNING: GxGeomShader: more textured layers than the %u texture units; layer %d on are ignored",
                   unitLimit, i);
        m_bWarnedUnits = true;
      }
      // The loop goes on instead of stopping, so the colours of the remaining layers still reach
      // the base.
      continue;
    }
    Unit& unit = units[n];
    const int32_t attribute = mesh ? mesh->findAttribute(GxMesh::kFindByName, layer.channel) : -1;
    // The index is kept in 8 signed bits, with -1 for no mesh, no such attribute or an index above
    // 127.
    unit.attribute = attribute >= 0 && attribute < 128 ? static_cast<int8_t>(attribute) : -1;
    unit.transform = layer.transform;
    unit.flags = layer.flags;
    unit.blend = layer.blend;
    if (i > 0 && layer.blend != 1) singleModulate = false;
    unit.matrix = (layer.type == 7 || layer.type == 8) ? 1 : (layer.type == 9 || layer.type == 10) ? 2 : 0;
    // Mipmaps are added in this first pass, before any unit is bound, so the second pass binds the
    // texture's final name. The old name is saved before reupload, deleted after it, and dropped
    // from the manager's cache so that a later bind does not rely on it.
    if ((layer.flags & kMipmaps) && !texture->isMipmapped() && texture->getPixels()) {
      const GLuint old = texture->getTextureName();
      texture->setMipmapped(true);
      texture->reupload();
      glDeleteTextures(1, &old);
      gm->forgetBoundTexture();
    } else if ((layer.flags & kMipmaps) && !texture->isMipmapped() && texture->hasDroppedPixels() &&
               !texture->isOneDimensional() && glGenerateMipmap) {
      // The pixels are only in the texture: the driver builds the smaller levels from it.
      texture->setMipmapped(true);
      // This binds behind the GraphicsManager's back, hence the forgetBoundTexture that follows.
      // glGenerateMipmap is a pointer loaded by GLEW and null where the driver lacks it, which is
      // why the condition tests it.
      glBindTexture(GL_TEXTURE_2D, texture->getTextureName());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glGenerateMipmap(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, 0);
      gm->forgetBoundTexture();
    }
    unit.texture = texture;
    ++n;
  }
  base = modulate(base, gm->getDrawColour());
  const bool allWhite = base.r == 255 && base.g == 255 && base.b == 255 && base.a == 255;
  // The extra stage is left out of this count, since it takes no texture coordinates from the
  // mesh.
  gm->setTextureUnitCount(static_cast<int32_t>(n));
  uint32_t unitsOn = 0;

  if (n > 0) {
    // This becomes GL_PRIMARY_COLOR for the combiners below, unless lighting replaces it.
    glColor4ub(base.r, base.g, base.b, base.a);
    bool after8 = false;
    for (uint32_t u = 0; u < n; ++u) {
      const Unit& unit = units[u];
      // The unit must be selected first: enabling, binding, the texture matrix and the environment
      // all act on the active unit.
      glActiveTexture(GL_TEXTURE0 + u);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, unit.texture->getTextureName());
      // Wrap and filters belong to the texture object, not to the unit, so they are set on every
      // apply: another layer may have used the same texture with other flags.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (unit.flags & kRepeatU) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (unit.flags & kRepeatV) ? GL_REPEAT : GL_CLAMP_TO_EDGE);
      // Mipmap filters only on a texture that has its mipmaps (one kept without pixels cannot
      // build them, and a mipmap filter would leave it incomplete).
      GLint minFilter = (unit.flags & kLinearMin) ? GL_LINEAR : GL_NEAREST;
      if ((unit.flags & kMipmaps) && unit.texture->isMipmapped()) {
        minFilter = (unit.flags & kLinearMin) ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (unit.flags & kLinearMag) ? GL_LINEAR : GL_NEAREST);
      gm->setTextureUnitAttribute(u, unit.attribute);

      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
      // GL multiplies on the right, so a texture coordinate goes through the model or model-view
      // matrix first and through the layer's transform last.
      if (unit.transform) glMultMatrixf(unit.transform->data());
      if (unit.matrix == 1) {
        glMultMatrixf(gm->getModelMatrix().data());
      } else if (unit.matrix == 2) {
        glMultMatrixf(gm->getModelViewMatrix().data());
      }

      switch (unit.blend) {
        case 0:
          // GL_MODULATE lets the base colour in when the whole chain multiplies. Otherwise
          // GL_REPLACE shows the plain texture, and the extra stage after the loop brings the base
          // colour back.
          glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, singleModulate ? GL_MODULATE : GL_REPLACE);
          after8 = false;
          break;
        case 1:
          glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
          after8 = false;
          break;
        case 2:
          glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_ADD);
          after8 = false;
          break;
        case 3:
          // Mixes the texture over the primary colour by an alpha: RGB = texture x a + primary x
          // (1 - a), so a = 0.25 gives a quarter texture and three quarters primary. Directly
          // after a blend 8 unit, a comes from the primary colour and the output alpha from the
          // texture; otherwise it is the other way round.
          glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
          glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_INTERPOLATE);
          glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
          glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
          glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE2_RGB, after8 ? GL_PRIMARY_COLOR : GL_TEXTURE);
          glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
          glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
          glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND2_RGB, GL_SRC_ALPHA);
          glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
          glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, after8 ? GL_TEXTURE : GL_PRIMARY_COLOR);
          glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
          after8 = false;
          break;
        case 8:
          // Passes the primary RGB on and takes only alpha from the texture, so the texture acts
          // as a mask. after8 tells a following blend 3 unit about it.
          glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
          glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
          glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
          glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
          glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
          glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
          glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
          after8 = true;
          break;
        default:
          break;  // 4 to 7 and above 8 leave the environment as it is
      }
    }
    unitsOn = n;

    // The extra stage modulates by the base colour, which the replacing layers dropped.
    if (!singleModulate && !allWhite) {
      glActiveTexture(GL_TEXTURE0 + n);
      glEnable(GL_TEXTURE_2D);
      // GL skips a unit that has no complete texture enabled, so the first layer's texture is
      // bound just to keep this stage running; neither combiner reads it.
      glBindTexture(GL_TEXTURE_2D, units[0].texture->getTextureName());
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PRIMARY_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PREVIOUS);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PRIMARY_COLOR);
      glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_PREVIOUS);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
      unitsOn = n + 1;
    }
    // Later matrix calls by other code would otherwise change the last unit's texture matrix.
    glMatrixMode(GL_MODELVIEW);
    // The GraphicsManager's texture cache knew one texture on unit 0; it is no longer true.
    gm->forgetBoundTexture();
  } else {
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
    glColor4ub(base.r, base.g, base.b, base.a);
    gm->forgetBoundTexture();
  }
  m_uUnitsOn = unitsOn;
  // Only ever raised here: an apply with 4 units followed by one with 1 leaves it at 4, so a
  // restore on either shader covers all 4.
  if (unitsOn > g_unitsLeftOn) g_unitsLeftOn = unitsOn;

  if (!(m_uLightingFlags & (kLightMaterial | kLightSpecular))) {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    return;
  }
  // The material colours go in through glMaterial: a driver may apply colour-material tracking
  // only when it next flushes the current colour, so switching the tracked parameter between
  // colours would lose all but the last. Colour material then stays on, tracking the specular
  // colour, with the current colour set to it.
  glEnable(GL_LIGHTING);
  const TavColour black(0, 0, 0, 255);
  // With lighting on, the vertex colour comes from the material and no longer from glColor, so the
  // base colour has to be multiplied into ambient and diffuse here. Emission is left untinted.
  // With only the specular bit set, the other terms are black and just the highlight remains.
  if (m_uLightingFlags & kLightMaterial) {
    setMaterial(GL_EMISSION, m_emissive);
    setMaterial(GL_AMBIENT, allWhite ? m_ambient : modulate(m_ambient, base));
    setMaterial(GL_DIFFUSE, allWhite ? m_diffuse : modulate(m_diffuse, base));
  } else {
    setMaterial(GL_EMISSION, black);
    setMaterial(GL_AMBIENT_AND_DIFFUSE, black);
  }
  const TavColour& specular = (m_uLightingFlags & kLightSpecular) ? m_specular : black;
  setMaterial(GL_SPECULAR, specular);
  if (m_uLightingFlags & kLightSpecular) glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m_fSpecularPower);
  // The tracked property is chosen before tracking is enabled, because enabling copies the current
  // colour into it at once; GL's default would overwrite ambient and diffuse.
  glColorMaterial(GL_FRONT_AND_BACK, GL_SPECULAR);
  glEnable(GL_COLOR_MATERIAL);
  // Tracking makes the specular colour follow the current colour, which is still the base colour
  // until this call.
  const GLubyte c[4] = {specular.r, specular.g, specular.b, specular.a};
  glColor4ubv(c);
}

// Undoes the texture side of apply only; lighting, material and current colour stay as apply left
// them.
void GxGeomShader::restore() {
  GraphicsManager* gm = GraphicsManager::getInstance();
  gm->bindTexture(nullptr);
  // Every unit any apply turned on (at least units 0 to 2), highest first; unit 0 stays active.
  uint32_t units = g_unitsLeftOn > m_uUnitsOn ? g_unitsLeftOn : m_uUnitsOn;
  if (units < 3) units = 3;
  // The test comes before the decrement so the unsigned counter stops cleanly: 3 units visit 2, 1,
  // 0. Ending on unit 0 matters because the environment calls below reach only the active unit.
  for (uint32_t u = units; u-- > 0;) {
    glActiveTexture(GL_TEXTURE0 + u);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
  glMatrixMode(GL_MODELVIEW);
  g_unitsLeftOn = 0;
  m_uUnitsOn = 0;
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  gm->setTextureUnitCount(0);
}
