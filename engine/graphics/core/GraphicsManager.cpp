/*
 * Draws the frames of an ordered list of layers and issues the fixed-function OpenGL calls for
 * quads and meshes. Frames start in update, renderFrameIfDue or renderLoadingFrame and meet in
 * renderFrame, which presents the previous picture and passes the list to updateAndRenderLayers.
 * The drawing functions share a cache of the bound texture, the enabled client arrays and the
 * current shader. Code that changes the texture binding without bindTexture has to call
 * forgetBoundTexture afterwards, and a new context needs forgetGLState. OpenGL work needs a
 * current context, while the layer lists and image names can be filled before there is one.
 */
#include "engine/graphics/core/GraphicsManager.h"

#include <GL/glew.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/memory/MemoryCore.h"
#include "engine/core/object/Assert.h"
#include "engine/files/ResourceManager.h"
#include "engine/graphics/actors/GxActor2DMesh.h"
#include "engine/graphics/core/DrawStamp.h"
#include "engine/graphics/core/GxLayer.h"
#include "engine/graphics/core/Shader.h"
#include "engine/graphics/geom/GxGeomShader.h"
#include "engine/graphics/geom/GxMesh.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "engine/graphics/texture/GxTexture.h"
#include "platform/GLSurface.h"
#include "platform/Tick.h"

namespace {
constexpr uint16_t kGraphicsPriority = 1000;

// The texel offset of the one-dimensional quad branch: 0 unless the driver quirks set it.
float g_texelOffset = 0.0f;
// Set by the first applyGLQuirks and not cleared in this file, so the texel offset is worked out
// once per run, even if the context is replaced later.
bool g_quirksApplied = false;

// Null until setResourceTextureAccessor installs a function; until then findTexture returns null
// for every name.
GraphicsManager::ResourceTextureAccessor g_resourceTexture = nullptr;

using LayerList = TavList<GxLayer*>;

// The whole storage of a texture, as RGBA bytes.
void readTexture(GxColourBuffer* texture, std::vector<uint8_t>& out) {
  // glGetTexImage writes the whole of level 0, so the buffer is sized by the padded size and not
  // by the visible one: 256 by 128 texels take 131072 bytes. The cast to size_t comes first so
  // that the product is formed in that type.
  out.assign(size_t(texture->getPaddedWidth()) * texture->getPaddedHeight() * 4, 0);
  glFinish();
  glBindTexture(GL_TEXTURE_2D, texture->getTextureName());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  // This binding bypasses bindTexture, so m_pBoundTexture is out of date afterwards. Callers
  // follow up with forgetBoundTexture.
  glBindTexture(GL_TEXTURE_2D, 0);
}

// A layer that is not listed gives list.end(), not null, so results have to be compared with
// end(). The search works on pointer values, which lets the frame walk ask about a layer whose
// object may already be deleted.
LayerList::Node* findLayer(const LayerList& list, GxLayer* layer) { return list.find(layer); }
bool contains(const LayerList& list, GxLayer* layer) { return findLayer(list, layer) != list.end(); }
}  // namespace

// Makes no OpenGL call, so the manager can be built before a context exists; initGraphics does
// that part later.
GraphicsManager::GraphicsManager()
    : m_i3DOnly(0),
      m_iHomeMenuState(0),
      m_iTextureUnitCount(0),
      m_clearColour(0, 0, 0, 255),
      m_uClearDepth(0xFFFFFFu),
      m_uClientStates(0),
      m_bRenderingEnabled(true),
      m_iSkipFrames(0),
      m_bLoading(false),
      m_bHitMaskEnabled(false),
      m_uStartTime(0),
      m_uLoadingClock(0),
      m_uLastFrameTime(0),
      m_iFadeMode(kFadeIdle),
      m_iFadeDuration(0),
      m_iFadeRemaining(0),
      m_uDesktopWidth(0),
      m_uDesktopHeight(0),
      m_pBoundTexture(nullptr),
      m_pShader(nullptr),
      m_drawColour(255, 255, 255, 255),
      m_pCurrentMesh(nullptr),
      m_bGraphicsInitialised(false) {
  setPriority(kGraphicsPriority);
  // -1 marks a unit with no texture-coordinate attribute; the mesh drawing skips such units.
  for (int8_t& unit : m_textureUnitMap) unit = -1;
  // The loading clock and the first loading frame count from here: no frame has been drawn yet.
  m_uStartTime = platformGetTickCount();
  m_uLastFrameTime = m_uStartTime;
}

GraphicsManager::~GraphicsManager() {}

void GraphicsManager::initGraphics() {
  GLenum error = glewInit();
  if (error != GLEW_OK) {
    // A failure is only logged. The flag below is set all the same, so renderFrame does not try
    // again on each frame.
    logMessageAt(SourcePosition("GraphicsManager", __LINE__), "GLEW Error: %s",
                 reinterpret_cast<const char*>(glewGetErrorString(error)));
  }
  readDriverQuirks();
  m_bGraphicsInitialised = true;
}

