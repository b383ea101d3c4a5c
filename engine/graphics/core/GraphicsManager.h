#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/core/containers/Map.h"
#include "engine/core/math/Colour.h"
#include "engine/core/math/Matrix2D.h"
#include "engine/core/math/Matrix3D.h"
#include "engine/core/text/TavWString.h"
#include "engine/graphics/core/GLDriverQuirks.h"
#include "engine/kernel/EventManager.h"

class GxActor2DMesh;
class GxColourBuffer;
class GxLayer;
class GxMesh;
class GxRenderedTexture;
class GxTexture;
class Shader;
class TavResource;

// The render manager: owns the ordered layer lists, draws one frame each time the kernel updates
// it (the kernel keeps it last in the update list, so it draws after every other manager), can
// draw extra frames while resources load, and keeps the clear values, a fade timer, the hit-mask
// flag of image loading and the image names. It also holds the OpenGL state the drawing
// operations cache (bound texture, enabled client arrays, current shader) and draws textured
// quads in immediate mode.
//
// A frame (renderFrame):
//   nothing while rendering is off or an assertion screen shows; a normal frame with skip
//   frames pending only counts one down; then the swap presents the previous frame, every client
//   array is disabled, depth and stencil are cleared (the colour buffer never is: what no layer
//   covers keeps earlier frames' colours), every layer of the list (the loading list in loading
//   mode) is updated, then each is rendered in list order with a fresh depth buffer through its
//   render target, except the layers under the topmost one that covers the window with opaque
//   pixels (GxLayer::coversWindow): they cannot be seen and are not drawn (they are still
//   updated), and the draws into a render target that still holds what they would draw (the
//   layer's draw state is the same as at its last draw there, and nothing else drew into it);
//   last the fade timer runs down and the frame's end time is kept.
//
// Main thread only; nothing here takes a lock.
class GraphicsManager : public Manager, public UpdatedSingleton<GraphicsManager> {
public:
  TAV_CLASS_NAME(GraphicsManager)

  using UpdatedSingleton<GraphicsManager>::getInstance;
  using UpdatedSingleton<GraphicsManager>::peekInstance;
  using UpdatedSingleton<GraphicsManager>::destroyInstance;

  // Fade modes: idle, running then idle, running then held, held.
  enum FadeMode : int32_t { kFadeIdle = 0, kFadeRunToIdle = 1, kFadeRunToHeld = 2, kFadeHeld = 3 };

  // Client-state mask bits (setClientStates): vertex, normal, colour and index arrays, then the
  // texture-coordinate arrays of units 0 to 8.
  enum ClientState : uint32_t {
    kClientVertex = 1u << 0,
    kClientNormal = 1u << 1,
    kClientColour = 1u << 2,
    kClientIndex = 1u << 3,
    kClientTexCoord0 = 1u << 4,
  };
  static constexpr uint32_t kClientStateBits = 13;
  static constexpr uint32_t kTextureUnits = 16;

  // Colour-blend modes of drawTexturedQuad: how the quad's colour meets its texture.
  enum ColourBlend : uint8_t { kBlendModulate = 0, kBlendAdd = 1, kBlendSubtract = 2 };

  GraphicsManager();
  ~GraphicsManager() override;

  // Once the OpenGL context exists: the extension library (GLEW), and the driver's workarounds
  // read from its renderer's name. A GLEW failure is logged and the program goes on.
  virtual void initGraphics();
  // The workarounds the current context's driver needs (none before initGraphics).
  const GLDriverQuirks& getDriverQuirks() const { return m_driverQuirks; }
  // Tests draw both ways on one driver; the next initGraphics or new context reads them again.
  void setDriverQuirksForTest(const GLDriverQuirks& quirks) { m_driverQuirks = quirks; }

  // The kernel's frame: a normal frame unless loading mode is on.
  void update(uint32_t dt) override;

  // Layer lists. Null layers are ignored; the hooks receive this manager.
  void addLayer(GxLayer* layer);
  void removeLayer(GxLayer* layer);
  void suspendLayer(GxLayer* layer);
  void resumeLayer(GxLayer* layer);
  void moveLayerToTop(GxLayer* layer);
  void moveLayerBelow(GxLayer* layer, GxLayer* reference);
  void moveLayerToBottom(GxLayer* layer);
  void removeAllLayers();
  void addLoadingLayer(GxLayer* layer);
  void clearLoadingLayers();
  const TavList<GxLayer*>& getActiveLayers() const { return m_activeLayers; }
  const TavList<GxLayer*>& getSuspendedLayers() const { return m_suspendedLayers; }
  const TavList<GxLayer*>& getLoadingLayers() const { return m_loadingLayers; }
  void setLoading(bool loading) { m_bLoading = loading; }
  bool isLoading() const { return m_bLoading; }

