/*
 * Keeps an ordered list of 2D actors and draws them through an orthographic camera that the layer
 * owns. The list operations keep each actor's back link in step with the list, and render walks it
 * in the direction the target needs, setting the blend state before each visible actor.
 * m_bScreenCamera records whether the camera is still the one clearLayer set; the shortcuts on the
 * window, skipping covered actors and drawing without blending, depend on it. addDrawState feeds
 * what a draw depends on into a stamp, or refuses when that cannot be told.
 */
#include "engine/graphics/layers/GxLayer2D.h"

#include <GL/glew.h>

#include "engine/core/object/Assert.h"
#include "engine/graphics/actors/GxActor2D.h"
#include "engine/graphics/camera/GxCamera3DData.h"
#include "engine/graphics/core/DrawStamp.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "engine/graphics/texture/GxRenderedTexture.h"
#include "platform/GLSurface.h"

namespace {
void alphaTest(bool on) {
  if (on) {
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.0f);
  } else {
    glDisable(GL_ALPHA_TEST);
  }
}

// The separate form may be missing from the driver, in which case its GLEW pointer is null. The
// last fallback applies the colour factors to alpha too and drops the alpha factors.
void blendSeparate(GLenum colourSource, GLenum colourDestination, GLenum alphaSource, GLenum alphaDestination) {
  if (glBlendFuncSeparate) {
    glBlendFuncSeparate(colourSource, colourDestination, alphaSource, alphaDestination);
  } else if (glBlendFuncSeparateEXT) {
    glBlendFuncSeparateEXT(colourSource, colourDestination, alphaSource, alphaDestination);
  } else {
    glBlendFunc(colourSource, colourDestination);
  }
}
}  // namespace

// The camera has to exist before the body runs, since clearLayer writes the orthographic view into
// it.
GxLayer2D::GxLayer2D() : m_pCamera(new GxCamera3DData()) {
  setScreenCount(1);
  clearLayer();
}

GxLayer2D::~GxLayer2D() {
  // Has to come before the delete: it still writes to the camera, and it clears the links of
  // actors that outlive the layer.
  clearLayer();
  delete m_pCamera;
}

void GxLayer2D::clearLayer() {
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) n->value->setLayer(nullptr);
  m_actors.clear();
  const float width = GraphicsManager::getVirtualWidth();
  const float height = GraphicsManager::getVirtualHeight();
  GxCamera3D camera = getCamera();
  camera.setOrthographic(0.0f, 0.0f, width, height, -1000.0f, 1000.0f);
  camera.setViewport(0.0f, 0.0f, width, height);
  // Must stay last, because getCamera above has just set the flag to false.
  m_bScreenCamera = true;
}

void GxLayer2D::reset() {
  clearLayer();
  GxLayer::reset();
}

bool GxLayer2D::addActor(GxActor2D* actor) {
  if (!actor) return false;
  if (m_actors.find(actor) != m_actors.end()) return true;
  m_actors.pushBack(actor);
  if (actor->getLayer() && actor->getLayer() != this)
    TAV_ASSERT_MSG(false, "The GxActor2D already belongs to another GxLayer2D");
  actor->setLayer(this);
  return true;
}

bool GxLayer2D::removeActor(GxActor2D* actor) {
  // An actor not listed here keeps its link, which may belong to another layer.
  if (!m_actors.remove(actor)) return false;
  actor->setLayer(nullptr);
  return true;
}

void GxLayer2D::insertActorBefore(GxActor2D* actor, GxActor2D* reference) {
  if (!actor) return;
  // Taking the actor out first keeps it from being listed twice. It also means that an actor given
  // as its own reference is no longer found and ends up on top.
  removeActor(actor);
  ActorList::Node* at = reference ? m_actors.find(reference) : m_actors.end();
  m_actors.insertBefore(actor, at);  // before the end sentinel: last
  actor->setLayer(this);
}

bool GxLayer2D::placeActorBefore(GxActor2D* actor, GxActor2D* reference) {
  insertActorBefore(actor, reference);
  // False just for a null actor; a missing reference still places the actor, on top.
  return actor && m_actors.find(actor) != m_actors.end();
}

void GxLayer2D::insertActorAfter(GxActor2D* actor, GxActor2D* reference) {
  if (!actor) return;
  // As in insertActorBefore, but an actor given as its own reference ends up at the bottom.
  removeActor(actor);
  ActorList::Node* at = reference ? m_actors.find(reference) : m_actors.end();
  m_actors.insert(actor, at);  // after the end sentinel: first
  actor->setLayer(this);
}