void GraphicsManager::readDriverQuirks() {
  m_driverQuirks = GLDriverQuirks::forRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

// ---------------------------------------------------------------------------------------------
// Layer lists

void GraphicsManager::addLayer(GxLayer* layer) {
  if (!layer) return;
  // onAdd runs while the layer is still outside the list and onAdded once it is in. The back of
  // the list is drawn last, so a new layer lands on top. Nothing here looks for an earlier entry
  // of the same layer.
  layer->onAdd(this);
  m_activeLayers.pushBack(layer);
  layer->onAdded(this);
}

void GraphicsManager::removeLayer(GxLayer* layer) {
  if (!layer) return;
  layer->onRemove(this);
  // The suspended list is searched only when the layer was not active. The four hooks-and-lists
  // steps run even for a layer that is in no list, so onRemove and onRemoved may be called for
  // one.
  if (!m_activeLayers.remove(layer)) m_suspendedLayers.remove(layer);
  // A layer on its way out must not stay in the loading list either: it would be drawn after
  // its destruction.
  m_loadingLayers.remove(layer);
  layer->onRemoved(this);
  // The layer may take its textures with it when it goes. Dropping the cached pointer keeps
  // bindTexture from calling getTarget on a deleted texture.
  forgetBoundTexture();
}

void GraphicsManager::suspendLayer(GxLayer* layer) {
  if (!layer) return;
  layer->onSuspend(this);
  if (LayerList::Node* node = findLayer(m_activeLayers, layer); node != m_activeLayers.end()) {
    // The layer joins the suspended list before it leaves the active one. When it is not active no
    // list changes, but both hooks still run.
    m_suspendedLayers.pushBack(layer);
    m_activeLayers.erase(node);
  }
  layer->onSuspended(this);
  forgetBoundTexture();
}

void GraphicsManager::resumeLayer(GxLayer* layer) {
  if (!layer) return;
  layer->onResume(this);
  if (LayerList::Node* node = findLayer(m_suspendedLayers, layer); node != m_suspendedLayers.end()) {
    // Goes through addLayer, so a resumed layer also gets onAdd and onAdded, between onResume and
    // onResumed, and comes back on top rather than at its former place.
    addLayer(layer);
    m_suspendedLayers.erase(node);
  }
  layer->onResumed(this);
  forgetBoundTexture();
}

void GraphicsManager::moveLayerToTop(GxLayer* layer) {
  // The removal doubles as the membership test: a suspended or unknown layer fails it and stays
  // where it is.
  if (!layer || !m_activeLayers.remove(layer)) return;
  m_activeLayers.pushBack(layer);
}

void GraphicsManager::moveLayerBelow(GxLayer* layer, GxLayer* reference) {
  if (!layer || !reference || layer == reference) return;
  // Both layers are checked before anything is taken out; otherwise a missing reference would
  // leave the layer in no list at all.
  if (!contains(m_activeLayers, layer) || !contains(m_activeLayers, reference)) return;
  m_activeLayers.remove(layer);
  // Earlier in the list means drawn earlier, hence below. With first, second, third in the list,
  // moving third below first gives third, first, second. The reference is looked up after the
  // removal, on the list as it then stands.
  m_activeLayers.insertBefore(layer, findLayer(m_activeLayers, reference));
}

void GraphicsManager::moveLayerToBottom(GxLayer* layer) {
  if (!layer || !m_activeLayers.remove(layer)) return;
  m_activeLayers.pushFront(layer);
}

void GraphicsManager::removeAllLayers() {
  // Empties the active list only and calls none of the layers' hooks; suspended and loading layers
  // stay listed.
  m_activeLayers.clear();
  forgetBoundTexture();
}

void GraphicsManager::addLoadingLayer(GxLayer* layer) {
  if (layer) m_loadingLayers.pushBack(layer);
}

void GraphicsManager::clearLoadingLayers() {
  m_loadingLayers.clear();
  forgetBoundTexture();
}

// ---------------------------------------------------------------------------------------------
// Frames

void GraphicsManager::update(uint32_t dt) {
  SetHeap heap(kHeapGeneral);
  // In loading mode the kernel's frames draw nothing; pictures then come from renderFrameIfDue and
  // renderLoadingFrame.
  if (!m_bLoading) renderFrame(dt, false);
}

void GraphicsManager::renderFrame(uint32_t milliseconds, bool loadingMode) {
  // Every early return leaves m_uLastFrameTime alone, so to renderFrameIfDue a frame that was not
  // made does not count as one.
  if (!m_bRenderingEnabled || isAsserting()) return;
  // Loading frames neither wait for the skip count nor use it up. With a count of 2, the next two
  // normal calls return here and the third draws.
  if (!loadingMode && m_iSkipFrames > 0) {
    --m_iSkipFrames;
    return;
  }
  // Without a window there is nothing to present or draw into.
  if (!platformHasGLSurface()) return;
  // The drawing operations need the extension entry points: a frame before the shell's
  // initialisation makes it first.
  if (!m_bGraphicsInitialised) initGraphics();

  // Present the frame the previous call drew. A frame with no layers draws nothing: when the
  // frame before drew nothing either, the window already shows what presenting would show (the
  // start-up's frames before the first screen, each a full-window present).
  TavList<GxLayer*>& layers = loadingMode ? m_loadingLayers : m_activeLayers;
  const bool drawsNothing = layers.isEmpty();
  // After a frame with layers, the first empty frame still presents that picture and sets the
  // flag; the second empty frame skips the swap. The next frame with layers swaps again, because
  // drawsNothing is then false.
  if (!(drawsNothing && m_bPresentedAllDrawn)) platformSwapGLBuffers();
  m_bPresentedAllDrawn = drawsNothing;
  resetClientStates();

  // Depth and stencil only: the colour buffer keeps what the layers do not cover.
  float clear[4];
  m_clearColour.toFloatRGBA(clear);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  // OpenGL clamps the clear depth to the range 0 to 1, so the initial 0xFFFFFF clears to 1, the
  // far end.
  glClearDepth(static_cast<double>(m_uClearDepth));
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

  // Layers get seconds scaled by the time scale: 50 ms at scale 2 becomes 0.1. The fade timer
  // below takes the unscaled milliseconds.
  const float dt = static_cast<float>(milliseconds) / 1000.0f * getTimeScale();
  // Cleared before the layers run, so between frames the two getters report the frame just made.
  m_uUnblendedDraws = 0;
  m_uUnmipmappedDraws = 0;
  updateAndRenderLayers(layers, dt, loadingMode);

  // The fade timer.
  if (m_iFadeMode != kFadeIdle) {
    m_iFadeRemaining -= static_cast<int32_t>(milliseconds);
    // The test is strictly below zero. A 100 ms fade with 50 ms frames goes to 50, 0 and then -50,
    // so it ends on the third frame. A held fade stays held until startFade or clearFade changes
    // it.
    if (m_iFadeRemaining < 0 && m_iFadeMode != kFadeHeld) m_iFadeMode = m_iFadeMode == kFadeRunToHeld ? kFadeHeld : kFadeIdle;
  }
  // Taken after the drawing, so the interval renderFrameIfDue measures runs from the end of a
  // frame and leaves out the time the frame itself took.
  m_uLastFrameTime = platformGetTickCount();
}

void GraphicsManager::updateAndRenderLayers(TavList<GxLayer*>& list, float dt, bool loadingMode) {
  // Walk a copy: a layer's update or render may add, remove or delete layers. A layer that has
  // left the list by its turn is passed over (its object may be gone).
  LayerList walk(list);
  // All updates finish before the first render, so the search for a covering layer below sees the
  // state that will be drawn.
  for (LayerList::Node* n = walk.begin(); n != walk.end(); n = walk.next(n)) {
    if (contains(list, n->value)) n->value->update(dt);
  }
  // The layers under the topmost one that covers the window cannot be seen: the walk starts
  // there.
  LayerList::Node* first = walk.begin();
  if (m_bSkipCovered) {
    for (LayerList::Node* n = walk.last(); n != walk.end(); n = walk.prev(n)) {
      GxLayer* layer = n->value;
      // A layer that draws into a render target puts nothing on the window, so it cannot hide what
      // lies under it there.
      if (!contains(list, layer) || layer->getRenderTarget(0)) continue;
      // In 3D-only mode the other layers are not drawn, so they must not count as covering; the
      // render loop makes the same test.
      if (!loadingMode && m_i3DOnly && layer->getType() != GxLayer::kType3D) continue;
      if (layer->coversWindow()) {
        // With four layers of which the third covers the window and the fourth does not, the walk
        // from the top stops at the third, and only the third and fourth are visited for drawing.
        first = n;
        break;
      }
    }
  }
  for (LayerList::Node* n = first; n != walk.end(); n = walk.next(n)) {
    GxLayer* layer = n->value;
    if (!contains(list, layer)) continue;
    // Each layer starts with a fresh depth buffer.
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!loadingMode && m_i3DOnly && layer->getType() != GxLayer::kType3D) continue;
    if (GxRenderedTexture* target = layer->getRenderTarget(0)) {
      renderIntoTarget(layer, target);
    } else {
      layer->render();
    }
  }
}

