/*
 * Pairs a texture with a framebuffer object so that a layer can draw into the texture.
 * createStorage makes the names, first from the constructor and again from recreate. beginRender
 * and endRender bracket each pass and must come in pairs, because the framebuffer to go back to is
 * held in a member between them. All targets share one choice of entry points and one list,
 * through which recreateAll reaches them.
 */
#include "engine/graphics/texture/GxRenderedTexture.h"

#include <GL/glew.h>

#include <cstring>

#include "engine/core/containers/List.h"
#include "engine/graphics/core/GraphicsManager.h"
#include "platform/GLSurface.h"

namespace {
// The framebuffer entry points of this run, chosen with the first render target.
struct FramebufferApi {
  bool chosen;
  bool useExt;
};
FramebufferApi g_api{false, false};

void chooseFramebufferApi() {
  if (g_api.chosen) return;
  g_api.chosen = true;
  // glGetString can return null, for instance without a current context; the core entry points are
  // then chosen, and the choice stays for the run.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  g_api.useExt = extensions && std::strstr(extensions, "EXT_framebuffer_object") != nullptr;
}

bool haveFramebuffers() {
  // GLEW's entry points are function pointers, null where the driver lacks them, so they are
  // tested before createStorage calls any.
  return g_api.useExt ? (glGenFramebuffersEXT && glBindFramebufferEXT && glFramebufferTexture2DEXT)
                      : (glGenFramebuffers && glBindFramebuffer && glFramebufferTexture2D);
}

// Every render target that exists, for recreateAll.
TavList<GxRenderedTexture*>& liveTargets() {
  // Never deleted, so a target destroyed during static destruction can still take itself off the
  // list.
  static TavList<GxRenderedTexture*>* targets = new TavList<GxRenderedTexture*>();  // to the end of the process
  return *targets;
}

void bindFramebuffer(GLuint name) {
  if (g_api.useExt) glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
  else glBindFramebuffer(GL_FRAMEBUFFER, name);
}
}  // namespace

GxRenderedTexture::GxRenderedTexture(uint32_t width, uint32_t height)
    : GxTexture(width, height, false, false), m_uFramebufferName(0), m_iSavedFramebuffer(0) {
  createStorage();
  liveTargets().pushBack(this);
}

void GxRenderedTexture::recreateAll() {
  TavList<GxRenderedTexture*>& targets = liveTargets();
  for (auto* node = targets.begin(); node != targets.end(); node = targets.next(node)) node->value->recreate();
}

void GxRenderedTexture::recreate() {
  // Both names are zeroed first: createStorage keeps a nonzero texture name, and a framebuffer
  // name left over would pass for a usable one if no new one is made.
  m_uFramebufferName = 0;
  m_uTextureName = 0;
  createStorage();
}

void GxRenderedTexture::createStorage() {
  chooseFramebufferApi();
  if (haveFramebuffers()) {
    GLuint name = 0;
    if (g_api.useExt) glGenFramebuffersEXT(1, &name);
    else glGenFramebuffers(1, &name);
    m_uFramebufferName = name;
  }
  if (glActiveTexture) glActiveTexture(GL_TEXTURE0);
  m_uTarget = GL_TEXTURE_2D;  // a render target is two-dimensional whatever its height
  // The base constructor may already have made a name on the main thread, which is then reused;
  // after recreate it is 0 and a new one is generated.
  if (!m_uTextureName) {
    GLuint name = 0;
    glGenTextures(1, &name);
    m_uTextureName = name;
  }
  glBindTexture(GL_TEXTURE_2D, m_uTextureName);
  // The null pointer allocates storage without filling it, so the content is undefined until
  // something is drawn or cleared.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(m_uPaddedWidth), static_cast<GLsizei>(m_uPaddedHeight),
               0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Only level 0 exists, so the minifying filter must be one that needs no mipmaps; OpenGL's
  // default would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  markContentChanged();
}

GxRenderedTexture::~GxRenderedTexture() {
  // Must happen before the object goes, or recreateAll would call into a destroyed target. The
  // texture name is left to the base destructor.
  liveTargets().remove(this);
  if (m_uFramebufferName) {
    GLuint name = m_uFramebufferName;
    if (g_api.useExt) glDeleteFramebuffersEXT(1, &name);
    else glDeleteFramebuffers(1, &name);
  }
}

void GxRenderedTexture::beginRender() {
  GLint saved = 0;
  glGetIntegerv(g_api.useExt ? GL_FRAMEBUFFER_BINDING_EXT : GL_FRAMEBUFFER_BINDING, &saved);
  m_iSavedFramebuffer = saved;
  if (m_uFramebufferName) {
    bindFramebuffer(m_uFramebufferName);
    // createStorage does not attach the texture, so each pass does it here, with the name current
    // at that moment.
    if (g_api.useExt)
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_uTextureName, 0);
    else
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uTextureName, 0);
  }
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  // A 300 x 200 picture in 512 x 256 storage is drawn into the 300 x 200 corner at the origin.
  // glClear is not limited by the viewport, so the padding is cleared as well.
  glViewport(0, 0, static_cast<GLsizei>(m_uWidth), static_cast<GLsizei>(m_uHeight));
  // Without a framebuffer the layer draws into the window, whose picture is not wiped.
  if (m_uFramebufferName) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GxRenderedTexture::endRender() {
  markContentChanged();
  // Where the driver needs it, the target's drawing is finished before the next pass starts
  // (GLDriverQuirks::finishEachTargetPass).
  const GraphicsManager* graphics = GraphicsManager::peekInstance();
  if (graphics && graphics->getDriverQuirks().finishEachTargetPass) glFinish();
  // Without a framebuffer beginRender bound nothing, so there is nothing to restore.
  if (m_uFramebufferName) bindFramebuffer(static_cast<GLuint>(m_iSavedFramebuffer));
  uint32_t width = 0, height = 0;
  platformGetGLSurfaceSize(width, height);
  glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
  // Runs after the rebind, so it affects the restored framebuffer and not this target; colour is
  // left out to keep what was already drawn there.
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}
