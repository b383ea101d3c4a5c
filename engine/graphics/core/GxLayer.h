#pragma once
#include <cstdint>

#include "engine/core/containers/Array.h"
#include "engine/core/object/TavObject.h"

class DrawStamp;
class GraphicsManager;
class GxRenderedTexture;

// One viewport entry of a layer.
struct GxScreen {
  uint16_t cameraIndex = 0;  // the camera the screen shows
  uint32_t value = 0;        // kept; nothing reads it
  bool locked = false;       // a locked entry keeps its camera index

  uint16_t getCameraIndex() const { return cameraIndex; }
  void setCameraIndex(uint16_t index) {
    if (!locked) cameraIndex = index;
  }
};

// One plane of the screen. The GraphicsManager updates and renders its active layers once a
// frame in list order (the first is the bottom) and calls the hooks below as layers join and
// leave its lists. A layer has as many screens as render-target slots (one of each when made);
// render target 0, when set, takes the layer's rendering instead of the window. The layer does
// not own its render targets. Destroying a layer takes it out of the GraphicsManager's lists.
//
// Layer types: 0 plain, 1 3D, 4 UI and pane-layout layers, 5 the 2D layer.
class GxLayer : public TavObject {
public:
  TAV_CLASS_NAME(GxLayer)

  enum Type : int32_t { kTypePlain = 0, kType3D = 1, kTypeUI = 4, kType2D = 5 };

  GxLayer();
  ~GxLayer() override;
  GxLayer(const GxLayer&) = delete;
  GxLayer& operator=(const GxLayer&) = delete;

  virtual int32_t getType() const { return kTypePlain; }
  virtual void reset() {}
  virtual void update(float dt) { (void)dt; }
  virtual void render() {}
  virtual void onAdd(GraphicsManager*) {}
  virtual void onAdded(GraphicsManager*) {}
  virtual void onRemove(GraphicsManager*) {}
  virtual void onRemoved(GraphicsManager*) {}
  virtual void onSuspend(GraphicsManager*) {}
  virtual void onSuspended(GraphicsManager*) {}
  virtual void onResume(GraphicsManager*) {}
  virtual void onResumed(GraphicsManager*) {}
  virtual void beginRenderTarget(GraphicsManager*) {}
  virtual void endRenderTarget(GraphicsManager*) {}
  // The size of render target 0, else the logical screen's (1024 by 768).
  virtual uint32_t getHeight() const;
  virtual uint32_t getWidth() const;
  virtual bool hasRenderTarget() const;
  // Whether the next render paints every pixel of the window with fully opaque colours, so
  // that the layers below it cannot be seen (the manager then does not draw them). Only an
  // answer that is sure says true; the base says false.
  virtual bool coversWindow() { return false; }
  // Adds to the stamp everything the next render into render target 0 draws from (called
  // after beginRenderTarget), so that an equal stamp draws the same pixels; false when the
  // layer cannot tell. The base cannot.
  virtual bool addDrawState(DrawStamp& stamp) {
    (void)stamp;
    return false;
  }

  // Whether render target 0 still holds what this layer would draw with the given stamp: the
  // layer's last draw into that target had the same stamp, and nothing has drawn into the
  // target or replaced its storage since.
  bool targetHolds(uint64_t stamp) const;
  // Notes a draw into render target 0 that has just ended (known: the stamp is valid).
  void noteTargetDrawn(bool known, uint64_t stamp);

  // Both the screen and the render-target arrays get n entries (new ones empty).
  void setScreenCount(uint32_t n);
  uint32_t getScreenCount() const { return m_screens.size(); }
  GxScreen& getScreen(uint32_t index) { return m_screens[index]; }
  void setRenderTarget(uint32_t index, GxRenderedTexture* target) { m_renderTargets[index] = target; }
  // The render target of the slot, or null (also for a slot that does not exist).
  GxRenderedTexture* getRenderTarget(uint32_t index) const {
    return index < m_renderTargets.size() ? m_renderTargets[index] : nullptr;
  }

private:
  TavArray<GxScreen> m_screens;
  TavArray<GxRenderedTexture*> m_renderTargets;
  // The last draw into render target 0: the target's content serial right after it (0: none
  // known) and the layer's stamp then.
  uint64_t m_uDrawnTargetSerial = 0;
  uint64_t m_uDrawnStamp = 0;
};