  // Frames.
  void renderFrame(uint32_t milliseconds, bool loadingMode);
  // A frame (of the loading list while loading) only when more than 66 ms have passed since
  // the last one; the resource manager calls it between the files of a package.
  void renderFrameIfDue();
  // While loading: a frame of the loading list with the time since the last loading frame.
  void renderLoadingFrame();
  void setSkipFrames(int32_t frames) { m_iSkipFrames = frames; }
  int32_t getSkipFrames() const { return m_iSkipFrames; }
  void setRenderingEnabled(bool enabled) { m_bRenderingEnabled = enabled; }
  bool isRenderingEnabled() const { return m_bRenderingEnabled; }
  void set3DOnly(bool only) { m_i3DOnly = only ? 1 : 0; }
  bool is3DOnly() const { return m_i3DOnly != 0; }
  uint32_t getLastFrameTime() const { return m_uLastFrameTime; }
  // Whether frames leave out what an opaque layer or actor covers (on unless turned off; the
  // picture is the same either way).
  void setSkippingCovered(bool skip) { m_bSkipCovered = skip; }
  bool isSkippingCovered() const { return m_bSkipCovered; }
  // Whether frames draw an actor that paints only opaque pixels on the window without blending
  // (GxActor2D::paintsOpaquely; on unless turned off, and the picture is the same either way).
  void setDrawingOpaqueUnblended(bool unblended) { m_bOpaqueUnblended = unblended; }
  bool isDrawingOpaqueUnblended() const { return m_bOpaqueUnblended; }
  // The draws the last frame made without blending for that (counted by the layers).
  uint32_t getUnblendedDraws() const { return m_uUnblendedDraws; }
  void countUnblendedDraw() { ++m_uUnblendedDraws; }
  // Whether a draw that only magnifies a mipmapped texture samples it with GL_LINEAR rather than
  // its mipmap filter: an upright quad on a layer whose camera stretches the logical screen over
  // the whole window (setScreenPixelScale), each texel spanning a window pixel or more on both
  // axes. OpenGL samples the first level with the magnification filter there either way, so the
  // picture is the same, and a software renderer no longer chooses a level at every pixel
  // (llvmpipe on a 1024 by 768 window: the main menu's frame 34 ms of processor time against
  // 46). On unless turned off.
  void setSamplingMagnifiedUnmipmapped(bool on) { m_bMagnifiedUnmipmapped = on; }
  bool isSamplingMagnifiedUnmipmapped() const { return m_bMagnifiedUnmipmapped; }
  // The draws the last frame made that way.
  uint32_t getUnmipmappedDraws() const { return m_uUnmipmappedDraws; }
  // The window pixels one logical unit spans on each axis in the layer being drawn, set by a
  // layer whose camera stretches the logical screen over the whole window; 0 where that is not
  // known (every other layer, and between layers).
  void setScreenPixelScale(float x, float y) {
    m_fScreenPixelScaleX = x;
    m_fScreenPixelScaleY = y;
  }
  // Whether frames leave out a layer's draw into its render target when the target still holds
  // what the draw would make (GxLayer::addDrawState, GxLayer::targetHolds); on unless turned
  // off, and the picture is the same either way.
  void setSkippingUnchangedTargets(bool skip) { m_bSkipUnchangedTargets = skip; }
  bool isSkippingUnchangedTargets() const { return m_bSkipUnchangedTargets; }
  // A check of that skipping, for the tests: each draw that would be left out is made all the
  // same, the target read back before and after it, and the hook told whether the picture
  // stayed the same. Null turns the check off.
  using UnchangedTargetCheck = void (*)(GxLayer* layer, bool samePicture);
  void setUnchangedTargetCheck(UnchangedTargetCheck check) { m_pfnTargetCheck = check; }
  static constexpr uint32_t kLoadingFrameInterval = 66;  // ms a loading frame waits for

  // Clear values.
  void setClearColor(const TavColour& colour) { m_clearColour = colour; }
  const TavColour& getClearColor() const { return m_clearColour; }
  void setClearDepth(uint32_t depth) { m_uClearDepth = depth; }
  uint32_t getClearDepth() const { return m_uClearDepth; }

  // Fade timer (the manager draws nothing for a fade).
  void startFade(int32_t mode, int32_t milliseconds);
  void clearFade() { m_iFadeMode = kFadeIdle; }
  int32_t getFadeMode() const { return m_iFadeMode; }
  bool isFadeDone() const { return m_iFadeMode == kFadeIdle || m_iFadeMode == kFadeHeld; }