void GraphicsManager::renderIntoTarget(GxLayer* layer, GxRenderedTexture* target) {
  layer->beginRenderTarget(this);
  DrawStamp stamp;
  // The state is gathered only when skipping or the check is on. If addDrawState returns false the
  // state counts as unknown: the layer is drawn, and noteTargetDrawn is told that the stamp does
  // not describe the target.
  const bool known = (m_bSkipUnchangedTargets || m_pfnTargetCheck) && layer->addDrawState(stamp);
  const bool holds = known && layer->targetHolds(stamp.value());
  if (holds && !m_pfnTargetCheck) {
    // beginRenderTarget has already run, so its counterpart is called on this path as well.
    layer->endRenderTarget(this);
    return;
  }
  std::vector<uint8_t> before;
  if (holds) {
    // Only reached with the check installed: the picture is read before the redundant draw and
    // again after it, and the two are compared byte for byte.
    readTexture(target, before);
    forgetBoundTexture();
  }
  target->beginRender();
  layer->render();
  target->endRender();
  layer->endRenderTarget(this);
  // Recorded only once the draw is complete, so the stamp that targetHolds is later asked about
  // belongs to a finished picture.
  layer->noteTargetDrawn(known, stamp.value());
  if (holds) {
    std::vector<uint8_t> after;
    readTexture(target, after);
    forgetBoundTexture();
    m_pfnTargetCheck(layer, before == after);
  }
}

void GraphicsManager::renderFrameIfDue() {
  SetHeap heap(kHeapGeneral);
  const uint32_t now = platformGetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: a last frame at 0xFFFFFFF6 and
  // now at 10 give 20 ms.
  const uint32_t elapsed = now - m_uLastFrameTime;
  // Strictly more than the interval: 66 ms draws nothing, 67 ms draws a frame that is told 67 ms
  // have passed.
  if (elapsed > kLoadingFrameInterval) renderFrame(elapsed, m_bLoading);
  // Moves on even when no frame was due, so the next renderLoadingFrame counts its time from this
  // call.
  m_uLoadingClock = now - m_uStartTime;
}