void GxLayer2D::deleteAllActors() {
  // A pass of its own, so that no actor still points at this layer while the next pass deletes
  // them. That pass frees the actors and leaves the nodes for clear.
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) n->value->setLayer(nullptr);
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) delete n->value;
  m_actors.clear();
}

void GxLayer2D::update(float dt) {
  // The next node is taken first: an actor's update may take itself out of the list.
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end();) {
    ActorList::Node* next = m_actors.next(n);
    if (!n->value->isFrozen()) n->value->update(dt);
    n = next;
  }
}

void GxLayer2D::applyBlendMode(uint8_t mode, bool renderTarget) {
  switch (mode) {
    case kBlendNormal:
      alphaTest(true);
      if (renderTarget) {
        // Fills in behind what is already there. Over a target alpha of 0 the source colour counts
        // fully; once an opaque pixel has brought alpha to 1, later sources get the factor 1 - 1 =
        // 0 and change nothing.
        blendSeparate(GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, GL_ONE, GL_ONE);
      } else {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      break;
    case kBlendAdditive:
      alphaTest(true);
      blendSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE);
      break;
    case kBlendMultiply:
      alphaTest(false);
      // Gives source times destination, so white leaves the picture alone and black blackens it.
      // Source alpha has no part in the colour, hence no alpha test.
      glBlendFunc(GL_DST_COLOR, GL_ZERO);
      break;
    case kBlendAddModulate:
      alphaTest(false);
      // Colours add up. In the alpha channel both factors stand for alpha values, so the result is
      // twice the product: 0.5 and 0.5 give 0.5.
      blendSeparate(GL_ONE, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR);
      break;
    case kBlendModulateMasked:
      alphaTest(true);
      // Gives destination * (source + 1 - alpha): a plain multiply at alpha 1, while lower alpha
      // lets more of the destination through.
      glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
      break;
    default:  // kBlendKeep and unknown modes: the state as it is
      break;
  }
}

void GxLayer2D::render() {
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  m_pCamera->apply(this);
  glMatrixMode(GL_MODELVIEW);
  // Every actor starts from this identity matrix; the push and pop around its render undo what it
  // changes.
  glLoadIdentity();

  const bool renderTarget = getRenderTarget(0) != nullptr;
  ActorList::Node* n = renderTarget ? m_actors.last() : m_actors.begin();
  // What an opaque actor covers on the window cannot be seen.
  if (!renderTarget) {
    if (ActorList::Node* cover = findCoveringActor(); cover != m_actors.end()) n = cover;
  }
  // The window's size where the screen camera's viewport is the whole window, so that the
  // logical screen is stretched over it (and its pixel centres are the window's), else 0.
  uint32_t surfaceWidth = 0, surfaceHeight = 0;
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  if (!renderTarget && m_bScreenCamera && graphics) {
    platformGetGLSurfaceSize(surfaceWidth, surfaceHeight);
    int32_t viewport[4];
    GxCamera3DData::windowViewport(m_pCamera->viewportX, m_pCamera->viewportY, m_pCamera->viewportWidth,
                                   m_pCamera->viewportHeight, getHeight(), surfaceWidth, surfaceHeight, viewport);
    if (viewport[0] != 0 || viewport[1] != 0 || viewport[2] != static_cast<int32_t>(surfaceWidth) ||
        viewport[3] != static_cast<int32_t>(surfaceHeight))
      surfaceWidth = surfaceHeight = 0;
  }
  // A 2048 pixel wide window over 1024 logical units gives 2. Both scales are 0 when the sizes
  // were left at or set back to 0 above.
  const float scaleX = static_cast<float>(surfaceWidth) / GraphicsManager::getVirtualWidth();
  const float scaleY = static_cast<float>(surfaceHeight) / GraphicsManager::getVirtualHeight();
  // There, an actor whose pixels all come out opaque is drawn without blending: the same
  // pixels, without reading those beneath; and a draw that only magnifies a picture samples its
  // first level alone (GraphicsManager::setSamplingMagnifiedUnmipmapped).
  const bool opaqueUnblended = surfaceWidth > 0 && surfaceHeight > 0 && graphics->isDrawingOpaqueUnblended();
  if (graphics) graphics->setScreenPixelScale(scaleX, scaleY);
  while (n != m_actors.end()) {
    // The neighbour is taken first: an actor's render may take itself out of the list.
    ActorList::Node* following = renderTarget ? m_actors.prev(n) : m_actors.next(n);
    GxActor2D* actor = n->value;
    if (actor->isVisible()) {
      glPushMatrix();
      const uint8_t mode = actor->getBlendMode();
      applyBlendMode(mode, renderTarget);
      // Limited to the normal mode, where a source alpha of 1 gives source * 1 + destination * 0,
      // the same as no blending. The actor is asked last, after the cheaper tests.
      const bool unblended = opaqueUnblended && mode == kBlendNormal &&
                             actor->paintsOpaquely(scaleX, scaleY, surfaceWidth, surfaceHeight);
      if (unblended) {
        glDisable(GL_BLEND);
        graphics->countUnblendedDraw();
      }
      actor->render();
      // applyBlendMode sets factors but does not enable blending, so without this the following
      // actors would be drawn unblended.
      if (unblended) glEnable(GL_BLEND);
      glPopMatrix();
    }
    n = following;
  }
  // The scale holds for this walk alone; zero keeps it from reaching draws made afterwards.
  if (graphics) graphics->setScreenPixelScale(0.0f, 0.0f);
}