  // Screen sizes: the logical screen, and the desktop the shell reports.
  static uint16_t getVirtualWidth() { return 1024; }
  static uint16_t getVirtualHeight() { return 768; }
  void setDesktopWidth(uint32_t width) { m_uDesktopWidth = width; }
  void setDesktopHeight(uint32_t height) { m_uDesktopHeight = height; }
  uint32_t getDesktopWidth() const { return m_uDesktopWidth; }
  uint32_t getDesktopHeight() const { return m_uDesktopHeight; }
  float getDisplayScale() const;
  float getPixelAspect() const { return 1.0f; }

  // Home menu: state 2 means open, which nothing on this platform stores.
  void setHomeMenuState(bool open) { m_iHomeMenuState = open ? 1 : 0; }
  bool isHomeMenuOpen() const { return m_iHomeMenuState == 2; }

  // While on, image loads build one-bit hit masks and drop their pixels.
  void setHitMaskEnabled(bool enabled) { m_bHitMaskEnabled = enabled; }
  bool isHitMaskEnabled() const { return m_bHitMaskEnabled; }

  // Image names: the upper-case base name of a resource path (after the last "/" or "\",
  // before the last ".") maps to the path; the first path of a name is kept.
  void registerTextureName(const TavWString& resourcePath);
  // The texture of the image registered under name (exactly as given: upper case), or null.
  GxTexture* findTexture(const char* name) const;
  // The path registered under name, or null.
  const TavWString* findTexturePath(const char* name) const;
  // How findTexture reaches an image resource's texture: installed by the image resources.
  using ResourceTextureAccessor = GxTexture* (*)(TavResource* resource);
  static void setResourceTextureAccessor(ResourceTextureAccessor accessor);

  // The assertion halt's screen: clear colour and depth to opaque blue and 1, clear, present.
  void showErrorScreen(const char* message, const char* detail, const char* file, int32_t line);

  // Cached OpenGL state and immediate-mode drawing.
  // Binds the texture (enabling its target) for the next draw; the old target is disabled only
  // when the kind of target changes. Null unbinds.
  void bindTexture(GxColourBuffer* texture);
  GxColourBuffer* getBoundTexture() const { return m_pBoundTexture; }
  // Forgets the bound texture, so the next bindTexture binds afresh.
  void forgetBoundTexture() { m_pBoundTexture = nullptr; }
  // Enables and disables the client arrays whose mask bits changed.
  void setClientStates(uint32_t mask);
  void resetClientStates() { setClientStates(0); }
  uint32_t getClientStates() const { return m_uClientStates; }
  // After the OpenGL context was recreated: the cached state describes the old context, so it
  // is forgotten (no texture bound, no client array enabled, no shader current).
  void forgetGLState();
  void setShader(Shader* shader);
  void restoreShader();
  Shader* getShader() const { return m_pShader; }
  // A textured quad. Source -1 sizes run to the texture's edge; negative destination sizes take
  // the source sizes. The corners are transformed by the matrix, then moved by the destination
  // position. Colour blend 0 modulates by the colour; 1 adds and 2 subtracts it (alpha too).
  void drawTexturedQuad(GxColourBuffer* texture, int16_t sourceX, int16_t sourceY, int16_t sourceWidth,
                        int16_t sourceHeight, int16_t destX, int16_t destY, int16_t destWidth, int16_t destHeight,
                        const TavMatrix2D& transform, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                        uint8_t colourBlend);
  // A mesh with client arrays: the matrix becomes the model-view matrix, the mesh's position,
  // normal, texture-coordinate (unit 0) and colour attributes become the arrays, and each index
  // set's triangles are drawn under its shader. The colour is the draw colour while the mesh is
  // drawn: the materials modulate their base colour by it. While a material puts textures on
  // units, each unit reads the coordinates of the attribute the material names for it.
  void drawMesh(const GxMesh* mesh, const TavMatrix2D& transform, const TavColour& colour);
  // The 3D form of drawMesh, for a mesh actor: positions and normals come from the actor's
  // deformed buffers when it has them, else from its mesh; the model-view matrix is the view
  // matrix times the model matrix, kept as the model-view matrix; the draw colour is the actor's.
  // Texture coordinates are bound per index set from the texture-unit map that the set's
  // material fills: each unit whose attribute changed since the last set reads that attribute,
  // and every unit with an attribute has its coordinate array on.
  void drawSkinnedMesh(const GxActor2DMesh* actor);
  // Whether the driver's extension string holds the name as a whole word (a name that merely
  // begins with an extension's name is not that extension).
  bool hasGLExtension(const char* name) const;
  // Driver quirks: the texel offset of the one-dimensional quad branch, by vendor and renderer.
  void applyGLQuirks();
  static float getTexelOffset();
  // The texel offset the quirks table gives a driver.
  static float texelOffsetFor(const char* vendor, const char* renderer);