void GraphicsManager::renderLoadingFrame() {
  SetHeap heap(kHeapGeneral);
  if (!m_bLoading) return;
  const uint32_t now = platformGetTickCount();
  // Start time plus loading clock is the moment the clock was last set. With start 1000, clock 500
  // and now 1540, the frame gets 40 ms and the clock becomes 540.
  renderFrame(now - (m_uStartTime + m_uLoadingClock), true);
  m_uLoadingClock = now - m_uStartTime;
}

void GraphicsManager::startFade(int32_t mode, int32_t milliseconds) {
  m_iFadeMode = mode;
  m_iFadeDuration = milliseconds;
  m_iFadeRemaining = milliseconds;
}

float GraphicsManager::getDisplayScale() const {
  if (getVirtualHeight() == 0) return 1.0f;
  // A desktop height of 1080 gives 1080 / 768 = 1.40625. Until the shell reports a height the
  // result is 0.
  return static_cast<float>(m_uDesktopHeight) / static_cast<float>(getVirtualHeight());
}

// ---------------------------------------------------------------------------------------------
// Image names

void GraphicsManager::registerTextureName(const TavWString& resourcePath) {
  // Cuts out the base name with two scans from the end: the first finds the last separator, the
  // second the last dot after it. "images/ui.v2/Button.tga" gives BUTTON, and the dot in the
  // folder name is not reached. A name without a dot is used whole.
  const int32_t length = static_cast<int32_t>(resourcePath.length());
  int32_t start = 0;
  for (int32_t i = length - 1; i >= 0; --i) {
    const uint16_t c = resourcePath.charAt(static_cast<uint32_t>(i));
    if (c == '/' || c == '\\') {
      start = i + 1;
      break;
    }
  }
  int32_t end = length;
  for (int32_t i = length - 1; i >= start; --i) {
    if (resourcePath.charAt(static_cast<uint32_t>(i)) == '.') {
      end = i;
      break;
    }
  }
  // Nothing is left to register when the path ends in a separator or the file name has only a
  // leading dot, such as ".png".
  if (end <= start) return;
  const TavWString key = resourcePath.substring(start, end).toUpper();
  if (m_textureNames.find(key) != m_textureNames.end()) return;  // the first path stays
  m_textureNames.insert(resourcePath, key);
  // The resource key as the resource manager stores it, so findTexture looks it up as is.
  m_textureKeys.insert(ResourceManager::normaliseResID(resourcePath), key);
}

// The result points into the map's own node, so the caller does not own it and should not keep it
// beyond the entry's life. The name is compared as given, without conversion to upper case.
const TavWString* GraphicsManager::findTexturePath(const char* name) const {
  if (!name) return nullptr;
  auto* node = m_textureNames.find(TavWString(name));
  return node == m_textureNames.end() ? nullptr : &node->value;
}

GxTexture* GraphicsManager::findTexture(const char* name) const {
  const TavWString* path = findTexturePath(name);
  if (!path || !g_resourceTexture) return nullptr;
  // A missing manager, like an unknown name or an absent resource, gives a null texture, so
  // callers must be ready for null.
  ResourceManager* resources = ResourceManager::peekInstance();
  if (!resources) return nullptr;
  // The stored key first (no string is made: the materials look their textures up on every
  // draw), then the manager's own fallbacks.
  auto* stored = m_textureKeys.find(TavWString(name));
  ResourceManager::Node* node = stored != m_textureKeys.end() ? resources->findStoredResource(stored->value) : nullptr;
  if (!node) node = resources->findResource(*path);
  if (!node || !node->value) return nullptr;
  return g_resourceTexture(node->value);
}

void GraphicsManager::setResourceTextureAccessor(ResourceTextureAccessor accessor) { g_resourceTexture = accessor; }

// ---------------------------------------------------------------------------------------------
// Error screen

void GraphicsManager::showErrorScreen(const char*, const char*, const char*, int32_t) {
  if (!platformHasGLSurface()) return;
  // Whatever was being drawn into, the window gets the blue, with every colour channel written.
  if (glBindFramebuffer) glBindFramebuffer(GL_FRAMEBUFFER, 0);
  else if (glBindFramebufferEXT) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  // glClear obeys the scissor box and the write masks, so a box or mask left by the interrupted
  // drawing would leave part of the old picture. None of these settings is put back afterwards.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  platformSwapGLBuffers();
  m_bPresentedAllDrawn = false;  // the next frame presents whatever it finds
  // The other buffer too: the halt keeps swapping while it waits, and would otherwise show the
  // last frame every other time.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// ---------------------------------------------------------------------------------------------
// Cached state

void GraphicsManager::bindTexture(GxColourBuffer* texture) {
  // With the same kind of target, rebinding is enough. When the kind changes the old target must
  // be disabled first: fixed-function OpenGL prefers 2D over 1D when both are enabled, so a 1D
  // texture bound after a 2D one would not be sampled.
  if (m_pBoundTexture && texture && m_pBoundTexture->getTarget() == texture->getTarget()) {
    m_pBoundTexture = texture;
  } else {
    if (m_pBoundTexture) glDisable(m_pBoundTexture->getTarget());
    m_pBoundTexture = texture;
    if (!texture) return;
  }
  glEnable(texture->getTarget());
  glBindTexture(texture->getTarget(), texture->getTextureName());
}

void GraphicsManager::setClientStates(uint32_t mask) {
  if (mask == m_uClientStates) return;
  // The exclusive-or leaves the bits that differ. Going from 0x11 to 0x13 leaves 0x02, so the one
  // call made enables the normal array. The loop ends once no changed bit remains.
  uint32_t changed = mask ^ m_uClientStates;
  m_uClientStates = mask;
  static const GLenum kArrays[4] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_INDEX_ARRAY};
  for (uint32_t bit = 0; bit < kClientStateBits && changed; ++bit) {
    const uint32_t flag = 1u << bit;
    if (!(changed & flag)) continue;
    changed &= ~flag;
    const bool on = (mask & flag) != 0;
    if (bit < 4) {
      if (on) glEnableClientState(kArrays[bit]);
      else glDisableClientState(kArrays[bit]);
    } else {
      // Bits 4 to 12 stand for texture units 0 to 8, so bit 6 selects unit 2. The client unit goes
      // back to 0 afterwards because glTexCoordPointer and the coordinate-array switches act on
      // whichever unit is selected.
      glClientActiveTexture(GL_TEXTURE0 + (bit - 4));
      if (on) glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      else glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glClientActiveTexture(GL_TEXTURE0);
    }
  }
}

