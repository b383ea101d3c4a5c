#pragma once
// A UI actor that shows a particle effect: it owns a GxActor2DEffect, is its parent and hands it
// its scale, position (UI position + Gx position), colour and rotation every frame.
//
// Set-up: the particle system is set up from the 128-byte emitter parameter block of the
// "resource" data resource, the texture of the "texture" image resource cut into a grid of
// "rows" cells across and "cols" cells down (so each cell is texture width / rows wide and
// texture height / cols high), played at "fps" cells a second. It runs each time the actor joins
// a layer (and after loadFromResource) when all four are given; both counts must be at least 1,
// else the set-up is logged and skipped. Without a set-up the effect draws nothing and its hit
// test is always false.
//
// Hit test: the area the live particles cover (the effect actor's own bounds test); border,
// visibility and pick mode play no part.
//
// Attributes: "resource", "texture", "rows", "cols", "fps", the rest UIActor's. Command: "restart".
// Writer: the UIActor attributes, then "resource" and "texture" when set and "rows", "cols" and
// "fps" when above 0.
#include <cstdint>

#include "engine/ui/UIActor.h"

class GxActor2DEffect;
class GxImageResource;
class TavResource;

class UIActorEffect : public UIActor {
public:
  TAV_CLASS_NAME(UIActorEffect)

  UIActorEffect();
  ~UIActorEffect() override;
  UIActorEffect(const UIActorEffect&) = delete;
  UIActorEffect& operator=(const UIActorEffect&) = delete;

  void reset() override;
  void update(float dt) override;
  void setVisible(bool visible) override;
  int32_t getUIActorType() const override { return kTypeEffect; }
  void acquireResources() override {}
  void releaseResources() override {}
  GxActor2D* getGxActor2D() override;
  void insertIntoLayer(UILayer* layer, UIActor* before) override;
  void setLayer(UILayer* layer) override;
  bool isPointInside(const TavVector2D& point) override;
  bool isPointInside(float x, float y) override;
  bool removeFromLayer() override;

  // UIObject
  void writeXml(Serializer& serializer) override;
  bool setAttribute(UIAttribute* attribute) override;
  void handleUICommand(UICommand* command) override;
  void writeAttributes(Serializer& serializer) override;

  GxActor2DEffect* getEffect() const { return m_pEffect; }
  // Places the effect at the actor's current transform and colour, then restarts the emitter's
  // clock; nothing happens to an effect that was never set up.
  void restart();
  // Stores both counts; an effect already set up gets rows x cols cells.
  void setCellGrid(int32_t rows, int32_t cols);
  // Applies every attribute of the first "GxActor2DEffect" element of the XML resource, in
  // document order, then sets the effect up when it can. False (logged) without the resource
  // or the element.
  bool loadFromResource(const TavWString& resourceId);

  const TavWString& getParamResourceId() const { return m_paramResourceId; }
  const TavWString& getTextureId() const { return m_textureId; }
  GxImageResource* getTexture() const { return m_pTexture; }
  int32_t getRows() const { return m_iRows; }
  int32_t getCols() const { return m_iCols; }
  int32_t getFps() const { return m_iFps; }

private:
  // Sets the particle system up when the block, the texture and a grid of at least one cell
  // each way are given; whether it was set up.
  bool setupParticles();
  // Hands the actor's scale, position, colour and rotation to the effect actor.
  void applyTransform();

  GxActor2DEffect* m_pEffect;
  TavResource* m_pParamResource;  // not owned
  TavWString m_paramResourceId;
  GxImageResource* m_pTexture;  // not owned
  TavWString m_textureId;
  int32_t m_iRows;  // cells across
  int32_t m_iCols;  // cells down
  int32_t m_iFps;
};