GxLayer2D::ActorList::Node* GxLayer2D::findCoveringActor() {
  GraphicsManager* graphics = GraphicsManager::peekInstance();
  if (!graphics || !graphics->isSkippingCovered() || !m_bScreenCamera || getRenderTarget(0)) return m_actors.end();
  uint32_t surfaceWidth = 0, surfaceHeight = 0;
  platformGetGLSurfaceSize(surfaceWidth, surfaceHeight);
  if (surfaceWidth == 0 || surfaceHeight == 0) return m_actors.end();
  const float width = GraphicsManager::getVirtualWidth();
  const float height = GraphicsManager::getVirtualHeight();
  // Half a window pixel in logical units: the screen camera stretches the logical screen over
  // the whole window.
  const float insetX = 0.5f * width / static_cast<float>(surfaceWidth);
  const float insetY = 0.5f * height / static_cast<float>(surfaceHeight);
  // Searching from the top makes the first hit the topmost one, which lets render skip the most.
  for (ActorList::Node* n = m_actors.last(); n != m_actors.end(); n = m_actors.prev(n)) {
    if (n->value->coversOpaquely(width, height, insetX, insetY)) return n;
  }
  return m_actors.end();
}

bool GxLayer2D::coversWindow() { return findCoveringActor() != m_actors.end(); }

bool GxLayer2D::addDrawState(DrawStamp& stamp) {
  const bool renderTarget = getRenderTarget(0) != nullptr;
  // The target flag goes in first, as it also selects the projection matrix below.
  stamp.add(renderTarget);
  TavMatrix3D matrix;
  m_pCamera->getProjectionMatrix(matrix, renderTarget);
  stamp.addBytes(matrix.data(), 16 * sizeof(float));
  m_pCamera->getViewMatrix(matrix);
  stamp.addBytes(matrix.data(), 16 * sizeof(float));
  const int32_t viewport[4] = {m_pCamera->viewportX, m_pCamera->viewportY,
                               static_cast<int32_t>(m_pCamera->viewportWidth),
                               static_cast<int32_t>(m_pCamera->viewportHeight)};
  stamp.addBytes(viewport, sizeof(viewport));
  stamp.add(getWidth());
  stamp.add(getHeight());
  stamp.add(m_actors.count());
  for (ActorList::Node* n = m_actors.begin(); n != m_actors.end(); n = m_actors.next(n)) {
    GxActor2D* actor = n->value;
    stamp.add(actor);
    // A hidden actor adds its address and nothing more, so it cannot make the layer refuse.
    if (!actor->isVisible()) continue;
    const uint8_t mode = actor->getBlendMode();
    // These modes draw with whatever state came before, which the stamp does not hold. On false
    // the stamp is already partly filled.
    if (mode == kBlendKeep || mode > kBlendModulateMasked) return false;
    if (!actor->addDrawState(stamp)) return false;
  }
  return true;
}

void GxLayer2D::beginRenderTarget(GraphicsManager* graphics) {
  (void)graphics;
  const GxRenderedTexture* target = getRenderTarget(0);
  if (!target) return;
  const float width = static_cast<float>(target->getWidth());
  const float height = static_cast<float>(target->getHeight());
  // getCamera clears m_bScreenCamera, so the window shortcuts stay off after this until clearLayer
  // runs, even once the target is gone. One camera unit is one target pixel: a 256 x 128 target
  // gets a 256 x 128 view.
  GxCamera3D camera = getCamera();
  camera.setOrthographic(0.0f, 0.0f, width, height, -1000.0f, 1000.0f);
  camera.setViewport(0.0f, 0.0f, width, height);
}