void GraphicsManager::forgetGLState() {
  m_bPresentedAllDrawn = false;  // a new window shows nothing yet
  // The new context's driver may be another one.
  readDriverQuirks();
  m_pBoundTexture = nullptr;
  m_uClientStates = 0;
  // The shader is dropped without calling restore(), since the state it would undo went with the
  // old context.
  m_pShader = nullptr;
}

void GraphicsManager::setShader(Shader* shader) {
  // The old shader is undone before the new one is applied, so two never overlap. Setting the
  // current shader again restores and reapplies it, and null just leaves none current.
  restoreShader();
  m_pShader = shader;
  if (shader) shader->apply();
}

void GraphicsManager::restoreShader() {
  if (!m_pShader) return;
  Shader* shader = m_pShader;
  // Cleared before restore() runs, so a restoreShader call made from inside it finds no shader and
  // returns.
  m_pShader = nullptr;
  shader->restore();
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool GraphicsManager::onlyMagnifies(int32_t sourceWidth, int32_t sourceHeight, float width, float height,
                                    const TavMatrix2D& transform) const {
  // Upright only: turned, the drivers' estimates of a texel's footprint differ (OpenGL allows
  // anything from the longest side to the sum of the sides), and some would minify.
  if (transform.b != 0.0f || transform.c != 0.0f) return false;
  if (sourceWidth <= 0 || sourceHeight <= 0) return false;
  // Window pixels a texel spans on each axis: 1 or more everywhere on the quad.
  const float acrossX = std::fabs(transform.a * width * m_fScreenPixelScaleX) / static_cast<float>(sourceWidth);
  const float acrossY = std::fabs(transform.d * height * m_fScreenPixelScaleY) / static_cast<float>(sourceHeight);
  // A 64-texel image drawn 64 units wide at 1.25 window pixels per unit gives 1.25 and passes; at
  // 0.5 pixels per unit it shrinks and fails. An unknown pixel scale is 0, which fails too, so
  // such draws keep the mipmap filter.
  return acrossX >= 1.0f && acrossY >= 1.0f;
}

void GraphicsManager::drawTexturedQuad(GxColourBuffer* texture, int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                                       int16_t sourceHeight, int16_t destX, int16_t destY, int16_t destWidth,
                                       int16_t destHeight, const TavMatrix2D& transform, uint8_t red, uint8_t green,
                                       uint8_t blue, uint8_t alpha, uint8_t colourBlend) {
  if (!texture) {
    TAV_ASSERT_MSG(false, "Input texture is null");
    return;
  }
  // Sizes: -1 runs to the texture's edge; negative destination sizes take the source's.
  int32_t sw = sourceWidth == -1 ? static_cast<int32_t>(texture->getWidth()) - sourceX : sourceWidth;
  // The source rule is for exactly -1, while any negative destination size takes the source's. A
  // 256-texel side with a source start of 64 and size -1 gives 192.
  int32_t sh = sourceHeight == -1 ? static_cast<int32_t>(texture->getHeight()) - sourceY : sourceHeight;
  const float w = static_cast<float>(destWidth < 0 ? sw : destWidth);
  const float h = static_cast<float>(destHeight < 0 ? sh : destHeight);
  const bool oneDimensional = texture->isOneDimensional();

  // The corners in the quad's own space, transformed, then moved to the destination.
  const float o = g_texelOffset;
  // Corners 0 to 3 go round the quad from its origin; 4 to 7 are the outer corners of the two
  // extra strips, used only for one-dimensional textures.
  const float local[8][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {w + o, 0}, {0, h + o}, {w + o, h}, {w, h + o}};
  const int cornerCount = oneDimensional ? 8 : 4;
  float p[8][2];
  for (int i = 0; i < cornerCount; ++i) {
    const float x = local[i][0], y = local[i][1];
    // The destination is added after the matrix and so is not scaled by it: at scale 2 with no
    // translation, a width of 10 and destination 5 put the right edge at 25.
    p[i][0] = transform.a * x + transform.c * y + transform.tx + static_cast<float>(destX);
    p[i][1] = transform.b * x + transform.d * y + transform.ty + static_cast<float>(destY);
  }

  glActiveTexture(GL_TEXTURE0);
  // With modulation the vertices carry the colour: set as the current colour here, or inside the
  // begin-end block where the driver needs it there (GLDriverQuirks::colourOnVertices).
  const bool colourInsideBlock = m_driverQuirks.colourOnVertices;
  auto setVertexColour = [&]() {
    // For a one-dimensional texture only red and green come from the caller; blue is fixed at 0
    // and alpha at 255.
    if (oneDimensional) glColor4ub(red, green, 0, 255);
    else glColor4ub(red, green, blue, alpha);
  };
  if (colourBlend == kBlendModulate && !colourInsideBlock) setVertexColour();
  if (colourBlend != kBlendModulate) {
    const GLfloat constant[4] = {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
    // The combiner works on the texture first and the constant second, so subtract means texel
    // minus colour, clamped at 0: 200 with 50 gives 150, and add gives 250. Alpha is treated
    // alike, so subtracting an alpha of 255 leaves 0. An unknown mode multiplies by the constant.
    const GLint combine = colourBlend == kBlendAdd ? GL_ADD : (colourBlend == kBlendSubtract ? GL_SUBTRACT : GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constant);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, combine);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, combine);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
  }
  bindTexture(texture);
  if (texture->isMipmapped() && !oneDimensional) {
    const bool magnifies = m_bMagnifiedUnmipmapped && onlyMagnifies(sw, sh, w, h, transform);
    // Called for both outcomes, so a texture last drawn magnified gets its mipmap filter back when
    // a later draw shrinks it.
    texture->sampleMipmaps(!magnifies);
    if (magnifies) ++m_uUnmipmappedDraws;
  }
  // The quad relies on the texture environment and vertex colour set here, so a shader left
  // current must not take part.
  restoreShader();

  // Source texels become texture coordinates: with a texel width of 1/256, a start of 64 and a
  // width of 128 run from 0.25 to 0.75.
  const float s0 = static_cast<float>(sourceX) * texture->getTexelWidth();
  const float s1 = static_cast<float>(sourceX + sw) * texture->getTexelWidth();
  const float t0 = static_cast<float>(sourceY) * texture->getTexelHeight();
  const float t1 = static_cast<float>(sourceY + sh) * texture->getTexelHeight();

  glDisable(GL_MULTISAMPLE);
  glBegin(GL_TRIANGLES);
  if (colourBlend == kBlendModulate && colourInsideBlock) setVertexColour();
  if (!oneDimensional) {
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal from the origin corner to the opposite
    // one.
    glTexCoord2f(s0, t0);
    glVertex2fv(p[0]);
    glTexCoord2f(s1, t0);
    glVertex2fv(p[1]);
    glTexCoord2f(s1, t1);
    glVertex2fv(p[2]);
    glTexCoord2f(s0, t0);
    glVertex2fv(p[0]);
    glTexCoord2f(s1, t1);
    glVertex2fv(p[2]);
    glTexCoord2f(s0, t1);
    glVertex2fv(p[3]);
  } else {
    // The quad, then the strips of width o to its right and below it (empty when o is 0).
    glTexCoord1f(s0);
    glVertex2fv(p[0]);
    glTexCoord1f(s1);
    glVertex2fv(p[1]);
    glVertex2fv(p[2]);
    glTexCoord1f(s0);
    glVertex2fv(p[0]);
    glTexCoord1f(s1);
    glVertex2fv(p[2]);
    glTexCoord1f(s0);
    glVertex2fv(p[3]);
    // The right strip, triangles 1-4-6 and 1-6-2. The coordinate stays current for all six
    // vertices, so the strip repeats the colour at the quad's right edge. With width 10 and offset
    // 0.5 it spans 10 to 10.5.
    glTexCoord1f(s1);
    glVertex2fv(p[1]);
    glVertex2fv(p[4]);
    glVertex2fv(p[6]);
    glVertex2fv(p[1]);
    glVertex2fv(p[6]);
    glVertex2fv(p[2]);
    // The strip below, triangles 3-2-7 and 3-7-5, runs from s0 to s1 like the quad itself.
    glTexCoord1f(s0);
    glVertex2fv(p[3]);
    glTexCoord1f(s1);
    glVertex2fv(p[2]);
    glVertex2fv(p[7]);
    glTexCoord1f(s0);
    glVertex2fv(p[3]);
    glTexCoord1f(s1);
    glVertex2fv(p[7]);
    glTexCoord1f(s0);
    glVertex2fv(p[5]);
  }
  glEnd();
  glEnable(GL_MULTISAMPLE);

  if (colourBlend != kBlendModulate) {
    // The modulating path sets no environment of its own, so it depends on this return to plain
    // modulation.
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
}

void GraphicsManager::drawMesh(const GxMesh* mesh, const TavMatrix2D& transform, const TavColour& colour) {
  if (!mesh) return;
  // The materials modulate their base colour by the draw colour: the caller's, for this mesh.
  const TavColour previousColour = m_drawColour;
  m_drawColour = colour;
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(transform.toMatrix3D().data());

  // The attributes become the client arrays of their kind.
  uint32_t mask = 0;
  const GxMesh::Attribute* firstTexCoord = nullptr;  // the attribute unit 0 reads without a material
  for (uint32_t i = 0; i < mesh->getAttributeCount(); ++i) {
    const GxMesh::Attribute* a = mesh->getAttribute(i);
    const GxMesh::Format* format = GxMesh::getFormat(a->type);
    // An attribute with an unknown format or no data gets no mask bit, so its array stays off and
    // OpenGL does not read through a null pointer.
    if (!format || !a->data) continue;
    const GLenum type = static_cast<GLenum>(format->glType);
    switch (a->usage) {
      case GxMesh::kUsagePosition:
        glVertexPointer(format->components, type, a->elementSize, a->data);
        mask |= kClientVertex;
        break;
      case GxMesh::kUsageNormal:
        glNormalPointer(type, a->elementSize, a->data);
        mask |= kClientNormal;
        break;
      case GxMesh::kUsageTexCoord:
        firstTexCoord = a;  // the last one is the one unit 0 reads
        glClientActiveTexture(GL_TEXTURE0);
        glTexCoordPointer(format->components, type, a->elementSize, a->data);
        mask |= kClientTexCoord0;
        break;
      case GxMesh::kUsageColour:
        glColorPointer(format->components, type, a->elementSize, a->data);
        mask |= kClientColour;
        break;
      default:
        break;
    }
  }
  setClientStates(mask);
  const GxMesh* previousMesh = m_pCurrentMesh;
  // Set before the first setShader, so code that a shader's apply() runs can already ask for the
  // mesh being drawn.
  m_pCurrentMesh = mesh;

  // Each index set under its material. A material that puts textures on units names the
  // attribute each unit reads its coordinates from; without one, unit 0 reads the first.
  const uint16_t* indices = mesh->getIndices();
  for (int32_t i = 0; i < mesh->getIndexSetCount(); ++i) {
    const GxMesh::IndexSet* set = mesh->getIndexSet(i);
    setShader(set->shader);
    if (m_pShader && m_iTextureUnitCount > 0) {
      // Keeps bits 0 to 3 and clears the nine coordinate bits, which the loop then sets again per
      // unit. Attributes on units 0 and 2 add 0x10 and 0x40.
      uint32_t unitMask = mask & ~(((1u << (kClientStateBits - 4)) - 1u) << 4);
      for (int32_t u = 0; u < m_iTextureUnitCount && u < static_cast<int32_t>(kClientStateBits - 4); ++u) {
        const GxMesh::Attribute* a = mesh->getAttribute(static_cast<uint32_t>(getTextureUnitAttribute(u)));
        const GxMesh::Format* format = a ? GxMesh::getFormat(a->type) : nullptr;
        if (getTextureUnitAttribute(u) < 0 || !format || !a->data) continue;
        glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glTexCoordPointer(format->components, static_cast<GLenum>(format->glType), a->elementSize, a->data);
        unitMask |= kClientTexCoord0 << u;
      }
      glClientActiveTexture(GL_TEXTURE0);
      setClientStates(unitMask);
    } else if (firstTexCoord) {
      // The format needs no null test: firstTexCoord is assigned only after the attribute passed
      // that test above. The pointer is set anew for each set because an earlier set's material
      // may have pointed unit 0 at another attribute.
      const GxMesh::Format* format = GxMesh::getFormat(firstTexCoord->type);
      glClientActiveTexture(GL_TEXTURE0);
      glTexCoordPointer(format->components, static_cast<GLenum>(format->glType), firstTexCoord->elementSize,
                        firstTexCoord->data);
      setClientStates(mask);
    } else {
      setClientStates(mask);
    }
    const size_t count = static_cast<size_t>(set->triangleCount) * 3;
    // A set that runs past the index buffer is left out whole, not shortened: starting at 6 with 4
    // triangles, it needs at least 18 indices.
    if (count && indices && set->first + count <= mesh->getIndexCount()) {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, indices + set->first);
    }
  }
  restoreShader();
  m_pCurrentMesh = previousMesh;
  // Mesh and draw colour go back to what they were before the call, but the model-view matrix
  // becomes identity rather than its earlier value.
  m_drawColour = previousColour;
  glLoadIdentity();
}