  // Draw state of the 3D path: the camera, view, model and model-view matrices, the current
  // draw colour, the mesh being drawn and its texture units (the texture-coordinate attribute
  // of each unit, -1 for none).
  TavMatrix3D& getCameraMatrix() { return m_matrices[0]; }
  TavMatrix3D& getViewMatrix() { return m_matrices[1]; }
  TavMatrix3D& getModelMatrix() { return m_matrices[2]; }
  TavMatrix3D& getModelViewMatrix() { return m_matrices[3]; }
  void setDrawColour(const TavColour& colour) { m_drawColour = colour; }
  const TavColour& getDrawColour() const { return m_drawColour; }
  void setCurrentMesh(const GxMesh* mesh) { m_pCurrentMesh = mesh; }
  const GxMesh* getCurrentMesh() const { return m_pCurrentMesh; }
  void setTextureUnitCount(int32_t count) { m_iTextureUnitCount = count; }
  int32_t getTextureUnitCount() const { return m_iTextureUnitCount; }
  void setTextureUnitAttribute(uint32_t unit, int8_t attribute) {
    if (unit < kTextureUnits) m_textureUnitMap[unit] = attribute;
  }
  int8_t getTextureUnitAttribute(uint32_t unit) const { return unit < kTextureUnits ? m_textureUnitMap[unit] : -1; }

private:
  // Whether a quad of the source's size in texels, drawn at width by height logical units through
  // the matrix on the current layer, spans at least a window pixel with each texel on both axes.
  bool onlyMagnifies(int32_t sourceWidth, int32_t sourceHeight, float width, float height,
                     const TavMatrix2D& transform) const;

  // The current context's driver's workarounds, from its renderer's name.
  void readDriverQuirks();
  // The layers of the list, each still listed when its turn comes (a layer's update may take
  // another out of the list, or delete it).
  void updateAndRenderLayers(TavList<GxLayer*>& list, float dt, bool loadingMode);
  // One layer's draw into its render target 0, left out when the target still holds it.
  void renderIntoTarget(GxLayer* layer, GxRenderedTexture* target);

  int32_t m_i3DOnly;
  int32_t m_iHomeMenuState;
  TavMatrix3D m_matrices[4];
  int8_t m_textureUnitMap[kTextureUnits];
  int32_t m_iTextureUnitCount;
  TavMap<TavWString, TavWString> m_textureNames;
  TavMap<TavWString, TavWString> m_textureKeys;  // name -> normalised resource key
  TavList<GxLayer*> m_activeLayers;
  TavList<GxLayer*> m_suspendedLayers;
  TavList<GxLayer*> m_loadingLayers;
  TavColour m_clearColour;
  uint32_t m_uClearDepth;
  uint32_t m_uClientStates;
  bool m_bRenderingEnabled;
  int32_t m_iSkipFrames;
  bool m_bLoading;
  bool m_bHitMaskEnabled;
  uint32_t m_uStartTime;
  uint32_t m_uLoadingClock;
  uint32_t m_uLastFrameTime;
  int32_t m_iFadeMode;
  int32_t m_iFadeDuration;
  int32_t m_iFadeRemaining;
  uint32_t m_uDesktopWidth;
  uint32_t m_uDesktopHeight;
  GxColourBuffer* m_pBoundTexture;
  Shader* m_pShader;
  TavColour m_drawColour;
  const GxMesh* m_pCurrentMesh;
  bool m_bGraphicsInitialised;  // initGraphics has run
  GLDriverQuirks m_driverQuirks;  // the current context's driver's workarounds
  bool m_bSkipCovered = true;   // frames leave out covered layers and actors
  bool m_bOpaqueUnblended = true;  // frames draw opaque actors without blending
  uint32_t m_uUnblendedDraws = 0;  // such draws in the last frame
  bool m_bMagnifiedUnmipmapped = true;  // magnifying draws sample mipmapped textures with GL_LINEAR
  uint32_t m_uUnmipmappedDraws = 0;     // such draws in the last frame
  float m_fScreenPixelScaleX = 0.0f;    // window pixels a logical unit spans, 0: not known
  float m_fScreenPixelScaleY = 0.0f;
  bool m_bPresentedAllDrawn = false;                // nothing drawn since the last present
  bool m_bSkipUnchangedTargets = true;              // frames leave out draws a target holds
  UnchangedTargetCheck m_pfnTargetCheck = nullptr;  // the tests' check of that, or null
};

// The kernel's accessor for the graphics manager (creates it when needed); the shell installs it
// with setGraphicsManagerAccessor.
Manager* graphicsManagerAccessor();
// The resource manager's loading-frame hook: GraphicsManager::renderFrameIfDue.
void renderGraphicsFrameIfDue();
