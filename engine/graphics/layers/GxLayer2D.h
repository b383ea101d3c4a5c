#pragma once
#include <cstdint>

#include "engine/core/containers/List.h"
#include "engine/graphics/camera/GxCamera3D.h"
#include "engine/graphics/core/GxLayer.h"

class GxActor2D;
class GxCamera3DData;

// The 2D layer every game screen draws into: a list of 2D actors in draw order (the first is
// drawn first, at the bottom) and its own orthographic camera over the logical 1024 by 768
// screen, y down. The layer does not own its actors; each actor knows the one layer it belongs
// to (GxActor2D::getLayer) and the operations below keep that link.
//
// A frame: update steps every actor that is not frozen, in list order; render draws every
// visible actor with the blend state of its blend mode, first to last on the window, last to
// first into a render target (which starts transparent), where mode 0 composites front to back
// so what is listed later still ends up on top.
//
// Blend modes (alpha test "> 0" discards fully transparent texels):
//   0 normal     > 0   SRC_ALPHA, ONE_MINUS_SRC_ALPHA
//                      into a render target: colour ONE_MINUS_DST_ALPHA, DST_ALPHA; alpha ONE, ONE
//   1 additive   > 0   colour SRC_ALPHA, ONE; alpha ONE, ONE
//   2 keep       the state the previous actor (or layer) left
//   3 multiply   off   DST_COLOR, ZERO
//   4            off   colour ONE, ONE; alpha DST_COLOR, SRC_COLOR
//   5            > 0   DST_COLOR, ONE_MINUS_SRC_ALPHA
//   above 5      as 2
//
// On the window with its screen camera, the walk starts at the topmost actor that covers the
// whole screen with opaque pixels (GxActor2D::coversOpaquely): what lies under it is not drawn,
// and such a layer covers the window for the GraphicsManager. The manager's switch for skipping
// covered drawing turns both off. On the window with its screen camera, an actor in the normal
// mode whose every pixel comes out opaque (GxActor2D::paintsOpaquely) is drawn with blending
// off, which gives the same pixels; the manager's switch for that turns it off.
class GxLayer2D : public GxLayer {
public:
  TAV_CLASS_NAME(GxLayer2D)

  enum BlendMode : uint8_t {
    kBlendNormal = 0,
    kBlendAdditive = 1,
    kBlendKeep = 2,
    kBlendMultiply = 3,
    kBlendAddModulate = 4,
    kBlendModulateMasked = 5,
  };

  using ActorList = TavList<GxActor2D*>;

  GxLayer2D();
  // Detaches the actors (they are not deleted).
  ~GxLayer2D() override;

  int32_t getType() const override { return kType2D; }
  // clearLayer, then the layer reset.
  void reset() override;
  void update(float dt) override;
  void render() override;
  // Into render target 0: the camera takes the target's size (until clearLayer or reset).
  void beginRenderTarget(GraphicsManager* graphics) override;
  // Some actor covers the whole screen with opaque pixels (on the window, screen camera).
  bool coversWindow() override;
  // The target's camera and every listed actor's draw state, in drawing order; false when an
  // actor cannot tell, or draws with a blend state that an earlier draw left.
  bool addDrawState(DrawStamp& stamp) override;

  // Detaches every actor and puts the camera back over the logical screen.
  void clearLayer();
  // The camera, for changing it: from then on the layer no longer counts on the screen camera.
  GxCamera3D getCamera() {
    m_bScreenCamera = false;
    return GxCamera3D(m_pCamera);
  }
  const ActorList& getActors() const { return m_actors; }

  // Appends the actor (on top); true. Already listed here: nothing changes. An actor of another
  // layer fails an assertion (after being appended here).
  bool addActor(GxActor2D* actor);
  // Takes the first occurrence out and clears its link; whether it was listed.
  bool removeActor(GxActor2D* actor);
  // Moves the actor just below the reference; on top when the reference is null or not listed.
  void insertActorBefore(GxActor2D* actor, GxActor2D* reference);
  bool placeActorBefore(GxActor2D* actor, GxActor2D* reference);
  // Moves the actor just above the reference; at the bottom when the reference is null or not
  // listed.
  void insertActorAfter(GxActor2D* actor, GxActor2D* reference);
  // Detaches, then deletes every actor.
  void deleteAllActors();

  // The OpenGL blend state of a blend mode (into a render target or not).
  static void applyBlendMode(uint8_t mode, bool renderTarget);

private:
  // The topmost actor that covers the whole screen with opaque pixels, or the list's end.
  ActorList::Node* findCoveringActor();

  ActorList m_actors;
  GxCamera3DData* m_pCamera;
  bool m_bScreenCamera = true;  // the camera is the one clearLayer set, over the logical screen
};