void GraphicsManager::drawSkinnedMesh(const GxActor2DMesh* actor) {
  const GxMesh* mesh = actor ? actor->getMesh() : nullptr;
  if (!mesh) return;
  const TavColour previousColour = m_drawColour;
  m_drawColour = actor->getColor();
  // Model first, then view, since the matrix product applies its right-hand factor first to a
  // vertex. The result stays in the manager after the draw.
  getModelViewMatrix() = getViewMatrix() * getModelMatrix();
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(getModelViewMatrix().data());

  // Positions and normals from the deformed buffers when the actor has them; texture
  // coordinates come with each set's material below.
  uint32_t mask = 0;
  for (uint32_t i = 0; i < mesh->getAttributeCount(); ++i) {
    const GxMesh::Attribute* a = mesh->getAttribute(i);
    const GxMesh::Format* format = GxMesh::getFormat(a->type);
    if (!format || !a->data) continue;
    const GLenum type = static_cast<GLenum>(format->glType);
    switch (a->usage) {
      case GxMesh::kUsagePosition:
        // Deformed data replaces an array the mesh already has: without a position attribute that
        // passed the check above, the deformed positions are not used either. They are tightly
        // packed, three floats per vertex, hence the stride of 0.
        if (actor->getDeformedPositions()) {
          glVertexPointer(3, GL_FLOAT, 0, actor->getDeformedPositions());
        } else {
          glVertexPointer(format->components, type, a->elementSize, a->data);
        }
        mask |= kClientVertex;
        break;
      case GxMesh::kUsageNormal:
        if (actor->getDeformedNormals()) {
          glNormalPointer(GL_FLOAT, 0, actor->getDeformedNormals());
        } else {
          glNormalPointer(type, a->elementSize, a->data);
        }
        mask |= kClientNormal;
        break;
      case GxMesh::kUsageColour:
        glColorPointer(format->components, type, a->elementSize, a->data);
        mask |= kClientColour;
        break;
      default:
        break;
    }
  }
  setClientStates(mask);
  const GxMesh* previousMesh = m_pCurrentMesh;
  m_pCurrentMesh = mesh;

  // The attribute each unit's coordinate array was last pointed at in this draw.
  constexpr uint32_t kCoordUnits = kClientStateBits - 4;
  constexpr int32_t kNeverBound = -2;
  int32_t bound[kCoordUnits];
  // -2 differs from every real attribute and from -1 for none, so the first use of a unit sets its
  // pointer. The record lasts for this draw only, because other draws repoint the same arrays.
  for (uint32_t u = 0; u < kCoordUnits; ++u) bound[u] = kNeverBound;
  const uint16_t* indices = mesh->getIndices();
  for (int32_t i = 0; i < mesh->getIndexSetCount(); ++i) {
    const GxMesh::IndexSet* set = mesh->getIndexSet(i);
    setShader(set->shader);
    uint32_t unitMask = 0;
    for (int32_t u = 0; u < m_iTextureUnitCount && u < static_cast<int32_t>(kCoordUnits); ++u) {
      const int32_t entry = getTextureUnitAttribute(static_cast<uint32_t>(u));
      const GxMesh::Attribute* a = entry >= 0 ? mesh->getAttribute(static_cast<uint32_t>(entry)) : nullptr;
      const GxMesh::Format* format = a ? GxMesh::getFormat(a->type) : nullptr;
      if (!format || !a->data) continue;
      // If three sets read attributes 2, 2 and 3 on unit 0, the pointer is set for the first and
      // third only. The mask bit below is added every time, since unitMask starts from zero for
      // each set.
      if (entry != bound[u]) {
        bound[u] = entry;
        glClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u));
        glTexCoordPointer(format->components, static_cast<GLenum>(format->glType), a->elementSize, a->data);
      }
      unitMask |= kClientTexCoord0 << u;
    }
    glClientActiveTexture(GL_TEXTURE0);
    setClientStates(mask | unitMask);
    const size_t count = static_cast<size_t>(set->triangleCount) * 3;
    if (count && indices && set->first + count <= mesh->getIndexCount()) {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, indices + set->first);
    }
  }
  restoreShader();
  m_pCurrentMesh = previousMesh;
  m_drawColour = previousColour;
  glLoadIdentity();
}

bool GraphicsManager::hasGLExtension(const char* name) const {
  if (!name || !*name) return false;
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions) return false;
  const size_t length = std::strlen(name);
  for (const char* word = extensions; *word;) {
    const char* space = std::strchr(word, ' ');
    const size_t wordLength = space ? static_cast<size_t>(space - word) : std::strlen(word);
    // Both length and text must agree: "GL_EXT_texture" is not found in "GL_EXT_texture3D".
    // Doubled spaces give empty words, which cannot match because an empty name was turned away
    // above.
    if (wordLength == length && std::strncmp(word, name, length) == 0) return true;
    if (!space) break;
    word = space + 1;
  }
  return false;
}

float GraphicsManager::texelOffsetFor(const char* vendor, const char* renderer) {
  if (!vendor) return 0.0f;
  const char* r = renderer ? renderer : "";
  // The vendor has to match in full, the renderer only by its opening characters, so longer
  // renderer strings from the same family match too. A vendor outside the two listed gets 0.
  if (std::strcmp(vendor, "NVIDIA Corporation") == 0) return std::strncmp(r, "GeForce3", 8) == 0 ? -0.5f : 0.5f;
  if (std::strcmp(vendor, "ATI Technologies Inc.") == 0) return std::strncmp(r, "RADEON 9800 PRO", 15) == 0 ? 0.0f : 0.5f;
  return 0.0f;
}

void GraphicsManager::applyGLQuirks() {
  GLenum error = glewInit();
  if (error != GLEW_OK) {
    logMessageAt(SourcePosition("GraphicsManager", __LINE__), "GLEW Error: %s",
                 reinterpret_cast<const char*>(glewGetErrorString(error)));
  }
  // GLEW is initialised on every call, the offset only on the first. That first call needs a
  // current context: without one glGetString gives null, the offset becomes 0, and later calls do
  // not work it out again.
  if (g_quirksApplied) return;
  g_quirksApplied = true;
  g_texelOffset = texelOffsetFor(reinterpret_cast<const char*>(glGetString(GL_VENDOR)),
                                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

float GraphicsManager::getTexelOffset() { return g_texelOffset; }

// ---------------------------------------------------------------------------------------------
// Hooks for the layers below

Manager* graphicsManagerAccessor() { return GraphicsManager::getInstance(); }

// The interval test sits in renderFrameIfDue, so the loader may call this as often as it likes; a
// call that comes too early draws nothing and only moves the loading clock.
void renderGraphicsFrameIfDue() { GraphicsManager::getInstance()->renderFrameIfDue(); }
